/*
 * The options dialog: it builds a tab control with screen, report and instrument pages plus a
 * bottom button bar, all placed in twips, and builds them once on the first Load. GetOptions runs
 * it modally: ReadOptions copies a clsOptions into m_state and from there into the controls, exec
 * waits, and on OK m_state writes the options back, while Apply writes, rereads and updates them
 * without closing. ControlsToState and StateToControls are the only bridge between widgets and
 * m_state. An event filter checks the number fields on Enter and focus-out, previews the logo on
 * Enter and opens the colour picker for the trace colour boxes. Load subscribes to the main VNA
 * command's events and Unload saves placement and tab, drops the subscriptions and hides the
 * window; GetOptions unloads on every way out.
 */
#include "shell/ui/frmOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "control/clsVNAControl.h"
#include "control/modVNACom.h"
#include "control/modVnaPorts.h"
#include "foundation/AppHooks.h"
#include "foundation/clsOptions.h"
#include "foundation/clsVNAColorScheme.h"
#include "foundation/modHelpers.h"
#include "foundation/modListView.h"
#include "foundation/modMain.h"
#include "foundation/modSettings.h"
#include "foundation/ui/QtColors.h"
#include "foundation/ui/QtCommonDialog.h"
#include "foundation/ui/QtFormKit.h"
#include "foundation/ui/QtFormPlacement.h"
#include "foundation/ui/QtListView.h"
#include "foundation/ui/clsColorPicker.h"
#include "instrument/clsVNACommand.h"
#include "link/ui/frmCom.h"
#include "platform/Error.h"
#include "platform/Numeric.h"
#include "shell/modVNAInfo.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/frmAbout.h"

namespace {

// The settings section under which Load reads and Unload writes the selected tab index.
constexpr const char* kSection = "frmOptions";
// Pairs of description and pattern joined by '|'; BrowseLogoFile passes it with filter index 1 and
// "*.bmp" as the default extension.
constexpr const char* kLogoFilter =
    "Picture files (.bmp, .gif, .jpg, .emf, .png)|*.bmp;*.gif;*.jpg;*.emf;*.png|All files     (*.*)|*.*";

// Q and S move texts between the std::string options state and the Qt widgets.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Creates a child label and places it in twips: left, top, width, height.
QLabel* NewLabel(QWidget* parent, const QString& text, double l, double t, double w, double h) {
  auto* label = new QLabel(text, parent);
  PlaceTwips(label, l, t, w, h);
  return label;
}

// The object name matters: eventFilter picks number fields and colour boxes by the "txt" and "pic"
// prefixes, so "cmd" buttons never match. The tooltip is set only when one is given.
QPushButton* NewButton(QWidget* parent, const char* name, const QString& text, double l, double t, double w,
                       double h, const QString& tip = {}) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  // No default button: Enter belongs to the text fields.
  b->setAutoDefault(false);
  b->setDefault(false);
  if (!tip.isEmpty()) b->setToolTip(tip);
  PlaceTwips(b, l, t, w, h);
  return b;
}

// Check boxes all get a fixed height of 285 twips.
QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& text, double l, double t, double w,
                    const QString& tip = {}) {
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(name);
  if (!tip.isEmpty()) c->setToolTip(tip);
  PlaceTwips(c, l, t, w, 285);
  return c;
}

// Fields are 300 twips high; a name starting with "txt" makes eventFilter treat the field as a
// number field unless it is the logo or a custom size field.
QLineEdit* NewField(QWidget* parent, const char* name, double l, double t, double w) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  PlaceTwips(e, l, t, w, 300);
  return e;
}

// Combos are 1575 by 315 twips; the item order must match the option values, since StateToControls
// and ControlsToState use the current index as the value itself.
QComboBox* NewList(QWidget* parent, const char* name, const QStringList& items, double l, double t) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->addItems(items);
  PlaceTwips(c, l, t, 1575, 315);
  return c;
}

// A field's background: the window colour (the style's own) or the error red.
void SetBackColor(QLineEdit* box, int32_t color) {
  // Starting from the parent's palette is what removes an earlier red: for kFieldBackground
  // nothing is painted over Base, so the style's own colour returns; any other value is painted
  // onto Base.
  QPalette p = box->parentWidget() ? box->parentWidget()->palette() : QPalette();
  if (color != kFieldBackground) p.setColor(QPalette::Base, ToQColor(color));
  box->setPalette(p);
}

// Only the exact error red reads back as kFieldErrorBackground; every other Base colour reads as
// kFieldBackground, so the mark survives a round trip through ControlsToState only for these two
// values.
int32_t BackColorOf(const QLineEdit* box) {
  return box->palette().color(QPalette::Base) == ToQColor(kFieldErrorBackground) ? kFieldErrorBackground
                                                                                  : kFieldBackground;
}

// The colour is translated to RGB for display, showing black when translation fails; the
// untranslated value is kept in the "colour" property so picTraceColor_Click starts the picker
// from the value the scheme holds.
void SetBoxColor(QLabel* box, int32_t color) {
  int32_t rgb = 0;
  if (!TranslateColor(color, rgb)) rgb = 0;
  box->setStyleSheet(QString("background-color: %1; border: 1px solid #404040;").arg(ToQColor(rgb).name()));
  box->setProperty("colour", color);
}

// The screen's and the reports' scheme lists, in the order of their option values.
QStringList PlotSchemes() { return {"Default", "White", "Black", "Blue", "Monochrome"}; }
// Like PlotSchemes, the position is the option value; whether a choice shows the custom colour
// grid is decided by CustomGridShown.
QStringList TraceSchemes() { return {"Auto", "Dark", "Light", "Monochrome", "Custom"}; }

}  // namespace

