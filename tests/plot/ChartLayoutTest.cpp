/*
 * Checks LayoutChart and the title, toolbar and legend code of PlotChart against exact twip
 * positions. ChartFixture's children record each part's place and visibility in kids.places and
 * kids.shown, and its measurer has fixed character width CW and line height CH, so every expected
 * size is a multiple of those or of 15-twip pixels. LayoutFixture turns title and legend off and
 * sets a 6000 by 4000 control, leaving bars, toolbar, axes and graph area to be placed. Drawing
 * tests swap in a CallSurface and read back its fill and text calls.
 */
#include <gtest/gtest.h>

#include "platform/PropertyBag.h"
#include "tests/plot/ChartTestSupport.h"

namespace {

// CW and CH are the measurer's fixed character width and line height; the expected sizes below are
// built from them.
constexpr double CW = FixedMeasure::kCharWidth, CH = FixedMeasure::kLineHeight;

void ExpectPlace(const PartPlace& p, double l, double t, double w, double h, const char* what) {
  EXPECT_DOUBLE_EQ(p.Left, l) << what;
  EXPECT_DOUBLE_EQ(p.Top, t) << what;
  EXPECT_DOUBLE_EQ(p.Width, w) << what;
  EXPECT_DOUBLE_EQ(p.Height, h) << what;
}

// Title and legend are off so only the parts under test take room; sizes are in twips.
struct LayoutFixture : ChartFixture {
  LayoutFixture(double w = 6000, double h = 4000) {
    chart.ShowTitle = false;
    chart.ShowLegend = false;
    chart.SetControlSize(w, h);
  }
};

}  // namespace

TEST(ChartLayout, MeasuresDigitsLinesAndPixels) {
  LayoutFixture f;
  f.chart.LayoutChart();
  EXPECT_DOUBLE_EQ(f.chart.CharWidth, CW);
  EXPECT_DOUBLE_EQ(f.chart.CharHeight, CH);
  EXPECT_DOUBLE_EQ(f.chart.PixelWidth, 15);
  // PixelWidth is 1440 over the DPI: 15 at the default, 7.5 at 192.
  f.chart.DpiX = 192;
  f.chart.LayoutChart();
  EXPECT_DOUBLE_EQ(f.chart.PixelWidth, 7.5);
}

TEST(ChartLayout, BarsAlongTheBottomAndRight) {
  LayoutFixture f;
  f.chart.LayoutChart();
  auto& k = f.kids;
  // Bars are 255 thick, the zoom bar 900 long and the label 450: the horizontal scroll gets 6000 -
  // 255 - 900 - 450 = 4395, then label and zoom follow it up to x 5745.
  ExpectPlace(k.places[PlotPart::HScroll], 0, 3745, 6000 - 255 - 900 - 450, 255, "h scroll");
  ExpectPlace(k.places[PlotPart::HLabel], 4395, 3745, 450, 255, "h label");
  ExpectPlace(k.places[PlotPart::HZoom], 4845, 3745, 900, 255, "h zoom ends at the bar column");
  // The vertical column mirrors this: zoom 2845 to 3745, label 2590 to 2845, scroll 0 to 2590, and
  // the 255 square corner sits at (5745, 3745).
  ExpectPlace(k.places[PlotPart::VZoom], 5745, 2845, 255, 900, "v zoom ends at the bar row");
  ExpectPlace(k.places[PlotPart::VLabel], 5745, 2590, 255, 255, "v label above the zoom bar");
  ExpectPlace(k.places[PlotPart::VScroll], 5745, 0, 255, 2590, "v scroll down to the label");
  ExpectPlace(k.places[PlotPart::ClearScrolling], 5745, 3745, 255, 255, "corner");
  for (auto part : {PlotPart::HScroll, PlotPart::HZoom, PlotPart::HLabel, PlotPart::VScroll, PlotPart::VZoom,
                    PlotPart::VLabel, PlotPart::ClearScrolling})
    EXPECT_TRUE(k.shown[part]);
  // The chart keeps what the bars leave: 6000 - 255 by 4000 - 255.
  EXPECT_FLOAT_EQ(f.chart.ChartRect().Width, 5745);
  EXPECT_FLOAT_EQ(f.chart.ChartRect().Height, 3745);
}

