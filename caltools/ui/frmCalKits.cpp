/*
 * A Qt dialog that shows and edits calibration kits, their elements and the global connector list,
 * as a view over a CalKitEditor that holds all the state and rules. The constructor builds the
 * widgets, wires each widget signal to an editor call and subscribes Refresh to the editor's
 * Changed event. Refresh then copies the editor's state back into every widget. While Refresh
 * runs, m_refreshing is set, and the guard in ConnectHandlers drops widget signals so these writes
 * do not echo back into the editor. EditCalKits either runs the dialog modally or spins a local
 * event loop until the window hides or unloads.
 */
#include "caltools/ui/frmCalKits.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "caltools/ui/UDisksLabeller.h"
#include "foundation/modMain.h"
#include "foundation/ui/QtCommonDialog.h"
#include "foundation/ui/QtFormKit.h"
#include "foundation/ui/QtFormPlacement.h"
#include "foundation/ui/frmMyInputBox.h"
#include "platform/Error.h"
#include "sessions/ui/frmReadTouchstone.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Auto-default is turned off so that pressing Enter in a field does not press whichever button
// last had focus; the only default button is the one EditCalKits sets.
QPushButton* Button(QWidget* parent, const char* name, const char* text, const char* tip) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  if (tip) b->setToolTip(QString::fromUtf8(tip));
  b->setAutoDefault(false);
  return b;
}

QGroupBox* Frame(QWidget* parent, const char* name, const char* caption, const char* tip) {
  auto* f = new QGroupBox(QString::fromUtf8(caption), parent);
  f->setObjectName(QString::fromLatin1(name));
  if (tip) f->setToolTip(QString::fromUtf8(tip));
  return f;
}

// Sorting stays off because list rows must match the editor's indexes one to one: SetList compares
// by position and row numbers go straight to the editor.
QListWidget* List(QWidget* parent, const char* name, const char* tip) {
  auto* l = new QListWidget(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setToolTip(QString::fromUtf8(tip));
  l->setSortingEnabled(false);
  return l;
}

QLineEdit* Edit(QWidget* parent, const char* name, const char* tip = nullptr) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  if (tip) e->setToolTip(QString::fromUtf8(tip));
  return e;
}

QLabel* Caption(QWidget* parent, const char* text, const char* name = nullptr) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  if (name) l->setObjectName(QString::fromLatin1(name));
  return l;
}

// A text set in code only when it differs, so the caret and selection stay where the user has them.
void SetText(QLineEdit* e, const std::string& text) {
  const QString t = Q(text);
  if (e->text() != t) e->setText(t);
}

// Rebuilds the items only when the count or any text at the same position differs. For example, a
// list showing "A","B" given {"A","B"} keeps its items and only the current row may change. The
// setCurrentRow call can emit currentRowChanged, which the guard drops because Refresh has
// m_refreshing set.
void SetList(QListWidget* l, const std::vector<std::string>& items, int32_t selected) {
  bool same = l->count() == static_cast<int>(items.size());
  for (int i = 0; same && i < l->count(); ++i) same = l->item(i)->text() == Q(items[static_cast<size_t>(i)]);
  if (!same) {
    l->clear();
    for (const std::string& s : items) l->addItem(Q(s));
  }
  if (l->currentRow() != selected) l->setCurrentRow(selected);
  // A selected value below zero means no current row; the selection is cleared too, so no row
  // stays highlighted.
  if (selected < 0) l->clearSelection();
}

// Uses the same rebuild-on-difference rule as SetList. setCurrentIndex is called every time, and
// an index of -1 leaves the combo blank.
void SetCombo(QComboBox* c, const std::vector<std::string>& items, int32_t selected) {
  bool same = c->count() == static_cast<int>(items.size());
  for (int i = 0; same && i < c->count(); ++i) same = c->itemText(i) == Q(items[static_cast<size_t>(i)]);
  if (!same) {
    c->clear();
    for (const std::string& s : items) c->addItem(Q(s));
  }
  c->setCurrentIndex(selected);
}

}  // namespace

// The questions of the editor on the screen: the program's input box, the Touchstone read dialog
// and the platform's folder chooser.
class frmCalKits::Prompts : public ICalKitPrompts {
 public:
  // The Touchstone dialog is built once with the same owner and reused for every GetTouchstone
  // call.
  explicit Prompts(QWidget* owner) : m_owner(owner), m_touchstone(owner) {}
  std::string InputBox(const std::string& prompt, const std::string& title, const std::string& def) override {
    frmMyInputBox box(m_owner);
    box.Load();
    box.setWindowTitle(Q(title));
    // A cancelled box gives no value, which is returned as an empty string, the same as an empty
    // answer.
    std::optional<std::string> answer = box.GetText(prompt, def);
    box.Unload();
    return answer.value_or(std::string());
  }
  int16_t GetTouchstone(const std::string& prompt, clsTouchStone& tt, bool pick, bool extra) override {
    return m_touchstone.GetTouchstone(prompt, tt, pick, extra);
  }
  std::string ChooseFolder(const std::string& initial, const std::string& title) override {
    // getExistingDirectory returns an empty string when the user cancels, and that empty string is
    // passed on as the answer.
    const QString folder = QFileDialog::getExistingDirectory(m_owner, Q(title), Q(initial), QFileDialog::ShowDirsOnly);
    return folder.toStdString();
  }

