// The sweep manager dialog on the offscreen platform: the modal run, the buttons and the save
// question on Select, on a click and on Close.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include "panels/ui/frmSweeps.h"
#include "panels/ui/uctVNAParam.h"
#include "panels/ui/uctVNASweep.h"
#include "tests/panels/PanelModel.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedOptions.h"
#include "tests/support/TempDir.h"
#include "foundation/modMain.h"
#include "widgets/ui/uctTvpControl.h"

using namespace panelmodel;

namespace {

struct SweepsUi : ::testing::Test {
  FakeHooks hooks;
  ScopedOptions options{false};
  TempDir tmp;
  std::shared_ptr<clsVNASweepManager> set = Set();
  void SetUp() override {
    QtTestApp();
    // Anything the form reads or writes under IniFileName lands in the temporary directory;
    // TearDown clears the name again.
    IniFileName = tmp.File("Torvan.ini");
    set->AddSweep(Example(*set, "One"));
    set->AddSweep(Example(*set, "Two"));
  }
  void TearDown() override { IniFileName.clear(); }
  static void EditStop(frmSweeps* f, const char* text) {
    // Text in field 5 sets the stop value: "15" becomes a stored 1500000 in the checks below.
    f->uctSweep->uctParam[1]->uctField[5]->SetValueText(text);
  }
};

TEST_F(SweepsUi, OpensOnTheNamedSweepAndSelects) {
  frmSweeps form;
  WhenModal<frmSweeps>([](frmSweeps* f) {
    EXPECT_EQ(f->windowTitle().toStdString(), "Sweep Manager");
    EXPECT_EQ(f->lstSweeps->count(), 2);
    EXPECT_EQ(f->lstSweeps->currentRow(), 1);
    EXPECT_EQ(f->uctSweep->Caption(), "Two");
    EXPECT_FALSE(f->cmdSaveSweep->isEnabled());
    EXPECT_TRUE(f->cmdSaveSweepAs->isEnabled());
    EXPECT_TRUE(f->cmdRemoveSweep->isEnabled());
    EditStop(f, "15");
    EXPECT_TRUE(f->cmdSaveSweep->isEnabled());
    f->cmdOk->click();  // Yes (the first button) stores
  });
  // GetSweep runs the form modally and returns the name that Select chose.
  EXPECT_EQ(form.GetSweep(set, "Two"), "Two");
  EXPECT_EQ(set->Sweep("Two")->Parameter("VNA_A")->StopValue(), 1500000);
  EXPECT_FALSE(form.Loaded());
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_EQ(hooks.boxes[0].prompt, "Do you want to save this sweep?");
}

TEST_F(SweepsUi, UnknownNameOpensEmptyAndCloseReturnsNothing) {
  frmSweeps form;
  WhenModal<frmSweeps>([](frmSweeps* f) {
    EXPECT_EQ(f->lstSweeps->currentRow(), -1);
    EXPECT_EQ(f->uctSweep->uctParam.size(), 1u);
    EXPECT_FALSE(f->cmdSaveSweep->isEnabled() || f->cmdSaveSweepAs->isEnabled() || f->cmdRemoveSweep->isEnabled());
    f->cmdRemoveSweep->click();  // nothing shown: nothing deleted
    f->cmdCancel->click();
  });
  EXPECT_EQ(form.GetSweep(set, "Missing"), "");
  EXPECT_EQ(set->SweepList().Count(), 2);
}

TEST_F(SweepsUi, CloseWithPendingEditsAsksFirst) {
  frmSweeps form;
  // Answers are used in order: Cancel for the first question, No for the second.
  hooks.answers = {MsgBox::ResultCancel, MsgBox::ResultNo};
  WhenModal<frmSweeps>([](frmSweeps* f) {
    EditStop(f, "17");
    f->cmdCancel->click();  // Cancel: stays open
    EXPECT_TRUE(f->isVisible());
    f->cmdCancel->click();  // No: closes, the set unchanged
  });
  EXPECT_EQ(form.GetSweep(set, "One"), "");
  EXPECT_EQ(hooks.boxes.size(), 2u);
  EXPECT_EQ(set->Sweep("One")->Parameter("VNA_A")->StopValue(), 2000000);
  // It opens again at once; the title bar's close asks once, and Cancel there keeps it open.
  hooks.answers = {MsgBox::ResultCancel, MsgBox::ResultNo};
  WhenModal<frmSweeps>([](frmSweeps* f) {
    EditStop(f, "19");
    f->close();
    EXPECT_TRUE(f->isVisible());
    f->close();
  });
  EXPECT_EQ(form.GetSweep(set, "One"), "");
  // Two boxes from each run, four in all.
  EXPECT_EQ(hooks.boxes.size(), 4u);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(SweepsUi, ClickingAnotherSweepAndDeleting) {
  frmSweeps form;
  hooks.answers = {MsgBox::ResultCancel};
  WhenModal<frmSweeps>([](frmSweeps* f) {
    EditStop(f, "18");
    // Changing the row goes through the same click path as the mouse, so Cancel puts the row back
    // to 0.
    f->lstSweeps->setCurrentRow(1);  // Cancel: the first stays, with its edit
    EXPECT_EQ(f->lstSweeps->currentRow(), 0);
    EXPECT_EQ(f->uctSweep->Caption(), "One");
    EXPECT_TRUE(f->cmdSaveSweep->isEnabled());
    // Save stores without asking: the only box in this test is the one from the row change.
    f->cmdSaveSweep->click();
    EXPECT_FALSE(f->cmdSaveSweep->isEnabled());
    f->cmdRemoveSweep->click();
    EXPECT_EQ(f->lstSweeps->count(), 1);
    EXPECT_EQ(f->lstSweeps->currentRow(), 0);
    EXPECT_EQ(f->uctSweep->Caption(), "Two");
    // The list is clean after the save and the delete, so Select asks nothing and returns "Two".
    emit f->lstSweeps->itemDoubleClicked(f->lstSweeps->item(0));  // acts as Select
  });
  EXPECT_EQ(form.GetSweep(set, "One"), "Two");
  EXPECT_FALSE(set->Sweep("One"));
  EXPECT_EQ(hooks.boxes.size(), 1u);
}

}  // namespace
