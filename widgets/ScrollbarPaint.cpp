// How the scroll and zoom bar paints itself: two arrow boxes (pictures from an image list, or
// drawn triangles), the track on both sides of the thumb, the thumb as a raised or pressed box,
// the value labels of a horizontal bar, and the plain look of a disabled bar.
#include <cmath>

#include "drawing/StdPicture.h"
#include "platform/Numeric.h"
#include "widgets/IWidgetCanvas.h"
#include "widgets/ImageList.h"
#include "widgets/ScrollbarCore.h"

namespace {

// Edge colours of the three-dimensional boxes, passed to the canvas as they stand; DrawBox3D swaps
// each pair between a raised and a pressed box, and a disabled glyph takes the button shadow.
constexpr int32_t kButtonShadow = static_cast<int32_t>(0x80000010u);
constexpr int32_t kHighlight3D = static_cast<int32_t>(0x80000014u);
constexpr int32_t kDarkShadow3D = static_cast<int32_t>(0x80000015u);
constexpr int32_t kLight3D = static_cast<int32_t>(0x80000016u);

// A base length made odd, so the triangle ends in one point.
float OddBase(float b) {
  // Parity is tested on the rounded value, but 1 is added to the unrounded one: 120 becomes 121,
  // while 119.6 rounds to 120 and becomes 120.6.
  if (static_cast<int64_t>(RoundHalfEven(b)) % 2 == 0) b += 1;
  return b;
}

}  // namespace

// Each piece looks pressed only while it is the current part; track and thumb share PartThumb, and
// only the thumb box shows it.
void ScrollbarCore::PaintBar(IWidgetCanvas& canvas) {
  DrawTopLeftArrow(canvas, m_currentPart == PartTopLeftArrow);
  DrawBottomRightArrow(canvas, m_currentPart == PartBottomRightArrow);
  DrawTrackAndThumb(canvas, m_currentPart == PartThumb);
}

void ScrollbarCore::DrawTopLeftArrow(IWidgetCanvas& canvas, bool pressed) {
  DrawArrow(canvas, PartTopLeftArrow, pressed);
}

void ScrollbarCore::DrawBottomRightArrow(IWidgetCanvas& canvas, bool pressed) {
  DrawArrow(canvas, PartBottomRightArrow, pressed);
}

void ScrollbarCore::DrawArrow(IWidgetCanvas& canvas, int32_t part, bool pressed) {
  // The track start is used as the length of each arrow box: the first box runs from 0, the second
  // ends at the far edge of the bar.
  const float sw = m_scaleWidth, sh = m_scaleHeight, ts = m_trackStart;
  const bool topLeft = part == PartTopLeftArrow;
  float x = 0, y = 0, w = 0, h = 0;
  const char* key;
  if (Vertical()) {
    y = topLeft ? 0 : sh - ts;
    w = sw;
    h = ts;
    key = topLeft ? "Up" : "Down";
  } else {
    x = topLeft ? 0 : sw - ts;
    w = ts;
    h = sh;
    key = topLeft ? "Left" : "Right";
  }
  // With an image list the triangles are never drawn, even when the picture lookup fails.
  if (m_arrows) {
    // Looking the picture up and drawing the box are one step: a missing key leaves the box undrawn.
    try {
      const auto picture = m_arrows->Picture(key);
      DrawBox3D(canvas, pressed, x, y, w, h, picture.get());
    } catch (...) {
    }
    return;
  }
  // Without pictures, box and glyph are guarded separately, so a box that throws still gets its
  // triangle.
  try {
    DrawBox3D(canvas, pressed, x, y, w, h, nullptr);
  } catch (...) {
  }
  try {
    if (Vertical()) {
      if (topLeft) DrawUpGlyph(canvas, pressed, x, y, w, h);
      else DrawDownGlyph(canvas, pressed, x, y, w, h);
    } else {
      if (topLeft) DrawLeftGlyph(canvas, pressed, x, y, w, h);
      else DrawRightGlyph(canvas, pressed, x, y, w, h);
    }
  } catch (...) {
  }
}

