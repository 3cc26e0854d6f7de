#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

class StdPicture;

// The drawing surface a control paints on, in the control's scale units (twips; x to the right,
// y downward). Colours are OLE colours 0x00BBGGRR; values 0x800000nn name system colour nn and are
// translated by the surface. Corner points are inclusive: a box from x1 to x2 covers the pixel
// columns of both, and a line covers both of its end points.
class IWidgetCanvas {
 public:
  virtual ~IWidgetCanvas() = default;

  // The whole surface in one colour.
  virtual void Clear(int32_t color) = 0;
  virtual void Line(float x1, float y1, float x2, float y2, int32_t color) = 0;
  // Border in color; the inside in fill, or left as it is without one (a transparent fill style).
  virtual void Box(float x1, float y1, float x2, float y2, int32_t color, std::optional<int32_t> fill) = 0;
  // Border and inside in color.
  virtual void FilledBox(float x1, float y1, float x2, float y2, int32_t color) = 0;
  // The picture at its own size (width x height units) with its top left corner at (x, y).
  virtual void Picture(const StdPicture& picture, float x, float y, float width, float height) = 0;
  // Text in the surface's font with its top left corner at (x, y).
  virtual void Text(std::string_view text, float x, float y, int32_t color) = 0;
  virtual float TextWidth(std::string_view text) = 0;
  virtual float TextHeight(std::string_view text) = 0;
};

// Pictures give their size in 0.01 mm; the controls measure in twips (1440 to the inch).
constexpr double HiMetricToTwips(double hiMetric) { return hiMetric * 1440.0 / 2540.0; }
constexpr double TwipsToHiMetric(double twips) { return twips * 2540.0 / 1440.0; }
