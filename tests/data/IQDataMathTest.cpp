// Conversions, arithmetic, interpolation, averaging, smoothing and spike removal of the complex
// array, checked against std::complex and values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <string>

#include "data/clsIQData.h"
#include "platform/Error.h"
#include "tests/support/ErrorOf.h"

namespace {

using V = std::vector<double>;
using C = std::complex<double>;

clsIQData FromComplex(const std::vector<C>& pts, const V& f = {}, const std::string& name = "") {
  clsIQData d;
  V i, q;
  for (C c : pts) {
    i.push_back(c.real());
    q.push_back(c.imag());
  }
  d.SetIValues(i);
  d.SetQValues(q);
  d.SetFValues(f);
  d.SetName(name);
  return d;
}

// Reads Size() points back as complex pairs, so operands can be compared exactly before and after
// a call.
std::vector<C> ToComplex(const clsIQData& d) {
  std::vector<C> r;
  for (int32_t k = 0; k < d.Size(); ++k) r.emplace_back(d.IValue(k), d.QValue(k));
  return r;
}

// The size is asserted first so a short result stops before any indexing. The tolerance grows with
// the wanted point: for want 3+4j and tol 1e-15 the allowed error is 1e-15 * (1 + 5) = 6e-15.
void ExpectPoints(const clsIQData& d, const std::vector<C>& want, double tol, const std::string& what) {
  ASSERT_EQ(d.Size(), static_cast<int32_t>(want.size())) << what;
  for (size_t k = 0; k < want.size(); ++k) {
    const double t = tol * (1 + std::abs(want[k]));
    EXPECT_NEAR(d.IValue(static_cast<int32_t>(k)), want[k].real(), t) << what << " point " << k;
    EXPECT_NEAR(d.QValue(static_cast<int32_t>(k)), want[k].imag(), t) << what << " point " << k;
  }
}

// A derived result is expected to carry points only: no frequencies, an empty name and both flags
// false.
void ExpectPointsOnly(const clsIQData& d, const std::string& what) {
  EXPECT_EQ(d.FSize(), 0) << what;
  EXPECT_EQ(d.Name(), "") << what;
  EXPECT_FALSE(d.NonEvenSpacing) << what;
  EXPECT_FALSE(d.InterpolateAmpPhase) << what;
}

// These points cover zero (dB floor), a negative real point and one just above it (phase near
// 180°), a magnitude above 1 (SWR cap), 0.99 (large impedance) and a tiny point.
const std::vector<C> kPoints = {{3, 4},       {0, 0},        {-1, 0},    {-1, 0.001}, {0, -2},      {0.3, -0.4},
                                {-0.5, -0.5}, {1e-3, 2e-3},  {1, 0},     {0.2, 0},    {-0.7, 0.65}, {0.99, 0}};

// ---------------------------------------------------------------- conversions

TEST(IQDataConvert, PointViewsAgreeWithStdComplex) {
  const clsIQData d = FromComplex(kPoints);
  V amp, db, ampDb, phaseDeg, amp2, phaseRad, swr, phaseOnly;
  d.GetAmpValues(amp);
  d.GetAmpValuesDb(db);
  d.GetAmpPhaseValuesDbDegrees(ampDb, phaseDeg);
  d.GetAmpPhaseValues(amp2, phaseRad);
  d.GetPhaseValuesDegrees(phaseOnly);
  d.GetSWR(swr);
  std::vector<clsIQ> z;
  d.GetZ(z, clsIQ(50, 0));
  ASSERT_EQ(z.size(), kPoints.size());
  for (size_t k = 0; k < kPoints.size(); ++k) {
    const C g = kPoints[k];
    const double a = std::abs(g);
    // Zero magnitude is expected at the -400 dB floor, not at minus infinity.
    const double wantDb = a == 0 ? -400 : 20 * std::log10(a);
    const double wantRad = std::arg(g);  // atan2: a negative real number lies at +180°
    const std::string what = "point " + std::to_string(k);
    EXPECT_NEAR(amp[k], a, 1e-15) << what;
    EXPECT_NEAR(amp2[k], a, 1e-15) << what;
    EXPECT_NEAR(db[k], wantDb, 1e-12) << what;
    EXPECT_NEAR(ampDb[k], wantDb, 1e-12) << what;
    EXPECT_NEAR(phaseRad[k], wantRad, 1e-13) << what;
    EXPECT_NEAR(phaseDeg[k], wantRad * 180 / M_PI, 1e-11) << what;
    EXPECT_EQ(phaseOnly[k], phaseDeg[k]) << what;
    // At magnitude 1 or above SWR is capped at 200. For magnitude 0.2 the formula gives 1.2 / 0.8
    // = 1.5, checked on point 9 below.
    EXPECT_NEAR(swr[k], a >= 1 ? 200 : (1 + a) / (1 - a), 1e-12) << what;
    // At G = 1 the impedance is expected as 0 instead of a division by zero. Elsewhere it is Zo(1
    // + G)/(1 - G).
    const C wantZ = g == C(1, 0) ? C(0, 0) : C(50, 0) * (1.0 + g) / (1.0 - g);
    // The tolerance scales with |Z| because near G = 0.99 the impedance is 50 * 1.99 / 0.01 =
    // 9950.
    EXPECT_NEAR(z[k].IVal, wantZ.real(), 1e-11 * (1 + std::abs(wantZ))) << what;
    EXPECT_NEAR(z[k].QVal, wantZ.imag(), 1e-11 * (1 + std::abs(wantZ))) << what;
    EXPECT_NEAR(d.AmpValue(static_cast<int32_t>(k)), a, 1e-15) << what;
    EXPECT_NEAR(d.AmpValueDB(static_cast<int32_t>(k)), wantDb, 1e-12) << what;
  }
  EXPECT_EQ(phaseDeg[2], 180.0);  // -1 + 0j: a short
  // atan2(0.001, -1) lies about 0.057° below 180°, so the angle stays on the positive side of the
  // wrap.
  EXPECT_NEAR(phaseDeg[3], 179.94, 0.01);
  EXPECT_EQ(db[1], -400);
  EXPECT_NEAR(swr[9], 1.5, 1e-15);
}

TEST(IQDataConvert, StandingWaveRatioAndLossUseTheirCaps) {
  // The arrays are preloaded with -1 to show that the call replaces their contents.
  V swr{-1}, fl{-1};
  // Magnitude 0 gives 1, 0.5 gives 1.5 / 0.5 = 3, 1 and 1.2 reach the 200 cap, and 0.99 gives 1.99
  // / 0.01 = 199.
  FromComplex({{0, 0}, {0.5, 0}, {0, -1}, {-1.2, 0}, {0.99, 0}}).GetSWR(swr);
  EXPECT_EQ(swr[0], 1);
  EXPECT_NEAR(swr[1], 3, 1e-15);
  EXPECT_EQ(swr[2], 200);
  EXPECT_EQ(swr[3], 200);
  EXPECT_NEAR(swr[4], 199, 1e-9);

  // For magnitude 0.5 the loss is -10 log10(1 - 0.25), about 1.25. The +1 point is expected at the
  // 400 cap.
  const double lossHalf = -10 * std::log10(0.75);
  FromComplex({{1, 0}, {0, 0.5}, {-1, 0}, {0, -2}}).GetFL(fl);
  ASSERT_EQ(fl.size(), 4u);
  EXPECT_EQ(fl[0], 400);
  EXPECT_NEAR(fl[1], lossHalf, 1e-14);
  EXPECT_NEAR(fl[2], lossHalf, 1e-14);
  EXPECT_NEAR(fl[3], lossHalf, 1e-14);

  // Without points SWR and loss leave the caller's arrays alone; the other views empty them.
  clsIQData empty;
  // Sentinel contents that an empty object must leave in place.
  swr = {7};
  fl = {8};
  V amp{9}, phase{9};
  empty.GetSWR(swr);
  empty.GetFL(fl);
  empty.GetAmpPhaseValues(amp, phase);
  EXPECT_EQ(swr, V{7});
  EXPECT_EQ(fl, V{8});
  EXPECT_TRUE(amp.empty());
  EXPECT_TRUE(phase.empty());
  // GetZ, unlike SWR and loss, is expected to empty the caller's vector when there are no points.
  std::vector<clsIQ> z{clsIQ(1, 1)};
  empty.GetZ(z, clsIQ(50, 0));
  EXPECT_TRUE(z.empty());
  z = {clsIQ(1, 1)};
  // Without a reference impedance GetZ empties the output even when points exist.
  FromComplex({{0.5, 0}}).GetZ(z, std::nullopt);
  EXPECT_TRUE(z.empty());
}

TEST(IQDataConvert, ImpedancesBecomeReflectionsAndBack) {
  clsIQData d;
  // G = (Z - Zo)/(Z + Zo): 100 gives 50/150 = 1/3, and 0 gives -1. For -50 the denominator is zero
  // and the point is expected as 0.
  d.SetZ({clsIQ(100, 0), clsIQ(-50, 0), clsIQ(25, -40), clsIQ(0, 0)}, clsIQ(50, 0));
  const C zo(50, 0);
  ExpectPoints(d, {1.0 / 3, 0, (C(25, -40) - zo) / (C(25, -40) + zo), -1}, 1e-15, "SetZ");
  std::vector<clsIQ> z;
  d.GetZ(z, clsIQ(50, 0));
  EXPECT_NEAR(z[0].IVal, 100, 1e-12);
  EXPECT_NEAR(z[2].IVal, 25, 1e-12);
  EXPECT_NEAR(z[2].QVal, -40, 1e-12);
  EXPECT_EQ(z[3].IVal, 0);

  // Without a reference every point becomes 0, and the size follows the list (3).
  d.SetZ({clsIQ(1, 1), clsIQ(2, 2), clsIQ(3, 3)}, std::nullopt);
  ExpectPoints(d, {0, 0, 0}, 0, "SetZ without Zo");
}

TEST(IQDataConvert, ChangeOfReferenceKeepsOpenAndShort) {
  // Against an independent route through the impedance, away from G = 1 where that route fails.
  const C from(75, 0), to(50, 0), complexTo(50, 10);
  std::vector<C> inner = {{0.3, -0.4}, {-0.5, -0.5}, {0.2, 0}, {-0.7, 0.65}};
  for (C target : {to, complexTo}) {
    // Frequencies and name are given so the test can check that ChangeReference keeps both.
    clsIQData d = FromComplex(inner, {1, 2, 3, 4}, "S11");
    d.ChangeReference(clsIQ(from.real(), from.imag()), clsIQ(target.real(), target.imag()));
    std::vector<C> want;
    for (C g : inner) {
      // The independent route takes each point to Z on the 75 ohm reference, then back to G on the
      // target.
      const C z = from * (1.0 + g) / (1.0 - g);
      want.push_back((z - target) / (z + target));
    }
    ExpectPoints(d, want, 1e-14, "through Z");
    EXPECT_EQ(d.Name(), "S11");
    EXPECT_EQ(d.FSize(), 4);
  }
  // Open, short and match, worked by hand: +1, -1 and (75 - 50)/(75 + 50).
  clsIQData d = FromComplex({{1, 0}, {-1, 0}, {0, 0}});
  // By hand: the open stays +1 and the short stays -1. The match at 75 ohms seen from 50 ohms is
  // (75 - 50)/(75 + 50) = 0.2.
  d.ChangeReference(clsIQ(75, 0), clsIQ(50, 0));
  ExpectPoints(d, {1, -1, 0.2}, 1e-15, "75 to 50");
}

TEST(IQDataConvert, AShortStaysAShortThroughPolarForms) {
  clsIQData d = FromComplex({{-1, 0}, {-0.25, 0}, {0.5, -0.5}});
  V db, deg, amp, rad;
  d.GetAmpPhaseValuesDbDegrees(db, deg);
  d.GetAmpPhaseValues(amp, rad);
  EXPECT_EQ(deg[0], 180);
  clsIQ back;
  // 0 dB at 180° is expected to rebuild -1 + 0j within 1e-14, so the short survives the dB/degree
  // round trip.
  back.AssingPolarDB180(db[0], deg[0]);
  EXPECT_NEAR(back.IVal, -1, 1e-14);
  EXPECT_NEAR(back.QVal, 0, 1e-14);
  clsIQData rebuilt;
  // The size is set before SetAmpPhaseValues, which is expected to reject lists of another length,
  // as checked two lines below with 2 values against 3 points.
  rebuilt.SetSize(3);
  rebuilt.SetAmpPhaseValues(amp, rad);
  ExpectPoints(rebuilt, ToComplex(d), 1e-14, "magnitude and angle round trip");
  EXPECT_EQ(ErrorOf([&] { rebuilt.SetAmpPhaseValues({1, 1}, rad); }), RtErr::SubscriptOutOfRange);
}

TEST(IQDataConvert, SinglePointsRmsAndDeembedding) {
  clsIQData d = FromComplex({{1, 1}, {2, 2}});
  // -20 dB means magnitude 0.1. The test expects the point on the real axis, so the old (1, 1)
  // angle is not kept.
  d.SetAmpValueDB(0, -20);
  EXPECT_NEAR(d.IValue(0), 0.1, 1e-16);
  EXPECT_EQ(d.QValue(0), 0);
  d.SetAmpValue(1, 2);
  EXPECT_TRUE(d.Value(1).IsEqual(clsIQ(2, 0)));
  // Index 2 is one past the two points.
  EXPECT_EQ(ErrorOf([&] { d.AmpValueDB(2); }), RtErr::SubscriptOutOfRange);

  // RMS is the square root of the mean of |p|^2: for {3+4j, 0} that is sqrt((25 + 0) / 2) =
  // sqrt(12.5).
  EXPECT_NEAR(FromComplex({1, 1, 1}).Rms(), 1, 1e-15);
  EXPECT_NEAR(FromComplex({{3, 4}, 0}).Rms(), std::sqrt(12.5), 1e-15);
  // With no points the RMS is expected as 0, not NaN.
  EXPECT_EQ(clsIQData().Rms(), 0);

  const std::vector<C> pts = {{1, 0}, {0.3, -0.7}, {-1, 0}, {0.1, 0.2}};
  const V f = {0, 1e9, 2.5e9, 3.3e9, 99};  // the caller's frequencies; may be longer
  clsIQData e = FromComplex(pts, {1, 2, 3}, "E");
  e.NonEvenSpacing = e.InterpolateAmpPhase = true;
  e.Deembed(0.8, 1.3e-10, f);
  std::vector<C> want;
  // Each point is scaled by 0.8 and turned by 2π f τ, using the frequency list passed in, not the
  // object's own frequencies.
  for (size_t k = 0; k < pts.size(); ++k) want.push_back(pts[k] * std::polar(0.8, 2 * M_PI * f[k] * 1.3e-10));
  ExpectPoints(e, want, 1e-12, "Deembed");
  // Deembed is expected to drop frequencies, name and both flags.
  ExpectPointsOnly(e, "Deembed");

  clsIQData turn = FromComplex({1});
  // 1e-9 s at 1e9 Hz is one full turn, so the 0.5 scale alone remains: 0.5 + 0j.
  turn.Deembed(0.5, 1e-9, {1e9});
  EXPECT_NEAR(turn.IValue(0), 0.5, 1e-12);
  EXPECT_NEAR(turn.QValue(0), 0, 1e-12);
  // Four points against two frequencies is out of range.
  EXPECT_EQ(ErrorOf([&] { e.Deembed(1, 0, {1, 2}); }), RtErr::SubscriptOutOfRange);
}

// ---------------------------------------------------------------- arithmetic

TEST(IQDataArithmetic, PointwiseOperationsAgreeWithStdComplex) {
  // Fixed seeds keep the random operands the same from run to run.
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(-3, 3);
  std::vector<C> a, b;
  for (int k = 0; k < 20; ++k) {
    a.emplace_back(u(rng), u(rng));
    b.emplace_back(u(rng), u(rng));
  }
  // Dividing by this zero point is expected to give 0.
  b[3] = 0;  // division by a zero point gives 0
  // Negative real points sit at 180° and so move the VectorAdd angle. Equal points at index 6 make
  // a Max/Min tie, where both the >= and <= rules pick x.
  a[4] = {-1, 0};
  b[5] = {-2, 0};
  a[6] = b[6];
  // The operands carry different frequencies and names, and the results are expected to keep
  // neither.
  const clsIQData x = FromComplex(a, {1, 2}, "X"), y = FromComplex(b, {3}, "Y");
  struct Case {
    const char* name;
    std::function<clsIQData::Ptr()> run;
    std::function<C(C, C)> want;
  } cases[] = {
      {"Add", [&] { return x.Add(y); }, [](C p, C q) { return p + q; }},
      {"Subtract", [&] { return x.Subtract(y); }, [](C p, C q) { return p - q; }},
      {"Multiply", [&] { return x.Multiply(y); }, [](C p, C q) { return p * q; }},
      {"Divide", [&] { return x.Divide(y); }, [](C p, C q) { return q == C(0) ? C(0) : p / q; }},
      {"OrthoAdd", [&] { return x.OrthoAdd(y); }, [](C p, C q) { return C(std::abs(p), std::abs(q)); }},
      {"VectorAdd", [&] { return x.VectorAdd(y); },
       [](C p, C q) { return std::polar(std::hypot(std::abs(p), std::abs(q)), std::arg(q) - std::arg(p)); }},
      {"Max", [&] { return x.Max(y); }, [](C p, C q) { return std::norm(p) >= std::norm(q) ? p : q; }},
      {"Min", [&] { return x.Min(y); }, [](C p, C q) { return std::norm(p) <= std::norm(q) ? p : q; }},
  };
  for (const Case& c : cases) {
    auto r = c.run();
    ASSERT_TRUE(r) << c.name;
    std::vector<C> want;
    for (size_t k = 0; k < a.size(); ++k) want.push_back(c.want(a[k], b[k]));
    ExpectPoints(*r, want, 1e-13, c.name);
    ExpectPointsOnly(*r, c.name);
  }
  // Exact equality: the operations are const and must not touch either operand.
  EXPECT_EQ(ToComplex(x), a);  // operands unchanged
  EXPECT_EQ(ToComplex(y), b);
  EXPECT_EQ(x.Name(), "X");
}

TEST(IQDataArithmetic, UnaryMapsAndConstants) {
  // The -4 point has a +0 imaginary part, so std::sqrt gives +2j. The -0.5 - 0.001j point lies
  // just below the branch cut, so its root has a negative imaginary part. Matching std::sqrt fixes
  // which side of the cut is taken.
  const std::vector<C> pts = {{0, 2}, {3, -4}, {4, 0}, {-4, 0}, {-3, 4}, {0, 0}, {-0.5, -1e-3}};
  clsIQData x = FromComplex(pts, {1}, "X");
  struct Case {
    const char* name;
    clsIQData::Ptr r;
    std::function<C(C)> want;
  } cases[] = {
      {"Zero", x.Zero(), [](C) { return C(0); }},
      {"One", x.One(), [](C) { return C(1); }},
      {"OneQ", x.OneQ(), [](C) { return C(0, 1); }},
      {"Two", x.Two(), [](C) { return C(2); }},
      {"Amp", x.Amp(), [](C p) { return C(std::abs(p)); }},
      {"Neg", x.Neg(), [](C p) { return -p; }},
      {"Conjugate", x.Conjugate(), [](C p) { return std::conj(p); }},
      {"SqRoot", x.SqRoot(), [](C p) { return std::sqrt(p); }},
  };
  for (const Case& c : cases) {
    std::vector<C> want;
    for (C p : pts) want.push_back(c.want(p));
    ExpectPoints(*c.r, want, 1e-12, c.name);
    ExpectPointsOnly(*c.r, c.name);
  }
  // (1 + j)^2 = 2j and (2 - j)^2 = 4 - 4j - 1 = 3 - 4j.
  ExpectPoints(*FromComplex({{0, 2}, {3, -4}}).SqRoot(), {{1, 1}, {2, -1}}, 1e-15, "SqRoot by hand");
  // The constants follow the operand's size, so an empty operand gives an empty result.
  EXPECT_EQ(clsIQData().One()->Size(), 0);
  EXPECT_EQ(clsIQData().Neg()->Size(), 0);
}

TEST(IQDataArithmetic, TheOperandDecidesTheLength) {
  const clsIQData five = FromComplex({1, 2, 3, 4, 5}), three = FromComplex({10, 20, 30});
  // The result takes the argument's length (3). The receiver must have at least that many points,
  // or the call fails, as the next two lines show.
  ExpectPoints(*five.Add(three), {11, 22, 33}, 0, "5 + 3");
  EXPECT_EQ(ErrorOf([&] { three.Add(five); }), RtErr::SubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { three.Divide(five); }), RtErr::SubscriptOutOfRange);
  // Hand-worked cases
  ExpectPoints(*FromComplex({{1, 1}}).Divide(FromComplex({{1, -1}})), {{0, 1}}, 1e-15, "(1+j)/(1-j)");
  // |1| = |j|, so Max and Min both keep the receiver's point on a tie.
  ExpectPoints(*FromComplex({1}).Max(FromComplex({{0, 1}})), {1}, 0, "Max tie");
  ExpectPoints(*FromComplex({1}).Min(FromComplex({{0, 1}})), {1}, 0, "Min tie");
  // |3 + 4j| = 5 and |-2| = 2 give 5 + 2j.
  ExpectPoints(*FromComplex({{3, 4}}).OrthoAdd(FromComplex({-2})), {{5, 2}}, 0, "OrthoAdd");
  // A negative real point is at 180°: π/2 - π puts the sum at -90°.
  ExpectPoints(*FromComplex({-1}).VectorAdd(FromComplex({{0, 1}})), {{0, -std::sqrt(2.0)}}, 1e-14, "VectorAdd");
}