 private:
  QWidget* m_owner;
  frmReadTouchstone m_touchstone;
};

// The own dialog and prompts are created only when the caller passes null, and m_editor binds to
// whichever object is in use. Members are initialised in declaration order, so m_editor must come
// after m_ownDialog and m_ownPrompts for these references to point to objects that already exist.
frmCalKits::frmCalKits(QWidget* parent, ICommonDialog* dialog, ICalKitPrompts* prompts)
    : QDialog(parent),
      m_ownDialog(dialog ? nullptr : std::make_unique<QtCommonDialog>(this)),
      m_ownPrompts(prompts ? nullptr : std::make_unique<Prompts>(this)),
      m_labeller(std::make_unique<UDisksLabeller>()),
      m_editor(dialog ? *dialog : *m_ownDialog, prompts ? *prompts : *m_ownPrompts) {
  setObjectName("frmCalKits");
  setWindowTitle("Cal Kit Manager");
  setFont(FormFont(8.25));
  // The runner and the labeller are handed over before any editor action can need them.
  m_editor.Runner = &m_runner;
  m_editor.Labeller = m_labeller.get();

  auto* top = new QGridLayout(this);
  top->setContentsMargins(6, 6, 6, 6);
  top->setHorizontalSpacing(6);
  top->setVerticalSpacing(6);
  // These calls create the frames and lists that the layout code below places, so they must run
  // first.
  BuildKitColumn();
  BuildElementPane();
  BuildProductionPanel();

  auto* left = new QVBoxLayout;
  left->addWidget(fraCalKits, 1);
  left->addWidget(fraCalKit);
  left->addWidget(Frame2, 1);
  top->addLayout(left, 0, 0);
  top->addWidget(faCalElements, 0, 1);
  top->addWidget(fraCalElement, 0, 2);
  // Row 0 holds the kit column and the two element panes, row 1 the production panel across all
  // three columns, and row 2 the Close button.
  top->addWidget(picImportExport, 1, 0, 1, 3);
  auto* bottom = new QHBoxLayout;
  cmdOk = Button(this, "cmdOk", "Close", nullptr);
  cmdCancel = Button(this, "cmdCancel", "Cancel", nullptr);
  // Cancel stays hidden, but Escape still reaches cmdCancel_Click through reject.
  cmdCancel->setVisible(false);
  bottom->addStretch();
  bottom->addWidget(cmdOk);
  top->addLayout(bottom, 2, 0, 1, 3);
  top->setColumnStretch(0, 4);
  top->setColumnStretch(1, 3);
  top->setColumnStretch(2, 6);
  for (QListWidget* l : {lstCalKits, lstCalKitElements, lstConnectors}) l->setMinimumWidth(TwipsToPx(1500, this));
  resize(TwipsToPx(14700, this), TwipsToPx(8700, this));

  ConnectHandlers();
  // Connected last, so no Refresh runs while the widgets are still being built.
  m_editor.Changed.Connect([this] { Refresh(); });
}

frmCalKits::~frmCalKits() {
  RemoveLoadedForm(this);
  // Drops the Refresh subscription so that no Changed event raised while the members are destroyed
  // reaches this window.
  m_editor.Changed.Clear();
}

