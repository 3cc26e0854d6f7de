// Marker symbols, read-out texts and boxes, and the order of the plot layers' redraw.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Error.h"
#include "tests/plot/ChartPlotSupport.h"
#include "tests/plot/PlotTestSupport.h"

namespace {

// Character width and line height of the fixed measure; the expected box sizes below are built
// from them.
constexpr double CW = FixedMeasure::kCharWidth, LH = FixedMeasure::kLineHeight;
using Calls = std::vector<CallSurface::Call>;

// True when s ends with end; an end longer than s gives false before compare could run past the
// start.
bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// AddMarker leaves markers invalid, and invalid markers get neither symbol nor read-out (see
// SymbolsByStyle), so most tests mark them valid.
clsPlotMarker::Ptr ValidMarker(clsPlot& p, double pVal, double x, double y, int32_t style = 1) {
  auto m = p.AddMarker(pVal, x, y, style);
  m->Valid = true;
  return m;
}

}  // namespace

TEST(ChartReadout, SmithTextWithSignAndSeparator) {
  struct Case {
    const char* separator;
    double y;
    const char* end;
  };
  // The values read as x ± jy with two decimals and the sign set apart: -12.5 reads "- j12.50", 0
  // reads "+ j0.00" and 7.126 rounds to "j7.13"; the decimal separator follows the scoped setting.
  const Case cases[] = {{".", -12.5, ": 50.00 - j12.50"}, {",", -12.5, ": 50,00 - j12,50"}, {".", 0, ": 50.00 + j0.00"},
                        {".", 7.126, ": 50.00 + j7.13"}};
  for (const Case& c : cases) {
    ScopedDecimalSeparator sep(c.separator);
    PlotTypeChart f(2);
    auto m = ValidMarker(*f.plot, 1e6, 50, c.y);
    f.chart.LayoutReadouts();
    EXPECT_EQ(m->ReadoutText, "1");
    EXPECT_TRUE(EndsWith(m->ReadoutText2, c.end)) << m->ReadoutText2;
    // The parameter leads, formatted by the horizontal axis.
    EXPECT_EQ(m->ReadoutText2, f.plot->FormatHValue(1e6, 10) + f.plot->HDimension() + c.end);
  }
}

TEST(ChartReadout, TextsPerChartType) {
  {
    PlotTypeChart f(0);
    f.plot->HAxis->SetDimension("Hz");
    f.plot->VAxis->SetDimension("dB");
    auto m = ValidMarker(*f.plot, 3, 3, -2.5);
    f.chart.LayoutReadouts();
    // A rectangular read-out joins the horizontal value and its unit, ": ", then the vertical
    // value and its unit.
    EXPECT_EQ(m->ReadoutText2, f.plot->FormatHValue(3, 10) + "Hz: " + f.plot->FormatVValue(-2.5, 1000) + "dB");
  }
  for (int type : {1, 3}) {
    PlotTypeChart f(type);
    auto m = ValidMarker(*f.plot, 7e6, 45.678, 0.5);
    // For types 1 and 3 a parametric trace ends with x and y at two decimals separated by " / ",
    // while a plain one shows only the two axis-formatted values, without units.
    f.plot->Parametric = true;
    f.chart.LayoutReadouts();
    EXPECT_TRUE(EndsWith(m->ReadoutText2, ": 45.68 / 0.50")) << m->ReadoutText2;
    f.plot->Parametric = false;
    f.chart.LayoutReadouts();
    EXPECT_EQ(m->ReadoutText2, f.plot->FormatHValue(45.678, 10) + ": " + f.plot->FormatVValue(0.5, 1000));
  }
  PlotTypeChart f(0);
  auto gone = f.plot->AddMarker(1, 1, 1, 1);  // no record holds it
  f.chart.LayoutReadouts();
  EXPECT_EQ(gone->ReadoutText2, "---");
}

