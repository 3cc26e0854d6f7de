// What the measure setup dialog and its setup control decide, without a window: the visible
// pictures, the options shown for the masks, clicks on pictures and options, the "Dual Calkit"
// box, OK and Cancel, and a refused custom choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calibration/MeasurementType.h"
#include "measurement/MeasureSetupDialogLogic.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/FakeListView.h"

namespace G = MeasureFromGroups;
namespace MT = VNAMeasType;
using Dialog = clsMeasureSetupDialogLogic;

namespace {

std::vector<int> Shown(const Dialog::Visibility& v) {
  std::vector<int> r;
  for (int i = 0; i < Dialog::kPictures; ++i)
    if (v[static_cast<size_t>(i)]) r.push_back(i);
  return r;
}

// A setup of that test case, for the dialog to copy.
const clsVNAMeasureSetup& Made(int16_t testCase) {
  static std::vector<clsVNAMeasureSetup::Ptr> kept;
  kept.push_back(std::make_shared<clsVNAMeasureSetup>());
  kept.back()->SetTestCase(testCase);
  return *kept.back();
}

// The selected options in the groups' order P1P1, P1GEN, P1P2, P2P1, P2GEN, P2P2.
std::vector<int> Options(Dialog& d) {
  const auto& s = d.Control().Selected();
  return std::vector<int>(s.begin(), s.end());
}

}  // namespace

TEST(MeasureSetupDialog, VisiblePicturesFollowPortThreeAndDebugMode) {
  const Dialog designed;
  const struct {
    int32_t ports;
    bool debug;
    std::vector<int> shown;
  } cases[] = {
      {3, false, {0, 1, 2, 3, 4, 5, 13}},
      {3, true, {0, 1, 2, 3, 4, 5, 13, 14}},
      {7, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13}},
      {7, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shown(Dialog::PictureVisibility(designed.Visible(), c.ports, c.debug)), c.shown)
        << "ports " << c.ports << " debug " << c.debug;
    // Opened again with the other settings first: the result depends only on the last call.
    Dialog::Visibility all;
    all.fill(true);
    EXPECT_EQ(Shown(Dialog::PictureVisibility(Dialog::PictureVisibility(all, 7 - c.ports + 3, !c.debug), c.ports,
                                              c.debug)),
              c.shown);
  }
  // As designed: the two no-EUT pictures and "Custom" hidden.
  EXPECT_EQ(Shown(designed.Visible()), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13}));
}

TEST(MeasureSetupDialog, OpensOnACopyWithThePictureAndMasksOfTheSetup) {
  FakeHooks hooks;
  FakeListView list;
  Dialog d;
  d.List = &list;
  const clsVNAMeasureSetup& caller = Made(3);
  d.Begin(caller, 7, true);
  EXPECT_EQ(d.SelectedPicture(), 3);
  EXPECT_FALSE(d.Ok());
  EXPECT_FALSE(d.Updating());
  EXPECT_FALSE(d.DualCalkitChecked());
  ASSERT_TRUE(d.WorkingSetup());
  EXPECT_EQ(d.Control().VNAMeasureSetup(), d.WorkingSetup());
  EXPECT_NE(d.WorkingSetup()->DataSet(), caller.DataSet());
  // Case 3 completed: P1 from P2 14 and P2 from P1 14 show the transmissions S12 and S21.
  EXPECT_EQ(Options(d), (std::vector<int>{1, 0, 2, 2, 0, 1}));
  // The copy's Update filled the list with the nine rows of the eight steps and "M".
  EXPECT_EQ(list.ItemCount(), 9);
  EXPECT_TRUE(hooks.boxes.empty());

  // A dual-kit setup opens with the box unchecked all the same.
  clsVNAMeasureSetup dual;
  dual.SetDualCalkit(true);
  dual.SetTestCase(2);
  d.End();
  d.Begin(dual, 7, true);
  EXPECT_FALSE(d.DualCalkitChecked());
  EXPECT_TRUE(d.WorkingSetup()->DualCalkit());
}

TEST(MeasureSetupDialog, CustomOutsideDebugModeSelectsTheHiddenButton) {
  FakeHooks hooks;
  Dialog d;
  clsVNAMeasureSetup custom;
  custom.MeasureP1()->SetMeasureFromP1(1);
  custom.SetTestCase(14);
  d.Begin(custom, 7, false);
  EXPECT_EQ(d.SelectedPicture(), 14);
  EXPECT_FALSE(d.Visible()[14]);
  EXPECT_EQ(Options(d), (std::vector<int>{1, 0, 0, 0, 0, 0}));
}

