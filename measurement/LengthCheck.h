#pragma once

#include "calibration/clsVNACalSet.h"
#include "data/clsIQData.h"

// Traces and terms of different lengths are never combined point by point: the arithmetic would
// cut the longer one short or fail half way.
namespace LengthCheck {

// True when both arrays have the same number of points, or either is missing. Otherwise writes
// to the debug log the set and both lengths ("S21 (P2-P1): ThroughData has 101 points, CalThrough
// 201") and returns false.
bool Same(const clsVNACalSet& set, const char* what, const clsIQData::Ptr& a, const char* other,
          const clsIQData::Ptr& b);

}  // namespace LengthCheck