TEST(ChartReadout, ColumnOfBoxesAtTheTopRight) {
  PlotTypeChart f(0);
  f.chart.SetMarkerFontSize(1);
  auto second = f.AddPlot("U", 0x00C000);
  auto hidden = f.AddPlot("H", 0xC0C000);
  hidden->Visible = false;
  // Markers of the visible traces stack down one column, trace by trace and in the order they were
  // added.
  auto a1 = ValidMarker(*f.plot, 1, 1, 1), a2 = ValidMarker(*f.plot, 2, 2, 2);
  auto b1 = ValidMarker(*second, 3, 3, 3), b2 = ValidMarker(*second, 4, 4, 4);
  // The hidden trace's long text sets the column's width; its box stays where it was.
  auto h1 = hidden->AddMarker(5, 5, 5, 1);
  h1->Valid = true;
  h1->ReadoutLeft = 7;
  hidden->HAxis = nullptr;  // general number texts, longer than any other
  hidden->VAxis = nullptr;
  h1->XVal = 123456.789;
  h1->YVal = 1.23456789012345e-7;
  f.chart.LayoutReadouts();
  const double widest = h1->ReadoutWidth;
  // A box is 1.7 character widths for the tag plus one character width for each character of
  // ReadoutText2.
  EXPECT_DOUBLE_EQ(widest, CW * 1.7 + CW * static_cast<double>(h1->ReadoutText2.size()));
  // The column's right edge is 15 in from 1000 + 1000, so every box shares the widest box's width;
  // the first box's top is 500 + 15 and each further box is one line height lower.
  const double left = 1000 + 1000 - 15 - widest;
  double top = 500 + 15;
  for (auto m : {a1, a2, b1, b2}) {
    EXPECT_FLOAT_EQ(m->ReadoutLeft, static_cast<float>(left));
    EXPECT_FLOAT_EQ(m->ReadoutLeft2, static_cast<float>(left + CW * 1.7));
    EXPECT_FLOAT_EQ(m->ReadoutTop, static_cast<float>(top));
    EXPECT_FLOAT_EQ(m->ReadoutHeight, static_cast<float>(LH));
    top += LH;
  }
  // The hidden trace's marker is measured but not placed, so its ReadoutLeft stays at 7.
  EXPECT_EQ(h1->ReadoutLeft, 7);

  // Twice the font: twice the boxes, the column further left by the growth.
  f.chart.SetMarkerFontSize(2);
  f.chart.LayoutReadouts();
  EXPECT_FLOAT_EQ(h1->ReadoutWidth, static_cast<float>(2 * widest));
  EXPECT_FLOAT_EQ(a1->ReadoutLeft, static_cast<float>(left - widest));
  // The second box is 515 plus one doubled line height.
  EXPECT_FLOAT_EQ(a2->ReadoutTop, static_cast<float>(515 + 2 * LH));
}

TEST(ChartReadout, OtherChartTypesUseTheInnerArea) {
  PlotTypeChart f(2);
  f.chart.SetMarkerFontSize(1);
  // On a type-2 chart the boxes are placed in InnerRect: the box ends 150 in from 100 + 5000 and
  // its top is 245.
  f.chart.InnerRect() = clsRectangle{100, 5000, 200, 4000};
  auto m = ValidMarker(*f.plot, 1, 50, 0);
  f.chart.LayoutReadouts();
  EXPECT_FLOAT_EQ(m->ReadoutLeft, static_cast<float>(100 + 5000 - 150 - m->ReadoutWidth));
  EXPECT_FLOAT_EQ(m->ReadoutTop, 245);
}

