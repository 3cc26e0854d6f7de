#include "control/ui/frmFirmware.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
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
#include "foundation/ui/frmViewText.h"
#include "instrument/clsVNACommand.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QPushButton* Button(QWidget* parent, const char* name, const char* text, const char* tip = nullptr) {
  auto* b = new QPushButton(QString::fromLatin1(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  if (tip) b->setToolTip(QString::fromLatin1(tip));
  return b;
}

QTreeWidget* List(QWidget* parent, const char* name, const QStringList& columns) {
  auto* l = new QTreeWidget(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setHeaderLabels(columns);
  l->setRootIsDecorated(false);
  l->setUniformRowHeights(true);
  return l;
}

QIcon ImageIcon(const std::string& key) {
  QStyle* s = QApplication::style();
  if (key == "Image") return s->standardIcon(QStyle::SP_DriveHDIcon);
  if (key == "Properties") return s->standardIcon(QStyle::SP_FileDialogDetailedView);
  return s->standardIcon(QStyle::SP_FileIcon);
}

// 0xBBGGRR to the brush of a row.
QColor RowColour(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

int Px(double twips) { return static_cast<int>(TwipsToPixels(twips)); }

}  // namespace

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

  tmrTimeOut = new QTimer(this);
  tmrTimeOut->setObjectName("tmrTimeOut");
  tmrTimeOut->setInterval(clsFirmwareManager::TimerInterval);
  connect(tmrTimeOut, &QTimer::timeout, this, [this] { m_fm.tmrTimeOut_Timer(); });

  auto click = [this](QPushButton* b, auto fn) {
    connect(b, &QPushButton::clicked, this, [this, fn] {
      ReadTicks();
      (m_fm.*fn)();
      Refresh();
    });
  };
  click(cmdClearPCFiles, &clsFirmwareManager::cmdClearPCFiles_Click);
  click(cmdSendFirmware, &clsFirmwareManager::cmdSendFirmware_Click);
  click(cmdSendFiles, &clsFirmwareManager::cmdSendFiles_Click);
  click(cmdSetSerial, &clsFirmwareManager::cmdSetSerial_Click);
  click(cmdFormat, &clsFirmwareManager::cmdFormat_Click);
  click(cmdInvertSelection, &clsFirmwareManager::cmdInvertSelection_Click);
  click(cmdViewRemoteFile, &clsFirmwareManager::cmdViewRemoteFile_Click);
  click(cmdReadFromRemote, &clsFirmwareManager::cmdReadFromRemote_Click);
  click(cmdRemoteDir, &clsFirmwareManager::cmdRemoteDir_Click);
  click(cmdDeleteFromRemote, &clsFirmwareManager::cmdDeleteFromRemote_Click);
  click(cmdReboot, &clsFirmwareManager::cmdReboot_Click);
  click(cmdRebootBoot, &clsFirmwareManager::cmdRebootBoot_Click);
  connect(cmdBrowseLocal, &QPushButton::clicked, this, [this] { cmdBrowseLocal_Click(); });
  connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
  connect(chkOverwriteRemote, &QCheckBox::toggled, this, [this](bool on) { m_fm.OverwriteRemote = on; });
  connect(txtSavePath, &QLineEdit::textChanged, this, [this](const QString& t) { m_fm.SavePath = t.toStdString(); });
  connect(lvwVNAFiles, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    ReadTicks();
    m_fm.lvwVNAFiles_DblClick(lvwVNAFiles->indexOfTopLevelItem(item) + 1);
    Refresh();
  });
}

frmFirmware::~frmFirmware() {
  if (m_fm.Loaded) Unload();
}

void frmFirmware::Load(std::shared_ptr<clsVNACommand> command, std::shared_ptr<clsTransport> transport,
                       bool debugMode) {
  LayoutFrames(debugMode);
  txtSavePath->setText(Q(m_fm.SavePath));
  m_fm.Load(std::move(command), std::move(transport), this);
  tmrTimeOut->start();
  Refresh();
}

void frmFirmware::Unload() {
  tmrTimeOut->stop();
  m_fm.Unload();
}

void frmFirmware::closeEvent(QCloseEvent* event) {
  Unload();
  event->accept();
}

// Frames stacked top to bottom, 60 twips apart and from the left edge; the window fits them.
void frmFirmware::LayoutFrames(bool debugMode) {
  const int margin = Px(60);
  const int width = Px(12000);
  fraVNA->setVisible(debugMode);
  auto place = [&](QWidget* w, int top, int height) {
    w->setGeometry(margin, top, width, height);
    return top + height;
  };
  int bottom = place(fraVNAVersion, margin, Px(2900));
  bottom = place(fraLocal, bottom + margin, Px(3300));
  if (debugMode) bottom = place(fraVNA, bottom + margin, Px(4400));
  bottom = place(picControls, bottom + margin, Px(500));
  setFixedSize(width + Px(120), bottom + Px(180) - margin);
}

