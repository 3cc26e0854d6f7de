// The sweep editor on the offscreen platform: rows per level, the add buttons, removal, the fixed
// list and editor, the working copy and the dirty rules.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "panels/VNAParamRules.h"
#include "panels/ui/frmAddParameter.h"
#include "panels/ui/uctVNAParam.h"
#include "panels/ui/uctVNASweep.h"
#include "tests/panels/PanelModel.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedOptions.h"
#include "widgets/ui/uctTvpControl.h"

using namespace panelmodel;

namespace {

struct SweepEditorUi : ::testing::Test {
  QApplication& app = QtTestApp();  // before the dialog below
  FakeHooks hooks;
  std::shared_ptr<clsVNASweepManager> set = Set();
  std::unique_ptr<ScopedOptions> options;
  std::unique_ptr<uctVNASweep> ed;
  frmAddParameter dialog;
  std::vector<bool> dirty;
  void SetUp() override { Make(false); }
  void Make(bool debug) {
    QtTestApp();
    ed.reset();
    options.reset();  // the previous options go back first
    options = std::make_unique<ScopedOptions>(debug);
    ed = std::make_unique<uctVNASweep>();
    ed->AddDialog = &dialog;
    ed->SetVNASweepManager(set);
    ed->DirtyChange.Connect([this](bool d) { dirty.push_back(d); });
  }
  // The next add dialog picks the row of that friendly name (none: Cancel) and reports what it offered.
  std::vector<std::string> offered;
  void Pick(const std::string& friendly) {
    WhenModal<frmAddParameter>([this, friendly](frmAddParameter* d) {
      offered.clear();
      for (int r = 0; r < d->lvwParams->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = d->lvwParams->topLevelItem(r);
        offered.push_back(item->text(0).toStdString());
        if (item->text(0).toStdString() == friendly) {
          const QRect rect = d->lvwParams->visualItemRect(item);
          QTest::mouseClick(d->lvwParams->viewport(), Qt::LeftButton, {}, rect.center());
        }
      }
      if (friendly.empty()) d->cmdCancel->click();
      else d->cmdOk->click();
    });
  }
  std::vector<std::string> RowNames() {
    std::vector<std::string> out;
    for (size_t i = 1; i < ed->uctParam.size(); ++i) out.push_back(ed->uctParam[i]->Par()->Name);
    return out;
  }
  std::vector<std::string> FixedList() {
    std::vector<std::string> out;
    for (int i = 0; i < ed->lstFixedParams->count(); ++i) out.push_back(ed->lstFixedParams->item(i)->text().toStdString());
    return out;
  }
};

TEST_F(SweepEditorUi, TheExampleInTwoRows) {
  SweepPtr mine = Example(*set);
  ed->SetVNASweep(mine);
  EXPECT_EQ(ed->Caption(), "Example");
  ASSERT_EQ(RowNames(), (std::vector<std::string>{"VNA_A", "VNA_B", "VNA_C"}));
  uctVNAParam *a = ed->uctParam[1], *b = ed->uctParam[2], *c = ed->uctParam[3];
  EXPECT_EQ(b->y(), a->y());
  EXPECT_GT(b->x(), a->x());
  EXPECT_EQ(c->x(), a->x());
  EXPECT_GT(c->y(), a->y());
  EXPECT_TRUE(a->FieldEnabled(VNAParam::kSteps));
  EXPECT_FALSE(b->FieldEnabled(VNAParam::kSteps));
  EXPECT_TRUE(c->FieldEnabled(VNAParam::kSteps));
  EXPECT_EQ(a->ShowOption(), 2);
  // One add box per level, right of its last editor and tagged with its first parameter; the
  // child box below the last row.
  ASSERT_EQ(ed->cmdAddNext.size(), 3u);
  EXPECT_EQ(ed->cmdAddNext[1]->property("Tag").toString(), "VNA_A");
  EXPECT_EQ(ed->cmdAddNext[2]->property("Tag").toString(), "VNA_C");
  EXPECT_GT(ed->picAddNext[1]->x(), b->x());
  EXPECT_EQ(ed->picAddNext[1]->y(), a->y());
  EXPECT_GT(ed->picAddNext[2]->x(), c->x());
  EXPECT_LT(ed->picAddNext[2]->x(), b->x() + b->width());
  EXPECT_GT(ed->picAddChild->y(), c->y());
  EXPECT_EQ(ed->picAddChild->x(), a->x());
  // Fixed: D, E (the port has flag 4); the first entry is bound.
  EXPECT_EQ(FixedList(), (std::vector<std::string>{"D", "E"}));
  EXPECT_EQ(ed->uctFixedParam->Par()->Name, "VNA_D");
  EXPECT_EQ(ed->uctFixedParam->ShowOption(), 1);
  EXPECT_FALSE(ed->Dirty());
  // The editor works on its own copy and hands it out.
  EXPECT_NE(ed->VNASweep(), mine);
  EXPECT_EQ(ed->VNASweep(), ed->VNASweep());
  ed->uctParam[1]->uctField[VNAParam::kStop]->SetValueText("15");
  EXPECT_EQ(ed->VNASweep()->Parameter("VNA_A")->StopValue(), 1500000);
  EXPECT_EQ(mine->Parameter("VNA_A")->StopValue(), 2000000);
  EXPECT_TRUE(ed->Dirty());
}

TEST_F(SweepEditorUi, NoneGivesAnEmptySweep) {
  ed->SetVNASweep(Example(*set));
  ed->SetVNASweep(nullptr);
  ASSERT_TRUE(ed->VNASweep());
  EXPECT_EQ(ed->VNASweep()->Name, "");
  EXPECT_FALSE(ed->VNASweep()->FirstParam);
  EXPECT_EQ(ed->uctParam.size(), 1u);
  EXPECT_EQ(ed->lstFixedParams->count(), 0);
  EXPECT_EQ(ed->Caption(), "");
  EXPECT_FALSE(ed->uctFixedParam->Par());
  // Without the set nothing is shown.
  uctVNASweep bare;
  bare.SetVNASweep(Example(*set));
  EXPECT_EQ(bare.uctParam.size(), 1u);
  EXPECT_EQ(bare.Caption(), "");
}

TEST_F(SweepEditorUi, AddingLevelsAndCoParameters) {
  ed->SetVNASweep(Example(*set));
  dirty.clear();
  Pick("D");
  ed->cmdAddNext_Click(2);  // the second level's button
  EXPECT_EQ(offered, (std::vector<std::string>{"D", "E"}));
  EXPECT_EQ(LevelNames(*ed->VNASweep(), 0), (std::vector<std::string>{"VNA_A", "VNA_B"}));
  EXPECT_EQ(LevelNames(*ed->VNASweep(), 1), (std::vector<std::string>{"VNA_C", "VNA_D"}));
  EXPECT_EQ(FixedList(), (std::vector<std::string>{"E"}));
  EXPECT_EQ(dirty, (std::vector<bool>{true}));
  EXPECT_FALSE(ed->uctParam[4]->FieldEnabled(VNAParam::kSteps));

  Pick("E");
  ed->cmdAddChild_Click();
  EXPECT_EQ(LevelNames(*ed->VNASweep(), 2), (std::vector<std::string>{"VNA_E"}));
  EXPECT_EQ(ed->cmdAddNext.size(), 4u);
  // Cancel changes nothing; so does Ok without a row.
  Pick("");
  ed->cmdAddChild_Click();
  EXPECT_EQ(ed->VNASweep()->Levels().size(), 3u);
}

TEST_F(SweepEditorUi, DiagnosticModeOffersTheWholeSet) {
  Make(true);
  ed->SetVNASweep(Example(*set));
  EXPECT_EQ(ed->uctFixedParam->ShowOption(), 3);
  EXPECT_EQ(FixedList(), (std::vector<std::string>{"D", "E", "Genport"}));
  Pick("A");
  ed->cmdAddChild_Click();
  EXPECT_EQ(offered, (std::vector<std::string>{"A", "B", "C", "D", "E", "Genport"}));
  // A is swept already (same handle): the tree keeps its three parameters.
  EXPECT_EQ(ed->VNASweep()->Levels().size(), 3u);
}

TEST_F(SweepEditorUi, RemovingParameters) {
  SweepPtr s = Example(*set);
  auto plain = Param({"VNA_PLAIN", 9, 0x001, 0, 100, 0, 10, 5, 0});  // cannot be held fixed
  s->AddNextParameter(plain, s->Parameter("VNA_C"));
  ed->SetVNASweep(s);
  ASSERT_EQ(RowNames(), (std::vector<std::string>{"VNA_A", "VNA_B", "VNA_C", "VNA_PLAIN"}));
  dirty.clear();
  ed->uctParam[4]->ButtonClick(0, false);
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"VNA_A", "VNA_B", "VNA_C"}));
  EXPECT_FALSE(ed->VNASweep()->AnyParameter("VNA_PLAIN"));
  EXPECT_EQ(dirty, (std::vector<bool>{true}));
  // A settable one goes back to the fixed parameters.
  ed->uctParam[1]->ButtonClick(0, false);
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"VNA_B", "VNA_C"}));
  EXPECT_EQ(FixedList(), (std::vector<std::string>{"D", "E", "A"}));
  EXPECT_TRUE(ed->uctParam[1]->FieldEnabled(VNAParam::kSteps));
  QApplication::processEvents();  // the removed editors go
}