TEST(ChartReadout, BackgroundOpacityTagAndTexts) {
  struct Case {
    double transparency;
    bool transparant;
    int background;  // -1: none
  };
  // Opacity falls as transparency rises: 0 gives 255, 35 gives 255 × 0.65 = 165.75, rounded to
  // 166, and 100 or more gives 0. A Transparant marker draws no background box, only its tag.
  const Case cases[] = {{0, false, 255}, {35, false, 166}, {100, false, 0}, {200, false, 0}, {35, true, -1}};
  for (const Case& c : cases) {
    PlotTypeChart f(0, 100, true);
    f.chart.SetMarkerFontSize(2);
    f.chart.SetMarkerTransparency(c.transparency);
    auto m = ValidMarker(*f.plot, 1, 1, 1);
    m->Transparant = c.transparant;
    f.chart.LayoutReadouts();
    f.s->calls.clear();
    f.chart.DrawReadout(*f.plot, *m);
    const Calls fills = f.s->Of("fill");
    // The background fill, when there is one, comes before the tag fill, so the tag is always the
    // last fill.
    ASSERT_EQ(fills.size(), c.background < 0 ? 1u : 2u) << c.transparency;
    if (c.background >= 0) {
      EXPECT_EQ(fills[0].color, f.chart.ColorBackground());
      EXPECT_EQ(fills[0].a[4], c.background) << c.transparency;
      EXPECT_FLOAT_EQ(fills[0].a[2], m->ReadoutLeft + m->ReadoutWidth);
    }
    const auto& tag = fills.back();
    EXPECT_EQ(tag.color, f.plot->Color);
    EXPECT_FLOAT_EQ(tag.a[1], m->ReadoutTop + 15);
    // The tag is 1.4 characters wide times the marker font size of 2, inset 15 from the box's top
    // and 30 from its bottom.
    EXPECT_FLOAT_EQ(tag.a[2], static_cast<float>(m->ReadoutLeft + CW * 1.4 * 2));
    EXPECT_FLOAT_EQ(tag.a[3], m->ReadoutTop + m->ReadoutHeight - 30);
    const Calls texts = f.s->Of("text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "1");
    EXPECT_TRUE(texts[0].bold);
    EXPECT_EQ(texts[0].color, f.chart.ColorBackground());
    // The tag text is bold, in the background colour, at twice the chart font; the value text
    // starts at ReadoutLeft2 in the axis-value colour.
    EXPECT_FLOAT_EQ(texts[0].size, f.chart.Font().Size * 2);
    EXPECT_EQ(texts[1].text, m->ReadoutText2);
    EXPECT_FALSE(texts[1].bold);
    EXPECT_EQ(texts[1].color, f.chart.ColorAxisValue());
    EXPECT_FLOAT_EQ(texts[1].a[0], m->ReadoutLeft2);
  }
}

TEST(ChartMarker, SymbolsByStyle) {
  PlotTypeChart f(0, 100, true);
  f.plot->TextHeight = 13;
  // The point (4, 3) is at (1400, 1200).
  auto symbol = [&](int32_t style) {
    auto m = ValidMarker(*f.plot, 1, 4, 3, style);
    m->Color = 0x42;  // a marker's own colour gives way to its trace's at the layout
    f.chart.LayoutReadouts();
    f.s->calls.clear();
    f.chart.DrawMarkerSymbol(*f.plot, *m);
    return f.s->calls;
  };
  Calls c1 = symbol(1);
  ASSERT_EQ(c1.size(), 1u);
  EXPECT_EQ(c1[0].op, "circle");
  EXPECT_EQ(c1[0].a, (std::vector<float>{1400, 1200, 30}));  // 4 pixels wide: radius 2
  EXPECT_EQ(c1[0].color, f.plot->Color);
  // Style 3 draws the same circle as style 1.
  Calls c3 = symbol(3);
  ASSERT_EQ(c3.size(), 1u);
  EXPECT_EQ(c3[0].a, c1[0].a);
  Calls c2 = symbol(2);
  ASSERT_EQ(c2.size(), 1u);
  EXPECT_EQ(c2[0].op, "box");
  // Styles 2 and 4 draw an 8-pixel square, 120 units at 15 per pixel, so 1400 ± 60 and 1200 ± 60;
  // style 2 is an outline and style 4 an opaque fill.
  EXPECT_EQ(c2[0].a, (std::vector<float>{1340, 1140, 1460, 1260}));  // 8 pixels
  Calls c4 = symbol(4);
  ASSERT_EQ(c4.size(), 1u);
  EXPECT_EQ(c4[0].op, "fill");
  EXPECT_EQ(c4[0].a, (std::vector<float>{1340, 1140, 1460, 1260, 255}));

  // A flag: 6 wide, 13 + 6 high; a 6-pixel triangle under a box 8 wide and 11 high.
  Calls c5 = symbol(5);
  ASSERT_EQ(c5.size(), 5u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c5[static_cast<size_t>(i)].op, "line2");
    EXPECT_EQ(c5[static_cast<size_t>(i)].color, f.chart.ColorAxisTitle());
  }
  // The triangle runs from the point to 45 on either side and 90 above (3 and 6 pixels), drawn in
  // the axis-title colour.
  EXPECT_EQ(c5[0].a, (std::vector<float>{1400, 1200, 1355, 1110}));
  EXPECT_EQ(c5[1].a, (std::vector<float>{1400, 1200, 1445, 1110}));
  EXPECT_EQ(c5[2].a, (std::vector<float>{1355, 1110, 1445, 1110}));
  EXPECT_EQ(c5[3].op, "fill");
  EXPECT_EQ(c5[3].color, f.plot->Color);
  // The box sits on the triangle's top edge: its top 930 is 180 above 1110, it is 120 wide, and it
  // is 195 - 30 tall, 195 being the text height of 13 × 15; it is filled in the trace colour.
  EXPECT_EQ(c5[3].a, (std::vector<float>{1355, 930, 1355 + 120, 930 + 195 - 30, 255}));
  EXPECT_EQ(c5[4].op, "text");
  EXPECT_TRUE(c5[4].bold);
  EXPECT_EQ(c5[4].color, f.chart.ColorBackground());
  EXPECT_EQ(c5[4].a, (std::vector<float>{1355, 915}));
  EXPECT_EQ(c5[4].text, "5");
  EXPECT_FLOAT_EQ(c5[4].size, f.chart.Font().Size);
  // Style 6 draws the same flag as style 5.
  Calls c6 = symbol(6);
  ASSERT_EQ(c6.size(), c5.size());
  for (size_t i = 0; i < c6.size(); ++i) EXPECT_EQ(c6[i].a, c5[i].a);

  // Style 7 draws nothing, and neither does a marker left invalid.
  EXPECT_TRUE(symbol(7).empty());
  auto invalid = f.plot->AddMarker(1, 4, 3, 1);
  f.s->calls.clear();
  f.chart.DrawMarkerSymbol(*f.plot, *invalid);
  EXPECT_TRUE(f.s->calls.empty());
}

