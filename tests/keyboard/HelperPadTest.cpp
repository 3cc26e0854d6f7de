/*
 * Drives HelperPad on a FakeDesktop with a fake-clock event loop. Each PointerAt advances one
 * tracking period so the pad samples the pointer and records the last point off the pad, the
 * target window under it and a caption. Clicks and the delayed Test right click are posted to that
 * target, with the point packed into LParam.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeDesktop.h"
#include "keyboard/HelperPad.h"

using namespace Kibrun;

namespace {

// A pad at (1000, 500) of 60 by 90 pixels over a foreground window 10 at (100, 100), 400 by 300.
struct HelperPadTest : ::testing::Test {
  // Window 10 is the only top-level window and the foreground one; the callbacks record captions,
  // the Test tick and resizes, and they are set before Load.
  HelperPadTest() : pad(desktop, loop) {
    desktop.Add(10, 0, 100, 100, 400, 300);
    desktop.foreground = 10;
    pad.PadRect = [] { return WindowRect{1000, 500, 1060, 590}; };
    pad.SetCaption = [this](const std::string& c) { captions.push_back(c); };
    pad.SetTestTicked = [this](bool t) { ticked = t; };
    pad.Resize = [this] { ++resizes; };
    pad.Load();
  }
  // Advancing by kTrackMs lets the pad's tracking run once at the new position.
  void PointerAt(int32_t x, int32_t y) {
    desktop.pointerX = x;
    desktop.pointerY = y;
    loop.Advance(HelperPad::kTrackMs);
  }
  FakeDesktop desktop;
  PlainEventLoop loop{PlainEventLoop::Clock::Fake};
  HelperPad pad;
  std::vector<std::string> captions;
  bool ticked = true;
  int resizes = 0;
};

const std::vector<MouseMessage> kClick = {{WM_LBUTTONDOWN, MK_LBUTTON, 0}, {WM_LBUTTONUP, MK_LBUTTON, 0}};

// Puts the offset inside the target into LParam, dy in the high word and dx in the low: (10, 15)
// gives 15 * 65536 + 10.
std::vector<MouseMessage> At(std::vector<MouseMessage> m, int32_t dx, int32_t dy) {
  for (auto& x : m) x.LParam = dy * 65536 + dx;
  return m;
}

}  // namespace

TEST_F(HelperPadTest, PointerOnThePadEdgesIncludedLeavesTheLastPoint) {
  PointerAt(150, 120);
  EXPECT_EQ(pad.LastX, 150);
  EXPECT_EQ(pad.LastY, 120);
  // Corners and centre of the pad rectangle all count as on the pad, so its right and bottom edges
  // are inclusive.
  for (auto [x, y] : {std::pair{1000, 500}, {1060, 590}, {1000, 590}, {1060, 500}, {1030, 540}}) {
    PointerAt(x, y);
    EXPECT_EQ(pad.LastX, 150) << x << "," << y;
    EXPECT_EQ(pad.LastY, 120) << x << "," << y;
  }
  PointerAt(999, 500);  // one pixel off the pad
  EXPECT_EQ(pad.LastX, 999);
}

TEST_F(HelperPadTest, CaptionShowsTheTargetAndTheOffset) {
  desktop.Add(0x2A, 10, 120, 130, 50, 20);
  PointerAt(125, 140);
  ASSERT_EQ(captions.size(), 1u);
  // Window 0x2A at (120, 130) is the target, the point lies 5 right and 10 down, and the handle
  // prints in hex.
  EXPECT_EQ(captions[0], "2A: 5-10");
  PointerAt(125, 140);  // the same point: nothing new
  EXPECT_EQ(captions.size(), 1u);
  PointerAt(50, 50);  // outside every window: the caption stays
  EXPECT_EQ(captions.size(), 1u);
  EXPECT_EQ(pad.LastX, 50);
}

TEST_F(HelperPadTest, TargetRules) {
  // Edges of the foreground window count.
  EXPECT_EQ(pad.FindTargetWindow(100, 100), 10u);
  EXPECT_EQ(pad.FindTargetWindow(500, 400), 10u);
  EXPECT_EQ(pad.FindTargetWindow(501, 400), 0u);
  // Two overlapping children: the later one wins.
  desktop.Add(11, 10, 110, 110, 100, 100);
  desktop.Add(12, 10, 150, 150, 100, 100);
  // (160, 160) lies in both 11 and 12, and 12, added later, is on top.
  EXPECT_EQ(pad.FindTargetWindow(160, 160), 12u);
  EXPECT_EQ(pad.FindTargetWindow(120, 120), 11u);
  // A disabled parent is never the target, its enabled child can be.
  desktop.Add(13, 10, 300, 110, 150, 150);
  desktop.Add(14, 13, 320, 120, 20, 20);
  desktop.windows[13].enabled = false;
  EXPECT_EQ(pad.FindTargetWindow(330, 130), 14u);
  // (400, 200) is only in the disabled 13, so the search falls back to the foreground window.
  EXPECT_EQ(pad.FindTargetWindow(400, 200), 10u);
  // A hidden window is no target; nor is anything without a foreground window.
  desktop.windows[12].visible = false;
  EXPECT_EQ(pad.FindTargetWindow(240, 240), 10u);
  desktop.windows[10].enabled = false;
  EXPECT_EQ(pad.FindTargetWindow(120, 120), 0u);
  desktop.foreground = 0;
  EXPECT_EQ(pad.FindTargetWindow(120, 120), 0u);
}

TEST_F(HelperPadTest, WindowPointParamAndMakeLong) {
  EXPECT_EQ(MakeLong(2, 3), 0x20003);
  EXPECT_EQ(MakeLong(-1, 1), static_cast<int32_t>(0xFFFF0001u));
  // The first argument fills the high word and the second the low, each cut to 16 bits, so -1
  // becomes 0xFFFF.
  EXPECT_EQ(MakeLong(1, -1), 0x1FFFF);
  EXPECT_EQ(pad.WindowPointParam(10, 107, 105), 5 * 65536 + 7);
  EXPECT_EQ(pad.WindowPointParam(10, 100, 100), 0);
  EXPECT_EQ(pad.WindowPointParam(10, 99, 150), 0);
  EXPECT_EQ(pad.WindowPointParam(0, 150, 150), 0);
}

TEST_F(HelperPadTest, ClickSequences) {
  desktop.Add(20, 10, 200, 200, 80, 30);
  // (210, 215) lies 10 right and 15 down inside window 20, the offset every posted message below
  // carries.
  PointerAt(210, 215);
  // Touching the pad does not move the last point.
  PointerAt(1010, 510);
  pad.cmdClick_Click();
  pad.cmdDblClick_Click();
  pad.cmdRClick_Click();
  ASSERT_EQ(desktop.posted.size(), 3u);
  for (auto& p : desktop.posted) EXPECT_EQ(p.window, 20u);
  EXPECT_EQ(desktop.posted[0].messages, At(kClick, 10, 15));
  EXPECT_EQ(desktop.posted[1].messages,
            At({{0x201, 1, 0}, {0x202, 1, 0}, {0x203, 1, 0}, {0x202, 1, 0}}, 10, 15));
  EXPECT_EQ(desktop.posted[2].messages, At({{0x204, 2, 0}, {0x205, 2, 0}}, 10, 15));
  // No target: nothing is posted.
  PointerAt(20, 20);
  pad.cmdClick_Click();
  EXPECT_EQ(desktop.posted.size(), 3u);
}

TEST_F(HelperPadTest, TestRightClicksAtTheNewPointAfterThreeSeconds) {
  PointerAt(150, 150);
  pad.chkTest_Click(true);
  EXPECT_TRUE(pad.TestRunning());
  loop.Advance(1000);
  // The click uses the point seen when it fires: (300, 250) less window 10's corner gives (200,
  // 150).
  PointerAt(300, 250);
  loop.Advance(1800);
  EXPECT_TRUE(desktop.posted.empty()) << "not before 3 s";
  loop.Advance(100);
  ASSERT_EQ(desktop.posted.size(), 1u);
  EXPECT_EQ(desktop.posted[0].messages, At({{0x204, 2, 0}, {0x205, 2, 0}}, 200, 150));
  EXPECT_FALSE(ticked);
  EXPECT_FALSE(pad.TestRunning());
  loop.Advance(10000);
  EXPECT_EQ(desktop.posted.size(), 1u) << "once";
}

TEST_F(HelperPadTest, UntickingTestDoesNotStopIt) {
  pad.chkTest_Click(true);
  pad.chkTest_Click(false);
  // The pointer is at (0, 0), outside every window, so nothing is posted, yet the run still ends
  // and clears the tick.
  loop.Advance(3000);
  EXPECT_FALSE(pad.TestRunning());
  EXPECT_FALSE(ticked);
}

TEST_F(HelperPadTest, MoreResizesAndSizes) {
  pad.chkMore_Click(true);
  EXPECT_TRUE(pad.ShowMore());
  EXPECT_EQ(resizes, 1);
  pad.chkMore_Click(false);
  EXPECT_EQ(resizes, 2);
  EXPECT_EQ(HelperClientSize(false).Width, 855);
  EXPECT_EQ(HelperClientSize(false).Height, 1335);
  EXPECT_EQ(HelperClientSize(true).Width, 3735);
  EXPECT_EQ(HelperClientSize(true).Height, 3135);
  pad.chkMore_Click(true);
  pad.Unload();
  EXPECT_FALSE(pad.ShowMore()) << "closing resets the full form";
  // Unloading also leaves no timer in the loop.
  EXPECT_EQ(loop.TimerCount(), 0u);
}
