// The transform library called directly, as linked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "fft/Dafrel.h"
#include "tests/fft/LiteralFft.h"

namespace {

using Complex = std::complex<double>;

struct Signal {
  std::vector<double> re, im;
  explicit Signal(int32_t n) : re(static_cast<size_t>(n)), im(static_cast<size_t>(n)) {}
  Complex At(int32_t k) const { return {re[static_cast<size_t>(k)], im[static_cast<size_t>(k)]}; }
  bool operator==(const Signal&) const = default;
};

Signal Random(int32_t n, uint32_t seed, double scale = 1.0) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Signal s(n);
  for (int32_t k = 0; k < n; ++k) {
    s.re[static_cast<size_t>(k)] = u(gen) * scale;
    s.im[static_cast<size_t>(k)] = u(gen) * scale;
  }
  return s;
}

bool SameBits(const Signal& a, const Signal& b) {
  return a.re.size() == b.re.size() &&
         std::memcmp(a.re.data(), b.re.data(), a.re.size() * sizeof(double)) == 0 &&
         std::memcmp(a.im.data(), b.im.data(), a.im.size() * sizeof(double)) == 0;
}

Signal Impulse(int32_t n, int32_t at) {
  Signal s(n);
  s.re[static_cast<size_t>(at)] = 1.0;
  return s;
}

// Plain DFT with the given exponent sign, scaled by 1/N when asked.
std::vector<Complex> Dft(const Signal& x, int sign, bool scaled) {
  const auto n = static_cast<int64_t>(x.re.size());
  std::vector<Complex> w(static_cast<size_t>(n));
  for (int64_t j = 0; j < n; ++j)
    w[static_cast<size_t>(j)] = std::polar(1.0, sign * 2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(n));
  std::vector<Complex> out(static_cast<size_t>(n));
  for (int64_t k = 0; k < n; ++k) {
    Complex sum = 0.0;
    for (int64_t m = 0; m < n; ++m) sum += x.At(static_cast<int32_t>(m)) * w[static_cast<size_t>((m * k) % n)];
    out[static_cast<size_t>(k)] = scaled ? sum / static_cast<double>(n) : sum;
  }
  return out;
}

double Rms(const std::vector<Complex>& v) {
  double sum = 0;
  for (const Complex& c : v) sum += std::norm(c);
  return std::sqrt(sum / static_cast<double>(v.size()));
}

TEST(FftInit, ResultsBySize) {
  struct Case { int32_t n, result; } cases[] = {
      {1024, 512}, {32768, 16384}, {100, 32}, {8, 4}, {4, 2}, {3, 1}, {2, 1},
      {1, 0},      {0, 0},         {-5, 0},   {40000, 40000}, {32769, 32769}};
  for (const Case& c : cases) EXPECT_EQ(FFTInit(c.n), c.result) << "N = " << c.n;
}

TEST(FftTransform, SizesOtherThanTheInitialisedOneLeaveTheArraysAlone) {
  const Signal input = Random(1024, 1);
  Signal x = input;
  ASSERT_EQ(FFTInit(1024), 512);
  EXPECT_EQ(FFT2Time(512, x.re.data(), x.im.data()), 512);
  EXPECT_EQ(FFT2Freq(2048, x.re.data(), x.im.data()), 2048);
  EXPECT_EQ(x, input);

  // A refused size keeps the initialised one.
  EXPECT_EQ(FFTInit(40000), 40000);
  EXPECT_EQ(FFT2Time(40000, x.re.data(), x.im.data()), 40000);
  EXPECT_EQ(x, input);
  EXPECT_EQ(FFT2Time(1024, x.re.data(), x.im.data()), 1);
  EXPECT_NE(x, input);
}

TEST(FftTransform, SizesThatAreNoPowerOfTwoFromFourAreRefused) {
  // Arrays of exactly N elements: a stage reaching past them would show under the sanitiser.
  for (int32_t n : {1, 2, 3, 5, 6, 12, 100, 1000, 32767, -4}) {
    FFTInit(n);
    const int32_t len = n > 0 ? n : 1;
    const Signal input = Random(len, 2);
    Signal x = input;
    EXPECT_EQ(FFT2Freq(n, x.re.data(), x.im.data()), n) << "N = " << n;
    EXPECT_EQ(FFT2Time(n, x.re.data(), x.im.data()), n) << "N = " << n;
    EXPECT_EQ(x, input) << "N = " << n;
  }
  FFTInit(0);
  Signal x = Random(1, 3);
  const Signal input = x;
  EXPECT_EQ(FFT2Time(0, x.re.data(), x.im.data()), 0);
  EXPECT_EQ(FFT2Freq(0, x.re.data(), x.im.data()), 0);
  EXPECT_EQ(x, input);
}

