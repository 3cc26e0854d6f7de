/*
 * Builds the helper pad's window and binds it to a HelperPad core, which does the clicking. The
 * constructor gives the core callbacks so that it can read the window's outer rectangle, set the
 * caption, tick the Test box and ask for a resize. Load builds the keys once, loads the core,
 * unticks More, sizes the form and restores its saved place. Unload undoes this, saves the place,
 * hides the window and raises UnloadEvent. Closing the window by its frame goes through Unload
 * too.
 */
#include "keyboard/ui/frmHelper.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPushButton>

#include "foundation/ui/QtFormKit.h"
#include "foundation/ui/QtFormPlacement.h"
#include "keyboard/modKibrun.h"

namespace Kibrun {

namespace {
// Every key has this width, in the units PlaceTwips takes; only the height varies per key.
constexpr double kKeyWidth = 615;
// A tool window that stays on top and refuses focus, with a title bar and a close button only.
constexpr Qt::WindowFlags kPadFlags = Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                                      Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}  // namespace

frmHelper::frmHelper(IDesktop& desktop, QWidget* parent) : QWidget(parent, kPadFlags), m_pad(desktop, EventLoop()) {
  setObjectName("frmHelper");
  setWindowTitle("Input");
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_X11DoNotAcceptFocus);
  // The core reaches the window only through these four callbacks.
  m_pad.PadRect = [this] { return OuterRect(); };
  m_pad.SetCaption = [this](const std::string& c) { setWindowTitle(QString::fromStdString(c)); };
  m_pad.SetTestTicked = [this](bool on) { chkTest->setChecked(on); };
  m_pad.Resize = [this] { DoResize(); };
}

// Stops the core even when the window was never loaded or was already unloaded.
frmHelper::~frmHelper() { m_pad.Unload(); }

// No key takes the focus, so a click leaves the focus in the window the pad acts on.
QPushButton* frmHelper::NewKey(const QString& face, double left, double top, double height) {
  auto* key = new QPushButton(face, this);
  key->setFocusPolicy(Qt::NoFocus);
  key->setAutoDefault(false);
  PlaceTwips(key, left, top, kKeyWidth, height);
  FitCaption(key);
  return key;
}

void frmHelper::BuildControls() {
  // A set cmdRClick means the keys exist, so Load after Unload reuses them instead of building a
  // second set.
  if (cmdRClick) return;
  setFont(FormFont(8.25));
  cmdRClick = NewKey("RClick", 120, 120);
  cmdClick = NewKey("Click", 840, 120);
  cmdInsert = NewKey("Insert", 1560, 120);
  cmdHome = NewKey("Home", 2280, 120);
  cmdPgUp = NewKey("PgUp", 3000, 120);
  chkMore = NewKey("More", 120, 720);
  chkMore->setCheckable(true);
  cmdDblClick = NewKey("DblClk", 840, 720);
  cmdDelete = NewKey("Delete", 1560, 720);
  cmdEnd = NewKey("End", 2280, 720);
  cmdPgDn = NewKey("PgDn", 3000, 720);
  // The toggle row is 255 high against the default 495.
  chkShift = NewKey("Shift", 120, 1440, 255);
  chkControl = NewKey("Ctrl", 840, 1440, 255);
  chkAlt = NewKey("Alt", 1560, 1440, 255);
  // The toggles only change their look.
  for (QPushButton* k : {chkShift, chkControl, chkAlt}) k->setCheckable(true);
  chkTest = new QCheckBox("Test", this);
  chkTest->setFocusPolicy(Qt::NoFocus);
  PlaceTwips(chkTest, 3000, 1440, kKeyWidth, 255);
  cmdTab = NewKey("Tab", 120, 1920);
  cmdPrintScreen = NewKey("PrtScr", 840, 1920);
  cmdUp = NewKey("/\\", 2280, 1920);
  cmdLeft = NewKey("<---", 1560, 2160);
  cmdRight = NewKey("--->", 3000, 2160);
  cmdEscape = NewKey("Esc", 120, 2520);
  cmdEnter = NewKey("Enter", 840, 2520);
  cmdDown = NewKey("V", 2280, 2520);

  // Only Click, DblClk, RClick, More and Test are connected to the core; the other keys do nothing
  // when pressed.
  connect(cmdClick, &QPushButton::clicked, this, [this] { m_pad.cmdClick_Click(); });
  connect(cmdDblClick, &QPushButton::clicked, this, [this] { m_pad.cmdDblClick_Click(); });
  connect(cmdRClick, &QPushButton::clicked, this, [this] { m_pad.cmdRClick_Click(); });
  connect(chkMore, &QPushButton::clicked, this, [this](bool on) { m_pad.chkMore_Click(on); });
  connect(chkTest, &QCheckBox::clicked, this, [this](bool on) { m_pad.chkTest_Click(on); });
}

void frmHelper::Load() {
  if (m_loaded) return;
  // The keys are built before the core loads, so its callbacks find chkTest and cmdRClick.
  BuildControls();
  m_pad.Load();
  // Unticking More before the resize makes every load start compact.
  chkMore->setChecked(false);
  DoResize();
  QtFormPlacement placement(this);
  LoadWindowPlacement(placement, true);
  m_loaded = true;
}

void frmHelper::Unload() {
  if (!m_loaded) return;
  // Does nothing unless loaded; the place is saved before the window hides.
  m_pad.Unload();
  chkMore->setChecked(false);
  QtFormPlacement placement(this);
  SaveWindowPlacement(placement);
  m_loaded = false;
  hide();
  // Raised last, once m_loaded is false, so handlers see the pad unloaded.
  UnloadEvent.Raise();
}

void frmHelper::ShowNoActivate() {
  // Load is a no-op when already loaded; with WA_ShowWithoutActivating the window appears without
  // the focus.
  Load();
  show();
}

void frmHelper::DoResize() {
  // Skipped before the keys exist, and guarded so a resize started from inside a resize returns at
  // once.
  if (m_inResize || !cmdRClick) return;
  m_inResize = true;
  // The window keeps its place; its inner size follows the form.
  const bool more = m_pad.ShowMore();
  const PadSize size = HelperClientSize(more);
  SetFixedClientTwips(this, size.Width, size.Height);
  // The compact form's edge cuts through its neighbours' first pixel; they are not part of it.
  for (QWidget* key : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (key != cmdRClick && key != chkMore) key->setVisible(more);
  m_inResize = false;
}

WindowRect frmHelper::OuterRect() const {
  // The frame geometry includes the title bar; right and bottom are left + width and top + height,
  // so a 200 by 150 frame at (100, 50) gives {100, 50, 300, 200}.
  const QRect r = frameGeometry();
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void frmHelper::closeEvent(QCloseEvent* event) {
  // Unload saves the place and raises UnloadEvent; accepting the event lets the window close.
  Unload();
  event->accept();
}

}  // namespace Kibrun
