// The measure setup's lists and automation snapshot of its calibration steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calibration/MeasurementType.h"
#include "measurement/clsVNAMeasureSetup.h"
#include "tests/support/FakeListView.h"

namespace MT = VNAMeasType;
using Strings = std::vector<std::string>;

namespace {

// The dual flag merges the matching port 1 and port 2 steps into one step, as the captions test
// shows.
clsVNAMeasureSetup::Ptr MakeSetup(int16_t testCase, bool dual = false) {
  auto s = std::make_shared<clsVNAMeasureSetup>();
  s->SetDualCalkit(dual);
  s->SetTestCase(testCase);
  return s;
}

// Walks the list from 1 to Count and checks that each item's Index equals its position.
Strings Captions(const clsVNAMeasureSetup& s) {
  Strings r;
  const auto c = s.GetCalibrations();
  for (int32_t i = 1; i <= c->Count(); ++i) {
    EXPECT_EQ(c->Item(i)->Index(), i);
    r.push_back(c->Item(i)->Caption());
  }
  return r;
}

// An empty trace stored under a kind is enough for the completeness checks below.
void Measured(const clsVNACalSet::Ptr& cs, int32_t kind) { cs->SetData(kind, std::make_shared<clsVNAData>()); }

}  // namespace

// Only single kinds have names, and both 8 and 0x40000 map to "Imp"; the combination 3 and the
// value 0 give "". A step whose other port differs from its own is captioned with both ports, as
// in P1-Tru-P2.
TEST(SetupLists, KindNamesAndCaptionPieces) {
  const std::pair<int32_t, const char*> names[] = {
      {1, "RL"},     {2, "Thr"},   {4, "Iso"},      {8, "Imp"},  {0x40000, "Imp"}, {16, "Open"},
      {32, "Short"}, {64, "Load"}, {128, "Tru"},    {256, "Off"}, {512, "Amp"},    {1024, "IQ"},
      {0x20000, "IQ Isolation"},   {0x1000000, "Sig"}, {3, ""},   {0, ""}};
  for (const auto& [v, n] : names) EXPECT_EQ(clsVNAMeasureSetup::MeasurementTypeName(v), n) << v;
  clsVNAMeasureCycle c;
  c.MeasureP1 = {MT::Open, 1, nullptr};
  c.MeasureP2 = {MT::Open, 2, nullptr};
  EXPECT_EQ(clsVNAMeasureSetup::AppendCalTextP2(clsVNAMeasureSetup::AppendCalTextP1("", c), c), "P1-Open / P2-Open");
  c.MeasureP1 = {MT::Through, 2, nullptr};
  c.MeasureP2 = {MT::Isolation, 1, nullptr};
  EXPECT_EQ(clsVNAMeasureSetup::AppendCalTextP1("", c), "P1-Tru-P2");
  EXPECT_EQ(clsVNAMeasureSetup::AppendCalTextP2("", c), "P2-Iso-P1");
}

// Test case 3 has eight single steps or four dual ones; items can also be looked up by caption.
TEST(SetupLists, CaptionsOfTestCase3SingleAndDual) {
  EXPECT_EQ(Captions(*MakeSetup(3)), (Strings{"P1-Open", "P1-Short", "P1-Load", "P2-Open", "P2-Short", "P2-Load",
                                         "P2-Iso-P1", "P2-Tru-P1"}));
  EXPECT_EQ(Captions(*MakeSetup(3, true)),
            (Strings{"P1-Open / P2-Open", "P1-Short / P2-Short", "P1-Load / P2-Load", "P2-Tru-P1"}));
  // Keyed by caption.
  const auto c = MakeSetup(3)->GetCalibrations();
  EXPECT_EQ(c->Item(std::string_view("P2-Tru-P1"))->Index(), 8);
}