TEST_F(SweepEditorUi, DirtyRulesAndTheFixedWriteBack) {
  ed->SetVNASweep(Example(*set));
  EXPECT_TRUE(dirty.empty());  // already clean: no event
  uctVNAParam* a = ed->uctParam[1];
  a->SetDirty(true);
  EXPECT_EQ(dirty, (std::vector<bool>{true}));
  ed->SetDirty(true);
  EXPECT_EQ(dirty.size(), 1u);
  ed->SetDirty(false);
  EXPECT_FALSE(a->Dirty());
  EXPECT_EQ(dirty, (std::vector<bool>{true, false}));
  // A row editor's field changed behind the parameter's back is written back on Get.
  a->SetStopValue(3000000);
  a->SetDirty(true);
  EXPECT_EQ(ed->VNASweep()->Parameter("VNA_A")->StopValue(), 3000000);
  EXPECT_FALSE(a->Dirty());
  // The dirty fixed editor is written back before the next entry is bound.
  uctVNAParam* fixed = ed->uctFixedParam;
  SweepParameterPtr d = ed->VNASweep()->FixedParameter("VNA_D");
  ASSERT_EQ(fixed->Par(), d);
  fixed->SetCurrentValue(7000000);
  fixed->SetDirty(true);
  ed->lstFixedParams->setCurrentRow(1);
  EXPECT_EQ(d->CurrentValue(), 7000000);
  EXPECT_EQ(fixed->Par()->Name, "VNA_E");
  EXPECT_TRUE(ed->Dirty());
}

}  // namespace

