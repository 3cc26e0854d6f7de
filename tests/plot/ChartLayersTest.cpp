#include <gtest/gtest.h>

#include "tests/plot/ChartTestSupport.h"

using Log = std::vector<std::string>;

namespace {
bool Has(const Log& log, const std::string& s) { return std::find(log.begin(), log.end(), s) != log.end(); }
}  // namespace

TEST(ChartLayers, PixelSizeCoversTheArea) {
  struct Case {
    float widthPx, heightPx;
    int32_t pw, ph;
  };
  // Pixel counts are the twip size over 15, truncated, plus one: 10.2 pixels gives 11, 0 gives 1
  // and 100 gives 101, so a layer is never zero-sized.
  const Case cases[] = {{10.0f, 10.2f, 11, 11}, {0, 0, 1, 1}, {100.0f, 0.001f, 101, 1}};
  for (const Case& c : cases) {
    ChartFixture f;
    f.chart.ChartRect().Width = c.widthPx * 15;
    f.chart.ChartRect().Height = c.heightPx * 15;
    f.chart.InitLayers();
    EXPECT_EQ(f.chart.LayerPixelWidth(), c.pw) << c.widthPx;
    EXPECT_EQ(f.chart.LayerPixelHeight(), c.ph) << c.heightPx;
  }
}

TEST(ChartLayers, AddLayerTwiceMakesThreeLayers) {
  ChartFixture f;
  EXPECT_EQ(f.chart.LayerCount(), 1u);
  f.devices.log.clear();
  // AddLayer returns the new index; the new layer is recorded, and setting its pen width to 0 is
  // the last call logged.
  EXPECT_EQ(f.chart.AddLayer(), 1);
  EXPECT_EQ(f.chart.AddLayer(), 2);
  EXPECT_EQ(f.chart.LayerCount(), 3u);
  EXPECT_EQ(f.devices.log.back(), "L2 pen 0");
  EXPECT_TRUE(Has(f.devices.log, "record 2"));
}

TEST(ChartLayers, BeginFinishComposeOrder) {
  ChartFixture f;
  f.chart.AddLayer();
  f.chart.AddLayer();
  f.devices.log.clear();
  f.chart.BeginLayer(2);
  f.chart.PutLine(2, 0, 0, 1, 1, 0);
  f.chart.FinishLayer(2);
  // BeginLayer(2) releases and re-records only layer 2 at 16 by 16 pixels; FinishLayer then
  // updates layers 0 to 2 in order, releases and stops each layer above 0, and composes up to 2
  // before refreshing.
  EXPECT_EQ(f.devices.log, (Log{"L2 release", "record 2", "L2 space 16x16", "L2 line 2", "L0 update 2",
                                 "L1 update 2", "L2 update 2", "L1 release", "stop 1", "L2 release", "stop 2",
                                 "compose 2", "refresh"}));
  f.devices.log.clear();
  f.chart.BeginLayer(0);
  f.chart.BeginLayer(3);  // above MaxLayer: nothing
  // Beginning layer 0 logs a box clear before clearing the layer itself.
  EXPECT_EQ(f.devices.log, (Log{"box clear", "L0 clear 0"}));
}

TEST(ChartLayers, PrimitivesForwardDefaultsAndCheckTheLayer) {
  ChartFixture f;
  f.chart.AddLayer();
  f.devices.log.clear();
  f.chart.PutText(1, 0, 0, "W");
  f.chart.PutBoxFill(0, 0, 0, 1, 1, 5);
  // Each primitive goes to the layer named by its first argument; text given no colour is logged
  // with the default colour value.
  EXPECT_EQ(f.devices.log, (Log{"L1 text 1 W " + std::to_string(static_cast<int32_t>(0x80000008u)), "L0 fill 0 255"}));
  f.devices.log.clear();
  // With layers 0 and 1 only, both 2 and -1 raise SubscriptOutOfRange before anything reaches a
  // device.
  for (int16_t bad : {int16_t(2), int16_t(-1)}) {
    try {
      f.chart.PutLine(bad, 0, 0, 1, 1, 0);
      FAIL();
    } catch (const Error& e) {
      EXPECT_EQ(e.Number, RtErr::SubscriptOutOfRange);
    }
  }
  EXPECT_TRUE(f.devices.log.empty());
}

