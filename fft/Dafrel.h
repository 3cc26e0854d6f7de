#ifndef DAFREL_H
#define DAFREL_H

/* Dafrel: in-place radix-2 FFT on split real and imaginary arrays of 64-bit floats, with Q15
   sine and cosine tables of 32768 steps per turn. One process-wide set of tables, not protected:
   FFTInit and the transforms must not run at the same time. The tables are built at the first
   FFTInit; later calls only change the size. On processors with AVX2 (and AVX-512) the transforms
   use it unless the environment variable DAFREL_NO_AVX2 (DAFREL_NO_AVX512) is set at that first
   call; the bits are the same either way. The transforms run through a work buffer of the
   library's own: re and im must not overlap. */

#include <stdint.h>

#if defined(__GNUC__)
#define DAFREL_API __attribute__((visibility("default")))
#else
#define DAFREL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Prepares the transforms for size n. n above 32768: nothing changes, returns n. n from 2 to
   32768: returns 2^(floor(log2 n) - 1) (n/2 for a power of two). n below 2: returns 0. */
DAFREL_API int32_t FFTInit(int32_t n);

/* X[k] = sum over m of x[m] * e^(+j*2*pi*m*k/n), unscaled, in place on re[0..n-1], im[0..n-1].
   Returns 1 when transformed; n (arrays untouched) when n is not the initialised size or not a
   power of two from 4 to 32768; 0 (arrays untouched) when n is 0 and initialised. */
DAFREL_API int32_t FFT2Freq(int32_t n, double* re, double* im);

/* x[m] = (1/n) * sum over k of X[k] * e^(-j*2*pi*m*k/n), the inverse of FFT2Freq; results as
   FFT2Freq. */
DAFREL_API int32_t FFT2Time(int32_t n, double* re, double* im);

#ifdef __cplusplus
}
#endif

#endif
