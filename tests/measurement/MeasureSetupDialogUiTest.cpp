// The measure setup dialog on screen: picture buttons and options mirror the logic, Escape and
// Cancel give none, Enter and a double click give the edited copy, debug mode shows the list.
#include <gtest/gtest.h>

#include <functional>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "measurement/ui/MeasurePictures.h"
#include "measurement/ui/frmVNAMeasurement.h"
#include "measurement/ui/uctVNAMeasurement.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedOptions.h"
#include "tests/support/TempDir.h"

namespace G = MeasureFromGroups;

namespace {

// A setup of that test case, for the dialog to copy.
const clsVNAMeasureSetup& Made(int16_t testCase) {
  // Each call appends a new setup to this static list and never removes one, so the reference it
  // returns stays valid for the whole test run, also after later calls.
  static std::vector<clsVNAMeasureSetup::Ptr> kept;
  kept.push_back(std::make_shared<clsVNAMeasureSetup>());
  kept.back()->SetTestCase(testCase);
  return *kept.back();
}

// Runs fn on the dialog once its modal show runs, then opens it.
clsVNAMeasureSetup::Ptr Open(frmVNAMeasurement& form, const clsVNAMeasureSetup& s, int32_t ports,
                             std::function<void(frmVNAMeasurement&)> fn) {
  // The callback is registered before GetSetup because GetSetup only returns once the modal dialog
  // closes; each fn passed in this file ends by closing it through Escape, Cancel, Return, OK or a
  // double click.
  WhenModal<frmVNAMeasurement>([fn](frmVNAMeasurement* f) { fn(*f); });
  // Returns the edited copy, or nullptr when the dialog was left without OK.
  return form.GetSetup(s, ports);
}

struct DialogTest : ::testing::Test {
  void SetUp() override {
    QtTestApp();
    // Points the options file at the temporary directory for the test; TearDown clears the name
    // again.
    IniFileName = dir.File("Torvan.ini");
  }
  void TearDown() override { IniFileName.clear(); }
  TempDir dir;
  FakeHooks hooks;
};

}  // namespace

TEST_F(DialogTest, EscapeAndCancelGiveNoneAndEnterGivesTheEditedCopy) {
  // Debug mode off, so picture 14, the list and the dual-kit box stay hidden.
  ScopedOptions options(false);
  const clsVNAMeasureSetup& caller = Made(0);
  frmVNAMeasurement form;
  EXPECT_EQ(Open(form, caller, 3,
                 [](frmVNAMeasurement& f) {
                   f.optPortConfig[2]->click();
                   // Escape discards the click on picture 2, so GetSetup gives nullptr.
                   QTest::keyClick(&f, Qt::Key_Escape);
                 }),
            nullptr);
  // After closing, the form is unloaded and hidden, so the same object can be opened again below.
  EXPECT_FALSE(form.Loaded());
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(Open(form, caller, 3,
                 [](frmVNAMeasurement& f) {
                   f.optPortConfig[1]->click();
                   f.cmdCancel->click();
                 }),
            nullptr);
  const auto r = Open(form, caller, 3, [](frmVNAMeasurement& f) {
    // The third opening starts again from the caller's case 0, so the clicks of the first two
    // openings never reached the caller.
    EXPECT_TRUE(f.Loaded());
    EXPECT_TRUE(f.optPortConfig[0]->isChecked());
    f.optPortConfig[3]->click();
    EXPECT_TRUE(f.optPortConfig[3]->isChecked());
    // Case 3 completes P2 from P1 to a transmission, which checks the third option of that group.
    EXPECT_TRUE(f.uctVNAMeasurement1->Options[G::P2P1][2]->isChecked());
    QTest::keyClick(&f, Qt::Key_Return);
  });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->TestCase(), 3);
  EXPECT_EQ(caller.TestCase(), 0);
  EXPECT_TRUE(hooks.boxes.empty());
}

TEST_F(DialogTest, ADoubleClickOnAPictureSelectsItAndClosesAsOk) {
  ScopedOptions options(false);
  frmVNAMeasurement form;
  const auto r = Open(form, Made(0), 7, [](frmVNAMeasurement& f) {
    // A single click first selects picture 9; the double click then applies it and closes as OK
    // without any OK button.
    QToolButton* b = f.optPortConfig[9];
    QTest::mouseClick(b, Qt::LeftButton);
    QTest::mouseDClick(b, Qt::LeftButton);
  });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->TestCase(), 9);
}

