/*
 * Keeps point-by-point arithmetic away from arrays of different lengths and logs each mismatch it
 * finds.
 */
#include "measurement/LengthCheck.h"

#include <string>

#include "foundation/modMain.h"

namespace LengthCheck {

bool Same(const clsVNACalSet& set, const char* what, const clsIQData::Ptr& a, const char* other,
          const clsIQData::Ptr& b) {
  // A missing array counts as a match, so callers skip only real length mismatches.
  if (!a || !b || a->Size() == b->Size()) return true;
  DebugPrint("Data set " + set.SName() + " (" + set.Key + ") left uncorrected: " + what + " has " +
             std::to_string(a->Size()) + " points, " + other + " " + std::to_string(b->Size()));
  return false;
}

}  // namespace LengthCheck
