// The "Graph Type" dialog on screen: the list mirrors the choice for masks and debug mode, Ok
// after opening restores the view's defaults, a click then Cancel or Escape changes nothing, a
// double click confirms, and the window keeps its position.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "foundation/modSettings.h"
#include "graph/ui/frmGraphDescriptor.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedOptions.h"
#include "tests/support/TempDir.h"

namespace {

// Reads the texts off the on-screen list widget, in display order.
std::vector<std::string> Entries(const frmGraphDescriptor& f) {
  std::vector<std::string> out;
  for (int i = 0; i < f.lstCalSignal->count(); ++i) out.push_back(f.lstCalSignal->item(i)->text().toStdString());
  return out;
}

// Opens the dialog for gd and runs fn on it once it shows.
bool Open(frmGraphDescriptor& form, clsGraphDescriptor& gd, int32_t mask, std::function<void(frmGraphDescriptor&)> fn) {
  // The hook is registered before GetGraphDescriptor runs the dialog. Every fn here ends the
  // dialog with Ok, Cancel, Escape, a double click or close, so that the call can return its
  // result.
  WhenModal<frmGraphDescriptor>([fn](frmGraphDescriptor* f) { fn(*f); });
  return form.GetGraphDescriptor(gd, mask);
}

// Clicks the entry with that text.
void ClickEntry(frmGraphDescriptor& f, const char* text) {
  const auto found = f.lstCalSignal->findItems(text, Qt::MatchExactly);
  // Exactly one match is required, so a missing or repeated label stops the helper instead of
  // clicking the wrong row.
  ASSERT_EQ(found.size(), 1) << text;
  QListWidgetItem* item = found.front();
  const QRect r = f.lstCalSignal->visualItemRect(item);
  // Item rectangles are in viewport coordinates, so the click goes to the viewport at the item's
  // centre.
  QTest::mouseClick(f.lstCalSignal->viewport(), Qt::LeftButton, {}, r.center());
}

struct GraphDialogTest : ::testing::Test {
  void SetUp() override {
    QtTestApp();
    // Settings go to a file in the temporary directory, so the window position one test stores
    // cannot reach another run. TearDown clears the name again.
    IniFileName = dir.File("Torvan.ini");
  }
  void TearDown() override { IniFileName.clear(); }
  TempDir dir;
  FakeHooks hooks;
};

}  // namespace

TEST_F(GraphDialogTest, ControlsAndEntriesForMasksWithAndWithoutDebugMode) {
  struct Case {
    int32_t mask;
    bool debug;
    size_t count;
    const char* first;
    const char* last;
  };
  // These counts follow the signal list tests. For example, mask 112 in debug mode gives 3 + 6 + 4
  // = 13 entries.
  const Case cases[] = {{0, false, 16, "Cal Open", "Level"},
                        {0, true, 35, "DetCal Deep Isolation", "Level"},
                        {1, false, 5, "Return Loss", "Impedance Smith"},
                        {112, true, 13, "DetCal Deep Isolation", "Cal Source Impedance"},
                        {0x20080, false, 1, "Cal Through", "Cal Through"},
                        {8, true, 5, "DetCal Deep Isolation", "Cal Sink Impedance"}};
  // One form serves every case. Each Open refills the list for that mask and that debug setting.
  frmGraphDescriptor form;
  for (const Case& c : cases) {
    ScopedOptions options(c.debug);
    clsGraphDescriptor gd;
    gd.SetDefaults(3);
    Open(form, gd, c.mask, [&](frmGraphDescriptor& f) {
      EXPECT_EQ(f.windowTitle(), "Graph Type");
      EXPECT_EQ(f.fraGraphType->title(), "View signal");
      EXPECT_EQ(f.Label3->text(), "Signal:");
      EXPECT_EQ(f.cmdOk->text(), "Ok");
      EXPECT_EQ(f.cmdCancel->text(), "Cancel");
      const auto e = Entries(f);
      ASSERT_EQ(e.size(), c.count) << c.mask;
      EXPECT_EQ(e.front(), c.first);
      EXPECT_EQ(e.back(), c.last);
      // Each row's UserRole data carries the View of the matching entry in the form's choice.
      EXPECT_EQ(f.lstCalSignal->item(0)->data(Qt::UserRole).toInt(), f.Choice().Entries()[0].View);
      f.cmdCancel->click();
    });
  }
}

TEST_F(GraphDialogTest, OkOnTheOpenViewRestoresItsDefaults) {
  ScopedOptions options(false);
  frmGraphDescriptor form;
  clsGraphDescriptor gd;
  gd.SetDefaults(2);
  gd.Axis1->Min = -12;
  gd.SetGraphTitle("Mine");
  EXPECT_TRUE(Open(form, gd, 1, [](frmGraphDescriptor& f) {
    EXPECT_EQ(f.lstCalSignal->currentItem()->text(), "Return Loss");
    EXPECT_TRUE(f.lstCalSignal->currentItem()->isSelected());
    f.cmdOk->click();
  }));
  EXPECT_EQ(gd.GraphSignal(), 11);
  EXPECT_EQ(gd.Axis1->Min, -30);
  EXPECT_EQ(gd.GraphTitle(), "Return Loss");
  // Ok hides the form but keeps it loaded; closing the window unloads it, as the last test shows.
  EXPECT_TRUE(form.Loaded());
  EXPECT_FALSE(form.isVisible());
}

