/*
 * Turns doubles and floats into the chart model's number texts and splits block lines. GeneralText
 * is the shared engine: it takes the shortest to_chars output, rewrites the exponent into the
 * signed "E" form and swaps in the separator. GeneralNumberText and FloatToStr differ only in the
 * separator they pass. FixedNumberText rounds by hand on 15 significant decimal digits, so results
 * follow the printed digits rather than the binary value. Screen texts read DecimalSeparator on
 * every call.
 */
#include "plot/modPlotFormat.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "foundation/modHelpers.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace modPlotFormat {

namespace {

// Shortest general text with up to `precision` digits, exponent as E+15 / E-05.
std::string GeneralText(double v, int precision, std::string_view separator) {
  // Zero, including -0, is caught first. NaN and infinities are handled here because to_chars
  // would write them in lower case.
  if (v == 0) return "0";
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
  std::string s(buf, r.ptr);
  const size_t e = s.find('e');
  if (e != std::string::npos) {
    std::string mant = s.substr(0, e);
    std::string ex = s.substr(e + 1);
    char sign = '+';
    if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) {
      sign = ex[0];
      ex.erase(0, 1);
    }
    // A missing exponent sign becomes '+', and a one-digit exponent is padded to two, so "e5"
    // would give "E+05".
    if (ex.size() < 2) ex.insert(0, 2 - ex.size(), '0');
    s = mant + "E" + sign + ex;
  }
  // Only the first '.' is replaced; the general form holds at most one.
  if (separator != ".") {
    const size_t dot = s.find('.');
    if (dot != std::string::npos) s.replace(dot, 1, separator);
  }
  return s;
}

std::string_view UserSeparator() { return DecimalSeparator.empty() ? std::string_view(".") : DecimalSeparator; }

}  // namespace

std::string GeneralNumberText(double value) { return GeneralText(value, 15, UserSeparator()); }

std::string FixedNumberText(double value, int32_t decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  // Clamped, so -3 decimals behaves as 0 and 20 as 15.
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  const bool negative = value < 0;
  // The 15 significant digits d0.d1...d14 and the decimal exponent: |value| = 0.d0d1... × 10^(exp + 1).
  std::string digits;
  int exp = 0;
  if (value != 0) {
    char buf[64];
    // Scientific form with 14 decimals gives exactly 15 significant digits. 1234.5678 is written
    // 1.23456780000000e+03, giving the digits "123456780000000" and exp 3.
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
    const size_t e = s.find('e');
    for (char c : s.substr(0, e))
      if (c >= '0' && c <= '9') digits += c;
    // A leading '+' is stepped over because from_chars accepts a '-' but not a '+'.
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
  }
  // Digits before the point: exp + 1; keep exp + 1 + decimals digits in all.
  const int keep = exp + 1 + decimals;
  std::string kept;  // digits of the rounded magnitude × 10^decimals
  // With keep 0 the first digit can still round up. For 0.006 with 2 decimals, keep is -3 + 1 + 2
  // = 0: kept starts empty, becomes "1", is padded to "001" and is written 0.01.
  if (digits.empty() || keep < 0) {
    kept = "0";
  } else {
    kept = digits.substr(0, static_cast<size_t>(std::min<int>(keep, static_cast<int>(digits.size()))));
    if (keep < static_cast<int>(digits.size()) && digits[static_cast<size_t>(keep)] >= '5') {
      int i = static_cast<int>(kept.size()) - 1;
      for (; i >= 0; --i) {
        if (kept[static_cast<size_t>(i)] == '9') {
          kept[static_cast<size_t>(i)] = '0';
        } else {
          ++kept[static_cast<size_t>(i)];
          break;
        }
      }
      // A carry out of every digit adds a leading 1, so "999" becomes "1000".
      if (i < 0) kept.insert(kept.begin(), '1');
    }
    // Past the 15 digits, zeros are appended, so 1e20 with 0 decimals prints all 21 digits.
    if (keep > static_cast<int>(digits.size())) kept.append(static_cast<size_t>(keep) - digits.size(), '0');
    if (kept.empty()) kept = "0";
  }
  // Left-padded so at least one integer digit remains once the decimals are split off.
  if (kept.size() < static_cast<size_t>(decimals) + 1) kept.insert(0, static_cast<size_t>(decimals) + 1 - kept.size(), '0');
  std::string intPart = kept.substr(0, kept.size() - static_cast<size_t>(decimals));
  const std::string fraction = kept.substr(kept.size() - static_cast<size_t>(decimals));
  const size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
  std::string out;
  // -0.001 with 2 decimals rounds to all zeros, so it prints "0.00" without a sign.
  const bool allZero = intPart == "0" && fraction.find_first_not_of('0') == std::string::npos;
  if (negative && !allZero) out += '-';
  out += intPart;
  if (decimals > 0) {
    out += UserSeparator();
    out += fraction;
  }
  return out;
}

std::string FloatToStr(float value) { return GeneralText(static_cast<double>(value), 15, "."); }

void RaiseOverflow() { throw Error::Runtime(RtErr::Overflow); }

std::string SecondItem(std::string_view line) {
  const std::vector<std::string> w = Split(line, " ");
  return w.size() > 1 ? w[1] : std::string();
}

}  // namespace modPlotFormat
