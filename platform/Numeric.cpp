/*
 * Implements the checked conversions and arithmetic. Real-to-integer goes through RoundHalfEven
 * and then Narrow, which throws Overflow outside the target type's range. Text goes through CDbl,
 * which rewrites it into a plain buffer for std::from_chars. Integer arithmetic is done in 64 bits
 * and narrowed with a range check.
 */
#include "platform/Numeric.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/Error.h"
#include "platform/Text.h"

namespace {

[[noreturn]] void Overflow() { throw Error::Runtime(RtErr::Overflow); }
[[noreturn]] void Mismatch() { throw Error::Runtime(RtErr::TypeMismatch); }

template <class T>
T Narrow(double r) {
  // NaN fails every comparison, so it is tested on its own; e.g. CInt(32767.5) rounds to the even
  // 32768, which exceeds the int16 maximum.
  if (std::isnan(r) || r < static_cast<double>(std::numeric_limits<T>::min()) ||
      r > static_cast<double>(std::numeric_limits<T>::max()))
    Overflow();
  return static_cast<T>(r);
}

std::string_view TrimBlanks(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  // Only spaces and tabs are stripped in front; line ends are stripped only at the end.
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
    t.remove_suffix(1);
  return t;
}

}  // namespace

double RoundHalfEven(double v) {
  // nearbyint honours the current rounding mode, which is round-to-nearest-even unless changed.
  return std::nearbyint(v);
}

int16_t CInt(double v) { return Narrow<int16_t>(RoundHalfEven(v)); }
int32_t CLng(double v) { return Narrow<int32_t>(RoundHalfEven(v)); }
uint8_t CByte(double v) { return Narrow<uint8_t>(RoundHalfEven(v)); }

double CDbl(std::string_view text) {
  std::string_view t = TrimBlanks(text);
  if (t.empty()) Mismatch();
  if (t.size() > 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h')) {
    uint64_t u = 0;
    auto r = std::from_chars(t.data() + 2, t.data() + t.size(), u, 16);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || u > 0xFFFFFFFFull) Mismatch();
    // Hexadecimal literals are 32-bit patterns: &HFFFFFFFF is -1.
    if (u > 0xFFFF) return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(u)));
    // Up to four digits the pattern is 16 bits: &HFFFF is -1 and &H8000 is -32768, while &H10000
    // is 65536.
    return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(u)));
  }
  std::string buf;
  buf.reserve(t.size());
  size_t i = 0;
  // A '-' is accepted below only while the buffer is still empty; the '+' is skipped because
  // from_chars rejects it.
  if (t[0] == '+') i = 1;
  bool seenPoint = false, seenExp = false, seenDigit = false;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c >= '0' && c <= '9') {
      seenDigit = true;
      buf += c;
    } else if (c == '.' && !seenPoint && !seenExp) {
      seenPoint = true;
      buf += c;
    } else if (c == ',' && !seenPoint && !seenExp && seenDigit) {
      // Grouping commas in the integer part are dropped, as the original conversion did.
    } else if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && seenDigit && !seenExp) {
      seenExp = true;
      buf += 'e';
      // D is taken as an exponent letter and written as e, so "1.5D3" becomes "1.5e3", which is
      // 1500.
      if (i + 1 < t.size() && (t[i + 1] == '+' || t[i + 1] == '-')) buf += t[++i];
    } else if (c == '-' && buf.empty()) {
      buf += c;
    } else {
      Mismatch();
    }
  }
  if (!seenDigit) Mismatch();
  double v = 0;
  auto r = std::from_chars(buf.data(), buf.data() + buf.size(), v);
  if (r.ec == std::errc::result_out_of_range) Overflow();
  // An exponent with no digits, as in "1e", stops from_chars before the end of the buffer and
  // gives Type mismatch.
  if (r.ec != std::errc() || r.ptr != buf.data() + buf.size()) Mismatch();
  return v;
}

int16_t CInt(std::string_view text) { return CInt(CDbl(text)); }
int32_t CLng(std::string_view text) { return CLng(CDbl(text)); }

bool CBool(std::string_view text) {
  std::string_view t = TrimBlanks(text);
  if (IEquals(t, "True")) return true;
  if (IEquals(t, "False")) return false;
  // Text that is neither word goes through CDbl, so "0" is False, "-1" is True and "yes" raises
  // Type mismatch.
  return CDbl(t) != 0.0;
}

std::string BoolStr(bool v) { return v ? "True" : "False"; }

int16_t NarrowI16(int64_t v) {
  if (v < INT16_MIN || v > INT16_MAX) Overflow();
  return static_cast<int16_t>(v);
}
int32_t NarrowI32(int64_t v) {
  if (v < INT32_MIN || v > INT32_MAX) Overflow();
  return static_cast<int32_t>(v);
}

int16_t AddI16(int32_t a, int32_t b) { return NarrowI16(int64_t{a} + b); }
int16_t SubI16(int32_t a, int32_t b) { return NarrowI16(int64_t{a} - b); }
int16_t MulI16(int32_t a, int32_t b) { return NarrowI16(int64_t{a} * b); }

int32_t AddI32(int64_t a, int64_t b) {
  int64_t r;
  // The 64-bit result is checked first and then narrowed, so both a 64-bit overflow and a result
  // beyond int32 raise Overflow.
  if (__builtin_add_overflow(a, b, &r)) Overflow();
  return NarrowI32(r);
}
int32_t SubI32(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) Overflow();
  return NarrowI32(r);
}
int32_t MulI32(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) Overflow();
  return NarrowI32(r);
}
int32_t IntDiv32(int32_t a, int32_t b) {
  if (b == 0) throw Error::Runtime(RtErr::DivisionByZero);
  // INT32_MIN / -1 would be 2147483648, one past the int32 maximum.
  if (a == INT32_MIN && b == -1) Overflow();
  return a / b;
}