TEST(FftTransform, ImpulsesOfSizeEightGiveTheQ15Twiddles) {
  ASSERT_EQ(FFTInit(8), 4);
  const double q = 23170.0 / 32768.0;

  Signal x = Impulse(8, 0);
  ASSERT_EQ(FFT2Freq(8, x.re.data(), x.im.data()), 1);
  for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(x.At(k), Complex(1, 0)) << "k = " << k;

  // e^(+j*2*pi*k/8), exactly at the table's values (cosine and sine entry 4096 = 23170).
  x = Impulse(8, 1);
  ASSERT_EQ(FFT2Freq(8, x.re.data(), x.im.data()), 1);
  const Complex expected[8] = {{1, 0}, {q, q}, {0, 1}, {-q, q}, {-1, 0}, {-q, -q}, {0, -1}, {q, -q}};
  for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(x.At(k), expected[k]) << "k = " << k;
  EXPECT_NEAR(x.re[1], 0.707092, 1e-6);

  // Entry 8192 (a quarter turn) is exactly 0 and 32768: X[k] = j^k.
  x = Impulse(8, 2);
  ASSERT_EQ(FFT2Freq(8, x.re.data(), x.im.data()), 1);
  const Complex quarter[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(x.At(k), quarter[k % 4]) << "k = " << k;

  // Towards time: a flat spectrum is an impulse at 0, the 1/N included.
  x = Signal(8);
  for (double& v : x.re) v = 1.0;
  ASSERT_EQ(FFT2Time(8, x.re.data(), x.im.data()), 1);
  for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(x.At(k), Complex(k == 0 ? 1 : 0, 0)) << "k = " << k;
}

TEST(FftTransform, MatchesAPlainDftWithinTheTablePrecision) {
  for (int32_t n = 4; n <= 4096; n *= 2) {
    const Signal input = Random(n, static_cast<uint32_t>(n));
    ASSERT_EQ(FFTInit(n), n / 2);
    // Truncated Q15 twiddles: errors of a few 1e-4 of the signal, growing with N. Size 4 uses no
    // table entry and is exact but for rounding.
    const double tolerance = n == 4 ? 1e-15 : 6e-4;
    for (int sign : {+1, -1}) {
      Signal x = input;
      ASSERT_EQ(sign > 0 ? FFT2Freq(n, x.re.data(), x.im.data()) : FFT2Time(n, x.re.data(), x.im.data()), 1);
      const std::vector<Complex> want = Dft(input, sign, sign < 0);
      const double rms = Rms(want);
      double worst = 0;
      for (int32_t k = 0; k < n; ++k) worst = std::max(worst, std::abs(x.At(k) - want[static_cast<size_t>(k)]));
      EXPECT_LT(worst / rms, tolerance) << "N = " << n << ", sign " << sign;
    }
  }
}

TEST(FftTransform, RoundTripReturnsTheInput) {
  for (int32_t n : {64, 32768}) {
    const Signal input = Random(n, 7);
    Signal x = input;
    ASSERT_EQ(FFTInit(n), n / 2);
    ASSERT_EQ(FFT2Freq(n, x.re.data(), x.im.data()), 1);
    ASSERT_EQ(FFT2Time(n, x.re.data(), x.im.data()), 1);
    double worst = 0;
    for (int32_t k = 0; k < n; ++k) worst = std::max(worst, std::abs(x.At(k) - input.At(k)));
    // Inputs up to 1 in each part; each truncated twiddle shrinks by up to 4e-5, on both ways.
    EXPECT_LT(worst, n == 64 ? 3e-4 : 1e-3) << "N = " << n;
  }
}

TEST(FftReference, TablesAndBitReversalAsDefined) {
  LiteralFft ref;
  ASSERT_EQ(ref.Init(8), 4);
  const int16_t order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(ref.Reverse()[static_cast<size_t>(i)], order[i]) << "i = " << i;
  struct Entry { int32_t k, cos, sin; } entries[] = {{0, 32768, 0}, {4096, 23170, 23170}, {8192, 0, 32768}, {16384, -32768, 0}};
  for (const Entry& e : entries) {
    EXPECT_EQ(ref.Cos()[static_cast<size_t>(e.k)], e.cos) << "k = " << e.k;
    EXPECT_EQ(ref.Sin()[static_cast<size_t>(e.k)], e.sin) << "k = " << e.k;
  }
  // The step is 2*pi/32768 with pi as 3.14159265359.
  EXPECT_EQ(0.00019174759848571778, 2.0 * 3.14159265359 / 32768.0);
}

// Same bits as the stage-by-stage form, both directions, over the sizes, also after re-initialising
// and switching sizes, and down to subnormal values where a merged scaling would round differently.
TEST(FftTransform, BitIdenticalToTheStageByStageForm) {
  struct Case { int32_t n; double scale; } cases[] = {
      {4, 1}, {8, 1}, {16, 1}, {64, 1}, {1024, 1}, {2048, 1}, {4096, 1}, {8192, 1}, {16384, 1},
      {32768, 1}, {64, 1e3}, {1024, 1e-305}, {8192, 1e-300}, {32768, 1e-306}};
  LiteralFft ref;
  for (const Case& c : cases) {
    for (int repeat = 0; repeat < 2; ++repeat) {
      ASSERT_EQ(FFTInit(c.n), ref.Init(c.n));
      const Signal input = Random(c.n, static_cast<uint32_t>(c.n + repeat), c.scale);
      for (int s : {+1, -1}) {
        Signal mine = input, theirs = input;
        ASSERT_EQ(s > 0 ? FFT2Freq(c.n, mine.re.data(), mine.im.data()) : FFT2Time(c.n, mine.re.data(), mine.im.data()), 1);
        ASSERT_EQ(ref.Transform(c.n, theirs.re.data(), theirs.im.data(), s), 1);
        EXPECT_TRUE(SameBits(mine, theirs)) << "N = " << c.n << ", scale " << c.scale << ", sign " << s;
      }
    }
  }
}

}  // namespace

