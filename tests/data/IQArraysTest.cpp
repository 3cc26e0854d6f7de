#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/modIQArrays.h"

namespace {

using Vec = std::vector<double>;

TEST(IQArrays, PointConversionsAndTheirRoundTrip) {
  const Vec I = {0, 1, 0, -1, 3, -0.001};
  const Vec Q = {0, 0, -2, 0, 4, -0.001};
  Vec db{7, 7, 7, 7, 7, 7, 7, 7}, phase;  // longer output: cut to the input's points
  IQToDbPhase(I, Q, db, phase);
  ASSERT_EQ(db.size(), 6u);
  ASSERT_EQ(phase.size(), 6u);
  EXPECT_EQ(db[0], -400);
  EXPECT_EQ(phase[0], 0);
  EXPECT_NEAR(db[1], 0, 1e-12);
  EXPECT_NEAR(db[2], 20 * std::log10(2.0), 1e-12);
  EXPECT_NEAR(phase[2], -90, 1e-12);
  EXPECT_NEAR(phase[3], 180, 1e-12);
  EXPECT_NEAR(db[4], 20 * std::log10(5.0), 1e-12);
  EXPECT_NEAR(phase[4], std::atan2(4.0, 3.0) * 180 / M_PI, 1e-9);
  EXPECT_NEAR(phase[5], -135, 1e-9);

  Vec i2, q2;
  DbPhaseToIQ(db, phase, i2, q2);
  for (size_t k = 1; k < I.size(); ++k) {
    EXPECT_NEAR(i2[k], I[k], 1e-12) << k;
    EXPECT_NEAR(q2[k], Q[k], 1e-12) << k;
  }

  // In place, as the graph control converts: amplitudes land in I, phases in Q.
  Vec ii = I, qq = Q;
  IQToAmpPhase(ii, qq, ii, qq);
  EXPECT_NEAR(ii[4], 5, 1e-12);
  EXPECT_NEAR(qq[2], -90, 1e-12);
  EXPECT_NEAR(ii[5], std::sqrt(2e-6), 1e-15);

  // No points: outputs untouched; a short second input reads as zeros.
  Vec untouched = {1, 2};
  IQToDbPhase(Vec{}, Vec{}, untouched, untouched);
  EXPECT_EQ(untouched, (Vec{1, 2}));
  Vec amp, ph;
  IQToAmpPhase(Vec{-2, 2}, Vec{1}, amp, ph);
  EXPECT_EQ(amp.size(), 2u);
  EXPECT_NEAR(ph[1], 0, 1e-12);
  EXPECT_NEAR(amp[1], 2, 1e-12);
}

TEST(IQArrays, GroupDelayFromPhaseSteps) {
  // -36 degrees per 1 MHz: 0.1 of a turn per MHz, 100 ns at every point, the last one included.
  Vec f, p;
  for (int k = 0; k < 6; ++k) {
    f.push_back(1e6 * (10 + k));
    p.push_back(std::remainder(-36.0 * k, 360.0));
  }
  Vec d;
  CalcGroupDelay(f, p, d);
  ASSERT_EQ(d.size(), 6u);
  for (double v : d) EXPECT_NEAR(v, 100e-9, 1e-18);

  // Delay computed into the phase array itself.
  Vec same = p;
  CalcGroupDelay(f, same, same);
  for (double v : same) EXPECT_NEAR(v, 100e-9, 1e-18);

  // 170 then -170 degrees is a step of +20 degrees, not -340.
  CalcGroupDelay(Vec{0, 1e6, 2e6}, Vec{170, -170, 170}, d);
  EXPECT_NEAR(d[0], -(20.0 / 360) / 1e6, 1e-18);
  EXPECT_NEAR(d[1], (20.0 / 360) / 1e6, 1e-18);
  EXPECT_NEAR(d[2], 3 * (20.0 / 360) / 1e6, 1e-18);  // step 2·(-20) - (+20) = -60 extrapolated

  // Steps of exactly +180 and -180 degrees keep their sign.
  CalcGroupDelay(Vec{0, 1, 2}, Vec{0, 180, 0}, d);
  EXPECT_NEAR(d[0], -0.5, 1e-12);
  EXPECT_NEAR(d[1], 0.5, 1e-12);

  // Uneven frequencies: every point uses the average step of the whole array (3 MHz / 3).
  CalcGroupDelay(Vec{0, 0.5e6, 1e6, 3e6}, Vec{0, -36, -72, -108}, d);
  for (double v : d) EXPECT_NEAR(v, 100e-9, 1e-18);
}

TEST(IQArrays, GroupDelayOfShortArrays) {
  Vec d;
  CalcGroupDelay(Vec{1e6, 2e6}, Vec{0, -36}, d);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_NEAR(d[0], 100e-9, 1e-18);
  EXPECT_EQ(d[1], 0);
  CalcGroupDelay(Vec{5e6}, Vec{42}, d);
  EXPECT_EQ(d, (Vec{0}));
  d = {3, 4};
  CalcGroupDelay(Vec{}, Vec{}, d);
  EXPECT_EQ(d, (Vec{3, 4}));
  // All frequencies equal: only resized, old values kept, new ones 0.
  d = {9};
  CalcGroupDelay(Vec{1e6, 1e6, 1e6}, Vec{0, 10, 20}, d);
  EXPECT_EQ(d, (Vec{9, 0, 0}));
  // Fewer frequencies than phases: nothing done.
  CalcGroupDelay(Vec{1e6}, Vec{0, 10}, d);
  EXPECT_EQ(d, (Vec{9, 0, 0}));
}

}  // namespace
