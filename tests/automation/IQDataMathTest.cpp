// Conversions and arithmetic of the automation's complex array, as tables against formulas
// written out here: decibels and phase, impedance, SWR and loss, averaging, smoothing, roots and
// the two-array operations with their size rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <vector>

#include "automation/axroIQ.h"
#include "automation/axroIQData.h"
#include "platform/Error.h"
#include "tests/support/ErrorOf.h"

namespace {

using Doubles = std::vector<double>;
using cplx = std::complex<double>;
constexpr double kPi = 3.14159265358979;

axroIQData::Ptr Of(const std::vector<cplx>& pts) {
  auto d = axroIQData::New();
  d->SetSize(static_cast<int32_t>(pts.size()));
  for (size_t k = 0; k < pts.size(); ++k) {
    d->SetIValue(static_cast<int32_t>(k), pts[k].real());
    d->SetQValue(static_cast<int32_t>(k), pts[k].imag());
    d->SetPValue(static_cast<int32_t>(k), 1e6 * static_cast<double>(k));
  }
  d->SetName("Source");
  return d;
}

std::vector<cplx> PointsOf(const axroIQData& d) {
  std::vector<cplx> v;
  for (int32_t k = 0; k < d.Size(); ++k) v.emplace_back(d.IValue(k), d.QValue(k));
  return v;
}

// How many doubles lie between a and b: the conversions take their logarithm and arctangent in a
// form of their own, within 2 units in the last place of the C library's log10 and 1 of its atan
// (3 for a phase in degrees).
int64_t Ulps(double a, double b) {
  auto ordered = [](double v) {
    const auto u = std::bit_cast<int64_t>(v);
    return u < 0 ? std::numeric_limits<int64_t>::min() - u : u;
  };
  const int64_t x = ordered(a), y = ordered(b);
  return x > y ? x - y : y - x;
}

// What every operation's result looks like apart from its points.
void ExpectFresh(const axroIQData& r, int32_t size) {
  EXPECT_EQ(r.Name(), "");
  EXPECT_EQ(r.Size(), size);
  EXPECT_EQ(r.PValues(), Doubles(static_cast<size_t>(size), 0.0));
}

// The phase rule, written independently of the code.
double PhaseRule(cplx p) {
  if (p.imag() == 0) return 0;
  if (p.real() == 0) return p.imag() < 0 ? -kPi / 2 : kPi / 2;
  const double a = std::atan(p.imag() / p.real());
  if (p.real() > 0) return a;
  return p.imag() < 0 ? a - kPi : a + kPi;
}

const std::vector<cplx> kSample{{0.5, 0}, {-1, 0}, {-1, 1}, {0, -2}, {0, 0}, {0.3, -0.4}, {-0.2, -0.7}, {2, 2}};

TEST(AutomationIQDataMath, DecibelsAndPhase) {
  auto d = Of(kSample);
  Doubles amp, db, adb, ph;
  d->GetAmpValues(amp);
  d->GetAmpValuesDb(db);
  d->GetAmpPhaseValuesDbDegrees(adb, ph);
  ASSERT_EQ(amp.size(), kSample.size());
  for (size_t k = 0; k < kSample.size(); ++k) {
    const cplx p = kSample[k];
    const double power = p.real() * p.real() + p.imag() * p.imag();
    const double wantDb = power == 0 ? -400 : 10 * std::log10(power);
    EXPECT_EQ(amp[k], std::sqrt(power)) << k;
    EXPECT_LE(Ulps(db[k], wantDb), 2) << k;
    EXPECT_EQ(adb[k], db[k]) << k;
    EXPECT_LE(Ulps(ph[k], PhaseRule(p) * 180 / kPi), 3) << k;
    EXPECT_EQ(d->AmpValue(static_cast<int32_t>(k)), std::sqrt(power)) << k;
    EXPECT_EQ(d->AmpValueDB(static_cast<int32_t>(k)), db[k]) << k;
  }
  // The pinned phases: -1 + j0 → 0, -1 + j1 → 3π/4, 0 - j2 → -π/2, and -400 for the zero point.
  EXPECT_EQ(ph[1], 0);
  EXPECT_NEAR(ph[2], 135, 1e-12);
  EXPECT_EQ(ph[3], -90);
  EXPECT_EQ(db[4], -400);
}

// The array conversion runs two points at a time; each point gets the same bits as the single
// members give it, stays within the bound of the library functions, and an odd count or a bad
// point anywhere changes nothing of that.
TEST(AutomationIQDataMath, ArrayConversionMatchesSinglePoints) {
  std::vector<cplx> pts;
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto next = [&] {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    return static_cast<double>(seed >> 11) * 0x1p-52 - 1.0;  // [-1, 1)
  };
  for (int k = 0; k < 20001; ++k) {
    const double scale = std::ldexp(1.0, static_cast<int>(k % 41) * 12 - 240);  // 2^-240 .. 2^240
    pts.emplace_back(next() * scale, next() * scale);
  }
  // The axes, the origin, the steps between the arctangent's ranges and subnormal squares.
  for (double v : {0.0, -0.0, 0.4375, 0.6875, 1.1875, 2.4375, 1e-160, 1e150})
    for (const cplx& p : {cplx(1, v), cplx(-1, v), cplx(v, 1), cplx(v, -1), cplx(v, v)}) pts.push_back(p);
  auto d = Of(pts);
  Doubles adb, ph, db;
  d->GetAmpPhaseValuesDbDegrees(adb, ph);
  d->GetAmpValuesDb(db);
  ASSERT_EQ(adb.size(), pts.size());
  int64_t worstDb = 0, worstPhase = 0;
  for (size_t k = 0; k < pts.size(); ++k) {
    const cplx p = pts[k];
    const double power = p.real() * p.real() + p.imag() * p.imag();
    const double wantDb = power == 0 && p == cplx(0, 0) ? -400 : 10 * std::log10(power);
    const axroIQ single(p.real(), p.imag());
    ASSERT_EQ(adb[k], db[k]) << k;
    ASSERT_EQ(adb[k], d->AmpValueDB(static_cast<int32_t>(k))) << k;
    ASSERT_EQ(ph[k], single.Phi180()) << k;
    worstDb = std::max(worstDb, Ulps(adb[k], wantDb));
    worstPhase = std::max(worstPhase, Ulps(ph[k], PhaseRule(p) * 180 / kPi));
  }
  EXPECT_LE(worstDb, 2);
  EXPECT_LE(worstPhase, 3);  // 1 in radians, then the two roundings of the degrees
  // One bad point among good ones raises its error, wherever it lies.
  for (size_t at : {size_t{0}, size_t{1}, pts.size() - 1}) {
    auto withBad = Of(pts);
    withBad->SetIValue(static_cast<int32_t>(at), std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(ErrorOf([&] { withBad->GetAmpPhaseValuesDbDegrees(adb, ph); }), RtErr::InvalidCall) << at;
    withBad->SetIValue(static_cast<int32_t>(at), 1e-300);
    withBad->SetQValue(static_cast<int32_t>(at), 1e300);  // Q/I overflows
    EXPECT_EQ(ErrorOf([&] { withBad->GetAmpPhaseValuesDbDegrees(adb, ph); }), RtErr::Overflow) << at;
  }
}

TEST(AutomationIQDataMath, Impedances) {
  const axroIQ zo(50, 0);
  auto d = Of({{0, 0}, {-1, 0}, {1, 0}, {0.2, 0.3}});
  axroIQData::IQArray z{axroIQ::New(9, 9)};
  d->GetZ(z, &zo);
  ASSERT_EQ(z.size(), 4u);
  const cplx want[] = {{50, 0}, {0, 0}, {0, 0}, 50.0 * (1.0 + cplx(0.2, 0.3)) / (1.0 - cplx(0.2, 0.3))};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(z[k]->IVal, want[k].real(), 1e-12) << k;
    EXPECT_NEAR(z[k]->QVal, want[k].imag(), 1e-12) << k;
  }
  // No reference impedance, or no points: the output is emptied and nothing more.
  d->GetZ(z, nullptr);
  EXPECT_TRUE(z.empty());

  axroIQData s;
  s.SetZ({axroIQ::New(50, 0), axroIQ::New(0, 0), axroIQ::New(-50, 0), axroIQ::New(25, 40)}, &zo);
  EXPECT_EQ(s.Size(), 4);
  const cplx g[] = {{0, 0}, {-1, 0}, {0, 0}, (cplx(25, 40) - 50.0) / (cplx(25, 40) + 50.0)};
  for (int32_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(s.IValue(k), g[k].real(), 1e-15) << k;
    EXPECT_NEAR(s.QValue(k), g[k].imag(), 1e-15) << k;
  }
  EXPECT_EQ(s.PValues(), Doubles(4, 0.0));
  s.SetZ({axroIQ::New(10, 0), axroIQ::New(20, 0)}, nullptr);
  EXPECT_EQ(s.Size(), 2);
  EXPECT_EQ(s.IValues(), (Doubles{0, 0}));
  EXPECT_EQ(ErrorOf([&] { s.SetZ({axroIQ::New(10, 0), nullptr}, &zo); }), RtErr::ObjectNotSet);
  EXPECT_NEAR(s.IValue(0), -40.0 / 60.0, 1e-15);
}

TEST(AutomationIQDataMath, StandingWaveRatioAndLoss) {
  auto d = Of({{1, 0}, {0.5, 0}, {0, 0.6}, {1.2, 0}, {0, 0}, {0.3, 0.4}});
  Doubles swr, fl;
  d->GetSWR(swr);
  d->GetFL(fl);
  ASSERT_EQ(swr.size(), 6u);
  const double a5 = std::sqrt(0.3 * 0.3 + 0.4 * 0.4);
  EXPECT_EQ(swr[0], 200);
  EXPECT_EQ(swr[1], 3);
  EXPECT_EQ(swr[2], 1.6 / 0.4);
  EXPECT_EQ(swr[3], 200);
  EXPECT_EQ(swr[4], 1);
  EXPECT_EQ(swr[5], (1 + a5) / (1 - a5));
  EXPECT_EQ(fl[0], 400);  // nothing to repeat yet
  EXPECT_DOUBLE_EQ(fl[1], -10 * std::log10(1 - 0.25));
  EXPECT_DOUBLE_EQ(fl[2], -10 * std::log10(1 - 0.6 * 0.6));
  EXPECT_EQ(fl[3], fl[2]);  // the previous point's value
  EXPECT_EQ(fl[4], 0);
  EXPECT_DOUBLE_EQ(fl[5], -10 * std::log10(1 - a5 * a5));
}

TEST(AutomationIQDataMath, Averaging) {
  auto d = Of({{1, 1}, {2, -2}});
  auto data = Of({{5, 9}, {-2, 2}});
  data->SetPValues({7, 8});
  d->AverageData(data.get(), 4);
  EXPECT_EQ(d->IValues(), (Doubles{(3.0 * 1) / 4 + 5.0 / 4, (3.0 * 2) / 4 + -2.0 / 4}));
  EXPECT_EQ(d->QValues(), (Doubles{(3.0 * 1) / 4 + 9.0 / 4, (3.0 * -2) / 4 + 2.0 / 4}));

  auto three = Of({{1, 1}, {2, 2}, {3, 3}});
  const Doubles before = three->IValues();
  three->AverageData(data.get(), 4);
  EXPECT_EQ(three->IValues(), before);
  three->AverageData(nullptr, 1);
  EXPECT_EQ(three->IValues(), before);

  // Average 1: Data's points and Size, this object's P and name.
  three->AverageData(data.get(), 1);
  EXPECT_EQ(three->Size(), 2);
  EXPECT_EQ(three->IValues(), (Doubles{5, -2}));
  EXPECT_EQ(three->QValues(), (Doubles{9, 2}));
  EXPECT_EQ(three->PValues(), (Doubles{0, 1e6, 2e6}));
  EXPECT_EQ(three->Name(), "Source");
}

TEST(AutomationIQDataMath, Smoothing) {
  const std::vector<cplx> pts{{1, -1}, {3, 0}, {-2, 4}, {0.5, 0.5}};
  auto d = Of(pts);
  for (double f : {0.0, 1.0, 0.3, -0.5}) {
    auto r = d->Smooth(f);
    ExpectFresh(*r, 4);
    cplx a = pts[0];
    for (size_t k = 0; k < pts.size(); ++k) {
      if (k > 0) a = cplx((1 - f) * pts[k].real() + f * a.real(), (1 - f) * pts[k].imag() + f * a.imag());
      EXPECT_EQ(r->IValue(static_cast<int32_t>(k)), a.real()) << f << " " << k;
      EXPECT_EQ(r->QValue(static_cast<int32_t>(k)), a.imag()) << f << " " << k;
    }
  }
  EXPECT_EQ(PointsOf(*d->Smooth(0)), pts);
  EXPECT_EQ(PointsOf(*d->Smooth(1)), std::vector<cplx>(4, pts[0]));
  EXPECT_EQ(axroIQData().Smooth(0.5)->Size(), 0);
}

TEST(AutomationIQDataMath, SquareRoots) {
  auto d = Of({{0, 2}, {-3, -4}, {4, 0}, {0, 0}, {1, -1}});
  auto r = d->SqRoot();
  ExpectFresh(*r, 5);
  const cplx want[] = {{1, 1}, {1, -2}, {2, 0}, {0, 0}, std::sqrt(cplx(1, -1))};
  for (int32_t k = 0; k < 5; ++k) {
    EXPECT_NEAR(r->IValue(k), want[k].real(), 1e-15) << k;
    EXPECT_NEAR(r->QValue(k), want[k].imag(), 1e-15) << k;
  }
  std::string source;
  EXPECT_EQ(ErrorOf([&] { Of({{1, 0}, {-4, 0}})->SqRoot(); }, &source), RtErr::InvalidCall);
  EXPECT_EQ(source, "axroIQData.SqRoot");
}

TEST(AutomationIQDataMath, UnaryResults) {
  auto d = Of({{3, -4}, {-1, 2}});
  const struct {
    const char* name;
    axroIQData::Ptr got;
    std::vector<cplx> want;
  } cases[] = {
      {"Zero", d->Zero(), {{0, 0}, {0, 0}}}, {"One", d->One(), {{1, 0}, {1, 0}}},
      {"OneQ", d->OneQ(), {{0, 1}, {0, 1}}}, {"Two", d->Two(), {{2, 0}, {2, 0}}},
      {"Amp", d->Amp(), {{5, 0}, {std::sqrt(5.0), 0}}}, {"Neg", d->Neg(), {{-3, 4}, {1, -2}}},
  };
  for (const auto& c : cases) {
    ExpectFresh(*c.got, 2);
    EXPECT_EQ(PointsOf(*c.got), c.want) << c.name;
  }
  EXPECT_EQ(d->Name(), "Source");
  EXPECT_EQ(d->PValue(1), 1e6);
}

TEST(AutomationIQDataMath, TwoArrayOperations) {
  const std::vector<cplx> a{{1, 2}, {-3, 0.5}, {0.25, -4}}, b{{2, -1}, {0, 0}, {-1.5, 3}};
  auto x = Of(a), y = Of(b);
  const struct {
    const char* name;
    axroIQData::Ptr got;
    cplx (*op)(cplx, cplx);
  } cases[] = {
      {"Add", x->Add(y.get()), [](cplx p, cplx q) { return p + q; }},
      {"Subtract", x->Subtract(y.get()), [](cplx p, cplx q) { return p - q; }},
      {"Multiply", x->Multiply(y.get()),
       [](cplx p, cplx q) {
         return cplx(p.real() * q.real() - p.imag() * q.imag(), q.real() * p.imag() + q.imag() * p.real());
       }},
      {"Divide", x->Divide(y.get()),
       [](cplx p, cplx q) {
         const double d = q.real() * q.real() + q.imag() * q.imag();
         if (d <= 0) return cplx(0, 0);
         return cplx((p.real() * q.real() + p.imag() * q.imag()) / d, (q.real() * p.imag() - q.imag() * p.real()) / d);
       }},
  };
  for (const auto& c : cases) {
    ExpectFresh(*c.got, 3);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(PointsOf(*c.got)[k], c.op(a[k], b[k])) << c.name << " " << k;
  }
  // Division by a zero point gives 0 + j0 there.
  EXPECT_EQ(PointsOf(*x->Divide(y.get()))[1], cplx(0, 0));
  EXPECT_EQ(PointsOf(*x), a);  // operands unchanged

  // Val's Size decides: a shorter Val gives a shorter result, a longer one fails with 9.
  auto two = Of({{1, 1}, {2, 2}});
  ExpectFresh(*x->Add(two.get()), 2);
  auto five = Of({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
  std::string source;
  EXPECT_EQ(ErrorOf([&] { x->Add(five.get()); }, &source), RtErr::SubscriptOutOfRange);
  EXPECT_EQ(source, "axroIQData.Add");
  EXPECT_EQ(ErrorOf([&] { x->Multiply(nullptr); }), RtErr::ObjectNotSet);
  EXPECT_EQ(ErrorOf([&] { x->VectorAdd(nullptr); }), RtErr::ObjectNotSet);
  // Val whose Q array is short of its Size.
  auto ragged = Of({{1, 1}, {2, 2}});
  ragged->SetIValues({1, 2, 3});
  EXPECT_EQ(ErrorOf([&] { x->Divide(ragged.get()); }), RtErr::SubscriptOutOfRange);
}

TEST(AutomationIQDataMath, VectorAdd) {
  auto one = Of({{1, 0}, {3, 4}});
  auto j = Of({{0, 1}, {-1, 0}});
  auto r = one->VectorAdd(j.get());
  ExpectFresh(*r, 2);
  EXPECT_NEAR(r->IValue(0), 0, 1e-14);
  EXPECT_NEAR(r->QValue(0), std::sqrt(2.0), 1e-15);
  EXPECT_EQ(r->IValue(0), std::cos(kPi / 2) * std::sqrt(2.0));
  // |p| = 5 at phase atan(4/3), |q| = 1 at phase 0 (the negative real axis counts as 0).
  const double m = std::sqrt(1.0 + 25.0), phi = 0 - std::atan(4.0 / 3.0);
  EXPECT_EQ(r->IValue(1), std::cos(phi) * m);
  EXPECT_EQ(r->QValue(1), std::sin(phi) * m);
}

TEST(AutomationIQDataMath, StepsWithoutAFiniteResultRaise) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto big = Of({{1e200, 0}});
  auto small = Of({{1e-150, 0}});
  auto tiny = Of({{1e-200, 0}});
  Doubles out;
  EXPECT_EQ(ErrorOf([&] { big->Multiply(big.get()); }), RtErr::Overflow);
  EXPECT_EQ(ErrorOf([&] { big->GetAmpValues(out); }), RtErr::Overflow);
  EXPECT_EQ(ErrorOf([&] { big->Divide(small.get()); }), RtErr::Overflow);
  // A point too small to square has no logarithm; an exact zero is -400.
  EXPECT_EQ(ErrorOf([&] { tiny->GetAmpValuesDb(out); }), RtErr::InvalidCall);
  EXPECT_EQ(PointsOf(*big->Divide(tiny.get()))[0], cplx(0, 0));  // its square vanishes: a zero divisor
  auto withNan = Of({{nan, 0}});
  EXPECT_EQ(ErrorOf([&] { withNan->Add(withNan.get()); }), RtErr::InvalidCall);
  EXPECT_EQ(ErrorOf([&] { withNan->GetAmpPhaseValuesDbDegrees(out, out); }), RtErr::InvalidCall);
  EXPECT_EQ(ErrorOf([&] { big->Smooth(-1e200); }), 0);  // one point: nothing is smoothed
  EXPECT_EQ(ErrorOf([&] { Of({{1, 0}, {1e300, 0}})->Smooth(-1e10); }), RtErr::Overflow);
  axroIQData d;
  EXPECT_EQ(ErrorOf([&] { d.CreateIQData(-1.7e308, 1.7e308, 0, 0, 3); }), RtErr::Overflow);
  auto avg = Of({{1e308, 0}});
  EXPECT_EQ(ErrorOf([&] { avg->AverageData(avg.get(), 0.5e-300 + 1.0000001); }), 0);
}

}  // namespace
