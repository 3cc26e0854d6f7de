#pragma once

#include <cstdint>

#include <QColor>
#include <QFont>

#include "widgets/IWidgetCanvas.h"

class QPainter;

// The controls' canvas on a QPainter: scale units (twips) to device pixels at the control's pixel
// size, OLE and system colours through TranslateColor, no antialiasing, every corner inclusive.
class QtWidgetCanvas : public IWidgetCanvas {
 public:
  // pixelWidth and pixelHeight: one pixel in scale units.
  QtWidgetCanvas(QPainter& painter, float pixelWidth, float pixelHeight, const QFont& font);

  void Clear(int32_t color) override;
  void Line(float x1, float y1, float x2, float y2, int32_t color) override;
  void Box(float x1, float y1, float x2, float y2, int32_t color, std::optional<int32_t> fill) override;
  void FilledBox(float x1, float y1, float x2, float y2, int32_t color) override;
  void Picture(const StdPicture& picture, float x, float y, float width, float height) override;
  void Text(std::string_view text, float x, float y, int32_t color) override;
  float TextWidth(std::string_view text) override;
  float TextHeight(std::string_view text) override;

  // An OLE colour (system colours translated) as Qt's; black for a value that is no colour.
  static QColor ToColor(int32_t oleColor);

 private:
  int X(float units) const;
  int Y(float units) const;

  QPainter& m_painter;
  float m_px, m_py;
  QFont m_font;
};
