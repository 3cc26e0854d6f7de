#include "fft/DafrelStages.h"
#include "fft/DafrelStagesImpl.h"

void DafrelStages::Baseline(bool inverse, double* re, double* im, int32_t n, const double* twCos,
                            const double* twSin) {
  Kernels<2>::Run(inverse, re, im, n, twCos, twSin);
}
