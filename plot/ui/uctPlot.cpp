/*
 * Builds the chart control out of Qt widgets. uctPlotParts makes the scroll and zoom bars, the
 * zoom labels, the reset button, the drawing box and the devices. It also converts their pixel
 * geometry to and from twips and measures text in the chart's font. uctPlot then joins them with
 * PlotChart. The devices' callbacks move the drawing box and hand it the composed screen image.
 * Toolbar buttons are numbered from 1 and held at index minus 1.
 */
#include "plot/ui/uctPlot.h"

#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>

#include "foundation/Twips.h"
#include "platform/EventLoop.h"
#include "platform/PropertyBag.h"
#include "widgets/ui/AmbientUserMode.h"
#include "widgets/ui/QtWidgetCanvas.h"

namespace {

// The designed sizes of the children, in pixels.
constexpr int kBarThickness = 17;
constexpr int kZoomBarLength = 60;
constexpr int kLabelWidth = 30;
constexpr int kButtonWidth = 32, kButtonHeight = 16;

QFont ToQFont(const StdFont& f) {
  QFont font(QString::fromStdString(f.Name));
  // A font with no positive size falls back to 8 points.
  font.setPointSizeF(f.Size > 0 ? f.Size : 8);
  font.setBold(f.Bold);
  font.setItalic(f.Italic);
  return font;
}

// Splits on line feeds and drops carriage returns, so CRLF and LF text measure alike; an empty
// string is one empty line.
std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> lines(1);
  for (char c : s) {
    if (c == '\r') continue;
    if (c == '\n') lines.emplace_back();
    else lines.back() += c;
  }
  return lines;
}

}  // namespace

void PlotBox::paintEvent(QPaintEvent*) {
  // Nothing is drawn until the refresh callback has handed over an image.
  if (!Image) return;
  QPainter p(this);
  p.drawImage(0, 0, *Image);
}

uctPlotParts::uctPlotParts(QWidget* control)
    : Control(control),
      picPlot(new PlotBox(control)),
      sbrHZoom(new uctScrollbar(control)),
      sbrVZoom(new uctScrollbar(control)),
      sbrHScroll(new uctScrollbar(control)),
      sbrVScroll(new uctScrollbar(control)),
      lblHZoom(new QLabel(control)),
      lblVZoom(new QLabel(control)),
      cmdClearScrolling(new QPushButton(control)),
      Devices([this](const QRect& r) { picPlot->setGeometry(r); },
              [this] {
                // The box shares the screen image rather than copying it, so each repaint shows
                // its current pixels.
                picPlot->Image = Devices.Screen();
                picPlot->update();
              }) {
  picPlot->setObjectName("picPlot");
  PropertyBag horizontal;
  horizontal.Set("Orientation", int32_t{1});
  for (uctScrollbar* bar : {sbrHZoom, sbrHScroll}) {
    bar->ReadProperties(horizontal);
    bar->resize(kZoomBarLength, kBarThickness);
  }
  for (uctScrollbar* bar : {sbrVZoom, sbrVScroll}) {
    bar->ReadProperties(PropertyBag());
    bar->resize(kBarThickness, kZoomBarLength);
  }
  // The scroll bars then get their own length, overriding the zoom bar length set above.
  sbrHScroll->resize(200, kBarThickness);
  sbrVScroll->resize(kBarThickness, 200);
  sbrHZoom->setObjectName("sbrHZoom");
  sbrVZoom->setObjectName("sbrVZoom");
  sbrHScroll->setObjectName("sbrHScroll");
  sbrVScroll->setObjectName("sbrVScroll");
  for (QLabel* l : {lblHZoom, lblVZoom}) {
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
  }
  lblHZoom->resize(kLabelWidth, kBarThickness);
  lblVZoom->resize(kBarThickness, kBarThickness);
  cmdClearScrolling->resize(kBarThickness, kBarThickness);
  cmdClearScrolling->setToolTip("Reset zoom and scroll");
  cmdClearScrolling->setFocusPolicy(Qt::NoFocus);
  // The devices convert twips to pixels at the DPI the control has at this point.
  Devices.TwipsPerPixelX = TwipsX();
  Devices.TwipsPerPixelY = TwipsY();
}

uctPlotParts::~uctPlotParts() = default;

double uctPlotParts::TwipsX() const { return PixelsToTwips(1, Control->logicalDpiX()); }
double uctPlotParts::TwipsY() const { return PixelsToTwips(1, Control->logicalDpiY()); }

QWidget* uctPlotParts::Part(PlotPart part) const {
  switch (part) {
    case PlotPart::HScroll: return sbrHScroll;
    case PlotPart::HZoom: return sbrHZoom;
    case PlotPart::VScroll: return sbrVScroll;
    case PlotPart::VZoom: return sbrVZoom;
    case PlotPart::HLabel: return lblHZoom;
    case PlotPart::VLabel: return lblVZoom;
    case PlotPart::ClearScrolling: return cmdClearScrolling;
  }
  return nullptr;
}

void uctPlotParts::SetZoomLabel(bool horizontal, const std::string& text) {
  (horizontal ? lblHZoom : lblVZoom)->setText(QString::fromStdString(text));
}

