#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FakeWindows.h"
#include "keyboard/clsUkv.h"

using namespace Kibrun;

namespace {

struct UkvTest : ::testing::Test {
  UkvTest() : ukv(windows) {
    sub = ukv.ScreenStateEvent.Subscribe([this](int32_t s) { events.push_back(s); });
  }
  FakeWindows windows;
  clsUkv ukv;
  std::vector<int32_t> events;
  Event<int32_t>::Subscription sub;
};

}  // namespace

TEST_F(UkvTest, StartsEmptyAndStoresTheClientsValues) {
  EXPECT_EQ(ukv.ScreenState(), SS_None);
  EXPECT_FALSE(ukv.Visible);
  EXPECT_FALSE(ukv.WindowOnTop);
  EXPECT_EQ(ukv.HwndOwner, 0);
  ukv.Visible = true;
  ukv.HwndOwner = -5;
  EXPECT_TRUE(windows.made.empty());
}

// Each row: the states set in turn from a fresh object, the events and the windows' story.
TEST_F(UkvTest, ScreenStateTable) {
  struct Row {
    std::vector<int32_t> sets;
    std::vector<int32_t> events;
    std::vector<std::string> log;
    int32_t finalState;
  };
  const std::vector<Row> rows = {
      {{0}, {}, {}, 0},                                           // same value: nothing
      {{1}, {1}, {"show helper"}, 1},
      {{2}, {2}, {}, 2},                                          // no numeric pad
      {{3}, {3}, {"show keyboard"}, 3},
      {{7}, {7}, {}, 7},                                          // outside 0..3: stored, announced
      {{3, 3}, {3}, {"show keyboard"}, 3},                        // same value again: no event
      {{3, 1}, {3, 0, 1}, {"show keyboard", "unload keyboard", "show helper"}, 1},
      {{1, 3}, {1, 0, 3}, {"show helper", "unload helper", "show keyboard"}, 3},
      {{3, 2}, {3, 0, 2}, {"show keyboard", "unload keyboard"}, 2},
      {{3, 7}, {3, 7}, {"show keyboard"}, 7},                     // the keyboard stays open
      {{1, 0}, {1, 0}, {"show helper", "unload helper"}, 0},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    FakeWindows w;
    std::vector<int32_t> ev;
    clsUkv u(w);
    auto s = u.ScreenStateEvent.Subscribe([&](int32_t v) { ev.push_back(v); });
    for (int32_t v : rows[i].sets) u.SetScreenState(v);
    EXPECT_EQ(ev, rows[i].events) << "row " << i;
    EXPECT_EQ(w.log, rows[i].log) << "row " << i;
    EXPECT_EQ(u.ScreenState(), rows[i].finalState) << "row " << i;
  }
}

TEST_F(UkvTest, EachStateOpensAFreshWindowAndDropsTheClosedOne) {
  ukv.SetScreenState(SS_Alpha);
  std::weak_ptr<FakeWindow> first = windows.Last();
  ASSERT_TRUE(first.lock());
  EXPECT_TRUE(first.lock()->shownNoActivate);
  ukv.SetScreenState(SS_None);
  EXPECT_TRUE(first.expired());
  ukv.SetScreenState(SS_Alpha);
  EXPECT_EQ(windows.made.size(), 2u);
  EXPECT_NE(windows.Last(), nullptr);
}

TEST_F(UkvTest, UserClosingAWindowBringsTheObjectBackToNone) {
  for (int32_t state : {SS_Alpha, SS_Helper}) {
    events.clear();
    ukv.SetScreenState(state);
    std::weak_ptr<FakeWindow> w = windows.Last();
    w.lock()->UserClose();
    EXPECT_EQ(ukv.ScreenState(), SS_None);
    EXPECT_EQ(events, (std::vector<int32_t>{state, SS_None}));
    EXPECT_TRUE(w.expired());
  }
}

