/*
 * Sets zoom and scroll on a chart, then checks what these calls leave behind. That means the
 * scroll and zoom bars in kids, each axis's current window, the zoom label, and log, whose "Name
 * value" strings keep the order in which events are raised. Each test builds its own RectChart, so
 * no zoom or scroll carries over. The numbers imply that a scroll value counts ten-thousandths of
 * an axis span: on a 0 ... 100 axis, scroll 2500 moves the window by 25. StepZoom and RoundScale
 * are checked on their own through value tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/plot/ChartTestSupport.h"

using Log = std::vector<std::string>;

namespace {

// A rectangular chart with a horizontal axis of 0 ... 100 and a vertical one of 0 ... 100.
struct RectChart : ChartFixture {
  clsAxis::Ptr h, v;
  RectChart() {
    h = chart.AddAxis("f", 0, 100, 3, "H");
    v = chart.AddAxis("dB", 0, 100, 0, "V");
    log.clear();
  }
};

}  // namespace

TEST(ChartZoom, HorizontalZoomTwoByOrigin) {
  struct Case {
    int32_t origin;
    double scroll, min, max;
    Log events;
  };
  // Zoom 2 halves the span to 50, so the bar's Max is 10000 − 5000. Origin 0 keeps the centre,
  // giving 25 ... 75 at scroll 2500. Origin 1 keeps the left edge at scroll 0, which raises no
  // scroll event. Origin 2 keeps the right edge, giving 50 ... 100 at scroll 5000.
  const Case cases[] = {
      {0, 2500, 25, 75, {"HZoom 2", "HScroll 2500"}},
      {1, 0, 0, 50, {"HZoom 2"}},
      {2, 5000, 50, 100, {"HZoom 2", "HScroll 5000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.origin);
    RectChart f;
    f.chart.HZoomOrigin = c.origin;
    f.chart.SetHZoomValue(2);
    EXPECT_EQ(f.kids.hScroll.Max(), 5000);
    EXPECT_EQ(f.kids.hScroll.LargeChange(), 5000);
    EXPECT_EQ(f.kids.hScroll.SmallChange(), 312);  // 312.5 to even
    EXPECT_EQ(f.chart.HScrollValue(), c.scroll);
    EXPECT_DOUBLE_EQ(f.h->CurrentMin, c.min);
    EXPECT_DOUBLE_EQ(f.h->CurrentMax, c.max);
    EXPECT_EQ(f.kids.hLabel, "2");
    EXPECT_EQ(f.log, c.events);
  }
}

// Going back to zoom 1 about the centre 25, the 100-wide window runs −25 ... 75 at scroll −2500,
// even though the bar's Max is now 0.
TEST(ChartZoom, BackToOneAtCentreLeavesNegativeScroll) {
  RectChart f;
  f.chart.HZoomOrigin = 1;
  f.chart.SetHZoomValue(2);
  f.chart.HZoomOrigin = 0;
  f.log.clear();
  f.chart.SetHZoomValue(1);
  EXPECT_EQ(f.kids.hScroll.Max(), 0);
  EXPECT_EQ(f.chart.HScrollValue(), -2500);
  EXPECT_DOUBLE_EQ(f.h->CurrentMin, -25);
  EXPECT_DOUBLE_EQ(f.h->CurrentMax, 75);
  EXPECT_EQ(f.log, (Log{"HZoom 1", "HScroll -2500"}));
}

// The vertical bar runs from Min 7500 down to Max 0. Zoom 4 leaves a 25-wide window about the
// centre 50, so 37.5 ... 62.5 at scroll 3750. The scroll event comes before the zoom event, the
// reverse of horizontal zooming.
TEST(ChartZoom, VerticalZoomFourRaisesScrollBeforeZoom) {
  RectChart f;
  f.chart.SetVZoomValue(4);
  EXPECT_EQ(f.kids.vScroll.Min(), 7500);
  EXPECT_EQ(f.kids.vScroll.Max(), 0);
  EXPECT_EQ(f.kids.vScroll.LargeChange(), 1250);
  EXPECT_EQ(f.chart.VScrollValue(), 3750);
  EXPECT_DOUBLE_EQ(f.v->CurrentMin, 37.5);
  EXPECT_DOUBLE_EQ(f.v->CurrentMax, 62.5);
  EXPECT_EQ(f.log, (Log{"VScroll 3750", "VZoom 4"}));
}

// None of these factors changes either zoom or the horizontal window. Only NaN and infinity also
// reach SetHScrollValue, and for them nothing is logged or redrawn. The 0 and −1 cases set scroll
// 0, so their log is not checked.
TEST(ChartZoom, IgnoredFactors) {
  const double bad[] = {0, -1, std::nan(""), std::numeric_limits<double>::infinity()};
  for (double z : bad) {
    RectChart f;
    int redraws = f.chart.RedrawCount();
    f.chart.SetHZoomValue(z);
    f.chart.SetVZoomValue(z);
    f.chart.SetHScrollValue(z == 0 || z == -1 ? 0 : z);
    EXPECT_EQ(f.chart.HZoomValue(), 1);
    EXPECT_EQ(f.chart.VZoomValue(), 1);
    EXPECT_DOUBLE_EQ(f.h->CurrentMin, 0);
    EXPECT_DOUBLE_EQ(f.h->CurrentMax, 100);
    if (!std::isfinite(z)) {
      EXPECT_TRUE(f.log.empty());
      EXPECT_EQ(f.chart.RedrawCount(), redraws);
    }
  }
}

// With plot type 1, a horizontal zoom also sets the vertical zoom to the same factor, and the
// vertical events come first.
TEST(ChartZoom, PolarZoomMirrorsTheOtherDirection) {
  ChartFixture f;
  f.chart.SetPlotType(1);
  f.chart.AddAxis("r", 0, 1, 0, "V");
  f.chart.SetHZoomValue(2);
  EXPECT_EQ(f.chart.VZoomValue(), 2);
  EXPECT_EQ(f.log, (Log{"VScroll 2500", "VZoom 2", "HZoom 2", "HScroll 2500"}));
}

// Inside the IncUpdating bracket the label, the bar and the axis window still change, but no event
// is raised and no redraw happens, not even when DecUpdating closes the bracket.
TEST(ChartZoom, InsideBracketNoEventsNoRedraw) {
  RectChart f;
  int redraws = f.chart.RedrawCount();
  f.chart.IncUpdating();
  f.chart.SetHZoomValue(2);
  f.chart.DecUpdating();
  EXPECT_TRUE(f.log.empty());
  EXPECT_EQ(f.chart.RedrawCount(), redraws);
  EXPECT_EQ(f.kids.hLabel, "2");
  EXPECT_EQ(f.kids.hScroll.Max(), 5000);
  EXPECT_DOUBLE_EQ(f.h->CurrentMin, 25);
}

TEST(ChartZoom, ClearScrollingEventOrder) {
  RectChart f;
  f.chart.SetHZoomValue(4);
  f.chart.SetVZoomValue(2);
  f.log.clear();
  f.chart.ClearScrolling();
  EXPECT_EQ(f.log, (Log{"HZoom 1", "VZoom 1", "HScroll 0", "VScroll 0"}));
  EXPECT_DOUBLE_EQ(f.h->CurrentMin, 0);
  EXPECT_DOUBLE_EQ(f.v->CurrentMax, 100);
}

TEST(ChartZoom, ScrollRoundsBarButNotAxes) {
  RectChart f;
  f.chart.IncUpdating();
  // In the bracket the bar rounds 1234.6 to 1235 and the chart reports the bar's value, but the
  // axis uses the exact one: 1234.6 / 10000 × 100 = 12.346.
  f.chart.SetHScrollValue(1234.6);
  EXPECT_EQ(f.kids.hScroll.Value(), 1235);
  EXPECT_EQ(f.chart.HScrollValue(), 1235);
  EXPECT_DOUBLE_EQ(f.h->CurrentMin, 12.346);
  f.chart.DecUpdating();
  // Outside a bracket the redraw re-applies the bar's whole-number position; the event carries
  // the caller's value.
  f.chart.SetHScrollValue(1234.6);
  EXPECT_DOUBLE_EQ(f.h->CurrentMin, 12.35);
  EXPECT_EQ(f.log, (Log{"HScroll 1234.6"}));
}

TEST(ChartZoom, PushAndPopRestoreOnce) {
  RectChart f;
  f.chart.PopZoom();  // nothing pushed
  EXPECT_EQ(f.chart.HZoomValue(), 1);
  f.chart.SetHZoomValue(2);
  f.chart.PushZoom();
  f.chart.ClearScrolling();
  f.log.clear();
  // The pop puts back both the zoom 2 and the scroll 2500 saved by PushZoom, and raises no event.
  f.chart.PopZoom();
  EXPECT_EQ(f.chart.HZoomValue(), 2);
  EXPECT_EQ(f.chart.HScrollValue(), 2500);
  EXPECT_TRUE(f.log.empty());
  f.chart.ClearScrolling();
  f.chart.PopZoom();  // a second pop does nothing
  EXPECT_EQ(f.chart.HZoomValue(), 1);
}

TEST(ChartZoom, ZoomBarArrowsStep) {
  RectChart f;
  f.chart.HZoomType = 1;
  f.chart.HZoomOrigin = 1;
  f.chart.SetHZoomValue(2);
  int32_t right = ScrollbarCore::PartBottomRightArrow, left = ScrollbarCore::PartTopLeftArrow;
  // With HZoomType 1 and zoom 2, the right arrow steps up to 5, and each left arrow steps down,
  // first 5 to 2, then 2 to 1.
  f.kids.hZoom.PartClick(right);
  EXPECT_EQ(f.chart.HZoomValue(), 5);
  f.kids.hZoom.PartClick(left);
  f.kids.hZoom.PartClick(left);
  EXPECT_EQ(f.chart.HZoomValue(), 1);
  f.chart.SetVZoomValue(2);
  int32_t top = ScrollbarCore::PartTopLeftArrow;
  // On the vertical zoom bar the top arrow is the one that zooms in, here from 2 to 4.
  f.kids.vZoom.PartClick(top);
  EXPECT_EQ(f.chart.VZoomValue(), 4);
}

TEST(ChartZoom, StepZoomSequence) {
  // With 1 as the second argument, StepZoom moves to the neighbouring value of 1, 2, 5, 10, ...,
  // up or down as the third argument says: 3 goes up to 5 and down to 2, and 1 goes down to 0.5.
  // With 0 it doubles, and 7 gives 0.
  EXPECT_DOUBLE_EQ(PlotChart::StepZoom(1, 1, true), 2);
  EXPECT_DOUBLE_EQ(PlotChart::StepZoom(5, 1, true), 10);
  EXPECT_DOUBLE_EQ(PlotChart::StepZoom(3, 1, true), 5);
  EXPECT_DOUBLE_EQ(PlotChart::StepZoom(10, 1, false), 5);
  EXPECT_DOUBLE_EQ(PlotChart::StepZoom(1, 1, false), 0.5);
  EXPECT_DOUBLE_EQ(PlotChart::StepZoom(3, 1, false), 2);
  EXPECT_DOUBLE_EQ(PlotChart::StepZoom(2, 0, true), 4);
  EXPECT_EQ(PlotChart::StepZoom(2, 7, true), 0);
}

TEST(ChartZoom, RoundScaleTable) {
  struct Case {
    double in;
    int32_t mode;
    double out;
  };
  // Mode 0 rounds up to a power of two, so 0.3 gives 0.5 and even 1.000001 gives 2. Mode 1 rounds
  // up to 1, 2 or 5 times a power of ten, so 6 gives 10 and 10.5 gives 20. Mode 2, zero and −3 in
  // mode 1 all pass through unchanged.
  const Case cases[] = {{3, 0, 4},   {4, 0, 4},   {0.3, 0, 0.5}, {3, 1, 5},         {2, 1, 2},
                        {6, 1, 10},  {0.3, 1, 0.5}, {7, 2, 7},   {1, 0, 1},         {1.000001, 0, 2},
                        {10, 1, 10}, {10.5, 1, 20}, {0, 0, 0},   {-3, 1, -3}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(PlotChart::RoundScale(c.in, c.mode), c.out) << c.in << " " << c.mode;
  EXPECT_TRUE(std::isnan(PlotChart::RoundScale(std::nan(""), 0)));
}

TEST(ChartZoom, UserScrollBarChangeSetsScroll) {
  RectChart f;
  f.chart.SetHZoomValue(2);
  f.log.clear();
  // A value set on the bar itself reaches the chart: 1000 puts the axis minimum at 10 and logs one
  // scroll event.
  f.kids.hScroll.SetValue(1000);  // as an arrow press would
  EXPECT_DOUBLE_EQ(f.h->CurrentMin, 10);
  EXPECT_EQ(f.log, (Log{"HScroll 1000"}));
}
