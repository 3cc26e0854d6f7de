/*
 * The alpha keyboard window on Qt. It has two modes: floating on top without taking the focus,
 * where key presses go to m_core, which holds the desktop; and a text entry in txtValue that ends
 * in exactly one of done or failed. Controls are built once on the first Load; the position is
 * read on Load and the placement saved on Unload. Each key click goes through Key, which in entry
 * mode copies the text box into m_core.Field around the press, then refreshes the captions and
 * lamps from m_core.Keys. Sizes are in twips and placed with PlaceTwips.
 */
#include "keyboard/ui/frmAlphaKeyboard.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/ui/QtFormKit.h"
#include "foundation/ui/QtFormPlacement.h"
#include "keyboard/modKibrun.h"
#include "platform/EventLoop.h"
#include "widgets/ui/uctLed.h"

namespace Kibrun {

namespace {

// Design sizes in twips.
constexpr double kKeyWidth = 615;
constexpr double kKeyHeight = 495;
constexpr double kPitch = 720;
constexpr double kSideWidth = 735;
// Rows are 540 apart, so keys 495 high leave a 45-twip gap; the 720 pitch leaves 105 between keys
// 615 wide.
constexpr double kRows[] = {0, 540, 1080, 1620, 2160};
constexpr double kKeysLeft = 120;
constexpr double kKeysWidth = 11655;

// A key's slot in its control array and its top-left corner in twips inside fraKeys.
struct Place {
  int index;
  double left;
  double top;
};

std::vector<Place> SymbolPlaces() {
  std::vector<Place> p;
  // Row 0 holds slots 0 to 12; for example, slot 12 sits at 8640.
  for (int i = 0; i <= 12; ++i) p.push_back({i, kPitch * i, kRows[0]});
  // These continue the letter rows at the same pitch: 23 at 7800 follows letter 22 at 7080.
  p.insert(p.end(), {{23, 7800, kRows[1]}, {24, 8520, kRows[1]}, {25, 9240, kRows[1]}, {35, 7320, kRows[2]},
                     {36, 8040, kRows[2]}, {45, 6120, kRows[3]}, {46, 6840, kRows[3]}, {47, 7560, kRows[3]}});
  return p;
}

// Three letter rows, each indented 240 more than the one above; for example, slot 34 sits at 840 +
// 720 * 8 = 6600.
std::vector<Place> LetterPlaces() {
  std::vector<Place> p;
  const struct {
    int first, last;
    double left, top;
  } rows[] = {{13, 22, 600, kRows[1]}, {26, 34, 840, kRows[2]}, {38, 44, 1080, kRows[3]}};
  for (const auto& r : rows)
    for (int i = r.first; i <= r.last; ++i) p.push_back({i, r.left + kPitch * (i - r.first), r.top});
  return p;
}

// The flags of either mode: floating without focus, or a normal dialog.
constexpr Qt::WindowFlags kFreeTypingFlags = Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                                             Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                             Qt::WindowCloseButtonHint;
// A normal dialog that takes the focus, unlike the floating flags.
constexpr Qt::WindowFlags kEntryFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

}  // namespace

frmAlphaKeyboard::frmAlphaKeyboard(IDesktop& desktop, QWidget* parent) : QDialog(parent), m_core(desktop) {
  setObjectName("frmAlphaKeyboard");
  setWindowTitle("Keyboard");
  // m_core runs pending events through the event loop whenever it asks for them.
  m_core.PendingMessages = [] { EventLoop().DoEvents(); };
}

frmAlphaKeyboard::~frmAlphaKeyboard() = default;

QPushButton* frmAlphaKeyboard::NewKey(const QString& face, double left, double top, double width, bool bold) {
  auto* key = new QPushButton(face, fraKeys);
  // Keys never take the focus: it stays in the target window, or in the text box.
  key->setFocusPolicy(Qt::NoFocus);
  // So only cmdOk, made default below, answers Enter in the dialog.
  key->setAutoDefault(false);
  if (bold) key->setFont(FormFont(8.25, true));
  PlaceTwips(key, left, top, width, kKeyHeight);
  return key;
}

QPushButton* frmAlphaKeyboard::NewStateKey(const QString& face, double left, double top, double width) {
  QPushButton* key = NewKey(face, left, top, width, true);
  key->setCheckable(true);
  FitCaption(key);
  return key;
}

void frmAlphaKeyboard::BuildControls() {
  // fraKeys marks the controls as built, so a Load after an Unload reuses them.
  if (fraKeys) return;
  setFont(FormFont(8.25));
  setSizeGripEnabled(false);

  fraPrompt = new QWidget(this);
  PlaceTwips(fraPrompt, 120, 0, kKeysWidth, kPromptHeight);
  fraPrompt->setVisible(false);
  fraText = new QGroupBox(fraPrompt);
  PlaceTwips(fraText, 3600, 0, 3135, 735);
  txtValue = new QLineEdit(fraText);
  txtValue->setObjectName("txtValue");
  PlaceTwips(txtValue, 120, 210, 2895, 285);
  // Each label ends just before its lamp.
  auto lamp = [this](const char* caption, double labelLeft, double lampLeft, QLabel*& label, uctLed*& led) {
    label = new QLabel(caption, fraPrompt);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // For example, "Caps lock" spans from 7560 with a width of 8400 - 7560 - 45 = 795.
    PlaceTwips(label, labelLeft, 210, lampLeft - labelLeft - 45, 315);
    led = new uctLed(fraPrompt);
    PlaceTwips(led, lampLeft, 240, 255, 255);
  };
  lamp("Caps lock", 7560, 8400, Label1, uctCapsLock);
  lamp("Shift", 8760, 9360, Label2, uctShiftState);
  lamp("Ctrl", 9840, 10320, Label3, uctControlState);
  lamp("Alt", 10560, 11280, Label4, uctAltState);

  fraKeys = new QWidget(this);
  fraKeys->setFocusPolicy(Qt::NoFocus);
  PlaceTwips(fraKeys, kKeysLeft, 840, kKeysWidth, kKeysHeight);
  for (const Place& p : SymbolPlaces()) {
    QPushButton* key = NewKey("", p.left, p.top, kKeyWidth, true);
    connect(key, &QPushButton::clicked, this, [this, i = p.index] { cmdAlpha_Click(i); });
    cmdAlpha[static_cast<size_t>(p.index)] = key;
  }
  for (const Place& p : LetterPlaces()) {
    QPushButton* key = NewKey("", p.left, p.top, kKeyWidth, true);
    connect(key, &QPushButton::clicked, this, [this, i = p.index] { cmdChar_Click(i); });
    cmdChar[static_cast<size_t>(p.index)] = key;
  }
  cmdBack = NewKey("Bsp", 9360, kRows[0], 495, false);
  cmdDelete = NewKey("Del", 10080, kRows[0], kSideWidth, false);
  cmdEscape = NewKey("Esc", 10920, kRows[0], kSideWidth, true);
  cmdHome = NewKey("Home", 10080, kRows[1], kSideWidth, false);
  cmdEnd = NewKey("End", 10920, kRows[1], kSideWidth, false);
  chkCapsLock = NewStateKey("Caps Lock", 0, kRows[2], kSideWidth);
  cmdEnter = NewKey("Enter", 8760, kRows[2], 1095, true);
  cmdLeft = NewKey("<---", 10080, kRows[2], kSideWidth, false);
  cmdRight = NewKey("--->", 10920, kRows[2], kSideWidth, false);
  chkLShift = NewStateKey("Shift", 0, kRows[3], 975);
  chkRShift = NewStateKey("Shift", 8280, kRows[3], 1575);
  cmdSelectAll = NewKey("Select all", 10080, kRows[3], kSideWidth, false);
  cmdErase = NewKey("Erase", 10920, kRows[3], kSideWidth, false);
  chkControl = NewStateKey("Ctrl", 0, kRows[4], 855);
  chkAlt = NewStateKey("Alt", 960, kRows[4], 855);
  cmdSpace = NewKey("Space", 2280, kRows[4], 4095, true);
  cmdOk = NewKey("&Ok", 9360, kRows[4], 1095, false);
  cmdCancel = NewKey("&Cancel", 10560, kRows[4], 1095, false);
  // Minimize and Close share places with OK and Cancel; only one of the two pairs is visible at a
  // time.
  cmdMin = NewKey("Minimize", 9360, kRows[4], 1095, false);
  cmdClose = NewKey("Close", 10560, kRows[4], 1095, false);
  for (QPushButton* k : {cmdSelectAll, cmdMin}) FitCaption(k);
  cmdOk->setVisible(false);
  cmdCancel->setVisible(false);
  // Enter in the text box is OK; Esc is Cancel (reject).
  cmdOk->setDefault(true);

  connect(cmdBack, &QPushButton::clicked, this, [this] { Edit(EditKey::Back); });
  connect(cmdDelete, &QPushButton::clicked, this, [this] { Edit(EditKey::Delete); });
  connect(cmdHome, &QPushButton::clicked, this, [this] { Edit(EditKey::Home); });
  connect(cmdEnd, &QPushButton::clicked, this, [this] { Edit(EditKey::End); });
  connect(cmdLeft, &QPushButton::clicked, this, [this] { Edit(EditKey::Left); });
  connect(cmdRight, &QPushButton::clicked, this, [this] { Edit(EditKey::Right); });
  connect(cmdSelectAll, &QPushButton::clicked, this, [this] { Edit(EditKey::SelectAll); });
  connect(cmdErase, &QPushButton::clicked, this, [this] { Edit(EditKey::Erase); });
  connect(cmdEscape, &QPushButton::clicked, this, [this] { cmdEscape_Click(); });
  connect(cmdEnter, &QPushButton::clicked, this, [this] { cmdEnter_Click(); });
  connect(cmdSpace, &QPushButton::clicked, this, [this] { cmdSpace_Click(); });
  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  connect(cmdMin, &QPushButton::clicked, this, [this] { cmdMin_Click(); });
  connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
  connect(chkCapsLock, &QPushButton::clicked, this, [this] { StateKey_Click(chkCapsLock, &AlphaKeys::SetCapsLock); });
  connect(chkLShift, &QPushButton::clicked, this, [this] { StateKey_Click(chkLShift, &AlphaKeys::SetShift); });
  connect(chkRShift, &QPushButton::clicked, this, [this] { StateKey_Click(chkRShift, &AlphaKeys::SetShift); });
  connect(chkControl, &QPushButton::clicked, this, [this] { StateKey_Click(chkControl, &AlphaKeys::SetControl); });
  connect(chkAlt, &QPushButton::clicked, this, [this] { StateKey_Click(chkAlt, &AlphaKeys::SetAlt); });
}

void frmAlphaKeyboard::Load() {
  if (m_loaded) return;
  BuildControls();
  // Modifier and lock states start cleared on each load.
  m_core.Keys.Reset();
  ShowKeyStates();
  // The window's own keys take the places of OK and Cancel.
  cmdMin->move(cmdOk->pos());
  cmdClose->move(cmdCancel->pos());
  DoResize();
  QtFormPlacement placement(this);
  // Position only: the size is fixed by DoResize for the mode.
  LoadWindowPlacement(placement, true);
  m_loaded = true;
  // Each load starts in floating mode.
  m_core.SetEntryMode(false);
}

void frmAlphaKeyboard::Unload() {
  if (!m_loaded) return;
  QtFormPlacement placement(this);
  // Saved before hiding, while the window still has its shown geometry.
  SaveWindowPlacement(placement);
  // Cleared before FailEntry and UnloadEvent, so a handler that calls Unload again returns at
  // once.
  m_loaded = false;
  hide();
  // Closed while an entry is open (the caption's close button, the server): the entry is cancelled.
  if (m_failed) FailEntry();
  // The last step, with Loaded already false.
  UnloadEvent.Raise();
}

void frmAlphaKeyboard::ShowNoActivate() {
  Load();
  // In Qt, changing the window flags hides the window, so it is shown again below.
  setWindowFlags(kFreeTypingFlags);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_X11DoNotAcceptFocus);
  DoResize();
  show();
}