namespace {

// The same bits, but for NaNs, which may differ in sign and payload (overflowing inputs give NaNs).
bool SameBitsOrBothNaN(const Signal& a, const Signal& b) {
  if (a.re.size() != b.re.size()) return false;
  auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0 || (std::isnan(x) && std::isnan(y)); };
  for (size_t k = 0; k < a.re.size(); ++k)
    if (!same(a.re[k], b.re[k]) || !same(a.im[k], b.im[k])) return false;
  return true;
}

// Each value random in sign, a magnitude log-uniform from 2^lowExp to 2^highExp, every
// zeroEvery-th value a zero of either sign.
Signal WideRange(int32_t n, uint32_t seed, double lowExp, double highExp, int32_t zeroEvery) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> e(lowExp, highExp);
  std::bernoulli_distribution negative(0.5);
  Signal s(n);
  for (int32_t k = 0; k < n; ++k) {
    for (double* v : {&s.re[static_cast<size_t>(k)], &s.im[static_cast<size_t>(k)]}) {
      const double magnitude = (zeroEvery > 0 && k % zeroEvery == 0) ? 0.0 : std::exp2(e(gen));
      *v = negative(gen) ? -magnitude : magnitude;
    }
  }
  return s;
}

// The transforms take a shorter road for inputs whose values are all of ordinary magnitudes; at the
// edges of that range and across it the bits must still be those of the stage-by-stage form.
TEST(FftTransform, BitIdenticalAcrossTheRangeOfMagnitudes) {
  struct Case { const char* what; int32_t n; double lowExp, highExp; int32_t zeroEvery; } cases[] = {
      {"the whole ordinary range", 4096, -740, 959.9, 0},
      {"the whole ordinary range", 32768, -740, 959.9, 0},
      {"the lower edge", 64, -740, -739, 0},
      {"the lower edge", 16384, -740, -735, 7},
      {"just below the lower edge", 1024, -745, -739, 0},
      {"the upper edge", 256, 958, 959.99, 3},
      {"just above the upper edge", 1024, 950, 961, 0},
      {"far below the lower edge", 4096, -1060, -1030, 0},
      {"far above the upper edge", 4096, 965, 1005, 0},
      {"zeros of both signs", 8192, 0, 1, 2},
      {"a small size", 32, -700, 900, 5},
  };
  LiteralFft ref;
  for (const Case& c : cases) {
    ASSERT_EQ(FFTInit(c.n), ref.Init(c.n));
    const Signal input = WideRange(c.n, static_cast<uint32_t>(c.n), c.lowExp, c.highExp, c.zeroEvery);
    for (int s : {+1, -1}) {
      Signal mine = input, theirs = input;
      ASSERT_EQ(s > 0 ? FFT2Freq(c.n, mine.re.data(), mine.im.data()) : FFT2Time(c.n, mine.re.data(), mine.im.data()), 1);
      ASSERT_EQ(ref.Transform(c.n, theirs.re.data(), theirs.im.data(), s), 1);
      EXPECT_TRUE(SameBitsOrBothNaN(mine, theirs)) << c.what << ", N = " << c.n << ", sign " << s;
    }
  }
  // One value just outside the range among ordinary ones, and all zeros.
  const int32_t n = 2048;
  ASSERT_EQ(FFTInit(n), ref.Init(n));
  for (double odd : {std::ldexp(1.0, -741), std::ldexp(1.0, 960), 0.0}) {
    Signal input = odd == 0.0 ? Signal(n) : Random(n, 11);
    input.im[100] = odd;
    for (int s : {+1, -1}) {
      Signal mine = input, theirs = input;
      ASSERT_EQ(s > 0 ? FFT2Freq(n, mine.re.data(), mine.im.data()) : FFT2Time(n, mine.re.data(), mine.im.data()), 1);
      ASSERT_EQ(ref.Transform(n, theirs.re.data(), theirs.im.data(), s), 1);
      EXPECT_TRUE(SameBits(mine, theirs)) << "value " << odd << ", sign " << s;
    }
  }
}

