#include "fft/Dafrel.h"

#include <cmath>
#include <cstdint>

// The results are bit-identical to the plain stage-by-stage form of the transform (every stage over
// the whole array, then a separate pass for each scaling): each element sees the same operations on
// the same operands in the same order. Only the order in which elements are visited differs
// (depth first once a block fits in cache, inner loops contiguous), and the exact scalings by 0.5
// and 0.25 are applied as each value is produced instead of in passes of their own.

namespace {

constexpr int32_t kSteps = 32768;  // table entries per turn; also the largest size transformed
constexpr int32_t kMask = kSteps - 1;
constexpr double kQ15 = 1.0 / 32768.0;  // 2^-15, exact
// 2*pi/32768 with pi as 3.14159265359, accumulated by repeated addition like the original tables.
constexpr double kAngleStep = 2.0 * 3.14159265359 / 32768.0;
// A block of this many elements (16 bytes each) runs its remaining stages breadth first.
constexpr int32_t kCacheBlock = 2048;

int32_t g_cos[kSteps];
int32_t g_sin[kSteps];
int16_t g_reverse[kSteps];
int32_t g_size = 0;
int32_t g_reverseSize = 0;  // the size the bit-reversal table and swap list were built for
bool g_tablesBuilt = false;

// The twiddles of each general stage as doubles, contiguous per stage: the stage with half-span h
// (4 <= h <= 16384) finds the twiddle of butterfly i at [h + i]. [0] forward, [1] inverse.
alignas(64) double g_twCos[2][kSteps];
alignas(64) double g_twSin[2][kSteps];

// The exchanges of the final reordering, i < reverse(i) only.
int32_t g_swapCount = 0;
int32_t g_swapA[kSteps / 2];
int32_t g_swapB[kSteps / 2];

void BuildTables() {
  double theta = 0.0;
  for (int32_t k = 0; k < kSteps; ++k) {
    g_cos[k] = static_cast<int32_t>(std::cos(theta) * 32768.0);
    g_sin[k] = static_cast<int32_t>(std::sin(theta) * 32768.0);
    theta += kAngleStep;
  }
  // A stage of half-span h steps through the table by 16384/h per butterfly, forwards for the
  // forward transform and backwards (angle accumulator masked to 15 bits) for the inverse.
  for (int32_t h = 4; h <= kSteps / 2; h *= 2) {
    const int32_t step = (kSteps / 2) / h;
    for (int32_t i = 0; i < h; ++i) {
      const int32_t fwd = (i * step) & kMask;
      const int32_t inv = (-i * step) & kMask;
      g_twCos[0][h + i] = g_cos[fwd];
      g_twSin[0][h + i] = g_sin[fwd];
      g_twCos[1][h + i] = g_cos[inv];
      g_twSin[1][h + i] = g_sin[inv];
    }
  }
  g_tablesBuilt = true;
}

// Bit-reversed counter over n entries with top bit h, as the original fills it for any n.
void BuildReverse(int32_t n, int32_t h) {
  int32_t r = 0;
  g_swapCount = 0;
  for (int32_t i = 0; i < n; ++i) {
    g_reverse[i] = static_cast<int16_t>(r);
    if (i < r) {
      g_swapA[g_swapCount] = i;
      g_swapB[g_swapCount] = r;
      ++g_swapCount;
    }
    if ((r & h) == 0) {
      r |= h;
    } else {
      int32_t d = h;
      do {
        r ^= d;
        d /= 2;
      } while ((r & d) != 0);
      r |= d;
    }
  }
  g_reverseSize = n;
}

// One general stage over a block of 2h elements: pairs (i, i + h) with the stage's twiddles.
template <bool Inverse>
inline void Butterflies(double* __restrict r0, double* __restrict i0, double* __restrict r1,
                        double* __restrict i1, const double* __restrict wc, const double* __restrict ws,
                        int32_t h) {
  for (int32_t k = 0; k < h; ++k) {
    const double ar = r0[k], ai = i0[k], br = r1[k], bi = i1[k];
    const double dr = ar - br, di = ai - bi;
    double sr = ar + br, si = ai + bi;
    const double c = wc[k], s = ws[k];
    double tr = (dr * c - di * s) * kQ15;
    double ti = (dr * s + di * c) * kQ15;
    if (Inverse) {
      sr *= 0.5;
      si *= 0.5;
      tr *= 0.5;
      ti *= 0.5;
    }
    r0[k] = sr;
    i0[k] = si;
    r1[k] = tr;
    i1[k] = ti;
  }
}

// The stages of span 2 and span 1 together, one group of four elements at a time.
template <bool Inverse>
inline void LastStages(double* __restrict re, double* __restrict im, int32_t n) {
  for (int32_t g = 0; g < n; g += 4) {
    const double x0r = re[g], x1r = re[g + 1], x2r = re[g + 2], x3r = re[g + 3];
    const double x0i = im[g], x1i = im[g + 1], x2i = im[g + 2], x3i = im[g + 3];
    const double a0r = x0r + x2r, a0i = x0i + x2i;
    const double a2r = x0r - x2r, a2i = x0i - x2i;
    const double a1r = x1r + x3r, a1i = x1i + x3i;
    const double dr = x1r - x3r, di = x1i - x3i;
    // The difference of the odd pair turned by a quarter turn, towards the transform's sign.
    const double a3r = Inverse ? di : -di;
    const double a3i = Inverse ? -dr : dr;
    double y0r = a0r + a1r, y0i = a0i + a1i;
    double y1r = a0r - a1r, y1i = a0i - a1i;
    double y2r = a2r + a3r, y2i = a2i + a3i;
    double y3r = a2r - a3r, y3i = a2i - a3i;
    if (Inverse) {
      y0r *= 0.25;
      y0i *= 0.25;
      y1r *= 0.25;
      y1i *= 0.25;
      y2r *= 0.25;
      y2i *= 0.25;
      y3r *= 0.25;
      y3i *= 0.25;
    }
    re[g] = y0r;
    re[g + 1] = y1r;
    re[g + 2] = y2r;
    re[g + 3] = y3r;
    im[g] = y0i;
    im[g + 1] = y1i;
    im[g + 2] = y2i;
    im[g + 3] = y3i;
  }
}

// All stages from the one of half-span size/2 down, on a block of size elements. The two halves
// of a block are independent after its first stage, so large blocks recurse and each small block
// is finished while it is in cache.
template <bool Inverse>
void Stages(double* re, double* im, int32_t size) {
  const double* wc = g_twCos[Inverse ? 1 : 0];
  const double* ws = g_twSin[Inverse ? 1 : 0];
  if (size > kCacheBlock) {
    const int32_t h = size / 2;
    Butterflies<Inverse>(re, im, re + h, im + h, wc + h, ws + h, h);
    Stages<Inverse>(re, im, h);
    Stages<Inverse>(re + h, im + h, h);
    return;
  }
  for (int32_t h = size / 2; h >= 4; h /= 2) {
    for (int32_t b = 0; b < size; b += 2 * h)
      Butterflies<Inverse>(re + b, im + b, re + b + h, im + b + h, wc + h, ws + h, h);
  }
  LastStages<Inverse>(re, im, size);
}

void Reorder(double* re, double* im) {
  for (int32_t k = 0; k < g_swapCount; ++k) {
    const int32_t a = g_swapA[k], b = g_swapB[k];
    const double tr = re[a], ti = im[a];
    re[a] = re[b];
    im[a] = im[b];
    re[b] = tr;
    im[b] = ti;
  }
}

template <bool Inverse>
int32_t Transform(int32_t n, double* re, double* im) {
  if (n != g_size) return n;
  if (n == 0) return 0;
  // Only powers of two from 4 are transformed; other sizes would reach beyond the caller's arrays.
  if (n < 4 || (n & (n - 1)) != 0) return n;
  Stages<Inverse>(re, im, n);
  Reorder(re, im);
  return 1;
}

}  // namespace

extern "C" {

int32_t FFTInit(int32_t n) {
  if (n > kSteps) return n;
  g_size = n;
  // The tables do not depend on n, and rebuilding them gives the same values: build them once.
  if (!g_tablesBuilt) BuildTables();
  if (n < 2) return 0;
  int32_t h = 1;
  while (h * 2 <= n / 2) h *= 2;
  if (g_reverseSize != n) BuildReverse(n, h);
  return h;
}

int32_t FFT2Freq(int32_t n, double* re, double* im) { return Transform<false>(n, re, im); }

int32_t FFT2Time(int32_t n, double* re, double* im) { return Transform<true>(n, re, im); }

}  // extern "C"