TEST(ChartLayout, HiddenBarsAndZoomBars) {
  LayoutFixture f;
  f.chart.ShowHScrollbar = false;  // the zoom bar goes with it
  f.chart.ShowVZoombar = false;
  f.chart.LayoutChart();
  auto& k = f.kids;
  // Hiding the horizontal scroll bar also hides its zoom bar, label and corner and frees the
  // bottom 255 twips, so the vertical scroll runs the full 4000.
  EXPECT_EQ(f.chart.HBarHeight, 0);
  EXPECT_FALSE(k.shown[PlotPart::HScroll]);
  EXPECT_FALSE(k.shown[PlotPart::HZoom]);
  EXPECT_FALSE(k.shown[PlotPart::HLabel]);
  EXPECT_FALSE(k.shown[PlotPart::ClearScrolling]);
  EXPECT_FALSE(k.shown[PlotPart::VZoom]);
  EXPECT_TRUE(k.shown[PlotPart::VScroll]);
  ExpectPlace(k.places[PlotPart::VScroll], 5745, 0, 255, 4000, "v scroll the whole height");
  EXPECT_FLOAT_EQ(f.chart.ChartRect().Height, 4000);
}

TEST(ChartLayout, ControlSmallerThanItsBars) {
  LayoutFixture f(600, 200);
  f.chart.LayoutChart();
  auto& k = f.kids;
  // 600 - 255 - 900 - 450 is negative: the scroll bar keeps its designed place, but shows.
  ExpectPlace(k.places[PlotPart::HScroll], 0, 0, 3000, 255, "h scroll kept");
  EXPECT_TRUE(k.shown[PlotPart::HScroll]);
  // Width is 600 - 255 = 345; height 200 - 255 is negative and is held at 1, and the graph keeps
  // at least one twip each way at a non-negative origin.
  EXPECT_FLOAT_EQ(f.chart.ChartRect().Width, 345);
  EXPECT_FLOAT_EQ(f.chart.ChartRect().Height, 1);
  EXPECT_GE(f.chart.GraphRect().Width, 1);
  EXPECT_GE(f.chart.GraphRect().Height, 1);
  EXPECT_GE(f.chart.GraphRect().Left, 0);
  EXPECT_GE(f.chart.GraphRect().Top, 0);
}

TEST(ChartLayout, EmptyBoxes) {
  struct Case {
    int32_t legend, toolbar;
    double lw, lh, tw, th;
    int32_t lcode, tcode;
  };
  // Values 0 and 1 give a 6 CW wide legend and a 540 by 60 toolbar, 2 and 3 a 2 CW legend and a 60
  // by 300 toolbar; the align codes are compared as given.
  const Case cases[] = {{0, 0, 6 * CW, CH, 540, 60, 13, 9},
                        {1, 1, 6 * CW, CH, 540, 60, 15, 11},
                        {2, 2, 2 * CW, CH, 60, 300, 6, 7},
                        {3, 3, 2 * CW, CH, 60, 300, 14, 15}};
  for (const Case& c : cases) {
    LayoutFixture f;
    f.chart.ShowLegend = true;
    f.chart.ShowToolbar = true;
    f.chart.LegendOrientation = c.legend;
    f.chart.ToolbarPosition = c.toolbar;
    f.chart.LayoutChart();
    EXPECT_FLOAT_EQ(f.chart.LegendRect().Width, static_cast<float>(c.lw)) << c.legend;
    EXPECT_FLOAT_EQ(f.chart.LegendRect().Height, static_cast<float>(c.lh)) << c.legend;
    EXPECT_FLOAT_EQ(f.chart.ToolbarRect().Width, static_cast<float>(c.tw)) << c.toolbar;
    EXPECT_FLOAT_EQ(f.chart.ToolbarRect().Height, static_cast<float>(c.th)) << c.toolbar;
    EXPECT_EQ(f.chart.LegendAlign(), c.lcode);
    EXPECT_EQ(f.chart.ToolbarAlign(), c.tcode);
  }
}

