#pragma once

#include <cstdint>

// Inside the library: the butterfly stages of one transform, in one build per instruction set.
namespace DafrelStages {

// The transform of size n (a power of two from 4 to 32768) on re and im, in place: every stage,
// from (re, im) into the work arrays (wr, wi) of n elements each, then the bit-reversed reordering
// back into (re, im). twCos and twSin hold the stage twiddles of the direction: the stage of
// half-span h finds the twiddle of butterfly i at [h + i]. Inverse: the direction towards time, each
// general stage followed by a scaling by 0.5 and the last two by 0.25. reverse15: bit reversal over
// 15 bits.
void Baseline(bool inverse, double* re, double* im, int32_t n, const double* twCos, const double* twSin, double* wr,
              double* wi, const int16_t* reverse15);
// The same with 256-bit vectors; only on processors with AVX2. Same bits as Baseline.
void Avx2(bool inverse, double* re, double* im, int32_t n, const double* twCos, const double* twSin, double* wr,
          double* wi, const int16_t* reverse15);

}  // namespace DafrelStages