namespace {

TEST(AddParameterUi, ChoiceColumnsAndCancel) {
  QtTestApp();
  FakeHooks hooks;
  auto set = Set();
  frmAddParameter d;
  // Ok without a row gives none; a double click on the empty list leaves the dialog open.
  WhenModal<frmAddParameter>([](frmAddParameter* w) {
    EXPECT_EQ(w->windowTitle().toStdString(), "New Co Parameter");
    EXPECT_EQ(w->lvwParams->topLevelItemCount(), 5);  // the port is not offered
    EXPECT_EQ(w->lvwParams->topLevelItem(0)->text(1).toStdString(), "Freq");
    QTest::mouseDClick(w->lvwParams->viewport(), Qt::LeftButton, {}, QPoint(5, w->lvwParams->viewport()->height() - 5));
    EXPECT_TRUE(w->isVisible());
    w->cmdOk->click();
  });
  EXPECT_FALSE(d.GetNewParameter("New Co Parameter", set->ParameterList()));
  // A double click on a row returns the collection's own object.
  WhenModal<frmAddParameter>([](frmAddParameter* w) {
    const QRect r = w->lvwParams->visualItemRect(w->lvwParams->topLevelItem(2));
    QTest::mouseClick(w->lvwParams->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(w->lvwParams->viewport(), Qt::LeftButton, {}, r.center());
  });
  EXPECT_EQ(d.GetNewParameter("New Child Parameter", set->ParameterList()), set->ParameterList().Item(3));
  EXPECT_TRUE(d.Loaded());
  // The diagnostic columns come once, however often the dialog opens.
  ScopedOptions debug(true);
  for (int i = 0; i < 2; ++i) {
    WhenModal<frmAddParameter>([](frmAddParameter* w) { w->cmdCancel->click(); });
    EXPECT_FALSE(d.GetNewParameter("New Child Parameter", set->ParameterList()));
  }
  ASSERT_EQ(d.lvwParams->columnCount(), 4);
  EXPECT_EQ(d.lvwParams->headerItem()->text(2).toStdString(), "Primary");
  EXPECT_EQ(d.lvwParams->headerItem()->text(3).toStdString(), "Handle");
  EXPECT_EQ(d.lvwParams->topLevelItemCount(), 6);
  d.Unload();
  EXPECT_FALSE(d.Loaded());
}

}  // namespace
