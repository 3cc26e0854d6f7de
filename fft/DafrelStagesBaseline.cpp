#include "fft/DafrelStages.h"
#include "fft/DafrelStagesImpl.h"

void DafrelStages::Baseline(bool inverse, double* re, double* im, int32_t n, const double* twCos, const double* twSin,
                        double* wr, double* wi, const int16_t* reverse15) {
  Kernels<2>::Run(inverse, re, im, n, twCos, twSin, wr, wi, reverse15);
}
