// Trace records drawn on the four chart types, checked on the recorded surface calls.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <algorithm>
#include <functional>
#include <limits>
#include <map>

#include "tests/plot/ChartTestSupport.h"
#include "tests/plot/ChartPlotSupport.h"

namespace {

using Calls = std::vector<CallSurface::Call>;

void ExpectLine(const CallSurface::Call& c, float x1, float y1, float x2, float y2, const std::string& what) {
  ASSERT_EQ(c.a.size(), 4u) << what;
  EXPECT_NEAR(c.a[0], x1, 0.01) << what;
  EXPECT_NEAR(c.a[1], y1, 0.01) << what;
  EXPECT_NEAR(c.a[2], x2, 0.01) << what;
  EXPECT_NEAR(c.a[3], y2, 0.01) << what;
}

}  // namespace

// Window 0 ... 10 both ways, 100 twips a unit: x' = 1000 + 100 x, y' = 1500 - 100 y.
TEST(ChartTrace, RectClipCases) {
  struct Case {
    const char* name;
    float x1, y1, x2, y2;
    bool reversed;
    bool drawn;
    float sx1, sy1, sx2, sy2;  // the PutLine2 call expected
  };
  const Case cases[] = {
      {"wholly left", -5, 2, -1, 3, false, false, 0, 0, 0, 0},
      {"wholly right", 11, 2, 12, 3, false, false, 0, 0, 0, 0},
      {"wholly above", 2, 11, 3, 12, false, false, 0, 0, 0, 0},
      {"wholly below", 2, -3, 3, -1, false, false, 0, 0, 0, 0},
      {"inside", 1, 1, 2, 3, false, true, 1100, 1400, 1200, 1200},
      {"crossing left", -2, 0, 2, 4, false, true, 1000, 1300, 1200, 1100},
      {"crossing right", 8, 2, 12, 6, false, true, 1800, 1300, 2000, 1100},
      {"crossing top", 2, 8, 4, 12, false, true, 1200, 700, 1300, 500},
      // Cut at y = 0 (x = 3) and still sent from its own start.
      {"crossing bottom", 2, 2, 4, -2, false, true, 1200, 1300, 1300, 1500},
      {"right to left", 4, 2, 2, 3, false, true, 1400, 1300, 1200, 1200},
      {"right to left crossing left", 2, 4, -2, 0, false, true, 1200, 1100, 1000, 1300},
      // XMin 10, XMax 0 and a negative scale: x' = 1000 - 100 (x - 10).
      {"reversed, crossing the low end", -2, 0, 2, 4, true, true, 2000, 1300, 1800, 1100},
      {"reversed, wholly outside", 11, 2, 12, 3, true, false, 0, 0, 0, 0},
      {"reversed, inside", 7, 1, 9, 1, true, true, 1300, 1400, 1100, 1400},
  };
  for (const Case& c : cases) {
    RectChart f;
    if (c.reversed) {
      f.plot->XMin = 10;
      f.plot->XMax = 0;
      f.plot->HScale = -100;
    }
    f.plot->ShowPoints = true;
    f.plot->AddLine(c.x1, c.y1, c.x2, c.y2);
    f.chart.PlotAll();
    const Calls lines = f.s->Of("line2");
    const Calls circles = f.s->Of("circle");
    if (!c.drawn) {
      EXPECT_TRUE(lines.empty()) << c.name;
      EXPECT_TRUE(circles.empty()) << c.name;
      EXPECT_TRUE(f.s->Of("text").empty()) << c.name;
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << c.name;
    ExpectLine(lines[0], c.sx1, c.sy1, c.sx2, c.sy2, c.name);
    // The point symbol sits on the record's own (clipped) end.
    ASSERT_EQ(circles.size(), 1u) << c.name;
    EXPECT_NEAR(circles[0].a[0], c.sx2, 0.01) << c.name;
    EXPECT_NEAR(circles[0].a[1], c.sy2, 0.01) << c.name;
  }
}

TEST(ChartTrace, ConsecutiveRecordsContinueOnePolyline) {
  RectChart f;
  f.plot->AddLine(1, 1, 2, 2);
  f.plot->AddPoint(3, 1);
  f.plot->AddPoint(4, 5);
  f.chart.PlotAll();
  const Calls lines = f.s->Of("line2");
  ASSERT_EQ(lines.size(), 3u);
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].a[0], lines[i - 1].a[2]);
    EXPECT_EQ(lines[i].a[1], lines[i - 1].a[3]);
  }
  ExpectLine(lines[2], 1300, 1400, 1400, 1000, "last");
}

