/*
 * Finds the first aligned grid value and walks the grid values from it to an end, bounded against
 * runaway loops.
 */
#include "plot/GridValues.h"

#include <cmath>

double GridFirst(double min, double origin, double step) {
  return std::floor((min - origin) / step + 0.999) * step + origin;
}

GridRun GridValues(double first, double end, double step) {
  GridRun run;
  run.After = first;
  if (step == 0 || !std::isfinite(first) || !std::isfinite(end) || !std::isfinite(step)) return run;
  double v = first;
  while ((step > 0 ? v <= end : v >= end) && static_cast<int32_t>(run.Values.size()) < GridRun::MaxValues) {
    run.Values.push_back(v);
    const double next = v + step;
    // Guards against a step too small to change v, which would otherwise repeat v forever.
    if (next == v) break;
    v = next;
  }
  run.After = v;
  return run;
}