TEST(ChartLayout, ToolbarColumnsOnWholePixels) {
  LayoutFixture f;
  f.chart.ShowToolbar = true;
  f.chart.AddButton("A", "a", 0);
  f.chart.AddButton("B", "b", 0);
  f.chart.ToolbarPosition = 0;
  f.chart.LayoutChart();
  // (3745 - 540) / 2 = 1602.5, down to 1590.
  EXPECT_FLOAT_EQ(f.chart.ToolbarRect().Top, 1590);
  EXPECT_FLOAT_EQ(f.chart.ToolbarRect().Left, 0);
  f.chart.ToolbarPosition = 1;
  f.chart.LayoutChart();
  EXPECT_FLOAT_EQ(f.chart.ToolbarRect().Top, 3195);  // 3745 - 540 = 3205, down to 3195
  EXPECT_FLOAT_EQ(f.chart.ToolbarRect().Left, 5745 - 540);
  // A toolbar at the left takes its width from the rectangular graph.
  EXPECT_FLOAT_EQ(f.chart.AxesRect().Left, 0);
  f.chart.ToolbarPosition = 0;
  f.chart.LayoutChart();
  // At position 0 the axes start after the toolbar's 540 twips; at position 1 it sits at the right
  // edge, 5745 - 540, and the axes start at 0.
  EXPECT_FLOAT_EQ(f.chart.AxesRect().Left, 540);
}

TEST(ChartLayout, RoomAroundTheGraphWithoutAxes) {
  struct Case {
    int32_t type;
    double l, t, r, b;
  };
  // Without axes the graph keeps CW at each side; type 0 and unknown type 7 leave half a line
  // above and a quarter below, types 1 and 3 leave 1.2 lines and type 2 one line each way.
  const Case cases[] = {{0, CW, 0.5 * CH, CW, 0.25 * CH},
                        {1, CW, 1.2 * CH, CW, 1.2 * CH},
                        {3, CW, 1.2 * CH, CW, 1.2 * CH},
                        {2, CW, CH, CW, CH},
                        {7, CW, 0.5 * CH, CW, 0.25 * CH}};
  for (const Case& c : cases) {
    LayoutFixture f;
    f.chart.SetPlotType(c.type);
    f.chart.LayoutChart();
    const clsRectangle& g = f.chart.GraphRect();
    EXPECT_FLOAT_EQ(g.Left, static_cast<float>(c.l)) << c.type;
    EXPECT_FLOAT_EQ(g.Top, static_cast<float>(c.t)) << c.type;
    EXPECT_FLOAT_EQ(g.Width, static_cast<float>(5745 - c.l - c.r)) << c.type;
    EXPECT_FLOAT_EQ(g.Height, static_cast<float>(3745 - c.t - c.b)) << c.type;
    // Radius is half the graph height and CenterX its middle, for every type.
    EXPECT_DOUBLE_EQ(f.chart.Radius, g.Height / 2.0) << c.type;
    EXPECT_DOUBLE_EQ(f.chart.CenterX, g.Left + g.Width / 2.0) << c.type;
  }
}

TEST(ChartLayout, TitleTakesRoomOnlyOnRectangularCharts) {
  for (int32_t type : {0, 1}) {
    LayoutFixture f;
    f.chart.ShowTitle = true;
    f.chart.SetTitle("Gain");
    f.chart.SetPlotType(type);
    f.chart.LayoutChart();
    EXPECT_EQ(f.chart.TitleAlign(), 5);
    // The title box is 1.5 CW per character plus CW each side, so "Gain" gives (4 x 1.5 + 2) CW;
    // only type 0 moves the axes down 1.5 CH for it.
    EXPECT_FLOAT_EQ(f.chart.TitleRect().Width, static_cast<float>((4 * 1.5 + 2) * CW));
    EXPECT_FLOAT_EQ(f.chart.AxesRect().Top, type == 0 ? static_cast<float>(1.5 * CH) : 0.0f) << type;
  }
}

