/*
 * Gives the firmware window a thin Qt view over the clsFirmwareManager held in m_fm. The
 * constructor builds the widgets and routes each button, tick and double-click to the manager, and
 * RefreshLists redraws everything from the manager's rows, enabling, texts and progress bars. Each
 * user action copies the list ticks into the manager first (ReadTicks), runs the manager step
 * inside Guarded, which turns any exception into an error report, and then refreshes. Load must
 * come before use: it restores settings, loads the manager and starts the timer. Unload stops the
 * timer, saves settings and unloads the manager, and runs from closeEvent and the destructor.
 */
#include "control/ui/frmFirmware.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/Twips.h"
#include "foundation/modMain.h"
#include "foundation/modSettings.h"
#include "foundation/ui/QtCommonDialog.h"
#include "foundation/ui/QtFormPlacement.h"
#include "foundation/ui/QtListView.h"
#include "foundation/ui/frmViewText.h"
#include "instrument/clsVNACommand.h"
#include "platform/Error.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Makes a named push button; a null tip leaves it without a tool tip.
QPushButton* Button(QWidget* parent, const char* name, const char* text, const char* tip = nullptr) {
  auto* b = new QPushButton(QString::fromLatin1(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  if (tip) b->setToolTip(QString::fromLatin1(tip));
  return b;
}

constexpr const char* kSection = "frmFirmware";
// The row of the manager's list that an item shows: rows may be sorted by the restored settings.
constexpr int kRowRole = Qt::UserRole + 1;

// Builds a flat list, drawn without tree decoration, with the captions as its columns.
QTreeWidget* List(QWidget* parent, const char* name, const QStringList& columns) {
  auto* l = new QTreeWidget(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setHeaderLabels(columns);
  // Each column's settings key is its caption.
  for (int c = 0; c < columns.size(); ++c) l->headerItem()->setData(c, Qt::UserRole, columns[c]);
  l->setRootIsDecorated(false);
  l->setUniformRowHeights(true);
  return l;
}

// Maps the manager's icon keys to standard style icons. "Image" and "Properties" have their own
// icons; any other key, such as "DOCUMENT", gets the plain file icon.
QIcon ImageIcon(const std::string& key) {
  QStyle* s = QApplication::style();
  if (key == "Image") return s->standardIcon(QStyle::SP_DriveHDIcon);
  if (key == "Properties") return s->standardIcon(QStyle::SP_FileDialogDetailedView);
  return s->standardIcon(QStyle::SP_FileIcon);
}

// 0xBBGGRR to the brush of a row.
QColor RowColour(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Converts a twips measure to whole pixels and drops the fraction.
int Px(double twips) { return static_cast<int>(TwipsToPixels(twips)); }

// Reads the manager row stored on an item, or -1 when there is no item, so the callers' range
// checks reject it.
int RowOf(const QTreeWidgetItem* item) { return item ? item->data(0, kRowRole).toInt() : -1; }

// Finds the item for a manager row by scanning, because sorting can put it at any position.
// Returns nullptr when no item carries that row.
QTreeWidgetItem* ItemOfRow(QTreeWidget* list, int row) {
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (RowOf(list->topLevelItem(i)) == row) return list->topLevelItem(i);
  return nullptr;
}

}  // namespace

// Only builds the widgets and the wiring; the manager is not loaded and the timer is not started
// until Load.
frmFirmware::frmFirmware(QWidget* parent) : QDialog(parent) {
  setObjectName("frmFirmware");
  setWindowTitle("Firmware update");
  setModal(false);

  fraVNAVersion = new QGroupBox(this);
  fraVNAVersion->setObjectName("fraVNAVersion");
  auto* infoLayout = new QVBoxLayout(fraVNAVersion);
  lvwVNAInfo = List(fraVNAVersion, "lvwVNAInfo", {"Item", "Value"});
  lvwVNAInfo->setColumnWidth(0, 140);
  infoLayout->addWidget(lvwVNAInfo);

  fraLocal = new QGroupBox("Firmware files", this);
  fraLocal->setObjectName("fraLocal");
  auto* localLayout = new QHBoxLayout(fraLocal);
  Picture2 = new QWidget(fraLocal);
  Picture2->setObjectName("Picture2");
  auto* p2 = new QVBoxLayout(Picture2);
  p2->setContentsMargins(0, 0, 0, 0);
  cmdBrowseLocal = Button(Picture2, "cmdBrowseLocal", "Browse", "Browse for Firmware file");
  cmdClearPCFiles = Button(Picture2, "cmdClearPCFiles", "Clear", "Clear the upload list");
  cmdSendFirmware = Button(Picture2, "cmdSendFirmware", "Send firmware", "Upload the Firmware file(s) and Reboot");
  chkOverwriteRemote = new QCheckBox("Overwrite existing", Picture2);
  chkOverwriteRemote->setObjectName("chkOverwriteRemote");
  chkOverwriteRemote->setToolTip("Overwrite an existing VNA file");
  cmdSendFiles = Button(Picture2, "cmdSendFiles", "Send file(s)", "Upload the Firmware file(s)");
  pgbFiles = new QProgressBar(Picture2);
  pgbFiles->setObjectName("pgbFiles");
  pgbBytes = new QProgressBar(Picture2);
  pgbBytes->setObjectName("pgbBytes");
  for (QWidget* w : std::initializer_list<QWidget*>{cmdBrowseLocal, cmdClearPCFiles, cmdSendFirmware, chkOverwriteRemote,
                                                    cmdSendFiles, pgbFiles, pgbBytes})
    p2->addWidget(w);
  p2->addStretch();
  lvwPCFiles = List(fraLocal, "lvwPCFiles", {"File", "Size", "Type", "Version", "Description", "MinHW", "MaxHW", "FW file"});
  lvwPCFiles->setToolTip("Firmware and Settings file(s) to upload");
  localLayout->addWidget(Picture2);
  localLayout->addWidget(lvwPCFiles, 1);

  fraVNA = new QGroupBox("VNA files", this);
  fraVNA->setObjectName("fraVNA");
  auto* vnaLayout = new QHBoxLayout(fraVNA);
  picVNAControls = new QWidget(fraVNA);
  picVNAControls->setObjectName("picVNAControls");
  auto* grid = new QGridLayout(picVNAControls);
  grid->setContentsMargins(0, 0, 0, 0);
  cmdSetSerial = Button(picVNAControls, "cmdSetSerial", "Set Serial Nr");
  cmdFormat = Button(picVNAControls, "cmdFormat", "Format");
  cmdInvertSelection = Button(picVNAControls, "cmdInvertSelection", "Invert select.");
  cmdViewRemoteFile = Button(picVNAControls, "cmdViewRemoteFile", "View");
  cmdReadFromRemote = Button(picVNAControls, "cmdReadFromRemote", "Save");
  cmdRemoteDir = Button(picVNAControls, "cmdRemoteDir", "Dir");
  cmdDeleteFromRemote = Button(picVNAControls, "cmdDeleteFromRemote", "Delete");
  cmdReboot = Button(picVNAControls, "cmdReboot", "Reboot");
  cmdRebootBoot = Button(picVNAControls, "cmdRebootBoot", "Bootloader");
  Label3 = new QLabel("Save path:", picVNAControls);
  Label3->setObjectName("Label3");
  txtSavePath = new QLineEdit(picVNAControls);
  txtSavePath->setObjectName("txtSavePath");
  lblFileStats = new QLabel(picVNAControls);
  lblFileStats->setObjectName("lblFileStats");
  lblRemoteCommandState = new QLabel(picVNAControls);
  lblRemoteCommandState->setObjectName("lblRemoteCommandState");
  lblRemoteOperationState = new QLabel(picVNAControls);
  lblRemoteOperationState->setObjectName("lblRemoteOperationState");
  grid->addWidget(cmdRemoteDir, 0, 0);
  grid->addWidget(cmdReadFromRemote, 0, 1);
  grid->addWidget(cmdViewRemoteFile, 1, 0);
  grid->addWidget(cmdDeleteFromRemote, 1, 1);
  grid->addWidget(cmdInvertSelection, 2, 0);
  grid->addWidget(cmdFormat, 2, 1);
  grid->addWidget(cmdSetSerial, 3, 0);
  grid->addWidget(cmdReboot, 3, 1);
  grid->addWidget(cmdRebootBoot, 4, 1);
  grid->addWidget(Label3, 5, 0, 1, 2);
  grid->addWidget(txtSavePath, 6, 0, 1, 2);
  grid->addWidget(lblFileStats, 7, 0, 1, 2);
  grid->addWidget(lblRemoteCommandState, 8, 0, 1, 2);
  grid->addWidget(lblRemoteOperationState, 9, 0, 1, 2);
  grid->setRowStretch(10, 1);
  lvwVNAFiles = List(fraVNA, "lvwVNAFiles", {"File", "Ext", "Bytes", "Date", "Time", "Attributes"});
  vnaLayout->addWidget(picVNAControls);
  vnaLayout->addWidget(lvwVNAFiles, 1);

  picControls = new QWidget(this);
  picControls->setObjectName("picControls");
  auto* pc = new QHBoxLayout(picControls);
  pc->setContentsMargins(0, 0, 0, 0);
  pc->addStretch();
  cmdClose = Button(picControls, "cmdClose", "Close");
  pc->addWidget(cmdClose);

  // The timer passes each tick to the manager at the manager's own interval; Load starts it and
  // Unload stops it.
  tmrTimeOut = new QTimer(this);
  tmrTimeOut->setObjectName("tmrTimeOut");
  tmrTimeOut->setInterval(clsFirmwareManager::TimerInterval);
  connect(tmrTimeOut, &QTimer::timeout, this, [this] { tmrTimeOut_Timer(); });
  cdbFile = std::make_unique<QtCommonDialog>(this);

  // Every button runs its manager step in the same order. The ticks go into the manager first, so
  // the step sees what the user checked; then the step runs under Guarded; then the window
  // refreshes, even when the step failed, because Guarded has caught the error.
  auto click = [this](QPushButton* b, const char* source, auto fn) {
    connect(b, &QPushButton::clicked, this, [this, source, fn] {
      ReadTicks();
      Guarded(source, [&] { (m_fm.*fn)(); });
      Refresh();
    });
  };
  click(cmdClearPCFiles, "frmFirmware.cmdClearPCFiles_Click", &clsFirmwareManager::cmdClearPCFiles_Click);
  click(cmdSendFirmware, "frmFirmware.cmdSendFirmware_Click", &clsFirmwareManager::cmdSendFirmware_Click);
  click(cmdSendFiles, "frmFirmware.cmdSendFiles_Click", &clsFirmwareManager::cmdSendFiles_Click);
  click(cmdSetSerial, "frmFirmware.cmdSetSerial_Click", &clsFirmwareManager::cmdSetSerial_Click);
  click(cmdFormat, "frmFirmware.cmdFormat_Click", &clsFirmwareManager::cmdFormat_Click);
  click(cmdInvertSelection, "frmFirmware.cmdInvertSelection_Click", &clsFirmwareManager::cmdInvertSelection_Click);
  click(cmdViewRemoteFile, "frmFirmware.cmdViewRemoteFile_Click", &clsFirmwareManager::cmdViewRemoteFile_Click);
  click(cmdReadFromRemote, "frmFirmware.cmdReadFromRemote_Click", &clsFirmwareManager::cmdReadFromRemote_Click);
  click(cmdRemoteDir, "frmFirmware.cmdRemoteDir_Click", &clsFirmwareManager::cmdRemoteDir_Click);
  click(cmdDeleteFromRemote, "frmFirmware.cmdDeleteFromRemote_Click", &clsFirmwareManager::cmdDeleteFromRemote_Click);
  click(cmdReboot, "frmFirmware.cmdReboot_Click", &clsFirmwareManager::cmdReboot_Click);
  click(cmdRebootBoot, "frmFirmware.cmdRebootBoot_Click", &clsFirmwareManager::cmdRebootBoot_Click);
  // Browse needs the file dialog, so it goes through the window's own handler instead of straight
  // to the manager.
  connect(cmdBrowseLocal, &QPushButton::clicked, this, [this] { cmdBrowseLocal_Click(); });
  connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
  // The overwrite option and the save path are written straight into the manager's fields on each
  // change, without a refresh.
  connect(chkOverwriteRemote, &QCheckBox::toggled, this, [this](bool on) { m_fm.OverwriteRemote = on; });
  connect(txtSavePath, &QLineEdit::textChanged, this, [this](const QString& t) { m_fm.SavePath = t.toStdString(); });
  // A tick reaches the manager's row at once: a redraw from the manager keeps it.
  auto ticks = [this](QTreeWidget* list, auto rows) {
    // Changes in any column but the first are ignored, and so are those made while Refresh
    // rebuilds the rows, since setCheckState fires itemChanged; this keeps a redraw from writing
    // ticks back.
    connect(list, &QTreeWidget::itemChanged, this, [this, rows](QTreeWidgetItem* item, int column) {
      if (m_refreshing || column != 0) return;
      auto& r = (m_fm.*rows)();
      const int row = RowOf(item);
      if (row >= 0 && row < static_cast<int>(r.size()))
        r[static_cast<size_t>(row)].Checked = item->checkState(0) == Qt::Checked;
    });
  };
  // The cast selects the RemoteRows overload that returns a mutable vector, because a pointer to
  // an overloaded member cannot be deduced otherwise.
  ticks(lvwVNAFiles, static_cast<std::vector<clsFirmwareManager::RemoteRow>& (clsFirmwareManager::*)()>(
                         &clsFirmwareManager::RemoteRows));
  ticks(lvwPCFiles, static_cast<std::vector<clsFirmwareManager::UploadRow>& (clsFirmwareManager::*)()>(
                        &clsFirmwareManager::UploadRows));
  connect(lvwVNAFiles, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    ReadTicks();
    const int row = RowOf(item);
    // The manager counts rows from 1, so the stored 0-based row is passed plus one; a null item
    // gives 0.
    Guarded("frmFirmware.lvwVNAFiles_DblClick", [&] { m_fm.lvwVNAFiles_DblClick(row + 1); });
    Refresh();
  });
}

// Unloads only a loaded manager, so a window that was never loaded saves no settings.
frmFirmware::~frmFirmware() {
  if (m_fm.Loaded) Unload();
}

template <class F>
bool frmFirmware::Guarded(const char* source, F&& step) {
  try {
    step();
    return true;
  } catch (...) {
    const Error e = CurrentError(source);
    return ShowErrorReport(e.Number, e.Description, e.Source);
  }
}

void frmFirmware::Load(std::shared_ptr<clsVNACommand> command, std::shared_ptr<clsTransport> transport,
                       bool debugMode) {
  m_debugMode = debugMode;
  // A failure while restoring the placement stops the load before the layout, the settings or the
  // manager are touched, and the timer stays off.
  if (!Guarded("frmFirmware.Form_Load", [&] { LoadFormPlacement(this, true); })) return;
  // Layout comes after the placement is restored, so the fixed size it sets decides the window's
  // size.
  LayoutFrames(debugMode);
  const bool ok = Guarded("frmFirmware.Form_Load", [&] {
    m_fm.LocalFile = GetIniSetting("", kSection, "LocalFile", "");
    m_fm.SavePath = GetIniSetting("", kSection, "SavePath", "");
    txtSavePath->setText(Q(m_fm.SavePath));
    QtListView files(lvwVNAFiles), upload(lvwPCFiles);
    LoadListViewSettings(files, kSection);
    LoadListViewSettings(upload, kSection);
    // The manager is loaded last, after the list settings, and is handed this window.
    m_fm.Load(std::move(command), std::move(transport), this);
  });
  if (!ok) return;
  // The timer starts only once the whole load has succeeded.
  tmrTimeOut->start();
  Refresh();
}

void frmFirmware::Unload() {
  // The timer stops before anything else, even when the manager is not loaded, so no tick runs
  // during or after teardown.
  tmrTimeOut->stop();
  if (!m_fm.Loaded) return;
  Guarded("frmFirmware.Form_Unload", [&] {
    // One change of the settings file for the whole window.
    IniSaveGroup group;
    SaveFormPlacement(this);
    SaveIniSetting("", kSection, "LocalFile", m_fm.LocalFile);
    SaveIniSetting("", kSection, "SavePath", m_fm.SavePath);
    QtListView files(lvwVNAFiles), upload(lvwPCFiles);
    SaveListViewSettings(files, kSection);
    SaveListViewSettings(upload, kSection);
  });
  // The manager is unloaded even when saving the settings failed, because Guarded has already
  // reported that failure.
  m_fm.Unload();
}

void frmFirmware::closeEvent(QCloseEvent* event) {
  Unload();
  // The close always goes ahead; Unload reports its own errors.
  event->accept();
}

void frmFirmware::tmrTimeOut_Timer() {
  try {
    m_fm.tmrTimeOut_Timer();
  } catch (...) {
    ReportCurrentError("frmFirmware.tmrTimeOut_Timer");  // no modal box inside the tick
  }
}

// Frames stacked top to bottom, 60 twips apart and from the left edge; the window fits them.
void frmFirmware::LayoutFrames(bool debugMode) {
  // In twips, without the debug frame, the info frame spans 60 to 2960, the files frame 3020 to
  // 6320 and the buttons 6380 to 6880, so the window is 12120 by 7060 before each piece is
  // converted to pixels on its own. The debug frame adds 4460 between the files frame and the
  // buttons.
  const int margin = Px(60);
  const int width = Px(12000);
  // The frame of instrument files is hidden, and given no space, unless the debug option is on.
  fraVNA->setVisible(debugMode);
  auto place = [&](QWidget* w, int top, int height) {
    w->setGeometry(margin, top, width, height);
    return top + height;
  };
  int bottom = place(fraVNAVersion, margin, Px(2900));
  bottom = place(fraLocal, bottom + margin, Px(3300));
  if (debugMode) bottom = place(fraVNA, bottom + margin, Px(4400));
  bottom = place(picControls, bottom + margin, Px(500));
  setFixedSize(width + Px(120), bottom + Px(180));
}

// Copies each item's tick into the manager row it carries, whatever order sorting has put the
// items in. Items whose row lies outside the manager's list are skipped.
void frmFirmware::ReadTicks() {
  auto read = [](QTreeWidget* list, auto& rows) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      const int row = RowOf(list->topLevelItem(i));
      if (row >= 0 && row < static_cast<int>(rows.size()))
        rows[static_cast<size_t>(row)].Checked = list->topLevelItem(i)->checkState(0) == Qt::Checked;
    }
  };
  read(lvwVNAFiles, m_fm.RemoteRows());
  read(lvwPCFiles, m_fm.UploadRows());
}

