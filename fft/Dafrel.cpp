#include "fft/Dafrel.h"

#include "fft/DafrelStages.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int32_t kSteps = 32768;  // table entries per turn; also the largest size transformed
constexpr int32_t kBits = 15;      // log2 of kSteps
constexpr int32_t kMask = kSteps - 1;
// 2*pi/32768 with pi as 3.14159265359; the angle is accumulated by repeated addition.
constexpr double kAngleStep = 2.0 * 3.14159265359 / 32768.0;

// Process-wide state, zero when loaded. The tables do not depend on the size, and building them
// again gives the same values, so they are built once, at the first FFTInit.
int32_t g_size = 0;  // the initialised size
bool g_tablesBuilt = false;
int32_t g_cos[kSteps];  // Q15: cos(angle k) * 32768, truncated
int32_t g_sin[kSteps];
// Bit reversal over 15 bits; over m bits it is this shifted right by 15 - m.
int16_t g_reverse[kSteps];

// The twiddles of each general stage as doubles, contiguous per stage: the stage with half-span h
// (4 <= h <= 16384) finds the twiddle of butterfly i at [h + i]. [0] forward, [1] inverse.
alignas(64) double g_twCos[2][kSteps];
alignas(64) double g_twSin[2][kSteps];
// The same divided by 32768, for the scaled path of the stages.
alignas(64) double g_twCosScaled[2][kSteps];
alignas(64) double g_twSinScaled[2][kSteps];

// The transform runs from the caller's arrays through this buffer and back, so its speed does not
// depend on where the caller's arrays lie: with real and imaginary parts a multiple of 4 KB apart,
// as large allocations usually are, loads wait on unrelated stores whose addresses share the low
// twelve bits. Here the imaginary part starts 64 bytes past such a multiple.
constexpr int32_t kWorkIm = kSteps + 8;
alignas(4096) double g_work[kWorkIm + kSteps];

using StagesFn = void (*)(const DafrelStages::Job&);
StagesFn g_stages = nullptr;  // the stage code for this processor

void BuildTables() {
  double theta = 0.0;
  for (int32_t k = 0; k < kSteps; ++k) {
    g_cos[k] = static_cast<int32_t>(std::cos(theta) * 32768.0);
    g_sin[k] = static_cast<int32_t>(std::sin(theta) * 32768.0);
    theta += kAngleStep;
  }
  // A stage of half-span h steps its angle by 16384/h table entries per butterfly: forwards towards
  // frequency, backwards (the angle taken modulo one turn) towards time.
  for (int32_t h = 4; h <= kSteps / 2; h *= 2) {
    const int32_t step = (kSteps / 2) / h;
    for (int32_t i = 0; i < h; ++i) {
      const int32_t fwd = (i * step) & kMask;
      const int32_t inv = (-i * step) & kMask;
      g_twCos[0][h + i] = g_cos[fwd];
      g_twSin[0][h + i] = g_sin[fwd];
      g_twCos[1][h + i] = g_cos[inv];
      g_twSin[1][h + i] = g_sin[inv];
      for (int d = 0; d < 2; ++d) {
        g_twCosScaled[d][h + i] = g_twCos[d][h + i] / 32768.0;
        g_twSinScaled[d][h + i] = g_twSin[d][h + i] / 32768.0;
      }
    }
  }
  // A bit-reversed counter: add the top bit, carrying downwards.
  constexpr int32_t top = kSteps / 2;
  int32_t r = 0;
  for (int32_t i = 0; i < kSteps; ++i) {
    g_reverse[i] = static_cast<int16_t>(r);
    if ((r & top) == 0) {
      r |= top;
    } else {
      int32_t d = top;
      do {
        r ^= d;
        d /= 2;
      } while ((r & d) != 0);
      r |= d;
    }
  }
  g_stages = &DafrelStages::Baseline;
#if defined(__x86_64__) || defined(__i386__)
  // DAFREL_NO_AVX2 set to anything keeps the baseline code, DAFREL_NO_AVX512 the AVX2 code at most
  // (all give the same bits).
  if (__builtin_cpu_supports("avx2") && std::getenv("DAFREL_NO_AVX2") == nullptr) {
    g_stages = &DafrelStages::Avx2;
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
        std::getenv("DAFREL_NO_AVX512") == nullptr)
      g_stages = &DafrelStages::Avx512;
  }
#endif
  g_tablesBuilt = true;
}

template <bool Inverse>
int32_t Transform(int32_t n, double* re, double* im) {
  if (n != g_size) return n;
  if (n == 0) return 0;
  // Only powers of two from 4 are transformed; other sizes would reach beyond the caller's arrays.
  if (n < 4 || (n & (n - 1)) != 0) return n;
  const int d = Inverse ? 1 : 0;
  const DafrelStages::Job job{Inverse,           re,   im, n, g_twCos[d], g_twSin[d], g_twCosScaled[d], g_twSinScaled[d],
                              g_work, g_work + kWorkIm, g_reverse};
  g_stages(job);
  return 1;
}

}  // namespace

extern "C" {

int32_t FFTInit(int32_t n) {
  if (n > kSteps) return n;
  g_size = n;
  if (!g_tablesBuilt) BuildTables();
  if (n < 2) return 0;
  int32_t h = 1;  // 2^(floor(log2 n) - 1)
  while (h * 2 <= n / 2) h *= 2;
  return h;
}

int32_t FFT2Freq(int32_t n, double* re, double* im) { return Transform<false>(n, re, im); }

int32_t FFT2Time(int32_t n, double* re, double* im) { return Transform<true>(n, re, im); }

}  // extern "C"
