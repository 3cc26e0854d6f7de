// The sweep manager's decisions: selection, the save question, New, Save, Save As, Delete, Select
// and Close, driven with a stand-in editor and recorded questions.
#include <gtest/gtest.h>

#include "foundation/AppHooks.h"
#include "panels/SweepManagerLogic.h"
#include "tests/panels/PanelModel.h"
#include "tests/support/FakeHooks.h"

using namespace panelmodel;

namespace {

// Takes a copy of what it is given and hands out its own sweep, as the sweep editor does.
struct CopyingEditor : ISweepEditorHost {
  std::shared_ptr<clsVNASweepManager> set;
  SweepPtr working;
  // Each call to SetVNASweep bumps this count, so a test can tell whether the logic reloaded the
  // editor or kept the sweep it already shows.
  int sets = 0;
  void SetVNASweepManager(const std::shared_ptr<clsVNASweepManager>& s) override { set = s; }
  void SetVNASweep(const SweepPtr& sweep) override {
    ++sets;
    // A fresh sweep on every call means the logic never gets back the object it passed in, and a
    // null sweep still leaves a non-null, empty, unnamed working sweep.
    working = std::make_shared<clsVNASweep>();
    if (sweep) working->CopyFrom(sweep.get());
  }
  SweepPtr VNASweep() override { return working; }
};

struct Manager : ::testing::Test {
  FakeHooks hooks;
  CopyingEditor editor;
  // Members start in declaration order, so the editor exists before the logic takes it by
  // reference.
  SweepManagerLogic logic{editor};
  std::shared_ptr<clsVNASweepManager> set = Set();
  void SetUp() override {
    // Added in this order, the three sweeps sit at list indices 0, 1 and 2, which the index checks
    // below rely on.
    set->AddSweep(Example(*set, "One"));
    set->AddSweep(Example(*set, "Two"));
    set->AddSweep(Example(*set, "Three"));
  }
  // An edit in the editor's copy, as the editor reports it.
  void Edit(int32_t start) {
    // Only the editor's copy changes; the set's entry keeps the Example start value of 1000000
    // until the logic stores the copy.
    editor.working->Parameter("VNA_A")->SetStartValue(start);
    logic.EditorDirtyChange(true);
  }
  int32_t StoredStart(const char* sweep) { return set->Sweep(sweep)->Parameter("VNA_A")->StartValue(); }
  size_t Questions() const {
    size_t n = 0;
    // Only save questions are counted, so error boxes such as the name-taken message don't add to
    // the total; the count runs over the whole test.
    for (const auto& b : hooks.boxes) n += b.prompt == SweepManagerLogic::kSaveQuestion;
    return n;
  }
};

TEST_F(Manager, OpensOnTheNamedSweepOrOnNone) {
  logic.Begin(set, "Two");
  EXPECT_EQ(logic.Names(), (std::vector<std::string>{"One", "Two", "Three"}));
  EXPECT_EQ(logic.ListIndex(), 1);
  EXPECT_EQ(logic.CurrentIndex(), 1);
  ASSERT_TRUE(editor.working);
  EXPECT_EQ(editor.working->Name, "Two");
  EXPECT_NE(editor.working, set->Sweep("Two"));  // the editor works on a copy
  EXPECT_FALSE(logic.SaveEnabled());
  EXPECT_TRUE(logic.SaveAsEnabled());
  EXPECT_TRUE(logic.DeleteEnabled());
  // Nothing was chosen, so End returns an empty name and leaves the editor without a manager.
  EXPECT_EQ(logic.End(), "");
  EXPECT_FALSE(editor.set);

  // Lookup is case-sensitive: "two" finds no entry, while New and Save As refuse names ignoring
  // case.
  for (const char* name : {"two", "Four", ""}) {
    logic.Begin(set, name);
    EXPECT_EQ(logic.ListIndex(), -1) << name;
    ASSERT_TRUE(editor.working) << name;
    EXPECT_EQ(editor.working->Name, "") << name;
    EXPECT_FALSE(logic.SaveEnabled() || logic.SaveAsEnabled() || logic.DeleteEnabled()) << name;
    EXPECT_EQ(logic.End(), "");
  }
}

TEST_F(Manager, SelectAsksAboutPendingEdits) {
  // Yes stores and chooses.
  logic.Begin(set, "One");
  Edit(1234);
  EXPECT_TRUE(logic.SaveEnabled());
  hooks.answers = {MsgBox::ResultYes};
  EXPECT_TRUE(logic.Select());
  EXPECT_EQ(hooks.boxes.back().buttons, MsgBox::YesNoCancel | MsgBox::Question);
  // End returns the name that Select chose.
  EXPECT_EQ(logic.End(), "One");
  EXPECT_EQ(StoredStart("One"), 1234);
  // No chooses and leaves the set entry.
  logic.Begin(set, "Two");
  Edit(777);
  hooks.answers = {MsgBox::ResultNo};
  EXPECT_TRUE(logic.Select());
  EXPECT_EQ(logic.End(), "Two");
  // After No, the stored start is still the Example value of 1000000, not 777.
  EXPECT_EQ(StoredStart("Two"), 1000000);
  // Cancel stays.
  logic.Begin(set, "Three");
  Edit(555);
  hooks.answers = {MsgBox::ResultCancel};
  EXPECT_FALSE(logic.Select());
  EXPECT_FALSE(logic.Chosen());
  EXPECT_TRUE(logic.Dirty());
  // Each of the three edited selects asked once, whatever the answer.
  EXPECT_EQ(Questions(), 3u);
  // Without edits there is no question.
  hooks.answers = {MsgBox::ResultNo};
  // Cancel left the edit pending, so this Select asks again (four questions); its No clears the
  // dirty state, so the next Select asks nothing.
  EXPECT_TRUE(logic.Select());
  EXPECT_EQ(Questions(), 4u);
  EXPECT_TRUE(logic.Select());
  EXPECT_EQ(Questions(), 4u);
  EXPECT_EQ(logic.End(), "Three");
}

TEST_F(Manager, ClickingAnotherSweepAsks) {
  logic.Begin(set, "One");
  Edit(42);
  const int setsBefore = editor.sets;
  hooks.answers = {MsgBox::ResultCancel};
  // With Cancel the list goes back to index 0 and SetVNASweep is not called again, which is why
  // the edit of 42 survives.
  logic.ListClick(2);
  EXPECT_EQ(logic.ListIndex(), 0);  // the previous selection comes back
  EXPECT_EQ(logic.CurrentIndex(), 0);
  EXPECT_EQ(editor.sets, setsBefore);  // with its edits
  EXPECT_EQ(editor.working->Parameter("VNA_A")->StartValue(), 42);
  EXPECT_TRUE(logic.Dirty());

  hooks.answers = {MsgBox::ResultNo};
  logic.ListClick(2);
  EXPECT_EQ(logic.CurrentIndex(), 2);
  EXPECT_EQ(editor.working->Name, "Three");
  EXPECT_EQ(StoredStart("One"), 1000000);
  EXPECT_FALSE(logic.Dirty());

  Edit(99);
  hooks.answers = {MsgBox::ResultYes};
  // Yes stores 99 into Three before One is loaded; each of the three clicks with pending edits
  // asked once.
  logic.ListClick(0);
  EXPECT_EQ(StoredStart("Three"), 99);
  EXPECT_EQ(editor.working->Name, "One");
  EXPECT_EQ(Questions(), 3u);
  logic.End();
}

TEST_F(Manager, CloseAsksBeforeHiding) {
  logic.Begin(set, "One");
  EXPECT_TRUE(logic.Close());  // nothing pending: no question
  EXPECT_EQ(Questions(), 0u);
  Edit(5);
  hooks.answers = {MsgBox::ResultCancel};
  EXPECT_FALSE(logic.Close());
  hooks.answers = {MsgBox::ResultYes};
  // Yes stores the pending start of 5 before closing; the later No closes without storing 6.
  EXPECT_TRUE(logic.Close());
  EXPECT_EQ(StoredStart("One"), 5);
  Edit(6);
  hooks.answers = {MsgBox::ResultNo};
  EXPECT_TRUE(logic.Close());
  EXPECT_EQ(StoredStart("One"), 5);
  EXPECT_EQ(logic.End(), "");  // Close chooses nothing
}

TEST_F(Manager, YesWithoutAStoredEntryCountsAsCancel) {
  logic.Begin(set, "One");
  Edit(8);
  // With the name cleared there is no set entry to store into, so Yes cannot save and Select
  // behaves as if cancelled.
  editor.working->Name.clear();
  hooks.answers = {MsgBox::ResultYes};
  EXPECT_FALSE(logic.Select());
  EXPECT_TRUE(logic.Dirty());
  logic.End();
}

TEST_F(Manager, NewHoldsEveryInstrumentParameterFixed) {
  logic.Begin(set, "One");
  hooks.inputs = {"Fresh"};
  logic.New();
  ASSERT_EQ(hooks.inputBoxes.size(), 1u);
  EXPECT_EQ(hooks.inputBoxes[0].prompt, SweepManagerLogic::kNamePrompt);
  EXPECT_EQ(hooks.inputBoxes[0].title, "|");  // no default text
  SweepPtr fresh = set->Sweep("Fresh");
  ASSERT_TRUE(fresh);
  EXPECT_FALSE(fresh->FirstParam);
  EXPECT_EQ(fresh->Parameters.Count(), 0);
  ASSERT_EQ(fresh->FixedParameters.Count(), set->ParameterList().Count());
  for (int32_t i = 1; i <= fresh->FixedParameters.Count(); ++i) {
    const SweepParameterPtr& p = fresh->FixedParameters.Item(i);
    // Each fixed parameter is its own object, yet it keeps the name and current value of the set's
    // parameter at the same position.
    EXPECT_NE(p, set->ParameterList().Item(i));
    EXPECT_EQ(p->Name, set->ParameterList().Item(i)->Name);
    EXPECT_EQ(p->CurrentValue(), set->ParameterList().Item(i)->CurrentValue());
    EXPECT_TRUE(p->IsFixed());
  }
  EXPECT_EQ(logic.Names().back(), "Fresh");
  EXPECT_EQ(logic.ListIndex(), 3);
  EXPECT_EQ(editor.working->Name, "Fresh");
  EXPECT_FALSE(logic.Dirty());
  logic.End();
}

TEST_F(Manager, NewAndSaveAsRefuseTakenNamesIgnoringCase) {
  logic.Begin(set, "One");
  // The inputs are used in order: "tWO" for the first New and an empty answer for the second.
  hooks.inputs = {"tWO", ""};
  logic.New();
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_EQ(hooks.boxes[0].prompt, "Sweep: tWO already exists.");
  EXPECT_EQ(hooks.boxes[0].buttons, MsgBox::Critical | MsgBox::OKOnly);
  logic.New();  // empty: cancelled, nothing asked
  EXPECT_EQ(hooks.boxes.size(), 1u);
  EXPECT_EQ(set->SweepList().Count(), 3);

  hooks.inputs = {"ONE"};
  logic.SaveAs();
  EXPECT_EQ(hooks.inputBoxes.back().title, "|One");  // the editor's name offered
  EXPECT_EQ(hooks.boxes.back().prompt, "Sweep: ONE already exists.");
  EXPECT_EQ(set->SweepList().Count(), 3);
  logic.End();
}

TEST_F(Manager, SaveAsLeavesItsSource) {
  logic.Begin(set, "One");
  Edit(31);
  hooks.inputs = {"One copy"};
  // Showing the copy asks about the edits of the sweep shown before; No keeps them out of it.
  hooks.answers = {MsgBox::ResultNo};
  logic.SaveAs();
  ASSERT_TRUE(set->Sweep("One copy"));
  // The new entry takes the editor's edited start of 31, while One keeps 1000000 because No was
  // given.
  EXPECT_EQ(set->Sweep("One copy")->Parameter("VNA_A")->StartValue(), 31);
  EXPECT_EQ(StoredStart("One"), 1000000);
  EXPECT_EQ(logic.ListIndex(), 3);
  EXPECT_EQ(editor.working->Name, "One copy");
  EXPECT_FALSE(logic.Dirty());
  EXPECT_EQ(Questions(), 1u);
  logic.End();
}

TEST_F(Manager, DeleteSelectsTheEntryInItsPlace) {
  // All three cases match the first argument clamped to the second minus one: min(1, 1) = 1,
  // min(2, 1) = 1, min(0, −1) = −1.
  EXPECT_EQ(SweepManagerLogic::SelectionAfterDelete(1, 2), 1);
  EXPECT_EQ(SweepManagerLogic::SelectionAfterDelete(2, 2), 1);
  EXPECT_EQ(SweepManagerLogic::SelectionAfterDelete(0, 0), -1);

  logic.Begin(set, "Two");
  Edit(3);  // dropped without a question
  logic.Delete();
  EXPECT_EQ(Questions(), 0u);
  EXPECT_FALSE(set->Sweep("Two"));
  EXPECT_EQ(logic.Names(), (std::vector<std::string>{"One", "Three"}));
  // Two was at index 1; Three moves into that place and is shown.
  EXPECT_EQ(logic.ListIndex(), 1);
  EXPECT_EQ(editor.working->Name, "Three");
  // The last: the new last entry.
  logic.Delete();
  EXPECT_EQ(logic.Names(), (std::vector<std::string>{"One"}));
  EXPECT_EQ(logic.ListIndex(), 0);
  EXPECT_EQ(editor.working->Name, "One");
  // The only one: an empty list and an empty editor.
  logic.Delete();
  EXPECT_TRUE(logic.Names().empty());
  EXPECT_EQ(logic.ListIndex(), -1);
  EXPECT_EQ(editor.working->Name, "");
  EXPECT_FALSE(logic.SaveAsEnabled() || logic.DeleteEnabled());
  EXPECT_EQ(set->SweepList().Count(), 0);
  logic.Delete();  // nothing shown: nothing happens
  EXPECT_EQ(logic.End(), "");
}

}  // namespace