void frmAlphaKeyboard::GetString(const std::string& caption, const std::string& val, Done done, Failed failed) {
  Load();
  // The flags change hides the window as well; show() below brings it back in dialog form.
  setWindowFlags(kEntryFlags);
  setAttribute(Qt::WA_ShowWithoutActivating, false);
  setAttribute(Qt::WA_X11DoNotAcceptFocus, false);
  setWindowTitle(QString::fromStdString(caption));
  txtValue->setText(QString::fromStdString(val));
  txtValue->selectAll();
  m_done = std::move(done);
  m_failed = std::move(failed);
  // Starts false, so any end other than OK counts as a cancel.
  m_okPressed = false;
  m_core.Keys.Accepted = false;
  m_core.SetEntryMode(true);
  cmdClose->setVisible(false);
  cmdMin->setVisible(false);
  cmdOk->setVisible(true);
  cmdCancel->setVisible(true);
  fraPrompt->setVisible(true);
  fraText->setVisible(true);
  DoResize();
  // Pending events run before the window becomes modal and is shown.
  EventLoop().DoEvents();
  // Modal among the program's windows, answered when it ends (the caller's reply waits, not we).
  setWindowModality(Qt::ApplicationModal);
  show();
  raise();
  activateWindow();
  // The text box takes the focus, with its text selected.
  FocusBack();
}