void frmCalKits::BuildKitColumn() {
  fraCalKits = Frame(this, "fraCalKits", "Cal Kits", "Available Cal Kits");
  auto* kits = new QGridLayout(fraCalKits);
  lstCalKits = List(fraCalKits, "lstCalKits", "Available Cal Kits");
  cmdNewCalKit = Button(fraCalKits, "cmdNewCalKit", "New", "Add a new Cal Kit");
  cmdCopyCalKit = Button(fraCalKits, "cmdCopyCalKit", "Copy", "Copy the selected Cal Kit to a new Cal Kit definition");
  cmdDeleteCalKit = Button(fraCalKits, "cmdDeleteCalKit", "Delete", "Remove the selected Cal Kit");
  cmdImportCalKit = Button(fraCalKits, "cmdImportCalKit", "Import", "Import a Cal Kit definition");
  cmdExportCalKit = Button(fraCalKits, "cmdExportCalKit", "Export", "Export the selected Cal Kit");
  // The move buttons carry only an arrow icon; their text is empty.
  cmdMoveCalKitUp = Button(fraCalKits, "cmdMoveCalKitUp", "", "Move the selected Cal Kit up in priority");
  cmdMoveCalKitUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  cmdMoveCalKitDown = Button(fraCalKits, "cmdMoveCalKitDown", "", "Move the selected Cal Kit down in priority");
  cmdMoveCalKitDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  kits->addWidget(lstCalKits, 0, 0, 6, 1);
  kits->addWidget(cmdMoveCalKitUp, 0, 1);
  kits->addWidget(cmdMoveCalKitDown, 1, 1);
  auto* kitButtons = new QGridLayout;
  kitButtons->addWidget(cmdNewCalKit, 0, 0);
  kitButtons->addWidget(cmdCopyCalKit, 0, 1);
  kitButtons->addWidget(cmdDeleteCalKit, 0, 2);
  kitButtons->addWidget(cmdImportCalKit, 1, 0);
  kitButtons->addWidget(cmdExportCalKit, 1, 1);
  kits->addLayout(kitButtons, 6, 0, 1, 2);

  fraCalKit = Frame(this, "fraCalKit", "Cal Kit", "Properties of the selected Cal Kit");
  auto* kit = new QGridLayout(fraCalKit);
  txtCalKitName = Edit(fraCalKit, "txtCalKitName", "Cal Kit Name");
  txtCalKitLabel = Edit(fraCalKit, "txtCalKitLabel", "Short name to use in lists");
  // Labels are limited to three characters.
  txtCalKitLabel->setMaxLength(3);
  txtCalKitLabel->setMaximumWidth(60);
  cmdUpdateCalKit = Button(fraCalKit, "cmdUpdateCalKit", "Save", "Save this Cal Kit");
  kit->addWidget(Caption(fraCalKit, "Name:"), 0, 0);
  kit->addWidget(txtCalKitName, 0, 1, 1, 3);
  kit->addWidget(Caption(fraCalKit, "Label:"), 1, 0);
  kit->addWidget(txtCalKitLabel, 1, 1);
  kit->setColumnStretch(2, 1);
  kit->addWidget(cmdUpdateCalKit, 1, 3);

  Frame2 = Frame(this, "Frame2", "Connectors", "Gobal list of available Connectors");
  auto* connectors = new QGridLayout(Frame2);
  lstConnectors = List(Frame2, "lstConnectors", "Gobal list of available Connectors");
  cmdNewConnector = Button(Frame2, "cmdNewConnector", "New", "Add a Connector type");
  cmdDeleteConnector = Button(Frame2, "cmdDeleteConnector", "Delete", "Remove the selected Connector");
  connectors->addWidget(lstConnectors, 0, 0, 3, 1);
  connectors->addWidget(cmdNewConnector, 0, 1);
  connectors->addWidget(cmdDeleteConnector, 1, 1);

  faCalElements = Frame(this, "faCalElements", "Cal Kit Elements", "Calibration Elements in the selected Cal Kit");
  auto* elements = new QGridLayout(faCalElements);
  elements->setColumnMinimumWidth(0, TwipsToPx(900, this));
  lstCalKitElements = List(faCalElements, "lstCalKitElements", "Calibration Elements in the selected Cal Kit");
  cmdNewElement = Button(faCalElements, "cmdNewElement", "New", "Add a new Calibration Element");
  cmdDeleteElement = Button(faCalElements, "cmdDeleteElement", "Delete", "Delete the current Calibration Element");
  cmdImportElement = Button(faCalElements, "cmdImportElement", "Import", "Import a single Calibration Element");
  cmdExportElement = Button(faCalElements, "cmdExportElement", "Export", "Export the selected Calibration Element");
  elements->addWidget(lstCalKitElements, 0, 0, 1, 4);
  elements->addWidget(cmdNewElement, 1, 0);
  elements->addWidget(cmdDeleteElement, 1, 1);
  elements->addWidget(cmdImportElement, 1, 2);
  elements->addWidget(cmdExportElement, 1, 3);
}

