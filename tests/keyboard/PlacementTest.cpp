#include <gtest/gtest.h>

#include <string>

#include "foundation/modSettings.h"
#include "keyboard/modKibrun.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/TempDir.h"

using namespace Kibrun;

namespace {

struct FakeForm : IFormPlacement {
  std::string Name() const override { return name; }
  int16_t WindowState() const override { return state; }
  void SetWindowState(int16_t s) override { state = s; }
  float Left() const override { return left; }
  float Top() const override { return top; }
  float Width() const override { return width; }
  float Height() const override { return height; }
  void Move(float l, float t) override {
    left = l;
    top = t;
    ++moves;
  }
  void Move(float l, float t, float w, float h) override {
    left = l;
    top = t;
    width = w;
    height = h;
    ++moves;
  }
  std::string name = "frmAlphaKeyboard";
  int16_t state = 0;
  float left = 120, top = 240, width = 9000, height = 3000;
  int moves = 0;
};

struct PlacementTest : ::testing::Test {
  PlacementTest() { IniFile = dir.File("Kibrun.ini"); }
  ~PlacementTest() override { IniFile.clear(); }
  std::string Read(const std::string& section, const std::string& key) {
    return GetIniSetting(kTitle, section, key, "missing", IniFile);
  }
  TempDir dir;
};

}  // namespace

TEST_F(PlacementTest, NormalWindowSavesStateAndWholeTwips) {
  FakeForm f;
  f.left = 1234.6f;
  f.top = -30000;  // no range check either way
  SaveWindowPlacement(f);
  EXPECT_EQ(Read("frmAlphaKeyboard", "WindowState"), "0");
  EXPECT_EQ(Read("frmAlphaKeyboard", "Left"), "1235");
  EXPECT_EQ(Read("frmAlphaKeyboard", "Top"), "-30000");
  EXPECT_EQ(Read("frmAlphaKeyboard", "Width"), "9000");
  EXPECT_EQ(Read("frmAlphaKeyboard", "Height"), "3000");

  FakeForm back;
  LoadWindowPlacement(back, true);
  EXPECT_EQ(back.left, 1235);
  EXPECT_EQ(back.top, -30000);
  EXPECT_EQ(back.width, 9000);  // position only: the size stays the layout's
}

TEST_F(PlacementTest, MinimisedOrMaximisedSavesNoPositionAndRestoresWithoutMoving) {
  for (int16_t state : {int16_t(1), int16_t(2)}) {
    TempDir d;
    IniFile = d.File("Kibrun.ini");
    FakeForm f;
    f.name = "frmHelper";
    f.state = state;
    SaveWindowPlacement(f);
    EXPECT_EQ(Read("frmHelper", "WindowState"), std::to_string(state));
    EXPECT_EQ(Read("frmHelper", "Left"), "missing");
    EXPECT_EQ(Read("frmHelper", "Height"), "missing");

    SaveIniSetting(kTitle, "frmHelper", "Left", 5, IniFile);
    FakeForm back;
    back.name = "frmHelper";
    LoadWindowPlacement(back, false);
    EXPECT_EQ(back.state, state);
    EXPECT_EQ(back.moves, 0);
    EXPECT_EQ(back.left, 120);
  }
}

TEST_F(PlacementTest, FullRestoreMovesAndSizes) {
  SaveIniSetting(kTitle, "frmAlphaKeyboard", "WindowState", 0, IniFile);
  SaveIniSetting(kTitle, "frmAlphaKeyboard", "Left", 50000, IniFile);
  SaveIniSetting(kTitle, "frmAlphaKeyboard", "Top", 10, IniFile);
  SaveIniSetting(kTitle, "frmAlphaKeyboard", "Width", 20, IniFile);
  SaveIniSetting(kTitle, "frmAlphaKeyboard", "Height", 40000, IniFile);
  FakeForm f;
  LoadWindowPlacement(f, false);
  EXPECT_EQ(f.left, 50000);
  EXPECT_EQ(f.top, 10);
  EXPECT_EQ(f.width, 20);
  EXPECT_EQ(f.height, 40000);
}

TEST_F(PlacementTest, MissingOrNonNumericValuesKeepTheWindowsValues) {
  // Nothing stored at all.
  FakeForm f;
  LoadWindowPlacement(f, false);
  EXPECT_EQ(f.state, 0);
  EXPECT_EQ(f.left, 120);
  EXPECT_EQ(f.top, 240);
  EXPECT_EQ(f.width, 9000);
  EXPECT_EQ(f.height, 3000);

  SaveIniSetting(kTitle, "frmAlphaKeyboard", "WindowState", "max", IniFile);
  SaveIniSetting(kTitle, "frmAlphaKeyboard", "Left", "far", IniFile);
  SaveIniSetting(kTitle, "frmAlphaKeyboard", "Top", 777, IniFile);
  testing::internal::CaptureStderr();
  FakeForm g;
  LoadWindowPlacement(g, true);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g.state, 0);
  EXPECT_EQ(g.left, 120);
  EXPECT_EQ(g.top, 777);
  EXPECT_NE(log.find("WindowState"), std::string::npos);
  EXPECT_NE(log.find("Left"), std::string::npos);
}

TEST(KibrunErrorReport, TextAndButtons) {
  FakeHooks hooks;
  InIDE = false;
  EXPECT_FALSE(ShowErrorReport(5, "Invalid procedure call", "Main"));
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_EQ(hooks.boxes[0].prompt, "Error 5 in Main: \r\nInvalid procedure call");
  EXPECT_EQ(hooks.boxes[0].buttons, MsgBox::Critical | MsgBox::OKOnly);
  EXPECT_EQ(hooks.boxes[0].title, "Kibrun");

  InIDE = true;
  hooks.answers = {MsgBox::ResultYes, MsgBox::ResultNo};
  EXPECT_TRUE(ShowErrorReport(-2147220393, "Canceled", "frmAlpaKeyboard"));
  EXPECT_EQ(hooks.boxes[1].prompt, "Error 80040457 in frmAlpaKeyboard: \r\nCanceled\r\n\r\nDo you want to debug?");
  EXPECT_EQ(hooks.boxes[1].buttons, MsgBox::Critical | MsgBox::YesNo);
  EXPECT_FALSE(ShowErrorReport(5, "x", "y"));
  InIDE = false;
}