TEST_F(GraphDialogTest, AClickThenCancelOrEscapeChangesNothing) {
  ScopedOptions options(false);
  frmGraphDescriptor form;
  clsGraphDescriptor gd;
  gd.SetDefaults(3);
  gd.Axis1->Max = 33;
  // A click changes only the working copy. Cancel here, and Escape in the next opening, both make
  // GetGraphDescriptor return false.
  EXPECT_FALSE(Open(form, gd, 2, [](frmGraphDescriptor& f) {
    ClickEntry(f, "Gain Polar");
    EXPECT_EQ(f.Choice().WorkingCopy()->GraphSignal(), 10);
    f.cmdCancel->click();
  }));
  EXPECT_FALSE(Open(form, gd, 2, [](frmGraphDescriptor& f) {
    ClickEntry(f, "Gain Linear");
    QTest::keyClick(&f, Qt::Key_Escape);
  }));
  EXPECT_EQ(gd.GraphSignal(), 9);
  EXPECT_EQ(gd.GraphType(), 1);
  EXPECT_EQ(gd.Axis1->Max, 33);
}

TEST_F(GraphDialogTest, AClickedViewWithOkOrADoubleClickIsTaken) {
  ScopedOptions options(false);
  frmGraphDescriptor form;
  clsGraphDescriptor gd;
  gd.SetDefaults(2);
  EXPECT_TRUE(Open(form, gd, 1, [](frmGraphDescriptor& f) {
    ClickEntry(f, "SWR");
    f.cmdOk->click();
  }));
  EXPECT_EQ(gd.GraphSignal(), 12);
  EXPECT_EQ(gd.Axis1->Title(), "SWR");
  EXPECT_FALSE(gd.Axis2->Visible);
  EXPECT_TRUE(Open(form, gd, 1, [](frmGraphDescriptor& f) {
    // A single click first, then a double click on the same row. The double click confirms view
    // 14, Impedance Smith, with chart type 2, without Ok.
    const auto item = f.lstCalSignal->findItems("Impedance Smith", Qt::MatchExactly).front();
    const QPoint at = f.lstCalSignal->visualItemRect(item).center();
    QTest::mouseClick(f.lstCalSignal->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(f.lstCalSignal->viewport(), Qt::LeftButton, {}, at);
  }));
  EXPECT_EQ(gd.GraphSignal(), 14);
  EXPECT_EQ(gd.GraphType(), 2);
}

TEST_F(GraphDialogTest, AnUnlistedViewShowsNoSelectionAndOkKeepsEveryValue) {
  ScopedOptions options(false);
  frmGraphDescriptor form;
  clsGraphDescriptor gd;
  gd.SetDefaults(0, 16);
  gd.Axis1->Max = 5;
  EXPECT_TRUE(Open(form, gd, 1, [](frmGraphDescriptor& f) {
    EXPECT_TRUE(f.lstCalSignal->selectedItems().isEmpty());
    // A double click on empty space confirms nothing.
    QTest::mouseDClick(f.lstCalSignal->viewport(), Qt::LeftButton, {}, QPoint(5, f.lstCalSignal->height() - 8));
    EXPECT_TRUE(f.isVisible());
    f.cmdOk->click();
  }));
  EXPECT_EQ(gd.GraphSignal(), 16);
  EXPECT_EQ(gd.Axis1->Max, 5);
  EXPECT_EQ(gd.GraphTitle(), "Admittance");
}

TEST_F(GraphDialogTest, ClosingUnloadsAndTheNextOpeningComesBackInPlace) {
  ScopedOptions options(false);
  clsGraphDescriptor gd;
  gd.SetDefaults(2);
  {
    frmGraphDescriptor form;
    EXPECT_FALSE(Open(form, gd, 1, [](frmGraphDescriptor& f) {
      // The position set before closing is stored. The form is destroyed with its scope, and a new
      // form opens at that same place.
      f.move(210, 140);
      f.close();
    }));
    EXPECT_FALSE(form.Loaded());
  }
  frmGraphDescriptor again;
  EXPECT_FALSE(Open(again, gd, 1, [](frmGraphDescriptor& f) {
    EXPECT_EQ(f.pos(), QPoint(210, 140));
    f.cmdCancel->click();
  }));
  // Both openings end without confirming, so view 11 from SetDefaults(2) stays.
  EXPECT_EQ(gd.GraphSignal(), 11);
}
