// The 38 views as SetDefaults leaves a descriptor, against the view table typed in again here,
// the mode defaults of the second axis, the default view of each data type and the masks.
#include <gtest/gtest.h>

#include <string>

#include "graph/clsGraphDescriptor.h"
#include "tests/graph/GraphTestSupport.h"

namespace {

// One row per view. chart is GraphType, axes is GraphAxis, and mask is
// GraphSignalToMeasurementType. The a1 fields and the grids describe Axis1, and zoomOrigin is
// ZoomOrigin.
struct Expected {
  int view;
  const char* title;
  int dataType, chart, mode, axes, mask;
  const char* a1Title;
  const char* a1Unit;
  double min, max, major, minor;
  bool autoUnit;
  int zoomOrigin;
};

// clang-format off
const Expected kTable[] = {
  {0,  "",                    0, 1, 1, 3, 0,         "IVal",     "",    -2,  2,   0.2, 0.1, true,  0},
  {1,  "Cal Offset",          1, 1, 3, 3, 256,       "Amp",      "dB",  -60, 0,   6,   12,  false, 2},
  {2,  "Cal Amplitude",       1, 1, 3, 3, 512,       "Amp",      "dB",  -40, 0,   4,   8,   false, 2},
  {3,  "Cal Open",            1, 1, 3, 3, 16,        "Amp",      "dB",  -50, 10,  6,   12,  false, 2},
  {4,  "Cal Short",           1, 1, 3, 3, 32,        "Amp",      "dB",  -50, 10,  6,   12,  false, 2},
  {5,  "Cal Load",            1, 1, 3, 3, 64,        "Amp",      "dB",  -50, 10,  6,   12,  false, 2},
  {6,  "Cal Through",         1, 1, 3, 3, 128,       "Amp",      "dB",  -50, 10,  6,   12,  false, 2},
  {7,  "Cal Sink",            1, 2, 2, 1, 8,         "Z",        "Ohm", 0,   200, 10,  20,  true,  0},
  {8,  "Cal Isolation",       1, 1, 3, 3, 4,         "Amp",      "dB",  -50, 10,  6,   12,  false, 2},
  {9,  "Gain",                3, 1, 3, 3, 2,         "Gain",     "dB",  -50, 10,  6,   12,  false, 2},
  {10, "Gain",                3, 3, 3, 3, 2,         "Gain",     "dB",  -50, 10,  6,   12,  false, 2},
  {11, "Return Loss",         2, 1, 2, 3, 1,         "RL",       "dB",  -30, 0,   3,   6,   true,  0},
  {12, "SWR",                 2, 1, 2, 1, 1,         "SWR",      "",    1,   5,   8,   32,  true,  0},
  {13, "Impedance",           2, 1, 2, 3, 1,         "|Z|",      "Ohm", 0,   200, 10,  20,  true,  1},
  {14, "Impedance",           2, 2, 2, 1, 1,         "Z",        "Ohm", 0,   200, 10,  20,  true,  0},
  {15, "Admittance",          2, 1, 2, 3, 1,         "|Y|",      "S",   0,   200, 10,  20,  true,  1},
  {16, "Admittance",          2, 2, 2, 1, 1,         "|Y|",      "S",   0,   200, 10,  20,  true,  0},
  {17, "Isrc",                2, 1, 2, 3, 112,       "I",        "A",   0,   0.2, 10,  20,  true,  1},
  {18, "Source Match",        2, 1, 3, 3, 112,       "|Z|",      "dB",  -50, 0,   10,  20,  false, 1},
  {19, "Load Match",          3, 1, 2, 3, 112,       "|Z|",      "Ohm", -50, 0,   10,  20,  true,  1},
  {20, "Cal IQ",              1, 1, 3, 3, 1024,      "Amp",      "dB",  -50, 10,  6,   12,  false, 2},
  {21, "Cal Deep Isolation",  1, 1, 3, 3, 0x10000,   "Amp",      "dB",  -60, 0,   6,   12,  false, 2},
  {22, "Cal IQ Isolation",    1, 1, 3, 3, 0x20000,   "Amp",      "dB",  -50, 10,  6,   12,  false, 2},
  {23, "Cal Source",          1, 2, 2, 1, 112,       "Z",        "Ohm", 0,   200, 10,  20,  true,  0},
  {24, "Forward Loss",        2, 1, 2, 1, 1,         "FL",       "dB",  0,   3,   6,   30,  true,  0},
  {25, "Directivity",         2, 1, 3, 3, 112,       "Dir",      "dB",  -50, 0,   10,  20,  false, 1},
  {26, "Reflection Tracking", 2, 1, 3, 3, 112,       "Ref",      "dB",  -50, 0,   10,  20,  false, 1},
  {27, "Bridge C",            2, 1, 3, 3, 112,       "Bridge C", "dB",  -50, 0,   10,  20,  false, 1},
  {28, "Through Data",        3, 1, 3, 3, 2,         "P",        "dB",  -50, 10,  6,   12,  true,  1},
  {29, "Return Data",         2, 1, 3, 3, 1,         "P",        "dB",  -50, 10,  6,   12,  true,  1},
  {30, "Cal Through Path",    1, 1, 3, 3, 0x800000,  "Amp",      "dB",  -50, 10,  6,   12,  false, 2},
  {31, "Level",               4, 1, 3, 3, 0x1000000, "Level",    "dB",  -50, 10,  6,   12,  false, 2},
  {32, "Return Loss",         2, 1, 2, 3, 1,         "RL",       "dB",  -30, 0,   3,   6,   true,  0},
  {33, "Impedance",           2, 1, 2, 3, 1,         "|Z|",      "Ohm", 0,   200, 10,  20,  true,  1},
  {34, "Impedance",           2, 2, 2, 1, 1,         "Z",        "Ohm", 0,   200, 10,  20,  true,  0},
  {35, "Gain",                3, 1, 3, 3, 2,         "Gain",     "dB",  -50, 10,  6,   12,  false, 2},
  {36, "Cal Through TDR",     1, 1, 3, 3, 128,       "Amp",      "dB",  -50, 10,  6,   12,  false, 2},
  {37, "Gain",                3, 1, 2, 3, 2,         "Gain",     "*",   0,   10,  10,  20,  true,  1},
};
// clang-format on

// The descriptor a fresh SetDefaults of view leaves, written as a block.
std::string SavedDefaults(int view, GraphBlockFiles& files) {
  // The signal number is cleared, so two views of a pair write identical text when everything else
  // matches.
  clsGraphDescriptor d;
  d.SetDefaults(0, view);
  d.SetGraphSignal(0);  // the pairs differ only in their number
  return files.Write([&](clsFile& f) { d.SaveToFile(f, "V", 0); });
}

}  // namespace

