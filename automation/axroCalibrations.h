#pragma once

#include <memory>

#include "automation/axroCalibration.h"
#include "automation/axroCollection.h"

// The calibration steps of a measurement, in order, each under its caption (without a key when
// the caption is empty). The program fills it with Add (a caption already held raises 457).
class axroCalibrations : public axroCollection<axroCalibration> {
 public:
  using Ptr = std::shared_ptr<axroCalibrations>;

  axroCalibrations() : axroCollection("axroCalibrations") {}
};
