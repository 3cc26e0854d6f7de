/*
 * A retained drawing surface for the matching-network core. Each drawing call takes coordinates
 * and sizes in twips, turns them into pixels with the control's dpi, paints on a QImage and asks
 * the control for a repaint. The image keeps its content until Clear or Resize, and a Resize
 * starts again with black. Text is measured on the image itself, whose resolution is set to the
 * control's, so measurements match what is drawn.
 */
#include "graph/ui/uctMatchCircuitCanvas.h"

#include <cmath>
#include <numbers>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

#include "foundation/Twips.h"
#include "widgets/ui/QtWidgetCanvas.h"

namespace {

// The image's resolution follows the control's, so point sizes come out as on the control.
void MatchResolution(QImage& image, const QWidget& control) {
  // Inches per metre: a 96 dpi control gives about 3780 dots per metre.
  constexpr double kInchesPerMetre = 39.37007874015748;
  image.setDotsPerMeterX(static_cast<int>(std::lround(control.logicalDpiX() * kInchesPerMetre)));
  image.setDotsPerMeterY(static_cast<int>(std::lround(control.logicalDpiY() * kInchesPerMetre)));
}

QPen HairPen(int32_t color) { return QPen(QtWidgetCanvas::ToColor(color), 0); }

}  // namespace

// The image is 1 x 1 until the control's first Resize.
uctMatchCircuitCanvas::uctMatchCircuitCanvas(QWidget& control) : m_control(control), m_image(1, 1, QImage::Format_RGB32) {
  m_image.fill(Qt::black);
  MatchResolution(m_image, m_control);
  SetFont(StdFont());
}

float uctMatchCircuitCanvas::TwipsPerPixelX() const {
  // At 96 dpi one pixel is 15 twips.
  return static_cast<float>(PixelsToTwips(1, m_control.logicalDpiX()));
}
float uctMatchCircuitCanvas::TwipsPerPixelY() const {
  return static_cast<float>(PixelsToTwips(1, m_control.logicalDpiY()));
}

void uctMatchCircuitCanvas::Resize(int widthPx, int heightPx) {
  // At least 1 x 1: a zero-sized QImage is null and cannot be painted on.
  m_image = QImage(std::max(1, widthPx), std::max(1, heightPx), QImage::Format_RGB32);
  m_image.fill(Qt::black);
  MatchResolution(m_image, m_control);
}

// Twips to pixels per axis: (600, 480) becomes (40, 32) at 96 dpi.
QPointF uctMatchCircuitCanvas::At(float x, float y) const { return {x / TwipsPerPixelX(), y / TwipsPerPixelY()}; }

// update only schedules a repaint and Qt merges them, so a run of drawing calls gives one repaint.
void uctMatchCircuitCanvas::Drawn() { m_control.update(); }

void uctMatchCircuitCanvas::Clear(int32_t color) {
  m_image.fill(QtWidgetCanvas::ToColor(color));
  Drawn();
}

void uctMatchCircuitCanvas::SetFont(const StdFont& font) {
  const QString family = QString::fromStdString(font.Name);
  // The family is matched ignoring case; if it is missing, the application font's family is used
  // instead.
  QFont f(QFontDatabase::families().contains(family, Qt::CaseInsensitive) ? family : QApplication::font().family());
  // A size of zero or less keeps the font's default point size.
  if (font.Size > 0) f.setPointSizeF(font.Size);
  f.setBold(font.Bold);
  f.setItalic(font.Italic);
  f.setUnderline(font.Underline);
  f.setStrikeOut(font.Strikethrough);
  m_font = f;
}

float uctMatchCircuitCanvas::TextWidth(const std::string& s) {
  // The image is the paint device, so its dpi, which matches the control's, sets the metrics.
  const QFontMetricsF m(m_font, &m_image);
  return static_cast<float>(m.horizontalAdvance(QString::fromStdString(s)) * TwipsPerPixelX());
}

float uctMatchCircuitCanvas::TextHeight(const std::string&) {
  const QFontMetricsF m(m_font, &m_image);
  // The height depends only on the font, never on the text.
  return static_cast<float>(m.height() * TwipsPerPixelY());
}

void uctMatchCircuitCanvas::PutLine(int16_t, float x1, float y1, float x2, float y2, int32_t color) {
  QPainter p(&m_image);
  // A width of 0 gives a cosmetic pen, one pixel wide at any scale.
  p.setPen(HairPen(color));
  p.drawLine(At(x1, y1), At(x2, y2));
  Drawn();
}

void uctMatchCircuitCanvas::PutBox(int16_t, float x1, float y1, float x2, float y2, int32_t color) {
  QPainter p(&m_image);
  p.setPen(HairPen(color));
  // normalized() makes the box the same whichever corners are given first.
  p.drawRect(QRectF(At(x1, y1), At(x2, y2)).normalized());
  Drawn();
}

void uctMatchCircuitCanvas::PutBoxFill(int16_t, float x1, float y1, float x2, float y2, int32_t color,
                                       uint8_t opacity) {
  QPainter p(&m_image);
  QColor c = QtWidgetCanvas::ToColor(color);
  // The opacity is the alpha value, 0 to 255; 0 leaves the image unchanged.
  c.setAlpha(opacity);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRect(QRectF(At(x1, y1), At(x2, y2)).normalized());
  Drawn();
}

void uctMatchCircuitCanvas::PutCircle(int16_t, float x, float y, float radius, int32_t color) {
  QPainter p(&m_image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(HairPen(color));
  // The radius is converted per axis, so with unequal dpi the circle stays round on screen.
  p.drawEllipse(At(x, y), radius / TwipsPerPixelX(), radius / TwipsPerPixelY());
  Drawn();
}

void uctMatchCircuitCanvas::PutArc(int16_t, float x, float y, float radius, int32_t color, float angleStart,
                                   float angleEnd) {
  QPainter p(&m_image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(HairPen(color));
  const QPointF c = At(x, y);
  const double rx = radius / TwipsPerPixelX(), ry = radius / TwipsPerPixelY();
  // Qt's angles are sixteenths of a degree, counter-clockwise as seen on the screen, as the arc's.
  constexpr double kToSixteenths = 180.0 * 16 / std::numbers::pi;
  double span = static_cast<double>(angleEnd) - angleStart;
  // A negative span wraps by a full turn: start 3π/2 and end π/2 give span π, an arc through 0.
  if (span < 0) span += 2 * std::numbers::pi;
  p.drawArc(QRectF(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry), static_cast<int>(std::lround(angleStart * kToSixteenths)),
            static_cast<int>(std::lround(span * kToSixteenths)));
  Drawn();
}

void uctMatchCircuitCanvas::PutText(int16_t, float x, float y, const std::string& s, int32_t color, bool bold,
                                    float size) {
  // Saved so that a size given for this one text is undone afterwards.
  const qreal previousSize = m_font.pointSizeF();
  m_font.setBold(bold);
  if (size > 0) m_font.setPointSizeF(size);
  {
    QPainter p(&m_image);
    p.setFont(m_font);
    p.setPen(QtWidgetCanvas::ToColor(color));
    const QFontMetricsF m(m_font, &m_image);
    // x and y give the text's top left, but drawText takes the baseline, so the ascent is added.
    p.drawText(At(x, y) + QPointF(0, m.ascent()), QString::fromStdString(s));
  }
  // Printing leaves the canvas at its own size, never bold.
  if (previousSize > 0) m_font.setPointSizeF(previousSize);
  m_font.setBold(false);
  Drawn();
}