// The same bits as the stage-by-stage form wherever the caller's arrays lie: aligned to a page
// and a multiple of 4 KB apart, 64 bytes further apart, or off a 16- or 64-byte boundary; over the
// sizes, both directions, for ordinary values and for values so small that the halvings must be
// made stage by stage.
TEST(FftTransform, SameBitsForAnyPlacementOfTheArrays) {
  struct Placement { size_t reOffset, gap; } placements[] = {{0, 0}, {0, 64}, {0, 4096}, {8, 0}, {24, 40}, {8, 4096}};
  LiteralFft ref;
  for (int32_t n : {4, 16, 64, 1024, 8192, 32768}) {
    const size_t bytes = static_cast<size_t>(n) * sizeof(double);
    std::vector<double> block((2 * bytes + 3 * 4096) / sizeof(double));
    char* base = reinterpret_cast<char*>(block.data());
    base += (4096 - reinterpret_cast<uintptr_t>(base) % 4096) % 4096;
    ASSERT_EQ(FFTInit(n), ref.Init(n));
    for (double scale : {1.0, 1e-310}) {
      const Signal input = Random(n, static_cast<uint32_t>(21 + n), scale);
      for (int s : {+1, -1}) {
        Signal want = input;
        ASSERT_EQ(ref.Transform(n, want.re.data(), want.im.data(), s), 1);
        for (const Placement& p : placements) {
          double* re = reinterpret_cast<double*>(base + p.reOffset);
          double* im = reinterpret_cast<double*>(base + p.reOffset + bytes + p.gap);
          std::memcpy(re, input.re.data(), bytes);
          std::memcpy(im, input.im.data(), bytes);
          ASSERT_EQ(s > 0 ? FFT2Freq(n, re, im) : FFT2Time(n, re, im), 1);
          EXPECT_EQ(std::memcmp(re, want.re.data(), bytes), 0)
              << "N = " << n << ", scale " << scale << ", sign " << s << ", offset " << p.reOffset << ", gap " << p.gap;
          EXPECT_EQ(std::memcmp(im, want.im.data(), bytes), 0)
              << "N = " << n << ", scale " << scale << ", sign " << s << ", offset " << p.reOffset << ", gap " << p.gap;
        }
      }
    }
  }
}

}  // namespace