TEST(ChartLayout, AxisLabelAreasStackOutward) {
  LayoutFixture f;
  auto first = f.chart.AddAxis("A", 0, 100, 0, "A");
  auto last = f.chart.AddAxis("B", 0, 1000, 0, "B");
  auto right1 = f.chart.AddAxis("R1", 0, 10, 1, "R1");
  auto right2 = f.chart.AddAxis("R2", 0, 10, 1, "R2");
  auto hidden = f.chart.AddAxis("H", 0, 10, 3, "H", false);
  f.chart.LayoutChart();
  const clsRectangle& g = f.chart.GraphRect();
  // The last-added left axis is next to the graph, the first-added right axis too.
  EXPECT_NEAR(last->Left + last->Width, g.Left, 0.01);
  EXPECT_NEAR(first->Left + first->Width, last->Left, 0.01);
  EXPECT_NEAR(right1->Left, g.Right(), 0.01);
  EXPECT_NEAR(right2->Left, right1->Left + right1->Width, 0.01);
  // Each label area is Space(0) characters wide and shares the graph's top and height.
  EXPECT_FLOAT_EQ(first->Width, static_cast<float>(first->Space(0) * CW));
  EXPECT_FLOAT_EQ(first->Top, g.Top);
  EXPECT_FLOAT_EQ(first->Height, g.Height);
  // A hidden axis gets no label area, but a scale.
  EXPECT_EQ(hidden->Width, 0);
  // Position 3 is scaled across the graph width, 10 units over g.Width; the left axis fits 100
  // units into g.Height.
  EXPECT_DOUBLE_EQ(hidden->CurrentScale, g.Width / 10.0);
  EXPECT_DOUBLE_EQ(first->CurrentScale, g.Height / 100.0);
}

TEST(ChartLayout, ScalesOfCircularChartsAndEmptyRanges) {
  LayoutFixture f;
  f.chart.SetPlotType(1);
  auto angle = f.chart.AddAxis("Phi", 0, 360, 3, "P");
  auto radius = f.chart.AddAxis("Gain", -40, 0, 0, "G");
  f.chart.SetHZoomValue(2);
  f.chart.LayoutChart();
  // The angle axis maps 360 units to 2 pi radians whatever the horizontal zoom of 2; the radius
  // axis fits its current range into Radius.
  EXPECT_DOUBLE_EQ(angle->CurrentScale, 2 * 3.14159265358979 / 360);
  EXPECT_NEAR(radius->CurrentScale, f.chart.Radius / (radius->CurrentMax - radius->CurrentMin), 1e-9);
  // An empty range keeps the scale it had.
  radius->CurrentMin = radius->CurrentMax = 5;
  const double before = radius->CurrentScale;
  // A zero range would divide by zero, so LayoutChart leaves CurrentScale as it was.
  f.chart.LayoutChart();
  EXPECT_DOUBLE_EQ(radius->CurrentScale, before);
}

// ---- title, toolbar and legend ----

TEST(ChartToolbar, ButtonsInAColumnAtWholePixels) {
  ChartFixture f;
  f.chart.ShowToolbar = true;
  f.chart.ToolbarPosition = 0;
  f.chart.ToolbarRect().Left = 100;
  f.chart.ToolbarRect().Top = 200;
  f.kids.nextHeight = 300;
  // AddButton returns 1-based indices; each button sits 20 twips right and 25 down in the toolbar,
  // 480 wide, stacked by the height the child reports: 225 + 300 = 525.
  EXPECT_EQ(f.chart.AddButton("Zoom", "Zoom", 0), 1);
  f.kids.nextHeight = 400;
  EXPECT_EQ(f.chart.AddButton("Pan", "Pan", 1), 2);
  ExpectPlace(f.kids.buttons[0].place, 120, 225, 480, 300, "first");
  ExpectPlace(f.kids.buttons[1].place, 120, 525, 480, 400, "second");
  EXPECT_TRUE(f.kids.buttons[1].shown);
  ButtonCore& b = *f.kids.buttons[1].core;
  EXPECT_EQ(b.Caption, "Pan");
  EXPECT_EQ(b.ButtonType, 1);
  EXPECT_EQ(b.ForeColor(), 0xFFFFFF);
  EXPECT_EQ(b.BackColor(), f.chart.ColorBackground());
}