TEST_F(DialogTest, PicturesAndDebugControlsFollowPortsAndDebugMode) {
  {
    ScopedOptions options(false);
    frmVNAMeasurement form;
    Open(form, Made(13), 3, [](frmVNAMeasurement& f) {
      EXPECT_TRUE(f.optPortConfig[13]->isVisible());
      EXPECT_TRUE(f.optPortConfig[13]->isChecked());
      // With three ports, pictures 6 to 12 are hidden; 14 is shown only in debug mode.
      EXPECT_FALSE(f.optPortConfig[6]->isVisible());
      EXPECT_FALSE(f.optPortConfig[14]->isVisible());
      EXPECT_FALSE(f.chkDualCalkit->isVisible());
      EXPECT_FALSE(f.lvwList->isVisible());
      // The whole frame shows, with nothing below it.
      EXPECT_GE(f.height(), f.fraMeasurement->geometry().bottom());
      // With the list hidden, the dialog ends less than 20 pixels below the frame.
      EXPECT_LT(f.height(), f.fraMeasurement->geometry().bottom() + 20);
      f.cmdCancel->click();
    });
  }
  ScopedOptions options(true);
  frmVNAMeasurement form;
  const auto r = Open(form, Made(2), 7, [](frmVNAMeasurement& f) {
    EXPECT_TRUE(f.optPortConfig[14]->isVisible());
    EXPECT_TRUE(f.optPortConfig[11]->isVisible());
    EXPECT_TRUE(f.lvwList->isVisible());
    EXPECT_GE(f.height(), f.lvwList->geometry().bottom());
    // Case 2 fills seven rows: six calibration steps and "M".
    EXPECT_EQ(f.lvwList->topLevelItemCount(), 7);
    EXPECT_FALSE(f.chkDualCalkit->isChecked());
    f.chkDualCalkit->click();
    // Checking the box joins the steps into three, plus "M".
    EXPECT_EQ(f.lvwList->topLevelItemCount(), 4);
    // A hand-made choice switches to "Custom".
    f.uctVNAMeasurement1->Options[G::P1GEN][1]->click();
    EXPECT_TRUE(f.optPortConfig[14]->isChecked());
    f.cmdOk->click();
  });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->TestCase(), 14);
  EXPECT_TRUE(r->DualCalkit());
  EXPECT_EQ(r->MeasureP1()->MeasureFromP3(), 1);
}

TEST_F(DialogTest, SetupControlHeadersAndOptions) {
  uctVNAMeasurement c;
  EXPECT_EQ(c.lblGen1->text(), "Gen:");
  EXPECT_EQ(c.lblHeader[G::P1GEN]->text(), "P3");
  EXPECT_EQ(c.lblHeader[G::P2P2]->toolTip(), "Measure when Generator signal is on P2");
  EXPECT_EQ(c.Options[G::P1P1].size(), 2u);
  EXPECT_EQ(c.Options[G::P2GEN][2]->text(), "S23");
  auto s = std::make_shared<clsVNAMeasureSetup>();
  s->SetTestCase(8);
  // Case 8 measures P1 from P3 as a transmission and P2 from P3 as a reflection, which checks
  // options 2 and 1 of the generator groups.
  c.SetVNAMeasureSetup(s);
  EXPECT_TRUE(c.Options[G::P1GEN][2]->isChecked());
  EXPECT_TRUE(c.Options[G::P2GEN][1]->isChecked());
  int changes = 0;
  auto sub = c.Logic().Change.Subscribe([&] { ++changes; });
  // The click stores the option's index 1 as the whole mask and raises Change once.
  c.Options[G::P2P2][1]->click();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(s->MeasureP2()->MeasureFromP2(), 1);
}

TEST(MeasurePictures, SheetOfSixteenCellsWithTheLastTwoEmpty) {
  QtTestApp();
  const QImage sheet = MeasurePictures::DrawSheet();
  EXPECT_EQ(sheet.size(), QSize(560, 560));
  auto inked = [&](int i) {
    const QImage c = MeasurePictures::Cell(sheet, i);
    int n = 0;
    for (int y = 0; y < c.height(); ++y)
      for (int x = 0; x < c.width(); ++x) n += c.pixel(x, y) != qRgb(255, 255, 255);
    return n;
  };
  // Each of the fourteen drawn pictures needs more than 500 inked pixels, so a cell left nearly
  // blank fails.
  for (int i = 0; i < 14; ++i) EXPECT_GT(inked(i), 500) << i;
  EXPECT_EQ(inked(14), 0);
  EXPECT_EQ(inked(15), 0);
  // Every picture is its own.
  for (int i = 0; i < 14; ++i)
    for (int j = i + 1; j < 14; ++j)
      EXPECT_NE(MeasurePictures::Cell(sheet, i), MeasurePictures::Cell(sheet, j)) << i << " " << j;
}