TEST(ChartMarker, MarkerAtTheSmithPoleShowsNoSymbol) {
  PlotTypeChart f(2);
  // Only the marker at 50 gets a circle, centred at 2000; the one at -50 gets none, yet both get
  // read-outs.
  ValidMarker(*f.plot, 1, -50, 0);
  ValidMarker(*f.plot, 2, 50, 0);
  EXPECT_NO_THROW(f.chart.PlotAll());
  const Calls circles = f.s->Of("circle");
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0].a[0], 2000);
  EXPECT_EQ(f.s->Of("text").size(), 4u);  // both read-outs
}

// ---- the redraw ----

TEST(ChartRedraw, PlotAllOrder) {
  PlotTypeChart f(0);
  f.plot->ShowPoints = false;
  f.plot->AddLine(1, 1, 2, 2);
  f.plot->AddPoint(3, 3);
  auto m = ValidMarker(*f.plot, 1, 2, 2);
  auto second = f.AddPlot("U", 0x00C000);
  second->PenWidth = 3;
  second->AddLine(5, 5, 6, 6);
  ValidMarker(*second, 1, 6, 6);
  f.chart.PlotAll();
  std::vector<std::string> ops;
  for (const auto& c : f.s->calls) {
    std::string op = c.op;
    // Pens are told apart by their width, and repeated calls fold into one entry, except segments,
    // so each segment still counts.
    if (op == "pen") op += " " + std::to_string(static_cast<int>(c.a[0]));
    if (ops.empty() || ops.back() != op || op == "line2") ops.push_back(op);
  }
  // Chart pen, trace 1 (pen 2, two segments, level symbol with the grid pen), trace 2 (its own
  // pen 3), the grid pen, both marker symbols, then both read-outs (background, tag, two texts).
  const std::vector<std::string> want{
      "pen 2", "line2", "line2", "pen 1", "fill", "pen 2", "pen 3", "line2", "pen 1", "fill", "pen 3", "pen 1",
      "circle", "fill", "text", "fill", "text"};
  EXPECT_EQ(ops, want);
  EXPECT_EQ(m->Color, f.plot->Color);
}

