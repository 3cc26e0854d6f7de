/*
 * Runs every stage and the final reordering with vectors of two doubles.
 */
#include "fft/DafrelStages.h"
#include "fft/DafrelStagesImpl.h"

void DafrelStages::Baseline(const Job& job) { Kernels<2>::Run(job); }
