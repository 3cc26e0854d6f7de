// Values to control coordinates and back, the nearest data point and what lies under a point.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "platform/Error.h"
#include "tests/plot/ChartPlotSupport.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// Runs f and returns the Number of the Error it throws, or 0 when f returns normally; exceptions
// of other types pass through to the test.
int32_t ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.Number;
  }
  return 0;
}
}  // namespace

TEST(ChartHit, PositionThenValuesRoundTrips) {
  struct Case {
    int type;
    double h, v;
  };
  // Each case is a plot type and an h, v pair; for type 2 h and v are resistance and reactance, so
  // {2, 25, -40} is 25 - j40, and the polar angles run up to 359 degrees.
  const Case cases[] = {{0, 0, 0},      {0, 10, 10},   {0, 3.25, 7.5},  {1, 0, 5},    {1, 45, 2},
                        {1, 359, 4.5}, {1, 180, 0.5}, {2, 50, 0},      {2, 25, -40}, {2, 100, 75},
                        {2, 5, 1}};
  for (const Case& c : cases) {
    PlotTypeChart f(c.type);
    // Polar and Smith charts in a data area around their centre.
    if (c.type != 0) f.chart.GraphRect() = clsRectangle{800, 2400, 800, 2400};
    double x = -1, y = -1, h = -1, v = -1;
    // Position from values, then values from that position, must give back the starting pair
    // within 1e-6, so each mapping is checked as the inverse of the other.
    ASSERT_TRUE(f.chart.GetPlotPosition(*f.plot, c.h, c.v, x, y)) << c.type << " " << c.h;
    ASSERT_TRUE(f.chart.GetPlotValues(f.plot.get(), x, y, h, v)) << c.type << " " << c.h;
    EXPECT_NEAR(h, c.h, 1e-6) << c.type << " " << c.h;
    EXPECT_NEAR(v, c.v, 1e-6) << c.type << " " << c.v;
  }
}

// The default rectangular mapping is x = 1000 + 100 h and y = 1500 - 100 v, so (2, 3) lands at
// (1200, 1200); the tests below rely on the same scale.
TEST(ChartHit, PositionsByHand) {
  PlotTypeChart r(0);
  double x, y;
  ASSERT_TRUE(r.chart.GetPlotPosition(*r.plot, 2, 3, x, y));
  EXPECT_DOUBLE_EQ(x, 1200);
  EXPECT_DOUBLE_EQ(y, 1200);
  // With the reference of 50, 0 + j50 has a reflection coefficient of exactly j, the top of the
  // circle, so x stays at the centre.
  PlotTypeChart s(2);
  ASSERT_TRUE(s.chart.GetPlotPosition(*s.plot, 0, 50, x, y));  // +j: straight above
  EXPECT_NEAR(x, 2000, 1e-9);
  EXPECT_NEAR(y, 1000, 1e-9);
  PlotTypeChart p(1);
  // With the offset, angle 0 points straight up, so radius 5 lands directly above the centre at x
  // 2000.
  p.chart.SetAngleOffsetDegrees(90);
  ASSERT_TRUE(p.chart.GetPlotPosition(*p.plot, 0, 5, x, y));
  EXPECT_NEAR(x, 2000, 1e-9);
  EXPECT_NEAR(y, 1500, 1e-9);
  PlotTypeChart u(0);
  // Type 7 is not a chart type the mapping handles: GetPlotPosition returns false and leaves x and
  // y at the 42 they held.
  u.chart.SetPlotType(7);
  x = y = 42;
  EXPECT_FALSE(u.chart.GetPlotPosition(*r.plot, 1, 1, x, y));
  EXPECT_EQ(x, 42);
}