void frmFirmware::cmdBrowseLocal_Click() {
  Collection<std::string> names;
  const bool shown = Guarded("frmFirmware.cmdBrowseLocal_Click", [&] {
    // The debug option adds calibration and text files to the filter choices and to the default
    // pattern.
    const char* filter = m_debugMode ? "VNA Firmware files (.VFW)|*.VFW|VNA Cal files (.CAL)|*.CAL|"
                                       "VNA All files (.VFW,.CAL,.TXT)|*.VFW;*.CAL;*.TXT|All files          (*.*)|*.*"
                                     : "VNA Firmware files (.VFW)|*.VFW|All files          (*.*)|*.*";
    names = ShowFileDialog(*cdbFile, AppOptions.get(), m_fm.LocalFile, "VNA Firmware file(s)", filter,
                           m_debugMode ? 3 : 1, m_debugMode ? "*.VFW;*.CAL" : "*.VFW", true, true);
  });
  // A failed dialog or an empty selection changes nothing.
  if (!shown || names.Count() == 0) return;
  // The ticks are copied into the manager before its rows change.
  ReadTicks();
  Guarded("frmFirmware.cmdBrowseLocal_Click", [&] {
    // The first chosen name becomes the starting point of the next browse and is saved at unload.
    m_fm.LocalFile = names.Item(1);
    std::vector<std::string> list;
    // The names collection counts from 1.
    for (int32_t i = 1; i <= names.Count(); ++i) list.push_back(names.Item(i));
    m_fm.AddFiles(list);
  });
  Refresh();
}

