// Building a 10,001-point trace as the hosts do after every sweep (ClearLines, then one AddPPoint
// per point) and finding a record by its parameter. Target: the fill under 0.2 ms in Release.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "plot/clsPlot.h"

namespace {

constexpr int32_t kPoints = 10001;

// One sweep's points, made once: the bench measures the trace, not the sine.
struct Sweep {
  std::vector<float> x, y, f;
  Sweep() {
    for (int32_t i = 0; i < kPoints; ++i) {
      x.push_back(static_cast<float>(i));
      y.push_back(std::sin(static_cast<float>(i) * 0.01f));
      f.push_back(1e6f + 1e5f * static_cast<float>(i));
    }
  }
};
const Sweep kSweep;

void Fill(clsPlot& p) {
  p.ClearLines();
  for (int32_t i = 0; i < kPoints; ++i) p.AddPPoint(kSweep.x[i], kSweep.y[i], kSweep.f[i]);
}

void BM_FillTrace(benchmark::State& state) {
  clsPlot p;
  for (auto _ : state) {
    Fill(p);
    benchmark::DoNotOptimize(p.LineCount());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_FillTrace)->Unit(benchmark::kMicrosecond);

void BM_GetLineFromPVal(benchmark::State& state) {
  clsPlot p;
  Fill(p);
  float pVal = 1e6f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.GetLineFromPVal(pVal));
    pVal += 3.7e5f;
    if (pVal > 1e9f) pVal = 1e6f;
  }
}
BENCHMARK(BM_GetLineFromPVal)->Unit(benchmark::kMicrosecond);

void BM_FillThenFind(benchmark::State& state) {
  clsPlot p;
  for (auto _ : state) {
    Fill(p);
    benchmark::DoNotOptimize(p.GetLineFromPVal(5e8f));
  }
}
BENCHMARK(BM_FillThenFind)->Unit(benchmark::kMicrosecond);

}  // namespace