void frmCalKits::BuildElementPane() {
  fraCalElement = Frame(this, "fraCalElement", "Cal Element", "Properties of the selected Calibration Element");
  fraCalElement->setMinimumWidth(TwipsToPx(6600, this));
  auto* pane = new QGridLayout(fraCalElement);
  txtCalKitElementName = Edit(fraCalElement, "txtCalKitElementName", "Element Name");
  txtCalKitElementLabel = Edit(fraCalElement, "txtCalKitElementLabel", "Short name to use in lists");
  txtCalKitElementLabel->setMaxLength(3);
  txtCalKitElementLabel->setMaximumWidth(60);
  txtCalKitElementSerial = Edit(fraCalElement, "txtCalKitElementSerial");
  pane->addWidget(Caption(fraCalElement, "Name:"), 0, 0);
  pane->addWidget(txtCalKitElementName, 0, 1, 1, 3);
  pane->addWidget(Caption(fraCalElement, "Label:"), 1, 0);
  pane->addWidget(txtCalKitElementLabel, 1, 1);
  pane->addWidget(Caption(fraCalElement, "Serial nr:"), 1, 2, Qt::AlignRight);
  pane->addWidget(txtCalKitElementSerial, 1, 3);

  auto* types = new QHBoxLayout;
  types->addWidget(Caption(fraCalElement, "Type:"));
  m_typeGroup = new QButtonGroup(this);
  const char* typeNames[] = {"None", "Open", "Short", "Load", "Through"};
  // Each button's id in the group equals its index, 0 to 4, which RefreshElementPane also uses to
  // pick the button to check. Button 0, "None", joins the exclusive group but not the layout, so
  // checking it clears every visible type.
  for (int i = 0; i < 5; ++i) {
    optCalKitElementType[static_cast<size_t>(i)] = new QRadioButton(typeNames[i], fraCalElement);
    optCalKitElementType[static_cast<size_t>(i)]->setObjectName(QString("optCalKitElementType_%1").arg(i));
    m_typeGroup->addButton(optCalKitElementType[static_cast<size_t>(i)], i);
    if (i > 0) types->addWidget(optCalKitElementType[static_cast<size_t>(i)]);
  }
  optCalKitElementType[0]->setVisible(false);
  types->addStretch();
  pane->addLayout(types, 2, 0, 1, 4);

  // Row 0 is the element's connector and row 1 the second connector; whether row 1 is shown comes
  // from the editor's layout.
  for (size_t row = 0; row < 2; ++row) {
    auto* p = new QWidget(fraCalElement);
    p->setObjectName(QString("picCalElementConnector_%1").arg(row));
    picCalElementConnector[row] = p;
    auto* l = new QGridLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    lblElementConnector[row] = Caption(p, row == 0 ? "Connector:" : "Connector 2:");
    lblElementGender[row] = Caption(p, row == 0 ? "Gender:" : "Gender 2:");
    cmbElementConnector[row] = new QComboBox(p);
    cmbElementConnector[row]->setObjectName(QString("cmbElementConnector_%1").arg(row));
    cmbElementGender[row] = new QComboBox(p);
    cmbElementGender[row]->setObjectName(QString("cmbElementGender_%1").arg(row));
    if (row == 0) {
      lblElementConnector[row]->setToolTip("Connector type");
      cmbElementGender[row]->setToolTip("Connector gender");
    } else {
      cmbElementConnector[row]->setToolTip("Secondary connector type for Through elements");
      cmbElementGender[row]->setToolTip("Secondary connector gender for Through elements");
    }
    l->addWidget(lblElementConnector[row], 0, 0);
    l->addWidget(cmbElementConnector[row], 0, 1);
    l->addWidget(lblElementGender[row], 0, 2);
    l->addWidget(cmbElementGender[row], 0, 3);
    l->setColumnStretch(1, 1);
    l->setColumnStretch(3, 1);
    l->setColumnMinimumWidth(0, 80);
    pane->addWidget(p, 3 + static_cast<int>(row), 0, 1, 4);
  }

  txtCalKitElementFMin = Edit(fraCalElement, "txtCalKitElementFMin", "Minimum usable frequency");
  txtCalKitElementFMax = Edit(fraCalElement, "txtCalKitElementFMax", "Maximum usable frequency");
  pane->addWidget(Caption(fraCalElement, "Min Freq. (GHz):"), 5, 0);
  pane->addWidget(txtCalKitElementFMin, 5, 1);
  pane->addWidget(Caption(fraCalElement, "Max Freq. (GHz):"), 5, 2, Qt::AlignRight);
  pane->addWidget(txtCalKitElementFMax, 5, 3);

  Frame3 = Frame(fraCalElement, "Frame3", "Definition ", "Definition of the Calibration Element properties");
  auto* definition = new QHBoxLayout(Frame3);
  m_definitionGroup = new QButtonGroup(this);
  const char* definitionNames[] = {"Coefficents", "S-Parameters"};
  const char* definitionTips[] = {"Define the properties by Coefficients", "Define the properties by measured S-Parameters"};
  for (int i = 0; i < 2; ++i) {
    auto* o = new QRadioButton(definitionNames[i], Frame3);
    o->setObjectName(QString("optElementProperties_%1").arg(i));
    o->setToolTip(definitionTips[i]);
    optElementProperties[static_cast<size_t>(i)] = o;
    m_definitionGroup->addButton(o, i);
    definition->addWidget(o);
  }
  definition->addStretch();
  pane->addWidget(Frame3, 6, 0, 1, 4);

  // The delay frame and the S-parameter frame share one place, as do the load and the term panels.
  fraElementDelay = Frame(fraCalElement, "fraElementDelay", "Delay", nullptr);
  auto* delay = new QGridLayout(fraElementDelay);
  txtElementDelay = Edit(fraElementDelay, "txtElementDelay",
                         "Distance between connector Reference plane and the actual Calibration point");
  txtElementConductance = Edit(fraElementDelay, "txtElementConductance",
                               "Skin effect loss between connector Reference plane and the actual Calibration point");
  delay->addWidget(Caption(fraElementDelay, "Delay (ps):"), 0, 0);
  delay->addWidget(txtElementDelay, 0, 1);
  delay->addWidget(Caption(fraElementDelay, "Loss: (GOhm/s)"), 1, 0);
  delay->addWidget(txtElementConductance, 1, 1);
  pane->addWidget(fraElementDelay, 7, 0, 1, 4);

  fraElementSParameters = Frame(fraCalElement, "fraElementSParameters", "S-Parameters", "S-Parameter import");
  auto* sparam = new QGridLayout(fraElementSParameters);
  txtTouchStoneFile = Edit(fraElementSParameters, "txtTouchStoneFile",
                           "Name of the imported S-Parameter file (the file link is not retained)");
  txtTouchStoneFile->setReadOnly(true);
  cmdTouchStoneSelect = Button(fraElementSParameters, "cmdTouchStoneSelect", "Import", "Import S-Parameters");
  cmdTouchStoneClear = Button(fraElementSParameters, "cmdTouchStoneClear", "Clear", "Clear the current S-Parameters");
  sparam->addWidget(Caption(fraElementSParameters, "Name:"), 0, 0);
  sparam->addWidget(txtTouchStoneFile, 0, 1, 1, 3);
  sparam->addWidget(cmdTouchStoneSelect, 1, 2);
  sparam->addWidget(cmdTouchStoneClear, 1, 3);
  sparam->setColumnStretch(1, 1);
  // Placed in the same cell as the delay frame; RefreshElementPane shows one of them based on the
  // editor's layout.
  pane->addWidget(fraElementSParameters, 7, 0, 1, 4);

  fraElementTermination = Frame(fraCalElement, "fraElementTermination", "Termination", nullptr);
  auto* termination = new QVBoxLayout(fraElementTermination);
  picElementLoad = new QWidget(fraElementTermination);
  picElementLoad->setObjectName("picElementLoad");
  auto* load = new QGridLayout(picElementLoad);
  load->setContentsMargins(0, 0, 0, 0);
  txtElementZr = Edit(picElementLoad, "txtElementZr", "Actual Load termination resistance");
  txtElementZi = Edit(picElementLoad, "txtElementZi", "Actual Load termination imaginary resistance");
  lblElementZi = Caption(picElementLoad, "R im (Ohm):", "lblElementZi");
  load->addWidget(Caption(picElementLoad, "R (Ohm):"), 0, 0);
  load->addWidget(txtElementZr, 0, 1);
  load->addWidget(lblElementZi, 1, 0);
  load->addWidget(txtElementZi, 1, 1);
  termination->addWidget(picElementLoad);
  picElementTerms = new QWidget(fraElementTermination);
  picElementTerms->setObjectName("picElementTerms");
  auto* terms = new QGridLayout(picElementTerms);
  terms->setContentsMargins(0, 0, 0, 0);
  const char* termTips[] = {"Fixed fringe reactance", "First order fringe reactance", "Second order fringe reactance",
                            "Third order fringe reactance"};
  for (size_t i = 0; i < 4; ++i) {
    lblElementTerm[i] = Caption(picElementTerms, "", QString("lblElementTerm%1").arg(i).toLatin1().constData());
    txtElementTerm[i] = Edit(picElementTerms, QString("txtElementTerm%1").arg(i).toLatin1().constData(), termTips[i]);
    terms->addWidget(lblElementTerm[i], static_cast<int>(i), 0);
    terms->addWidget(txtElementTerm[i], static_cast<int>(i), 1);
  }
  termination->addWidget(picElementTerms);
  pane->addWidget(fraElementTermination, 8, 0, 1, 4);

  cmdUpdateCalElement = Button(fraCalElement, "cmdUpdateCalElement", "Save", "Save the Calibration Element");
  // The stretch row pushes the Save button to the bottom of the pane.
  pane->setRowStretch(9, 1);
  pane->addWidget(cmdUpdateCalElement, 10, 3);
  pane->setColumnStretch(1, 1);
  pane->setColumnStretch(3, 1);
}

