// Built with AVX-512F enabled; called only when the processor has it.
#include "fft/DafrelStages.h"
#include "fft/DafrelStagesImpl.h"

void DafrelStages::Avx512(const Job& job) { Kernels<8>::Run(job); }