TEST(IQDataArithmetic, FillOperations) {
  clsIQData d = FromComplex({{5, 5}}, {7, 8}, "Keep");
  // InitOneData replaces the points but keeps the frequencies and the name.
  d.InitOneData(3);
  ExpectPoints(d, {1, 1, 1}, 0, "InitOneData");
  EXPECT_EQ(d.FSize(), 2);
  EXPECT_EQ(d.Name(), "Keep");
  // Three frequencies from 1000 to 2000 step by (2000 - 1000) / 2 = 500. Every point gets (0.5,
  // -0.5).
  d.InitNullData(1000, 2000, 0.5, -0.5, 3);
  EXPECT_EQ(d.FValues(), (V{1000, 1500, 2000}));
  ExpectPoints(d, {{0.5, -0.5}, {0.5, -0.5}, {0.5, -0.5}}, 0, "InitNullData");
  d.InitNullData(0, 1, 0, 0, 3);
  // From 0 to 1 in three frequencies the middle 0.5 is expected as 0, so the frequencies come out
  // rounded to whole numbers, half to even.
  EXPECT_EQ(d.FValues(), (V{0, 0, 1}));  // 0.5 Hz rounds to even
}

// ---------------------------------------------------------------- interpolation

clsIQData Ramp(const V& f, const V& i) {
  // Real-only points with the name "Src", so the name suffixes of the results can be checked.
  clsIQData d;
  d.SetIValues(i);
  d.SetQValues(V(i.size(), 0));
  d.SetFValues(f);
  d.SetName("Src");
  return d;
}

