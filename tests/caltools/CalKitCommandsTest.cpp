// The kit editor's kit, connector and element commands, and the faults they are kept from.
#include <gtest/gtest.h>

#include "foundation/clsFile.h"
#include "tests/caltools/EditorFixture.h"

namespace {

using F = ElementField;

// Builds a set holding Generic, Second and Third. Each added kit is a copy of Item(1) and is keyed
// by its own name. Item counts from 1, while the editor's list positions count from 0.
std::shared_ptr<clsVNACalKitManager> ThreeKits() {
  auto set = std::make_shared<clsVNACalKitManager>();
  for (const char* n : {"Second", "Third"}) {
    auto k = set->CalKits().Item(1)->GetCopy();
    k->SetName(n);
    set->CalKits().Add(k, n);
  }
  return set;
}

// NewCalKit appends the kit and selects it. The label is the name's first three letters
// upper-cased: "mykit" gives "MYK", and a shorter name such as "ab" is used whole.
TEST_F(EditorTest, NewKitTakesItsLabelAndGoesLast) {
  Open();
  prompts.inputs = {"mykit"};
  editor.NewCalKit();
  ASSERT_EQ(prompts.inputBoxes.size(), 1u);
  EXPECT_EQ(prompts.inputBoxes[0].prompt, "Name of the new Cal Kit");
  EXPECT_EQ(prompts.inputBoxes[0].title, "New Cal Kit");
  EXPECT_EQ(editor.KitList(), (std::vector<std::string>{"Generic", "mykit"}));
  EXPECT_EQ(editor.KitListIndex(), 1);
  EXPECT_EQ(editor.KitLabel(), "MYK");
  prompts.inputs = {"ab"};
  editor.NewCalKit();
  EXPECT_EQ(editor.KitLabel(), "AB");
  // Duplicates, in the list or in another letter case.
  for (const char* dup : {"mykit", "GENERIC"}) {
    prompts.inputs = {dup};
    editor.NewCalKit();
    EXPECT_EQ(Boxes(), std::vector<std::string>{std::string("Cal Kit '") + dup + "' is already in use"});
  }
  // Generic, mykit and ab; neither refused name was added.
  EXPECT_EQ(editor.EditedSet()->CalKits().Count(), 3);
  // Cancel adds nothing.
  editor.NewCalKit();
  // No input is queued, so the prompt comes back empty and counts as a cancel.
  EXPECT_EQ(editor.EditedSet()->CalKits().Count(), 3);
}

TEST_F(EditorTest, CopyKitCopiesElementsUnderTheNewName) {
  Open();
  prompts.inputs = {"copy"};
  editor.CopyCalKit();
  const auto copy = editor.CurrentCalKit();
  ASSERT_EQ(copy->Name(), "copy");
  EXPECT_EQ(copy->Label(), "COP");
  EXPECT_EQ(copy->Elements().Count(), 9);
  EXPECT_EQ(copy->Element(1)->CalKitName, "copy");
  EXPECT_EQ(copy->Element(1)->CalKitLabel, "COP");
  // The copy's elements are new objects, so editing them leaves the source kit's elements
  // unchanged.
  EXPECT_NE(copy->Element(1), editor.EditedSet()->CalKits().Item(1)->Element(1));
}

TEST_F(EditorTest, DeleteKitAsksAndShowsTheFirstLeft) {
  set = ThreeKits();
  Open();
  editor.SelectKit(1);
  // Answer queues message-box replies, and successive prompts use them in order.
  Answer({MsgBox::ResultNo});
  editor.DeleteCalKit();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Are you sure to delete Cal Kit 'Second'?"});
  EXPECT_EQ(editor.KitList().size(), 3u);
  Answer({MsgBox::ResultYes});
  editor.DeleteCalKit();
  EXPECT_EQ(editor.KitList(), (std::vector<std::string>{"Generic", "Third"}));
  // After a delete, the first remaining kit is selected, not the deleted kit's neighbour.
  EXPECT_EQ(editor.CurrentCalKit()->Name(), "Generic");
  // The only kit.
  set = std::make_shared<clsVNACalKitManager>();
  Open();
  Answer({MsgBox::ResultYes});
  editor.DeleteCalKit();
  EXPECT_TRUE(editor.KitList().empty());
  EXPECT_FALSE(editor.CurrentCalKit());
  EXPECT_TRUE(editor.ElementList().empty());
}

// A move at either end of the list changes nothing and shows no box. A move that succeeds keeps
// the moved kit selected at its new position.
TEST_F(EditorTest, MoveUpAndDownAndAtTheEnds) {
  set = ThreeKits();
  Open();
  editor.MoveCalKitUp();  // the first
  EXPECT_EQ(editor.KitList(), (std::vector<std::string>{"Generic", "Second", "Third"}));
  editor.SelectKit(2);
  editor.MoveCalKitDown();  // the last
  EXPECT_EQ(editor.KitList(), (std::vector<std::string>{"Generic", "Second", "Third"}));
  editor.MoveCalKitUp();
  EXPECT_EQ(editor.KitList(), (std::vector<std::string>{"Generic", "Third", "Second"}));
  EXPECT_EQ(editor.KitListIndex(), 1);
  EXPECT_EQ(editor.CurrentCalKit()->Name(), "Third");
  editor.SelectKit(0);
  editor.MoveCalKitDown();
  EXPECT_EQ(editor.KitList(), (std::vector<std::string>{"Third", "Generic", "Second"}));
  EXPECT_EQ(editor.CurrentCalKit()->Name(), "Generic");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(EditorTest, MovingAKitNamedAsAnothersKeyIsRefusedAndKeepsIt) {
  // A set made elsewhere: the second kit carries the first kit's key as its name.
  set = ThreeKits();
  // Item(2) is Second: SetName changes its name, but its key stays "Second".
  set->CalKits().Item(2)->SetName("generic");
  // Open(true) edits the caller's set directly, so the checks below read set itself.
  Open(true);
  editor.SelectKit(1);
  // Moving this kit would re-add it under the name "generic", which clashes with Generic's key
  // regardless of case. The move is refused, and all three kits stay, with this one still
  // selected.
  editor.MoveCalKitUp();
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_NE(hooks.boxes[0].prompt.find("already"), std::string::npos);
  EXPECT_EQ(set->CalKits().Count(), 3);
  EXPECT_EQ(set->CalKits().Item(2)->Name(), "generic");
  EXPECT_EQ(editor.CurrentCalKit()->Name(), "generic");
}

TEST_F(EditorTest, SavingAKitUnderAnotherKitsNameIsRefusedSoCloseKeepsEveryKit) {
  set = ThreeKits();
  Open();
  editor.SelectKit(2);
  // Selection 2 is Third. "SECOND" clashes with Second's key regardless of case.
  editor.SetKitName("SECOND");
  EXPECT_FALSE(editor.SaveCalKit());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Cal Kit 'SECOND' is already in use"});
  editor.SetKitName("");
  // An empty name is refused as well, with a single box.
  EXPECT_FALSE(editor.SaveCalKit());
  EXPECT_EQ(Boxes().size(), 1u);
  // Its own key in another case is fine.
  editor.SetKitName("THIRD");
  EXPECT_TRUE(editor.SaveCalKit());
  // A kit's former name stays its key: taking it is refused too.
  editor.SelectKit(1);
  // The kit that was Third is now named THIRD, but its key is still "Third", so Second may not
  // take that name.
  editor.SetKitName("Third");
  EXPECT_FALSE(editor.SaveCalKit());
  Boxes();
  // Close asks about the unsaved rename, and No discards it. The saved rename to THIRD survives,
  // and no kit is lost.
  Answer({MsgBox::ResultNo});
  EXPECT_TRUE(editor.Close());
  editor.EndEdit();
  EXPECT_EQ(KitNames(), (std::vector<std::string>{"Generic", "Second", "THIRD"}));
}

// A new element is appended at position 9 and selected. Its key equals its name, its label follows
// the three-letter rule, and its kit name is the current kit's name.
TEST_F(EditorTest, ElementCommands) {
  Open();
  prompts.inputs = {"F-Open"};
  editor.NewElement();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Cal Element 'F-Open' is already in use"});
  prompts.inputs = {"extra"};
  editor.NewElement();
  EXPECT_EQ(prompts.inputBoxes.back().title, "New Cal Element");
  ASSERT_EQ(editor.ElementList().size(), 10u);
  EXPECT_EQ(editor.ElementListIndex(), 9);
  const auto e = editor.CurrentCalElement();
  EXPECT_EQ(e->Name, "extra");
  EXPECT_EQ(e->Label, "EXT");
  EXPECT_EQ(e->Key, "extra");
  EXPECT_EQ(e->CalKitName, "Generic");
  EXPECT_EQ(e->Conductance, 2.2);
  Answer({MsgBox::ResultYes});
  editor.DeleteElement();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Are you sure to delete Cal Element 'extra'?"});
  EXPECT_EQ(editor.ElementList().size(), 9u);
  // After the delete, the pane shows the first element again.
  EXPECT_EQ(editor.Field(F::Name), "F-Open");
}

TEST_F(EditorTest, ConnectorCommands) {
  Open();
  prompts.inputs = {"SMA"};
  editor.NewConnector();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Connector 'SMA' is already in use"});
  prompts.inputs = {"BNC"};
  editor.NewConnector();
  EXPECT_EQ(prompts.inputBoxes.back().prompt, "Name of the new Connector");
  EXPECT_EQ(editor.ConnectorList().back(), "BNC");
  // Since nothing is selected, the delete that follows does nothing and shows no box.
  EXPECT_EQ(editor.ConnectorSelection(0), -1);  // refilled drop-downs lose their selection
  editor.DeleteConnector();  // nothing selected
  EXPECT_TRUE(Boxes().empty());
  editor.SelectConnector(0);  // "Generic", used by every element
  // The delete button is enabled whenever a connector is selected; whether the connector is in use
  // is checked only when deleting.
  EXPECT_TRUE(editor.ConnectorDeleteEnabled());
  editor.DeleteConnector();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Connector 'Generic' is in use"});
  // Position 6 is the BNC that was just added after the six defaults.
  editor.SelectConnector(6);
  Answer({MsgBox::ResultYes});
  editor.DeleteConnector();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Are you sure to delete Connector 'BNC'?"});
  EXPECT_EQ(editor.ConnectorList().size(), 6u);
  // After the delete no connector is selected, so the button is disabled.
  EXPECT_FALSE(editor.ConnectorDeleteEnabled());
}

TEST_F(EditorTest, ConnectorInUseInAnotherKitIsKept) {
  set = ThreeKits();
  // Only element 2 of the third kit uses "N", so the in-use check has to look beyond the current
  // kit.
  set->CalKits().Item(3)->Element(2)->PortConnector2 = "N";
  Open();
  editor.SelectConnector(3);
  editor.DeleteConnector();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Connector 'N' is in use"});
  EXPECT_EQ(editor.EditedSet()->Connectors().Count(), 6);
}

// The export dialogs propose the kit's name, and "kit - element" for an element. Imports under a
// name that is already taken ask for a new one.
TEST_F(EditorTest, ExportProposesKitAndElementNamesAndImportRenames) {
  Open();
  const std::string kitFile = tmp.File("Generic.vck");
  dialog.answers = {kitFile};
  editor.ExportCalKit();
  ASSERT_EQ(dialog.shown.size(), 1u);
  EXPECT_EQ(dialog.shown[0].kind, "save");
  EXPECT_EQ(dialog.shown[0].fileName, "Generic");
  EXPECT_EQ(dialog.shown[0].title, "Touchstone File");
  EXPECT_EQ(dialog.shown[0].filter, CalKitEditor::kKitFilter);
  EXPECT_EQ(dialog.shown[0].defaultExt, "*.vck");

  const std::string elementFile = tmp.File("element.vce");
  dialog.answers = {elementFile};
  editor.ExportElement();
  EXPECT_EQ(dialog.shown[1].fileName, "Generic - F-Open");
  EXPECT_EQ(dialog.shown[1].filter, CalKitEditor::kElementFilter);

  // The kit comes back under a name asked for until it is free.
  prompts.inputs = {"generic", "Imported"};
  dialog.answers = {kitFile};
  editor.ImportCalKit();
  ASSERT_EQ(prompts.inputBoxes.size(), 2u);
  // The first prompt offers the taken name as its default. "generic" still clashes regardless of
  // case, so the prompt is repeated naming it, and then "Imported" is accepted.
  EXPECT_EQ(prompts.inputBoxes[0].prompt, "Cal Kit 'Generic' Already exists. Enter new name:");
  EXPECT_EQ(prompts.inputBoxes[0].title, "Import Cal Kit");
  EXPECT_EQ(prompts.inputBoxes[0].defaultText, "Generic");
  EXPECT_EQ(prompts.inputBoxes[1].prompt, "Cal Kit 'generic' Already exists. Enter new name:");
  EXPECT_EQ(editor.KitList(), (std::vector<std::string>{"Generic", "Imported"}));
  EXPECT_EQ(editor.CurrentCalKit()->Elements().Count(), 9);
  // The imported elements follow the kit's new name.
  EXPECT_EQ(editor.CurrentCalKit()->Element(1)->CalKitName, "Imported");

  // An empty answer imports nothing.
  prompts.inputs = {};
  dialog.answers = {kitFile};
  editor.ImportCalKit();
  EXPECT_EQ(editor.KitList().size(), 2u);

  prompts.inputs = {"F-Open 2"};
  dialog.answers = {elementFile};
  editor.ImportElement();
  EXPECT_EQ(prompts.inputBoxes.back().prompt, "Cal Element 'F-Open' Already exists. Enter new name:");
  EXPECT_EQ(prompts.inputBoxes.back().title, "Import Cal Element");
  // The renamed element is appended at position 9 and selected.
  EXPECT_EQ(editor.ElementList().back(), "F-Open 2");
  EXPECT_EQ(editor.ElementListIndex(), 9);
}

TEST_F(EditorTest, DamagedFilesAreReportedAndAddNothing) {
  Open();
  // The file stops just after an element block is opened. The import shows one critical box and
  // adds no kit.
  const std::string bad = tmp.Write("bad.vck", "<VNACalKit Broken\r\nLabel BRK\r\n<VNACalElement x\r\n");
  dialog.answers = {bad};
  editor.ImportCalKit();
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_EQ(hooks.boxes[0].buttons & MsgBox::Critical, MsgBox::Critical);
  EXPECT_EQ(editor.KitList().size(), 1u);
  // An element file that does not exist shows a second box and adds nothing.
  dialog.answers = {tmp.File("missing.vce")};
  editor.ImportElement();
  EXPECT_EQ(hooks.boxes.size(), 2u);
  EXPECT_EQ(editor.ElementList().size(), 9u);
}

TEST_F(EditorTest, KitNamesThatAreNoFileNamesAreRefused) {
  Open();
  // Each name has path parts or a tab. Saving accepts it, but export refuses it with a box before
  // any file dialog opens.
  for (const char* name : {"../up", "a/b", "..", "tab\there"}) {
    editor.SetKitName(name);
    ASSERT_TRUE(editor.SaveCalKit()) << name;
    // Discards any box left over from the save, so that only the export's box is counted.
    Boxes();
    editor.ExportCalKit();
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u) << name;
    EXPECT_NE(boxes[0].find("can not be used as a file name"), std::string::npos) << name;
  }
  EXPECT_TRUE(dialog.shown.empty());
}

}  // namespace
