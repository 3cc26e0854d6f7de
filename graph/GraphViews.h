#pragma once

#include <cstdint>

// The 38 views a graph can show (0 ... 37) as data: what SetDefaults of the graph descriptor puts
// into a descriptor for each, the measurement-type mask of the data each view uses, and the view a
// data type starts with.
namespace GraphViews {

constexpr int32_t kViewCount = 38;

// Mode defaults a view builds on: the first axis's own values below replace the mode's.
struct View {
  // Entry text of the graph type dialog; nullptr for the views it never offers (0, 15, 16).
  const char* Label;
  const char* Title;
  // 0 none, 1 calibration data, 2 reflection, 3 transmission, 4 level.
  int32_t DataType;
  // 1 rectangular, 2 Smith chart, 3 polar.
  int32_t Chart;
  // 1 in-phase and quadrature, 2 linear amplitude and phase, 3 dB and phase.
  int32_t Mode;
  // 1 first axis only, 3 both.
  int32_t Axes;
  // Measurement-type bits of the data the view uses.
  int32_t Mask;
  const char* Axis1Title;
  // Base unit text; "" for none.
  const char* Axis1Unit;
  double Axis1Min;
  double Axis1Max;
  double Axis1MajorGrid;
  double Axis1MinorGrid;
  bool Axis1AutoUnit;
  int32_t ZoomOrigin;
  // Grids of the second axis where they differ from the mode's (view 10); 0 keeps the mode's.
  double Axis2MajorGrid = 0;
  double Axis2MinorGrid = 0;
};

// The view's defaults; nullptr outside 0 ... 37.
const View* Find(int32_t view);

// The view SetDefaults takes for a data type without a view; -1 for a data type outside 0 ... 4
// (the view is then left as it was).
int32_t DefaultView(int32_t dataType);

}  // namespace GraphViews