void frmAlphaKeyboard::EndEntry() {
  m_core.SetEntryMode(false);
  fraText->setVisible(false);
  // A cancel fails the entry but leaves the window loaded; only OK unloads it here.
  if (!m_okPressed) return FailEntry();
  // Both callbacks are cleared before done runs, so the Unload below finds no m_failed and does
  // not also fail the entry.
  Done done = std::move(m_done);
  m_done = nullptr;
  m_failed = nullptr;
  const std::string text = txtValue->text().toStdString();
  if (done) done(text);
  Unload();
}

void frmAlphaKeyboard::FailEntry() {
  // Cleared before the call, so an Unload made from inside failed does not call it a second time.
  Failed failed = std::move(m_failed);
  m_failed = nullptr;
  m_done = nullptr;
  m_core.SetEntryMode(false);
  // Passes the offset 1111 above ObjectErrorBase with the cancel source and description.
  if (failed) failed(Error::Object(OE_Cancel - ObjectErrorBase, kCancelSource, kCancelDescription));
}

void frmAlphaKeyboard::ShowKeyStates() {
  const AlphaKeys& k = m_core.Keys;
  // m_updating makes StateKey_Click ignore clicks while the checks are being set from the key
  // state.
  m_updating = true;
  chkCapsLock->setChecked(k.CapsLock());
  chkLShift->setChecked(k.Shift());
  // Both Shift keys show the one Shift state.
  chkRShift->setChecked(k.Shift());
  chkControl->setChecked(k.Control());
  chkAlt->setChecked(k.Alt());
  m_updating = false;
  uctCapsLock->SetLedOn(k.CapsLock());
  uctShiftState->SetLedOn(k.Shift());
  uctControlState->SetLedOn(k.Control());
  uctAltState->SetLedOn(k.Alt());
  for (size_t i = 0; i < AlphaKeys::KeyCount; ++i) {
    // Captions follow the present Shift and Caps Lock state; empty slots are skipped.
    if (cmdChar[i]) cmdChar[i]->setText(QString::fromStdString(k.LetterCaption(static_cast<int>(i))));
    if (cmdAlpha[i]) cmdAlpha[i]->setText(QString::fromStdString(k.SymbolCaption(static_cast<int>(i))));
  }
}