void frmCalKits::BuildProductionPanel() {
  picImportExport = new QWidget(this);
  picImportExport->setObjectName("picImportExport");
  auto* l = new QHBoxLayout(picImportExport);
  l->setContentsMargins(0, 0, 0, 0);
  cmdImportMultipleElements = Button(picImportExport, "cmdImportMultipleElements", "Browse", nullptr);
  cmdExportCreatedCalKit = Button(picImportExport, "cmdExportCreatedCalKit", "Export", nullptr);
  cmdGetExportSource = Button(picImportExport, "cmdGetExportSource", "Source", nullptr);
  cmdCreateDrive = Button(picImportExport, "cmdCreateDrive", "To drive", nullptr);
  auto* buttons = new QGridLayout;
  buttons->addWidget(cmdImportMultipleElements, 0, 0);
  buttons->addWidget(cmdExportCreatedCalKit, 0, 1);
  buttons->addWidget(cmdGetExportSource, 1, 0);
  buttons->addWidget(cmdCreateDrive, 1, 1);
  l->addLayout(buttons);
  txtMultipleElements = new QPlainTextEdit(picImportExport);
  txtMultipleElements->setObjectName("txtMultipleElements");
  txtMultipleElements->setReadOnly(true);
  txtMultipleElements->setFixedHeight(64);
  l->addWidget(txtMultipleElements, 1);
}

