/*
 * Puts a MatchCircuitCore on screen as a Qt widget. The constructor creates three scroll bars,
 * wraps each in a BarTuner and binds them, together with a retained canvas, to the core through
 * BindParts. A resize first resizes the canvas and then hands the new size to the core in twips.
 * Mouse events are converted to twips and relayed; a click is built from a press and a release
 * inside the control. A paint only copies the canvas image. Errors from core calls are reported
 * where they occur, because Qt event handlers cannot pass them on.
 */
#include "graph/ui/uctMatchCircuit.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "foundation/Twips.h"
#include "foundation/modMain.h"
#include "graph/ui/uctMatchCircuitCanvas.h"
#include "platform/PropertyBag.h"
#include "widgets/ui/uctButton.h"
#include "widgets/ui/uctScrollbar.h"

// One scroll bar as a tuner: positions in the bar's own units, places in the control's twips.
class uctMatchCircuit::BarTuner : public IMatchTuner {
 public:
  // The bar is a Qt child of the control, so the QWidget base deletes it after the tuner members
  // are gone, and the reference stays valid for the tuner's whole life.
  explicit BarTuner(uctScrollbar& bar) : m_bar(bar) {}

  int32_t Min() const override { return m_bar.Min(); }
  void SetMin(int32_t value) override { m_bar.SetMin(value); }
  int32_t Max() const override { return m_bar.Max(); }
  void SetMax(int32_t value) override { m_bar.SetMax(value); }
  int32_t Value() const override { return m_bar.Value(); }
  void SetValue(int32_t value) override { m_bar.SetValue(value); }
  void SetSmallChange(int32_t value) override { m_bar.SetSmallChange(value); }
  void SetLargeChange(int32_t value) override { m_bar.SetLargeChange(value); }
  // Uses the scrollbar core's enabled state, not the widget's.
  bool Enabled() const override { return m_bar.ScrollbarCore::Enabled(); }
  void SetEnabled(bool value) override { m_bar.ScrollbarCore::SetEnabled(value); }
  // isHidden rather than isVisible: a bar that has not been hidden counts as visible even while
  // the control itself is not yet shown.
  bool Visible() const override { return !m_bar.isHidden(); }
  void SetVisible(bool value) override { m_bar.setVisible(value); }
  void Move(float left, float top, float width, float height) override {
    const double dx = m_bar.logicalDpiX(), dy = m_bar.logicalDpiY();
    // Twips become pixels per axis; at 96 dpi (15 twips per pixel) Move(600, 480, 3615, 255) gives
    // 40, 32, 241, 17.
    m_bar.setGeometry(Px(left, dx), Px(top, dy), Px(width, dx), Px(height, dy));
  }

 private:
  static int Px(float twips, double dpi) { return static_cast<int>(std::lround(TwipsToPixels(twips, dpi))); }
  uctScrollbar& m_bar;
};

namespace {

// The bars' stored design settings.
PropertyBag BarDesign(int32_t orientation) {
  PropertyBag bag;
  // Orientation 1 goes to the wide series bar and 0 to the two tall shunt bars.
  bag.Set("Orientation", orientation);
  bag.Set("BarColor", int32_t{0x00F8FBFB});
  bag.Set("BarForeColor", static_cast<int32_t>(0x80000013u));
  bag.Set("BackColor", int32_t{0x00FCD3C2});
  bag.Set("ForeColor", int32_t{0x0085614D});
  return bag;
}

}  // namespace

uctMatchCircuit::uctMatchCircuit(QWidget* parent, IEventLoop& loop) : QWidget(parent) {
  // paintEvent covers the whole widget with the canvas image, so Qt need not clear the background
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);  // moves without a press are relayed too
  sbrSeries = new uctScrollbar(this, loop);
  sbrShunt1 = new uctScrollbar(this, loop);
  sbrShunt2 = new uctScrollbar(this, loop);
  sbrSeries->setObjectName("sbrSeries");
  sbrShunt1->setObjectName("sbrShunt1");
  sbrShunt2->setObjectName("sbrShunt2");
  sbrSeries->ReadProperties(BarDesign(1));
  sbrShunt1->ReadProperties(BarDesign(0));
  sbrShunt2->ReadProperties(BarDesign(0));
  QWidget::setTabOrder(sbrSeries, sbrShunt1);
  QWidget::setTabOrder(sbrShunt1, sbrShunt2);

  // The canvas must exist before BindParts, since the core draws through it.
  m_canvas = std::make_unique<uctMatchCircuitCanvas>(*this);
  m_seriesTuner = std::make_unique<BarTuner>(*sbrSeries);
  m_shunt1Tuner = std::make_unique<BarTuner>(*sbrShunt1);
  m_shunt2Tuner = std::make_unique<BarTuner>(*sbrShunt2);
  BindParts(*m_canvas, *m_seriesTuner, *m_shunt1Tuner, *m_shunt2Tuner);
  // Design places in twips: the series bar runs along the top, and the shunt bars stand at the
  // left and right.
  m_seriesTuner->Move(600, 480, 3615, 255);
  m_shunt1Tuner->Move(600, 840, 255, 2535);
  m_shunt2Tuner->Move(3960, 840, 255, 2535);

  // Dragging the thumb retunes continuously: Scroll is handled as Change.
  const std::pair<uctScrollbar*, Tuner> bars[] = {
      {sbrSeries, Tuner::Series}, {sbrShunt1, Tuner::Shunt1}, {sbrShunt2, Tuner::Shunt2}};
  for (const auto& [bar, which] : bars) {
    // The tuner is copied into each lambda by value, so every connection keeps its own tuner after
    // the loop ends.
    const Tuner t = which;
    bar->Change.Connect([this, t] { TunerChange(t); });
    bar->Scroll.Connect([this, t] { TunerChange(t); });
  }
  resize(sizeHint());
}

