/*
 * Builds and runs the on-screen typewriter keyboard. The controls are made once, on the first
 * Load, at design positions in twips. Every key press reads the field's text and selection into an
 * EntryText, lets the AlphaKeys core change it, writes it back, redraws toggles, lamps and
 * captions from the core's state and returns the focus to the field. GetString drives one modal
 * run: Load, exec, then the result or the cancel error; OK and Cancel hide the window only when
 * the core agrees, and hiding is what ends exec.
 */
#include "foundation/ui/frmAlphaKeyboard.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/ui/QtFormKit.h"
#include "foundation/ui/QtFormPlacement.h"
#include "platform/Error.h"
#include "widgets/ui/uctLed.h"

namespace {

// Design sizes in twips.
constexpr double kClientWidth = 11910;
constexpr double kClientHeight = 3585;
constexpr double kKeyWidth = 615;
constexpr double kKeyHeight = 495;
// The pitch from one key's left edge to the next: a 615-twip key plus a 105-twip gap.
constexpr double kGrid = 720;
constexpr double kEditKeyWidth = 735;

// Where each index's key sits: its row's top and left edge.
struct KeyPlace {
  // The AlphaKeys index the key reports when pressed and takes its caption from.
  int index;
  double left;
  double top;
};

std::vector<KeyPlace> SymbolPlaces() {
  std::vector<KeyPlace> places;
  // The top row holds symbol indices 0 to 12; key i sits at 120 + 720 × i, so index 12 is at 8760.
  for (int i = 0; i <= 12; ++i) places.push_back({i, 120 + kGrid * i, 840});
  // The remaining symbol keys fill the right-hand ends of the letter rows, such as 23 to 25 after
  // the first letter row at 1380.
  places.insert(places.end(), {{23, 7920, 1380}, {24, 8640, 1380}, {25, 9360, 1380}, {35, 7440, 1920},
                               {36, 8160, 1920}, {45, 6240, 2460}, {46, 6960, 2460}, {47, 7680, 2460}});
  return places;
}

std::vector<KeyPlace> LetterPlaces() {
  std::vector<KeyPlace> places;
  const struct {
    int first, last;
    double left, top;
  } rows[] = {{13, 22, 720, 1380}, {26, 34, 960, 1920}, {38, 44, 1200, 2460}};
  for (const auto& row : rows)
    for (int i = row.first; i <= row.last; ++i) places.push_back({i, row.left + kGrid * (i - row.first), row.top});
  return places;
}

}  // namespace

frmAlphaKeyboard::frmAlphaKeyboard(QWidget* parent) : QDialog(parent) { setObjectName("frmAlphaKeyboard"); }

// Called whether or not the window is still loaded.
frmAlphaKeyboard::~frmAlphaKeyboard() { RemoveLoadedForm(this); }

QPushButton* frmAlphaKeyboard::NewKey(const QString& caption, double left, double top, double width, bool bold) {
  auto* key = new QPushButton(caption, this);
  // The keys never take the focus: it stays in the text field with its selection.
  key->setFocusPolicy(Qt::NoFocus);
  // Without auto-default, only OK acts as the default button.
  key->setAutoDefault(false);
  if (bold) key->setFont(FormFont(8.25, true));
  PlaceTwips(key, left, top, width, kKeyHeight);
  FitCaption(key);
  return key;
}

QPushButton* frmAlphaKeyboard::NewToggle(const QString& caption, double left, double top, double width) {
  QPushButton* toggle = NewKey(caption, left, top, width, true);
  toggle->setCheckable(true);
  return toggle;
}