TEST(IQDataInterpolation, ResamplesOntoFinerCoarserAndShiftedGrids) {
  // A linear function of frequency comes back exactly on any grid inside the source's range.
  auto line = [](double f) { return C(2 * f - 3, -0.5 * f); };
  clsIQData src;
  // 101 points from 1 MHz to 101 MHz give a 1 MHz step.
  src.SetSize(101);
  src.CreateFData(1e6, 101e6);
  for (int32_t k = 0; k < 101; ++k) src.SetValue(k, clsIQ(line(src.FValue(k)).real(), line(src.FValue(k)).imag()));
  src.SetName("S");
  src.InterpolateAmpPhase = false;
  struct Case {
    const char* what;
    double start, stop, steps;
  } cases[] = {{"finer", 1e6, 101e6, 1000}, {"coarser", 1e6, 101e6, 10}, {"shifted", 1.37e6, 90.37e6, 89},
               {"one point", 50.5e6, 50.5e6, 0}};
  for (const Case& c : cases) {
    auto r = src.GetInterpolation(c.start, c.stop, c.steps);
    ASSERT_TRUE(r) << c.what;
    ASSERT_EQ(r->Size(), static_cast<int32_t>(c.steps) + 1) << c.what;
    ASSERT_EQ(r->FSize(), r->Size()) << c.what;
    EXPECT_EQ(r->Name(), "S-IP");
    EXPECT_EQ(r->FLower(), c.start);
    for (int32_t k = 0; k < r->Size(); ++k) {
      const C want = line(r->FValue(k));
      EXPECT_NEAR(r->IValue(k), want.real(), 1e-6 * std::abs(want.real()) + 1e-3) << c.what << " " << k;
      EXPECT_NEAR(r->QValue(k), want.imag(), 1e-6 * std::abs(want.imag()) + 1e-3) << c.what << " " << k;
    }
  }
  // Outside the source range the end points hold; no extrapolation.
  auto out = src.GetInterpolation(-50e6, 200e6, 2);
  ExpectPoints(*out, {line(1e6), line(75e6), line(101e6)}, 1e-6, "beyond both ends");
}

