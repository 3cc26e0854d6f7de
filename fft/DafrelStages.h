#pragma once

#include <cstdint>

// Inside the library: the butterfly stages of one transform, in one build per instruction set.
namespace DafrelStages {

// One transform of size n (a power of two from 4 to 32768) on re and im, in place.
struct Job {
  bool inverse;  // towards time: each general stage scaled by 0.5 and the last two by 0.25
  double* re;
  double* im;
  int32_t n;
  // The stage twiddles of the direction, Q15 integers: the stage of half-span h finds the twiddle
  // of butterfly i at [h + i]. The same divided by 32768 (exactly) in cosScaled and sinScaled.
  const double* cos;
  const double* sin;
  const double* cosScaled;
  const double* sinScaled;
  double* workRe;  // n elements each, apart from the caller's arrays
  double* workIm;
  const int16_t* reverse15;  // bit reversal over 15 bits
};

// Every stage from (re, im) into the work arrays, then the bit-reversed reordering back.
void Baseline(const Job& job);
// The same with 256-bit vectors; only on processors with AVX2. Same bits as Baseline.
void Avx2(const Job& job);
// The same with 512-bit vectors for the wider stages; only on processors with AVX-512F.
void Avx512(const Job& job);

}  // namespace DafrelStages