TEST(ChartRedraw, RectWithoutVerticalAxisRaises) {
  PlotTypeChart f(0);
  f.plot->AddLine(1, 1, 2, 2);
  // The level symbol needs the vertical axis; PlotAll does not catch the ObjectNotSet error, so it
  // reaches the caller.
  f.plot->VAxis = nullptr;
  try {
    f.chart.PlotAll();
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, RtErr::ObjectNotSet);
  }
  // The segment was drawn before the level symbol failed.
  EXPECT_EQ(f.s->Of("line2").size(), 1u);
}

TEST(ChartRedraw, LevelSymbolsLeftAndRight) {
  PlotTypeChart f(0);
  // A third axis keyed R; a trace on it gets its level symbol at the right edge.
  f.chart.AddAxis("", 0, 10, 1, "R");
  auto right = f.AddPlot("RP", 0x00C000, "R");
  for (auto& p : {f.plot, right}) {
    p->AddLine(1, 2, 3, 4);
    p->AddPoint(5, 6);
  }
  f.chart.PlotAll();
  const Calls fills = f.s->Of("fill");
  ASSERT_EQ(fills.size(), 2u);
  // Left: the first point's height (y 2 -> 1300) at the left edge; right: the last (6 -> 900).
  EXPECT_EQ(fills[0].a, (std::vector<float>{940, 1240, 1060, 1360, 255}));
  EXPECT_EQ(fills[0].color, f.plot->Color);
  EXPECT_EQ(fills[1].a, (std::vector<float>{1940, 840, 2060, 960, 255}));
  EXPECT_EQ(fills[1].color, right->Color);
}

TEST(ChartRedraw, HiddenPlotDrawsOnlyItsThreeDimensionalAxis) {
  PlotTypeChart f(3);
  // When the trace is hidden, type 3 still draws its axis as plain line calls but no segments,
  // symbols, fills or read-out text.
  f.plot->VAxis->CurrentScale = 100;
  f.plot->AddLine(0, 5, 90, 5);
  ValidMarker(*f.plot, 1, 0, 5);
  f.plot->Visible = false;
  f.chart.PlotAll();
  EXPECT_TRUE(f.s->Of("line2").empty());
  EXPECT_TRUE(f.s->Of("circle").empty());
  EXPECT_TRUE(f.s->Of("fill").empty());
  EXPECT_FALSE(f.s->Of("line").empty());  // the axis
  for (const auto& t : f.s->Of("text")) EXPECT_NE(t.text, "1");
}

TEST(ChartRedraw, EmptyPlotsDrawNothing) {
  // With no lines, points or markers, no segments and no level symbols are drawn.
  for (int type : {0, 1, 2}) {
    PlotTypeChart f(type);
    f.chart.PlotAll();
    EXPECT_TRUE(f.s->Of("line2").empty()) << type;
    EXPECT_TRUE(f.s->Of("fill").empty()) << type;
  }
}

