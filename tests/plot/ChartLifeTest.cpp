/*
 * Exercises the chart's life cycle through its property bag, design-time preview, resize, line
 * drawing and teardown. Each test builds a fresh ChartFixture, or a FailingChart on its own
 * children, devices and measure, and checks the state left after ReadProperties, WriteProperties,
 * InitProperties, Resize, DrawLine or Terminate. The round trip writes one chart's settings to a
 * bag and reads them into a second chart, so the key list and its order are part of what is
 * checked. Error paths check the raised number and that the redraw guard and update level end at
 * rest.
 */
#include <gtest/gtest.h>

#include "platform/PropertyBag.h"
#include "tests/plot/ChartTestSupport.h"

TEST(ChartLife, EmptyBagGivesTheDefaults) {
  ChartFixture f;
  // These two are set away from their defaults first, so reading an empty bag must restore them
  // rather than leave them as they were.
  f.chart.HZoomOrigin = 0;
  f.chart.ShowLines = false;
  // Every key is missing from the bag, so each property takes its default.
  f.chart.ReadProperties(PropertyBag(), true);
  PlotChart& c = f.chart;
  EXPECT_EQ(c.Font().Name, "Arial");
  EXPECT_FLOAT_EQ(c.Font().Size, 8);
  EXPECT_FALSE(c.Font().Bold);
  EXPECT_FALSE(c.Font().Italic);
  EXPECT_FLOAT_EQ(c.PenWidthGrid, 1);
  EXPECT_FLOAT_EQ(c.PenWidthPlot, 2);
  EXPECT_DOUBLE_EQ(c.MarkerFontSize(), 1);
  EXPECT_EQ(c.TitlePosition, 2);
  EXPECT_FALSE(c.ShowToolbar);
  EXPECT_EQ(c.ToolbarPosition, 3);
  EXPECT_TRUE(c.ShowLegend);
  EXPECT_EQ(c.LegendOrientation, 3);
  EXPECT_TRUE(c.ShowHScrollbar && c.ShowHZoombar && c.ShowVScrollbar && c.ShowVZoombar);
  EXPECT_TRUE(c.ShowLines && c.ShowTicks() && c.ShowLabels());
  EXPECT_FALSE(c.ShowPoints());
  EXPECT_EQ(c.HZoomOrigin, 1);
  EXPECT_EQ(c.VZoomOrigin, 0);
  EXPECT_EQ(c.PlotType(), 0);
  EXPECT_EQ(c.Title(), "");
  EXPECT_EQ(c.GetColorSchemeNumber(), 0);
  EXPECT_FALSE(c.RedrawBusy());
  EXPECT_EQ(c.UpdateLevel(), 0);
  // Nothing drawn at run time, no sample axes.
  EXPECT_EQ(c.Axis().Count(), 0);
}

