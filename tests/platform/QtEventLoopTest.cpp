/*
 * Runs QtEventLoop under a QCoreApplication. A 5 ms timer stops itself on its third tick and a
 * posted call runs once, both driven by DoEvents. Pumping 30 ms more confirms no further ticks
 * arrive.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/qt/QtEventLoop.h"

namespace {

TEST(QtEventLoop, TimersPostedCallsAndDoEventsRunOnQt) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  // Qt timers and posted events need an application object alive for the whole test.
  QCoreApplication app(argc, argv);
  QtEventLoop loop;
  int ticks = 0, posted = 0;
  IEventLoop::TimerId id = loop.StartTimer(5, [&] {
    if (++ticks == 3) loop.StopTimer(id);  // stopping itself from its own tick
  });
  loop.Post([&] { ++posted; });
  uint32_t start = loop.TickCount();
  while (ticks < 3 && loop.TickCount() - start < 2000) loop.DoEvents();
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(posted, 1);
  uint32_t after = loop.TickCount();
  while (loop.TickCount() - after < 30) loop.DoEvents();
  EXPECT_EQ(ticks, 3);
  EXPECT_GT(loop.Seconds(), 0.0);
}

}  // namespace