void frmFirmware::ReadTicks() {
  auto& rows = m_fm.RemoteRows();
  for (int i = 0; i < lvwVNAFiles->topLevelItemCount() && i < static_cast<int>(rows.size()); ++i)
    rows[i].Checked = lvwVNAFiles->topLevelItem(i)->checkState(0) == Qt::Checked;
  auto& up = m_fm.UploadRows();
  for (int i = 0; i < lvwPCFiles->topLevelItemCount() && i < static_cast<int>(up.size()); ++i)
    up[i].Checked = lvwPCFiles->topLevelItem(i)->checkState(0) == Qt::Checked;
}

void frmFirmware::cmdBrowseLocal_Click() {
  const QStringList names = QFileDialog::getOpenFileNames(
      this, "VNA Firmware file(s)", Q(m_fm.LocalFile),
      "VNA Firmware files (.VFW) (*.VFW *.vfw);;All files (*)");
  if (names.isEmpty()) return;
  m_fm.LocalFile = names.first().toStdString();
  std::vector<std::string> list;
  for (const auto& n : names) list.push_back(n.toStdString());
  ReadTicks();
  m_fm.AddFiles(list);
  Refresh();
}

void frmFirmware::Changed() {
  if (!m_refreshing) Refresh();
}

void frmFirmware::ShowViewer(const std::string& name, const std::string& text) {
  auto* viewer = new frmViewText(this);
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  viewer->Load();
  if (!viewer->ShowText(name, text)) {
    QApplication::beep();
    viewer->deleteLater();
    return;
  }
  viewer->show();
}

void frmFirmware::Refresh() {
  m_refreshing = true;
  const auto info = m_fm.Info();
  fraVNAVersion->setTitle(Q(info.Caption));
  lvwVNAInfo->clear();
  for (const auto& r : info.Rows) lvwVNAInfo->addTopLevelItem(new QTreeWidgetItem(QStringList{Q(r.Item), Q(r.Value)}));

  const auto e = m_fm.CurrentEnabling();
  cmdSendFiles->setEnabled(e.SendFiles);
  cmdSendFirmware->setEnabled(e.SendFirmware);
  picVNAControls->setEnabled(e.VNAControls);
  cmdFormat->setEnabled(e.Format);
  cmdSetSerial->setEnabled(e.SetSerial);

  lvwPCFiles->clear();
  for (const auto& r : m_fm.UploadRows()) {
    QStringList cols;
    for (const auto& c : r.Columns()) cols << Q(c);
    auto* item = new QTreeWidgetItem(cols);
    item->setCheckState(0, r.Checked ? Qt::Checked : Qt::Unchecked);
    item->setIcon(0, ImageIcon(r.File->ImageType ? "Image" : "DOCUMENT"));
    for (int c = 0; c < cols.size(); ++c) item->setForeground(c, RowColour(r.Blue ? 0xFF0000 : 0));
    lvwPCFiles->addTopLevelItem(item);
  }
  lvwVNAFiles->clear();
  for (const auto& r : m_fm.RemoteRows()) {
    auto* item = new QTreeWidgetItem(QStringList{Q(r.Base), Q(r.Ext), Q(r.Bytes), Q(r.Date), Q(r.Time), Q(r.Attributes)});
    item->setCheckState(0, r.Checked ? Qt::Checked : Qt::Unchecked);
    item->setIcon(0, ImageIcon(r.Icon));
    for (int c = 0; c < 6; ++c) item->setForeground(c, RowColour(r.Colour));
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    lvwVNAFiles->addTopLevelItem(item);
  }
  if (m_fm.RemoteCurFileIndex() > 0 && m_fm.RemoteCurFileIndex() <= lvwVNAFiles->topLevelItemCount()) {
    auto* cur = lvwVNAFiles->topLevelItem(m_fm.RemoteCurFileIndex() - 1);
    lvwVNAFiles->setCurrentItem(cur);
    lvwVNAFiles->scrollToItem(cur);
  }
  for (QTreeWidget* l : {lvwPCFiles, lvwVNAFiles})
    for (int c = 0; c < l->columnCount(); ++c) l->resizeColumnToContents(c);
  lblFileStats->setText(Q(m_fm.FileStats).replace("\r\n", "\n"));
  lblRemoteCommandState->setText(Q(m_fm.RemoteCommandState()));
  lblRemoteOperationState->setText(Q(clsFirmwareManager::OperationStateText(m_fm.RemoteOperationState())));
  auto bar = [](QProgressBar* p, const clsFirmwareManager::Bar& b) {
    p->setRange(0, b.Max);
    p->setValue(b.Value);
    p->setVisible(b.Visible);
  };
  bar(pgbFiles, m_fm.FilesBar);
  bar(pgbBytes, m_fm.BytesBar);
  m_refreshing = false;
}