TEST(ChartTrace, DiscreteRecordIsAStepThroughTheMiddle) {
  RectChart f(1);  // unit scales: chart units are twips
  f.chart.GraphRect() = clsRectangle{0, 100, 0, 100};
  f.plot->PlotDiscrete = true;
  f.plot->AddLine(0, 0, 2, 1);
  f.chart.PlotAll();
  const Calls lines = f.s->Of("line2");
  ASSERT_EQ(lines.size(), 3u);
  // (0, 0)-(1, 0), (1, 0)-(1, 1), (1, 1)-(2, 1) in chart units, y growing downwards from 100.
  ExpectLine(lines[0], 0, 100, 1, 100, "first");
  ExpectLine(lines[1], 1, 100, 1, 99, "riser");
  ExpectLine(lines[2], 1, 99, 2, 99, "last");
}

TEST(ChartTrace, LabelPlacesBySlope) {
  constexpr double LH = FixedMeasure::kLineHeight, DW = FixedMeasure::kCharWidth;
  struct Case {
    const char* name;
    float x1, y1, x2, y2;
    double tx, ty;
  };
  // The label goes at the end with the larger vertical value.
  const Case cases[] = {
      {"horizontal", 0, 5, 2, 5, 1200, 1000 + 0.3 * LH},
      {"rising on screen", 0, 4, 2, 5, 1200, 1000 + 0.3 * LH},
      {"gently falling on screen", 0, 5, 2, 4, 1000, 1000 - 1.1 * LH},
      {"vertical", 3, 2, 3, 6, 1300 + 0.5 * DW, 900 - 0.5 * LH},
      {"steep", 3, 2, 4, 6, 1400 + 0.5 * DW, 900 - 0.5 * LH},
  };
  for (const Case& c : cases) {
    RectChart f;
    f.plot->ShowLabels = true;
    f.plot->LabelStep = 1;
    f.plot->AddLine(c.x1, c.y1, c.x2, c.y2, 0x2468AC, std::string("L7"));
    f.chart.PlotAll();
    const Calls texts = f.s->Of("text");
    ASSERT_EQ(texts.size(), 1u) << c.name;
    EXPECT_EQ(texts[0].text, "L7") << c.name;
    EXPECT_EQ(texts[0].color, 0x2468AC) << c.name;
    EXPECT_FALSE(texts[0].bold) << c.name;
    EXPECT_NEAR(texts[0].a[0], c.tx, 0.01) << c.name;
    EXPECT_NEAR(texts[0].a[1], c.ty, 0.01) << c.name;
  }
}

TEST(ChartTrace, TicksAndLabelsFollowTheirSteps) {
  struct Case {
    int16_t tickStep, labelStep;
    size_t ticks, labels;
  };
  // Records 0 ... 4; index 0 always qualifies.
  const Case cases[] = {{2, 3, 3, 2}, {0, 0, 0, 0}, {1, 5, 5, 1}};
  for (const Case& c : cases) {
    RectChart f;
    f.plot->ShowTicks = true;
    f.plot->ShowLabels = true;
    f.plot->TickStep = c.tickStep;
    f.plot->LabelStep = c.labelStep;
    f.plot->AddLine(0, 1, 1, 2, -1, std::string("a"));
    for (int i = 2; i <= 5; ++i) f.plot->AddPoint(static_cast<float>(i), static_cast<float>(i % 3), -1, std::string("a"));
    f.chart.PlotAll();
    // Level symbols are fills; ticks are circles.
    EXPECT_EQ(f.s->Of("circle").size(), c.ticks) << c.tickStep;
    EXPECT_EQ(f.s->Of("text").size(), c.labels) << c.labelStep;
  }
}