// Refreshes only when no refresh is under way, so a change reported while the lists are redrawn
// does not start a nested one.
void frmFirmware::Changed() {
  if (!m_refreshing) Refresh();
}

void frmFirmware::ShowViewer(const std::string& name, const std::string& text) {
  Guarded("frmFirmware.ShowViewer", [&] {
    // The viewer deletes itself when closed. One that cannot show the text beeps and is deleted
    // without ever being shown.
    auto* viewer = new frmViewText(this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->Load();
    if (!viewer->ShowText(name, text)) {
      QApplication::beep();
      viewer->deleteLater();
      return;
    }
    viewer->show();
  });
}

void frmFirmware::Refresh() {
  // The flag is cleared after Guarded returns, which it does even when the redraw throws, so ticks
  // are never left ignored.
  m_refreshing = true;
  Guarded("frmFirmware.Refresh", [&] { RefreshLists(); });
  m_refreshing = false;
}

void frmFirmware::RefreshLists() {
  const auto info = m_fm.Info();
  fraVNAVersion->setTitle(Q(info.Caption));
  lvwVNAInfo->clear();
  for (const auto& r : info.Rows) lvwVNAInfo->addTopLevelItem(new QTreeWidgetItem(QStringList{Q(r.Item), Q(r.Value)}));

  // The enabling of each button, and of the whole instrument-controls panel, comes from the
  // manager on every refresh.
  const auto e = m_fm.CurrentEnabling();
  cmdSendFiles->setEnabled(e.SendFiles);
  cmdSendFirmware->setEnabled(e.SendFirmware);
  picVNAControls->setEnabled(e.VNAControls);
  cmdFormat->setEnabled(e.Format);
  cmdSetSerial->setEnabled(e.SetSerial);

  // Sorting is switched off while the rows go in, so each lands where its row number says.
  const bool sortFiles = lvwVNAFiles->isSortingEnabled(), sortUpload = lvwPCFiles->isSortingEnabled();
  lvwVNAFiles->setSortingEnabled(false);
  lvwPCFiles->setSortingEnabled(false);
  lvwPCFiles->clear();
  int row = 0;
  for (const auto& r : m_fm.UploadRows()) {
    QStringList cols;
    for (const auto& c : r.Columns()) cols << Q(c);
    auto* item = new QTreeWidgetItem(cols);
    // Each item carries its index in the manager's list; ReadTicks, the tick handler and ItemOfRow
    // use that index to find the row after sorting.
    item->setData(0, kRowRole, row++);
    item->setCheckState(0, r.Checked ? Qt::Checked : Qt::Unchecked);
    // Image files get the drive icon; any other file falls to the plain file icon.
    item->setIcon(0, ImageIcon(r.File->ImageType ? "Image" : "DOCUMENT"));
    // In the 0xBBGGRR form, 0xFF0000 becomes pure blue and 0 becomes black.
    for (int c = 0; c < cols.size(); ++c) item->setForeground(c, RowColour(r.Blue ? 0xFF0000 : 0));
    lvwPCFiles->addTopLevelItem(item);
  }
  lvwVNAFiles->clear();
  row = 0;
  for (const auto& r : m_fm.RemoteRows()) {
    auto* item = new QTreeWidgetItem(QStringList{Q(r.Base), Q(r.Ext), Q(r.Bytes), Q(r.Date), Q(r.Time), Q(r.Attributes)});
    item->setData(0, kRowRole, row++);
    item->setCheckState(0, r.Checked ? Qt::Checked : Qt::Unchecked);
    item->setIcon(0, ImageIcon(r.Icon));
    for (int c = 0; c < 6; ++c) item->setForeground(c, RowColour(r.Colour));
    // The byte count in column 2 is right-aligned.
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    lvwVNAFiles->addTopLevelItem(item);
  }
  lvwVNAFiles->setSortingEnabled(sortFiles);
  lvwPCFiles->setSortingEnabled(sortUpload);
  // When rows come or go, columns too narrow for them widen; a column the user made narrower
  // stays so until then.
  auto fit = [](QTreeWidget* list, int& shown) {
    // Columns are refitted only when the row count differs from the last refit, which is kept in
    // m_shownFiles or m_shownUpload. Each column ends at the wider of its earlier width and its
    // contents.
    if (list->topLevelItemCount() == shown) return;
    shown = list->topLevelItemCount();
    for (int c = 0; c < list->columnCount(); ++c) {
      const int now = list->columnWidth(c);
      list->resizeColumnToContents(c);
      if (list->columnWidth(c) < now) list->setColumnWidth(c, now);
    }
  };
  fit(lvwVNAFiles, m_shownFiles);
  fit(lvwPCFiles, m_shownUpload);
  // The manager's current file counts from 1. Index 3 selects the item for row 2, while 0 finds no
  // item and leaves the selection as it is.
  if (QTreeWidgetItem* cur = ItemOfRow(lvwVNAFiles, m_fm.RemoteCurFileIndex() - 1)) {
    lvwVNAFiles->setCurrentItem(cur);
    lvwVNAFiles->scrollToItem(cur);
  }
  // Only a differing path is set, so the editor is left alone while it already shows the path.
  if (txtSavePath->text() != Q(m_fm.SavePath)) txtSavePath->setText(Q(m_fm.SavePath));  // Save asks for it
  // The manager's statistics use CR-LF line breaks; the label gets plain line feeds.
  lblFileStats->setText(Q(m_fm.FileStats).replace("\r\n", "\n"));
  lblRemoteCommandState->setText(Q(m_fm.RemoteCommandState()));
  lblRemoteOperationState->setText(Q(clsFirmwareManager::OperationStateText(m_fm.RemoteOperationState())));
  // Each bar takes its range, starting at 0, along with its value and visibility from the
  // manager's bar.
  auto bar = [](QProgressBar* p, const clsFirmwareManager::Bar& b) {
    p->setRange(0, b.Max);
    p->setValue(b.Value);
    p->setVisible(b.Visible);
  };
  bar(pgbFiles, m_fm.FilesBar);
  bar(pgbBytes, m_fm.BytesBar);
}