TEST(IQDataInterpolation, HandWorkedPositions) {
  // The values follow I = 10(f - 1) on frequencies 1 to 4.
  clsIQData d = Ramp({1, 2, 3, 4}, {0, 10, 20, 30});
  // 1.5, 2.5 and 3.5 map to 5, 15 and 25.
  auto r = d.GetInterpolation(1.5, 3.5, 2);
  ExpectPoints(*r, {5, 15, 25}, 1e-14, "range");
  EXPECT_EQ(r->FValues(), (V{1.5, 2.5, 3.5}));
  // With zero steps the stop frequency is ignored.
  r = d.GetInterpolation(1.5, 9, 0);
  ExpectPoints(*r, {5}, 1e-14, "no steps");
  EXPECT_EQ(r->FValues(), (V{1.5}));
  // 0 clamps to the first point, 1.25 gives 2.5, and 4 and 7 give the last point. The list becomes
  // the result's frequencies, and the result is not marked uneven.
  r = d.GetInterpolationByFrequencyList({0, 1.25, 4, 7});
  ExpectPoints(*r, {0, 2.5, 30, 30}, 1e-14, "list");
  EXPECT_EQ(r->FValues(), (V{0, 1.25, 4, 7}));
  EXPECT_FALSE(r->NonEvenSpacing);

  int32_t steps = 99;
  // Explicit fractional indexes are used as given, and steps is replaced by their count less one
  // (6). The test expects -0.5 to give -5, while -1 and -3 give the first point and 8 gives the
  // last.
  r = d.GetInterpolationByIndex(0, 0, steps, V{-0.5, -1, -3, 1.5, 2.999, 3, 8});
  EXPECT_EQ(steps, 6);
  // This route appends "-Interpolated" where the range form appends "-IP".
  EXPECT_EQ(r->Name(), "Src-Interpolated");
  ExpectPoints(*r, {-5, 0, 0, 15, 29.99, 30, 30}, 1e-12, "positions");

  clsIQData one = Ramp({5}, {7});
  steps = 2;
  // A single point is returned at every position: steps 2 gives three copies.
  ExpectPoints(*one.GetInterpolationByIndex(-3, 4, steps), {7, 7, 7}, 0, "one point");
  // A single frequency, or none, yields nullptr instead of a result.
  EXPECT_EQ(one.GetInterpolation(1, 2, 1), nullptr);  // a single frequency
  EXPECT_EQ(clsIQData().GetInterpolation(1, 2, 1), nullptr);
}