TEST_F(UkvTest, GetStringWithThePadOpenClosesItFirstAndAnswersWhenTheEntryEnds) {
  ukv.SetScreenState(SS_Helper);
  std::string result = "none";
  ukv.GetString("Name", "abc", [&](const std::string& t) { result = t; }, [&](const Error&) { FAIL(); });
  EXPECT_EQ(events, (std::vector<int32_t>{SS_Helper, SS_None}));
  EXPECT_EQ(ukv.ScreenState(), SS_None);
  EXPECT_TRUE(ukv.InEntry());
  auto kb = windows.Last();
  EXPECT_EQ(kb->caption, "Name");
  EXPECT_EQ(kb->val, "abc");
  EXPECT_FALSE(kb->shownNoActivate);  // the entry is a normal, activating window
  EXPECT_EQ(result, "none");          // not answered before the entry ends
  std::weak_ptr<FakeWindow> weak = kb;
  kb->Enter("typed");
  kb.reset();
  EXPECT_EQ(result, "typed");
  EXPECT_FALSE(ukv.InEntry());
  EXPECT_EQ(ukv.ScreenState(), SS_None);
  // The entry's window is closed and released, so the next entry gets a fresh one.
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(windows.log.back(), "unload keyboard");
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(UkvTest, CancelledEntryFailsWithTheCancelError) {
  Error got(0, "", "");
  bool answered = false;
  ukv.GetString("Cap", "", [&](const std::string&) { FAIL(); }, [&](const Error& e) {
    got = e;
    answered = true;
  });
  std::weak_ptr<FakeWindow> weak = windows.Last();
  weak.lock()->Cancel();
  ASSERT_TRUE(answered);
  EXPECT_EQ(static_cast<uint32_t>(got.Number), 0x80040457u);
  EXPECT_EQ(got.Number, OE_Cancel);
  EXPECT_EQ(got.Source, "frmAlpaKeyboard");
  EXPECT_EQ(got.Description, "Canceled");
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(ukv.InEntry());
  // A second entry works on a fresh window.
  ukv.GetString("Again", "x", nullptr, nullptr);
  EXPECT_EQ(windows.made.size(), 2u);
  EXPECT_EQ(windows.Last()->caption, "Again");
}

TEST_F(UkvTest, ReleaseDuringAnEntryCancelsIt) {
  int cancels = 0;
  ukv.GetString("Cap", "", [&](const std::string&) { FAIL(); }, [&](const Error& e) {
    EXPECT_EQ(e.Number, OE_Cancel);
    ++cancels;
  });
  std::weak_ptr<FakeWindow> weak = windows.Last();
  ukv.Release();
  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(ukv.InEntry());
  EXPECT_TRUE(events.empty());  // the state was and stays SS_None
}

TEST_F(UkvTest, ReleaseClosesTheOpenWindowWithAnEvent) {
  ukv.SetScreenState(SS_Alpha);
  ukv.Release();
  EXPECT_EQ(ukv.ScreenState(), SS_None);
  EXPECT_EQ(events, (std::vector<int32_t>{SS_Alpha, SS_None}));
  EXPECT_EQ(windows.log, (std::vector<std::string>{"show keyboard", "unload keyboard"}));
}

TEST_F(UkvTest, ObjectsShowTheirOwnWindows) {
  clsUkv other(windows);
  ukv.SetScreenState(SS_Alpha);
  other.SetScreenState(SS_Alpha);
  EXPECT_EQ(windows.made.size(), 2u);
  ukv.SetScreenState(SS_None);
  EXPECT_TRUE(windows.made[0].expired());
  ASSERT_TRUE(windows.made[1].lock());
  EXPECT_TRUE(windows.made[1].lock()->loaded);
  EXPECT_EQ(other.ScreenState(), SS_Alpha);
}

TEST_F(UkvTest, DestroyingTheObjectClosesItsWindows) {
  auto u = std::make_unique<clsUkv>(windows);
  u->SetScreenState(SS_Helper);
  std::weak_ptr<FakeWindow> w = windows.Last();
  u.reset();
  EXPECT_TRUE(w.expired());
  EXPECT_EQ(windows.log.back(), "unload helper");
}
