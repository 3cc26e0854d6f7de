/*
 * Tests the uctPlot widget: how its drawing layers composite, how it places its child controls on
 * resize, and how it lays out toolbar buttons and reports their clicks. Every test first calls
 * QtTestApp() and then builds its own plot. Sizes given to the plot are in twips at 15 per pixel,
 * and fill colours are passed as 0xBBGGRR. The layer test checks the screen pixels and also counts
 * how often the device rasterises a recording, to show that a finished layer is kept as a picture.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "plot/ui/uctPlot.h"
#include "tests/support/QtTestApp.h"

namespace {

// Pixel (x, y) of what the drawing box shows, as 0xRRGGBB.
uint32_t Pixel(const uctPlot& p, int x, int y) { return p.Devices.Screen()->pixel(x, y) & 0xFFFFFFu; }

// Scrollbars, title and legend are switched off so the drawing box covers the whole 200 x 100
// widget; the control size is the same area in twips (15 per pixel).
TEST(PlotUi, LayersComposeAndEachRecordingIsRasterisedOnce) {
  QtTestApp();
  uctPlot plot;
  plot.ShowHScrollbar = plot.ShowVScrollbar = false;
  plot.ShowTitle = plot.ShowLegend = false;
  plot.resize(200, 100);
  plot.AddLayer();
  plot.AddLayer();
  plot.SetControlSize(200 * 15, 100 * 15);
  plot.LayoutChart();
  ASSERT_EQ(plot.LayerPixelWidth(), 201);  // 200 + 0.999 rounded
  plot.BeginLayer(0);
  // 0..3000 by 0..1500 twips is the full 200 x 100 pixels; the colour 0x0000FF reads back as
  // 0xFF0000, so fills take blue-green-red order.
  plot.PutBoxFill(0, 0, 0, 3000, 1500, 0x0000FF);  // red chart
  plot.FinishLayer(0);
  EXPECT_EQ(Pixel(plot, 150, 50), 0xFF0000u);

  plot.BeginLayer(1);
  // 1500 twips is 100 pixels, so only x < 100 turns blue and pixel 150 still shows layer 0's red.
  plot.PutBoxFill(1, 0, 0, 1500, 1500, 0xFF0000);  // blue on the left half
  plot.FinishLayer(1);
  EXPECT_EQ(Pixel(plot, 50, 50), 0x0000FFu);
  EXPECT_EQ(Pixel(plot, 150, 50), 0xFF0000u);  // the recording is see-through elsewhere
  // Baseline count of rasterisations after layers 0 and 1 have been drawn.
  const int32_t once = plot.Devices.Rasterised();

  // Redrawing layer 2 leaves layer 1's picture as it was, without replaying it.
  plot.BeginLayer(2);
  // 2250..3000 twips is pixels 150..200, so pixel 180 is green while pixel 50 keeps layer 1's
  // blue.
  plot.PutBoxFill(2, 2250, 0, 3000, 1500, 0x00FF00);
  plot.FinishLayer(2);
  // Only layer 2's new recording is rasterised; layers 0 and 1 are not replayed.
  EXPECT_EQ(plot.Devices.Rasterised(), once + 1);
  EXPECT_EQ(Pixel(plot, 50, 50), 0x0000FFu);
  EXPECT_EQ(Pixel(plot, 180, 50), 0x00FF00u);
  // Finishing layer 0 again with nothing new drawn adds no rasterisation and leaves the picture
  // unchanged.
  plot.FinishLayer(0);
  EXPECT_EQ(plot.Devices.Rasterised(), once + 1);
  EXPECT_EQ(Pixel(plot, 50, 50), 0x0000FFu);
  EXPECT_NE(plot.HDCPlot(), 0);
}

// The plot is a child of a shown host, and events are processed so that the resize layout actually
// runs before the geometry is read.
TEST(PlotUi, ResizeLaysOutTheChildren) {
  QtTestApp();
  QWidget host;
  auto* plot = new uctPlot(&host);
  plot->setGeometry(0, 0, 400, 300);
  host.show();
  QApplication::processEvents();
  // The horizontal scrollbar is 17 pixels high along the bottom edge; its width leaves 17 + 60 +
  // 30 pixels to its right.
  EXPECT_EQ(plot->sbrHScroll->geometry(), QRect(0, 283, 400 - 17 - 60 - 30, 17));
  // QRect::right() is inclusive, so the zoom bar ends at 382, one pixel left of the 17-pixel
  // corner button at x 383.
  EXPECT_EQ(plot->sbrHZoom->geometry().right(), 400 - 17 - 1);
  EXPECT_EQ(plot->cmdClearScrolling->geometry(), QRect(383, 283, 17, 17));
  // The drawing box gets what the scrollbars leave: 400 - 17 by 300 - 17.
  EXPECT_EQ(plot->picPlot->geometry(), QRect(0, 0, 383, 283));
  EXPECT_TRUE(plot->sbrVZoom->isVisible());
  // Control width is in twips: 400 pixels x 15 = 6000.
  EXPECT_DOUBLE_EQ(plot->ControlWidth(), 400 * 15.0);
  EXPECT_GT(plot->CharWidth, 0);
  // With the vertical scrollbar off, the corner button is hidden too and the drawing box spans the
  // full new width of 401.
  plot->ShowVScrollbar = false;
  plot->resize(401, 300);
  QApplication::processEvents();
  EXPECT_FALSE(plot->sbrVScroll->isVisible());
  EXPECT_FALSE(plot->cmdClearScrolling->isVisible());
  EXPECT_EQ(plot->picPlot->width(), 401);
}

// Toolbar shown at position 2, with the layout run before any button is added.
TEST(PlotUi, ToolbarButtonsAreChildrenAboveTheDrawingBox) {
  QtTestApp();
  uctPlot plot;
  plot.resize(300, 200);
  plot.ShowToolbar = true;
  plot.ToolbarPosition = 2;
  plot.SetControlSize(300 * 15, 200 * 15);
  plot.LayoutChart();
  plot.AddButton("Zoom", "Z", 1);
  plot.AddButton("Pan", "P", 0);
  ASSERT_EQ(plot.Buttons.size(), 2u);
  EXPECT_TRUE(plot.Buttons[0]->Shown());
  // The second button starts exactly where the first ends, so buttons sit side by side with no
  // gap.
  EXPECT_EQ(plot.Buttons[1]->x() - plot.Buttons[0]->x(), plot.Buttons[0]->width());
  int clicked = 0;
  // The subscription lives in sub until the test ends; the handler gets its arguments by
  // reference.
  auto sub = plot.ButtonClick.Subscribe([&](int16_t& i, std::string& k, bool& v) {
    clicked = i;
    EXPECT_EQ(k, "Z");
    EXPECT_TRUE(v);
  });
  // A press followed by a release on button 0 counts as a click and reports 1, key "Z" and true.
  plot.Buttons[0]->HandleMouseDown(1, 0, 10, 10);
  plot.Buttons[0]->HandleMouseUp(1, 0, 10, 10);
  EXPECT_EQ(clicked, 1);
  plot.ClearButtons();
  EXPECT_TRUE(plot.Buttons.empty());
}

}  // namespace
