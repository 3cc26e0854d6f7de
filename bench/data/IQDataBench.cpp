// Conversions, arithmetic, interpolation and the time transform on 10,001-point complex arrays,
// in points per second. Each result owns fresh 80 kB arrays; where several are freed at once the
// C library hands the memory back to the system and faults it in again, which can dominate the
// chained cases (compare a run with GLIBC_TUNABLES=glibc.malloc.trim_threshold=67108864:
// glibc.malloc.mmap_threshold=33554432).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "data/clsIQData.h"

namespace {

constexpr int32_t kPoints = 10001;

// The fixed seed gives the same trace on every run. Both parts of each point are drawn uniformly
// from -1 to 1, on a grid from 1 MHz to 1 GHz.
clsIQData Trace(uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  clsIQData d;
  d.SetSize(kPoints);
  d.CreateFData(1e6, 1e9);
  for (int32_t k = 0; k < kPoints; ++k) d.SetValue(k, clsIQ(u(rng), u(rng)));
  return d;
}

// Reports both items processed and a points/s rate. perIteration defaults to kPoints, and
// BM_StepResponse passes its own size instead.
void Points(benchmark::State& state, int64_t perIteration = kPoints) {
  state.SetItemsProcessed(state.iterations() * perIteration);
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * perIteration), benchmark::Counter::kIsRate);
}

template <class Fn>
void Run(benchmark::State& state, Fn fn) {
  // Built before timing from two seeds, so a and b differ. fn gets them as const, so every pass
  // starts from the same inputs.
  const clsIQData a = Trace(1), b = Trace(2);
  for (auto _ : state) fn(a, b);
  Points(state);
}

void BM_AmpPhaseDbDegrees(benchmark::State& state) {
  // Declared outside the lambda, so the output vectors outlive each pass.
  std::vector<double> amp, phase;
  Run(state, [&](const clsIQData& a, const clsIQData&) {
    a.GetAmpPhaseValuesDbDegrees(amp, phase);
    benchmark::DoNotOptimize(phase.data());
  });
}
BENCHMARK(BM_AmpPhaseDbDegrees);

void BM_Impedance(benchmark::State& state) {
  std::vector<clsIQ> z;
  Run(state, [&](const clsIQData& a, const clsIQData&) {
    a.GetZ(z, clsIQ(50, 0));
    benchmark::DoNotOptimize(z.data());
  });
}
BENCHMARK(BM_Impedance);

void BM_SwrAndLoss(benchmark::State& state) {
  std::vector<double> swr, fl;
  Run(state, [&](const clsIQData& a, const clsIQData&) {
    a.GetSWR(swr);
    a.GetFL(fl);
    benchmark::DoNotOptimize(fl.data());
  });
}
BENCHMARK(BM_SwrAndLoss);

void BM_Multiply(benchmark::State& state) {
  Run(state, [](const clsIQData& a, const clsIQData& b) { benchmark::DoNotOptimize(a.Multiply(b)); });
}
BENCHMARK(BM_Multiply);

void BM_Divide(benchmark::State& state) {
  Run(state, [](const clsIQData& a, const clsIQData& b) { benchmark::DoNotOptimize(a.Divide(b)); });
}
BENCHMARK(BM_Divide);

// One step of an error-term formula: (a - b) / (1 - a·b).
void BM_ComposedFormula(benchmark::State& state) {
  Run(state, [](const clsIQData& a, const clsIQData& b) {
    // Each pass makes five fresh results: a − b, One, a·b, 1 − a·b and the quotient. All five are
    // freed together at the end of the statement, which is the chained case the note above
    // describes.
    benchmark::DoNotOptimize(a.Subtract(b)->Divide(*a.One()->Subtract(*a.Multiply(b))));
  });
}
BENCHMARK(BM_ComposedFormula);

void BM_InterpolateShiftedGrid(benchmark::State& state) {
  Run(state, [](const clsIQData& a, const clsIQData&) {
    // The target span, 1.05 MHz to 0.99 GHz, lies inside the source's 1 MHz to 1 GHz, so no target
    // falls outside the data.
    benchmark::DoNotOptimize(a.GetInterpolation(1.05e6, 0.99e9, kPoints - 1));
  });
}
BENCHMARK(BM_InterpolateShiftedGrid);

void BM_InterpolateAmpPhase(benchmark::State& state) {
  clsIQData a = Trace(3);
  // The flag is set on this benchmark's own trace, which is why this case does not go through
  // Run's const inputs.
  a.InterpolateAmpPhase = true;
  for (auto _ : state) benchmark::DoNotOptimize(a.GetInterpolation(1.05e6, 0.99e9, kPoints - 1));
  Points(state);
}
BENCHMARK(BM_InterpolateAmpPhase);

void BM_InterpolateUnevenList(benchmark::State& state) {
  clsIQData a = Trace(4);
  a.NonEvenSpacing = true;
  std::vector<double> targets(kPoints);
  // Targets crowd toward the low end, while the ends stay at 1 MHz and 1 GHz. For example, k =
  // 5000 gives (0.5)^1.5 ≈ 0.354, about 354 MHz.
  for (int32_t k = 0; k < kPoints; ++k) targets[k] = 1e6 + (1e9 - 1e6) * std::pow(k / (kPoints - 1.0), 1.5);
  for (auto _ : state) benchmark::DoNotOptimize(a.GetInterpolationByFrequencyList(targets));
  Points(state);
}
BENCHMARK(BM_InterpolateUnevenList);

void BM_Smooth5(benchmark::State& state) {
  Run(state, [](const clsIQData& a, const clsIQData&) { benchmark::DoNotOptimize(a.Smooth(5)); });
}
BENCHMARK(BM_Smooth5);

void BM_RemoveSpikes(benchmark::State& state) {
  const clsIQData src = Trace(5);
  for (auto _ : state) {
    // RemoveSpikes is called on d, so each pass copies the source with timing paused. Only the
    // spike removal is timed.
    state.PauseTiming();
    clsIQData d = *src.GetCopy();
    state.ResumeTiming();
    d.RemoveSpikes(1);
    benchmark::DoNotOptimize(d);
  }
  Points(state);
}
BENCHMARK(BM_RemoveSpikes);

void BM_StepResponse(benchmark::State& state) {
  clsIQData a;
  // 4001 points from 1 MHz to 4.001 GHz, every value set to -1.
  a.SetSize(4001);
  a.CreateFData(1e6, 4001e6);
  a.SetValuesAll(clsIQ(-1, 0));
  for (auto _ : state) benchmark::DoNotOptimize(a.FFT2Time());
  // Counts the 4001 points of this trace rather than kPoints.
  Points(state, a.Size());
}
BENCHMARK(BM_StepResponse)->Unit(benchmark::kMillisecond);

}  // namespace