TEST(MeasureSetupDialog, PictureClicksApplyTheirCaseAlsoWhenAlreadySelected) {
  FakeHooks hooks;
  FakeListView list;
  Dialog d;
  d.List = &list;
  d.Begin(Made(0), 3, false);
  d.PictureClick(2);
  EXPECT_EQ(d.WorkingSetup()->TestCase(), 2);
  EXPECT_EQ(d.SelectedPicture(), 2);
  EXPECT_EQ(Options(d), (std::vector<int>{1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(list.ItemCount(), 7);
  // A hand-made choice and a measured trace, then the same picture again: the table wins and
  // the data set is new.
  EXPECT_TRUE(d.Control().OptionClick(G::P2P1, 2));
  EXPECT_EQ(d.WorkingSetup()->TestCase(), 14);
  EXPECT_EQ(d.SelectedPicture(), 14);
  d.WorkingSetup()->CalSet("P1-P1")->SetReturnData(std::make_shared<clsVNAData>());
  const auto ds = d.WorkingSetup()->DataSet();
  d.PictureClick(2);
  EXPECT_EQ(d.WorkingSetup()->TestCase(), 2);
  EXPECT_EQ(d.WorkingSetup()->MeasureP2()->MeasureFromP1(), 0);
  EXPECT_NE(d.WorkingSetup()->DataSet(), ds);
  EXPECT_FALSE(d.WorkingSetup()->CalSet("P1-P1")->ReturnData());
  EXPECT_EQ(Options(d), (std::vector<int>{1, 0, 0, 0, 0, 1}));
  EXPECT_TRUE(hooks.boxes.empty());
}

TEST(MeasureSetupDialog, AnOptionClickStoresItsIndexAsTheWholeMask) {
  FakeHooks hooks;
  Dialog d;
  d.Begin(Made(3), 3, false);
  // P2 from P1 held 6 and was completed to 14 (transmission, isolation, sink impedance).
  ASSERT_EQ(d.WorkingSetup()->MeasureP2()->MeasureFromP1(), 14);
  int changes = 0;
  auto sub = d.Control().Change.Subscribe([&] { ++changes; });
  d.Control().OptionClick(G::P2P1, 2);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(d.WorkingSetup()->TestCase(), 14);
  EXPECT_EQ(d.SelectedPicture(), 14);
  // Stored as 2; the custom rebuild completes it again from the transmission bit.
  EXPECT_EQ(d.WorkingSetup()->MeasureP2()->MeasureFromP1(), 2 | 8);
  // "x" drops the whole mask; the transmission the other direction still holds puts it back as
  // implied (transmission and sink impedance, 10), as completion does with the user's own bits,
  // so that a two-port choice is left through a picture.
  d.Control().OptionClick(G::P1P2, 0);
  EXPECT_EQ(d.WorkingSetup()->MeasureP1()->MeasureFromP2(), 10);
  EXPECT_EQ(d.Control().Selected()[G::P1P2], 2);
  d.PictureClick(2);
  EXPECT_EQ(d.WorkingSetup()->MeasureP1()->MeasureFromP2(), 0);
  EXPECT_EQ(d.Control().Selected()[G::P1P2], 0);
  // The setup control ignores clicks while it shows masks itself.
  clsMeasureSetupControlLogic idle;
  EXPECT_FALSE(idle.OptionClick(G::P1P1, 1));
}

TEST(MeasureSetupDialog, AMaskWithReflectionAndTransmissionStopsTheUpdateAtItsGroup) {
  FakeHooks hooks;
  auto s = std::make_shared<clsVNAMeasureSetup>();
  s->MeasureP1()->SetMeasureFromP1(1);
  s->MeasureP1()->SetMeasureFromP2(3);  // no option for 3 in optP1P2
  s->MeasureP2()->SetMeasureFromP2(1);
  clsMeasureSetupControlLogic c;
  c.SetVNAMeasureSetup(s);
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_NE(hooks.boxes[0].prompt.find("Control array element '3' doesn't exist"), std::string::npos)
      << hooks.boxes[0].prompt;
  EXPECT_NE(hooks.boxes[0].prompt.find("uctVNAMeasurement.UpdateProperties"), std::string::npos);
  EXPECT_FALSE(c.Updating());
  // optP1P1 and the "x" of port 1 shown; nothing of port 2 or of optP1GEN's own value.
  const auto& sel = c.Selected();
  EXPECT_EQ(sel[G::P1P1], 1);
  EXPECT_EQ(sel[G::P1P2], 0);
  EXPECT_EQ(sel[G::P1GEN], 0);
  EXPECT_EQ(sel[G::P2P1], -1);
  EXPECT_EQ(sel[G::P2P2], -1);
  EXPECT_EQ(sel[G::P2GEN], -1);
  // The two-option groups read only the reflection bit.
  s->MeasureP1()->SetMeasureFromP2(0);
  s->MeasureP1()->SetMeasureFromP1(3);
  s->MeasureP2()->SetMeasureFromP2(0x87);
  c.UpdateProperties();
  EXPECT_EQ(hooks.boxes.size(), 1u);
  EXPECT_EQ(sel[G::P1P1], 1);
  EXPECT_EQ(sel[G::P2P2], 1);
}

TEST(MeasureSetupDialog, ARefusedCustomChoiceIsReportedAndUndone) {
  FakeHooks hooks;
  Dialog d;
  clsVNAMeasureSetup s;
  s.MeasureP1()->SetMeasureFromP0(MT::Signal);
  s.MeasureP1()->SetMeasureFromP1(1);
  s.MeasureP2()->SetMeasureFromP2(1);
  s.SetTestCase(14);
  d.Begin(s, 7, true);
  const auto ds = d.WorkingSetup()->DataSet();
  const int32_t steps = d.WorkingSetup()->CalMeasureSets().Count();
  // A generator on port 3 as well: signal plus three generator ports is a fourth cycle.
  d.Control().OptionClick(G::P1GEN, 1);
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_NE(hooks.boxes[0].prompt.find("three measure cycles"), std::string::npos) << hooks.boxes[0].prompt;
  EXPECT_EQ(d.WorkingSetup()->MeasureP1()->MeasureFromP3(), 0);
  EXPECT_EQ(d.Control().Selected()[G::P1GEN], 0);
  EXPECT_EQ(d.WorkingSetup()->DataSet(), ds);
  EXPECT_EQ(d.WorkingSetup()->CalMeasureSets().Count(), steps);
  EXPECT_EQ(d.SelectedPicture(), 14);
  // The next choice works from the restored masks.
  d.Control().OptionClick(G::P2P2, 0);
  EXPECT_EQ(hooks.boxes.size(), 1u);
  EXPECT_EQ(d.WorkingSetup()->CalMeasureSets().Count(), 3);
}

TEST(MeasureSetupDialog, DualCalkitBoxRebuildsTheCopyAndRefillsTheList) {
  FakeHooks hooks;
  FakeListView list;
  Dialog d;
  d.List = &list;
  d.Begin(Made(2), 3, true);
  EXPECT_EQ(list.ItemCount(), 7);
  d.DualCalkitClick(true);
  EXPECT_TRUE(d.DualCalkitChecked());
  EXPECT_TRUE(d.WorkingSetup()->DualCalkit());
  EXPECT_EQ(list.ItemCount(), 4);  // three joined steps and "M"
  d.DualCalkitClick(false);
  EXPECT_EQ(list.ItemCount(), 7);
}

TEST(MeasureSetupDialog, OkHandsTheEditedCopyBackAndCancelGivesNone) {
  FakeHooks hooks;
  const clsVNAMeasureSetup& caller = Made(0);
  {
    Dialog d;
    int hides = 0;
    auto sub = d.HideRequest.Subscribe([&] { ++hides; });
    d.Begin(caller, 3, false);
    d.PictureClick(3);
    d.CancelClick();
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(d.End(), nullptr);
    EXPECT_EQ(d.Control().VNAMeasureSetup(), nullptr);
    EXPECT_EQ(caller.TestCase(), 0);
  }
  {
    Dialog d;
    d.Begin(caller, 3, false);
    d.PictureClick(1);
    d.OkClick();
    const auto r = d.End();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->TestCase(), 1);
    EXPECT_EQ(d.Control().VNAMeasureSetup(), nullptr);
    EXPECT_EQ(caller.TestCase(), 0);
    // No longer followed by the dialog: changes of the caller's copy leave the dialog alone.
    r->SetTestCase(2);
    EXPECT_EQ(d.SelectedPicture(), 1);
  }
  {
    // A double click selects, applies, then closes as OK.
    Dialog d;
    int hides = 0;
    auto sub = d.HideRequest.Subscribe([&] { ++hides; });
    d.Begin(caller, 7, false);
    d.PictureDoubleClick(8);
    EXPECT_EQ(hides, 1);
    EXPECT_TRUE(d.Ok());
    const auto r = d.End();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->TestCase(), 8);
  }
}