TEST(IQDataInterpolation, SearchedIndexOnUnevenAndDescendingSources) {
  clsIQData d;
  struct Case {
    const char* what;
    V source;
    bool uneven;
    double start, stop, steps;
    std::optional<V> list;
    V positions;
  } cases[] = {
      {"uneven ascending", {1, 2, 4}, true, 1, 3, 4, {}, {0, 0.5, 1, 1.25, 1.5}},
      {"uneven descending", {4, 2, 1}, true, 3, 1, 4, {}, {0.5, 0.75, 1, 1.5, 2}},
      {"list on descending", {4, 2, 1}, false, 0, 0, 0, V{3, 1.5}, {0.5, 1.5}},
      {"list out of order", {4, 2, 1}, false, 0, 0, 0, V{1.5, 3}, {1.5, 0}},
      {"descending list on ascending", {1, 2, 4, 8}, false, 0, 0, 0, V{6, 3, 1.5, 1, 0.5}, {2.5, 1.75, 1.375, 0, 0}},
      {"uneven fractional steps", {0, 10}, true, 0, 10, 2.5, {}, {0, 0.4, 0.8}},
  };
  for (const Case& c : cases) {
    d.NonEvenSpacing = c.uneven;
    double startIndex = -9, stopIndex = -9;
    int32_t indexSteps = -9;
    std::optional<V> index;
    ASSERT_TRUE(d.BuildInterpolationIndex(startIndex, stopIndex, indexSteps, index, c.start, c.stop, c.steps,
                                          c.source, c.list))
        << c.what;
    ASSERT_TRUE(index) << c.what;
    ASSERT_EQ(index->size(), c.positions.size()) << c.what;
    for (size_t k = 0; k < c.positions.size(); ++k) EXPECT_NEAR((*index)[k], c.positions[k], 1e-15) << c.what << k;
    // The list form leaves the start index untouched.
    EXPECT_EQ(startIndex, -9) << c.what;
  }
  // The even form computes positions from the ends; a one-value source leaves everything alone.
  d.NonEvenSpacing = false;
  double startIndex = 0, stopIndex = 0;
  int32_t indexSteps = 0;
  std::optional<V> index;
  // Even spacing: (150 - 100) / 100 = 0.5 and (250 - 100) / 100 = 1.5. The steps are copied and no
  // list is built.
  ASSERT_TRUE(d.BuildInterpolationIndex(startIndex, stopIndex, indexSteps, index, 150, 250, 4, {100, 200, 300}));
  EXPECT_EQ(startIndex, 0.5);
  EXPECT_EQ(stopIndex, 1.5);
  EXPECT_EQ(indexSteps, 4);
  EXPECT_FALSE(index);
  startIndex = 7;
  // A one-value source returns false and leaves the outputs as they were.
  EXPECT_FALSE(d.BuildInterpolationIndex(startIndex, stopIndex, indexSteps, index, 1, 2, 1, {100}));
  EXPECT_EQ(startIndex, 7);

  clsIQData uneven = Ramp({1, 2, 4}, {0, 10, 30});
  uneven.NonEvenSpacing = true;
  auto r = uneven.GetInterpolation(1, 3, 4);
  // 2.5 lies a quarter of the way from 2 to 4, so I = 10 + 0.25 * 20 = 15. At 3 the value is 20.
  ExpectPoints(*r, {0, 5, 10, 15, 20}, 1e-14, "uneven resampling");
  EXPECT_EQ(r->FValues(), (V{1, 1.5, 2, 2.5, 3}));
}

