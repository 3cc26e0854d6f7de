// The time-domain step response, through the real libDafrel.so built beside the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>

#include "data/clsIQData.h"
#include "fft/DafrelLoader.h"
#include "platform/Error.h"
#include "tests/support/TempDir.h"
#include "tests/support/ErrorOf.h"

namespace {

using C = std::complex<double>;

// n points from f0 in steps of df, each response(f).
clsIQData Sweep(int n, double f0, double df, const std::function<C(double)>& response) {
  clsIQData d;
  d.SetSize(n);
  d.CreateFData(f0, f0 + (n - 1) * df);
  for (int k = 0; k < n; ++k) {
    const C g = response(d.FValue(k));
    d.SetValue(k, clsIQ(g.real(), g.imag()));
  }
  return d;
}

// A reflection g at delay tau: g·e^(-j2πfτ).
std::function<C(double)> Delayed(C g, double tau) {
  return [=](double f) { return g * std::exp(C(0, -2 * M_PI * f * tau)); };
}

// The time within (from, to) at which the step first crosses the level, linearly between the two
// points around it.
double Crossing(const clsIQData& r, double level, double from, double to) {
  for (int32_t p = 1; p < r.Size(); ++p) {
    if (r.FValue(p - 1) < from || r.FValue(p) > to) continue;
    const double a = r.IValue(p - 1) - level, b = r.IValue(p) - level;
    if ((a > 0) != (b > 0)) return r.FValue(p - 1) + a / (a - b) * (r.FValue(p) - r.FValue(p - 1));
  }
  return NAN;
}

TEST(IQDataTime, TheTimeAxisIsInSecondsAndStartsAtTheRightBin) {
  struct Case {
    int n;
    double f0, df;
    int32_t N;
  } cases[] = {{2, 1e6, 1e6, 32}, {100, 1e6, 1e6, 1024}, {100, 0, 1e6, 1024}, {2, 0, 1e3, 16},
               {300, 1e9, 1e7, 4096}, {10001, 1e6, 1e6, 32768}};
  for (auto c : cases) {
    clsIQData d = Sweep(c.n, c.f0, c.df, [](double) { return C(0, 0); });
    d.SetName("TDR");
    auto r = d.FFT2Time();
    ASSERT_EQ(r->Size(), c.N) << c.n;
    ASSERT_EQ(r->FSize(), c.N) << c.n;
    EXPECT_EQ(r->Name(), "TDR");
    EXPECT_FALSE(r->NonEvenSpacing);
    // Samples 1/(N·df) apart; zero delay at point N/2 - 9, where the step of a reflection at the
    // reference plane is.
    const double dt = 1 / (c.N * c.df);
    for (int32_t p : {0, std::max(0, c.N / 2 - 9), c.N - 1})
      EXPECT_NEAR(r->FValue(p), (p - (c.N / 2 - 9)) * dt, 1e-9 * dt) << c.n << " point " << p;
    for (int32_t p = 0; p < c.N; ++p) ASSERT_EQ(r->IValue(p), 0);
  }
}

TEST(IQDataTime, AShortAtAKnownDelayStepsAtThatDelay) {
  // 200 points from 0 Hz in 1 MHz steps: N = 2048, samples 1/2.048 GHz ≈ 0.49 ns apart.
  const double dt = 1 / 2.048e9;
  double crossings[2];
  const double delays[2] = {19.53125e-9, 25e-9};
  for (int k = 0; k < 2; ++k) {
    const double tau = delays[k];
    clsIQData d = Sweep(200, 0, 1e6, Delayed(-1, tau));
    const clsIQData before = *d.GetCopy();
    auto r = d.FFT2Time();
    crossings[k] = Crossing(*r, -0.5, 0, 100e-9);
    EXPECT_NEAR(crossings[k], tau, dt) << tau;
    for (int32_t p = 0; p < r->Size(); ++p) {
      const double t = r->FValue(p);
      if (t > -0.45e-6 && t < tau - 10e-9) {
        ASSERT_NEAR(r->IValue(p), 0, 0.06) << tau << " t " << t;
      }
      if (t > tau + 10e-9 && t < 0.45e-6) {
        ASSERT_NEAR(r->IValue(p), -1, 0.06) << tau << " t " << t;
      }
      ASSERT_NEAR(r->QValue(p), 0, 1e-12);
    }
    EXPECT_EQ(d.IValues(), before.IValues());  // the input is untouched
    EXPECT_EQ(d.FValues(), before.FValues());
  }
  EXPECT_NEAR(crossings[1] - crossings[0], delays[1] - delays[0], 0.05 * dt);

  // An open at 10 ns on a sweep that starts above 0 Hz: the step still rises at its delay.
  clsIQData open = Sweep(150, 2e6, 2e6, Delayed(1, 10e-9));
  auto r = open.FFT2Time();
  EXPECT_NEAR(Crossing(*r, 0, 0, 30e-9), 10e-9, 1 / (r->Size() * 2e6));
}

TEST(IQDataTime, StepOfAnIdealReflectionAtTheReferencePlane) {
  auto r = Sweep(100, 1e6, 1e6, [](double) { return C(1, 0); }).FFT2Time();
  ASSERT_EQ(r->Size(), 1024);
  const struct {
    int32_t p;
    double v;
  } points[] = {{500, -0.42}, {502, -0.09}, {503, 0.11}, {504, 0.29}, {512, 0.46}, {1014, 0.0097}, {1023, 0.0097}};
  for (auto c : points) EXPECT_NEAR(r->IValue(c.p), c.v, 0.005) << c.p;
  EXPECT_NEAR(r->IValue(0), 0, 0.01);
  for (int32_t p = 1015; p < 1024; ++p) EXPECT_EQ(r->IValue(p), r->IValue(1015));
  for (int32_t p = 0; p < 1024; ++p) ASSERT_NEAR(r->QValue(p), 0, 1e-12);

  auto dc = Sweep(100, 0, 1e6, [](double) { return C(1, 0); }).FFT2Time();
  EXPECT_NEAR(dc->IValue(0), 0, 0.01);
  EXPECT_NEAR(dc->IValue(1023), 0.998, 0.005);
}

TEST(IQDataTime, GridsItCannotTransform) {
  clsIQData d = Sweep(3, 1e6, 1e6, [](double) { return C(1, 0); });
  const struct {
    const char* what;
    std::vector<double> f;
  } cases[] = {{"no frequencies", {}},
               {"one frequency", {1e6}},
               {"descending", {3e6, 2e6, 1e6}},
               {"all equal", {1e6, 1e6, 1e6}},
               {"below 0 Hz", {-5e6, -4e6, -3e6}},
               {"too far above 0 Hz", {2e9, 2.0001e9}},
               {"not a number", {1e6, NAN}}};
  for (const auto& c : cases) {
    d.SetFValues(c.f);
    EXPECT_EQ(ErrorOf([&] { d.FFT2Time(); }), RtErr::InvalidCall) << c.what;
  }
}

TEST(IQDataTime, AMissingLibraryIsAnErrorAndIsTriedAgain) {
  TempDir empty;
  const clsIQData d = Sweep(4, 1e6, 1e6, [](double) { return C(1, 0); });
  Dafrel::SetLibraryFolder(empty.Path());
  EXPECT_EQ(ErrorOf([&] { d.FFT2Time(); }), RtErr::FileNotFound);
  Dafrel::SetLibraryFolder("");
  EXPECT_EQ(d.FFT2Time()->Size(), 64);
}

}  // namespace