uctMatchCircuit::~uctMatchCircuit() = default;

QSize uctMatchCircuit::sizeHint() const {
  // At 96 dpi the 4800 x 3600 twip design size comes to 320 x 240 pixels.
  return {static_cast<int>(std::lround(TwipsToPixels(4800, logicalDpiX()))),
          static_cast<int>(std::lround(TwipsToPixels(3600, logicalDpiY())))};
}

void uctMatchCircuit::ReadProperties(const PropertyBag& bag) { MatchCircuitCore::ReadProperties(bag); }

const QImage& uctMatchCircuit::CanvasImage() const { return m_canvas->Image(); }
QFont uctMatchCircuit::CanvasFont() const { return m_canvas->CurrentFont(); }

void uctMatchCircuit::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, m_canvas->Image());
}

void uctMatchCircuit::resizeEvent(QResizeEvent*) {
  // The canvas is resized first, so anything the core draws during its Resize lands on an image of
  // the new size.
  m_canvas->Resize(width(), height());
  try {
    // Pixels times twips per pixel: 320 x 240 px at 96 dpi passes 4800 x 3600 twips to the core.
    Resize(static_cast<float>(width()) * m_canvas->TwipsPerPixelX(),
           static_cast<float>(height()) * m_canvas->TwipsPerPixelY());
  } catch (...) {
    // Qt's event delivery cannot carry the error on: it is reported here.
    ReportCurrentError("uctMatchCircuit");
  }
}

void uctMatchCircuit::Relay(void (MatchCircuitCore::*relay)(int16_t&, int16_t&, float&, float&), int16_t button,
                            QMouseEvent* e) {
  int16_t shift = ShiftCodeOf(e->modifiers());
  float x = static_cast<float>(e->position().x()) * m_canvas->TwipsPerPixelX();
  float y = static_cast<float>(e->position().y()) * m_canvas->TwipsPerPixelY();
  try {
    (this->*relay)(button, shift, x, y);
  } catch (...) {
    ReportCurrentError("uctMatchCircuit");
  }
}

void uctMatchCircuit::mousePressEvent(QMouseEvent* e) {
  // Every ordinary press may become a click; a double click's second press clears this flag again.
  m_clickPending = true;
  Relay(&MatchCircuitCore::RelayMouseDown, ButtonCodesOf(e->button()), e);
}

// A move passes the set of buttons held; press and release pass only the button that changed.
void uctMatchCircuit::mouseMoveEvent(QMouseEvent* e) { Relay(&MatchCircuitCore::RelayMouseMove, ButtonCodesOf(e->buttons()), e); }

void uctMatchCircuit::mouseReleaseEvent(QMouseEvent* e) {
  Relay(&MatchCircuitCore::RelayMouseUp, ButtonCodesOf(e->button()), e);
  // MouseUp is always relayed, but a click also needs a pending press and a release inside the
  // control, so dragging out and letting go gives no click.
  const bool click = m_clickPending && rect().contains(e->position().toPoint());
  m_clickPending = false;
  if (!click) return;
  try {
    RelayClick();
  } catch (...) {
    ReportCurrentError("uctMatchCircuit");
  }
}

void uctMatchCircuit::mouseDoubleClickEvent(QMouseEvent*) {
  // The second press of a double click is the double click itself: no MouseDown, and no click
  // at its release.
  m_clickPending = false;
  try {
    RelayDblClick();
  } catch (...) {
    ReportCurrentError("uctMatchCircuit");
  }
}