TEST(ChartToolbar, UnknownPositionPlacesNothingAndClearRemovesLastFirst) {
  ChartFixture f;
  f.chart.ShowToolbar = true;
  // Position 5 is not laid out, so buttons are added but never shown.
  f.chart.ToolbarPosition = 5;
  for (const char* k : {"a", "b", "c"}) f.chart.AddButton(k, k, 0);
  for (const auto& b : f.kids.buttons) EXPECT_FALSE(b.shown);
  EXPECT_EQ(f.chart.NrToolbarButtons(), 3);
  f.chart.ClearButtons();
  // ClearButtons removes children from the highest index down, and numbering then restarts at 1.
  EXPECT_EQ(f.kids.removed, (std::vector<int16_t>{3, 2, 1}));
  EXPECT_EQ(f.chart.NrToolbarButtons(), 0);
  EXPECT_EQ(f.chart.AddButton("d", "d", 0), 1);
}

TEST(ChartToolbar, ButtonLookupAndClick) {
  ChartFixture f;
  const char* keys[] = {"A", "Zoom", "C", "Zoom", "E"};
  for (const char* k : keys) f.chart.AddButton(k, k, 1);
  // With "Zoom" twice, lookup returns the first match, the second button. Numeric strings act as
  // indices: "3" is the third button, while 0, 7 and "7" are out of range and give null.
  EXPECT_EQ(f.chart.Button("Zoom"), f.kids.buttons[1].core.get());
  EXPECT_EQ(f.chart.Button(7), nullptr);
  EXPECT_EQ(f.chart.Button("7"), nullptr);
  EXPECT_EQ(f.chart.Button("3"), f.kids.buttons[2].core.get());
  EXPECT_EQ(f.chart.Button(0), nullptr);
  EXPECT_EQ(f.chart.Button("nothing"), nullptr);

  std::vector<std::string> clicks;
  auto sub = f.chart.ButtonClick.Subscribe([&](int16_t& i, std::string& k, bool& v) {
    clicks.push_back(std::to_string(i) + " " + k + " " + (v ? "on" : "off"));
  });
  ButtonCore& b = *f.kids.buttons[3].core;
  // The button is sized first so (10, 10) lies inside it; press and release raise ButtonClick once
  // with the 1-based index 4, the key and the on state.
  b.Resize(480, 240);
  b.HandleMouseDown(ButtonMouse::Left, 0, 10, 10);
  b.HandleMouseUp(ButtonMouse::Left, 0, 10, 10);
  EXPECT_EQ(clicks, (std::vector<std::string>{"4 Zoom on"}));
}

TEST(ChartLegend, ColumnEntriesAndSwatches) {
  ChartFixture f;
  f.chart.SetControlSize(6000, 4000);
  f.chart.AddAxis("x", 0, 1, 3, "X");
  f.chart.AddAxis("y", 0, 1, 0, "Y");
  const int32_t colours[] = {0xFF, 0xFF00, 0xFF0000};
  for (int i = 0; i < 3; ++i) f.chart.AddPlot("X", "Y", "T" + std::to_string(i), colours[i]);
  f.chart.LegendOrientation = 0;
  f.chart.LayoutChart();
  auto s = std::make_shared<CallSurface>();
  f.chart.SetDrawSurface(s);
  f.chart.UpdateLegend();
  const float top = f.chart.LegendRect().Top, left = f.chart.LegendRect().Left;
  auto fills = s->Of("fill");
  auto texts = s->Of("text");
  ASSERT_EQ(fills.size(), 3u);
  // Column entries sit one line apart from half a line below the legend top; the swatch spans CW
  // to 2.5 CW and from 15 below the line start to 45 above its end, with the text at 3 CW.
  for (size_t i = 0; i < 3; ++i) {
    const float y = static_cast<float>(top + (0.5 + i) * CH);
    EXPECT_FLOAT_EQ(fills[i].a[0], static_cast<float>(left + CW));
    EXPECT_FLOAT_EQ(fills[i].a[1], y + 15);
    EXPECT_FLOAT_EQ(fills[i].a[2], static_cast<float>(left + 2.5 * CW));
    EXPECT_FLOAT_EQ(fills[i].a[3], static_cast<float>(y + CH - 45));  // one line less four pixels
    EXPECT_EQ(fills[i].color, colours[i]);
    EXPECT_FLOAT_EQ(texts[i].a[0], static_cast<float>(left + 3 * CW));
    EXPECT_FLOAT_EQ(texts[i].a[1], y);
    EXPECT_EQ(texts[i].text, "T" + std::to_string(i));
    EXPECT_EQ(texts[i].color, f.chart.ColorLegend());
    EXPECT_FALSE(texts[i].bold);
  }
  EXPECT_LT(fills[0].a[3], fills[1].a[1]);
  // Item is 1-based: Item(2) is the second entry, at top + 1.5 CH, and each entry spans the legend
  // width.
  EXPECT_FLOAT_EQ(f.chart.Plots().Item(2)->LegendTop, static_cast<float>(top + 1.5 * CH));
  EXPECT_FLOAT_EQ(f.chart.Plots().Item(2)->LegendWidth, f.chart.LegendRect().Width);
}

