/*
 * Drives PlotChart's drawing code against a CallSurface that records every drawing call, then
 * checks the recorded operations, colours, coordinates and order. Each fixture gives every plot
 * element a distinct colour so calls can be picked out by colour. Rectangular tests place the
 * graph area and axis label boxes by hand, while the polar and Smith fixtures size the control,
 * run LayoutChart and only then attach the surface. The tests cover axis labels, ticks, titles,
 * the centre/span line, borders, the three grid kinds, 3-D axes and backgrounds, clsSmith alone,
 * and the order of a full PutChart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "plot/GridValues.h"
#include "plot/ui/clsSmith.h"
#include "tests/plot/ChartTestSupport.h"

namespace {

// Character width and line height of the fixed text measure; expected positions are written in
// these units.
constexpr double CW = FixedMeasure::kCharWidth, CH = FixedMeasure::kLineHeight;
constexpr double kPi = 3.14159265358979323846;
using Calls = std::vector<CallSurface::Call>;

// Every plot element its own colour (0x100 + element), so that calls can be told apart by colour.
void DistinctColours(PlotChart& c) {
  auto scheme = std::make_shared<clsVNAColorScheme>();
  scheme->SetPlotColorScheme(5);
  // Elements PC_Background to PC_Background + 11 get colours 0x100 to 0x10B, after scheme 5 has
  // been selected.
  for (int32_t e = 0; e < 12; ++e) scheme->SetCustomPlotColor(clsVNAColorScheme::PC_Background + e, 0x100 + e);
  c.SetColorClass(scheme);
}

// A chart drawing on a recording surface, with a graph area placed by hand.
struct DrawFixture : ChartFixture {
  std::shared_ptr<CallSurface> s = std::make_shared<CallSurface>();
  DrawFixture() {
    DistinctColours(chart);
    chart.SetDrawSurface(s);
    // Left 1000, width 4000, top 500, height 3000: the graph spans x 1000 ... 5000 and y 500 ...
    // 3500.
    chart.GraphRect() = clsRectangle{1000, 4000, 500, 3000};
  }
  Calls Texts() const { return s->Of("text"); }
  std::vector<std::string> TextStrings() const {
    std::vector<std::string> out;
    for (const auto& c : s->Of("text")) out.push_back(c.text);
    return out;
  }
  Calls LinesIn(int32_t color) const {
    Calls out;
    for (const auto& c : s->Of("line"))
      if (c.color == color) out.push_back(c);
    return out;
  }
};

clsAxis::Ptr LeftAxis(PlotChart& c, double min, double max, double scale) {
  auto a = c.AddAxis("", min, max, 0);
  // CurrentScale is drawing units per axis unit: a range of 100 at scale 30 fills a graph 3000
  // high.
  a->CurrentScale = scale;
  a->Left = 400;
  a->Width = 600;  // the axis line at x = 1000
  return a;
}

clsAxis::Ptr BottomAxis(PlotChart& c, double min, double max, double scale, std::string_view title = {}) {
  auto a = c.AddAxis(title, min, max, 3);
  a->CurrentScale = scale;
  // The label box starts at the graph's bottom edge, y 3500, and is two lines tall.
  a->Top = 3500;
  a->Height = 2 * static_cast<float>(CH);
  return a;
}

}  // namespace

// ---- rectangular axes and ticks ----

TEST(ChartAxes, LeftAxisLabelsAndTicks) {
  struct Case {
    double height;
    std::vector<std::string> labels;
  };
  // 10 units are 300 (labels every 10) or 250 twips, less than 1.5 lines of 195 (every 20).
  const Case cases[] = {{3000, {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}},
                        {2500, {"0", "20", "40", "60", "80", "100"}}};
  // At 3000 high a step of 10 is 300, room for a label each step. At 2500 it is 250, below 1.5 ×
  // 195 = 292.5, so labels thin to every 20.
  for (const Case& c : cases) {
    DrawFixture f;
    f.chart.GraphRect().Height = static_cast<float>(c.height);
    auto a = LeftAxis(f.chart, 0, 100, c.height / 100);
    f.chart.PutAxes();
    EXPECT_EQ(f.TextStrings(), c.labels) << c.height;
    const auto texts = f.Texts();
    // Labels are placed CH / 2 above their value's y, so y0 is the top of the label at the axis
    // minimum.
    const double y0 = 500 + c.height - CH / 2;
    EXPECT_FLOAT_EQ(texts.back().a[0], static_cast<float>(1000 - 4 * CW));  // "100" ends a character before the line
    EXPECT_FLOAT_EQ(texts.back().a[1], static_cast<float>(y0 - c.height));
    // Tick counts do not follow the label thinning: 11 majors every 10 and 21 minors every 5 in
    // both cases.
    const auto major = f.LinesIn(f.chart.ColorMajorTick()), minor = f.LinesIn(f.chart.ColorMinorTick());
    EXPECT_EQ(major.size(), 11u);
    EXPECT_EQ(minor.size(), 21u);
    // A major tick runs from half a character left of the axis line to the line; major[1] is the
    // tick at 10, a tenth of the height up.
    EXPECT_FLOAT_EQ(major[1].a[0], static_cast<float>(1000 - CW / 2));
    EXPECT_FLOAT_EQ(major[1].a[2], 1000);
    EXPECT_FLOAT_EQ(major[1].a[1], static_cast<float>(500 + c.height - c.height / 10));
    const auto axisLine = f.LinesIn(f.chart.ColorGridlines());
    ASSERT_EQ(axisLine.size(), 1u);
    EXPECT_FLOAT_EQ(axisLine[0].a[1], 500);
    EXPECT_FLOAT_EQ(axisLine[0].a[3], static_cast<float>(500 + c.height));
  }
}

// Range 3 ... 53 at 60 per unit: majors fall on multiples of 5 inside the range, from 5 (2 units
// above the bottom) to 50 (47 above), not on 3 + 5k.
TEST(ChartAxes, MajorTicksOfAnOffsetRange) {
  DrawFixture f;
  auto a = LeftAxis(f.chart, 3, 53, 60);
  a->CurrentMin = 3;
  a->CurrentMax = 53;
  f.chart.SetShowTicks(false);  // the plots' flag: the axes draw their ticks all the same
  f.chart.PutAxes();
  const auto major = f.LinesIn(f.chart.ColorMajorTick());
  ASSERT_EQ(major.size(), 10u);  // 5, 10, ... 50
  EXPECT_FLOAT_EQ(major.front().a[1], static_cast<float>(3500 - 2 * 60));
  EXPECT_FLOAT_EQ(major.back().a[1], static_cast<float>(3500 - 47 * 60));
}

TEST(ChartAxes, VerticalTitleAndUnitBetweenTheTopLabels) {
  DrawFixture f;
  auto a = LeftAxis(f.chart, 0, 100, 30);
  a->SetTitle("Gain");
  a->SetDimension("dB");
  f.chart.PutAxes();
  const auto texts = f.Texts();
  ASSERT_GE(texts.size(), 2u);
  // Title and unit are the last two texts drawn; the unit is wrapped in brackets and the title is
  // bold in the axis-title colour.
  const auto& title = texts[texts.size() - 2];
  const auto& unit = texts.back();
  EXPECT_EQ(title.text, "Gain");
  EXPECT_EQ(unit.text, "[dB]");
  EXPECT_TRUE(title.bold);
  EXPECT_EQ(title.color, f.chart.ColorAxisTitle());
  const double y0 = 3500 - CH / 2;
  EXPECT_FLOAT_EQ(title.a[1], static_cast<float>(y0 - 95 * 30));  // half a step below the last label
  // The unit sits one full label step, 10 × 30, below the title.
  EXPECT_FLOAT_EQ(unit.a[1], static_cast<float>(y0 - 85 * 30));
  EXPECT_FLOAT_EQ(title.a[0], static_cast<float>(1000 - 6 * CW));  // "  Gain" measured
}

TEST(ChartAxes, HorizontalTitleThatFits) {
  DrawFixture f;
  f.chart.GraphRect().Width = 10000;
  auto a = BottomAxis(f.chart, 0, 100, 100, "Freq");
  a->SetDimension("Hz");
  f.chart.PutAxes();
  const auto texts = f.Texts();
  // Eleven labels come first, then the unit and title centred on 95 and 85, half a step before the
  // labels of 100 and 90.
  ASSERT_EQ(texts.size(), 13u);
  EXPECT_EQ(texts[10].text, "100");
  // The last label is centred on the graph's right end, 1.5 characters of "100" either side, one
  // line below the box's top.
  EXPECT_FLOAT_EQ(texts[10].a[0], static_cast<float>(1000 + 10000 - 1.5 * CW));
  EXPECT_FLOAT_EQ(texts[10].a[1], static_cast<float>(3500 + 2 * CH - CH));
  EXPECT_EQ(texts[11].text, "[Hz]");
  EXPECT_FLOAT_EQ(texts[11].a[0], static_cast<float>(1000 + 9500 - 2 * CW));
  EXPECT_EQ(texts[12].text, "Freq");
  EXPECT_FLOAT_EQ(texts[12].a[0], static_cast<float>(1000 + 8500 - 2 * CW));
}

TEST(ChartAxes, HorizontalTitleThatDoesNotFit) {
  DrawFixture f;
  auto a = BottomAxis(f.chart, 0, 100, 40, "Freq");
  a->SetDimension("Hz");
  f.chart.PutAxes();
  // Labels stop at 60 to leave room, the label of 100 stays, the title and unit sit in the gap.
  EXPECT_EQ(f.TextStrings(), (std::vector<std::string>{"0", "10", "20", "30", "40", "50", "60", "100", "Freq [Hz]"}));
  const auto texts = f.Texts();
  // a0 is the left edge of "100" centred on 5000, and b the right edge of "60" centred on 1000 +
  // 60 × 40. The 9 characters of "Freq [Hz]" are centred between them.
  const double a0 = 1000 + 4000 - 3 * CW / 2, b = 1000 + 2400 + 3 * CW / 2;
  EXPECT_FLOAT_EQ(texts.back().a[0], static_cast<float>((a0 + b) / 2 - 9 * CW / 2));
  // An empty title drops the unit too.
  DrawFixture g;
  auto u = BottomAxis(g.chart, 0, 100, 40);
  u->SetDimension("Hz");
  g.chart.PutAxes();
  EXPECT_EQ(g.TextStrings().back(), "100");
}

TEST(ChartAxes, CenterSpanFromTheFirstBottomAxis) {
  DrawFixture f;
  f.chart.ShowCenterSpan = true;
  // Range 1e9 ... 2e9 across 4000. In G the grid step is 0.1, so centre and span get one decimal.
  // The 27-character text is centred on the graph's middle, x 3000, and placed on the row of b,
  // the last bottom axis.
  auto a = BottomAxis(f.chart, 1e9, 2e9, 4000 / 1e9);
  a->SetDimension("Hz");
  a->SetAutoUnit(true);
  auto b = BottomAxis(f.chart, 0, 10, 400);
  b->Top = 4000;
  b->SetDimension("V");
  f.chart.PutAxes();
  const auto texts = f.Texts();
  ASSERT_FALSE(texts.empty());
  const auto& span = texts.back();
  EXPECT_EQ(span.text, "Center 1.5GHz / Span 1.0GHz");
  EXPECT_TRUE(span.bold);
  EXPECT_EQ(span.color, f.chart.ColorAxisValue());
  EXPECT_FLOAT_EQ(span.a[0], static_cast<float>(1000 + 2000 - 27 * CW / 2));
  EXPECT_FLOAT_EQ(span.a[1], static_cast<float>(4000 + 2 * CH - CH / 4));  // the last bottom axis's row
}

TEST(ChartAxes, FirstDegenerateAxisStopsEveryAxis) {
  DrawFixture f;
  f.chart.ShowCenterSpan = true;
  // An empty range of 5 ... 5 on the first axis ends PutAxes before anything is drawn, also for
  // the left axis and the centre/span line.
  BottomAxis(f.chart, 5, 5, 1);
  LeftAxis(f.chart, 0, 100, 30);
  f.chart.PutAxes();
  EXPECT_TRUE(f.s->calls.empty());
  // A chart that is not rectangular draws no axes.
  DrawFixture g;
  LeftAxis(g.chart, 0, 100, 30);
  // Inside an update bracket the chart turns polar, with an axis taken out beforehand and added
  // back, yet PutAxes draws nothing.
  g.chart.IncUpdating();
  auto keep = g.chart.Axis().Item(1);
  g.chart.SetPlotType(1);
  g.chart.Axis().Add(keep, "");
  g.chart.PutAxes();
  EXPECT_TRUE(g.s->calls.empty());
}

TEST(ChartAxes, BadRangesNeverHang) {
  struct Case {
    double min, max, major, minor, scale;
  };
  // NaN and infinite ends, zero or negative grids, a step too fine for the scale, a range too
  // close to a large value to step through and a negative scale must all end with a bounded number
  // of calls.
  const Case cases[] = {{0, NAN, 10, 20, 1},       {0, INFINITY, 10, 20, 1}, {0, 1, 0, 20, 1},
                        {0, 1, 10, 0, 1},          {0, 1, 10, -5, 1},        {0, 1e-300, 10, 20, 1e303},
                        {1e20, 1e20 + 1, 10, 20, 1}, {0, 1, 10, 20, -30}};
  for (const Case& c : cases) {
    for (int32_t orientation : {0, 3}) {
      DrawFixture f;
      auto a = orientation == 0 ? LeftAxis(f.chart, c.min, c.max, c.scale) : BottomAxis(f.chart, c.min, c.max, c.scale);
      a->MajorGrid = c.major;
      a->MinorGrid = c.minor;
      f.chart.PutAxes();
      f.chart.PutGrid();
      // Four times GridRun::MaxValues bounds the calls from both PutAxes and PutGrid together.
      EXPECT_LE(f.s->calls.size(), 4u * GridRun::MaxValues) << c.min << " " << c.max;
    }
  }
  DrawFixture f;
  auto a = LeftAxis(f.chart, 0, 100, 30);
  a->MajorGrid = 0;  // the line alone
  f.chart.PutAxes();
  EXPECT_EQ(f.s->calls.size(), 1u);
}

TEST(ChartBorders, GraphAndChartBorders) {
  DrawFixture f;
  f.chart.PutGraphBorder();
  ASSERT_EQ(f.s->calls.size(), 1u);
  EXPECT_EQ(f.s->calls[0].color, f.chart.ColorMainGridlines());
  // The border box is the graph's edges with right and bottom moved 15 further out.
  EXPECT_EQ(f.s->calls[0].a, (std::vector<float>{1000, 500, 5015, 3515}));
  f.s->calls.clear();
  // At one unit per pixel the chart border's edges are cut to whole pixels: 10.4 becomes 10, 20.7
  // becomes 20 and 20.7 + 50 becomes 70.
  f.chart.PixelWidth = f.chart.PixelHeight = 1;
  f.chart.ChartRect() = clsRectangle{10.4f, 100, 20.7f, 50};
  f.chart.PutChartBorder();
  ASSERT_EQ(f.s->calls.size(), 1u);
  EXPECT_EQ(f.s->calls[0].a, (std::vector<float>{10, 20, 110, 70}));
  EXPECT_EQ(f.s->calls[0].color, f.chart.ColorChartBorder());
}

// Horizontal lines come only from the last left axis: -50 ... 50 with MajorGrid 4 gives a line
// every 25, 5 in all, and the bottom axis adds 11. A main line is drawn only where the origin lies
// inside the range: the left axis's zero is 50 units up, while the bottom's 200 lies past 100.
TEST(ChartGrid, RectangularLinesFromTheLastLeftAxis) {
  DrawFixture f;
  auto first = LeftAxis(f.chart, 0, 10, 300);
  auto last = LeftAxis(f.chart, -50, 50, 30);
  last->MajorGrid = 4;
  auto bottom = BottomAxis(f.chart, 0, 100, 40);
  bottom->GridOrigin = 200;  // outside the graph: no main line
  f.chart.PutGrid();
  const auto lines = f.LinesIn(f.chart.ColorGridlines());
  ASSERT_EQ(lines.size(), 5u + 11u);
  EXPECT_FLOAT_EQ(lines[0].a[1], 3500);
  EXPECT_FLOAT_EQ(lines[1].a[1], 3500 - 25 * 30);
  const auto main = f.LinesIn(f.chart.ColorMainGridlines());
  ASSERT_EQ(main.size(), 1u);  // the zero line of the left axis
  EXPECT_FLOAT_EQ(main[0].a[1], 3500 - 50 * 30);
  (void)first;
}

// ---- polar ----

namespace {
struct PolarFixture : ChartFixture {
  std::shared_ptr<CallSurface> s = std::make_shared<CallSurface>();
  clsAxis::Ptr angle, radius;
  explicit PolarFixture(bool clockwise = false) {
    DistinctColours(chart);
    chart.SetPlotType(1);
    chart.AngleClockwise = clockwise;
    chart.ShowLegend = chart.ShowTitle = false;
    // The angle axis is horizontal with 12 spokes and no minor lines; the radius axis is vertical
    // from -40 to 0 in 4 steps.
    angle = chart.AddAxis("Phase", 0, 360, 3, "P");
    angle->MajorGrid = 12;
    angle->MinorGrid = 0;
    radius = chart.AddAxis("Gain", -40, 0, 0, "G");
    radius->MajorGrid = 4;
    radius->GridOrigin = -40;  // the zero circle at the centre
    chart.SetControlSize(6000, 6000);
    chart.LayoutChart();
    chart.SetDrawSurface(s);
  }
};
}  // namespace

TEST(ChartGrid, PolarSpokesCirclesAndLabels) {
  for (bool clockwise : {false, true}) {
    PolarFixture f(clockwise);
    f.chart.PutGrid();
    const double cx = f.chart.CenterX, cy = f.chart.CenterY, r = f.chart.Radius;
    std::vector<double> degrees;
    // Every gridline-coloured line starts at the centre; the angle of its far end is taken
    // counterclockwise from +x in degrees.
    for (const auto& l : f.s->Of("line"))
      if (l.color == f.chart.ColorGridlines()) {
        EXPECT_FLOAT_EQ(l.a[0], static_cast<float>(cx));
        double d = std::atan2(cy - l.a[3], l.a[2] - cx) * 180 / kPi;
        // atan2 gives -180 ... 180. Lifting negatives maps angles into 0 ... 360, and the small
        // tolerance keeps a rounded 0 at 0.
        if (d < -0.01) d += 360;
        degrees.push_back(std::round(d));
      }
    std::vector<double> expected;
    // Counterclockwise charts give 0, 30, ... 330 and clockwise ones 0, 330, ... 30.
    for (int i = 0; i < 12; ++i) expected.push_back(clockwise ? (i == 0 ? 0 : 360 - 30 * i) : 30 * i);
    EXPECT_EQ(degrees, expected) << clockwise;
    // Circles at -40 (radius 0, no label) ... 0, then the zero circle and the outer circle.
    const auto circles = f.s->Of("circle");
    ASSERT_EQ(circles.size(), 5u + 2u);
    EXPECT_FLOAT_EQ(circles[0].a[2], 0);
    // Circle 4 holds the radius axis's maximum, 0, and lies on the chart radius.
    EXPECT_NEAR(circles[4].a[2], r, 0.01);
    EXPECT_EQ(circles.back().color, f.chart.ColorMainGridlines());
    for (const auto& t : f.s->Of("text")) EXPECT_NE(t.text, "-40");
  }
}

TEST(ChartGrid, PolarWithoutAxesStillDrawsTheOuterCircle) {
  PolarFixture f;
  // With the axes cleared only the polar frame remains, a single outer circle.
  f.chart.ClearAxes();
  f.chart.PutGrid();
  ASSERT_EQ(f.s->calls.size(), 1u);
  EXPECT_EQ(f.s->calls[0].op, "circle");
}

// ---- Smith ----

namespace {
struct SmithFixture : ChartFixture {
  std::shared_ptr<CallSurface> s = std::make_shared<CallSurface>();
  SmithFixture() {
    DistinctColours(chart);
    chart.SetPlotType(2);
    chart.SetControlSize(6000, 6000);
    chart.LayoutChart();
    chart.SetDrawSurface(s);
  }
};

std::complex<double> Gamma(const PlotChart& c, double px, double py, double xc, double yc, double rz) {
  (void)c;
  // Maps a drawing point to a reflection coefficient: its offset from the chart centre over the
  // radius, with y flipped because drawing y grows downward.
  return {(px - xc) / rz, (yc - py) / rz};
}
}  // namespace

TEST(ChartGrid, SmithDrawingOrderAndCircles) {
  SmithFixture f;
  f.chart.ShowAdmittance = f.chart.ShowRLCircles = f.chart.ShowSWRCircles = true;
  f.chart.PutGrid();
  const auto& calls = f.s->calls;
  const int32_t sub = f.chart.ColorSubGridlines(), grid = f.chart.ColorGridlines(), main = f.chart.ColorMainGridlines();
  // Sixty sub-grid calls come first, then 63 in the grid colour and 5 in the main colour ending
  // with the border. Eight return-loss calls follow, then eight SWR calls, each a circle followed
  // by its label.
  ASSERT_EQ(calls.size(), 60u + 3 + 60 + 3 + 2 + 8 + 8);
  for (size_t i = 0; i < 60; ++i) EXPECT_EQ(calls[i].color, sub) << i;
  for (size_t i = 60; i < 123; ++i) EXPECT_EQ(calls[i].color, grid) << i;
  for (size_t i = 123; i < 128; ++i) EXPECT_EQ(calls[i].color, main) << i;
  EXPECT_EQ(calls[126].op, "circle");  // the border: outer circle, then the real axis
  EXPECT_EQ(calls[127].op, "line");
  const double rz = f.chart.Radius;
  // A return-loss circle's radius over the chart radius is 10^(dB / 20): -6 dB gives 0.5012 and
  // -25 gives 0.0562. An SWR circle's is (S - 1) / (S + 1): 1.4 gives 0.1667 and 5 gives 0.6667.
  // Each label sits at its circle's right end.
  const double rl[] = {0.5012, 0.3162, 0.1778, 0.0562}, swr[] = {0.1667, 0.3333, 0.5, 0.6667};
  const char* rlText[] = {"-6", "-10", "-15", "-25"};
  const char* swrText[] = {"1.4", "2", "3", "5"};
  for (int i = 0; i < 4; ++i) {
    const auto& c = calls[128 + 2 * i];
    EXPECT_NEAR(c.a[2] / rz, rl[i], 1e-4);
    EXPECT_NEAR(c.a[0], f.chart.CenterX, 0.01);
    EXPECT_EQ(calls[129 + 2 * i].text, rlText[i]);
    EXPECT_NEAR(calls[129 + 2 * i].a[0], f.chart.CenterX + c.a[2], 0.01);
    EXPECT_NEAR(calls[136 + 2 * i].a[2] / rz, swr[i], 1e-4);
    EXPECT_EQ(calls[137 + 2 * i].text, swrText[i]);
  }
}

TEST(ChartGrid, SmithCirclesMapBackToTheirImpedances) {
  SmithFixture f;
  f.chart.PutGrid();
  const double xc = f.chart.CenterX, yc = f.chart.CenterY, rz = f.chart.Radius;
  const auto circles = f.s->Of("circle"), arcs = f.s->Of("arc");
  // Sample points on each circle and arc map back through z = (1 + Γ) / (1 - Γ). Circles come in
  // pairs r = v and r = v / 10 for v = 1 ... 10 and must keep that resistance. Arcs come in fours
  // (+v, +v/10, -v, -v/10) and must keep that reactance inside |Γ| ≤ 1.
  ASSERT_EQ(circles.size(), 20u + 1 + 1);
  ASSERT_EQ(arcs.size(), 40u + 2);
  for (int v = 1; v <= 10; ++v) {
    for (int k = 0; k < 2; ++k) {
      const double r = k == 0 ? v : v / 10.0;
      const auto& c = circles[static_cast<size_t>(2 * (v - 1) + k)];
      for (double t : {0.5, 1.5, 2.5, 4.0}) {
        // A point at angle t on a circle; y is subtracted because drawing y grows downward.
        const auto g = Gamma(f.chart, c.a[0] + c.a[2] * std::cos(t), c.a[1] - c.a[2] * std::sin(t), xc, yc, rz);
        EXPECT_NEAR(((1.0 + g) / (1.0 - g)).real(), r, 1e-3 * std::max(1.0, r)) << r;
      }
      for (int sign : {1, -1}) {
        const double x = sign * r;
        const size_t index = static_cast<size_t>(4 * (v - 1) + (sign > 0 ? 0 : 2) + k);
        const auto& a = arcs[index];
        double from = a.a[3], to = a.a[4];
        // Arcs run counterclockwise from start to end angle, so an end below the start gets 2π
        // added and the samples stay within the drawn span.
        if (to < from) to += 6.28318530717958;
        for (double u : {0.25, 0.5, 0.75}) {
          const double t = from + u * (to - from);
          const auto g = Gamma(f.chart, a.a[0] + a.a[2] * std::cos(t), a.a[1] - a.a[2] * std::sin(t), xc, yc, rz);
          EXPECT_LE(std::abs(g), 1 + 1e-4);
          EXPECT_NEAR(((1.0 + g) / (1.0 - g)).imag(), x, 1e-3 * std::max(1.0, std::fabs(x))) << x;
        }
      }
    }
  }
}

TEST(ChartGrid, SmithZoomTwiceAsLargeAboutTheSameCentre) {
  SmithFixture f;
  f.chart.IncUpdating();
  f.chart.SetVZoomValue(2);
  // The horizontal window of a Smith chart follows at the scroll re-applied by the next redraw.
  f.chart.SetHScrollValue(f.chart.HScrollValue());
  f.chart.DecUpdating();
  // Zooming by 2 halves the shown range about the centre, so both Smith axes start at -0.5 and the
  // outer circle is drawn at twice the chart radius around the same centre.
  EXPECT_DOUBLE_EQ(f.chart.Axis().Item("B")->CurrentMin, -0.5);
  EXPECT_DOUBLE_EQ(f.chart.Axis().Item("L")->CurrentMin, -0.5);
  f.chart.PutGrid();
  const auto circles = f.s->Of("circle");
  const auto& outer = circles.back();
  EXPECT_NEAR(outer.a[0], f.chart.CenterX, 0.01);
  EXPECT_NEAR(outer.a[1], f.chart.CenterY, 0.01);
  EXPECT_NEAR(outer.a[2], 2 * f.chart.Radius, 0.01);
}

TEST(ChartGrid, SmithWithoutItsAxesAndCenterSpan) {
  SmithFixture f;
  f.chart.ClearAxes();
  f.chart.Axis() = Collection<clsAxis::Ptr>();
  f.chart.ShowCenterSpan = true;
  // A frequency axis of 1 ... 3 MHz gives centre 2.0 and span 2.0, the only text, drawn one line
  // above the legend box.
  auto fr = f.chart.AddAxis("", 1e6, 3e6, 3, "F");
  fr->SetDimension("Hz");
  fr->SetAutoUnit(true);
  f.chart.PutGrid();
  const auto circles = f.s->Of("circle");
  EXPECT_NEAR(circles.back().a[0], f.chart.CenterX, 0.01);  // missing axes count as -1
  const auto texts = f.s->Of("text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Center 2.0MHz / Span 2.0MHz");
  EXPECT_FLOAT_EQ(texts[0].a[1], static_cast<float>(f.chart.LegendRect().Top - CH));
}

// ---- 3-D ----

TEST(Chart3D, AxisLineCrossesEndLabelsAndTitle) {
  DrawFixture f;
  f.chart.CenterX = 3000;
  f.chart.CenterY = 2000;
  auto a = f.chart.AddAxis("Height", 0, 10, 0);
  a->CurrentScale = 10;
  f.chart.PutAxis3D(*a, 0);
  const auto lines = f.s->Of("line");
  ASSERT_EQ(lines.size(), 1u + 11 * 4);
  EXPECT_EQ(lines[0].a, (std::vector<float>{3000, 1900, 3000, 2100}));
  EXPECT_EQ(lines[1].a, (std::vector<float>{3030, 2000, 2970, 2000}));   // cross at 0
  EXPECT_EQ(lines[41].a, (std::vector<float>{3030, 1900, 2970, 1900}));  // at 100
  const auto texts = f.s->Of("text");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "10");
  EXPECT_EQ(texts[1].text, "10");
  EXPECT_EQ(texts[0].a, (std::vector<float>{3060, static_cast<float>(2000 - (100 + CH / 2))}));
  EXPECT_EQ(texts[1].a, (std::vector<float>{3060, static_cast<float>(2000 - (-100 + CH / 2))}));
  EXPECT_EQ(texts[2].text, "Height");
  EXPECT_TRUE(texts[2].bold);
  EXPECT_FLOAT_EQ(texts[2].size, 12);
  // The title sits above the upper end, clear of its label by two lines and the 30 of the crosses.
  EXPECT_FLOAT_EQ(texts[2].a[1], static_cast<float>(2000 - (100 - 2 * CH - 30)));

  f.s->calls.clear();
  // With MajorGrid 1 the range 1 ... 2 at scale 100 writes no labels, only the title.
  auto b = f.chart.AddAxis("Other", 1, 2, 0);
  b->MajorGrid = 1;
  b->CurrentScale = 100;
  f.chart.PutAxis3D(*b, 0);
  EXPECT_EQ(f.TextStrings(), (std::vector<std::string>{"Other"}));
}

namespace {
// A picture of the given size for a background face.
std::shared_ptr<StdPicture> Picture(int32_t w, int32_t h) { return std::make_shared<StdPicture>(0, w, h); }
}  // namespace

TEST(Chart3D, BackgroundFacesAndSegments) {
  struct Case {
    bool top, front, right;
    size_t plgs, lines;
  };
  // Each picture set on the plot becomes one drawn parallelogram. The plot's two lines are drawn
  // with one face or none, but not with all three.
  const Case cases[] = {
      {false, false, false, 0, 2}, {true, false, false, 1, 2}, {false, true, false, 1, 2}, {true, true, true, 3, 0}};
  for (const Case& c : cases) {
    DrawFixture f;
    f.chart.CenterX = 3000;
    f.chart.CenterY = 2000;
    auto p = std::make_shared<clsPlot>();
    p->Transform = std::make_shared<clsTransform3D>();
    p->HScale = p->VScale = 1000;
    if (c.top) p->picTop = Picture(2540, 1270);
    if (c.front) p->picFront = Picture(1270, 2540);
    if (c.right) p->picRight = Picture(2540, 2540);
    p->AddLine(0, 0, 1000, 0, clsVNAColorScheme::PC_MainGridlines);
    p->AddLine(0, 0, 0, 1000, 0x123456);
    f.chart.DrawBackgroundPlot(p);
    EXPECT_EQ(f.s->Of("plg").size(), c.plgs);
    const auto lines = f.s->Of("line");
    ASSERT_EQ(lines.size(), c.lines);
    if (c.lines) {
      const double r = 1500;  // half the graph's height
      EXPECT_EQ(lines[0].a, (std::vector<float>{3000, 2000, static_cast<float>(3000 + r), 2000}));
      // A line coloured PC_MainGridlines takes the chart's main gridline colour, and any other
      // colour is used as given.
      EXPECT_EQ(lines[0].color, f.chart.ColorMainGridlines());
      EXPECT_EQ(lines[1].color, 0x123456);
    }
    if (c.top && !c.front) {
      // Top only: b x a = 1440 x 720 twips, the longest edge 0.4 R = 600 facing the viewer.
      const auto plg = f.s->Of("plg")[0];
      // The top-left, top-right and bottom-left corners of a 600 × 300 face centred on (3000,
      // 2000).
      const std::vector<float> corners{2700, 1850, 3300, 1850, 2700, 2150};
      for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(plg.a[i], corners[i], 1e-3) << i;
    }
  }
}

TEST(Chart3D, BackgroundThatCannotBeDrawn) {
  DrawFixture f;
  auto p = std::make_shared<clsPlot>();
  p->HScale = p->VScale = 1000;
  p->picFront = Picture(100, 100);
  p->Transform = nullptr;
  // A face without Transform raises ObjectNotSet, and HScale 0 raises DivisionByZero before any
  // line is drawn.
  try {
    f.chart.DrawBackgroundPlot(p);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, RtErr::ObjectNotSet);
  }
  p->picFront = nullptr;
  p->AddLine(0, 0, 1, 1);
  p->HScale = 0;
  try {
    f.chart.DrawBackgroundPlot(p);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, RtErr::DivisionByZero);
  }
  EXPECT_TRUE(f.s->Of("line").empty());
  // Too small a graph, or an invisible plot: nothing.
  p->HScale = 1000;
  // A graph 19 high, or an invisible plot, draws nothing and raises nothing.
  f.chart.GraphRect().Height = 19;
  f.chart.DrawBackgroundPlot(p);
  f.chart.GraphRect().Height = 3000;
  p->Visible = false;
  f.chart.DrawBackgroundPlot(p);
  EXPECT_TRUE(f.s->calls.empty());
}

// ---- clsSmith ----

TEST(SmithGrid, StoredOnMultiplesOf15) {
  // Radius and centres are rounded down to multiples of 15: 1000 becomes 990, 44 becomes 30, and
  // -1 becomes -15 because rounding goes toward minus infinity.
  clsSmith s;
  s.SetRadius(1000);
  EXPECT_EQ(s.Radius(), 990);
  s.SetRadius(-1);
  EXPECT_EQ(s.Radius(), -15);
  s.SetXCenter(15);
  EXPECT_EQ(s.XCenter(), 15);
  s.SetYCenter(44);
  EXPECT_EQ(s.YCenter(), 30);
}

TEST(SmithGrid, CirclesArcsAndMarks) {
  ChartFixture f;
  auto s = std::make_shared<CallSurface>();
  f.chart.SetDrawSurface(s);
  clsSmith smith;
  smith.GridColor = 1;
  smith.GridHiColor = 2;
  smith.SetXCenter(3000);
  smith.SetYCenter(3000);
  smith.SetRadius(1500);
  smith.DrawSmithGrid(f.chart);
  const auto circles = s->Of("circle"), arcs = s->Of("arc");
  // The resistance circle r = 1 is centred 1500 × 1/2 right of the centre with radius 750, in
  // GridHiColor. For r = 0.1 the centre is 1500 × 0.1 / 1.1 ≈ 136.36 right and the radius is 1500
  // / 1.1 ≈ 1363.64.
  EXPECT_EQ(circles[0].a, (std::vector<float>{3750, 3000, 750}));
  EXPECT_EQ(circles[0].color, 2);
  EXPECT_NEAR(circles[1].a[0], 3136.36, 0.01);
  EXPECT_NEAR(circles[1].a[2], 1363.64, 0.01);
  EXPECT_EQ(circles[1].color, 1);
  // The reactance arc x = 1 is centred at (4500, 1500) with radius 1500, from π to 3π/2; x = -1 is
  // its mirror below.
  EXPECT_EQ(arcs[0].a[0], 4500);
  EXPECT_EQ(arcs[0].a[1], 1500);
  EXPECT_EQ(arcs[0].a[2], 1500);
  EXPECT_NEAR(arcs[0].a[3], kPi, 1e-6);
  EXPECT_NEAR(arcs[0].a[4], 3 * kPi / 2, 1e-6);
  EXPECT_EQ(arcs[2].a[1], 4500);  // x = -1
  EXPECT_NEAR(arcs[2].a[3], kPi / 2, 1e-6);
  EXPECT_NEAR(arcs[2].a[4], kPi, 1e-6);
  ASSERT_EQ(circles.size(), 20u + 1 + 7);
  // The marks are small circles at chosen impedances: (3000, 1500) is Γ = j, z = j, and (3300,
  // 2400) is Γ = 0.2 + 0.4j, z = 1 + j, drawn with radius 30.
  const auto& m01 = circles[circles.size() - 4];
  const auto& m11 = circles[circles.size() - 2];
  EXPECT_NEAR(m01.a[0], 3000, 1e-3);
  EXPECT_NEAR(m01.a[1], 1500, 1e-3);
  EXPECT_NEAR(m11.a[0], 3300, 1e-3);
  EXPECT_NEAR(m11.a[1], 2400, 1e-3);
  EXPECT_EQ(m11.color, 65535);
  EXPECT_FLOAT_EQ(m11.a[2], 30);
}

TEST(ChartDraw, PutChartDrawsTheWholeChartInOrder) {
  DrawFixture f;
  f.chart.SetControlSize(6000, 4000);
  f.chart.SetTitle("Gain");
  auto x = f.chart.AddAxis("f", 0, 100, 3, "X");
  auto y = f.chart.AddAxis("g", 0, 10, 0, "Y");
  f.chart.AddPlot("X", "Y", "S11", 0xFF);
  f.chart.LayoutChart();
  f.s->calls.clear();
  f.chart.PutChart();
  const auto& calls = f.s->calls;
  // Returns the index of the first call with that operation, colour and text, or -1, so each
  // drawing step is located by its element's colour.
  auto first = [&](const std::string& op, int32_t color, const std::string& text = {}) {
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].op == op && calls[i].color == color && calls[i].text == text) return static_cast<int>(i);
    return -1;
  };
  const int axisLine = first("line", f.chart.ColorGridlines());
  const int tick = first("line", f.chart.ColorMajorTick());
  const int graphBorder = first("box", f.chart.ColorMainGridlines());
  const int title = first("text", f.chart.ColorLegend(), "Gain");
  const int legend = first("fill", 0xFF);
  const int chartBorder = first("box", f.chart.ColorChartBorder());
  EXPECT_GE(axisLine, 0);
  // PutChart draws the axis line before its ticks, then the graph border, the title and the
  // legend, and the chart border comes last.
  EXPECT_LT(axisLine, tick);
  EXPECT_LT(tick, graphBorder);
  EXPECT_LT(graphBorder, title);
  EXPECT_LT(title, legend);
  EXPECT_EQ(chartBorder, static_cast<int>(calls.size()) - 1);
  // Held back inside an update bracket.
  f.s->calls.clear();
  f.chart.IncUpdating();
  f.chart.PutChart();
  EXPECT_TRUE(f.s->calls.empty());
  (void)x;
  (void)y;
}

TEST(ChartAxes, TicksPointOutwardOnEverySide) {
  struct Case {
    int32_t orientation;
    std::vector<float> tick;  // the tick at the axis's minimum
  };
  // Label area left 400, top 3500, 600 x 390; graph from (1000, 500) 4000 x 3000.
  const float l = static_cast<float>(CW / 2);
  // Left ticks end on the label box's right edge, right ticks start at its left edge plus 15, top
  // ticks end on its bottom edge and bottom ticks start on its top edge. Side ticks are half a
  // character long, top and bottom ones a quarter line.
  const Case cases[] = {{0, {1000 - l, 3500, 1000, 3500}},
                        {1, {400, 3500, static_cast<float>(400 + CW / 2 + 15), 3500}},
                        {2, {1000, static_cast<float>(3890 - CH / 4), 1000, 3890}},
                        {3, {1000, 3500, 1000, static_cast<float>(3500 + CH / 4)}}};
  for (const Case& c : cases) {
    DrawFixture f;
    auto a = f.chart.AddAxis("", 0, 10, c.orientation);
    a->CurrentScale = 300;
    a->Left = 400;
    a->Width = 600;
    a->Top = 3500;
    a->Height = static_cast<float>(2 * CH);
    // The second argument 10 gives 11 ticks over 0 ... 10, and 0 gives none.
    f.chart.PutTicks(*a, 10, 77);
    const auto ticks = f.LinesIn(77);
    ASSERT_EQ(ticks.size(), 11u) << c.orientation;
    EXPECT_EQ(ticks[0].a, c.tick) << c.orientation;
    f.s->calls.clear();
    f.chart.PutTicks(*a, 0, 77);
    EXPECT_TRUE(f.s->calls.empty());
  }
}
