#include "automation/IQMath.h"

#include "platform/Error.h"

namespace iqmath {

void Fail(int32_t number, const char* source) { throw Error::Runtime(number, source); }

void FailStep(const char* source, double a, double b, double c, double d) {
  const bool nan = std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d);
  Fail(nan ? RtErr::InvalidCall : RtErr::Overflow, source);
}

}  // namespace iqmath