TEST(ChartHit, PolarStraightAboveAndBelow) {
  PlotTypeChart f(1);
  // Rectangles are Left, Width, Top, Height, so the centre is (2000, 2000) and (2000, 1500) is 500
  // twips above it, radius 5.
  f.chart.GraphRect() = clsRectangle{800, 2400, 800, 2400};
  double h, v;
  // 1 degree per unit: pi/2 reads 90, 3 pi/2 reads 270.
  ASSERT_TRUE(f.chart.GetPlotValues(f.plot.get(), 2000.0005, 1500, h, v));
  EXPECT_NEAR(h, 90, 1e-9);
  EXPECT_NEAR(v, 5, 1e-6);
  ASSERT_TRUE(f.chart.GetPlotValues(f.plot.get(), 1999.9995, 2500, h, v));
  EXPECT_NEAR(h, 270, 1e-9);
  // With an offset of 90 degrees straight above is angle 0; below, 180.
  f.chart.SetAngleOffsetDegrees(90);
  ASSERT_TRUE(f.chart.GetPlotValues(f.plot.get(), 2000, 1500, h, v));
  EXPECT_NEAR(h, 0, 1e-9);
  ASSERT_TRUE(f.chart.GetPlotValues(f.plot.get(), 2000, 2500, h, v));
  EXPECT_NEAR(h, 180, 1e-9);
}

// The default data area spans x 1000 to 2000 and y 500 to 1500 with inclusive edges; type 2 may
// return false at the corner, and a null plot gives false for every type.
TEST(ChartHit, ValuesOutsideTheDataArea) {
  for (int type : {0, 1, 2, 3}) {
    PlotTypeChart f(type);
    double h = 7, v = 7;
    // Corners of the data area are inside; one unit beyond is not.
    EXPECT_TRUE(f.chart.GetPlotValues(f.plot.get(), 1000, 500, h, v) || type == 2) << type;
    EXPECT_FALSE(f.chart.GetPlotValues(f.plot.get(), 999, 500, h, v)) << type;
    EXPECT_FALSE(f.chart.GetPlotValues(f.plot.get(), 1500, 1501, h, v)) << type;
    EXPECT_FALSE(f.chart.GetPlotValues(nullptr, 1500, 1000, h, v)) << type;
  }
  PlotTypeChart r(0);
  double h, v;
  // The right edge on the baseline reads h = (2000 - 1000) / 100 = 10 and v = 0.
  ASSERT_TRUE(r.chart.GetPlotValues(r.plot.get(), 2000, 1500, h, v));
  EXPECT_DOUBLE_EQ(h, 10);
  EXPECT_DOUBLE_EQ(v, 0);
}

TEST(ChartHit, SmithSquareCornersAndTheOpenCircuit) {
  PlotTypeChart f(2);
  f.chart.GraphRect() = clsRectangle{800, 2400, 800, 2400};
  double h = 0, v = 0;
  // u = 0.9, v = 0.9: outside the unit circle, inside the square.
  ASSERT_TRUE(f.chart.GetPlotValues(f.plot.get(), 2900, 2900, h, v));
  // The radius here is 1000 twips and screen y grows downward, so (2900, 2900) is Gamma = 0.9 -
  // j0.9 and z = 50 (1.9 - j0.9) / (0.1 + j0.9), about -37.8 - j109.8.
  const std::complex<double> g(0.9, -0.9), z = 50.0 * (1.0 + g) / (1.0 - g);
  EXPECT_LT(h, 0);
  EXPECT_NEAR(h, z.real(), 1e-9);
  EXPECT_NEAR(v, z.imag(), 1e-9);
  // u = 1, v = 0 is the open circuit: no value.
  h = v = 3;
  EXPECT_FALSE(f.chart.GetPlotValues(f.plot.get(), 3000, 2000, h, v));
  EXPECT_EQ(h, 3);
  // At 3100 u is 1.1, past the square, so again false.
  EXPECT_FALSE(f.chart.GetPlotValues(f.plot.get(), 3100, 2000, h, v));
  // No radius or no reference impedance: False, not an error.
  f.plot->XRadius = 0;
  EXPECT_FALSE(f.chart.GetPlotValues(f.plot.get(), 2100, 2000, h, v));
}