void ScrollbarCore::DrawBox3D(IWidgetCanvas& canvas, bool pressed, float x, float y, float w, float h,
                              const StdPicture* picture) {
  // Before the first Resize the sizes are 0, and nothing is drawn.
  if (w == 0 || h == 0) return;
  const float px = m_pixelWidth, py = m_pixelHeight;
  // Each stroke on its own: one that fails leaves the others.
  auto step = [](auto&& f) {
    try {
      f();
    } catch (...) {
    }
  };
  m_fillColor = m_backColor;
  step([&] { canvas.FilledBox(x + 2 * px, y + 2 * py, x + w - 5 * px, y + h - 5 * py, m_backColor); });
  // Outlines are filled only after DrawTrackAndThumb has set m_fillSolid. The fill is always the
  // back colour set just above, so before any track paint the boxes are plain outlines.
  const std::optional<int32_t> fill = m_fillSolid ? std::optional<int32_t>(m_fillColor) : std::nullopt;
  // Two light outer edges, then two shadow lines and two dark lines along the bottom and right;
  // pressed swaps light and dark so the box looks sunk.
  step([&] { canvas.Box(x, y, x + w - px, y + h - py, pressed ? kDarkShadow3D : kHighlight3D, fill); });
  step([&] { canvas.Box(x + px, y + py, x + w - px, y + h - py, pressed ? kButtonShadow : kLight3D, fill); });
  step([&] { canvas.Line(x + px, y + h - 2 * py, x + w - px, y + h - 2 * py, pressed ? kLight3D : kButtonShadow); });
  step([&] { canvas.Line(x + w - 2 * px, y + py, x + w - 2 * px, y + h - py, pressed ? kLight3D : kButtonShadow); });
  step([&] { canvas.Line(x, y + h - py, x + w, y + h - py, pressed ? kHighlight3D : kDarkShadow3D); });
  step([&] { canvas.Line(x + w - px, y, x + w - px, y + h, pressed ? kHighlight3D : kDarkShadow3D); });
  if (picture) {
    step([&] {
      // The picture size comes from HiMetric and is rounded to whole twips. It is centred with
      // floored offsets: a 240-wide box and a 180-wide picture give 30.
      const float pw = static_cast<float>(RoundHalfEven(HiMetricToTwips(picture->Width())));
      const float ph = static_cast<float>(RoundHalfEven(HiMetricToTwips(picture->Height())));
      canvas.Picture(*picture, x + std::floor((w - pw) / 2), y + std::floor((h - ph) / 2), pw, ph);
    });
  }
}

void ScrollbarCore::DrawUpGlyph(IWidgetCanvas& canvas, bool pressed, float x, float y, float w, float h) {
  const float px = m_pixelWidth, py = m_pixelHeight;
  // The triangle has a base of two thirds of the inner width, made odd, and a height of half the
  // base. If that is taller than the inner height, it is cut to that height with base 2 * hi + 1.
  const float wi = w - 4 * px, hi = h - 4 * py;
  float b = OddBase(2 * wi / 3);
  float height = b / 2;
  if (height > hi) {
    height = hi;
    b = 2 * hi + 1;
  }
  // Pressed shifts the glyph one pixel further right and down.
  const float offset = pressed ? 3 : 2;
  const int32_t color = m_enabled ? m_foreColor : kButtonShadow;
  float lx = x + offset * px + (wi - b) / 2;
  // Starts at the bottom row, the base, centred vertically, and climbs one pixel per row. Each row
  // loses a pixel at both ends: a 255-wide box with 15-unit pixels gives base 131, and rows 131,
  // 101, 71, 41, 11.
  float ly = y + offset * py + height - py + (hi - height) / 2;
  while (b > 0) {
    canvas.Line(lx, ly, lx + b - px, ly, color);
    lx += px;
    b -= 2 * px;
    ly -= py;
  }
}

void ScrollbarCore::DrawDownGlyph(IWidgetCanvas& canvas, bool pressed, float x, float y, float w, float h) {
  const float px = m_pixelWidth, py = m_pixelHeight;
  const float wi = w - 4 * px, hi = h - 4 * py;
  float b = OddBase(2 * wi / 3);
  float height = b / 2;
  if (height > hi) {
    height = hi;
    b = 2 * hi + 1;
  }
  const float offset = pressed ? 3 : 2;
  const int32_t color = m_enabled ? m_foreColor : kButtonShadow;
  float lx = x + offset * px + (wi - b) / 2;
  // Mirror of the up glyph: the base row is at the top and the rows go down.
  float ly = y + offset * py + (hi - height) / 2;
  while (b > 0) {
    canvas.Line(lx, ly, lx + b - px, ly, color);
    lx += px;
    b -= 2 * px;
    ly += py;
  }
}

void ScrollbarCore::DrawLeftGlyph(IWidgetCanvas& canvas, bool pressed, float x, float y, float w, float h) {
  const float px = m_pixelWidth, py = m_pixelHeight;
  const float wi = w - 4 * px, hi = h - 4 * py;
  float b = OddBase(2 * hi / 3);
  float height = b / 2;
  if (height > wi) {
    height = wi;
    b = 2 * wi + 1;
  }
  const float offset = pressed ? 3 : 2;
  const int32_t color = m_enabled ? m_foreColor : kButtonShadow;
  // The base is a vertical line at the right of the glyph; the lines step left and shorten at both
  // ends.
  float lx = x + offset * px + height - px + (wi - height) / 2;
  float ly = y + offset * py + (hi - b) / 2;
  while (b > 0) {
    canvas.Line(lx, ly, lx, ly + b - py, color);
    ly += py;
    b -= 2 * px;
    lx -= px;
  }
}

