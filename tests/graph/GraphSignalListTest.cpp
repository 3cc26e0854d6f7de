// What the graph type dialog offers for a mask, with and without debug mode, and what its
// selection does to the working copy and the caller's descriptor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/GraphSignalList.h"

namespace {

// Keeps only the labels, in the order FillSignalList gives them, so that whole lists can be
// compared, order included.
std::vector<std::string> Labels(int32_t mask, bool debug) {
  std::vector<std::string> out;
  for (const SignalEntry& e : FillSignalList(mask, debug)) out.push_back(e.Label);
  return out;
}

using L = std::vector<std::string>;

// The 16 entries offered for mask 0 without debug mode, in display order.
const L kStandard = {"Cal Open",  "Cal Short",       "Cal Load", "Cal Isolation", "Cal Through", "Cal Sink Impedance",
                     "Cal Source Impedance", "Return Loss", "Forward Loss", "SWR", "Impedance", "Impedance Smith",
                     "Gain", "Gain Linear", "Gain Polar", "Level"};
// The 19 entries that only debug mode adds, all placed ahead of the standard ones: 16 + 19 = 35,
// as counted below.
const L kDiagnostic = {"DetCal Deep Isolation", "DetCal Offset", "DetCal Amp", "DetCal IQ Isolation", "DetCal IQ",
                       "Cal Isrc", "Cal Source Match", "Cal Load Match", "Cal Directivity", "Cal Reflection", "Cal BC",
                       "Return Data", "Through Data", "Cal Through Path", "TDR Return Loss", "TDR Impedance",
                       "TDR Impedance Smith", "TDR Gain", "TDR Cal Through"};

// Takes the first list by value, so the named lists passed in stay unchanged.
L Join(L a, const L& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST(SignalList, EntriesForMasksWithAndWithoutDebugMode) {
  struct Case {
    int32_t mask;
    bool debug;
    L expected;
  };
  // In debug mode these three lead the list for every mask tested. For 0x800000 they are the whole
  // list.
  const L always = {"DetCal Deep Isolation", "DetCal Offset", "DetCal Amp"};
  const L errorTerms = {"Cal Isrc", "Cal Source Match", "Cal Load Match", "Cal Directivity", "Cal Reflection", "Cal BC"};
  const L reflection = {"Return Loss", "Forward Loss", "SWR", "Impedance", "Impedance Smith"};
  // Mask 1 is the Return Loss mask of the view table, and it gives the five reflection entries.
  // 112 is 16|32|64, the Cal Open, Short and Load masks, and it adds Cal Source Impedance. 0x20080
  // is 128|0x20000, which is Cal Through plus the Cal IQ Isolation mask that brings the IQ entries
  // in debug mode.
  const Case cases[] = {
      {0, false, kStandard},
      {0, true, Join(kDiagnostic, kStandard)},
      {1, false, reflection},
      {1, true, Join(Join(always, {"Return Data", "TDR Return Loss", "TDR Impedance", "TDR Impedance Smith"}), reflection)},
      {112, false, {"Cal Open", "Cal Short", "Cal Load", "Cal Source Impedance"}},
      {112, true, Join(Join(always, errorTerms), {"Cal Open", "Cal Short", "Cal Load", "Cal Source Impedance"})},
      // Two of the three one-port bits are not all three.
      {48, false, {"Cal Open", "Cal Short"}},
      {0x20080, false, {"Cal Through"}},
      {0x20080, true, Join(always, {"DetCal IQ Isolation", "DetCal IQ", "Cal Through"})},
      // The through-path view is offered on the sink-impedance bit.
      {8, false, {"Cal Sink Impedance"}},
      {8, true, Join(always, {"Cal Through Path", "Cal Sink Impedance"})},
      {0x800000, true, always},
      {0x1000000, false, {"Level"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Labels(c.mask, c.debug), c.expected) << "mask " << c.mask << " debug " << c.debug;
  }
  EXPECT_EQ(Labels(0, false).size(), 16u);
  EXPECT_EQ(Labels(0, true).size(), 35u);
}

TEST(SignalList, EntriesCarryTheirViews) {
  std::vector<int32_t> views;
  for (const SignalEntry& e : FillSignalList(0, true)) views.push_back(e.View);
  // The view behind each entry of the 35-entry list, in the same order. For example "Cal Open" is
  // view 3, "Cal Source Impedance" 23, "Gain Linear" 37 and "Level" 31.
  const std::vector<int32_t> expected = {21, 1, 2, 22, 20, 17, 18, 19, 25, 26, 27, 29, 28, 30, 32, 33, 34, 35,
                                         36, 3,  4, 5, 8,  6,  7,  23, 11, 24, 12, 13, 14, 9,  37, 10, 31};
  EXPECT_EQ(views, expected);
}

TEST(GraphChoice, OpeningOnAListedViewRestoresItsDefaultsAndOkHandsThemOver) {
  clsGraphDescriptor gd;
  gd.SetDefaults(2);
  gd.Axis1->Min = -12;
  gd.SetGraphTitle("Mine");
  gd.SetZoomValue(8);
  GraphTypeChoice choice;
  // With mask 1 the list is the five reflection entries. Return Loss, the view of SetDefaults(2),
  // sits at index 0 and is selected on opening.
  choice.Begin(gd, 1, false);
  EXPECT_EQ(choice.Selected(), 0);  // "Return Loss"
  // The caller's descriptor is untouched until confirmed.
  EXPECT_EQ(gd.Axis1->Min, -12);
  // Ok on the view already open restores view 11's defaults. The edited Min, the title and the
  // zoom are all reset.
  EXPECT_TRUE(choice.Finish(true, gd));
  EXPECT_EQ(gd.GraphSignal(), 11);
  EXPECT_EQ(gd.Axis1->Min, -30);
  EXPECT_EQ(gd.Axis1->Max, 0);
  EXPECT_EQ(gd.GraphTitle(), "Return Loss");
  EXPECT_EQ(gd.ZoomValue(), 1);
}

TEST(GraphChoice, ClickingThenCancellingChangesNothing) {
  clsGraphDescriptor gd;
  gd.SetDefaults(3);
  gd.Axis1->Max = 33;
  GraphTypeChoice choice;
  // SetDefaults(3) gives view 9. With mask 2 the list holds the gain entries, and index 2 is Gain
  // Polar, view 10, whose chart type is 3.
  choice.Begin(gd, 2, false);
  choice.Select(2);  // "Gain Polar"
  EXPECT_EQ(choice.WorkingCopy()->GraphSignal(), 10);
  EXPECT_EQ(choice.WorkingCopy()->GraphType(), 3);
  // Only the working copy followed the selection. Finish(false) returns false and leaves gd at
  // view 9, with its chart type 1 and the edited Max.
  EXPECT_FALSE(choice.Finish(false, gd));
  EXPECT_EQ(gd.GraphSignal(), 9);
  EXPECT_EQ(gd.GraphType(), 1);
  EXPECT_EQ(gd.Axis1->Max, 33);
}

TEST(GraphChoice, AnUnlistedViewWithOkKeepsEveryValue) {
  clsGraphDescriptor gd;
  gd.SetDefaults(0, 16);
  gd.Axis1->Max = 5;
  gd.SetGraphPhaseTransition(0);
  const clsAxis::Ptr oldAxis = gd.Axis1;
  GraphTypeChoice choice;
  // View 16 (Admittance) is not among the mask 1 entries, so nothing is selected on opening.
  choice.Begin(gd, 1, false);
  EXPECT_EQ(choice.Selected(), -1);
  // Ok with no selection hands the values back unchanged, but on new axis objects.
  EXPECT_TRUE(choice.Finish(true, gd));
  EXPECT_EQ(gd.GraphSignal(), 16);
  EXPECT_EQ(gd.GraphTitle(), "Admittance");
  EXPECT_EQ(gd.Axis1->Max, 5);
  EXPECT_EQ(gd.GraphPhaseTransition(), 0);
  EXPECT_NE(gd.Axis1, oldAxis);  // equal values on new axes
}

TEST(GraphChoice, PickingSwrGivesItsOneAxis) {
  clsGraphDescriptor gd;
  gd.SetDefaults(2);
  gd.SetGraphPhaseTransition(1);
  GraphTypeChoice choice;
  choice.Begin(gd, 1, false);
  // Index 2 of the mask 1 list is SWR, view 12, a one-axis view, so the second axis is hidden.
  choice.Select(2);
  EXPECT_EQ(choice.Selected(), 2);
  EXPECT_TRUE(choice.Finish(true, gd));
  EXPECT_EQ(gd.GraphSignal(), 12);
  EXPECT_EQ(gd.GraphTitle(), "SWR");
  EXPECT_EQ(gd.Axis1->Title(), "SWR");
  EXPECT_EQ(gd.Axis1->Min, 1);
  EXPECT_EQ(gd.Axis1->Max, 5);
  EXPECT_TRUE(gd.Axis1->Visible);
  EXPECT_FALSE(gd.Axis2->Visible);
  // The phase-jump style is the caller's own.
  EXPECT_EQ(gd.GraphPhaseTransition(), 1);
  // Selecting nothing leaves nothing selected.
  choice.Begin(gd, 1, false);
  // Begin starts the selection over; Select(-1) then keeps it at -1.
  choice.Select(-1);
  EXPECT_EQ(choice.Selected(), -1);
}