TEST(IQDataInterpolation, MagnitudeAndPhaseTakeTheShorterArc) {
  auto polar = [](double m, double deg) { return std::polar(m, deg * M_PI / 180); };
  clsIQData d = FromComplex({polar(1, 170), polar(3, -170), -1.0, {-2, 0}, polar(1, 10), polar(1, -80)});
  d.InterpolateAmpPhase = true;
  int32_t steps = 0;
  auto r = d.GetInterpolationByIndex(0, 0, steps, V{0.5, 0.25, 2.5, 3.5, 4.5});
  // 170° and -170° are 20° apart through 180°, so position 0.5 gives magnitude 2 at 180° and 0.25
  // gives 1.5 at 175°. From -2 (180°) to 1 at 10° the halfway point is magnitude 1.5 at 95°. From
  // 10° to -80° it is -35°.
  ExpectPoints(*r, {polar(2, 180), polar(1.5, 175), {-1.5, 0}, polar(1.5, 95), polar(1, -35)}, 1e-12, "arcs");
  d.SetFValues({1, 2, 3, 4, 5, 6});
  auto ip = d.GetInterpolation(3, 4, 2);
  // The resampled result keeps InterpolateAmpPhase, and the short-to-short span stays on the real
  // axis.
  EXPECT_TRUE(ip->InterpolateAmpPhase);
  ExpectPoints(*ip, {-1.0, {-1.5, 0}, {-2, 0}}, 1e-14, "a short stays on the real axis");
}