TEST(ChartTrace, ShowLinesOffLeavesSymbolsOnly) {
  RectChart f;
  f.chart.ShowLines = false;
  f.plot->ShowPoints = true;
  f.plot->AddLine(1, 1, 2, 2);
  f.plot->AddPoint(3, 3);
  f.chart.PlotAll();
  EXPECT_TRUE(f.s->Of("line2").empty());
  EXPECT_EQ(f.s->Of("circle").size(), 2u);
}

TEST(ChartTrace, RecordWidthSetsThePenForThatRecordOnly) {
  RectChart f;
  f.plot->AddLine(1, 1, 2, 2);
  f.plot->AddPoint(3, 1);
  f.plot->AddPoint(4, 2);
  clsLine wide = *f.plot->Line(1);
  wide.Width = 3;
  f.plot->SetLineEntry(1, wide);
  f.chart.PlotAll();
  // The pens and segments in order, from the trace's pen on.
  std::vector<std::string> seq;
  bool started = false;
  for (const auto& c : f.s->calls) {
    if (c.op == "pen" && c.a[0] == 2) started = true;
    if (!started) continue;
    if (c.op == "pen") seq.push_back("pen " + std::to_string(static_cast<int>(c.a[0])));
    if (c.op == "line2") seq.push_back("line");
    if (c.op == "fill") break;  // the level symbol
  }
  // The chart pen, the trace pen, then the record's own and back; the level symbol's grid pen.
  EXPECT_EQ(seq, (std::vector<std::string>{"pen 2", "pen 2", "line", "pen 3", "line", "pen 2", "line", "pen 1"}));
  EXPECT_EQ(f.chart.CurrentPenWidth(), 1);
}

TEST(ChartTrace, PointSymbolStylesAndSizes) {
  struct Case {
    float penWidthPlot;
    int32_t style;
    const char* op;
    float half;  // radius or half side
  };
  const Case cases[] = {{2, 1, "circle", 45}, {8, 1, "circle", 90}, {2, 3, "circle", 45},
                        {2, 2, "box", 60},    {2, 4, "fill", 60},   {8, 4, "fill", 120},
                        {2, 5, nullptr, 0}};
  for (const Case& c : cases) {
    RectChart f;
    f.chart.PenWidthPlot = c.penWidthPlot;
    f.chart.SetPenWidth(5);
    f.s->calls.clear();
    f.chart.DrawPointSymbol(2000, 1000, 0x111, 1, c.style);
    EXPECT_EQ(f.chart.CurrentPenWidth(), 5) << c.style;
    std::vector<std::string> ops;
    for (const auto& call : f.s->calls) ops.push_back(call.op);
    std::vector<std::string> want{"pen"};
    if (c.op) want.push_back(c.op);
    want.push_back("pen");
    EXPECT_EQ(ops, want) << c.style << " at " << c.penWidthPlot;
    EXPECT_EQ(f.s->calls.front().a[0], 1) << "drawn with the grid pen";
    if (!c.op) continue;
    const auto& d = f.s->calls[1];
    if (std::string(c.op) == "circle") {
      EXPECT_FLOAT_EQ(d.a[2], c.half) << c.style;
    } else {
      EXPECT_FLOAT_EQ(d.a[0], 2000 - c.half) << c.style;
      EXPECT_FLOAT_EQ(d.a[3], 1000 + c.half) << c.style;
    }
    if (c.style == 4) {
      EXPECT_EQ(d.a[4], 255);
    }
  }
}

TEST(ChartTrace, NonFiniteRecordsDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (int type : {0, 1, 2}) {
    PlotTypeChart f(type);
    f.plot->ShowPoints = true;
    f.plot->AddLine(nan, 1, 2, 3);
    f.plot->AddLine(1, inf, 2, 3);
    f.plot->AddLine(1, 2, 3, 4);
    f.chart.PlotAll();
    EXPECT_EQ(f.s->Of("line2").size(), 1u) << type;
    EXPECT_EQ(f.s->Of("circle").size(), 1u) << type;
  }
}

