/*
 * Checks clsIQ, a complex value held as IVal and QVal, against hand-computed numbers: phase by
 * quadrant, magnitude in dB, arithmetic against std::complex formulas, polar assignment and
 * copying.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "data/clsIQ.h"

namespace {

TEST(IQ, PhaseFollowsTheQuadrantsAndAShortIsAt180Degrees) {
  struct Case { double i, q, phi; } cases[] = {
      {1, 0, 0}, {0, 0, 0}, {0, 2, clsIQ::Pi / 2}, {0, -2, -clsIQ::Pi / 2}, {1, 1, std::atan(1.0)},
      {-1, 0, clsIQ::Pi}, {-1, 1, 3 * std::atan(1.0)}, {-1, -1, -3 * std::atan(1.0)}};
  for (auto c : cases) EXPECT_NEAR(clsIQ(c.i, c.q).Phi(), c.phi, 1e-14) << c.i << "," << c.q;
  EXPECT_EQ(clsIQ(-1, 0).Phi180(), 180.0);
  // A tiny positive or negative Q beside -1 puts the phase at +π or -π, so the jump lies on the
  // negative real axis.
  EXPECT_NEAR(clsIQ(-1, 1e-6).Phi(), M_PI, 1e-5);
  EXPECT_NEAR(clsIQ(-1, -1e-6).Phi(), -M_PI, 1e-5);
}

TEST(IQ, MagnitudeInDecibels) {
  // Zero magnitude gives a fixed floor of -400 dB rather than minus infinity.
  EXPECT_EQ(clsIQ(0, 0).AmpDB(), -400);
  EXPECT_EQ(clsIQ(1, 0).AmpDB(), 0);
  EXPECT_NEAR(clsIQ(0, 0.1).AmpDB(), -20, 1e-12);
  EXPECT_NEAR(clsIQ(3, 4).Amp(), 5, 1e-15);
  EXPECT_EQ(clsIQ(3, 4).AmpIQ().QVal, 0);
}

TEST(IQ, ArithmeticAgainstStdComplex) {
  const clsIQ a(1.5, -2.25), b(-0.75, 4);
  auto check = [](const clsIQ& r, double i, double q) {
    EXPECT_NEAR(r.IVal, i, 1e-14);
    EXPECT_NEAR(r.QVal, q, 1e-14);
  };
  check(a.Add(b), 0.75, 1.75);
  check(a.Subtract(b), 2.25, -6.25);
  check(a.Multiply(b), 1.5 * -0.75 - (-2.25 * 4), 1.5 * 4 + -2.25 * -0.75);
  // (a)(conj b)/|b|^2
  double n = 0.75 * 0.75 + 16;
  check(a.Divide(b), (1.5 * -0.75 + -2.25 * 4) / n, (-2.25 * -0.75 - 1.5 * 4) / n);
  check(clsIQ(1, 1).Divide(clsIQ(1, -1)), 0, 1);
  // Dividing by a zero value yields 0+j0 instead of throwing or producing NaN.
  check(a.Divide(clsIQ()), 0, 0);
  check(a.Neg(), -1.5, 2.25);
  check(a.Conjugate(), 1.5, 2.25);
  EXPECT_EQ(a.IVal, 1.5);  // operands unchanged
  EXPECT_EQ(b.QVal, 4);
}

TEST(IQ, PolarFormsUseTheProgramsPi) {
  clsIQ v;
  v.AssingPolarDB180(0, 90);
  EXPECT_EQ(v.QVal, 1);
  EXPECT_NE(v.IVal, 0);
  EXPECT_NEAR(v.IVal, 1.6e-15, 1e-15);
  v.AssignPolar(2, clsIQ::Pi);
  EXPECT_NEAR(v.IVal, -2, 1e-14);
  clsIQ src(0.1 + 0.2, 0);
  clsIQ copy;
  copy.SetValue(src);
  src.IVal = 9;
  // IsEqual compares exactly: 0.1 + 0.2 is not the double 0.3, and the copy keeps its value after
  // src changes.
  EXPECT_FALSE(copy.IsEqual(clsIQ(0.3, 0)));
  EXPECT_TRUE(copy.IsEqual(clsIQ(0.1 + 0.2, 0)));
}

}  // namespace
