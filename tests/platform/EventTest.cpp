/*
 * Checks Event. A Subscribe token ends its handler when it is destroyed, and reference arguments
 * let handlers hand values back to the raiser. Raising tolerates a handler that unsubscribes a
 * later one or destroys the event's owner. Copying an object that holds an event gives the copy no
 * listeners.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/Event.h"

namespace {

TEST(Event, SubscriptionsEndWithTheirToken) {
  Event<int> e;
  int sum = 0;
  {
    auto s = e.Subscribe([&](int v) { sum += v; });
    e(2);
  }
  e(5);
  EXPECT_EQ(sum, 2);
}

TEST(Event, ReferenceArgumentsLetHandlersFillValues) {
  Event<int&, int&> getSize;
  getSize.Connect([](int& w, int& h) {
    w = 800;
    h = 600;
  });
  int w = 0, h = 0;
  getSize(w, h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
}

TEST(Event, HandlerRemovedDuringARaiseIsNotCalled) {
  Event<> e;
  int calls = 0;
  Event<>::Subscription second;
  // The first handler ends the second's subscription during the raise, so the second must be
  // skipped.
  auto first = e.Subscribe([&] { second.Reset(); });
  second = e.Subscribe([&] { ++calls; });
  e();
  EXPECT_EQ(calls, 0);
}

TEST(Event, OwnerMayBeDestroyedInsideAHandler) {
  struct Owner {
    Event<> Changed;
  };
  auto owner = std::make_unique<Owner>();
  int after = 0;
  // Destroying the owner destroys the very event being raised; the remaining handler must still
  // run once.
  owner->Changed.Connect([&] { owner.reset(); });
  owner->Changed.Connect([&] { ++after; });
  owner->Changed();
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(after, 1);
}

TEST(Event, CopiesDoNotCarryListeners) {
  struct Obj {
    Event<> Changed;
  };
  Obj a;
  int calls = 0;
  a.Changed.Connect([&] { ++calls; });
  Obj b = a;
  b.Changed();
  EXPECT_EQ(calls, 0);
}

}  // namespace