TEST(ChartLegend, RowEntriesAndHiddenLegend) {
  ChartFixture f;
  f.chart.SetControlSize(6000, 4000);
  f.chart.AddAxis("x", 0, 1, 3, "X");
  f.chart.AddAxis("y", 0, 1, 0, "Y");
  auto a = f.chart.AddPlot("X", "Y", "S11", 1);
  auto b = f.chart.AddPlot("X", "Y", "Phase", 2);
  f.chart.LayoutChart();
  auto s = std::make_shared<CallSurface>();
  f.chart.SetDrawSurface(s);
  f.chart.UpdateLegend();
  // In a row each entry takes its text length plus 4 CW: "S11" 3 + 4 = 7, "Phase" 5 + 4 = 9, and
  // the box adds 2 CW.
  EXPECT_FLOAT_EQ(b->LegendLeft - a->LegendLeft, static_cast<float>(7 * CW));
  EXPECT_FLOAT_EQ(f.chart.LegendRect().Width, static_cast<float>((7 + 9 + 2) * CW));
  EXPECT_FLOAT_EQ(a->LegendHeight, static_cast<float>(CH));
  s->calls.clear();
  f.chart.ShowLegend = false;
  f.chart.UpdateLegend();
  // With ShowLegend false UpdateLegend draws nothing and the align code is 0.
  EXPECT_TRUE(s->calls.empty());
  EXPECT_EQ(f.chart.LegendAlign(), 0);
}

TEST(ChartTitle, DrawnBoldAtOneAndAHalfTheFontSize) {
  ChartFixture f;
  auto s = std::make_shared<CallSurface>();
  f.chart.SetDrawSurface(s);
  f.chart.SetTitle("Return loss");
  auto texts = s->Of("text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Return loss");
  EXPECT_TRUE(texts[0].bold);
  // Size 12 is one and a half times the font size, and the text starts CW inside the title box;
  // with ShowTitle false SetTitle draws nothing.
  EXPECT_FLOAT_EQ(texts[0].size, 12);
  EXPECT_FLOAT_EQ(texts[0].a[0], static_cast<float>(f.chart.TitleRect().Left + CW));
  s->calls.clear();
  f.chart.ShowTitle = false;
  f.chart.SetTitle("Other");
  EXPECT_TRUE(s->calls.empty());
}

TEST(ChartTitle, SnapDownRoundsTowardMinusInfinity) {
  // SnapDown floors to a multiple of the step, so -2.5 goes to -3 rather than -2, 230 to 225, and
  // 225 stays.
  EXPECT_DOUBLE_EQ(PlotChart::SnapDown(-2.5, 1), -3);
  EXPECT_DOUBLE_EQ(PlotChart::SnapDown(230, 15), 225);
  EXPECT_DOUBLE_EQ(PlotChart::SnapDown(225, 15), 225);
}