// Polar: angle unit 1 degree, 100 twips a value, centre (2000, 2000).
TEST(ChartTrace, PolarMapping) {
  PlotTypeChart f(1);
  f.plot->ShowPoints = true;
  f.plot->AddLine(0, 5, 90, 5);
  f.plot->AddLine(90, 5, 180, 2);
  f.chart.PlotAll();
  const Calls lines = f.s->Of("line2");
  ASSERT_EQ(lines.size(), 2u);
  ExpectLine(lines[0], 2500, 2000, 2000, 1500, "quarter turn");
  ExpectLine(lines[1], 2000, 1500, 1800, 2000, "half turn");
}

TEST(ChartTrace, PolarOffsetAndClockwise) {
  PlotTypeChart f(1);
  f.chart.SetAngleOffsetDegrees(90);
  f.chart.AngleSign = -1;
  f.plot->AddLine(0, 5, 90, 5);
  f.chart.PlotAll();
  // theta = -(a + 90 deg): 0 points straight down, 90 to the left.
  const Calls lines = f.s->Of("line2");
  ASSERT_EQ(lines.size(), 1u);
  ExpectLine(lines[0], 2000, 2500, 1500, 2000, "offset, clockwise");
}

TEST(ChartTrace, PolarBelowMinimumGoesToTheCentreWithoutMarks) {
  PlotTypeChart f(1);
  f.plot->ShowPoints = true;
  f.plot->ShowTicks = true;
  f.plot->TickStep = 1;
  f.plot->ShowLabels = true;
  f.plot->LabelStep = 1;
  f.plot->AddLine(0, 5, 90, -3, -1, std::string("x"));
  // Beyond the top of the window nothing limits the radius.
  f.plot->AddLine(0, 5, 0, 30, -1, std::string("y"));
  f.chart.PlotAll();
  const Calls lines = f.s->Of("line2");
  ASSERT_EQ(lines.size(), 2u);
  ExpectLine(lines[0], 2500, 2000, 2000, 2000, "limited");
  ExpectLine(lines[1], 2500, 2000, 5000, 2000, "beyond the outer circle");
  EXPECT_EQ(f.s->Of("circle").size(), 2u);  // symbol and tick of the second only
  ASSERT_EQ(f.s->Of("text").size(), 1u);
  EXPECT_EQ(f.s->Of("text")[0].text, "y");
}

TEST(ChartTrace, ThreeDimensionalTurnsByAxisAndView) {
  // Without a vertical axis the 3-D chart draws as the polar one.
  {
    PlotTypeChart f(3);
    f.chart.SetRotation(0.4, 0.3, 0.2);
    f.plot->VAxis = nullptr;
    f.plot->AddLine(0, 5, 90, 5);
    f.chart.PlotAll();
    const Calls lines = f.s->Of("line2");
    ASSERT_EQ(lines.size(), 1u);
    ExpectLine(lines[0], 2500, 2000, 2000, 1500, "no axis");
  }
  PlotTypeChart f(3);
  f.chart.SetRotation(0.4, 0.3, 0.2);
  f.plot->VAxis->Transform = std::make_shared<clsTransform3D>();
  f.plot->VAxis->Transform->SetRotation(0.1, 0, 0.5);
  f.plot->AddLine(0, 5, 90, 5);
  f.chart.PlotAll();
  // Rotated by the axis, then by the view; the depth dropped.
  auto turn = [&](double x, double y) {
    double z = 0;
    f.plot->VAxis->Transform->Transform(x, y, z);
    f.chart.ViewTransform().Transform(x, y, z);
    return std::pair{2000 + x, 2000 - y};
  };
  const auto [ax, ay] = turn(500, 0);
  const auto [bx, by] = turn(0, 500);
  const Calls lines = f.s->Of("line2");
  ASSERT_EQ(lines.size(), 1u);
  ExpectLine(lines[0], static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(bx), static_cast<float>(by),
             "turned");
  EXPECT_GT(std::hypot(ax - 2500, ay - 2000), 10);
}

