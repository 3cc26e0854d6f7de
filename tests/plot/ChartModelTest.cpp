/*
 * Checks the chart's model without drawing: its defaults, the clamping of marker and angle
 * settings, how SetPlotType resets axes, plots and zoom origins, and the rules AddAxis and AddPlot
 * keep for keys, indexes and layers. Other tests cover the IncUpdating/DecUpdating nesting that
 * holds back PutChart and colour-scheme changes, the centre and radius passed from the chart to
 * new and background plots, and the error when layers pass the int16_t range.
 */
#include <gtest/gtest.h>

#include <limits>

#include "tests/plot/ChartTestSupport.h"

TEST(ChartModel, NewChartDefaults) {
  ChartFixture f;
  const PlotChart& c = f.chart;
  EXPECT_EQ(c.UpdateLevel(), 0);
  EXPECT_EQ(c.HZoomValue(), 1);
  EXPECT_EQ(c.VZoomValue(), 1);
  EXPECT_EQ(c.HScrollValue(), 0);
  EXPECT_EQ(c.VScrollValue(), 0);
  // The zoom bar's Min is above its Max, 20 against 1.
  EXPECT_EQ(f.kids.hZoom.Min(), 20);
  EXPECT_EQ(f.kids.hZoom.Max(), 1);
  EXPECT_EQ(f.kids.vZoom.LargeChange(), 4);
  EXPECT_EQ(f.kids.vZoom.SmallChange(), 1);
  EXPECT_TRUE(c.ShowLines);
  EXPECT_FALSE(c.ShowPoints());
  EXPECT_TRUE(c.ShowTicks());
  EXPECT_TRUE(c.ShowLabels());
  EXPECT_EQ(c.TitlePosition, 2);
  EXPECT_EQ(c.ToolbarPosition, 3);
  EXPECT_EQ(c.LegendOrientation, 3);
  EXPECT_EQ(c.ColorClass()->PlotColorScheme(), 0);
  EXPECT_EQ(c.ColorBackground(), clsVNAColorScheme().PlotColor(clsVNAColorScheme::PC_Background));
  EXPECT_EQ(PlotChart::PenWidthGridDefault, 1);
  EXPECT_EQ(PlotChart::PenWidthPlotDefault, 2);
}

TEST(ChartModel, Clamps) {
  ChartFixture f;
  struct Case {
    double in, out;
  };
  // Transparency is clamped to 0..255; a fraction inside the range is kept as it is.
  for (Case c : {Case{300, 255}, Case{-5, 0}, Case{255, 255}, Case{17.5, 17.5}}) {
    f.chart.SetMarkerTransparency(c.in);
    EXPECT_EQ(f.chart.MarkerTransparency(), c.out);
  }
  f.chart.SetMarkerFontSize(-1);
  EXPECT_EQ(f.chart.MarkerFontSize(), 0);
  f.chart.SetAngleOffsetDegrees(90);
  // Degrees are stored as radians: 90 gives pi/2 and reads back as 90.
  EXPECT_NEAR(f.chart.AngleOffset(), 1.570796326794895, 1e-14);
  EXPECT_NEAR(f.chart.AngleOffsetDegrees(), 90, 1e-12);
}

TEST(ChartModel, PlotTypeResetsContentAndOrigins) {
  ChartFixture f;
  f.chart.AddAxis("x", 0, 1, 3, "X");
  f.chart.AddPlot("X", "X", "t", 0, "P");
  f.chart.HZoomOrigin = 1;
  f.chart.VZoomOrigin = 2;
  // Type 2 drops every plot and axis, adds two hidden axes B and L from -1 to 1, and resets both
  // zoom origins to 0; going back to type 0 leaves no axes.
  f.chart.SetPlotType(2);
  EXPECT_EQ(f.chart.Plots().Count(), 0);
  ASSERT_EQ(f.chart.Axis().Count(), 2);
  auto b = f.chart.Axis().Item("B"), l = f.chart.Axis().Item("L");
  EXPECT_EQ(b->Orientation, 3);
  EXPECT_EQ(l->Orientation, 0);
  for (auto& a : {b, l}) {
    EXPECT_FALSE(a->Visible);
    EXPECT_EQ(a->Min, -1);
    EXPECT_EQ(a->Max, 1);
  }
  EXPECT_EQ(f.chart.HZoomOrigin, 0);
  EXPECT_EQ(f.chart.VZoomOrigin, 0);
  f.chart.SetPlotType(0);
  EXPECT_EQ(f.chart.Axis().Count(), 0);
}