// The base AddItem returns a 1-based index, hence index - 1; clearing the checkable flag and the
// check state leaves info rows without a check box.
int32_t QtInfoListView::AddItem(const std::string& text) {
  const int32_t index = QtListView::AddItem(text);
  QTreeWidgetItem* item = m_list->topLevelItem(index - 1);
  item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
  item->setData(0, Qt::CheckStateRole, QVariant());
  return index;
}

// The constructor builds no controls; BuildControls runs from Load. SelectComport is a replaceable
// function member, by default opening frmCom over the listed VNA ports; cmdShowConnection_Click
// skips it when empty.
frmOptions::frmOptions(QWidget* parent) : QDialog(parent) {
  setObjectName("frmOptions");
  setWindowTitle("Options");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setWindowIcon(QIcon(AboutLogo(32)));
  cdbFile = std::make_unique<QtCommonDialog>(this);
  SelectComport = [this](int32_t& port) {
    frmCom dialog([](const std::vector<std::string>& ids) { return modVnaPorts::ListVnaPorts(ids); }, this);
    return dialog.SelectComport(port);
  };
}

// Removes the dialog from the loaded forms list even when it is destroyed while still loaded.
frmOptions::~frmOptions() { RemoveLoadedForm(this); }

// Runs one handler step and turns any exception into an error report under the given source name,
// so a failing handler does not throw into the Qt event loop.
template <class F>
void frmOptions::Guarded(const char* source, F&& step) {
  try {
    step();
  } catch (...) {
    const Error e = CurrentError(source);
    ShowErrorReport(e.Number, e.Description, e.Source);
  }
}

// ---- construction -------------------------------------------------------------------------------

void frmOptions::BuildControls() {
  // Load runs on every GetOptions, and Unload only hides, so the widgets are built once and
  // reused; without this guard each Load would stack a second set.
  if (m_built) return;
  m_built = true;
  setFont(FormFont(8));
  // Client area 6585 x 5340 twips: the tab control spans 60 to 4785 vertically and the button bar
  // fills 4830 to 5340.
  SetFixedClientTwips(this, 6585, 5340);
  sstTab = new QTabWidget(this);
  sstTab->setObjectName("sstTab");
  PlaceTwips(sstTab, 60, 60, 6465, 4725);
  // The pages have no parent yet; addTab reparents them into the tab control.
  auto* screen = new QWidget;
  auto* reports = new QWidget;
  auto* vna = new QWidget;
  sstTab->addTab(screen, "Screen");
  sstTab->addTab(reports, "Reports");
  sstTab->addTab(vna, "VNA");
  BuildScreenTab(screen);
  BuildReportsTab(reports);
  BuildVNATab(vna);
  BuildButtonBar();
  // Covers all six number fields through NumberBox; the filter gives them Enter and focus-out
  // checks.
  for (int i = 0; i < kNumberFieldCount; ++i) {
    QLineEdit* box = NumberBox(static_cast<NumberField>(i));
    box->installEventFilter(this);
    // Any change takes the error mark away.
    connect(box, &QLineEdit::textChanged, this, [box] { SetBackColor(box, kFieldBackground); });
  }
  // The logo field is filtered only for Enter; the focus-out branch excludes it.
  txtGraphLogoFile->installEventFilter(this);
}

// Five rows by two columns; index = row + 5 * col puts traces 0 to 4 in the Mag column and 5 to 9
// in the Phase column, e.g. row 2, column 1 gives index 7. Each box carries "index" and "report"
// properties that eventFilter reads on a click.
QWidget* frmOptions::BuildColorGrid(QWidget* parent, std::array<QLabel*, 10>& boxes, const char* gridName,
                                    const char* boxName, bool report) {
  auto* grid = new QWidget(parent);
  grid->setObjectName(gridName);
  PlaceTwips(grid, 4620, 240, 1500, 2400);
  NewLabel(grid, "Trace", 0, 0, 540, 255);
  NewLabel(grid, "Mag", 600, 0, 420, 255)->setAlignment(Qt::AlignHCenter);
  NewLabel(grid, "Phas", 1035, 0, 420, 255)->setAlignment(Qt::AlignHCenter);
  for (int row = 0; row < 5; ++row) {
    NewLabel(grid, QString::number(row + 1), 120, 330 + row * 420, 300, 255);
    for (int col = 0; col < 2; ++col) {
      const int index = row + 5 * col;
      auto* box = new QLabel(grid);
      box->setObjectName(boxName);
      box->setProperty("index", index);
      // Boxes are 375 twips square on a 420-twip row pitch and a 435-twip column pitch.
      PlaceTwips(box, 600 + col * 435, 270 + row * 420, 375, 375);
      box->setCursor(Qt::PointingHandCursor);
      box->installEventFilter(this);
      box->setProperty("report", report);
      boxes[static_cast<size_t>(index)] = box;
    }
  }
  return grid;
}