TEST(GraphViews, EveryViewGetsTheDefaultsOfTheTable) {
  // The table has to hold all 38 views, 0 through 37, or the loop below would test fewer.
  ASSERT_EQ(std::size(kTable), 38u);
  for (const Expected& e : kTable) {
    SCOPED_TRACE("view " + std::to_string(e.view));
    clsGraphDescriptor d;
    // The data type passed is 0, but the view decides it: each row's dataType differs from 0 for
    // every view but 0.
    d.SetDefaults(0, e.view);
    EXPECT_EQ(d.GraphSignal(), e.view);
    EXPECT_EQ(d.GraphTitle(), e.title);
    EXPECT_EQ(d.GraphDataType(), e.dataType);
    EXPECT_EQ(d.GraphType(), e.chart);
    EXPECT_EQ(d.GraphMode(), e.mode);
    EXPECT_EQ(d.GraphAxis(), e.axes);
    EXPECT_EQ(clsGraphDescriptor::GraphSignalToMeasurementType(e.view), e.mask);
    EXPECT_EQ(d.ZoomOrigin(), e.zoomOrigin);
    EXPECT_EQ(d.ZoomValue(), 1);
    EXPECT_EQ(d.ZoomType(), 1);
    const clsAxis& a1 = *d.Axis1;
    EXPECT_EQ(a1.Title(), e.a1Title);
    EXPECT_EQ(a1.Dimension(), e.a1Unit);
    EXPECT_EQ(a1.Min, e.min);
    EXPECT_EQ(a1.Max, e.max);
    EXPECT_EQ(a1.MajorGrid, e.major);
    EXPECT_EQ(a1.MinorGrid, e.minor);
    EXPECT_EQ(a1.AutoUnit(), e.autoUnit);
    EXPECT_EQ(a1.GridOrigin, 0);
    EXPECT_EQ(a1.FixWidth, 6);
    EXPECT_TRUE(a1.AutoDecimals());
    // The second axis is its mode's, apart from the polar gain view's grids.
    const clsAxis& a2 = *d.Axis2;
    // Mode 1 (IQ) gives a second axis of QVal from -2 to 2. Every other mode gives Phase from -180
    // to 180. View 10, the polar gain chart, alone has 24 and 72 grids.
    const bool iq = e.mode == 1;
    EXPECT_EQ(a2.Title(), iq ? "QVal" : "Phase");
    EXPECT_EQ(a2.Dimension(), iq ? "" : "Deg");
    EXPECT_EQ(a2.Min, iq ? -2 : -180);
    EXPECT_EQ(a2.Max, iq ? 2 : 180);
    EXPECT_EQ(a2.MajorGrid, e.view == 10 ? 24 : iq ? 0.2 : 4);
    EXPECT_EQ(a2.MinorGrid, e.view == 10 ? 72 : iq ? 0.1 : 12);
    EXPECT_EQ(a2.AutoUnit(), iq);
    EXPECT_EQ(a2.GridOrigin, 0);
    EXPECT_EQ(a2.FixWidth, 6);
    EXPECT_TRUE(a2.AutoDecimals());
    // The first axis is shown for every row, since no row has the axis choice 2. The second axis
    // is shown only where the choice is 3.
    EXPECT_TRUE(a1.Visible);
    EXPECT_EQ(a2.Visible, e.axes == 3);
  }
}