// Smith: Zo 50, centre (2000, 2000), unit radius 1000.
TEST(ChartTrace, SmithPoints) {
  struct Case {
    const char* name;
    float r, x;
    double gx, gy;  // the reflection coefficient, imaginary part up
  };
  const Case cases[] = {
      {"matched", 50, 0, 0, 0},
      {"short", 0, 0, -1, 0},
      {"+j50 on the outer circle, above", 0, 50, 0, 1},
      {"-j50 on the outer circle, below", 0, -50, 0, -1},
      {"100 + j0", 100, 0, 1.0 / 3, 0},
      {"25 + j25", 25, 25, 0, 0},  // filled in below
  };
  for (const Case& c : cases) {
    PlotTypeChart f(2);
    f.plot->AddLine(50, 0, c.r, c.x);
    f.chart.PlotAll();
    double gx = c.gx, gy = c.gy;
    if (std::string(c.name) == "25 + j25") {
      const std::complex<double> z(0.5, 0.5), g = (z - 1.0) / (z + 1.0);
      gx = g.real();
      gy = g.imag();
    }
    const Calls lines = f.s->Of("line2");
    ASSERT_EQ(lines.size(), 1u) << c.name;
    ExpectLine(lines[0], 2000, 2000, static_cast<float>(2000 + 1000 * gx), static_cast<float>(2000 - 1000 * gy), c.name);
  }
}

TEST(ChartTrace, SmithPoleAndZeroReferenceAreSkipped) {
  PlotTypeChart f(2);
  f.plot->AddLine(50, 0, -50, 0);  // z = -1: the pole
  f.plot->AddLine(50, 0, 0, 50);
  f.chart.PlotAll();
  ASSERT_EQ(f.s->Of("line2").size(), 1u);
  ExpectLine(f.s->Of("line2")[0], 2000, 2000, 2000, 1000, "after the pole");

  PlotTypeChart g(2);
  g.plot->HReScale = 0;  // a reference impedance of 0 leaves the map undefined
  g.plot->AddLine(50, 0, 0, 50);
  EXPECT_NO_THROW(g.chart.PlotAll());
  EXPECT_TRUE(g.s->Of("line2").empty());
}

TEST(ChartTrace, DrawLineAppendsAndDrawsOnce) {
  RectChart f;
  f.chart.DrawLine(1, 1, 2, 2, f.plot);
  f.chart.DrawLine(2, 2, 3, 1, f.plot);
  EXPECT_EQ(f.plot->LineCount(), 2);
  const Calls lines = f.s->Of("line2");
  ASSERT_EQ(lines.size(), 2u);
  ExpectLine(lines[1], 1200, 1300, 1300, 1400, "second");
  EXPECT_EQ(lines[1].color, f.plot->Color);
}

namespace {
// Devices whose layer surfaces keep their calls, for the screen's own drawing (no DrawSurface).
struct CallDevices : LogDevices {
  std::map<int16_t, std::shared_ptr<CallSurface>> layers;
  std::shared_ptr<IPlotSurface> StartRecording(int16_t layer, int32_t, int32_t, float, float) override {
    return layers[layer] = std::make_shared<CallSurface>();
  }
};
}  // namespace

namespace {
// Distance from (x, y) to the segment a.
double ToSegment(const CallSurface::Call& a, double x, double y) {
  const double ax = a.a[0], ay = a.a[1], bx = a.a[2], by = a.a[3];
  const double vx = bx - ax, vy = by - ay, len2 = vx * vx + vy * vy;
  double t = len2 > 0 ? ((x - ax) * vx + (y - ay) * vy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (ax + t * vx), y - (ay + t * vy));
}

// A rectangular chart on the screen's layers (no external surface) with its trace on layer 1.
struct ScreenChart {
  PlainChildren kids;
  CallDevices devices;
  FixedMeasure measure;
  PlotChart chart{kids, &devices, &measure};
  clsPlot::Ptr p;
  ScreenChart() {
    chart.PenWidthGrid = 1;
    chart.PenWidthPlot = 2;
    chart.AddLayer();
    chart.GraphRect() = clsRectangle{1000, 1000, 500, 1000};
    chart.AddAxis("", 0, 10, 3, "X");
    chart.AddAxis("", 0, 10, 0, "Y");
    p = chart.AddPlot("X", "Y", "T", 0x0000C0, "T", 1);
    p->XMin = p->YMin = 0;
    p->XMax = p->YMax = 10;
    p->HScale = p->VScale = 100;  // a pixel (15 twips) is 0.15 units
  }
  Calls Lines() const { return devices.layers.at(1)->Of("line2"); }
};
}  // namespace

