// Built with AVX2 enabled; called only when the processor has it.
#include "fft/DafrelStages.h"
#include "fft/DafrelStagesImpl.h"

void DafrelStages::Avx2(bool inverse, double* re, double* im, int32_t n, const double* twCos, const double* twSin,
                        double* wr, double* wi, const int16_t* reverse15) {
  Kernels<4>::Run(inverse, re, im, n, twCos, twSin, wr, wi, reverse15);
}