void frmOptions::BuildScreenTab(QWidget* page) {
  fraScreen = new QGroupBox("Screen", page);
  fraScreen->setObjectName("fraScreen");
  PlaceTwips(fraScreen, 60, 60, 6255, 4170);
  QWidget* f = fraScreen;
  NewLabel(f, "Graph Color scheme", 180, 360, 1920, 255);
  cmbColorScheme = NewList(f, "cmbColorScheme", PlotSchemes(), 2130, 330);
  NewLabel(f, "Trace Color scheme", 180, 765, 1920, 255);
  cmbTraceColorScheme = NewList(f, "cmbTraceColorScheme", TraceSchemes(), 2130, 735);
  cmdCopyTraceColors = NewButton(f, "cmdCopyTraceColors", "to custom", 3795, 720, 975, 345);
  picTraceColors = BuildColorGrid(f, picTraceColor, "picTraceColors", "picTraceColor", false);
  chkTouchscreen = NewCheck(f, "chkTouchscreen", "Support &Touchscreen", 180, 1185, 2700,
                            "Enable long push and On Screen Keyboard");
  chkShowCenterSpan =
      NewCheck(f, "chkShowCenterSpan", "Show Center/Span", 180, 1485, 2700, "Show 'Center/Span' in the Graphs");
  // Three label, field and "%" rows at a 345-twip pitch; NumberBox finds the fields through the
  // members written below.
  const char* labels[] = {"Plot Line Width", "Marker Font Size", "Marker Transparency"};
  QLineEdit** boxes[] = {&txtGraphLineWidth, &txtMarkerFontSize, &txtMarkerTransparency};
  const char* names[] = {"txtGraphLineWidth", "txtMarkerFontSize", "txtMarkerTransparency"};
  for (int i = 0; i < 3; ++i) {
    const double top = 1875 + i * 345;
    QLabel* label = NewLabel(f, labels[i], 180, top + 30, 1920, 255);
    *boxes[i] = NewField(f, names[i], 2130, top, 735);
    NewLabel(f, "%", 2910, top + 30, 255, 255);
    // Only the font size row (i == 1) gets a tooltip.
    if (i == 1) {
      label->setToolTip("Font size of Marker Readouts");
      txtMarkerFontSize->setToolTip("Font size of Marker Readouts");
    }
  }
  QLabel* sizeLabel = NewLabel(f, "Set screen size", 180, 2955, 2000, 255);
  sizeLabel->setToolTip("Useful for fixing a screen size for fixing Report sizing");
  const char* sizes[] = {"800 x 600", "1024 x 768", "1280 x 800", "Custom"};
  // Index 0 to 2 are fixed sizes and 3 is Custom; the index is passed to cmdScreenSize_Click.
  for (int i = 0; i < 4; ++i) {
    cmdScreenSize[static_cast<size_t>(i)] =
        NewButton(f, "cmdScreenSize", sizes[i], 180 + i * 1110, 3225, 1050, 345,
                  i < 3 ? "Useful for fixing a screen size for fixing Report sizing"
                        : "Use the Custom sceen size for Report sizing");
    connect(cmdScreenSize[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdScreenSize_Click(i); });
  }
  NewLabel(f, "Custom size:", 180, 3705, 1050, 255);
  txtCustomScreenWidth = NewField(f, "txtCustomScreenWidth", 1290, 3675, 735);
  NewLabel(f, "x", 2100, 3705, 150, 255);
  txtCustomScreenHeight = NewField(f, "txtCustomScreenHeight", 2295, 3675, 735);
  cmdSetScreenSizeCurrent =
      NewButton(f, "cmdSetScreenSizeCurrent", "Current", 3510, 3660, 1050, 345, "Remember the current screen size");
  chkDebugMode = NewCheck(f, "chkDebugMode", "Debug Mode", 4650, 3255, 1500);
  chkBootLoaderFastMode = NewCheck(f, "chkBootLoaderFastMode", "BL Fast Mode", 4650, 3675, 1500);

  // Both trace scheme combos share one handler, which updates both grids.
  connect(cmbTraceColorScheme, &QComboBox::currentIndexChanged, this, [this] { cmbTraceColorScheme_Click(); });
  connect(cmdCopyTraceColors, &QPushButton::clicked, this, [this] { cmdCopyTraceColors_Click(false); });
  connect(cmdSetScreenSizeCurrent, &QPushButton::clicked, this, [this] { cmdSetScreenSizeCurrent_Click(); });
}

void frmOptions::BuildReportsTab(QWidget* page) {
  Frame1 = new QGroupBox("Graph report", page);
  Frame1->setObjectName("Frame1");
  PlaceTwips(Frame1, 60, 60, 6255, 4170);
  QWidget* f = Frame1;
  NewLabel(f, "Graph Color scheme", 180, 360, 1920, 255);
  cmbReportColorScheme = NewList(f, "cmbReportColorScheme", PlotSchemes(), 2130, 330);
  NewLabel(f, "Trace Color scheme", 180, 765, 1920, 255);
  cmbReportTraceColorScheme = NewList(f, "cmbReportTraceColorScheme", TraceSchemes(), 2130, 735);
  cmdCopyReportTraceColors = NewButton(f, "cmdCopyReportTraceColors", "to custom", 3795, 720, 975, 345);
  // The report grid is built with report = true, so clicks on it edit the report scheme.
  picReportTraceColors = BuildColorGrid(f, picReportTraceColor, "picReportTraceColors", "picReportTraceColor", true);
  chkReportHideAdmittanceLines = NewCheck(f, "chkReportHideAdmittanceLines", "&Hide admittance lines", 180, 1185,
                                          2700, "Hide Smith Chart Admittance lines in Reports");
  const char* labels[] = {"Plot Line Width", "Marker Font Size", "Marker Transparency"};
  QLineEdit** boxes[] = {&txtReportGraphLineWidth, &txtReportMarkerFontSize, &txtReportMarkerTransparency};
  const char* names[] = {"txtReportGraphLineWidth", "txtReportMarkerFontSize", "txtReportMarkerTransparency"};
  for (int i = 0; i < 3; ++i) {
    // Same three fields as on the screen page, starting higher at 1560 twips.
    const double top = 1560 + i * 345;
    QLabel* label = NewLabel(f, labels[i], 180, top + 30, 1920, 255);
    *boxes[i] = NewField(f, names[i], 2130, top, 735);
    NewLabel(f, "%", 2910, top + 30, 255, 255);
    if (i == 1) {
      label->setToolTip("Font size of Marker Readouts");
      txtReportMarkerFontSize->setToolTip("Font size of Marker Readouts");
    }
  }
  cmdCopyFromScreen = NewButton(f, "cmdCopyFromScreen", "Copy from Screen", 180, 2640, 1650, 345);
  QLabel* logoLabel = NewLabel(f, "Graph logo:", 180, 3180, 1000, 255);
  logoLabel->setToolTip("Logo for printing in Reports");
  txtGraphLogoFile = NewField(f, "txtGraphLogoFile", 1230, 3150, 3240);
  txtGraphLogoFile->setToolTip("Logo for printing in Reports");
  // The logo preview is a 435-twip square; LoadLogoPicture scales into its current size.
  picGraphLogo = new QLabel(f);
  picGraphLogo->setObjectName("picGraphLogo");
  PlaceTwips(picGraphLogo, 4620, 3090, 435, 435);
  picGraphLogo->setFrameShape(QFrame::Box);
  picGraphLogo->setAlignment(Qt::AlignCenter);
  cmdBrowseGraphLogo = NewButton(f, "cmdBrowseGraphLogo", "Browse", 1230, 3600, 1050, 345, "Browse for Logo file");
  cmdClearGraphLogo = NewButton(f, "cmdClearGraphLogo", "Clear", 2370, 3600, 1050, 345, "Clear the Logo file");

  connect(cmbReportTraceColorScheme, &QComboBox::currentIndexChanged, this, [this] { cmbTraceColorScheme_Click(); });
  connect(cmdCopyReportTraceColors, &QPushButton::clicked, this, [this] { cmdCopyTraceColors_Click(true); });
  connect(cmdCopyFromScreen, &QPushButton::clicked, this, [this] { cmdCopyFromScreen_Click(); });
  connect(cmdBrowseGraphLogo, &QPushButton::clicked, this, [this] { cmdBrowseGraphLogo_Click(); });
  connect(cmdClearGraphLogo, &QPushButton::clicked, this, [this] { cmdClearGraphLogo_Click(); });
}

