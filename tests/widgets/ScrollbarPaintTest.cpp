/*
 * Checks what ScrollbarCore draws by painting onto a RecordingCanvas and reading back the calls:
 * arrow glyphs, 3D boxes, the track and thumb, the disabled bar, value labels and arrow pictures.
 * PaintedBar sets up a control as the core tests' Bar does, but without an event log, with
 * orientation 0 vertical and 1 horizontal and sizes in pixels times kPx. In the checks a pixel is
 * 15 units, an arrow 240 and the 17-pixel breadth 255; the Sys colours are compared as plain
 * numbers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drawing/StdPicture.h"
#include "platform/EventLoop.h"
#include "tests/widgets/RecordingCanvas.h"
#include "widgets/ImageList.h"
#include "widgets/ScrollbarCore.h"

namespace {

constexpr float kPx = 15;

struct PaintedBar {
  PlainEventLoop loop;
  ScrollbarCore core{loop};
  RecordingCanvas canvas;
  PaintedBar(float widthPx, float heightPx, int32_t orientation) {
    core.SetPixelSize(kPx, kPx);
    core.InitProperties();
    // Orientation comes before Resize, so the 200-pixel side becomes the bar's length.
    core.SetOrientation(orientation);
    core.Resize(widthPx * kPx, heightPx * kPx);
  }
};

TEST(ScrollbarPaint, GlyphOfASixteenPixelBoxIsFiveLines) {
  PaintedBar bar(17, 200, 0);
  // The glyph routine is called directly on a 240-unit box at the origin.
  bar.core.DrawUpGlyph(bar.canvas, false, 0, 0, 240, 240);
  const auto lines = bar.canvas.Of("Line");
  // W' = 240 - 60 = 180; b = 120 is even, so 121; h = 60.5.
  const float bases[] = {121, 91, 61, 31, 1};
  ASSERT_EQ(lines.size(), 5u);
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    // x2 - x1 + kPx counts both end pixels, so each line is two pixels (30 units) shorter than the
    // one before.
    EXPECT_FLOAT_EQ(lines[i].x2 - lines[i].x1 + kPx, bases[i]);
    // Each line starts a pixel further right, centring the shorter line: the first at 30 + (180 -
    // 121) / 2 = 59.5.
    EXPECT_FLOAT_EQ(lines[i].x1, 30 + (180 - 121) / 2.0f + kPx * static_cast<float>(i));
    // The base line first, each next one a pixel higher.
    EXPECT_FLOAT_EQ(lines[i].y1, 30 + 60.5f - kPx + (180 - 60.5f) / 2 - kPx * static_cast<float>(i));
    EXPECT_EQ(lines[i].color, Sys(0x12));
  }
  // Pressed, the glyph moves one pixel right and down.
  RecordingCanvas pressed;
  bar.core.DrawUpGlyph(pressed, true, 0, 0, 240, 240);
  EXPECT_FLOAT_EQ(pressed.Of("Line")[0].x1, lines[0].x1 + kPx);
  EXPECT_FLOAT_EQ(pressed.Of("Line")[0].y1, lines[0].y1 + kPx);
  // The down glyph starts at the top and grows downward.
  RecordingCanvas down;
  bar.core.DrawDownGlyph(down, false, 0, 0, 240, 240);
  // The down glyph's base is at 30 + (180 - 60.5) / 2 = 89.75, the next line a pixel below.
  EXPECT_FLOAT_EQ(down.Of("Line")[0].y1, 30 + (180 - 60.5f) / 2);
  EXPECT_FLOAT_EQ(down.Of("Line")[1].y1, down.Of("Line")[0].y1 + kPx);
}

TEST(ScrollbarPaint, PressedBoxInvertsItsEdges) {
  PaintedBar bar(17, 200, 0);
  bar.core.DrawBox3D(bar.canvas, false, 0, 0, 240, 240, nullptr);
  RecordingCanvas pressed;
  bar.core.DrawBox3D(pressed, true, 0, 0, 240, 240, nullptr);
  // Collects the colour of every call in order, whatever the op.
  auto colours = [](const RecordingCanvas& c) {
    std::vector<int32_t> out;
    for (const auto& call : c.calls) out.push_back(call.color);
    return out;
  };
  const int32_t back = ScrollbarCore::DefaultBackColor;
  EXPECT_EQ(colours(bar.canvas), (std::vector<int32_t>{back, Sys(0x14), Sys(0x16), Sys(0x10), Sys(0x10), Sys(0x15),
                                                        Sys(0x15)}));
  // Pressed swaps the light and dark edge colours in pairs while the fill stays first.
  EXPECT_EQ(colours(pressed), (std::vector<int32_t>{back, Sys(0x15), Sys(0x10), Sys(0x16), Sys(0x16), Sys(0x14),
                                                     Sys(0x14)}));
  const auto& c = bar.canvas.calls;
  EXPECT_EQ(c[0].op, "FilledBox");
  EXPECT_FLOAT_EQ(c[0].x1, 30);
  // The fill is inset two pixels at the left and five short of the right.
  EXPECT_FLOAT_EQ(c[0].x2, 240 - 75);
  EXPECT_EQ(c[1].op, "Box");
  // The outline ends a pixel inside the 240-unit edge.
  EXPECT_FLOAT_EQ(c[1].x2, 225);
  EXPECT_FLOAT_EQ(c[1].y2, 225);
  EXPECT_EQ(c[6].op, "Line");  // the right dark edge, full height
  EXPECT_FLOAT_EQ(c[6].x1, 225);
  EXPECT_FLOAT_EQ(c[6].y2, 240);
  // A box of no width or height draws nothing.
  RecordingCanvas none;
  bar.core.DrawBox3D(none, false, 0, 0, 0, 240, nullptr);
  EXPECT_TRUE(none.calls.empty());
}

TEST(ScrollbarPaint, BoxesFillWithBackColorOnceTheTrackSetTheSolidStyle) {
  PaintedBar bar(17, 200, 0);
  bar.core.DrawTopLeftArrow(bar.canvas, false);
  // Before any PaintBar, arrow boxes are drawn without fill.
  EXPECT_FALSE(bar.canvas.Of("Box")[0].fill.has_value());
  RecordingCanvas later;
  // PaintBar sets the solid style; boxes drawn after it are filled with BackColor.
  bar.core.PaintBar(later);
  bar.core.DrawTopLeftArrow(later, false);
  ASSERT_TRUE(later.Of("Box").back().fill.has_value());
  EXPECT_EQ(*later.Of("Box").back().fill, ScrollbarCore::DefaultBackColor);
}

TEST(ScrollbarPaint, VerticalTrackAroundTheThumb) {
  PaintedBar bar(17, 200, 0);
  bar.core.SetValue(50);
  bar.core.DrawTrackAndThumb(bar.canvas, false);
  const float ts = 240, tl = 2520, pos = bar.core.ThumbPos(), len = bar.core.ThumbLength();
  const auto& c = bar.canvas.calls;
  ASSERT_GE(c.size(), 5u);
  EXPECT_EQ(c[0].op, "Line");
  // First a line the whole track long.
  EXPECT_FLOAT_EQ(c[0].y2, ts + tl);
  EXPECT_FLOAT_EQ(c[1].x1, 255 - kPx);
  EXPECT_EQ(c[2].op, "FilledBox");
  // The fill above the thumb ends a pixel before it.
  EXPECT_FLOAT_EQ(c[2].y2, ts + pos - kPx);
  // The track fill stays two pixels short of the 255-unit breadth.
  EXPECT_FLOAT_EQ(c[2].x2, 255 - 2 * kPx);
  EXPECT_EQ(c[3].op, "FilledBox");
  EXPECT_FLOAT_EQ(c[3].y1, ts + pos + len);
  EXPECT_FLOAT_EQ(c[3].y2, ts + tl - kPx);
  // The fill below runs from the thumb's end to a pixel before the track's end, in BarColor.
  EXPECT_EQ(c[3].color, ScrollbarCore::DefaultBarColor);
  // Then the thumb box at the thumb.
  EXPECT_EQ(c[4].op, "FilledBox");
  // c[5] spans the thumb from its first unit to a pixel before its end.
  EXPECT_FLOAT_EQ(c[5].y1, ts + pos);
  EXPECT_FLOAT_EQ(c[5].y2, ts + pos + len - kPx);
}

TEST(ScrollbarPaint, BarWithoutThumbIsOneStretchAndNoBox) {
  PaintedBar bar(17, 44, 0);
  bar.core.DrawTrackAndThumb(bar.canvas, false);
  // Track of 180 units without thumb: two lines, one fill from 240 to its last pixel, and no Box.
  EXPECT_EQ(bar.canvas.Of("Line").size(), 2u);
  ASSERT_EQ(bar.canvas.Of("FilledBox").size(), 1u);
  EXPECT_FLOAT_EQ(bar.canvas.Of("FilledBox")[0].y1, 240);
  EXPECT_FLOAT_EQ(bar.canvas.Of("FilledBox")[0].y2, 240 + 180 - kPx);
  EXPECT_TRUE(bar.canvas.Of("Box").empty());
}

TEST(ScrollbarPaint, DisabledBarIsOneBoxWithGreyGlyphs) {
  PaintedBar bar(17, 200, 0);
  bar.core.SetEnabled(false);
  bar.core.PaintBar(bar.canvas);
  // Two arrow boxes of a box each, then the track as one box in BackColor filled with BarColor.
  const auto boxes = bar.canvas.Of("Box");
  ASSERT_EQ(boxes.size(), 5u);
  // The last of the Box calls is the disabled track.
  EXPECT_EQ(boxes.back().color, ScrollbarCore::DefaultBackColor);
  ASSERT_TRUE(boxes.back().fill.has_value());
  EXPECT_EQ(*boxes.back().fill, ScrollbarCore::DefaultBarColor);
  EXPECT_FLOAT_EQ(boxes.back().y1, 240);
  EXPECT_FLOAT_EQ(boxes.back().y2, 240 + 2520 - kPx);
  for (const auto& line : bar.canvas.Of("Line"))
    if (line.color != Sys(0x10) && line.color != Sys(0x15) && line.color != Sys(0x16))
      ADD_FAILURE() << "line in colour " << std::hex << line.color;
  // The glyph lines (10 of them, after each box's four edge lines) are in the button shadow.
  size_t glyph = 0;
  for (const auto& line : bar.canvas.Of("Line"))
    if (line.x1 != line.x2 && line.y1 == line.y2 && line.x2 - line.x1 < 180 && line.color == Sys(0x10)) ++glyph;
  EXPECT_GE(glyph, 10u);
}

TEST(ScrollbarPaint, ValueLabelWiderThanTheThumbIsNotDrawn) {
  PaintedBar bar(200, 17, 1);
  int formatted = 0;
  auto sub = bar.core.FormatValue.Subscribe([&](int32_t&, std::string& s) {
    ++formatted;
    s = "value " + s;
  });
  bar.core.SetShowValues(true);
  formatted = 0;
  bar.canvas.charWidth = 10;  // "value 0" is 70 units, the thumb 225
  bar.core.DrawTrackAndThumb(bar.canvas, false);
  // Only the thumb label is formatted per draw; the Min and Max texts come from SetShowValues.
  EXPECT_EQ(formatted, 1);
  EXPECT_EQ(bar.canvas.Texts(), (std::vector<std::string>{"value 0", "value 100", "value 0"}));
  const auto texts = bar.canvas.Of("Text");
  EXPECT_FLOAT_EQ(texts[0].x1, 240 + kPx);
  // "value 100" is nine characters, 90 units, so it ends one pixel before the track's end.
  EXPECT_FLOAT_EQ(texts[1].x1, 240 + 2520 - kPx - 90);
  // Centred across the 255-unit breadth with a 195-unit line height: 30.
  EXPECT_FLOAT_EQ(texts[0].y1, (255 - 195) / 2.0f);
  EXPECT_FLOAT_EQ(texts[2].x1, 240 + (bar.core.ThumbLength() - 70) / 2);
  EXPECT_EQ(texts[0].color, ScrollbarCore::DefaultBarForeColor);
  // Labels on the track use BarForeColor, the one on the thumb ForeColor.
  EXPECT_EQ(texts[2].color, ScrollbarCore::DefaultForeColor);

  RecordingCanvas wide;
  wide.charWidth = 40;  // 280 units: wider than the thumb
  bar.core.DrawTrackAndThumb(wide, false);
  // The label is still formatted once, then skipped, since 280 units exceed the thumb's 225.
  EXPECT_EQ(formatted, 2);
  EXPECT_EQ(wide.Texts(), (std::vector<std::string>{"value 0", "value 100"}));
}

TEST(ScrollbarPaint, ArrowPicturesFromTheImageListAndAMissingKeyLeavesTheBox) {
  PaintedBar bar(17, 200, 0);
  auto list = std::make_shared<ImageList>(10, 8);
  // 10 x 8 pixels in 0.01 mm at 96 dpi: 150 x 120 twips.
  list->Add("Up", std::make_shared<StdPicture>(0, 265, 212));
  // Each arrow looks up its own key, and only Up is present.
  bar.core.SetImageListArrows(list);
  bar.core.PaintBar(bar.canvas);
  const auto pictures = bar.canvas.Of("Picture");
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_FLOAT_EQ(pictures[0].x1, 52);  // Int((255 - 150) / 2)
  EXPECT_FLOAT_EQ(pictures[0].y1, 60);  // Int((240 - 120) / 2)
  EXPECT_FLOAT_EQ(pictures[0].x2 - pictures[0].x1, 150);
  // No glyph lines with a picture list, and the bottom box (no "Down") not drawn at all.
  for (const auto& call : bar.canvas.calls) EXPECT_LT(call.y1, 200 * kPx - 240) << call.op;
  EXPECT_EQ(bar.canvas.Of("Box").size(), 4u);  // the top box and the thumb
}

TEST(ScrollbarPaint, HorizontalArrowsPointLeftAndRight) {
  PaintedBar bar(200, 17, 1);
  bar.core.DrawTopLeftArrow(bar.canvas, false);
  const auto lines = bar.canvas.Of("Line");
  // After the box's four lines the glyph: vertical lines moving left, each shorter by two pixels.
  ASSERT_GT(lines.size(), 6u);
  const auto& first = lines[4];
  const auto& second = lines[5];
  EXPECT_FLOAT_EQ(first.x1, first.x2);
  EXPECT_FLOAT_EQ(second.x1, first.x1 - kPx);
  // Each next line is two pixels shorter, one at each end.
  EXPECT_FLOAT_EQ((second.y2 - second.y1) + 2 * kPx, first.y2 - first.y1);
  RecordingCanvas right;
  bar.core.DrawBottomRightArrow(right, false);
  const auto r = right.Of("Line");
  // The right arrow's lines step right and sit within the bar's last 240 units.
  EXPECT_FLOAT_EQ(r[5].x1, r[4].x1 + kPx);
  EXPECT_GE(r[4].x1, 200 * kPx - 240);
}

}  // namespace
