// Built with AVX2 enabled; called only when the processor has it.
#include "fft/DafrelStages.h"
#include "fft/DafrelStagesImpl.h"

void DafrelStages::Avx2(const Job& job) { Kernels<4>::Run(job); }
