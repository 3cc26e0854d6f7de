/*
 * Tests clsTimer on a PlainEventLoop. Each tick passes the seconds since the first tick after a
 * start or a Reset, and SetEnabled pauses the timer without moving that base. Negative intervals
 * are ignored, an interval of 0 stops the timer, and destroying the timer removes it from the
 * loop.
 */
#include <gtest/gtest.h>

#include "foundation/clsTimer.h"

namespace {

TEST(Timer, TicksReportSecondsSinceTheFirstTick) {
  PlainEventLoop loop;
  clsTimer t(loop);
  std::vector<double> ticks;
  t.Timer.Connect([&](double s) { ticks.push_back(s); });
  t.SetInterval(500);  // enabled from creation: this starts it
  EXPECT_TRUE(t.Running());
  loop.RunFor(1500);
  // With a 500 ms interval over 1500 ms the ticks fall at 500, 1000 and 1500 ms, reported as 0,
  // 0.5 and 1.0.
  EXPECT_EQ(ticks, (std::vector<double>{0, 0.5, 1.0}));
}

TEST(Timer, ResetAndEnableFollowTheirRules) {
  PlainEventLoop loop;
  clsTimer t(loop);
  std::vector<double> ticks;
  t.Timer.Connect([&](double s) { ticks.push_back(s); });
  t.SetInterval(250);
  loop.RunFor(500);  // 0, 0.25
  t.Reset();
  loop.RunFor(250);  // 0 again
  t.SetEnabled(false);
  loop.RunFor(1000);
  EXPECT_EQ(ticks.size(), 3u);
  t.SetEnabled(true);  // resumes; elapsed time still counts from the first tick after Reset
  loop.RunFor(250);
  // The Reset at 500 ms makes the tick at 750 ms report 0; after 1000 ms disabled, the tick at
  // 2000 ms reports 1.25, counted from 750 ms.
  EXPECT_EQ(ticks, (std::vector<double>{0, 0.25, 0, 1.25}));
  t.SetInterval(-5);  // ignored
  EXPECT_EQ(t.Interval(), 250);
  t.SetInterval(0);
  EXPECT_FALSE(t.Running());
}

TEST(Timer, EndsWithItsObject) {
  PlainEventLoop loop;
  int ticks = 0;
  {
    clsTimer t(loop);
    t.Timer.Connect([&](double) { ++ticks; });
    t.SetInterval(10);
    loop.RunFor(30);
  }
  // The loop holds no timer once the object is gone, so further running adds no ticks.
  EXPECT_EQ(loop.TimerCount(), 0u);
  loop.RunFor(100);
  EXPECT_EQ(ticks, 3);
}

}  // namespace