void frmOptions::BuildVNATab(QWidget* page) {
  // This caption is only the start; RefreshVNAInfo replaces it with the text it returns.
  fraVNA = new QGroupBox(modVNAInfo::kFrameCaption, page);
  fraVNA->setObjectName("fraVNA");
  PlaceTwips(fraVNA, 60, 60, 6255, 4170);
  lvwVNAInfo = new QTreeWidget(fraVNA);
  lvwVNAInfo->setObjectName("lvwVNAInfo");
  lvwVNAInfo->setRootIsDecorated(false);
  lvwVNAInfo->setUniformRowHeights(true);
  lvwVNAInfo->setHeaderLabels({"Item", "Value"});
  lvwVNAInfo->setColumnWidth(0, TwipsToPx(1800, this));
  lvwVNAInfo->setColumnWidth(1, TwipsToPx(3600, this));
  PlaceTwips(lvwVNAInfo, 120, 300, 6015, 2970);
  // A strip holding five buttons at a 1170-twip pitch.
  Picture4 = new QWidget(fraVNA);
  Picture4->setObjectName("Picture4");
  PlaceTwips(Picture4, 120, 3345, 6015, 375);
  cmdShowConnection = NewButton(Picture4, "cmdShowConnection", "Connection", 0, 0, 1095, 375, "VNA connection settings");
  cmdVNAHardwareTest = NewButton(Picture4, "cmdVNAHardwareTest", "Test VNA", 1170, 0, 1095, 375, "Test the VNA Hardware");
  cmdCopyVNAInfo =
      NewButton(Picture4, "cmdCopyVNAInfo", "Copy Info", 2340, 0, 1095, 375, "Copy the VNA info to the Clipboard");
  cmdFirmware = NewButton(Picture4, "cmdFirmware", "Firmware", 3510, 0, 1095, 375, "Upload Firmware and Settings");
  // Mon and Reboot are shown only when StateToControls finds the debug buttons visible.
  cmdMonitor = NewButton(Picture4, "cmdMonitor", "Mon", 4680, 0, 1095, 375);
  chkAutoConnect = NewCheck(fraVNA, "chkAutoConnect", "Auto connect", 180, 3810, 2700, "Auto detect and connect to a VNA");

  connect(cmdShowConnection, &QPushButton::clicked, this, [this] { cmdShowConnection_Click(); });
  connect(cmdVNAHardwareTest, &QPushButton::clicked, this, [this] { cmdVNAHardwareTest_Click(); });
  connect(cmdCopyVNAInfo, &QPushButton::clicked, this, [this] { cmdCopyVNAInfo_Click(); });
  connect(cmdFirmware, &QPushButton::clicked, this, [this] { cmdFirmware_Click(); });
  connect(cmdMonitor, &QPushButton::clicked, this, [this] { cmdMonitor_Click(); });
}

