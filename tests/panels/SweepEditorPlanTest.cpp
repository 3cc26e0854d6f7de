// The sweep editor's plan: which editor goes where, the listed fixed parameters, what the add
// buttons offer and where an added parameter lands.
#include <gtest/gtest.h>

#include "panels/SweepEditorPlan.h"
#include "tests/panels/PanelModel.h"

using namespace SweepEditor;
using namespace panelmodel;

namespace {

// Each cell names the cell it is placed against by its position counted from 1, with 0 for the
// first cell. Only the first parameter of a level gets editable steps.
TEST(SweepEditorPlan, RowsOfTheExample) {
  auto set = Set();
  SweepPtr s = Example(*set);
  const std::vector<Cell> cells = PlanRows(*s);
  ASSERT_EQ(cells.size(), 3u);
  struct Want {
    const char* name;
    int32_t reference, placement, level, column;
    bool steps;
  };
  const Want want[] = {{"VNA_A", 0, kBelow, 0, 0, true}, {"VNA_B", 1, kRight, 0, 1, false}, {"VNA_C", 1, kBelow, 1, 0, true}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(cells[i].par->Name, want[i].name) << i;
    EXPECT_EQ(cells[i].reference, want[i].reference) << i;
    EXPECT_EQ(cells[i].placement, want[i].placement) << i;
    EXPECT_EQ(cells[i].level, want[i].level) << i;
    EXPECT_EQ(cells[i].column, want[i].column) << i;
    EXPECT_EQ(cells[i].stepsEnabled, want[i].steps) << i;
  }
  // A third level below C, with co-parameters beside it: placed against C and along its row.
  s->AddChildParameter(set->Parameter("VNA_D")->GetCopy());
  // Passing D as the anchor puts E into D's level, not the first one.
  s->AddNextParameter(set->Parameter("VNA_E")->GetCopy(), s->Parameter("VNA_D"));
  const auto more = PlanRows(*s);
  ASSERT_EQ(more.size(), 5u);
  EXPECT_EQ(more[3].reference, 3);
  EXPECT_EQ(more[3].placement, kBelow);
  EXPECT_EQ(more[4].reference, 4);
  EXPECT_EQ(more[4].placement, kRight);
  EXPECT_FALSE(more[4].stepsEnabled);

  // An empty sweep plans no cells.
  EXPECT_TRUE(PlanRows(clsVNASweep()).empty());
}

TEST(SweepEditorPlan, ListedFixedParameters) {
  struct Case {
    const char* name;
    int32_t type;
    bool listed, listedInDebug;
  };
  // Outside debug mode only the first and last entries are listed; in debug mode all five are.
  const Case cases[] = {
      {"VNA_FREQUENCY", 0x101, true, true},  {"GEN_POWER", 0x002, false, true},   // not settable
      {"VNA_GENPORT", 0x106, false, true},   // flag 4
      {"DET_BANDWIDTH", 0x108, false, true}, // flag 16
      {"BIAS_VOLTAGE", 0x104, true, true},   // flag 2 only
  };
  clsVNASweep s;
  int32_t handle = 1;
  for (const Case& c : cases) {
    auto p = Param({c.name, handle++, c.type});
    EXPECT_EQ(Listed(*p, false), c.listed) << c.name;
    EXPECT_EQ(Listed(*p, true), c.listedInDebug) << c.name;
    s.AddToFixedParameterList(p);
  }
  EXPECT_EQ(ListedFixedParameters(s, false).size(), 2u);
  EXPECT_EQ(ListedFixedParameters(s, true).size(), 5u);
}

TEST(SweepEditorPlan, CandidatesFollowTheDiagnosticMode) {
  auto set = Set();
  SweepPtr s = Example(*set);
  // Outside diagnostic mode the buttons offer the sweep's own fixed parameters, and in it the
  // whole set; with no set there is nothing to offer.
  EXPECT_EQ(Candidates(*s, set.get(), false), &s->FixedParameters);
  EXPECT_EQ(Candidates(*s, set.get(), true), &set->ParameterList());
  EXPECT_EQ(Candidates(*s, nullptr, true), nullptr);
}

TEST(SweepEditorPlan, CoParameterOfTheSecondLevelGoesAfterItsLast) {
  auto set = Set();
  SweepPtr s = Example(*set);
  s->AddNextParameter(set->Parameter("VNA_D")->GetCopy(), s->Parameter("VNA_C"));
  SweepParameterPtr chosen = s->FixedParameter("VNA_E");
  ASSERT_TRUE(chosen);
  // The copy goes after the last parameter of C's level and leaves the fixed list. It keeps its
  // own 50 steps from the set, 10·5, rather than C's.
  SweepParameterPtr added = AddCoParameter(*s, *chosen, "VNA_C");
  EXPECT_NE(added, chosen);  // a copy goes in
  EXPECT_EQ(LevelNames(*s, 0), (std::vector<std::string>{"VNA_A", "VNA_B"}));
  EXPECT_EQ(LevelNames(*s, 1), (std::vector<std::string>{"VNA_C", "VNA_D", "VNA_E"}));
  EXPECT_FALSE(s->FixedParameter("VNA_E"));
  EXPECT_EQ(s->Parameter("VNA_E")->Steps(), 50);
}

TEST(SweepEditorPlan, ChildBecomesTheInnermostLevel) {
  auto set = Set();
  SweepPtr s = Example(*set);
  // AddChild opens a new innermost level and takes the parameter out of the fixed list.
  AddChild(*s, *set->Parameter("VNA_D"));
  EXPECT_EQ(s->Levels().size(), 3u);
  EXPECT_EQ(LevelNames(*s, 2), (std::vector<std::string>{"VNA_D"}));
  EXPECT_FALSE(s->FixedParameter("VNA_D"));
  // Into an empty sweep: the first level.
  clsVNASweep empty;
  AddChild(empty, *set->Parameter("VNA_A"));
  EXPECT_EQ(LevelNames(empty, 0), (std::vector<std::string>{"VNA_A"}));
}

}  // namespace
