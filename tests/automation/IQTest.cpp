// The automation's complex value: fields, polar forms, the phase rule with its own pi, decibels,
// constants and the four operations, each against formulas worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "automation/axroIQ.h"
#include "platform/Error.h"
#include "tests/support/ErrorOf.h"

namespace {

// The pi that clients have always been given, not M_PI.
constexpr double kPi = 3.14159265358979;

TEST(AutomationIQ, ANewValueIsZero) {
  axroIQ v;
  EXPECT_EQ(v.IVal, 0);
  EXPECT_EQ(v.QVal, 0);
  // A zero amplitude gives -400 dB rather than minus infinity.
  EXPECT_EQ(v.Amp(), 0);
  EXPECT_EQ(v.Phi(), 0);
  EXPECT_EQ(v.AmpDB(), -400);
}

TEST(AutomationIQ, PhaseRule) {
  const struct {
    double i, q, phi;
  } cases[] = {
      {-1, 0, 0},                       // a negative real value has phase 0, not pi
      {-1, 1, std::atan(-1.0) + kPi},   // 3pi/4 with the short pi
      {0, -2, -kPi / 2},
      {0, 2, kPi / 2},
      {0, 0, 0},
      {3, 4, std::atan(4.0 / 3.0)},
      {-3, -4, std::atan(4.0 / 3.0) - kPi},
      {2, 0, 0},
  };
  // The phase is atan(Q / I), plus kPi when I < 0 and Q > 0, or minus kPi when I < 0 and Q < 0;
  // with I = 0 it is ±kPi / 2 by the sign of Q, or 0 when Q is 0 too.
  for (const auto& c : cases) {
    axroIQ v(c.i, c.q);
    EXPECT_EQ(v.Phi(), c.phi) << c.i << " " << c.q;
    // Degrees are converted with the same short pi, so 3kPi/4 maps exactly to 135.
    EXPECT_EQ(v.Phi180(), c.phi * 180 / kPi) << c.i << " " << c.q;
  }
  // The short pi shows in the last digits: 3pi/4 is not the full-precision value.
  EXPECT_NE(axroIQ(-1, 1).Phi(), 3 * M_PI / 4);
  EXPECT_NEAR(axroIQ(-1, 1).Phi(), 3 * M_PI / 4, 1e-13);
}

TEST(AutomationIQ, MagnitudeAndDecibels) {
  axroIQ v(3, 4);
  EXPECT_EQ(v.Amp(), 5);
  EXPECT_DOUBLE_EQ(v.AmpDB(), 20 * std::log10(5.0));
  EXPECT_EQ(axroIQ(0, 0).AmpDB(), -400);
  // Checked bit for bit against log10 of sqrt(I² + Q²), so even with Q = 0 the amplitude goes
  // through the square root.
  EXPECT_EQ(axroIQ(0.1, 0).AmpDB(), 20 * std::log10(std::sqrt(0.1 * 0.1)));
}

TEST(AutomationIQ, PolarForms) {
  axroIQ v;
  // AssignPolar takes amplitude then phase in radians; I = cos(phi) * amp.
  v.AssignPolar(2, kPi / 6);
  EXPECT_EQ(v.IVal, std::cos(kPi / 6) * 2);
  EXPECT_EQ(v.QVal, std::sin(kPi / 6) * 2);
  // 20 dB gives amplitude 10^(20/20) = 10, and 90 degrees becomes kPi / 2 radians, whose cosine is
  // tiny but not exactly 0.
  v.AssingPolarDB180(20, 90);
  EXPECT_EQ(v.IVal, std::cos(90 * kPi / 180) * 10);
  EXPECT_EQ(v.QVal, std::sin(90 * kPi / 180) * 10);
  // -6 dB is an amplitude of 10^(-0.3), about 0.501.
  v.AssingPolarDB180(-6, -45);
  EXPECT_NEAR(v.Amp(), std::pow(10.0, -6 / 20.0), 1e-15);
  EXPECT_NEAR(v.Phi180(), -45, 1e-12);
}

TEST(AutomationIQ, ConstantsAndCopies) {
  axroIQ v(1.5, -2.5);
  const struct {
    axroIQ::Ptr got;
    double i, q;
  } cases[] = {{v.Zero(), 0, 0}, {v.One(), 1, 0}, {v.OneQ(), 0, 1}, {v.Two(), 2, 0},
               {v.Neg(), -1.5, 2.5}, {v.Value(), 1.5, -2.5}};
  for (const auto& c : cases) {
    ASSERT_TRUE(c.got);
    EXPECT_EQ(c.got->IVal, c.i);
    EXPECT_EQ(c.got->QVal, c.q);
  }
  // Value returns a new object, not the value itself.
  EXPECT_NE(v.Value().get(), &v);
  axroIQ w;
  w.SetValue(&v);
  EXPECT_TRUE(w.IsEqual(&v));
  // Moving Q by one step of the floating-point grid makes IsEqual false, so the comparison is
  // exact.
  w.QVal = std::nextafter(w.QVal, 0.0);
  EXPECT_FALSE(w.IsEqual(&v));
}

TEST(AutomationIQ, Operations) {
  const axroIQ a(3, -2), b(1.5, 4);
  // d is |b|² = 2.25 + 16 = 18.25, the divisor of the quotient.
  const double d = 1.5 * 1.5 + 4 * 4;
  const struct {
    const char* name;
    axroIQ::Ptr got;
    double i, q;
  } cases[] = {
      {"add", a.Add(&b), 4.5, 2},
      {"subtract", a.Subtract(&b), 1.5, -6},
      {"multiply", a.Multiply(&b), 3 * 1.5 - (-2) * 4, 3 * 4 + (-2) * 1.5},
      {"divide", a.Divide(&b), (3 * 1.5 + (-2) * 4) / d, ((-2) * 1.5 - 3 * 4) / d},
      {"divide by zero point", a.Divide(a.Zero().get()), 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got->IVal, c.i) << c.name;
    EXPECT_EQ(c.got->QVal, c.q) << c.name;
  }
  // Operands are left alone.
  EXPECT_EQ(a.IVal, 3);
  EXPECT_EQ(b.QVal, 4);
}

TEST(AutomationIQ, MissingObjectsAndBadSteps) {
  axroIQ v(1, 1);
  std::string source;
  EXPECT_EQ(ErrorOf([&] { v.SetValue(nullptr); }, &source), RtErr::ObjectNotSet);
  // The source names the Value property, not SetValue.
  EXPECT_EQ(source, "axroIQ.Value");
  EXPECT_EQ(ErrorOf([&] { v.IsEqual(nullptr); }), RtErr::ObjectNotSet);
  EXPECT_EQ(ErrorOf([&] { v.Add(nullptr); }), RtErr::ObjectNotSet);
  EXPECT_EQ(ErrorOf([&] { v.Subtract(nullptr); }), RtErr::ObjectNotSet);
  EXPECT_EQ(ErrorOf([&] { v.Multiply(nullptr); }), RtErr::ObjectNotSet);
  EXPECT_EQ(ErrorOf([&] { v.Divide(nullptr); }), RtErr::ObjectNotSet);
  EXPECT_EQ(v.IVal, 1);

  // Steps whose result would be an infinity or a not-a-number raise instead.
  const axroIQ big(1e300, 1e300), nan(std::numeric_limits<double>::quiet_NaN(), 0);
  std::string description;
  // 1e300 squared exceeds the double range, and the description text is "Overflow".
  EXPECT_EQ(ErrorOf([&] { big.Multiply(&big); }, &source, &description), RtErr::Overflow);
  EXPECT_EQ(source, "axroIQ.Multiply");
  EXPECT_EQ(description, "Overflow");
  EXPECT_EQ(ErrorOf([&] { big.Amp(); }), RtErr::Overflow);
  const axroIQ tiny(1e-150, 0);
  // 1e300 / 1e-150 = 1e450, beyond the double range.
  EXPECT_EQ(ErrorOf([&] { axroIQ(1e300, 0).Divide(&tiny); }), RtErr::Overflow);
  // Q / I = 1e-300 stays finite, so no error is raised and ErrorOf returns 0.
  EXPECT_EQ(ErrorOf([&] { axroIQ(1e300, 1).Phi(); }), 0);
  // Q / I = 1e300 / 1e-300 = 1e600 overflows before atan is taken.
  EXPECT_EQ(ErrorOf([&] { axroIQ(1e-300, 1e300).Phi(); }), RtErr::Overflow);
  // A not-a-number operand gives InvalidCall, not Overflow.
  EXPECT_EQ(ErrorOf([&] { nan.Add(&v); }), RtErr::InvalidCall);
  EXPECT_EQ(ErrorOf([&] { nan.Phi(); }), RtErr::InvalidCall);
  axroIQ w(2, 3);
  EXPECT_EQ(ErrorOf([&] { w.AssingPolarDB180(7000, 0); }), RtErr::Overflow);
  EXPECT_EQ(w.IVal, 2);
  EXPECT_EQ(w.QVal, 3);
}

}  // namespace
