/*
 * Implements the widget canvas on a borrowed QPainter. Coordinates arrive in scale units: X and Y
 * divide them by one pixel's size and round, while the text measures multiply pixels back into
 * units. Colours go through ToColor, which takes the translated OLE value's low three bytes as
 * red, green and blue.
 */
#include "widgets/ui/QtWidgetCanvas.h"

#include <cmath>

#include <QFontMetrics>
#include <QPainter>

#include "drawing/StdPicture.h"
#include "drawing/modGdi.h"
#include "foundation/clsVNAColorScheme.h"

// A pixel size of zero or less falls back to 15 units per pixel.
QtWidgetCanvas::QtWidgetCanvas(QPainter& painter, float pixelWidth, float pixelHeight, const QFont& font)
    : m_painter(painter), m_px(pixelWidth > 0 ? pixelWidth : 15), m_py(pixelHeight > 0 ? pixelHeight : 15),
      m_font(font) {
  m_painter.setRenderHint(QPainter::Antialiasing, false);
}

QColor QtWidgetCanvas::ToColor(int32_t oleColor) {
  int32_t rgb = 0;
  // A colour that fails to translate gives black.
  if (!TranslateColor(oleColor, rgb)) rgb = 0;
  const auto u = static_cast<uint32_t>(rgb);
  return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF));
}

// Rounds half up: 22.5 units at 15 per pixel is 1.5, and floor(2.0) gives 2; -7.5 units gives
// floor(0.0), which is 0.
int QtWidgetCanvas::X(float units) const { return static_cast<int>(std::floor(units / m_px + 0.5f)); }
int QtWidgetCanvas::Y(float units) const { return static_cast<int>(std::floor(units / m_py + 0.5f)); }

void QtWidgetCanvas::Clear(int32_t color) {
  const QPaintDevice* d = m_painter.device();
  m_painter.fillRect(QRect(0, 0, d->width(), d->height()), ToColor(color));
}

void QtWidgetCanvas::Line(float x1, float y1, float x2, float y2, int32_t color) {
  m_painter.setPen(QPen(ToColor(color), 0));
  const QPoint a(X(x1), Y(y1)), b(X(x2), Y(y2));
  // A line of zero length is drawn as a single point.
  if (a == b) m_painter.drawPoint(a);
  else m_painter.drawLine(a, b);
}

void QtWidgetCanvas::Box(float x1, float y1, float x2, float y2, int32_t color, std::optional<int32_t> fill) {
  const QRect r = QRect(QPoint(X(x1), Y(y1)), QPoint(X(x2), Y(y2))).normalized();
  // The fill is drawn first, so the outline lands on top of it.
  if (fill) m_painter.fillRect(r, ToColor(*fill));
  m_painter.setPen(QPen(ToColor(color), 0));
  // The outline is four lines through the corner pixels, so both given corners belong to it.
  m_painter.drawLine(r.topLeft(), r.topRight());
  m_painter.drawLine(r.bottomLeft(), r.bottomRight());
  m_painter.drawLine(r.topLeft(), r.bottomLeft());
  m_painter.drawLine(r.topRight(), r.bottomRight());
}

void QtWidgetCanvas::FilledBox(float x1, float y1, float x2, float y2, int32_t color) {
  m_painter.fillRect(QRect(QPoint(X(x1), Y(y1)), QPoint(X(x2), Y(y2))).normalized(), ToColor(color));
}

void QtWidgetCanvas::Picture(const StdPicture& picture, float x, float y, float, float) {
  // Draws the image at its natural size, ignoring width and height; a handle with no image draws
  // nothing.
  if (const QImage* image = gdi::BitmapImage(picture.Handle())) m_painter.drawImage(QPoint(X(x), Y(y)), *image);
}

void QtWidgetCanvas::Text(std::string_view text, float x, float y, int32_t color) {
  m_painter.setFont(m_font);
  m_painter.setPen(ToColor(color));
  const QFontMetrics fm(m_font);
  m_painter.drawText(QPoint(X(x), Y(y) + fm.ascent()), QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

float QtWidgetCanvas::TextWidth(std::string_view text) {
  const QFontMetrics fm(m_font);
  // The width in pixels times units per pixel gives the width in scale units.
  return static_cast<float>(fm.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())))) * m_px;
}

float QtWidgetCanvas::TextHeight(std::string_view) {
  const QFontMetrics fm(m_font);
  return static_cast<float>(fm.height()) * m_py;
}