// The bottom bar sits under the tab control; About and Reboot on the left, Ok, Apply and Cancel on
// the right.
void frmOptions::BuildButtonBar() {
  Picture1 = new QWidget(this);
  Picture1->setObjectName("Picture1");
  PlaceTwips(Picture1, 0, 4830, 6585, 510);
  cmdAbout = NewButton(Picture1, "cmdAbout", "&About", 120, 45, 1035, 375);
  cmdReboot = NewButton(Picture1, "cmdReboot", "Reboot", 1230, 45, 1035, 375);
  cmdOk = NewButton(Picture1, "cmdOk", "&Ok", 3210, 45, 1035, 375);
  cmdApply = NewButton(Picture1, "cmdApply", "&Apply", 4320, 45, 1035, 375);
  cmdCancel = NewButton(Picture1, "cmdCancel", "&Cancel", 5430, 45, 1035, 375);
  connect(cmdAbout, &QPushButton::clicked, this, [this] { cmdAbout_Click(); });
  connect(cmdReboot, &QPushButton::clicked, this, [this] { cmdReboot_Click(); });
  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

// Maps each field to its line edit; before BuildControls every result is null, and nullptr is also
// returned for a value outside the six cases.
QLineEdit* frmOptions::NumberBox(NumberField field) const {
  switch (field) {
    case NumberField::GraphLineWidth: return txtGraphLineWidth;
    case NumberField::MarkerFontSize: return txtMarkerFontSize;
    case NumberField::MarkerTransparency: return txtMarkerTransparency;
    case NumberField::ReportGraphLineWidth: return txtReportGraphLineWidth;
    case NumberField::ReportMarkerFontSize: return txtReportMarkerFontSize;
    case NumberField::ReportMarkerTransparency: return txtReportMarkerTransparency;
  }
  return nullptr;
}

// A linear search over the six fields; an object that is none of them falls back to
// GraphLineWidth, so callers must pass only number fields.
NumberField frmOptions::FieldOf(const QObject* box) const {
  for (int i = 0; i < kNumberFieldCount; ++i)
    if (NumberBox(static_cast<NumberField>(i)) == box) return static_cast<NumberField>(i);
  return NumberField::GraphLineWidth;
}

// ---- load, unload, GetOptions -------------------------------------------------------------------

void frmOptions::Load() {
  // Calling Load again while loaded does nothing.
  if (m_loaded) return;
  BuildControls();
  LoadFormPlacement(this, true);
  // Keeps a copy of the main command pointer; both connection and system change events lead to
  // VNACommand_Changed.
  m_command = MainVNACommand;
  if (m_command) {
    m_commandConnect = m_command->Connect.Subscribe([this](bool) { VNACommand_Changed(); });
    m_commandSystem = m_command->SystemChange.Subscribe([this] { VNACommand_Changed(); });
  }
  // A stored tab that the tab control cannot show leaves it where it is.
  try {
    // A value that does not convert throws Error and is ignored; an index outside the tab count is
    // ignored too.
    const int32_t tab = CLng(GetIniSetting(kAppTitle, kSection, "Tab", 0));
    if (tab >= 0 && tab < sstTab->count()) sstTab->setCurrentIndex(tab);
  } catch (const Error&) {
  }
  // Buttons and info are refreshed on every load so they match the current connection.
  UpdateVNAButtons();
  RefreshVNAInfo();
  m_loaded = true;
  AddLoadedForm(this);
}

// Unloading when not loaded does nothing.
void frmOptions::Unload() {
  if (!m_loaded) return;
  // Save errors are only logged, so the subscriptions are still dropped and the window still
  // hides.
  try {
    IniSaveGroup settings;
    SaveFormPlacement(this);
    SaveIniSetting(kAppTitle, kSection, "Tab", sstTab->currentIndex());
  } catch (const Error& e) {
    LogErrorReport(e.Number, e.Description, e.Source);
  }
  // Subscriptions are dropped before the command pointer is released, so no event reaches a form
  // that has let go of it.
  m_commandConnect.Reset();
  m_commandSystem.Reset();
  m_command.reset();
  m_loaded = false;
  RemoveLoadedForm(this);
  // Hiding a dialog that runs in exec ends its modal loop, which is how Firmware and Mon end
  // GetOptions.
  hide();
}

// Returns true only when OK accepted the dialog and the options were written and updated.
bool frmOptions::GetOptions(clsOptions& opt) {
  bool result = false;
  try {
    // While the dialog runs, Options() returns this object instead of AppOptions, and option
    // updates refresh the instrument page.
    m_options = &opt;
    m_optionsUpdate = opt.UpdateEvent.Subscribe([this] {
      if (m_loaded) RefreshVNAInfo();
    });
    ReadOptions(opt);
    // Only cmdOk_Click sets Accepted, so every other way out returns false.
    Accepted = false;
    setWindowModality(Qt::ApplicationModal);
    exec();
    m_optionsUpdate.Reset();
    m_options = nullptr;
    // On OK, m_state writes its values into opt and then opt.Update() is called.
    if (Accepted) {
      m_state.WriteOptionsOk(opt);
      opt.Update();
      result = true;
    }
  } catch (...) {
    const Error e = CurrentError("frmOptions.GetOptions");
    ShowErrorReport(e.Number, e.Description, e.Source);
  }
  // Repeated for the exception path; resetting twice does no harm.
  m_optionsUpdate.Reset();
  m_options = nullptr;
  // Unloaded on every way out, so that "Options" opens again after a failure.
  Unload();
  return result;
}

// Falls back to AppOptions outside GetOptions; the result can be null, and callers test it.
clsOptions* frmOptions::Options() const { return m_options ? m_options : AppOptions.get(); }

// Shared by GetOptions and Apply; Load comes first because StateToControls needs the built
// widgets.
void frmOptions::ReadOptions(clsOptions& opt) {
  // The first use of the controls loads the window.
  Load();
  m_state.ReadOptions(opt);
  StateToControls();
  LoadLogoPicture(opt.GraphLogoFile);
  ShowTraceColors();
  ShowReportTraceColors();
  // Runs after the combos are set, so grid visibility matches the restored schemes.
  UpdateGridVisibility();
}

// Setting the trace combos' indexes can fire currentIndexChanged and run UpdateGridVisibility
// early; ReadOptions calls it again afterwards.
void frmOptions::StateToControls() {
  const OptionsControls& c = m_state.Controls;
  chkDebugMode->setVisible(c.DebugBoxesVisible);
  chkBootLoaderFastMode->setVisible(c.DebugBoxesVisible);
  cmdMonitor->setVisible(c.DebugButtonsVisible);
  cmdReboot->setVisible(c.DebugButtonsVisible);
  chkTouchscreen->setChecked(c.Touchscreen);
  chkShowCenterSpan->setChecked(c.ShowCenterSpan);
  chkDebugMode->setChecked(c.DebugMode);
  chkBootLoaderFastMode->setChecked(c.BootLoaderFastMode);
  cmbColorScheme->setCurrentIndex(c.ColorScheme);
  cmbTraceColorScheme->setCurrentIndex(c.TraceColorScheme);
  for (int i = 0; i < kNumberFieldCount; ++i) {
    const auto f = static_cast<NumberField>(i);
    // Each field gets back both its text and its error mark.
    NumberBox(f)->setText(Q(c.Number(f).Text));
    SetBackColor(NumberBox(f), c.Number(f).BackColor);
  }
  txtGraphLogoFile->setText(Q(c.GraphLogoFile));
  cmbReportColorScheme->setCurrentIndex(c.ReportColorScheme);
  cmbReportTraceColorScheme->setCurrentIndex(c.ReportTraceColorScheme);
  chkReportHideAdmittanceLines->setChecked(c.ReportHideAdmittanceLines);
  txtCustomScreenWidth->setText(Q(c.CustomScreenWidth));
  txtCustomScreenHeight->setText(Q(c.CustomScreenHeight));
  chkAutoConnect->setChecked(c.AutoConnect);
}

// The inverse of StateToControls, except that the debug visibility flags are not read back from
// the widgets.
void frmOptions::ControlsToState() {
  OptionsControls& c = m_state.Controls;
  c.Touchscreen = chkTouchscreen->isChecked();
  c.ShowCenterSpan = chkShowCenterSpan->isChecked();
  c.DebugMode = chkDebugMode->isChecked();
  c.BootLoaderFastMode = chkBootLoaderFastMode->isChecked();
  c.ColorScheme = cmbColorScheme->currentIndex();
  c.TraceColorScheme = cmbTraceColorScheme->currentIndex();
  for (int i = 0; i < kNumberFieldCount; ++i) {
    const auto f = static_cast<NumberField>(i);
    c.Number(f) = ValueBox{S(NumberBox(f)->text()), BackColorOf(NumberBox(f))};
  }
  c.GraphLogoFile = S(txtGraphLogoFile->text());
  c.ReportColorScheme = cmbReportColorScheme->currentIndex();
  c.ReportTraceColorScheme = cmbReportTraceColorScheme->currentIndex();
  c.ReportHideAdmittanceLines = chkReportHideAdmittanceLines->isChecked();
  c.CustomScreenWidth = S(txtCustomScreenWidth->text());
  c.CustomScreenHeight = S(txtCustomScreenHeight->text());
  c.AutoConnect = chkAutoConnect->isChecked();
}

// Escape goes through Cancel, so it clears Accepted and hides like the button.
void frmOptions::reject() { cmdCancel_Click(); }

void frmOptions::closeEvent(QCloseEvent* event) {
  // The close box is Cancel: the modal show returns and GetOptions unloads.
  Accepted = false;
  event->accept();
}

// ---- colours ------------------------------------------------------------------------------------

void frmOptions::ShowTraceColors() {
  // Shows the screen scheme's custom colours, one box per trace colour.
  for (int i = 0; i < m_state.ScreenScheme->NrTraceColors(); ++i)
    SetBoxColor(picTraceColor[static_cast<size_t>(i)], m_state.ScreenScheme->CustomTraceColor(i));
}

void frmOptions::ShowReportTraceColors() {
  for (int i = 0; i < m_state.ReportScheme->NrTraceColors(); ++i)
    SetBoxColor(picReportTraceColor[static_cast<size_t>(i)], m_state.ReportScheme->CustomTraceColor(i));
}

// For each page exactly one of the custom grid and its "to custom" button is visible.
void frmOptions::UpdateGridVisibility() {
  const bool screen = CustomGridShown(cmbTraceColorScheme->currentIndex());
  picTraceColors->setVisible(screen);
  cmdCopyTraceColors->setVisible(!screen);
  const bool report = CustomGridShown(cmbReportTraceColorScheme->currentIndex());
  picReportTraceColors->setVisible(report);
  cmdCopyReportTraceColors->setVisible(!report);
}

void frmOptions::cmbTraceColorScheme_Click() {
  Guarded("frmOptions.cmbTraceColorScheme_Click", [&] { UpdateGridVisibility(); });
}

// The controls are pushed into m_state first, so the copy sees the scheme chosen right now; then
// only the grid of that page is redrawn.
void frmOptions::cmdCopyTraceColors_Click(bool report) {
  Guarded("frmOptions.cmdCopyTraceColors_Click", [&] {
    ControlsToState();
    m_state.CopyTraceColors(report);
    if (report) ShowReportTraceColors();
    else ShowTraceColors();
  });
}

// The picker is created on first use and kept; its custom colours are reloaded from the scheme
// each time. A result of -1 or an Error returns false and leaves color unchanged.
bool frmOptions::PickTraceColor(int32_t& color, const clsVNAColorScheme& scheme) {
  try {
    if (!m_colorPicker) m_colorPicker = std::make_unique<clsColorPicker>();
    for (int32_t i = 0; i < scheme.NrTraceColors(); ++i) m_colorPicker->SetCustomColor(i, scheme.CustomTraceColor(i));
    const int32_t chosen = m_colorPicker->ShowColorDialog(this, true, color);
    if (chosen == -1) return false;
    color = chosen;
    return true;
  } catch (const Error&) {
    return false;
  }
}

// Starts from the colour stored on the box; only a confirmed choice updates the box and the
// scheme's custom colour at that index.
void frmOptions::picTraceColor_Click(int index, bool report) {
  Guarded("frmOptions.picTraceColor_Click", [&] {
    clsVNAColorScheme& scheme = report ? *m_state.ReportScheme : *m_state.ScreenScheme;
    QLabel* box = (report ? picReportTraceColor : picTraceColor)[static_cast<size_t>(index)];
    int32_t color = box->property("colour").toInt();
    if (PickTraceColor(color, scheme)) {
      SetBoxColor(box, color);
      scheme.SetCustomTraceColor(index, color);
    }
  });
}

// ---- logo ---------------------------------------------------------------------------------------

bool frmOptions::LoadLogoPicture(const std::string& fileName) {
  // The size is taken before clearing so both the cross and the scaled picture fill the box.
  const QSize size = picGraphLogo->size();
  picGraphLogo->clear();
  QImage image;
  // An empty name skips reading, leaving a null image, so the cross is drawn.
  if (!fileName.empty()) {
    QImageReader reader(Q(fileName));
    // Applies orientation metadata from the file before scaling.
    reader.setAutoTransform(true);
    image = reader.read();
  }
  if (image.isNull()) {
    // No picture: a red cross over the box.
    QPixmap cross(size);
    cross.fill(picGraphLogo->palette().color(QPalette::Window));
    QPainter p(&cross);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ToQColor(255), 1.5));
    p.drawLine(0, 0, size.width() - 1, size.height() - 1);
    p.drawLine(0, size.height() - 1, size.width() - 1, 0);
    p.end();
    picGraphLogo->setPixmap(cross);
    // The "loaded" property records whether a picture is shown.
    picGraphLogo->setProperty("loaded", false);
    return false;
  }
  // Scaled to fit the box while keeping the aspect ratio.
  picGraphLogo->setPixmap(QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  picGraphLogo->setProperty("loaded", true);
  return true;
}