void frmAlphaKeyboard::BuildControls() {
  // A built text field marks the controls as made, so a Load after an Unload reuses them.
  if (txtValue) return;
  setFont(FormFont(9));
  SetFixedClientTwips(this, kClientWidth, kClientHeight);

  cmdEscape = NewKey("Esc", 120, 120, kKeyWidth, true);
  fraText = new QGroupBox(this);
  PlaceTwips(fraText, 3840, 0, 3135, 615);
  txtValue = new QLineEdit(fraText);
  txtValue->setObjectName("txtValue");
  PlaceTwips(txtValue, 120, 210, 2895, 285);

  // Each state label ends next to its lamp and may reach back to the lamp before it, as a wider
  // font than the design's needs the room.
  auto lamp = [this](const char* caption, double labelFrom, double lampLeft, QLabel*& label, uctLed*& led) {
    label = new QLabel(caption, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Worked example: the Caps lock label runs from 7200 to 8640 − 60 = 8580, a width of 1380,
    // ending 60 twips before its lamp.
    PlaceTwips(label, labelFrom, 255 - 30, lampLeft - labelFrom - 60, 315);
    led = new uctLed(this);
    PlaceTwips(led, lampLeft, 240, 255, 255);
  };
  lamp("Caps lock", 7200, 8640, lblCapsLock, uctCapsLock);
  lamp("Shift", 8955, 9600, lblShift, uctShiftState);
  lamp("Ctrl", 9915, 10560, lblControl, uctControlState);
  lamp("Alt", 10875, 11520, lblAlt, uctAltState);

  for (const KeyPlace& p : SymbolPlaces()) {
    QPushButton* key = NewKey("", p.left, p.top, kKeyWidth, true);
    // The index is captured by value, so each key reports its own.
    connect(key, &QPushButton::clicked, this, [this, i = p.index] { cmdAlpha_Click(i); });
    cmdAlpha[static_cast<size_t>(p.index)] = key;
  }
  for (const KeyPlace& p : LetterPlaces()) {
    QPushButton* key = NewKey("", p.left, p.top, kKeyWidth, true);
    connect(key, &QPushButton::clicked, this, [this, i = p.index] { cmdChar_Click(i); });
    cmdChar[static_cast<size_t>(p.index)] = key;
  }

  cmdHome = NewKey("Home", 10200, 840, kEditKeyWidth, false);
  cmdEnd = NewKey("End", 11040, 840, kEditKeyWidth, false);
  cmdBack = NewKey("Back", 10200, 1380, kEditKeyWidth, false);
  cmdDelete = NewKey("Delete", 11040, 1380, kEditKeyWidth, false);
  cmdLeft = NewKey("Left", 10200, 1920, kEditKeyWidth, false);
  cmdRight = NewKey("Right", 11040, 1920, kEditKeyWidth, false);
  cmdSelectAll = NewKey("Select all", 10200, 2460, kEditKeyWidth, false);
  cmdErase = NewKey("Erase", 11040, 2460, kEditKeyWidth, false);
  cmdEnter = NewKey("Enter", 8880, 1920, 1095, true);
  cmdSpace = NewKey("Space", 2400, 3000, 4095, true);
  cmdOk = NewKey("&Ok", 9480, 3000, 1095, false);
  cmdCancel = NewKey("&Cancel", 10680, 3000, 1095, false);
  // Enter in the text field presses OK.
  cmdOk->setDefault(true);

  chkCapsLock = NewToggle("Caps Lock", 120, 1920, 735);
  chkLShift = NewToggle("Shift", 120, 2460, 975);
  // Both Shift toggles, the right one wider, drive the same shift state.
  chkRShift = NewToggle("Shift", 8400, 2460, 1575);
  chkControl = NewToggle("Ctrl", 120, 3000, 855);
  chkAlt = NewToggle("Alt", 1080, 3000, 855);

  connect(cmdEscape, &QPushButton::clicked, this, [this] { cmdEscape_Click(); });
  connect(cmdHome, &QPushButton::clicked, this, [this] { cmdHome_Click(); });
  connect(cmdEnd, &QPushButton::clicked, this, [this] { cmdEnd_Click(); });
  connect(cmdBack, &QPushButton::clicked, this, [this] { cmdBack_Click(); });
  connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
  connect(cmdLeft, &QPushButton::clicked, this, [this] { cmdLeft_Click(); });
  connect(cmdRight, &QPushButton::clicked, this, [this] { cmdRight_Click(); });
  connect(cmdSelectAll, &QPushButton::clicked, this, [this] { cmdSelectAll_Click(); });
  connect(cmdErase, &QPushButton::clicked, this, [this] { cmdErase_Click(); });
  connect(cmdEnter, &QPushButton::clicked, this, [this] { cmdEnter_Click(); });
  connect(cmdSpace, &QPushButton::clicked, this, [this] { cmdSpace_Click(); });
  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  connect(chkCapsLock, &QPushButton::clicked, this, [this] { chkCapsLock_Click(); });
  connect(chkLShift, &QPushButton::clicked, this, [this] { chkLShift_Click(); });
  connect(chkRShift, &QPushButton::clicked, this, [this] { chkRShift_Click(); });
  connect(chkControl, &QPushButton::clicked, this, [this] { chkControl_Click(); });
  connect(chkAlt, &QPushButton::clicked, this, [this] { chkAlt_Click(); });
}

void frmAlphaKeyboard::Load() {
  if (m_loaded) return;
  BuildControls();
  // The core's state is reset only on a fresh load; a cancel leaves the window loaded, so the next
  // GetString keeps the toggles as they were.
  m_keys.Reset();
  ShowKeyStates();
  // The text frame is shown only while GetString runs.
  fraText->setVisible(false);
  // Centred first; the saved position, if any, then overrides it, while the fixed size stays.
  CentreOn(this, parentWidget());
  LoadFormPlacement(this, true);
  m_loaded = true;
  AddLoadedForm(this);
}

void frmAlphaKeyboard::Unload() {
  if (!m_loaded) return;
  SaveFormPlacement(this);
  m_loaded = false;
  RemoveLoadedForm(this);
  hide();
}

std::string frmAlphaKeyboard::GetString(const std::string& Caption, std::string Val) {
  Load();
  setWindowTitle(QString::fromStdString(Caption));
  txtValue->setText(QString::fromStdString(Val));
  txtValue->selectAll();
  // Cleared so that an earlier accepted run cannot count for this one.
  m_keys.Accepted = false;
  m_keys.Editing = true;
  fraText->setVisible(true);
  // Returns once the window hides: through Done for OK, Enter, Cancel and Esc, or through
  // closeEvent for the title bar.
  exec();
  m_keys.Editing = false;
  fraText->setVisible(false);
  // No Unload before the throw, so a cancel leaves the window loaded and hidden.
  if (!m_keys.Accepted) throw Error::Object(0, "frmAlphaKeyboard", "Canceled");
  std::string result = txtValue->text().toStdString();
  Unload();
  return result;
}

void frmAlphaKeyboard::ShowKeyStates() {
  // Set while the toggles are set from code, so their click handlers do not feed the change back
  // into the core.
  m_updating = true;
  chkCapsLock->setChecked(m_keys.CapsLock());
  chkLShift->setChecked(m_keys.Shift());
  // Both Shift toggles show the one shift state.
  chkRShift->setChecked(m_keys.Shift());
  chkControl->setChecked(m_keys.Control());
  chkAlt->setChecked(m_keys.Alt());
  uctCapsLock->SetLedOn(m_keys.CapsLock());
  uctShiftState->SetLedOn(m_keys.Shift());
  uctControlState->SetLedOn(m_keys.Control());
  uctAltState->SetLedOn(m_keys.Alt());
  // Each index fills in whichever of its letter key and symbol key exists; the null slots are
  // skipped.
  for (int i = 0; i < AlphaKeys::KeyCount; ++i) {
    if (QPushButton* key = cmdChar[static_cast<size_t>(i)]) key->setText(QString::fromStdString(m_keys.LetterCaption(i)));
    if (QPushButton* key = cmdAlpha[static_cast<size_t>(i)]) key->setText(QString::fromStdString(m_keys.SymbolCaption(i)));
  }
  m_updating = false;
}

// The member pointer picks a letter or a symbol press on the same index.
void frmAlphaKeyboard::Hit(void (AlphaKeys::*press)(EntryText&, int), int index) {
  EntryText field = ReadEntryText(txtValue);
  (m_keys.*press)(field, index);
  WriteEntryText(txtValue, field);
  ShowKeyStates();
  txtValue->setFocus();
}

void frmAlphaKeyboard::cmdSpace_Click() {
  EntryText field = ReadEntryText(txtValue);
  m_keys.PressSpace(field);
  WriteEntryText(txtValue, field);
  ShowKeyStates();
  txtValue->setFocus();
}

// Edit keys leave toggles and captions alone: there is no ShowKeyStates here.
void frmAlphaKeyboard::Edit(EditKey key) {
  EntryText field = ReadEntryText(txtValue);
  m_keys.PressEdit(field, key);
  WriteEntryText(txtValue, field);
  txtValue->setFocus();
}

void frmAlphaKeyboard::Done(bool (AlphaKeys::*press)()) {
  // The core decides whether the key ends the run; if not, the field gets the focus back.
  if ((m_keys.*press)()) hide();
  else txtValue->setFocus();
}

void frmAlphaKeyboard::SetModifier(void (AlphaKeys::*set)(bool), bool on) {
  (m_keys.*set)(on);
  ShowKeyStates();
}

void frmAlphaKeyboard::chkCapsLock_Click() {
  if (m_updating) return;
  SetModifier(&AlphaKeys::SetCapsLock, chkCapsLock->isChecked());
  txtValue->setFocus();
}

void frmAlphaKeyboard::chkLShift_Click() {
  if (m_updating) return;
  SetModifier(&AlphaKeys::SetShift, chkLShift->isChecked());
  txtValue->setFocus();
}

void frmAlphaKeyboard::chkRShift_Click() {
  if (m_updating) return;
  SetModifier(&AlphaKeys::SetShift, chkRShift->isChecked());
  txtValue->setFocus();
}

void frmAlphaKeyboard::chkControl_Click() {
  if (m_updating) return;
  SetModifier(&AlphaKeys::SetControl, chkControl->isChecked());
  txtValue->setFocus();
}

void frmAlphaKeyboard::chkAlt_Click() {
  if (m_updating) return;
  SetModifier(&AlphaKeys::SetAlt, chkAlt->isChecked());
  txtValue->setFocus();
}

// Esc and any other reject go through the same cancel path as the Esc key, so QDialog's own reject
// does not run.
void frmAlphaKeyboard::reject() { cmdEscape_Click(); }

void frmAlphaKeyboard::closeEvent(QCloseEvent* event) {
  // Closed by the user (the program itself hides or unloads it): unloaded, and the call ends as
  // cancelled.
  Unload();
  event->accept();
}

void frmAlphaKeyboard::changeEvent(QEvent* event) {
  // The keys never take the focus, so activation hands it to the field; the null check covers
  // activation before the controls are built.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && txtValue) txtValue->setFocus();
  QDialog::changeEvent(event);
}
