#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

// Number texts of the chart model. Texts for the screen use the user's decimal separator, which
// is foundation's DecimalSeparator (set from the locale at start; tests and hosts may set it);
// texts for the program's own files always use ".".
namespace modPlotFormat {

// The general number text of a double for the screen: up to 15 significant digits, exponent form
// "1E+15" / "1E-05" outside 1E-04 ... 1E+15, the user's decimal separator.
std::string GeneralNumberText(double value);

// value with exactly decimals decimals (0 ... 15), rounded to the nearest with halves away from
// zero on the value's 15-digit decimal form; a minus sign only when the text is not all zeros;
// no thousands separators; the user's decimal separator. Not finite: "NaN", "Inf", "-Inf".
std::string FixedNumberText(double value, int32_t decimals);

// A 32-bit float widened to double for a data file: 15 significant digits and ".", which reads back
// to the same float (0.1f is written 0.100000001490116).
std::string FloatToStr(float value);

// Raises Overflow (6).
[[noreturn]] void RaiseOverflow();
// Double to 32-bit float as the original runtime narrowed: a finite value beyond the float range
// raises Overflow (6); NaN and infinities pass.
inline float CSng(double value) {
  if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()) && std::isfinite(value))
    RaiseOverflow();
  return static_cast<float>(value);
}

// The second blank-separated item of a block line (empty when there is none): "Index 5" gives "5";
// two blanks in a row give an empty item.
std::string SecondItem(std::string_view line);

}  // namespace modPlotFormat
