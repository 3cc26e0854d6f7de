/*
 * Draws into an off-screen image, m_box, which FitBox keeps at the control's size. Each Put
 * primitive first calls FitBox, then maps its points through Coords into box pixels and paints
 * there. Nothing reaches the screen until Update copies the box into m_picture and builds the mask
 * from it; paintEvent only draws m_picture. ClearScreen drops the mask and the picture, then
 * clears the box. The mouse handlers convert pixel positions back into the host's units through
 * Coords before raising the events.
 */
#include "widgets/ui/DrawSurfaceBase.h"

#include <cmath>
#include <numbers>

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include "widgets/ui/QtWidgetCanvas.h"
#include "widgets/ui/uctButton.h"

DrawSurfaceBase::DrawSurfaceBase(QWidget* parent) : QWidget(parent) {
  setFont(QFont("Segoe UI", 9));
  setMouseTracking(true);  // moves without a button are reported too
  // A 1 x 1 box keeps m_box from ever being null; the first FitBox grows it to the control's size.
  m_box = std::make_shared<QImage>(1, 1, QImage::Format_RGB32);
}

QPointF DrawSurfaceBase::BoxPoint(float x, float y) const {
  // Coords maps x and y into box units, and multiplying by pixels per unit turns them into box
  // pixels.
  const double k = Coords.PixelsPerUnit();
  return {Coords.BoxX(x) * k, Coords.BoxY(y) * k};
}

void DrawSurfaceBase::resizeEvent(QResizeEvent*) { FitBox(); }

void DrawSurfaceBase::FitBox() {
  // The drawing box covers the control, also while it is hidden and has had no resize event yet.
  if (m_box->size() == QSize(std::max(1, width()), std::max(1, height()))) return;
  BoxReplaced();
  // The new image is filled with the background and the old image is drawn at its origin, so
  // growing keeps the drawing and shrinking crops it at the right and bottom. The image is then
  // moved into the object m_box already points to, so anyone holding DrawingImage's pointer sees
  // the new image.
  auto image = std::make_shared<QImage>(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
  image->fill(QtWidgetCanvas::ToColor(BoxBackColor()));
  QPainter p(image.get());
  p.drawImage(0, 0, *m_box);
  p.end();
  *m_box = std::move(*image);
}

void DrawSurfaceBase::Update() {
  FitBox();
  const QColor mask = QtWidgetCanvas::ToColor(MaskColor());
  const QImage maskBits = m_box->createMaskFromColor(mask.rgb(), Qt::MaskInColor);
  setMask(QRegion(QBitmap::fromImage(maskBits)));
  // The picture is a copy, so later drawing into the box stays off screen until the next Update.
  m_picture = *m_box;
  update();
}

void DrawSurfaceBase::ClearScreen() {
  FitBox();
  clearMask();
  // A null picture makes paintEvent draw nothing.
  m_picture = QImage();
  update();
  // The box is cleared after the repaint is requested; that repaint runs later from the event loop
  // and draws only the now-null picture.
  m_box->fill(QtWidgetCanvas::ToColor(BoxBackColor()));
}

void DrawSurfaceBase::PutText(float x, float y, const std::string& s, int32_t color, bool bold, float size) {
  FitBox();
  QFont f = font();
  f.setBold(bold);
  if (size > 0) f.setPointSizeF(size);
  QPainter p(m_box.get());
  p.setFont(f);
  p.setPen(QtWidgetCanvas::ToColor(color));
  // The print position is set to the start of the text in box units, before the line advance
  // below.
  Coords.BoxCurrentX = Coords.BoxX(x);
  Coords.BoxCurrentY = Coords.BoxY(y);
  const QPointF at = BoxPoint(x, y);
  const QString text = QString::fromStdString(s);
  const QFontMetricsF m(f);
  // drawText takes a baseline point, so adding the ascent puts the top of the text at y.
  p.drawText(at + QPointF(0, m.ascent()), text);
  // Printing leaves the position at the start of the next line.
  Coords.BoxCurrentY += UnitsY(m.height());
}

void DrawSurfaceBase::PutLine(float x1, float y1, float x2, float y2, int32_t color) {
  FitBox();
  QPainter p(m_box.get());
  // A pen width of 0 gives Qt's cosmetic one-pixel pen, whatever the scale.
  p.setPen(QPen(QtWidgetCanvas::ToColor(color), 0));
  p.drawLine(BoxPoint(x1, y1), BoxPoint(x2, y2));
}

void DrawSurfaceBase::PutCircle(float x, float y, float radius, int32_t color) {
  FitBox();
  QPainter p(m_box.get());
  p.setPen(QPen(QtWidgetCanvas::ToColor(color), 0));
  const double r = radius * Coords.PixelsPerUnit();
  p.drawEllipse(BoxPoint(x, y), r, r);
}

void DrawSurfaceBase::PutArc(float x, float y, float radius, int32_t color, float a, float b) {
  FitBox();
  QPainter p(m_box.get());
  p.setPen(QPen(QtWidgetCanvas::ToColor(color), 0));
  const double r = radius * Coords.PixelsPerUnit();
  const QPointF c = BoxPoint(x, y);
  // Qt's angles are sixteenths of a degree, counter-clockwise with y up, as the arc's.
  constexpr double kToSixteenths = 180.0 * 16 / std::numbers::pi;
  // A negative span wraps by one full turn: with a = 3 and b = 1 the span is -2 + 6.283 = 4.283
  // radians, running counter-clockwise through zero. Converting π to sixteenths gives 2880.
  double span = b - a;
  if (span < 0) span += 2 * std::numbers::pi;
  p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), static_cast<int>(std::lround(a * kToSixteenths)),
            static_cast<int>(std::lround(span * kToSixteenths)));
}

