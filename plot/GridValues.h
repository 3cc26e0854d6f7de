#pragma once

#include <cstdint>
#include <vector>

// The grid values of an axis, shared by the axes, ticks, grids and 3-D axes of the chart: for a
// step s the first value is origin + k × s with k = floor((min − origin) / s + 0.999), so a value
// less than a thousandth of a step below min still counts.
double GridFirst(double min, double origin, double step);

// A counted run first, first + step, ... while the value has not passed end in the direction of
// step (end and step fixed at the start). After is the value one step beyond the last one, as a
// counted loop leaves it (first when the run is empty). The run is bounded: it stops when the value
// no longer advances, after MaxValues values, and is empty for a step of 0 or values not finite.
struct GridRun {
  static constexpr int32_t MaxValues = 10000;
  std::vector<double> Values;
  double After = 0;
};
GridRun GridValues(double first, double end, double step);
