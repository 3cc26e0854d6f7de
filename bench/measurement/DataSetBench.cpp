// The correction of a 10,001-point two-port data set: the full two-port step alone, and the
// whole correction of the measured data (one-port, one-path, two-port, de-embedding).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "measurement/clsVNADataSet.h"
#include "tests/measurement/Model.h"

namespace {

constexpr int32_t kPoints = 10001;

// The allocator settings of the program (app/torvan/main.cpp): freed trace arrays stay in the
// process instead of being faulted in again for the next result.
const bool kProgramAllocator = [] {
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  return true;
}();

// Clears what the correction marks, so every pass does the whole work again.
void Unmark(model::TwoPortBench& b) {
  for (const clsVNACalSet::Ptr& s : {b.s11, b.s22, b.s21, b.s12})
    for (const clsVNAData::Ptr& d : {s->ReturnData(), s->ThroughData()})
      if (d) d->NormState &= ~(VNANorm::ErrorTerms | VNANorm::TwoPortResult | VNANorm::Deembedded);
}

void BM_Normalize2Port(benchmark::State& state) {
  model::TwoPortBench b(kPoints);
  b.Calibrate();
  b.Measure();
  b.ds.NormalizeMeasurement();
  for (auto _ : state) {
    Unmark(b);
    benchmark::DoNotOptimize(b.ds.Normalize2Port(false));
  }
}
BENCHMARK(BM_Normalize2Port)->Unit(benchmark::kMillisecond);

void BM_NormalizeMeasurement(benchmark::State& state) {
  model::TwoPortBench b(kPoints);
  b.Calibrate();
  b.Measure();
  for (auto _ : state) {
    Unmark(b);
    b.ds.NormalizeMeasurement();
  }
  benchmark::DoNotOptimize(b.s21->ThroughData()->Sxy());
}
BENCHMARK(BM_NormalizeMeasurement)->Unit(benchmark::kMillisecond);

}  // namespace
