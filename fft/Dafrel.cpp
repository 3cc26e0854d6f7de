#include "fft/Dafrel.h"

#include "fft/DafrelStages.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

constexpr int32_t kSteps = 32768;  // table entries per turn; also the largest size transformed
constexpr int32_t kMask = kSteps - 1;
// 2*pi/32768 with pi as 3.14159265359, accumulated by repeated addition like the original tables.
constexpr double kAngleStep = 2.0 * 3.14159265359 / 32768.0;

int32_t g_cos[kSteps];
int32_t g_sin[kSteps];
int16_t g_reverse[kSteps];
int32_t g_size = 0;
int32_t g_reverseSize = 0;  // the size the bit-reversal table and swap list were built for
bool g_tablesBuilt = false;

using StagesFn = void (*)(bool, double*, double*, int32_t, const double*, const double*);
StagesFn g_stages = nullptr;  // chosen for the processor with the tables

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
  g_stages = &DafrelStages::Baseline;
#if defined(__x86_64__) || defined(__i386__)
  // DAFREL_NO_AVX2 set to anything keeps the baseline code (both give the same bits).
  if (__builtin_cpu_supports("avx2") && std::getenv("DAFREL_NO_AVX2") == nullptr) g_stages = &DafrelStages::Avx2;
#endif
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

// The final reordering: element i and its bit-reversed index change places. Indices are split as
// (a, b, c) with a and c of kTileBits bits each; (a, b, c) goes to (rev c, rev b, rev a), so the
// exchanges between the tiles of b and rev b touch each cache line once. Small sizes take the list.
constexpr int32_t kTileBits = 3;
constexpr int32_t kTile = 1 << kTileBits;
constexpr int32_t kTileReverse[kTile] = {0, 4, 2, 6, 1, 5, 3, 7};

void Reorder(double* re, double* im, int32_t n) {
  int32_t m = 0;
  while ((1 << m) < n) ++m;
  if (m < 2 * kTileBits + 1) {
    for (int32_t k = 0; k < g_swapCount; ++k) {
      const int32_t a = g_swapA[k], b = g_swapB[k];
      std::swap(re[a], re[b]);
      std::swap(im[a], im[b]);
    }
    return;
  }
  const int32_t rowStride = n / kTile;  // the weight of a
  const int32_t middles = n / (kTile * kTile);
  for (int32_t b = 0; b < middles; ++b) {
    const int32_t rb = g_reverse[b * kTile] / kTile;  // rev of b over its own bits
    if (rb < b) continue;
    const int32_t base = b * kTile, rbase = rb * kTile;
    for (int32_t a = 0; a < kTile; ++a) {
      const int32_t ra = kTileReverse[a];
      for (int32_t c = 0; c < kTile; ++c) {
        const int32_t i = a * rowStride + base + c;
        const int32_t j = kTileReverse[c] * rowStride + rbase + ra;
        if (b < rb || i < j) {
          std::swap(re[i], re[j]);
          std::swap(im[i], im[j]);
        }
      }
    }
  }
}

template <bool Inverse>
int32_t Transform(int32_t n, double* re, double* im) {
  if (n != g_size) return n;
  if (n == 0) return 0;
  // Only powers of two from 4 are transformed; other sizes would reach beyond the caller's arrays.
  if (n < 4 || (n & (n - 1)) != 0) return n;
  g_stages(Inverse, re, im, n, g_twCos[Inverse ? 1 : 0], g_twSin[Inverse ? 1 : 0]);
  Reorder(re, im, n);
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
