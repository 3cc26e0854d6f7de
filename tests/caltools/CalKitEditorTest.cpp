// The kit editor without its window: lists by position, change marks and save prompts, the
// element pane's layout, number fields and save.
#include <gtest/gtest.h>

#include "tests/caltools/EditorFixture.h"

namespace {

using F = ElementField;

// With no connector selected, the connector delete button starts disabled.
TEST_F(EditorTest, OpensOnTheFirstKitAndItsFirstElement) {
  Open();
  EXPECT_EQ(editor.KitList(), std::vector<std::string>{"Generic"});
  EXPECT_EQ(editor.ConnectorList(), (std::vector<std::string>{"Generic", "SMA", "UFL", "N", "3.5mm", "2.9mm"}));
  ASSERT_EQ(editor.ElementList().size(), 9u);
  EXPECT_EQ(editor.KitListIndex(), 0);
  EXPECT_EQ(editor.ElementListIndex(), 0);
  EXPECT_EQ(editor.KitName(), "Generic");
  EXPECT_EQ(editor.KitLabel(), "GEN");
  EXPECT_EQ(editor.Field(F::Name), "F-Open");
  EXPECT_EQ(editor.KitFrameCaption(), "Cal Kit");
  EXPECT_EQ(editor.ElementFrameCaption(), "Cal Element: F-Open");
  EXPECT_TRUE(editor.KitButtonsEnabled());
  EXPECT_TRUE(editor.ElementButtonsEnabled());
  EXPECT_FALSE(editor.ConnectorDeleteEnabled());
  // Modal use edits a copy.
  EXPECT_NE(editor.EditedSet(), set);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(EditorTest, EmptySetAndEmptyKitShowEmptyPanes) {
  set = std::make_shared<clsVNACalKitManager>();
  // Clear also removes the default kit that a fresh manager holds.
  set->CalKits().Clear();
  Open();
  EXPECT_TRUE(editor.KitList().empty());
  EXPECT_FALSE(editor.CurrentCalKit());
  EXPECT_FALSE(editor.KitButtonsEnabled());
  EXPECT_FALSE(editor.ElementButtonsEnabled());
  // With no element, the caption carries no element name.
  EXPECT_EQ(editor.ElementFrameCaption(), "Cal Element");
  auto kit = std::make_shared<clsVNACalKit>();
  kit->SetName("Empty");
  set->CalKits().Add(kit, "Empty");
  // Open reads the set again, so the kit added here is shown, and its empty element list leaves
  // every field blank.
  Open();
  EXPECT_EQ(editor.CurrentCalKit()->Name(), "Empty");
  EXPECT_TRUE(editor.ElementList().empty());
  EXPECT_FALSE(editor.CurrentCalElement());
  EXPECT_EQ(editor.Field(F::Name), "");
}

// An unsaved edit appends " *" to the matching frame caption, and a save removes it.
TEST_F(EditorTest, CaptionsMarkUnsavedEdits) {
  Open();
  editor.SetKitName("Renamed");
  EXPECT_EQ(editor.KitFrameCaption(), "Cal Kit *");
  editor.SetField(F::Serial, "7");
  EXPECT_EQ(editor.ElementFrameCaption(), "Cal Element: F-Open *");
  EXPECT_TRUE(editor.SaveCalKit());
  EXPECT_EQ(editor.KitFrameCaption(), "Cal Kit");
  // The list keeps the old name until it is filled again.
  EXPECT_EQ(editor.KitList(), std::vector<std::string>{"Generic"});
  // Labels keep only their first three characters: "ABCDE" gives "ABC", and "xyzw" gives "xyz".
  editor.SetKitLabel("ABCDE");
  EXPECT_EQ(editor.KitLabel(), "ABC");
  editor.SetField(F::Label, "xyzw");
  EXPECT_EQ(editor.Field(F::Label), "xyz");
}

struct PromptCase {
  const char* name;
  // The reply to "Save this Cal Element?", which is always asked first.
  int32_t elementAnswer;
  int32_t kitAnswer;  // 0: not asked
  // Whether the selection reaches the second kit.
  bool moved;
  const char* kitName;  // of the first kit afterwards
};

class KitClickPrompts : public EditorTest, public ::testing::WithParamInterface<PromptCase> {};

// Switching kits with both the kit and the element edited asks about the element first. Cancel
// there stops without asking about the kit. No then No moves on and discards the edits. No then
// Cancel stays, keeping the edited name. Yes then Yes saves "Edited" into the set.
TEST_P(KitClickPrompts, ElementBeforeKit) {
  const PromptCase& c = GetParam();
  set = std::make_shared<clsVNACalKitManager>();
  auto second = set->CalKits().Item(1)->GetCopy();
  second->SetName("Second");
  set->CalKits().Add(second, "Second");
  Open();
  editor.SetKitName("Edited");
  editor.SetField(F::Serial, "S-1");
  // The second reply is queued only in the cases where the kit question is expected.
  if (c.kitAnswer) Answer({c.elementAnswer, c.kitAnswer});
  else Answer({c.elementAnswer});
  editor.SelectKit(1);
  std::vector<std::string> expected{"Save this Cal Element?"};
  if (c.kitAnswer) expected.push_back("Save this Cal Kit?");
  EXPECT_EQ(Boxes(), expected) << c.name;
  EXPECT_EQ(editor.KitListIndex(), c.moved ? 1 : 0) << c.name;
  // The list position and the editor's kit index must agree.
  EXPECT_EQ(editor.CalKitIndex(), c.moved ? 1 : 0) << c.name;
  EXPECT_EQ(editor.EditedSet()->CalKits().Item(1)->Name(), c.kitName) << c.name;
  if (!c.moved) {
    EXPECT_EQ(editor.KitName(), "Edited") << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, KitClickPrompts,
    ::testing::Values(PromptCase{"cancel on the element", MsgBox::ResultCancel, 0, false, "Generic"},
                      PromptCase{"no, no", MsgBox::ResultNo, MsgBox::ResultNo, true, "Generic"},
                      PromptCase{"no, cancel", MsgBox::ResultNo, MsgBox::ResultCancel, false, "Generic"},
                      PromptCase{"yes, yes", MsgBox::ResultYes, MsgBox::ResultYes, true, "Edited"}),
    [](const auto& info) {
      // gtest parameter names may hold only letters, digits and underscores, so "no, no" becomes
      // "no__no".
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// Yes on Close writes the name and label, renames the elements' kit, and raises UpdateCalKit once.
TEST_F(EditorTest, YesOnTheKitRaisesUpdateAndWritesItsFields) {
  Open();
  int updates = 0;
  editor.UpdateCalKit.Connect([&] { ++updates; });
  editor.SetKitName("Mine");
  editor.SetKitLabel("MIN");
  Answer({MsgBox::ResultYes});
  EXPECT_TRUE(editor.Close());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Save this Cal Kit?"});
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(editor.CurrentCalKit()->Name(), "Mine");
  EXPECT_EQ(editor.CurrentCalKit()->Label(), "MIN");
  EXPECT_EQ(editor.CurrentCalKit()->Element(1)->CalKitName, "Mine");
}

// Close asks about the kit, then the element. Cancel on the element aborts the close. Cancel(),
// the Esc path, asks nothing, and EndEdit then leaves the caller's set unchanged.
TEST_F(EditorTest, CloseAsksKitThenElementAndEscAsksNothing) {
  Open();
  editor.SetKitName("Edited");
  editor.SetField(F::Serial, "1");
  Answer({MsgBox::ResultNo, MsgBox::ResultCancel});
  EXPECT_FALSE(editor.Close());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Save this Cal Kit?", "Save this Cal Element?"}));
  EXPECT_FALSE(editor.ClosedWithOk());
  editor.Cancel();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(editor.ClosedWithCancel());
  editor.EndEdit();
  EXPECT_EQ(set->CalKits().Item(1)->Name(), "Generic");
}

// Esc in modal use keeps the kits created in the session but drops the unsaved rename.
TEST_F(EditorTest, EscKeepsCreatedKitsInModalUse) {
  Open();
  prompts.inputs = {"mykit"};
  editor.NewCalKit();
  editor.SetKitName("unsaved");
  editor.Cancel();
  editor.EndEdit();
  EXPECT_EQ(KitNames(), (std::vector<std::string>{"Generic", "mykit"}));
}

TEST_F(EditorTest, NonModalEditsTheCallersSet) {
  Open(true);
  // The editor holds the caller's set itself, so a new kit shows up in its count.
  EXPECT_EQ(editor.EditedSet(), set);
  prompts.inputs = {"live"};
  editor.NewCalKit();
  EXPECT_EQ(set->CalKits().Count(), 2);
}

// The separator is set before Open so that the fields are formatted with it. The fields show GHz:
// "0,5" is stored as 5e8 Hz, and "12,75" as 1.275e10 Hz.
TEST_F(EditorTest, FrequenciesInGigahertzInTheUsersLocale) {
  editor.SetDecimalSeparator(",");
  Open();
  EXPECT_EQ(editor.Field(F::Conductance), "2,2");
  editor.SetField(F::FMin, "0,5");
  editor.SetField(F::FMax, "12,75");
  ASSERT_TRUE(editor.SaveCalElement());
  const auto e = editor.CurrentCalElement();
  EXPECT_DOUBLE_EQ(e->FMin, 5e8);
  EXPECT_DOUBLE_EQ(e->FMax, 1.275e10);
  // Selecting away and back refills the fields from the stored hertz values.
  editor.SelectElement(1);
  editor.SelectElement(0);
  EXPECT_EQ(editor.Field(F::FMin), "0,5");
  EXPECT_EQ(editor.Field(F::FMax), "12,75");
  EXPECT_EQ(editor.Field(F::Conductance), "2,2");
  // A point is no decimal separator in a comma locale.
  editor.SetField(F::Delay, "1.5");
  // A rejected entry marks the field invalid and beeps once.
  EXPECT_FALSE(editor.ValidateNumberField(F::Delay));
  EXPECT_TRUE(editor.FieldInvalid(F::Delay));
  EXPECT_EQ(hooks.beeps, 1);
  editor.SetField(F::Delay, "1,5");
  EXPECT_TRUE(editor.ValidateNumberField(F::Delay));
  EXPECT_FALSE(editor.FieldInvalid(F::Delay));
}

// A coefficient that is not a number is saved as 0 and the field is rewritten to "0". The save
// still succeeds, with one beep.
TEST_F(EditorTest, BadCoefficientIsSavedAsZeroWithABeep) {
  Open();
  editor.SetField(F::Delay, "abc");
  ASSERT_TRUE(editor.SaveCalElement());
  EXPECT_EQ(editor.CurrentCalElement()->DelayPs, 0);
  EXPECT_EQ(editor.Field(F::Delay), "0");
  EXPECT_EQ(hooks.beeps, 1);
}

// A frequency that is not a number fails the whole save with a "Type mismatch" box. Nothing is
// written, not even the valid fields, and the element stays marked as changed.
TEST_F(EditorTest, BadFrequencyLeavesTheElementWhole) {
  Open();
  const auto before = editor.CurrentCalElement()->GetCopy();
  editor.SetField(F::Name, "Changed");
  editor.SetField(F::Serial, "99");
  editor.SetField(F::FMax, "twelve");
  EXPECT_FALSE(editor.SaveCalElement());
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_NE(hooks.boxes[0].prompt.find("Type mismatch"), std::string::npos);
  const auto e = editor.CurrentCalElement();
  EXPECT_EQ(e->Name, before->Name);
  EXPECT_EQ(e->Serial, before->Serial);
  EXPECT_EQ(e->FMax, before->FMax);
  EXPECT_TRUE(editor.CalElementChanged());
}

// The expected visibility of each pane for one type and definition. term0 is the expected first
// term label, and nullptr skips that check.
struct LayoutCase {
  int32_t type;
  int32_t definition;
  bool sparam, delay, termination, load, terms, row1;
  const char* term0;
};

TEST_F(EditorTest, PaneLayoutFollowsTypeAndDefinition) {
  Open();
  const LayoutCase cases[] = {
      {0, 0, false, false, false, false, false, false, nullptr},
      {0, 1, false, false, false, false, false, false, nullptr},
      {1, 0, false, true, true, false, true, false, "C0 (fF)"},
      {2, 0, false, true, true, false, true, false, "L0 (pH)"},
      {3, 0, false, true, true, true, false, false, nullptr},
      {4, 0, false, true, false, false, false, true, nullptr},
      {1, 1, true, false, false, false, false, false, nullptr},
      {4, 1, true, false, false, false, false, true, nullptr},
  };
  for (const LayoutCase& c : cases) {
    // The definition is set before the type in each case, and the states carry over from the
    // previous case.
    editor.ClickDefinition(c.definition);
    editor.ClickElementType(c.type);
    const auto& l = editor.Layout();
    const std::string where = "type " + std::to_string(c.type) + " definition " + std::to_string(c.definition);
    EXPECT_EQ(l.SParameters, c.sparam) << where;
    EXPECT_EQ(l.Delay, c.delay) << where;
    EXPECT_EQ(l.Termination, c.termination) << where;
    // The load and terms panels are checked only where the termination pane is shown.
    if (c.termination) {
      EXPECT_EQ(l.LoadPanel, c.load) << where;
      EXPECT_EQ(l.TermsPanel, c.terms) << where;
    }
    EXPECT_EQ(l.ConnectorRow1, c.row1) << where;
    if (c.term0) {
      EXPECT_EQ(l.TermLabels[0], c.term0) << where;
    }
  }
  EXPECT_EQ(editor.Layout().TermLabels[3], "L3 (pH / f \xC2\xB3)");
}

// Position 6 is a two-port element, so the second connector row is shown.
TEST_F(EditorTest, ThroughShowsSecondConnectorAndSavesItAsOpen) {
  Open();
  editor.SelectElement(6);  // FF-Thru
  EXPECT_TRUE(editor.Layout().ConnectorRow1);
  editor.SetConnectorSelection(1, 1);  // SMA
  editor.SetGenderSelection(1, 1);
  // Type 1 hides the second row, yet the save still writes its connector and gender.
  editor.ClickElementType(1);
  EXPECT_FALSE(editor.Layout().ConnectorRow1);
  ASSERT_TRUE(editor.SaveCalElement());
  const auto e = editor.CurrentCalElement();
  EXPECT_EQ(e->ElementType, 1);
  EXPECT_EQ(e->PortConnector2, "SMA");
  EXPECT_EQ(e->PortGender2, 1);
}

TEST_F(EditorTest, UnknownConnectorAndNoGenderSaveEmptyAndFemale) {
  set = std::make_shared<clsVNACalKitManager>();
  // Connector matching is case-sensitive, so "sma" selects nothing.
  set->CalKits().Item(1)->Element(1)->PortConnector1 = "sma";  // case counts
  Open();
  EXPECT_EQ(editor.ConnectorSelection(0), -1);
  // Saving with no connector selected writes an empty name, and with no gender selected writes 0.
  editor.SetGenderSelection(0, -1);
  ASSERT_TRUE(editor.SaveCalElement());
  EXPECT_EQ(editor.CurrentCalElement()->PortConnector1, "");
  EXPECT_EQ(editor.CurrentCalElement()->PortGender1, 0);
}

// The S-parameter definition without imported data refuses the save. The element keeps its old
// definition and stays marked as changed.
TEST_F(EditorTest, SParameterDefinitionNeedsData) {
  Open();
  const auto before = editor.CurrentCalElement()->GetCopy();
  editor.ClickDefinition(1);
  EXPECT_FALSE(editor.SaveCalElement());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"There are no S-Parameters in the Coefficients definition"});
  EXPECT_EQ(editor.CurrentCalElement()->ElementDefinition, before->ElementDefinition);
  EXPECT_TRUE(editor.CalElementChanged());
}

TEST_F(EditorTest, ImportedDataStayWhenCoefficientsAreChosen) {
  const std::string file = tmp.Write("open12.s1p", OnePort());
  Open();
  prompts.touchstones = {file};
  editor.TouchStoneSelect();
  EXPECT_EQ(prompts.touchstonePrompts, std::vector<std::string>{"Import from Touchstone"});
  // The field shows the file name without its folder and extension.
  EXPECT_EQ(editor.TouchstoneFileField(), "open12");
  ASSERT_TRUE(editor.SParameterData());
  EXPECT_EQ(editor.SParameterData()->Size(), 3);
  EXPECT_EQ(editor.SelectedDefinition(), 0);  // the import does not switch it
  EXPECT_TRUE(editor.CalElementChanged());
  ASSERT_TRUE(editor.SaveCalElement());
  const auto e = editor.CurrentCalElement();
  EXPECT_EQ(e->ElementDefinition, 0);
  // The element holds the same data object that the editor imported.
  EXPECT_EQ(e->Data, editor.SParameterData());
  EXPECT_EQ(e->TouchstoneFile, "open12");
  // Clearing with the S-parameter definition is refused at the save.
  editor.ClickDefinition(1);
  // The data has just been cleared, so the empty result after the cancelled dialog shows that
  // cancelling loads nothing.
  editor.TouchStoneClear();
  EXPECT_FALSE(editor.SaveCalElement());
  // A cancelled dialog changes nothing.
  prompts.touchstones = {""};
  editor.TouchStoneSelect();
  EXPECT_FALSE(editor.SParameterData());
}

}  // namespace