TEST(ChartLife, RoundTripKeepsTheStoredSettings) {
  ChartFixture a;
  PlotChart& c = a.chart;
  // The type is set before the zoom origins because SetPlotType resets both origins to 0 (see
  // PlotTypeResetsContentAndOrigins).
  c.SetPlotType(2);
  c.HZoomOrigin = 2;
  c.VZoomOrigin = 1;
  c.SetMarkerFontSize(1.5);
  c.PenWidthGrid = 0.5f;
  c.AngleClockwise = true;
  c.SetAngleOffsetDegrees(45);
  c.ShowSWRCircles = true;
  c.SetShowPoints(true);
  c.ShowVZoombar = false;
  c.ShowToolbar = true;
  c.ToolbarPosition = 1;
  c.LegendOrientation = 0;
  // The title is set inside an update bracket, and the level is back at 0 before WriteProperties.
  c.IncUpdating();
  c.SetTitle("Chart 1");
  c.DecUpdating();
  StdFont font;
  font.Name = "Courier";
  font.Size = 10;
  font.Bold = true;
  c.SetFont(font);
  PropertyBag bag;
  c.WriteProperties(bag);
  // The exact keys and their order are checked: PenWidthPlot is written though left at its
  // default, while untouched keys such as ShowLines are absent. The font is split into Font,
  // FontSize and FontBold, with no key for Italic, which stays false.
  EXPECT_EQ(bag.Keys(), (std::vector<std::string>{"MarkerFontSize", "PenWidthGrid", "PenWidthPlot", "PlotType", "AngleOffsetDegrees",
                                                   "AngleClockwise", "ShowSWRCircles", "ShowPoints", "ShowVZoombar",
                                                   "Title", "ShowToolbar", "ToolbarPosition", "LegendOrientation",
                                                   "HZoomOrigin", "VZoomOrigin", "Font", "FontSize", "FontBold"}));

  ChartFixture b;
  b.chart.ReadProperties(bag, true);
  PlotChart& d = b.chart;
  EXPECT_EQ(d.PlotType(), 2);
  EXPECT_EQ(d.Axis().Count(), 2);  // the Smith chart's two hidden axes
  EXPECT_EQ(d.HZoomOrigin, 2);     // read after the type cleared them
  EXPECT_EQ(d.VZoomOrigin, 1);
  EXPECT_DOUBLE_EQ(d.MarkerFontSize(), 1.5);
  EXPECT_FLOAT_EQ(d.PenWidthGrid, 0.5f);
  EXPECT_TRUE(d.AngleClockwise);
  EXPECT_NEAR(d.AngleOffsetDegrees(), 45, 1e-9);
  EXPECT_TRUE(d.ShowSWRCircles);
  EXPECT_TRUE(d.ShowPoints());
  EXPECT_FALSE(d.ShowVZoombar);
  EXPECT_EQ(d.Title(), "Chart 1");
  EXPECT_EQ(d.ToolbarPosition, 1);
  EXPECT_EQ(d.LegendOrientation, 0);
  EXPECT_EQ(d.Font().Name, "Courier");
  EXPECT_FLOAT_EQ(d.Font().Size, 10);
  EXPECT_TRUE(d.Font().Bold);
  PropertyBag again;
  d.WriteProperties(again);
  // Writing the read chart again gives the same key list, so no setting is lost on the way
  // through.
  EXPECT_EQ(again.Keys(), bag.Keys());
}

TEST(ChartLife, WrongTypeKeepsTheKeysBefore) {
  ChartFixture f;
  PropertyBag bag;
  bag.Set("PlotType", int32_t{1});
  // A string where a boolean is expected makes this key raise.
  bag.Set("ShowLines", std::string("sometimes"));
  bag.Set("ShowPoints", true);
  try {
    f.chart.ReadProperties(bag, true);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, RtErr::TypeMismatch);
  }
  // PlotType was taken before the failing key, ShowPoints was not applied, and the redraw guard
  // and update level are still released.
  EXPECT_EQ(f.chart.PlotType(), 1);
  EXPECT_FALSE(f.chart.ShowPoints());
  EXPECT_FALSE(f.chart.RedrawBusy());
  EXPECT_EQ(f.chart.UpdateLevel(), 0);
}

TEST(ChartLife, DesignPreviewShowsSampleAxes) {
  struct Case {
    int32_t type;
    std::vector<std::string> titles;
  };
  // Types 0, 1 and 3 get two titled sample axes, type 2 gets two untitled axes, and type 5 gets
  // none.
  const Case cases[] = {{0, {"Time", "Gain"}}, {1, {"Phi", "Gain"}}, {3, {"Phi", "Gain"}}, {2, {"", ""}}, {5, {}}};
  for (const Case& c : cases) {
    ChartFixture f;
    PropertyBag bag;
    bag.Set("PlotType", c.type);
    const int32_t redraws = f.chart.RedrawCount();
    // With false as the second argument the read builds the design preview.
    f.chart.ReadProperties(bag, false);
    std::vector<std::string> titles;
    for (auto& a : f.chart.Axis()) titles.push_back(a->Title());
    EXPECT_EQ(titles, c.titles) << c.type;
    // Types 0 to 3 cause exactly one redraw; type 5 causes none.
    EXPECT_EQ(f.chart.RedrawCount() - redraws, c.type <= 3 ? 1 : 0) << c.type;
  }
  ChartFixture f;
  // InitProperties(false) gives the preview's two sample axes, indexed from 1.
  f.chart.InitProperties(false);
  auto time = f.chart.Axis().Item(1);
  auto gain = f.chart.Axis().Item(2);
  EXPECT_EQ(time->Dimension(), "ms");  // 0 ... 100 ms with the prefix chosen automatically
  EXPECT_EQ(time->Orientation, 3);
  EXPECT_DOUBLE_EQ(gain->MajorGrid, 4);
  EXPECT_EQ(gain->Dimension(), "dB");
  EXPECT_EQ(gain->Orientation, 0);
}