TEST(IQDataInterpolation, SingleValueAtAnyFrequency) {
  // Only the first three points pair with the three frequencies. 5 clamps to 1, 15 gives 1.5 and
  // 1e9 clamps to 3.
  clsIQData d = Ramp({10, 20, 30}, {1, 2, 3, 4, 5});  // more points than frequencies
  struct Case {
    double f, want;
  } cases[] = {{5, 1}, {10, 1}, {15, 1.5}, {29, 2.9}, {30, 3}, {1e9, 3}};
  for (auto c : cases) {
    auto v = d.GetInterpolationValue(c.f);
    ASSERT_TRUE(v) << c.f;
    EXPECT_NEAR(v->IVal, c.want, 1e-14) << c.f;
  }
  clsIQData same = Ramp({10, 20, 30}, {1, 2, 3});
  EXPECT_NEAR(same.GetInterpolationValue(25)->IVal, 2.5, 1e-14);
  // Fewer points than frequencies, or no frequencies, give an empty optional. A single frequency
  // gives its point at any frequency.
  EXPECT_FALSE(Ramp({10, 20, 30}, {1, 2}).GetInterpolationValue(15));  // fewer points than frequencies
  EXPECT_FALSE(Ramp({}, {1, 2}).GetInterpolationValue(15));
  EXPECT_EQ(Ramp({10}, {4, 5}).GetInterpolationValue(15)->IVal, 4);
}

TEST(IQDataInterpolation, Errors) {
  // A repeated frequency is expected to end in DivisionByZero.
  EXPECT_EQ(ErrorOf([] { Ramp({5, 6, 5}, {1, 2, 3}).GetInterpolation(1, 2, 1); }), RtErr::DivisionByZero);
  int32_t steps = -1;
  EXPECT_EQ(ErrorOf([&] { Ramp({1, 2}, {1, 2}).GetInterpolationByIndex(0, 1, steps); }), RtErr::SubscriptOutOfRange);
  steps = 1;
  EXPECT_EQ(ErrorOf([&] { clsIQData().GetInterpolationByIndex(0, 1, steps); }), RtErr::SubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { Ramp({1, 2}, {1, 2}).GetInterpolation(1, 2, -3); }), RtErr::SubscriptOutOfRange);
  // A NaN frequency is expected to end in Overflow.
  EXPECT_EQ(ErrorOf([&] { Ramp({1, NAN}, {1, 2}).GetInterpolation(1, 2, 1); }), RtErr::Overflow);
}

// ---------------------------------------------------------------- averaging, smoothing, spikes

TEST(IQDataFilters, RunningAverage) {
  clsIQData d = FromComplex({1}, {100}, "Avg");
  const clsIQData next = FromComplex({{5, 1}});
  // Each call moves the average 1/n of the way: 1 + ((5 + j) - 1) / 4 = 2 + 0.25j.
  d.AverageData(&next, 4);
  ExpectPoints(d, {{2, 0.25}}, 1e-15, "weight 1/4");
  // A null input leaves the points unchanged.
  d.AverageData(nullptr, 4);
  ExpectPoints(d, {{2, 0.25}}, 0, "none");
  // Weight 1 replaces the points outright.
  d.AverageData(&next, 1);
  ExpectPoints(d, {{5, 1}}, 0, "weight 1");
  EXPECT_EQ(d.FValues(), V{100});
  EXPECT_EQ(d.Name(), "Avg");
  clsIQData five = FromComplex({1, 1, 1, 1, 1});
  const clsIQData three = FromComplex({7, 8, 9});
  // A shorter input with factor 10 keeps 5 points. Factor 0.5 copies the input, so the size
  // becomes 3.
  five.AverageData(&three, 10);
  EXPECT_EQ(five.Size(), 5);
  five.AverageData(&three, 0.5);
  ExpectPoints(five, {7, 8, 9}, 0, "copy");
}