TEST(ChartModel, AddAxisKeysAndIndex) {
  ChartFixture f;
  // Indexes start at 1 in the order the axes were added; CurrentMin and CurrentMax start at the
  // given range, and the last argument false hides the axis.
  auto a = f.chart.AddAxis("f", 10, 20, 3, "H", false);
  EXPECT_EQ(a->Index, 1);
  EXPECT_EQ(a->CurrentMin, 10);
  EXPECT_EQ(a->CurrentMax, 20);
  EXPECT_FALSE(a->Visible);
  EXPECT_EQ(f.chart.AddAxis("", 0, 1, 0)->Index, 2);
  try {
    // Keys compare without regard to case, so "h" clashes with "H" and nothing is added.
    f.chart.AddAxis("again", 0, 1, 0, "h");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, RtErr::KeyAlreadyAssociated);
  }
  EXPECT_EQ(f.chart.Axis().Count(), 2);
}

TEST(ChartModel, AddPlotLayersAndErrors) {
  ChartFixture f;
  f.chart.AddAxis("f", 0, 1, 3, "H");
  f.chart.AddAxis("v", 0, 1, 0, "V");
  EXPECT_NO_THROW(f.chart.AddPlot("H", "V", "a", 0, "A", 0));
  try {
    // Only layer 0 exists, so asking for layer 1 raises and adds no plot.
    f.chart.AddPlot("H", "V", "b", 0, "B", 1);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, static_cast<int32_t>(0x80040064u));
    EXPECT_EQ(e.Source, "uctPlot");
    EXPECT_EQ(e.Description, "Invalid Layer");
  }
  EXPECT_EQ(f.chart.Plots().Count(), 1);
  // AddLayer returns the new layer's number, counting up from 1.
  EXPECT_EQ(f.chart.AddLayer(), 1);
  EXPECT_EQ(f.chart.AddLayer(), 2);
  EXPECT_EQ(f.chart.AddPlot("H", "V", "b", 0, "B", 2)->Layer, 2);
  // An unknown axis key, or a plot key already in use ("a" against "A"), also raises.
  EXPECT_THROW(f.chart.AddPlot("H", "missing", "c", 0, "C"), Error);
  EXPECT_THROW(f.chart.AddPlot("H", "V", "dup", 0, "a"), Error);
  EXPECT_EQ(f.chart.Plots().Count(), 2);
}

TEST(ChartModel, AddPlotAfterKey) {
  ChartFixture f;
  f.chart.AddAxis("f", 0, 1, 3, "H");
  f.chart.SetShowPoints(true);
  for (const char* k : {"A", "B", "C"}) f.chart.AddPlot("H", "H", k, 0, k);
  // AfterKey "B" inserts the new plot at position 3; C's Index is not renumbered, so two plots
  // report 3.
  auto n = f.chart.AddPlot("H", "H", "N", 0, "N", 0, "B");
  EXPECT_EQ(f.chart.Plots().Item(3), n);
  EXPECT_EQ(n->Index, 3);
  EXPECT_EQ(f.chart.Plots().Item("C")->Index, 3);  // left as it was
  // A new plot takes the chart's ShowPoints.
  EXPECT_TRUE(n->ShowPoints);
  // An unknown AfterKey appends.
  auto u = f.chart.AddPlot("H", "H", "U", 0, "U", 0, "nobody");
  EXPECT_EQ(f.chart.Plots().Count(), 5);
  EXPECT_EQ(f.chart.Plots().Item(5), u);
  EXPECT_EQ(u->Index, 5);
  // SetShowTicks reaches every plot already added.
  f.chart.SetShowTicks(false);
  for (auto& p : f.chart.Plots()) EXPECT_FALSE(p->ShowTicks);
}