TEST(ChartTrace, OnScreenEndsNearTheLineAreHeldBack) {
  struct Case {
    const char* name;
    std::function<std::pair<float, float>(int)> point;  // record end i of 0 ... 2000
    size_t most;                                         // segments at most
  };
  const Case cases[] = {
      // 8.9 units (59 pixels) in segments of 4 pixels at most.
      {"straight", [](int i) { return std::pair{1 + 0.004f * i, 1 + 0.002f * i}; }, 17},
      {"circle", [](int i) {
         const double a = i * 6.28318530717958 / 2000;
         return std::pair{static_cast<float>(5 + 4 * std::cos(a)), static_cast<float>(5 + 4 * std::sin(a))};
       }, 420},
      // A zigzag of 3 pixels every 4 records: every corner stays.
      {"zigzag", [](int i) { return std::pair{1 + 0.004f * i, (i / 4) % 2 ? 1.45f : 1.0f}; }, 2000},
      // Out along a line and back: the tip stays.
      {"spike", [](int i) {
         const int k = i <= 1000 ? i : 2000 - i;
         return std::pair{1 + 0.006f * k, 1 + 0.006f * k};
       }, 34},
  };
  for (const Case& c : cases) {
    ScreenChart f;
    auto [x0, y0] = c.point(0);
    f.p->AddLine(x0, y0, x0, y0);
    for (int i = 1; i <= 2000; ++i) {
      auto [x, y] = c.point(i);
      f.p->AddPoint(x, y);
    }
    f.chart.PlotAll();
    const Calls lines = f.Lines();
    ASSERT_FALSE(lines.empty()) << c.name;
    EXPECT_LE(lines.size(), c.most) << c.name;
    for (size_t i = 1; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].a[0], lines[i - 1].a[2]) << c.name << " " << i;
      EXPECT_EQ(lines[i].a[1], lines[i - 1].a[3]) << c.name << " " << i;
    }
    // Every end within half a pixel of what is drawn; the first start and the last end exact.
    double worst = 0;
    for (const LineRecord& r : f.p->Records()) {
      const double x = 1000 + 100.0 * r.X2, y = 1500 - 100.0 * r.Y2;
      double nearest = 1e9;
      for (const auto& l : lines) nearest = std::min(nearest, ToSegment(l, x, y));
      worst = std::max(worst, nearest);
    }
    EXPECT_LE(worst, 0.5 * 15) << c.name;
    const LineRecord& last = f.p->Records().back();
    EXPECT_NEAR(lines.back().a[2], 1000 + 100.0 * last.X2, 0.01) << c.name;
    EXPECT_NEAR(lines.back().a[3], 1500 - 100.0 * last.Y2, 0.01) << c.name;
    EXPECT_NEAR(lines.front().a[0], 1000 + 100.0 * x0, 0.01) << c.name;
  }
}

TEST(ChartTrace, OnScreenRecordsWithMarksAreNotHeldBack) {
  ScreenChart f;
  f.p->AddLine(1, 1, 1.01f, 1);
  for (int i = 2; i <= 100; ++i) f.p->AddPoint(1 + 0.01f * static_cast<float>(i), 1);
  f.p->ShowPoints = true;
  f.chart.PlotAll();
  EXPECT_EQ(f.Lines().size(), static_cast<size_t>(f.p->LineCount()));
  // A record of its own colour or pen width breaks the run there.
  ScreenChart g;
  g.p->AddLine(1, 1, 1.01f, 1);
  for (int i = 2; i <= 100; ++i) g.p->AddPoint(1 + 0.01f * static_cast<float>(i), 1, i == 50 ? 0x00FF00 : -1);
  g.chart.PlotAll();
  const Calls lines = g.Lines();
  // The first record, the run to record 49, record 50 alone, record 51 (after the other colour)
  // and the run to the end.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2].color, 0x00FF00);
  EXPECT_NEAR(lines[2].a[0], 1000 + 100 * (1 + 0.01 * 49), 0.01);
  EXPECT_NEAR(lines[2].a[2], 1000 + 100 * (1 + 0.01 * 50), 0.01);
  EXPECT_EQ(lines[3].color, g.p->Color);
}