void DrawSurfaceBase::PutBox(float x1, float y1, float x2, float y2, int32_t color) {
  FitBox();
  QPainter p(m_box.get());
  p.setPen(QPen(QtWidgetCanvas::ToColor(color), 0));
  // normalized() lets the two corners be given in either order.
  p.drawRect(QRectF(BoxPoint(x1, y1), BoxPoint(x2, y2)).normalized());
}

void DrawSurfaceBase::PutBoxFill(float x1, float y1, float x2, float y2, int32_t color) {
  FitBox();
  QPainter p(m_box.get());
  const QColor c = QtWidgetCanvas::ToColor(color);
  p.setPen(QPen(c, 0));
  p.setBrush(c);
  p.drawRect(QRectF(BoxPoint(x1, y1), BoxPoint(x2, y2)).normalized());
}

void DrawSurfaceBase::paintEvent(QPaintEvent*) {
  // Before the first Update, and after ClearScreen, nothing is painted.
  if (m_picture.isNull()) return;
  QPainter p(this);
  p.drawImage(0, 0, m_picture);
}

void DrawSurfaceBase::RaiseMouse(const Event<int16_t&, int16_t&, float&, float&>& event, QMouseEvent* e) {
  // Combines the buttons held with the button that changed, so a release still reports the button
  // that was let go.
  int16_t button = ButtonCodesOf(e->buttons() | e->button());
  int16_t shift = ShiftCodeOf(e->modifiers());
  float x = Coords.HostX(UnitsX(e->position().x()));
  float y = Coords.HostY(UnitsY(e->position().y()));
  event(button, shift, x, y);
}

void DrawSurfaceBase::mousePressEvent(QMouseEvent* e) { RaiseMouse(MouseDown, e); }
void DrawSurfaceBase::mouseMoveEvent(QMouseEvent* e) { RaiseMouse(MouseMove, e); }
void DrawSurfaceBase::mouseReleaseEvent(QMouseEvent* e) {
  RaiseMouse(MouseUp, e);
  // Click fires after MouseUp, and only when the release lands inside the control.
  if (rect().contains(e->position().toPoint())) Click();
}
void DrawSurfaceBase::mouseDoubleClickEvent(QMouseEvent*) { DblClick(); }