TEST(GraphViews, TimeDomainViewsEqualTheirFrequencyPairs) {
  GraphBlockFiles files;
  // Each pair is a frequency view and its time-domain twin: Return Loss 11/32, Impedance 13/33,
  // Impedance Smith 14/34 and Gain 9/35.
  for (auto [a, b] : {std::pair{11, 32}, {13, 33}, {14, 34}, {9, 35}}) {
    SCOPED_TRACE(std::to_string(a) + " / " + std::to_string(b));
    EXPECT_EQ(SavedDefaults(a, files), SavedDefaults(b, files));
  }
  // And the comparison sees a difference where there is one.
  EXPECT_NE(SavedDefaults(11, files), SavedDefaults(13, files));
}

TEST(GraphViews, MasksOutsideTheViewsAreZero) {
  // View 0 has mask 0 in the table as well. 38 is the first number past it, and the negative and
  // large numbers also give 0.
  for (int gs : {0, 38, -1, 1000}) EXPECT_EQ(clsGraphDescriptor::GraphSignalToMeasurementType(gs), 0) << gs;
  // These two masks are the two largest in the table, and they come back unchanged.
  EXPECT_EQ(clsGraphDescriptor::GraphSignalToMeasurementType(30), 0x800000);
  EXPECT_EQ(clsGraphDescriptor::GraphSignalToMeasurementType(31), 0x1000000);
}

TEST(GraphViews, DataTypesWithoutAViewTakeTheirDefaultView) {
  struct Case {
    int dataType, view;
  };
  for (const Case c : {Case{0, 0}, {1, 3}, {2, 11}, {3, 9}, {4, 31}}) {
    clsGraphDescriptor d;
    // A view set beforehand is not kept: a known data type always picks its default view. For
    // example, data type 1 gives view 3 (Cal Open) even though the view set before, 20, has data
    // type 1 too.
    d.SetGraphSignal(20);
    d.SetDefaults(c.dataType);
    EXPECT_EQ(d.GraphSignal(), c.view) << c.dataType;
  }
  // Return Loss as the edge list gives it.
  clsGraphDescriptor d;
  d.SetDefaults(2);
  EXPECT_EQ(d.GraphTitle(), "Return Loss");
  EXPECT_EQ(d.Axis2->Title(), "Phase");
  EXPECT_EQ(d.Axis2->Min, -180);
}

TEST(GraphViews, TheViewDecidesTheDataType) {
  clsGraphDescriptor d;
  // The 3 passed is overridden by the view: view 14's table row has data type 2 and chart type 2.
  d.SetDefaults(3, 14);
  EXPECT_EQ(d.GraphSignal(), 14);
  EXPECT_EQ(d.GraphDataType(), 2);
  EXPECT_EQ(d.GraphType(), 2);
  // An unknown data type keeps the view it had and takes that view's data type.
  d.SetDefaults(7);
  EXPECT_EQ(d.GraphSignal(), 14);
  EXPECT_EQ(d.GraphDataType(), 2);
}

