#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

// The arithmetic of the automation's complex values, shared by axroIQ and axroIQData. Every step
// is checked: a step that overflows raises Overflow (6), one without a valid result (a not-a-number
// input, the logarithm of zero, the root of a negative number) raises Invalid procedure call (5),
// so no infinity or not-a-number ever reaches a client.
namespace iqmath {

// The value of pi that clients of the automation interface have always been given.
constexpr double kPi = 3.14159265358979;
inline double Degrees(double radians) { return radians * 180 / kPi; }
inline double Radians(double degrees) { return degrees * kPi / 180; }
// Decibels of a zero point.
constexpr double kZeroDb = -400.0;

// log10 of a positive finite value and atan of a finite value, the forms the conversions of this
// class family use (within 2 and 1 units in the last place of the C library's log10 and atan):
// a point gives the same bits alone and in an array.
double Log10(double x);
double Atan(double x);

struct IQ {
  double i = 0;
  double q = 0;
};

[[noreturn]] void Fail(int32_t number, const char* source);
// A step gave a value that is not finite: Invalid procedure call when an input was not a number,
// else Overflow.
[[noreturn]] void FailStep(const char* source, double a, double b = 0, double c = 0, double d = 0);

inline void Check(double r, const char* src, double a, double b = 0, double c = 0, double d = 0) {
  if (!std::isfinite(r)) [[unlikely]]
    FailStep(src, a, b, c, d);
}
inline void Check(IQ r, const char* src, double a, double b = 0, double c = 0, double d = 0) {
  if (!std::isfinite(r.i) || !std::isfinite(r.q)) [[unlikely]]
    FailStep(src, a, b, c, d);
}

inline IQ Add(IQ x, IQ y, const char* src) {
  IQ r{x.i + y.i, x.q + y.q};
  Check(r, src, x.i, x.q, y.i, y.q);
  return r;
}
inline IQ Sub(IQ x, IQ y, const char* src) {
  IQ r{x.i - y.i, x.q - y.q};
  Check(r, src, x.i, x.q, y.i, y.q);
  return r;
}
inline IQ Mul(IQ x, IQ y, const char* src) {
  IQ r{x.i * y.i - x.q * y.q, y.i * x.q + y.q * x.i};
  Check(r, src, x.i, x.q, y.i, y.q);
  return r;
}
// 0 + j0 for a divisor whose squared magnitude is 0 or less.
inline IQ Div(IQ x, IQ y, const char* src) {
  const double d = y.i * y.i + y.q * y.q;
  Check(d, src, y.i, y.q);
  if (!(d > 0)) return {};
  IQ r{(x.i * y.i + x.q * y.q) / d, (y.i * x.q - y.q * x.i) / d};
  Check(r, src, x.i, x.q, y.i, y.q);
  return r;
}

// Squared magnitude and magnitude, checked.
inline double Power(IQ x, const char* src) {
  const double s = x.i * x.i + x.q * x.q;
  Check(s, src, x.i, x.q);
  return s;
}
inline double Magnitude(IQ x, const char* src) { return std::sqrt(Power(x, src)); }

// 10·log10(I² + Q²); -400 for 0 + j0.
inline double PowerDb(IQ x, const char* src) {
  if (x.i == 0 && x.q == 0) return kZeroDb;
  const double s = Power(x, src);
  if (!(s > 0)) Fail(5, src);  // the squares vanished below the smallest double: no logarithm
  return 10.0 * Log10(s);
}

// The phase in radians: 0 on the real axis (also for a negative real value), ±pi/2 on the
// imaginary axis, otherwise the arctangent moved into the point's quadrant with kPi.
inline double Phase(IQ x, const char* src) {
  if (std::isnan(x.i) || std::isnan(x.q)) [[unlikely]]
    Fail(5, src);
  if (x.q == 0) return 0;
  if (x.i == 0) return x.q < 0 ? -kPi / 2 : kPi / 2;
  const double t = x.q / x.i;
  Check(t, src, x.i, x.q);
  // The quadrant step as a select: measured points change sign at random, a branch would guess.
  const double a = Atan(t);
  const double turned = a + (x.q < 0 ? -kPi : kPi);
  return x.i > 0 ? a : turned;
}

inline IQ Polar(double amp, double phi, const char* src) {
  IQ r{std::cos(phi) * amp, std::sin(phi) * amp};
  Check(r, src, amp, phi);
  return r;
}

// The decibel rule and the phase rule in degrees over n points at once; false, with the outputs
// written but not to be used, when a point needs the checked steps (PowerDb and Phase) to raise
// its error.
bool DbPhaseDegrees(const double* i, const double* q, double* amp, double* phase, size_t n);

}  // namespace iqmath
