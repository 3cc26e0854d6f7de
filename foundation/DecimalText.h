#pragma once

#include <cstdint>

// Fast reading of the plain decimal form that data files hold: an optional sign, digits with an
// optional point (digits on at least one side), an optional exponent e or E with an optional sign
// and at least one digit. The value is found directly where that is exact, which is the usual
// case; the caller takes the general conversion whenever a step here declines.
struct PlainDecimal {
  uint64_t digits = 0;    // the significant digits as an integer (at most 19)
  int32_t exponent = 0;   // the value is digits * 10^exponent
  bool negative = false;
};

// Scans the plain form from p, stopping at the first character that cannot continue it (or at
// end). Returns where it stopped, or nullptr when the text there is not the plain form, has more
// than 19 significant digits or an exponent of more than six digits. A leading '+' is taken.
const char* ScanPlainDecimal(const char* p, const char* end, PlainDecimal& out);

// The double nearest to d times 10^shift, correctly rounded as the general conversion rounds, when
// it can be had exactly without it; false otherwise (out untouched).
bool PlainDecimalToDouble(const PlainDecimal& d, int shift, double& out);