TEST(ChartLife, MaxOfAndMinOf) {
  EXPECT_DOUBLE_EQ(PlotChart::MaxOf(3, 3), 3);
  EXPECT_DOUBLE_EQ(PlotChart::MinOf(-1, 2), -1);
  EXPECT_DOUBLE_EQ(PlotChart::MaxOf(-1, 2), 2);
}

namespace {
// A chart whose plot drawing fails, and which keeps its error reports and segment calls.
struct FailingChart : PlotChart {
  using PlotChart::PlotChart;
  // Switches PlotAll from doing nothing to raising an object error, so the error path of Resize
  // can be driven.
  bool fail = false;
  std::vector<std::string> reports;
  std::vector<std::string> segments;
  void PlotAll() override {
    if (fail) throw Error(ObjectErrorBase + 7, "uctPlot.PlotAll", "broken");
  }
  // Keeps each reported error as "source: description" text for the tests to compare.
  void ReportError(const Error& e) override { reports.push_back(e.Source + ": " + e.Description); }
  // Records which draw routine DrawLine picked; the rectangular one also records the end X through
  // std::to_string, so 1 becomes "1.000000".
  void DrawRectLine(const clsPlot&, const clsLine& l) override { segments.push_back("rect " + std::to_string(l.X2)); }
  void DrawPolarLine(const clsPlot&, const clsLine&) override { segments.push_back("polar"); }
  void DrawSmithLine(const clsPlot&, const clsLine&) override { segments.push_back("smith"); }
};
}  // namespace

TEST(ChartLife, ResizeReportsErrorsAndEndsTheGuard) {
  PlainChildren kids;
  LogDevices devices;
  FixedMeasure measure;
  FailingChart chart(kids, &devices, &measure);
  chart.SetControlSize(3000, 2000);
  // With drawing working there is no report, and the chart area comes out 255 narrower than the
  // 3000-wide control.
  chart.Resize();
  EXPECT_TRUE(chart.reports.empty());
  EXPECT_FLOAT_EQ(chart.ChartRect().Width, 3000 - 255);
  chart.fail = true;
  // PlotAll now raises inside Resize; the error goes to ReportError instead of escaping, and the
  // redraw guard is cleared afterwards.
  chart.Resize();
  EXPECT_EQ(chart.reports, (std::vector<std::string>{"uctPlot.PlotAll: broken"}));
  EXPECT_FALSE(chart.RedrawBusy());
}

TEST(ChartLife, DrawLineAddsTheRecordAndDrawsItByChartType) {
  PlainChildren kids;
  FailingChart chart(kids);
  // Type 3 goes to the polar routine like type 1, and type 4 reaches none of the three overrides,
  // so five lines leave four records.
  for (int32_t type : {0, 1, 2, 3, 4}) {
    // SetPlotType clears the previous pass's axes and plots, so the keys X and Y can be added
    // again without a duplicate-key error.
    chart.SetPlotType(type);
    chart.AddAxis("x", 0, 1, 3, "X");
    chart.AddAxis("y", 0, 1, 0, "Y");
    auto p = chart.AddPlot("X", "Y", "t", 0x123456);
    // DrawLine stores the segment in the plot with the plot's colour as well as drawing it.
    chart.DrawLine(0, 0, 1, 2, p);
    ASSERT_EQ(p->LineCount(), 1);
    EXPECT_EQ(p->Line(0)->Color, 0x123456);
  }
  EXPECT_EQ(chart.segments, (std::vector<std::string>{"rect 1.000000", "polar", "smith", "polar"}));
}

TEST(ChartLife, TerminateLetsEverythingGo) {
  ChartFixture f;
  f.chart.AddAxis("x", 0, 1, 3, "X");
  f.chart.AddButton("a", "a", 0);
  // Terminate empties the axes, the toolbar buttons and the layers.
  f.chart.Terminate();
  EXPECT_EQ(f.chart.Axis().Count(), 0);
  EXPECT_EQ(f.chart.NrToolbarButtons(), 0);
  EXPECT_EQ(f.chart.LayerCount(), 0u);
}