// Maps each element field to its edit box. ConnectHandlers and RefreshElementPane use the result
// for every index below kElementFieldCount without a null check, so each of those fields needs a
// case here.
QLineEdit* frmCalKits::FieldEdit(ElementField f) const {
  switch (f) {
    case ElementField::Name: return txtCalKitElementName;
    case ElementField::Label: return txtCalKitElementLabel;
    case ElementField::Serial: return txtCalKitElementSerial;
    case ElementField::FMin: return txtCalKitElementFMin;
    case ElementField::FMax: return txtCalKitElementFMax;
    case ElementField::Delay: return txtElementDelay;
    case ElementField::Conductance: return txtElementConductance;
    case ElementField::Zr: return txtElementZr;
    case ElementField::Zi: return txtElementZi;
    case ElementField::Term0: return txtElementTerm[0];
    case ElementField::Term1: return txtElementTerm[1];
    case ElementField::Term2: return txtElementTerm[2];
    case ElementField::Term3: return txtElementTerm[3];
    default: return nullptr;
  }
}

void frmCalKits::ConnectHandlers() {
  // Wraps a handler so it runs only when no Refresh is in progress. The button clicks below are
  // not wrapped, since Refresh never clicks them.
  auto guard = [this](auto fn) {
    return [this, fn](auto&&... args) {
      if (!m_refreshing) fn(args...);
    };
  };
  connect(lstCalKits, &QListWidget::currentRowChanged, this, guard([this](int r) { m_editor.SelectKit(r); }));
  connect(lstCalKitElements, &QListWidget::currentRowChanged, this,
          guard([this](int r) { m_editor.SelectElement(r); }));
  // Listens to itemClicked as well, because currentRowChanged does not fire when the user clicks
  // the connector that is already current.
  connect(lstConnectors, &QListWidget::itemClicked, this,
          guard([this](QListWidgetItem* i) { m_editor.SelectConnector(lstConnectors->row(i)); }));
  connect(lstConnectors, &QListWidget::currentRowChanged, this,
          guard([this](int r) { m_editor.SelectConnector(r); }));
  connect(txtCalKitName, &QLineEdit::textChanged, this,
          guard([this](const QString& t) { m_editor.SetKitName(t.toStdString()); }));
  connect(txtCalKitLabel, &QLineEdit::textChanged, this,
          guard([this](const QString& t) { m_editor.SetKitLabel(t.toStdString()); }));
  connect(cmdUpdateCalKit, &QPushButton::clicked, this, [this] { m_editor.SaveCalKit(); });
  for (int i = 0; i < kElementFieldCount; ++i) {
    const auto f = static_cast<ElementField>(i);
    QLineEdit* e = FieldEdit(f);
    connect(e, &QLineEdit::textChanged, this, guard([this, f](const QString& t) { m_editor.SetField(f, t.toStdString()); }));
    // Number fields are also checked on focus-out through eventFilter.
    if (IsNumberField(f)) e->installEventFilter(this);
  }
  for (int row = 0; row < 2; ++row) {
    // Uses activated, which Qt emits only for a user's choice, so SetCombo's programmatic index
    // changes do not reach the editor.
    connect(cmbElementConnector[static_cast<size_t>(row)], &QComboBox::activated, this,
            guard([this, row](int p) { m_editor.SetConnectorSelection(row, p); }));
    connect(cmbElementGender[static_cast<size_t>(row)], &QComboBox::activated, this,
            guard([this, row](int p) { m_editor.SetGenderSelection(row, p); }));
  }
  connect(m_typeGroup, &QButtonGroup::idClicked, this, guard([this](int t) { m_editor.ClickElementType(t); }));
  connect(m_definitionGroup, &QButtonGroup::idClicked, this, guard([this](int d) { m_editor.ClickDefinition(d); }));
  connect(cmdTouchStoneSelect, &QPushButton::clicked, this, [this] { m_editor.TouchStoneSelect(); });
  connect(cmdTouchStoneClear, &QPushButton::clicked, this, [this] { m_editor.TouchStoneClear(); });
  connect(cmdUpdateCalElement, &QPushButton::clicked, this, [this] { m_editor.SaveCalElement(); });

  connect(cmdNewCalKit, &QPushButton::clicked, this, [this] { m_editor.NewCalKit(); });
  connect(cmdCopyCalKit, &QPushButton::clicked, this, [this] { m_editor.CopyCalKit(); });
  connect(cmdDeleteCalKit, &QPushButton::clicked, this, [this] { m_editor.DeleteCalKit(); });
  connect(cmdImportCalKit, &QPushButton::clicked, this, [this] { m_editor.ImportCalKit(); });
  connect(cmdExportCalKit, &QPushButton::clicked, this, [this] { m_editor.ExportCalKit(); });
  connect(cmdMoveCalKitUp, &QPushButton::clicked, this, [this] { m_editor.MoveCalKitUp(); });
  connect(cmdMoveCalKitDown, &QPushButton::clicked, this, [this] { m_editor.MoveCalKitDown(); });
  connect(cmdNewElement, &QPushButton::clicked, this, [this] { m_editor.NewElement(); });
  connect(cmdDeleteElement, &QPushButton::clicked, this, [this] { m_editor.DeleteElement(); });
  connect(cmdImportElement, &QPushButton::clicked, this, [this] { m_editor.ImportElement(); });
  connect(cmdExportElement, &QPushButton::clicked, this, [this] { m_editor.ExportElement(); });
  connect(cmdNewConnector, &QPushButton::clicked, this, [this] { m_editor.NewConnector(); });
  connect(cmdDeleteConnector, &QPushButton::clicked, this, [this] { m_editor.DeleteConnector(); });

  connect(cmdImportMultipleElements, &QPushButton::clicked, this, [this] { m_editor.ImportMultipleElements(); });
  connect(cmdExportCreatedCalKit, &QPushButton::clicked, this, [this] { m_editor.ExportCreatedCalKit(); });
  connect(cmdGetExportSource, &QPushButton::clicked, this, [this] { m_editor.GetExportSource(); });
  connect(cmdCreateDrive, &QPushButton::clicked, this, [this] { m_editor.CreateDrive(); });

  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

bool frmCalKits::eventFilter(QObject* watched, QEvent* event) {
  // Validation runs only for a focus loss caused by the user, not for one that happens during a
  // Refresh.
  if (event->type() == QEvent::FocusOut && !m_refreshing) {
    for (int i = 0; i < kElementFieldCount; ++i) {
      const auto f = static_cast<ElementField>(i);
      QLineEdit* e = FieldEdit(f);
      if (watched != e || !IsNumberField(f)) continue;
      // A field that fails its check keeps the focus.
      if (!m_editor.ValidateNumberField(f) && isVisible())
        QTimer::singleShot(0, e, [e] { e->setFocus(Qt::OtherFocusReason); });
      break;
    }
  }
  // Passes the event on to the base filter, which lets the focus-out reach the edit box.
  return QDialog::eventFilter(watched, event);
}

void frmCalKits::Load() {
  // Load runs only once until the next Unload.
  if (m_loaded) return;
  LoadFormPlacement(this, true);
  m_editor.Load();
  m_loaded = true;
  AddLoadedForm(this);
  // Refreshes after the editor has loaded, so the first view shows its data.
  Refresh();
}

void frmCalKits::Unload() {
  if (!m_loaded) return;
  SaveFormPlacement(this);
  m_editor.Unload();
  m_loaded = false;
  RemoveLoadedForm(this);
  hide();
  // Ends a pending non-modal wait in EditCalKits so its loop checks its condition again.
  if (m_wait) m_wait->quit();
}

// Always returns true. In modal mode, errors from EndEdit are shown in an error report and not
// thrown.
bool frmCalKits::EditCalKits(const std::shared_ptr<clsVNACalKitManager>& CalKitManager, bool NonModal) {
  Load();
  m_editor.BeginEdit(CalKitManager, NonModal);
  // In non-modal mode the element's Save button becomes the default, so Enter saves the element.
  cmdUpdateCalElement->setDefault(NonModal);
  Refresh();
  if (!NonModal) {
    setModal(true);
    exec();
    try {
      m_editor.EndEdit();
    } catch (...) {
      const Error e = CurrentError("frmCalKits.EditCalKits");
      ShowErrorReport(e.Number, e.Description, e.Source);
    }
    return true;
  }
  setModal(false);
  show();
  raise();
  activateWindow();
  QEventLoop wait;
  m_wait = &wait;
  // Waits without spinning: the window's hide or unload ends the loop.
  while (m_loaded && !m_editor.ClosedWithOk() && !m_editor.ClosedWithCancel() && isVisible()) wait.exec();
  m_wait = nullptr;
  // The editor is unloaded here even when the loop ended through a hide.
  Unload();
  return true;
}

void frmCalKits::cmdOk_Click() {
  // Close can refuse, for example to keep unsaved input, in which case the window stays open.
  if (m_editor.Close()) hide();
}

void frmCalKits::cmdCancel_Click() {
  m_editor.Cancel();
  hide();
}

// Escape and other rejects go through the same cancel path, so the editor learns about the cancel.
void frmCalKits::reject() { cmdCancel_Click(); }

void frmCalKits::closeEvent(QCloseEvent* event) {
  // The title bar's close unloads without prompts.
  Unload();
  // By now Unload has cleared m_loaded and quit any pending wait.
  QDialog::closeEvent(event);
}

void frmCalKits::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // A plain hide also ends the non-modal wait.
  if (m_wait) m_wait->quit();
}