// Dual setup: item 1 completes once both opens are measured, item 2 stays incomplete without the
// shorts, and item 3 also needs both isolations.
TEST(SetupLists, CompletenessCountsStandardsThatAreNotDescribed) {
  const auto setup = MakeSetup(3, true);
  clsVNAMeasureSetup& s = *setup;
  auto c = s.GetCalibrations();
  for (int32_t i = 1; i <= c->Count(); ++i) EXPECT_FALSE(c->Item(i)->Complete()) << i;
  Measured(s.CalSet("P1-P1"), MT::Open);
  Measured(s.CalSet("P2-P2"), MT::Open);
  Measured(s.CalSet("P1-P1"), MT::Load);
  Measured(s.CalSet("P2-P2"), MT::Load);
  c = s.GetCalibrations();
  EXPECT_TRUE(c->Item(1)->Complete());
  EXPECT_FALSE(c->Item(2)->Complete());
  EXPECT_FALSE(c->Item(3)->Complete());  // the isolations are missing, though not shown
  Measured(s.CalSet("P2-P1"), MT::Isolation);
  Measured(s.CalSet("P1-P2"), MT::Isolation);
  EXPECT_TRUE(s.GetCalibrations()->Item(3)->Complete());
  // The through step reads both throughs: one alone does not complete it.
  Measured(s.CalSet("P2-P1"), MT::Through);
  EXPECT_FALSE(s.GetCalibrations()->Item(4)->Complete());
  Measured(s.CalSet("P1-P2"), MT::Through);
  EXPECT_TRUE(s.GetCalibrations()->Item(4)->Complete());
}

// The list has three G/P1/P2 column groups after Cal and Cls, one row per step, and a final "M"
// row for the measurement.
TEST(SetupLists, ListCalSetShowsEveryStepAndTheMeasurement) {
  FakeListView lv;
  MakeSetup(2, true)->ListCalSet(&lv);
  EXPECT_EQ(lv.visibility, (std::vector<bool>{false, true}));
  Strings heads;
  std::vector<double> widths;
  for (const auto& c : lv.columns) {
    heads.push_back(c.text);
    widths.push_back(c.width);
  }
  EXPECT_EQ(heads, (Strings{"Cal", "Cls", "G(0)", "P1(0)", "P2(0)", "G(1)", "P1(1)", "P2(1)", "G(2)", "P1(2)",
                            "P2(2)"}));
  EXPECT_EQ(widths, (std::vector<double>{500, 500, 500, 1100, 1100, 500, 1100, 1100, 500, 1100, 1100}));
  ASSERT_EQ(lv.ItemCount(), 4);
  EXPECT_EQ(lv.Cells(1), (Strings{"1", "2", "P1", "P1=Open-P1", "", "P2", "", "P2=Open-P2", "", "", ""}));
  EXPECT_EQ(lv.Cells(4), (Strings{"M", "2", "P1", "P1=RL-P1", "", "P2", "", "P2=RL-P2", "", "", ""}));
  // No steps: only the measurement row; nothing for no list.
  clsVNAMeasureSetup empty;
  empty.ListCalSet(&lv);
  // An empty setup still lists the "M" row with a count of 0, and a null list is accepted.
  ASSERT_EQ(lv.ItemCount(), 1);
  EXPECT_EQ(lv.Cells(1)[0], "M");
  EXPECT_EQ(lv.Cells(1)[1], "0");
  empty.ListCalSet(nullptr);
  FakeListView brief;
  empty.ListCalSetBrief(&brief);
  EXPECT_EQ(brief.ItemCount(), 0);
  EXPECT_EQ(empty.GetCalibrations()->Count(), 0);
}

