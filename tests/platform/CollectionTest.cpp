/*
 * Checks a keyed list. Items are found by one-based position or by a key that ignores letter case,
 * and Add can insert before a given position. Lookups that miss raise runtime errors, while
 * IndexOf reports a miss as 0.
 */
#include <gtest/gtest.h>

#include "platform/Collection.h"

namespace {

TEST(Collection, KeysIgnoreCaseAndIndexesAreOneBased) {
  Collection<int> c;
  c.Add(10, "Open");
  c.Add(20, "Short");
  c.Add(30);  // no key
  // Position 1 inserts ahead of Open, so Open moves to 2 and Short to 3.
  c.Add(5, "Load", 1);  // before the first
  EXPECT_EQ(c.Count(), 4);
  EXPECT_EQ(c.Item(1), 5);
  EXPECT_EQ(c.Item("OPEN"), 10);
  EXPECT_EQ(c.IndexOf("short"), 3);
  EXPECT_EQ(c.IndexOf("through"), 0);
  c.Remove("load");
  EXPECT_EQ(c.Item(1), 10);
  int sum = 0;
  for (int v : c) sum += v;
  EXPECT_EQ(sum, 60);
}

TEST(Collection, MissingKeysAndIndexesRaise) {
  Collection<int> c;
  c.Add(1, "a");
  auto number = [](auto f) {
    try {
      f();
    } catch (const Error& e) {
      return e.Number;
    }
    return 0;
  };
  EXPECT_EQ(number([&] { c.Item(2); }), RtErr::SubscriptOutOfRange);
  EXPECT_EQ(number([&] { c.Item(0); }), RtErr::SubscriptOutOfRange);
  EXPECT_EQ(number([&] { c.Item("b"); }), RtErr::InvalidCall);
  // Keys clash regardless of case, so "A" collides with the existing "a".
  EXPECT_EQ(number([&] { c.Add(2, "A"); }), RtErr::KeyAlreadyAssociated);
}

}  // namespace