namespace {
// A chart on logging devices with three layers and a trace on each.
struct LayeredChart : ChartFixture {
  // One trace per layer, each holding one segment.
  std::vector<clsPlot::Ptr> plots;
  LayeredChart() {
    chart.PenWidthGrid = 1;
    chart.PenWidthPlot = 2;
    chart.AddLayer();
    chart.AddLayer();
    chart.AddLayer();
    chart.GraphRect() = clsRectangle{1000, 1000, 500, 1000};
    chart.AddAxis("", 0, 10, 3, "X");
    chart.AddAxis("", 0, 10, 0, "Y");
    for (int16_t l = 1; l <= 3; ++l) {
      auto p = chart.AddPlot("X", "Y", "T", 0x10 * l, "T" + std::to_string(l), l);
      p->XMin = p->YMin = 0;
      p->XMax = p->YMax = 10;
      p->HScale = p->VScale = 100;
      p->AddLine(1, 1, 2, 2);
      plots.push_back(p);
    }
    // The log is cleared after setup, so the tests count only their own calls.
    devices.log.clear();
  }
  // How many log entries are exactly entry.
  size_t Count(const std::string& entry) const {
    return static_cast<size_t>(std::count(devices.log.begin(), devices.log.end(), entry));
  }
};
}  // namespace

TEST(ChartRedraw, PlotLayerRedrawsOneLayerOnly) {
  LayeredChart f;
  // Only layer 2 is recorded and drawn, and the refresh comes last.
  f.chart.PlotLayer(2);
  EXPECT_EQ(f.Count("record 2"), 1u);
  EXPECT_EQ(f.Count("record 1"), 0u);
  EXPECT_EQ(f.Count("record 3"), 0u);
  EXPECT_EQ(f.Count("L2 line2 1"), 0u);
  EXPECT_EQ(f.Count("L2 line2 2"), 1u);
  EXPECT_EQ(f.Count("L1 line2 1"), 0u);
  EXPECT_EQ(f.Count("L3 line2 3"), 0u);
  EXPECT_EQ(f.devices.log.back(), "refresh");

  f.devices.log.clear();
  f.chart.PlotAll();
  for (int l = 1; l <= 3; ++l) {
    EXPECT_EQ(f.Count("record " + std::to_string(l)), 1u) << l;
    EXPECT_EQ(f.Count("L" + std::to_string(l) + " line2 " + std::to_string(l)), 1u) << l;
  }
  // Every layer begun before any is drawn, and the update counter is not consulted.
  const auto firstLine = std::find(f.devices.log.begin(), f.devices.log.end(), "L1 line2 1");
  const auto lastRecord = std::find(f.devices.log.begin(), f.devices.log.end(), "record 3");
  EXPECT_LT(lastRecord, firstLine);
  f.devices.log.clear();
  f.chart.IncUpdating();
  f.chart.PlotAll();
  EXPECT_EQ(f.Count("L3 line2 3"), 1u);
}

TEST(ChartRedraw, LayersFinishedInARowComposeOnce) {
  LayeredChart f;
  f.chart.PlotAll();
  // Three layers finished, three refreshes, one picture composed.
  EXPECT_EQ(f.Count("compose 3"), 1u);
  EXPECT_EQ(f.Count("refresh"), 3u);
  f.devices.log.clear();
  // Finishing a layer with nothing drawn since the last compose refreshes without composing.
  f.chart.FinishLayer(1);
  EXPECT_EQ(f.Count("compose 3"), 0u);
  EXPECT_EQ(f.Count("refresh"), 1u);
  // Anything drawn in between is composed.
  f.chart.PutLine(0, 0, 0, 10, 10, 0);
  f.chart.FinishLayer(0);
  EXPECT_EQ(f.Count("compose 3"), 1u);
  f.devices.log.clear();
  // Redrawing one layer composes the picture again.
  f.chart.PlotLayer(2);
  EXPECT_EQ(f.Count("compose 3"), 1u);
}