void frmCalKits::Refresh() {
  // Prevents a nested Refresh, started by a Changed event during this one. It also skips a Refresh
  // before the widgets exist.
  if (m_refreshing || !lstCalKits) return;
  m_refreshing = true;
  // Debug mode alone shows the imaginary load resistance and the production panel.
  const bool debug = m_editor.DebugMode();
  lblElementZi->setVisible(debug);
  txtElementZi->setVisible(debug);
  picImportExport->setVisible(debug);
  RefreshLists();
  fraCalKit->setTitle(Q(m_editor.KitFrameCaption()));
  SetText(txtCalKitName, m_editor.KitName());
  SetText(txtCalKitLabel, m_editor.KitLabel());
  const bool kit = m_editor.KitButtonsEnabled();
  cmdDeleteCalKit->setEnabled(kit);
  cmdExportCalKit->setEnabled(kit);
  cmdCopyCalKit->setEnabled(kit);
  cmdDeleteConnector->setEnabled(m_editor.ConnectorDeleteEnabled());
  RefreshElementPane();
  // Line breaks are turned into "\n". The text is replaced only when it differs, and the cursor is
  // moved to the end so the newest line is visible.
  const QString status = Q(m_editor.StatusText()).replace("\r\n", "\n");
  if (txtMultipleElements->toPlainText() != status) {
    txtMultipleElements->setPlainText(status);
    txtMultipleElements->moveCursor(QTextCursor::End);
  }
  m_refreshing = false;
}