PartPlace uctPlotParts::Place(PlotPart part) const {
  const QRect g = Part(part)->geometry();
  // At 15 twips per pixel, a 17-pixel bar is 255 twips thick.
  return {g.x() * TwipsX(), g.y() * TwipsY(), g.width() * TwipsX(), g.height() * TwipsY()};
}

void uctPlotParts::Move(PlotPart part, const PartPlace& p) {
  // Rounded to whole pixels, so a place read back can differ from the one set by up to half a
  // pixel.
  Part(part)->setGeometry(static_cast<int>(std::lround(p.Left / TwipsX())), static_cast<int>(std::lround(p.Top / TwipsY())),
                          static_cast<int>(std::lround(p.Width / TwipsX())), static_cast<int>(std::lround(p.Height / TwipsY())));
}

void uctPlotParts::Show(PlotPart part, bool visible) { Part(part)->setVisible(visible); }

// Buttons are appended and found at index minus 1, so they must be created in order 1, 2, 3 for an
// index to reach its own button; each starts hidden and raised.
ButtonCore& uctPlotParts::CreateButton(int16_t index) {
  auto b = std::make_unique<uctButton>(Control);
  b->ReadProperties(PropertyBag());
  b->SetIndex(index);
  b->setObjectName(QString("uctButton%1").arg(index));
  b->resize(kButtonWidth, kButtonHeight);
  b->hide();
  b->raise();
  Buttons.push_back(std::move(b));
  return *Buttons.back();
}

void uctPlotParts::RemoveButton(int16_t index) {
  // Out-of-range indices are ignored; erasing shifts each later button down one place.
  if (index >= 1 && static_cast<size_t>(index) <= Buttons.size()) Buttons.erase(Buttons.begin() + (index - 1));
}

PartPlace uctPlotParts::ButtonPlace(int16_t index) const {
  // at() throws std::out_of_range for an index outside 1 to the button count.
  const uctButton& b = *Buttons.at(static_cast<size_t>(index - 1));
  return {b.Left(), b.Top(), b.Width(), b.Height()};
}

void uctPlotParts::MoveButton(int16_t index, double left, double top) {
  uctButton& b = *Buttons.at(static_cast<size_t>(index - 1));
  b.Move(static_cast<float>(left), static_cast<float>(top), b.Width(), b.Height());
}

void uctPlotParts::ShowButton(int16_t index) {
  uctButton& b = *Buttons.at(static_cast<size_t>(index - 1));
  b.SetShown(true);
  b.raise();
}

double uctPlotParts::TextWidth(const std::string& s) const {
  const QFontMetricsF m(ToQFont(MeasureFont ? *MeasureFont : StdFont()), Control);
  double widest = 0;
  // The widest line sets the width, converted from pixels to twips.
  for (const std::string& line : Lines(s)) widest = std::max(widest, m.horizontalAdvance(QString::fromStdString(line)));
  return widest * TwipsX();
}

double uctPlotParts::TextHeight(const std::string& s) const {
  const QFontMetricsF m(ToQFont(MeasureFont ? *MeasureFont : StdFont()), Control);
  // Line count times line height, so "a\nb" is two line heights.
  return static_cast<double>(Lines(s).size()) * m.height() * TwipsY();
}

// Bases are built in the order QWidget, uctPlotParts, PlotChart, so the parts and devices exist
// before PlotChart is given them.
uctPlot::uctPlot(QWidget* parent)
    : QWidget(parent), uctPlotParts(static_cast<QWidget*>(this)), PlotChart(*this, &Devices, this) {
  MeasureFont = &Font();
  DpiX = logicalDpiX();
  DpiY = logicalDpiY();
  setAutoFillBackground(true);
  QObject::connect(cmdClearScrolling, &QPushButton::clicked, this, [this] { cmdClearScrolling_Click(); });
  ApplyLabelFont();
}

uctPlot::~uctPlot() {
  // Runs while the parts still exist, as the bases are destroyed only after this body.
  Terminate();
  MeasureFont = nullptr;
}

void uctPlot::ApplyLabelFont() {
  const QFont f = ToQFont(Font());
  lblHZoom->setFont(f);
  lblVZoom->setFont(f);
}

void uctPlot::ReadProperties(const PropertyBag& bag) {
  PlotChart::ReadProperties(bag, AmbientUserMode(this));
  ApplyLabelFont();
}

void uctPlot::InitProperties() { PlotChart::InitProperties(AmbientUserMode(this)); }

void uctPlot::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ApplyBackColor();
  DpiX = logicalDpiX();
  DpiY = logicalDpiY();
  // The chart gets its new size in twips after the background and DPI are refreshed, and then
  // Resize runs.
  SetControlSize(width() * TwipsX(), height() * TwipsY());
  Resize();
}

void uctPlot::ApplyBackColor() {
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QtWidgetCanvas::ToColor(ColorBackground()));
  setPalette(pal);
  Devices.BoxBackColor = ColorBackground();
}

void uctPlot::cmdClearScrolling_Click() {
  // The reset also clears rotation, not just zoom and scroll.
  SetRotation(0, 0, 0);
  ClearScrolling();
}
