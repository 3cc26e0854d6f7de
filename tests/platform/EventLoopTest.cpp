/*
 * Drives PlainEventLoop on its fake clock, where time moves only as the loop runs, and once on the
 * real clock. The tests check timer order, that a tick is never re-entered from a wait inside it,
 * posted calls, DoEvents with no timers and the result of RunUntil. The last test runs KeyedTimers
 * on the same loop, which raises each timer's key through one event.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/EventLoop.h"
#include "platform/KeyedTimers.h"

namespace {

TEST(PlainEventLoop, FakeClockFiresTimersInTimeOrder) {
  PlainEventLoop loop;
  std::vector<std::pair<int64_t, char>> fired;
  loop.StartTimer(20, [&] { fired.push_back({loop.NowMs(), 'a'}); });
  loop.StartTimer(50, [&] { fired.push_back({loop.NowMs(), 'b'}); });
  loop.RunFor(100);
  // Both timers fire at each multiple of their interval; at 100 ms, where both are due, 'a' comes
  // before 'b'.
  std::vector<std::pair<int64_t, char>> expected{{20, 'a'}, {40, 'a'}, {50, 'b'}, {60, 'a'},
                                                 {80, 'a'}, {100, 'a'}, {100, 'b'}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(loop.TickCount(), 100u);
}

TEST(PlainEventLoop, TimerIsNotReenteredFromAWaitInsideIt) {
  PlainEventLoop loop;
  int depth = 0, maxDepth = 0, calls = 0;
  IEventLoop::TimerId id = 0;
  id = loop.StartTimer(10, [&] {
    ++calls;
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    // The 50 ms wait lets several 10 ms periods pass, yet the timer is not called again from
    // inside it, so depth never exceeds 1.
    loop.RunUntil([] { return false; }, 50);  // a pumping wait inside the tick
    --depth;
    if (calls == 3) loop.StopTimer(id);  // stopping itself is allowed
  });
  loop.RunFor(500);
  EXPECT_EQ(maxDepth, 1);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(loop.TimerCount(), 0u);
}

TEST(PlainEventLoop, DoEventsRunsPostedCallsAndLetsTimeoutsPassWithoutTimers) {
  PlainEventLoop loop;
  int posted = 0;
  loop.Post([&] { ++posted; });
  loop.DoEvents();
  EXPECT_EQ(posted, 1);
  // A wait loop bounded by the clock ends although nothing else runs.
  double start = loop.Seconds();
  int passes = 0;
  // The pass cap only guards against a hang. Reaching 0.5 s within 501 passes requires that each
  // DoEvents moves the fake clock forward even with no timer running.
  while (loop.Seconds() - start < 0.5 && passes < 100000) {
    loop.DoEvents();
    ++passes;
  }
  EXPECT_GE(loop.Seconds() - start, 0.5);
  EXPECT_LE(passes, 501);
}

TEST(PlainEventLoop, RunUntilReportsWhetherTheConditionCameTrue) {
  PlainEventLoop loop;
  int ticks = 0;
  loop.StartTimer(100, [&] { ++ticks; });
  // The 100 ms timer reaches 3 ticks at 300 ms.
  EXPECT_TRUE(loop.RunUntil([&] { return ticks == 3; }, 1000));
  EXPECT_EQ(loop.NowMs(), 300);
  // The 250 ms limit starting at 300 ends at 550, with ticks only at 400 and 500, so the condition
  // never holds.
  EXPECT_FALSE(loop.RunUntil([&] { return ticks == 100; }, 250));
  EXPECT_EQ(ticks, 5);
}

TEST(PlainEventLoop, RealClockWaitsForRealTime) {
  PlainEventLoop loop(PlainEventLoop::Clock::Real);
  int ticks = 0;
  loop.StartTimer(5, [&] { ++ticks; });
  loop.RunFor(30);
  EXPECT_GE(loop.NowMs(), 30);
  // Real-time scheduling is loose, so only lower bounds are checked.
  EXPECT_GE(ticks, 3);
}

TEST(KeyedTimers, RaiseTheirKeyAndFollowIntervalAndEnable) {
  PlainEventLoop loop;
  KeyedTimers timers(loop);
  std::vector<std::string> keys;
  timers.Timer.Connect([&](const std::string& k) { keys.push_back(k); });
  timers.Add("K1", 20, true);
  // A disabled timer with interval 0 stays silent until it is given an interval and enabled.
  timers.Add("K2", 0, false);
  loop.RunFor(40);
  EXPECT_EQ(keys, (std::vector<std::string>{"K1", "K1"}));
  keys.clear();
  timers.SetInterval("K2", 250);
  timers.SetEnabled("K2", true);
  timers.SetEnabled("K1", false);
  // K2 at 250 ms fires at 250 and 500 while K1 is off.
  loop.RunFor(500);
  EXPECT_EQ(keys, (std::vector<std::string>{"K2", "K2"}));
  timers.Remove("K2");
  keys.clear();
  loop.RunFor(500);
  EXPECT_TRUE(keys.empty());
  EXPECT_FALSE(timers.Exists("K2"));
}

}  // namespace