TEST(ChartModel, UpdateNesting) {
  ChartFixture f;
  // DecUpdating at level 0 leaves the level at 0.
  f.chart.DecUpdating();
  EXPECT_EQ(f.chart.UpdateLevel(), 0);
  for (int i = 0; i < 3; ++i) f.chart.IncUpdating();
  int puts = f.chart.PutChartCount();
  // PutChart does nothing while the level is above 0, and runs once it is back at 0.
  for (int i = 0; i < 3; ++i) {
    f.chart.PutChart();
    EXPECT_EQ(f.chart.PutChartCount(), puts);
    f.chart.DecUpdating();
  }
  f.chart.PutChart();
  EXPECT_EQ(f.chart.PutChartCount(), puts + 1);
}

TEST(ChartModel, ColorClassHeldWhileUpdating) {
  ChartFixture f;
  auto white = std::make_shared<clsVNAColorScheme>();
  white->SetPlotColorScheme(2);
  int32_t before = f.chart.ColorBackground();
  int32_t expected = white->PlotColor(clsVNAColorScheme::PC_Background);
  ASSERT_NE(before, expected);
  f.chart.IncUpdating();
  // While updating, the scheme is stored as a copy, but the colours in use stay the old ones.
  f.chart.SetColorClass(white);
  EXPECT_EQ(f.chart.ColorBackground(), before);
  EXPECT_EQ(f.chart.ColorClass()->PlotColorScheme(), 2);
  EXPECT_NE(f.chart.ColorClass(), white);  // a copy
  f.chart.DecUpdating();
  int redraws = f.chart.RedrawCount();
  // Set again at level 0, the colours change and the chart redraws once.
  f.chart.SetColorClass(white);
  EXPECT_EQ(f.chart.ColorBackground(), expected);
  EXPECT_EQ(f.chart.RedrawCount(), redraws + 1);
  // nullptr keeps the current scheme.
  f.chart.SetColorClass(nullptr);
  EXPECT_EQ(f.chart.ColorClass()->PlotColorScheme(), 2);
}

TEST(ChartModel, ScalePlotsByChartType) {
  ChartFixture f;
  f.chart.SetPlotType(2);
  f.chart.CenterX = 5000;
  f.chart.CenterY = 4000;
  f.chart.Radius = 3000;
  // A new plot on a type-2 chart takes the chart's centre and radius.
  auto p = f.chart.AddPlot("B", "L", "s", 0);
  EXPECT_DOUBLE_EQ(p->XCenter, 5000);
  EXPECT_DOUBLE_EQ(p->YCenter, 4000);
  EXPECT_DOUBLE_EQ(p->XRadius, 3000);
  auto bg = std::make_shared<clsPlot>();
  bg->Visible = false;
  // SetBackgroundPlot makes the plot visible, gives it the main gridline colour and XMax 1000, and
  // scales it like the others.
  f.chart.SetBackgroundPlot(bg);
  EXPECT_TRUE(bg->Visible);
  EXPECT_EQ(bg->Color, f.chart.ColorMainGridlines());
  EXPECT_EQ(bg->XMax, 1000);
  EXPECT_EQ(bg->XRadius, 3000);
}

TEST(ChartModel, LayerOverflow) {
  PlainChildren kids;
  PlotChart chart(kids);  // no devices: no layers to build each time
  // int16_t max layers fit; the next AddLayer raises Overflow.
  for (int i = 0; i < std::numeric_limits<int16_t>::max(); ++i) chart.AddLayer();
  try {
    chart.AddLayer();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, RtErr::Overflow);
  }
}