TEST(ChartLayers, DrawSurfaceTakesEverything) {
  ChartFixture f;
  f.chart.AddLayer();
  Log printed;
  auto printer = std::make_shared<LogSurface>(printed, "P");
  f.chart.PenWidthGrid = 1;
  f.chart.SetDrawSurface(printer);
  // Setting a surface logs a zero space and then the grid pen width taken from PenWidthGrid.
  EXPECT_EQ(printed, (Log{"P space 0x0", "P pen 1"}));
  printed.clear();
  f.devices.log.clear();
  f.chart.PutLine(3, 0, 0, 1, 1, 0);  // no layer lookup while a surface is set
  f.chart.BeginLayer(1);
  f.chart.ComposeLayers();
  f.chart.FinishLayer(1);
  f.chart.SetPenWidth(3);
  // While a surface is set, layer 3 is not rejected, BeginLayer and ComposeLayers log nothing,
  // FinishLayer becomes one update, and the layer devices see none of it.
  EXPECT_EQ(printed, (Log{"P line 3", "P update 1", "P pen 3"}));
  EXPECT_TRUE(f.devices.log.empty());
  f.chart.SetDrawSurface(nullptr);
  f.chart.PutLine(1, 0, 0, 1, 1, 0);
  EXPECT_EQ(f.devices.log, (Log{"L1 line 1"}));
}

TEST(ChartLayers, PenWidthRoundsToEven) {
  ChartFixture f;
  // The device is given 2.5 unrounded, but CurrentPenWidth rounds halves to even: 2.5 to 2, 3.5 to
  // 4.
  f.chart.SetPenWidth(2.5f);
  EXPECT_EQ(f.chart.CurrentPenWidth(), 2);
  EXPECT_EQ(f.devices.log.back(), "L0 pen 2.5");
  f.chart.SetPenWidth(3.5f);
  EXPECT_EQ(f.chart.CurrentPenWidth(), 4);
}

TEST(ChartLayers, RedrawInsideBracketLeavesChartEmpty) {
  ChartFixture f;
  f.chart.IncUpdating();
  f.devices.log.clear();
  f.chart.ReDraw();
  // Laid out and cleared, events let through once, but layer 0 is never shown.
  EXPECT_TRUE(Has(f.devices.log, "L0 clear 0"));
  EXPECT_TRUE(Has(f.devices.log, "doevents"));
  EXPECT_FALSE(Has(f.devices.log, "compose 0"));
  // The bracketed redraw must not stay busy, and once DecUpdating closes the bracket the next
  // ReDraw composes layer 0.
  EXPECT_FALSE(f.chart.RedrawBusy());
  f.chart.DecUpdating();
  f.devices.log.clear();
  f.chart.ReDraw();
  EXPECT_TRUE(Has(f.devices.log, "compose 0"));
}

TEST(ChartLayers, RedrawWithoutDevicesDoesNothing) {
  PlainChildren kids;
  PlotChart chart(kids);
  // PlainChildren supplies no devices, so RedrawCount stays 0 and HDCPlot is 0.
  chart.ReDraw();
  EXPECT_EQ(chart.RedrawCount(), 0);
  EXPECT_EQ(chart.HDCPlot(), 0);
}

TEST(ChartLayers, ClearAllBackToOneLayer) {
  ChartFixture f;
  f.chart.AddAxis("x", 0, 1, 3, "X");
  f.chart.AddLayer();
  f.chart.AddLayer();
  // ClearAll drops the extra layers and the axes, yet the chart stays on its devices, unlike the
  // bare chart above whose HDCPlot is 0.
  f.chart.ClearAll();
  EXPECT_EQ(f.chart.MaxLayer(), 0);
  EXPECT_EQ(f.chart.LayerCount(), 1u);
  EXPECT_EQ(f.chart.Axis().Count(), 0);
  EXPECT_EQ(f.chart.HDCPlot(), 77);
}