void frmCalKits::RefreshLists() {
  SetList(lstCalKits, m_editor.KitList(), m_editor.KitListIndex());
  SetList(lstCalKitElements, m_editor.ElementList(), m_editor.ElementListIndex());
  SetList(lstConnectors, m_editor.ConnectorList(), m_editor.ConnectorListIndex());
  for (int row = 0; row < 2; ++row) {
    SetCombo(cmbElementConnector[static_cast<size_t>(row)], m_editor.ConnectorList(), m_editor.ConnectorSelection(row));
    SetCombo(cmbElementGender[static_cast<size_t>(row)], CalKitEditor::GenderNames(), m_editor.GenderSelection(row));
  }
}

void frmCalKits::RefreshElementPane() {
  fraCalElement->setTitle(Q(m_editor.ElementFrameCaption()));
  for (int i = 0; i < kElementFieldCount; ++i) {
    const auto f = static_cast<ElementField>(i);
    QLineEdit* e = FieldEdit(f);
    SetText(e, m_editor.Field(f));
    // A field that failed its check is pure red until it passes.
    e->setStyleSheet(m_editor.FieldInvalid(f) ? "QLineEdit { background: #ff0000; }" : QString());
  }
  SetText(txtTouchStoneFile, m_editor.TouchstoneFileField());
  const int32_t type = m_editor.SelectedElementType();
  // The editor's type and definition values index the button arrays directly, so they must lie in
  // 0 to 4 and 0 to 1.
  optCalKitElementType[static_cast<size_t>(type)]->setChecked(true);
  optElementProperties[static_cast<size_t>(m_editor.SelectedDefinition())]->setChecked(true);
  const CalKitEditor::PaneLayout& l = m_editor.Layout();
  fraElementSParameters->setVisible(l.SParameters);
  fraElementDelay->setVisible(l.Delay);
  fraElementTermination->setVisible(l.Termination);
  picElementLoad->setVisible(l.LoadPanel);
  picElementTerms->setVisible(l.TermsPanel);
  picCalElementConnector[1]->setVisible(l.ConnectorRow1);
  // The term captions come from the editor's layout, so each element type can name its four terms.
  for (size_t i = 0; i < 4; ++i) lblElementTerm[i]->setText(Q(l.TermLabels[i]));
  const bool element = m_editor.ElementButtonsEnabled();
  cmdDeleteElement->setEnabled(element);
  cmdExportElement->setEnabled(element);
}