TEST(ChartHit, DivisionsByZeroRaise) {
  PlotTypeChart r(0);
  r.plot->HScale = 0;
  double h, v, x, y;
  // Rectangular values divide by HScale, and a zero scale raises DivisionByZero instead of
  // returning false.
  EXPECT_EQ(ErrorOf([&] { r.chart.GetPlotValues(r.plot.get(), 1500, 1000, h, v); }), RtErr::DivisionByZero);
  PlotTypeChart p(1);
  p.chart.GraphRect() = clsRectangle{800, 2400, 800, 2400};
  p.plot->VScale = 0;
  EXPECT_EQ(ErrorOf([&] { p.chart.GetPlotValues(p.plot.get(), 2100, 2000, h, v); }), RtErr::DivisionByZero);
  PlotTypeChart s(2);
  // z = -50 makes z + 50 zero when the reflection coefficient is formed, so position raises; with
  // HReScale 0 an ordinary value raises too.
  EXPECT_EQ(ErrorOf([&] { s.chart.GetPlotPosition(*s.plot, -50, 0, x, y); }), RtErr::DivisionByZero);
  s.plot->HReScale = 0;
  EXPECT_EQ(ErrorOf([&] { s.chart.GetPlotPosition(*s.plot, 10, 0, x, y); }), RtErr::DivisionByZero);
}

// AddPLine takes two end points and a p value for each end; the first plot's records meet at (2,
// 2), and its end (3, 3) is where the second plot's trace begins.
TEST(ChartHit, NearestEndPoint) {
  PlotTypeChart f(0);
  auto second = f.AddPlot("U", 0x00C000);
  f.plot->AddPLine(1, 1, 2, 2, 100, 200);
  f.plot->AddPLine(2, 2, 3, 3, 200, 300);
  second->AddPLine(3, 3, 4, 2, 300, 400);
  clsPlot::Ptr plot;
  clsLine::Ptr line;
  double p = 0, h = 0, v = 0;
  // (2, 2) is at (1200, 1300); 59 twips away is within 4 pixels.
  ASSERT_TRUE(f.chart.GetPlotFromPoint(1200, 1359, plot, line, p, h, v));
  EXPECT_EQ(plot, f.plot);
  EXPECT_EQ(line->Index, 0);
  // p is the value at the matched end, 200 for the end of record 0.
  EXPECT_EQ(p, 200);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(v, 2);
  // (3, 3) ends record 1 of the first plot and starts the second's: the end point wins, and of
  // equal distances the first plot's.
  ASSERT_TRUE(f.chart.GetPlotFromPoint(1300, 1200, plot, line, p, h, v));
  EXPECT_EQ(plot, f.plot);
  EXPECT_EQ(line->Index, 1);
  // The start of a trace is never found; 4 pixels away is too far.
  plot = nullptr;
  line = nullptr;
  // (1100, 1400) is (1, 1), the first plot's start, so nothing is returned; (4, 2) at (1400, 1300)
  // is found at 59 twips but not at 60, 4 pixels of 15 twips.
  EXPECT_FALSE(f.chart.GetPlotFromPoint(1100, 1400, plot, line, p, h, v));
  EXPECT_FALSE(f.chart.GetPlotFromPoint(1400, 1300 + 60, plot, line, p, h, v));
  ASSERT_TRUE(f.chart.GetPlotFromPoint(1400, 1300 + 59, plot, line, p, h, v));
  EXPECT_EQ(plot, second);
  // Hidden plots are not searched.
  f.plot->Visible = false;
  second->Visible = false;
  plot = nullptr;
  EXPECT_FALSE(f.chart.GetPlotFromPoint(1300, 1200, plot, line, p, h, v));
  EXPECT_EQ(plot, nullptr);
}