void ScrollbarCore::DrawRightGlyph(IWidgetCanvas& canvas, bool pressed, float x, float y, float w, float h) {
  const float px = m_pixelWidth, py = m_pixelHeight;
  const float wi = w - 4 * px, hi = h - 4 * py;
  float b = OddBase(2 * hi / 3);
  float height = b / 2;
  if (height > wi) {
    height = wi;
    b = 2 * wi + 1;
  }
  const float offset = pressed ? 3 : 2;
  const int32_t color = m_enabled ? m_foreColor : kButtonShadow;
  // The base is at the left; the lines step right.
  float lx = x + offset * px + (wi - height) / 2;
  float ly = y + offset * py + (hi - b) / 2;
  while (b > 0) {
    canvas.Line(lx, ly, lx, ly + b - py, color);
    ly += py;
    b -= 2 * px;
    lx += px;
  }
}

void ScrollbarCore::DrawTrackAndThumb(IWidgetCanvas& canvas, bool pressed) {
  // With no track, neither track nor thumb is painted.
  if (m_trackLength == 0) return;
  const float px = m_pixelWidth, py = m_pixelHeight;
  const float sw = m_scaleWidth, sh = m_scaleHeight;
  const float ts = m_trackStart, tl = m_trackLength, pos = m_thumbPos, len = m_thumbLength;
  // Sets the fill used by DrawBox3D for the thumb. m_fillSolid stays true afterwards for the arrow
  // boxes too.
  m_fillColor = m_barColor;
  m_fillSolid = true;
  // A disabled bar is one outlined box over the whole track, with no thumb and no labels.
  if (!m_enabled) {
    if (Vertical()) canvas.Box(0, ts, sw - px, ts + tl - py, m_backColor, m_fillColor);
    else canvas.Box(ts, 0, ts + tl - px, sh - py, m_backColor, m_fillColor);
    return;
  }
  // Track left beyond the thumb: track 3000, thumb at 600 and 300 long give 2100.
  const float after = tl - pos - len;
  if (Vertical()) {
    canvas.Line(0, ts, 0, ts + tl, m_backColor);
    canvas.Line(sw - px, ts, sw - px, ts + tl, m_backColor);
    // The track is drawn between two back-colour edge lines, one pixel in from each side. Each
    // part beside the thumb is filled only when it has some length.
    if (pos > 0) canvas.FilledBox(px, ts, sw - 2 * px, ts + pos - py, m_barColor);
    if (after > 0) canvas.FilledBox(px, ts + pos + len, sw - 2 * px, ts + pos + len + after - py, m_barColor);
    DrawBox3D(canvas, pressed, 0, ts + pos, sw, len, nullptr);
    return;
  }
  // Labels appear only on a horizontal bar, because a vertical bar has already returned.
  float maxWidth = 0, valueWidth = 0, textHeight = 0;
  if (m_showValues) {
    // The value text is renewed on every paint; the Min and Max texts are drawn as stored.
    RenewLabel(m_value, m_valueText);
    maxWidth = canvas.TextWidth(m_maxText);
    valueWidth = canvas.TextWidth(m_valueText);
    textHeight = canvas.TextHeight(m_minText);
  }
  canvas.Line(ts, 0, ts + tl, 0, m_backColor);
  canvas.Line(ts, sh - py, ts + tl, sh - py, m_backColor);
  if (pos > 0) canvas.FilledBox(ts, py, ts + pos - px, sh - 2 * py, m_barColor);
  if (after > 0) canvas.FilledBox(ts + pos + len, py, ts + pos + len + after - px, sh - 2 * py, m_barColor);
  if (m_showValues) {
    // Min and Max labels go on the track before the thumb, so the thumb covers them where they
    // overlap. All labels are centred on the height of the Min text.
    canvas.Text(m_minText, ts + px, (sh - textHeight) / 2, m_barForeColor);
    canvas.Text(m_maxText, ts + tl - px - maxWidth, (sh - textHeight) / 2, m_barForeColor);
  }
  DrawBox3D(canvas, pressed, ts + pos, 0, len, sh, nullptr);
  // The value label is drawn over the thumb box, centred, and only when it fits inside the thumb.
  if (m_showValues && valueWidth < len)
    canvas.Text(m_valueText, ts + pos + (len - valueWidth) / 2, (sh - textHeight) / 2, m_foreColor);
}