void frmAlphaKeyboard::DoResize() {
  // m_inResize stops re-entry from resize events raised by fixing the size; before the controls
  // are built, there is nothing to place.
  if (m_inResize || !fraKeys) return;
  m_inResize = true;
  const bool entry = m_core.EntryMode();
  if (entry) fraPrompt->move(fraPrompt->x(), TwipsToPx(kPromptTop, this));
  fraKeys->move(fraKeys->x(), TwipsToPx(KeysTop(entry), this));
  SetFixedClientTwips(this, kKeyboardClientWidth, KeyboardClientHeight(entry));
  m_inResize = false;
}

void frmAlphaKeyboard::FocusBack() {
  if (m_core.EntryMode() && txtValue) txtValue->setFocus();
}

template <class Fn>
void frmAlphaKeyboard::Key(Fn fn) {
  const bool entry = m_core.EntryMode();
  // In entry mode, the press edits a copy of the text box that is written back afterwards.
  if (entry) m_core.Field = ReadEntryText(txtValue);
  fn();
  if (entry) WriteEntryText(txtValue, m_core.Field);
  ShowKeyStates();
  FocusBack();
}

void frmAlphaKeyboard::cmdChar_Click(int Index) {
  Key([&] { m_core.PressLetter(Index); });
}

void frmAlphaKeyboard::cmdAlpha_Click(int Index) {
  Key([&] { m_core.PressSymbol(Index); });
}