TEST(ChartHit, ChartItems) {
  PlotTypeChart f(0);
  // The chart spans 4000 by 3000, and the legend row runs x 1000 to 3000 at y 2500 to 2800.
  f.chart.ChartRect() = clsRectangle{0, 4000, 0, 3000};
  f.chart.LegendRect() = clsRectangle{1000, 2000, 2500, 300};
  auto axis = f.plot->VAxis;
  axis->Left = 200;
  axis->Width = 700;
  axis->Top = 500;
  axis->Height = 1000;
  auto hidden = f.AddPlot("H", 0x00C000);
  hidden->Visible = false;
  f.plot->LegendLeft = 1000;
  f.plot->LegendWidth = 800;
  hidden->LegendLeft = 1800;
  hidden->LegendWidth = 800;
  f.plot->LegendTop = hidden->LegendTop = 2500;
  f.plot->LegendHeight = hidden->LegendHeight = 300;
  // A marker at (4, 3) = (1400, 1200), and a read-out box inside the data area.
  auto m = f.plot->AddMarker(1, 4, 3, 1);
  m->ReadoutLeft = 1700;
  m->ReadoutTop = 600;
  m->ReadoutWidth = 250;
  m->ReadoutHeight = 200;
  // A hidden plot's read-out and marker are not found.
  auto hm = hidden->AddMarker(1, 4, 3, 1);
  hm->ReadoutLeft = 1000;
  hm->ReadoutTop = 1000;
  hm->ReadoutWidth = 1000;
  hm->ReadoutHeight = 400;

  struct Case {
    double x, y;
    int32_t item;
    const char* name;
  };
  // The case names tie each code to an item: 6 read-out, 5 marker, 3 legend entry, 2 axis label
  // area, 1 data area, 0 chart border or nothing. The hidden read-out spans 1000 to 2000 by 1000
  // to 1400 and covers both (1430, 1170) and (1100, 1100), yet neither finds it.
  const Case cases[] = {{1800, 700, 6, "read-out in the data area"},
                        {1400 + 30, 1200 - 30, 5, "marker, 2 pixels off"},
                        {1400 + 31, 1200, 1, "beside the marker"},
                        {1100, 1100, 1, "empty data area"},
                        {500, 1000, 2, "axis label box"},
                        {1100, 2600, 3, "legend entry"},
                        {2000, 2600, 3, "hidden plot's legend entry"},
                        {3500, 200, 0, "chart border"},
                        {9000, 9000, 0, "outside everything"}};
  for (const Case& c : cases) {
    clsAxis::Ptr a;
    clsPlot::Ptr p;
    clsPlotMarker::Ptr mk;
    // Null is passed for the fifth out pointer, so the call must accept absent outputs.
    EXPECT_EQ(f.chart.GetChartItem(c.x, c.y, &a, &p, nullptr, &mk), c.item) << c.name;
    switch (c.item) {
      case 6:
      case 5:
        EXPECT_EQ(p, f.plot) << c.name;
        EXPECT_EQ(mk, m) << c.name;
        EXPECT_EQ(a, nullptr) << c.name;
        break;
      case 2:
        EXPECT_EQ(a, axis) << c.name;
        EXPECT_EQ(p, nullptr) << c.name;
        break;
      case 3:
        EXPECT_EQ(p, std::string(c.name).find("hidden") != std::string::npos ? hidden : f.plot) << c.name;
        break;
      default:
        EXPECT_EQ(a, nullptr) << c.name;
        EXPECT_EQ(p, nullptr) << c.name;
        EXPECT_EQ(mk, nullptr) << c.name;
    }
  }
  EXPECT_EQ(f.chart.GetChartItem(1100, 1100), 1);  // without out parameters
}

TEST(ChartHit, StepZoomGrid) {
  struct Case {
    double value;
    int32_t type;
    double up, down;
  };
  // StepZoom moves along 1, 2, 5 times a power of ten: 3 goes up to 5 and down to 2, 7 to 10 and
  // 5, 0.3 to 0.5 and 0.2.
  const Case cases[] = {{1, 1, 2, 0.5}, {3, 1, 5, 2}, {10, 1, 20, 5}, {1, 0, 2, 0.5}, {0.3, 1, 0.5, 0.2}, {7, 1, 10, 5}};
  for (const Case& c : cases) {
    EXPECT_NEAR(PlotChart::StepZoom(c.value, c.type, true), c.up, 1e-12) << c.value;
    EXPECT_NEAR(PlotChart::StepZoom(c.value, c.type, false), c.down, 1e-12) << c.value;
  }
  // Type 2 gives 0 here rather than a step.
  EXPECT_EQ(PlotChart::StepZoom(1, 2, true), 0);
}