// Returns the first chosen file, or an empty string when the dialog returns none.
std::string frmOptions::BrowseLogoFile(const std::string& fileName, bool openDialog) {
  const Collection<std::string> files =
      ShowFileDialog(*cdbFile, Options(), fileName, "Graph Logo File", kLogoFilter, 1, "*.bmp", false, openDialog);
  return files.Count() > 0 ? files.Item(1) : std::string();
}

void frmOptions::cmdBrowseGraphLogo_Click() {
  Guarded("frmOptions.cmdBrowseGraphLogo_Click", [&] {
    std::string name = S(txtGraphLogoFile->text());
    // With an empty field the browse starts from the options' default logo file.
    if (name.empty() && Options()) name = Options()->DefaultGraphLogoFile();
    const std::string result = BrowseLogoFile(name, true);
    // A file that does not load keeps the old name; the preview shows the cross.
    if (!result.empty() && LoadLogoPicture(result)) txtGraphLogoFile->setText(Q(result));
  });
}

// An empty name draws the cross.
void frmOptions::cmdClearGraphLogo_Click() {
  txtGraphLogoFile->clear();
  LoadLogoPicture("");
}

// Enter in the logo field only previews the file and beeps when it does not load; the text is kept
// as typed.
void frmOptions::txtGraphLogoFile_Enter() {
  if (!LoadLogoPicture(S(txtGraphLogoFile->text()))) {
    if (IAppHooks* h = AppHooks()) h->Beep();
  }
}