// The smoothing rule written out directly: weights (1 - 1/f)^|k - i| over i ± ⌊f/2⌋, the weight
// sum over the whole window, the sign of the point's own part.
std::vector<C> SmoothByHand(const std::vector<C>& x, double factor) {
  // h is the half-width floor(f/2). The weight sum s counts window positions past either end,
  // which pulls the end points toward zero.
  const int n = static_cast<int>(x.size()), h = static_cast<int>(std::floor(factor / 2));
  std::vector<C> r;
  for (int i = 0; i < n; ++i) {
    double s = 0, a = 0, b = 0;
    for (int k = i - h; k <= i + h; ++k) {
      const double w = std::pow(1 - 1 / factor, std::abs(k - i));
      s += w;
      if (k >= 0 && k < n) {
        a += w * x[k].real() * x[k].real();
        b += w * x[k].imag() * x[k].imag();
      }
    }
    // Square root of the weighted mean of squares, per component, with the sign of the point's own
    // component.
    r.emplace_back(std::copysign(std::sqrt(a / s), x[i].real()), std::copysign(std::sqrt(b / s), x[i].imag()));
  }
  return r;
}

TEST(IQDataFilters, SmoothingKeepsTheSigns) {
  const std::vector<C> pts = {{-3, 4}, {2, -1}, {-0.5, -0.5}};
  const clsIQData d = FromComplex(pts, {1, 2, 3}, "S");
  // Factors 0, 1 and 1.5 leave the points as they are.
  ExpectPoints(*d.Smooth(0), pts, 0, "factor 0");
  ExpectPoints(*d.Smooth(1), pts, 0, "factor 1");
  ExpectPoints(*d.Smooth(1.5), pts, 0, "factor 1.5");
  ExpectPointsOnly(*d.Smooth(1.5), "Smooth");

  // With factor 4, h = 2 and the weights are 1, 0.75 and 0.5625, summing to 3.625 over the window.
  // At the edge only 1 + 0.75 + 0.5625 = 2.3125 is inside. One point in, 3.0625 is inside. The
  // middle point has the whole window, so it stays 1.
  const double edge = std::sqrt(2.3125 / 3.625);
  const double next = std::sqrt(3.0625 / 3.625);
  ExpectPoints(*FromComplex(std::vector<C>(5, {1, 1})).Smooth(4),
               {{edge, edge}, {next, next}, {1, 1}, {next, next}, {edge, edge}}, 1e-15, "five ones");
  auto r = FromComplex(std::vector<C>(5, {-1, 1})).Smooth(4);
  EXPECT_NEAR(r->IValue(0), -edge, 1e-15);
  EXPECT_NEAR(r->QValue(0), edge, 1e-15);
  EXPECT_NEAR(r->IValue(2), -1, 1e-15);

  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<C> noisy;
  for (int k = 0; k < 40; ++k) noisy.emplace_back(u(rng), u(rng));
  // 12.5 gives h = 6 with a non-integer factor. 100 makes the window wider than the 40 points.
  for (double factor : {2.0, 7.0, 12.5, 100.0}) {
    ExpectPoints(*FromComplex(noisy).Smooth(factor), SmoothByHand(noisy, factor), 1e-13,
                 "factor " + std::to_string(factor));
  }
  // A negative factor is out of range. An empty object yields an empty result.
  EXPECT_EQ(ErrorOf([&] { d.Smooth(-1); }), RtErr::SubscriptOutOfRange);
  EXPECT_EQ(clsIQData().Smooth(3)->Size(), 0);
}

TEST(IQDataFilters, SpikeRemoval) {
  // n points of 1 + 0j.
  auto flat = [](int n) { return std::vector<C>(static_cast<size_t>(n), 1.0); };
  struct Case {
    const char* what;
    std::vector<C> in;
    double factor;
    std::vector<std::pair<int, C>> changes;  // points that differ from the input afterwards
  };
  std::vector<C> spike = flat(401), zeroStart = flat(120), step = flat(401), few = flat(99), dip = flat(401);
  // The expectations below show a lone tenfold spike and a lone zero restored to 1. A leading zero
  // and a step are followed by points that halve the gap: 0.5, then 0.75 and 1.5, 1.75, 1.875.
  // Fewer than 100 points, factor 0 or factor 101 leave the data alone.
  spike[200] = 10;
  zeroStart[0] = 0;
  for (int k = 101; k < 401; ++k) step[k] = 2;
  few[50] = 100;
  dip[300] = 0;
  const Case cases[] = {
      {"one spike", spike, 1, {{200, 1}}},
      {"zero at the start", zeroStart, 1, {{1, 0.5}, {2, 0.75}}},
      {"a step is smeared", step, 1, {{101, 1.5}, {102, 1.75}, {103, 1.875}}},
      {"fewer than 100 points", few, 5, {}},
      {"off", spike, 0, {}},
      {"negative factor still filters", spike, -3, {{200, 1}}},
      {"zero point", dip, 1, {{300, 1}}},
      {"high threshold keeps the spike", spike, 101, {}},
  };
  for (const Case& c : cases) {
    clsIQData d = FromComplex(c.in);
    d.RemoveSpikes(c.factor);
    std::vector<C> want = c.in;
    for (auto [k, v] : c.changes) want[static_cast<size_t>(k)] = v;
    ExpectPoints(d, want, 1e-15, c.what);
  }
}

}  // namespace