void frmAlphaKeyboard::cmdSpace_Click() {
  Key([&] { m_core.PressSpace(); });
}

void frmAlphaKeyboard::Edit(EditKey key) {
  Key([&] { m_core.PressEdit(key); });
}

void frmAlphaKeyboard::cmdEnter_Click() {
  // In an entry, Enter is OK.
  if (m_core.EntryMode()) return cmdOk_Click();
  m_core.PressEnter();
}

void frmAlphaKeyboard::cmdEscape_Click() {
  // In an entry, Escape is Cancel.
  if (m_core.EntryMode()) return cmdCancel_Click();
  m_core.PressEscape();
}

void frmAlphaKeyboard::cmdOk_Click() {
  m_okPressed = true;
  if (m_core.EntryMode()) {
    hide();
    EndEntry();
  } else {
    // Outside an entry, OK just closes the window.
    Unload();
  }
}

void frmAlphaKeyboard::cmdCancel_Click() {
  m_okPressed = false;
  if (m_core.EntryMode()) {
    hide();
    EndEntry();
  } else {
    Unload();
  }
}

void frmAlphaKeyboard::cmdClose_Click() {
  hide();
  Unload();
}

void frmAlphaKeyboard::cmdMin_Click() { showMinimized(); }

void frmAlphaKeyboard::StateKey_Click(QPushButton* key, void (AlphaKeys::*set)(bool)) {
  if (m_updating) return;
  (m_core.Keys.*set)(key->isChecked());
  ShowKeyStates();
  FocusBack();
}

// Esc in the dialog is routed to Cancel rather than to the default rejection of the dialog.
void frmAlphaKeyboard::reject() { cmdCancel_Click(); }

void frmAlphaKeyboard::closeEvent(QCloseEvent* event) {
  // The caption's close button unloads the window, which cancels any open entry.
  Unload();
  event->accept();
}

void frmAlphaKeyboard::changeEvent(QEvent* event) {
  // When the window becomes active, the text box takes the focus back.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FocusBack();
  QDialog::changeEvent(event);
}

}  // namespace Kibrun