// ---- number fields ------------------------------------------------------------------------------

bool frmOptions::CheckField(NumberField field, bool onEnter) {
  // Enter and leaving use different ranges from the field's rules. The text is written before the
  // colour because setText fires textChanged, whose handler clears the mark; the order lets a new
  // error mark stay.
  QLineEdit* box = NumberBox(field);
  const FieldRules& rules = RulesOf(field);
  ValueBox value{S(box->text()), BackColorOf(box)};
  const bool ok = onEnter ? CheckValueRange(value, rules.EnterMin, rules.EnterMax)
                          : CheckValueRange(value, rules.LeaveMin, rules.LeaveMax);
  if (Q(value.Text) != box->text()) box->setText(Q(value.Text));
  SetBackColor(box, value.BackColor);
  return ok;
}

// Handles Enter in text fields, focus leaving number fields and clicks on the colour boxes;
// everything else goes to QDialog.
bool frmOptions::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter in the logo field is consumed after the preview.
    if (enter && watched == txtGraphLogoFile) {
      txtGraphLogoFile_Enter();
      return true;
    }
    // A failed check returns false so the key still reaches the field; a passing field from the
    // screen page is applied at once, and the key is consumed.
    if (enter && watched->objectName().startsWith("txt") && watched != txtCustomScreenWidth &&
        watched != txtCustomScreenHeight) {
      const NumberField field = FieldOf(watched);
      if (!CheckField(field, true)) return false;
      if (RulesOf(field).ScreenTab) cmdApply_Click();
      return true;
    }
  } else if (event->type() == QEvent::FocusOut && watched->objectName().startsWith("txt") &&
             watched != txtGraphLogoFile && watched != txtCustomScreenWidth && watched != txtCustomScreenHeight) {
    // Only focus moves made by the user count as leaving; other reasons such as a window change
    // check nothing.
    auto* focus = static_cast<QFocusEvent*>(event);
    // Leaving for another window, or for Cancel, checks nothing: Cancel still cancels.
    const bool leaving = focus->reason() == Qt::TabFocusReason || focus->reason() == Qt::BacktabFocusReason ||
                         focus->reason() == Qt::MouseFocusReason || focus->reason() == Qt::ShortcutFocusReason ||
                         focus->reason() == Qt::OtherFocusReason;
    // Skipped when the dialog is hidden or when focus went to Cancel.
    if (leaving && isVisible() && QApplication::focusWidget() != cmdCancel) {
      auto* box = static_cast<QLineEdit*>(watched);
      // A failed field takes focus back on the next turn of the event loop, after the current
      // focus change has finished.
      if (!CheckField(FieldOf(box), false)) QTimer::singleShot(0, box, [box] { box->setFocus(Qt::OtherFocusReason); });
    }
  } else if (event->type() == QEvent::MouseButtonRelease && watched->objectName().startsWith("pic") &&
             watched->property("index").isValid()) {
    // The click is consumed after opening the picker for that box.
    picTraceColor_Click(watched->property("index").toInt(), watched->property("report").toBool());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// ---- screen size --------------------------------------------------------------------------------

void frmOptions::cmdScreenSize_Click(int index) {
  // Index 0 to 2 give fixed sizes, e.g. 1 gives 1024 x 768; any other index reads the custom size
  // from the fields through m_state. The size is then raised on the options for their
  // SetScreenSize handlers.
  Guarded("frmOptions.cmdScreenSize_Click", [&] {
    float w = 0, h = 0;
    switch (index) {
      case 0: w = 800, h = 600; break;
      case 1: w = 1024, h = 768; break;
      case 2: w = 1280, h = 800; break;
      default:
        ControlsToState();
        m_state.CustomScreenSize(w, h);
        break;
    }
    if (clsOptions* opt = Options()) opt->RaiseSetScreenSize(w, h);
  });
}

void frmOptions::cmdSetScreenSizeCurrent_Click() {
  Guarded("frmOptions.cmdSetScreenSizeCurrent_Click", [&] {
    // Without options the size stays 0 x 0 and the fields show that.
    float w = 0, h = 0;
    if (clsOptions* opt = Options()) opt->RaiseGetScreenSize(w, h);
    txtCustomScreenWidth->setText(Q(DblToStr(w)));
    txtCustomScreenHeight->setText(Q(DblToStr(h)));
  });
}

// Copies the screen page's three numbers to the report page; the text changes clear any error
// marks on the report fields.
void frmOptions::cmdCopyFromScreen_Click() {
  txtReportMarkerFontSize->setText(txtMarkerFontSize->text());
  txtReportMarkerTransparency->setText(txtMarkerTransparency->text());
  txtReportGraphLineWidth->setText(txtGraphLineWidth->text());
}

// ---- bottom bar ---------------------------------------------------------------------------------

void frmOptions::cmdAbout_Click() {
  // Errors from the About window are ignored.
  try {
    frmAbout about(this);
    about.ShowModal();
  } catch (const Error&) {
  }
}

// When CheckNumbers throws, Guarded reports it and Accepted and hide are skipped.
void frmOptions::cmdOk_Click() {
  Guarded("frmOptions.cmdOk", [&] {
    ControlsToState();
    // Every number field must convert before the window closes; one that does not is reported and
    // the dialog stays open, so OK never stores half the options.
    m_state.CheckNumbers();
    Accepted = true;
    hide();
  });
}

// Without options nothing happens. Writing, rereading and updating each have their own try block,
// so a failure in one step still runs the next; errors are dropped silently.
void frmOptions::cmdApply_Click() {
  clsOptions* opt = Options();
  if (!opt) return;
  try {
    ControlsToState();
    m_state.WriteOptionsApply(*opt);
  } catch (const Error&) {
  }
  try {
    // Rereading puts the written values back into the controls.
    ReadOptions(*opt);
  } catch (const Error&) {
  }
  try {
    opt->Update();
  } catch (const Error&) {
  }
}

// Hiding ends exec with Accepted false, so GetOptions writes nothing.
void frmOptions::cmdCancel_Click() {
  Accepted = false;
  hide();
}

// ---- instrument page ----------------------------------------------------------------------------

void frmOptions::RefreshVNAInfo() {
  // Fills the tree through the list view wrapper and uses the returned text as the page caption.
  QtInfoListView list(lvwVNAInfo);
  fraVNA->setTitle(Q(modVNAInfo::RefreshVNAInfo(list, MainVNACommand.get())));
}

void frmOptions::UpdateVNAButtons() {
  // Enables the test and copy buttons from m_command, which is null while the dialog is unloaded.
  const modVNAInfo::VNAButtons b = modVNAInfo::UpdateVNAButtons(m_command.get());
  cmdVNAHardwareTest->setEnabled(b.HardwareTest);
  cmdCopyVNAInfo->setEnabled(b.CopyInfo);
}

// Buttons are always updated; the info only while GetOptions runs.
void frmOptions::VNACommand_Changed() {
  Guarded("frmOptions.clsVNACommand_SystemChange", [&] {
    UpdateVNAButtons();
    if (m_options) RefreshVNAInfo();
  });
}

void frmOptions::cmdShowConnection_Click() {
  Guarded("frmOptions.cmdShowConnection_Click", [&] {
    // The current port is offered as the start value; PortChangeNeeded decides from the choice,
    // the chosen port and the current one whether to change.
    int32_t port = GetComportNumber();
    const bool chosen = SelectComport && SelectComport(port);
    if (modVNAInfo::PortChangeNeeded(chosen, port, GetComportNumber())) {
      // The instrument is disconnected before the stored port changes.
      if (MainVNAControl) MainVNAControl->Disconnect();
      SetComportNumber(NarrowI16(port));
    }
  });
}

void frmOptions::cmdVNAHardwareTest_Click() {
  Guarded("frmOptions.cmdVNAHardwareTest_Click", [&] {
    // Sent only when a main command exists.
    if (MainVNACommand) MainVNACommand->SendPacket(clsVNACommand::kCmdSelfTest, 3, 0, 1, 0, 0, {});
  });
}

void frmOptions::cmdCopyVNAInfo_Click() {
  Guarded("frmOptions.cmdCopyVNAInfo_Click", [&] {
    // The tree is turned into text and replaces the clipboard contents.
    QtListView list(lvwVNAInfo);
    const std::string text = ListViewToText(list, false);
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(Q(text));
  });
}

// Unload hides the dialog, so exec returns before the firmware window opens.
void frmOptions::cmdFirmware_Click() {
  Guarded("frmOptions.cmdFirmware_Click", [&] {
    // Pending edits are dropped: GetOptions returns false.
    Accepted = false;
    Unload();
    ShowFirmwareWindow();
  });
}

void frmOptions::cmdMonitor_Click() {
  Guarded("frmOptions.cmdMonitor_Click", [&] {
    // Options() is read before Unload; the monitor is turned on after the dialog is hidden.
    clsOptions* opt = Options();
    Accepted = false;
    Unload();
    if (opt) opt->SetComMonitorOn(true);
  });
}

void frmOptions::cmdReboot_Click() {
  // Sent only when a main command exists, without Guarded.
  if (MainVNACommand) MainVNACommand->Reboot(0);
}