// The elements come from the kit manager over 1 MHz to 1 GHz; only the shorts are measured, so
// only row 2 is checked. The through step has no second path, so its last two cells are empty.
TEST(SetupLists, BriefListShowsKitElementsAndPutsAPath2StepFirst) {
  const auto setup = MakeSetup(3, true);
  clsVNAMeasureSetup& s = *setup;
  clsVNACalKitManager mgr;
  ASSERT_TRUE(s.ConfigureCalElements(&mgr, 1e6, 1e9));
  Measured(s.CalSet("P1-P1"), MT::Short);
  Measured(s.CalSet("P2-P2"), MT::Short);
  FakeListView lv;
  s.ListCalSetBrief(&lv);
  EXPECT_FALSE(lv.headerVisible);
  EXPECT_TRUE(lv.reportView);
  ASSERT_EQ(lv.columns.size(), 4u);
  EXPECT_EQ(lv.columns[0].text, "Cal1");
  EXPECT_EQ(lv.columns[0].width, 1150);
  ASSERT_EQ(lv.ItemCount(), 4);
  EXPECT_EQ(lv.Cells(1), (Strings{"P1-Open", "gen:M-O", "P2-Open", "gen:M-O"}));
  EXPECT_EQ(lv.Cells(3), (Strings{"P1-Load", "gen:M-L", "P2-Load", "gen:M-L"}));
  EXPECT_EQ(lv.Cells(4), (Strings{"P2-Tru-P1", "gen:MMT", "", ""}));
  EXPECT_FALSE(lv.Checked(1));
  EXPECT_TRUE(lv.Checked(2));
}

// Times are shown in whole ps with halves rounded to even (2.5 to 2, 3.5 to 4, 1234.5 to 1,234),
// and amplitudes as 20·log10: 0.5 gives -6.021 and 10 gives 20. An amplitude of 0 and type 7 both
// show empty cells.
TEST(SetupLists, MeasurementBriefWithDeembedding) {
  const auto setup = MakeSetup(3);
  clsVNAMeasureSetup& s = *setup;
  const auto p11 = s.CalSet("P1-P1"), p21 = s.CalSet("P2-P1"), p12 = s.CalSet("P1-P2"), p22 = s.CalSet("P2-P2");
  p11->DeembedType = 2;
  p11->DeembedTime = 2.5e-12;   // halves go to the even neighbour: 2
  p11->DeembedAmp = 0.5;        // -6.0206 dB
  p21->DeembedType = 7;         // no name
  p21->DeembedTime = 3.5e-12;   // 4
  p21->DeembedAmp = 0;          // no logarithm
  p12->DeembedType = 4;
  p12->DeembedTime = 1.2345e-9; // 1,234.5 ps
  p12->DeembedAmp = 10;
  Measured(p22, MT::Reflection);
  FakeListView lv;
  s.ListMeasurementBrief(&lv, false);
  ASSERT_EQ(lv.columns.size(), 4u);
  EXPECT_EQ(lv.columns[3].text, "Deb dB");
  EXPECT_EQ(lv.columns[3].width, 750);
  ASSERT_EQ(lv.ItemCount(), 4);
  EXPECT_EQ(lv.Cells(1), (Strings{p11->SName(), "Open", "2", "-6.021"}));
  EXPECT_EQ(lv.Cells(2), (Strings{p21->SName(), "", "4", ""}));
  EXPECT_EQ(lv.Cells(3), (Strings{p12->SName(), "Through", "1,234", "20"}));
  EXPECT_EQ(lv.Cells(4), (Strings{p22->SName(), "None", "0", "0"}));
  EXPECT_EQ(lv.Cells(1)[0], "S11");
  EXPECT_EQ(std::any_cast<clsVNACalSet::Ptr>(lv.Tag(2)), p21);
  EXPECT_FALSE(lv.Checked(1));
  EXPECT_TRUE(lv.Checked(4) == p22->MeasurementState());
  // Without de-embedding only the channel column and the check boxes.
  s.ListMeasurementBrief(&lv, true);
  ASSERT_EQ(lv.columns.size(), 1u);
  EXPECT_EQ(lv.columns[0].text, "Chan");
  EXPECT_EQ(lv.rows.at(0).cells.size(), 1u);
  EXPECT_EQ(lv.visibility, (std::vector<bool>{false, true, false, true}));
  s.ListMeasurementBrief(nullptr, true);
}
