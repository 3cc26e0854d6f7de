#include "foundation/DecimalText.h"

#include <cfloat>
#include <cstring>

namespace {

// Eight digits loaded little-endian (the first in the lowest byte) as their value.
inline uint32_t EightDigitsValue(uint64_t v) {
  v -= 0x3030303030303030ULL;
  v = v * 10 + (v >> 8);  // pairs of digits in every other byte
  v = (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
       (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
      32;
  return static_cast<uint32_t>(v);
}

constexpr uint64_t kPow10Int[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Appends the run of digits at p to digits, eight at a time where the text goes on that far;
// counts them in taken. False when the run would make more than 19 significant digits.
__attribute__((always_inline)) inline bool DigitRun(const char*& p, const char* end, uint64_t& digits, int& taken) {
  while (end - p >= 8) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    // Zero bytes where v holds a digit. A carry out of a byte that is no digit can only spoil bytes
    // after it, so the first byte that is no digit is found right.
    const uint64_t other = ((v & 0xF0F0F0F0F0F0F0F0ULL) | (((v + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) >> 4)) ^
                           0x3333333333333333ULL;
    const int k = other == 0 ? 8 : __builtin_ctzll(other) / 8;
    if (taken + k > 19) return false;
    taken += k;
    p += k;
    if (k == 8) {
      digits = digits * 100000000ULL + EightDigitsValue(v);
      continue;
    }
    // The k digits (none to seven) moved to the top bytes, zeros in front of them; without a
    // branch on k, whose value varies from number to number. Two shifts, as one of 64 is undefined.
    const int half = 4 * (8 - k);
    const uint64_t shifted = ((v << half) << half) | (0x3030303030303030ULL >> (8 * k));
    digits = digits * kPow10Int[k] + EightDigitsValue(shifted);
    return true;
  }
  while (p < end && static_cast<unsigned>(*p - '0') < 10) {
    if (++taken > 19) return false;
    digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
  }
  return true;
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

#if defined(__x86_64__) && LDBL_MANT_DIG == 64
// Powers of ten exact in the 64-bit significand of the x87 format: 10^27 = 2^27 * 5^27, 5^27 < 2^64.
constexpr long double kPow10Long[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                      1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                      1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
constexpr int kMaxLongPower = 27;
#endif

}  // namespace

const char* ScanPlainDecimal(const char* p, const char* end, PlainDecimal& out) {
  // The sign without a branch: data files mix both at random.
  const bool negative = p < end && *p == '-';
  p += p < end && (*p == '-' || *p == '+');
  const char* const first = p;
  uint64_t digits = 0;
  int significant = 0;  // digits taken into `digits`, from the first that is not a leading zero
  int32_t scale = 0;    // minus the digits after the point
  // Leading zeros count for nothing.
  while (p < end && *p == '0') ++p;
  if (!DigitRun(p, end, digits, significant)) return nullptr;
  bool anyDigit = p != first;
  if (p < end && *p == '.') {
    ++p;
    const char* const fraction = p;
    if (significant == 0) {
      // Zeros after the point and before the first other digit only move the point.
      while (p < end && *p == '0') ++p;
      scale -= static_cast<int32_t>(p - fraction);
    }
    const int before = significant;
    if (!DigitRun(p, end, digits, significant)) return nullptr;
    scale -= significant - before;
    anyDigit = anyDigit || p != fraction;
  }
  if (!anyDigit) return nullptr;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool minus = false;
    if (p < end && (*p == '+' || *p == '-')) minus = *p++ == '-';
    int32_t e = 0;
    int count = 0;
    while (p < end && static_cast<unsigned>(*p - '0') < 10) {
      if (++count > 6) return nullptr;
      e = e * 10 + (*p++ - '0');
    }
    if (count == 0) return nullptr;
    scale += minus ? -e : e;
  }
  out.digits = digits;
  out.exponent = scale;
  out.negative = negative;
  return p;
}

bool PlainDecimalToDouble(const PlainDecimal& d, int shift, double& out) {
  if (d.digits == 0) {
    out = d.negative ? -0.0 : 0.0;
    return true;
  }
  const int64_t q = static_cast<int64_t>(d.exponent) + shift;
#if defined(__x86_64__) && LDBL_MANT_DIG == 64
  // Taken for every digit count alike, so that no branch depends on how many digits a number has.
  if (q >= -kMaxLongPower && q <= kMaxLongPower) {
    // One rounding to 64 bits, then one to 53: the second gives the correctly rounded double unless
    // the first landed exactly on a halfway point between two doubles (or next to one: kept out to
    // be safe), where the true value may lie on either side.
    const long double w = static_cast<long double>(d.digits);
    const long double r = q >= 0 ? w * kPow10Long[q] : w / kPow10Long[-q];
    uint64_t significand;
    std::memcpy(&significand, &r, sizeof significand);
    const uint64_t low = significand & 0x7FF;
    if (low < 0x3FF || low > 0x401) {
      const double v = static_cast<double>(r);
      out = d.negative ? -v : v;
      return true;
    }
  }
#endif
  if (d.digits <= (1ULL << 53) && q >= -22 && q <= 22) {
    // Both operands exact: one correctly rounded operation.
    const double w = static_cast<double>(d.digits);
    const double v = q >= 0 ? w * kPow10[q] : w / kPow10[-q];
    out = d.negative ? -v : v;
    return true;
  }
  return false;
}
