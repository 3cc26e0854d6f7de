/*
 * Checks the grid helpers. GridFirst picks the first value origin + k × step at or above a
 * minimum, and GridValues lists values from that start up to an end, with After holding the next
 * value beyond the end. The case table shows the rounding as k = floor((min − origin) / step +
 * 0.999). For origin 1, step 12 and minimum 2 this gives k = floor(0.083 + 0.999) = 1, so the
 * first value is 13.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "plot/GridValues.h"

TEST(GridValues, FirstValueAndRun) {
  struct Case {
    double min, origin, step, end;
    std::vector<double> values;
    double after;
  };
  const Case cases[] = {
      {0, 0, 10, 101, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 110},
      {3, 0, 5, 53.5, {5, 10, 15, 20, 25, 30, 35, 40, 45, 50}, 55},  // floor(3/5 + 0.999) = 1
      {0.0005, 0, 1, 2.1, {0, 1, 2}, 3},                             // under a thousandth below min: counted
      {0.002, 0, 1, 2.1, {1, 2}, 3},                                 // more: the next value
      {-0.004, 0, 1, 2.1, {0, 1, 2}, 3},
      {2, 1, 12, 51.2, {13, 25, 37, 49}, 61},                        // aligned to the origin
  };
  for (const Case& c : cases) {
    const GridRun run = GridValues(GridFirst(c.min, c.origin, c.step), c.end, c.step);
    ASSERT_EQ(run.Values.size(), c.values.size()) << c.min << " " << c.step;
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_NEAR(run.Values[i], c.values[i], 1e-9) << i;
    EXPECT_NEAR(run.After, c.after, 1e-9);
  }
}

TEST(GridValues, DownwardStepsAndBounds) {
  // A negative step counts down from 10 to 0 with After at −5, while a zero step or a non-finite
  // end gives no values.
  const GridRun down = GridValues(10, 0, -5);
  EXPECT_EQ(down.Values, (std::vector<double>{10, 5, 0}));
  EXPECT_EQ(down.After, -5);
  EXPECT_TRUE(GridValues(0, 10, 0).Values.empty());
  EXPECT_TRUE(GridValues(0, NAN, 1).Values.empty());
  EXPECT_TRUE(GridValues(0, INFINITY, 1).Values.empty());
  // A step below the values' precision would never advance.
  const GridRun stuck = GridValues(1e20, 1e20 + 1e6, 1);
  EXPECT_EQ(stuck.Values.size(), 1u);
  // A long run is cut at GridRun::MaxValues. A start past the end gives no values and leaves After
  // at the start.
  const GridRun many = GridValues(0, 1e9, 1);
  EXPECT_EQ(static_cast<int32_t>(many.Values.size()), GridRun::MaxValues);
  const GridRun none = GridValues(5, 4, 1);
  EXPECT_TRUE(none.Values.empty());
  EXPECT_EQ(none.After, 5);
}