TEST(GraphViews, AViewOutsideTheTableKeepsEverythingButGetsNewAxes) {
  clsGraphDescriptor d;
  d.SetDefaults(0, 12);  // SWR: one axis
  d.SetGraphSignal(40);
  const clsAxis::Ptr old1 = d.Axis1;
  // Data type 7 is kept as given here, because view 40 is not in the table to override it.
  d.SetDefaults(7);
  EXPECT_EQ(d.GraphDataType(), 7);
  EXPECT_EQ(d.GraphSignal(), 40);
  EXPECT_EQ(d.GraphTitle(), "SWR");
  EXPECT_EQ(d.GraphType(), 1);
  EXPECT_EQ(d.GraphMode(), 2);
  EXPECT_EQ(d.GraphAxis(), 1);
  EXPECT_NE(d.Axis1, old1);
  // New axes at the defaults of a new axis, shown as the axis choice says.
  EXPECT_EQ(d.Axis1->Title(), "");
  EXPECT_EQ(d.Axis1->MajorGrid, 10);
  EXPECT_EQ(d.Axis1->MinorGrid, 20);
  // A new axis has FixWidth 0, unlike the 6 that every table view sets.
  EXPECT_EQ(d.Axis1->FixWidth, 0);
  EXPECT_TRUE(d.Axis1->Visible);
  // GraphAxis stays 1 from SWR, so only the first new axis is shown.
  EXPECT_FALSE(d.Axis2->Visible);
  // The same for a view below 0.
  d.SetDefaults(2, -3);
  EXPECT_EQ(d.GraphSignal(), -3);
  EXPECT_EQ(d.GraphDataType(), 2);
  EXPECT_EQ(d.GraphTitle(), "SWR");
}

TEST(GraphViews, RawDataShowBothAxesOfOneAxisViews) {
  // These are exactly the seven table rows whose axis choice is 1. With the raw flag set, both
  // axes show even though GraphAxis stays 1.
  for (int view : {7, 12, 14, 16, 23, 24, 34}) {
    clsGraphDescriptor d;
    d.SetGraphRaw(true);
    d.SetGraphPhaseTransition(1);
    d.SetDefaults(0, view);
    EXPECT_EQ(d.GraphAxis(), 1) << view;
    EXPECT_TRUE(d.Axis1->Visible && d.Axis2->Visible) << view;
    // SetDefaults leaves the raw flag and the phase-jump style.
    EXPECT_TRUE(d.GraphRaw());
    EXPECT_EQ(d.GraphPhaseTransition(), 1);
  }
}

TEST(GraphViews, AxisChoiceShowsItsAxes) {
  clsGraphDescriptor d;
  struct Case {
    int choice;
    bool first, second;
  };
  // Choices 0 and 1 show only the first axis, 2 only the second, and 3 and 4 both.
  for (const Case c : {Case{0, true, false}, {1, true, false}, {2, false, true}, {3, true, true}, {4, true, true}}) {
    d.SetGraphAxis(c.choice);
    EXPECT_EQ(d.Axis1->Visible, c.first) << c.choice;
    EXPECT_EQ(d.Axis2->Visible, c.second) << c.choice;
  }
  // Another choice changes nothing; the raw flag shows both.
  d.SetGraphAxis(2);
  // After choice 2, the unknown choice 9 leaves the first axis hidden. Setting the raw flag makes
  // choice 2 show both axes.
  d.SetGraphAxis(9);
  EXPECT_FALSE(d.Axis1->Visible);
  d.SetGraphRaw(true);
  d.SetGraphAxis(2);
  EXPECT_TRUE(d.Axis1->Visible && d.Axis2->Visible);
}

TEST(GraphViews, ModeDefaultsOfAnotherModeSetNothing) {
  clsGraphDescriptor d;
  d.SetDefaults(0, 9);
  d.SetZoomValue(4);
  d.Axis1->Min = -7;
  // Argument 5 has no defaults, so the zoom and the edited Min survive.
  d.SetAxisDefaults(5);
  EXPECT_EQ(d.ZoomValue(), 4);
  EXPECT_EQ(d.Axis1->Min, -7);
  // Argument 0 resets ZoomValue as well as the axis, and gives Axis1 the "IVal" title of the IQ
  // mode.
  d.SetAxisDefaults(0);
  EXPECT_EQ(d.Axis1->Title(), "IVal");
  EXPECT_EQ(d.ZoomValue(), 1);
}
