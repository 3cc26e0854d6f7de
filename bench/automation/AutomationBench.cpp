// What an automation client waits for: 10,001-point arithmetic and conversions of the complex
// array, and a trace-set snapshot of four channels (two calibrated reflections, two
// transmissions with their standards) of 10,001 points, built the way the measurement builds one.
// The allocator runs as in Torvan, which keeps freed trace memory in the process; set
// TORVAN_BENCH_SYSTEM_MALLOC=1 to see the default allocator, which hands each result's 240 kB
// back to the system and faults it in again.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "automation/axroIQData.h"
#include "automation/axroTraceSet.h"
#include "calibration/MeasurementType.h"
#include "calibration/clsVNACalSet.h"
#include "instrument/clsVNASweep.h"

namespace {

// Points per array; the benchmarks report items as iterations times this count.
constexpr int32_t kPoints = 10001;

// The same settings as the program's main.
const bool kProgramAllocator = [] {
  // Only whether the variable exists is checked, so any value, even 0, selects the default
  // allocator.
  if (std::getenv("TORVAN_BENCH_SYSTEM_MALLOC")) return false;
  // Freed memory under 64 MiB at the top of the heap stays in the process. Requests under 32 MiB
  // come from the heap instead of a mapping of their own, so a result freed in one iteration can
  // be reused in the next.
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  return true;
}();

axroIQData::Ptr Random(uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  auto d = axroIQData::New();
  d->CreateIQData(1e6, 6e9, 0, 0, kPoints);
  std::vector<double> i(kPoints), q(kPoints);
  for (int32_t k = 0; k < kPoints; ++k) {
    i[static_cast<size_t>(k)] = u(rng);
    q[static_cast<size_t>(k)] = u(rng);
  }
  d->SetIValues(i);
  d->SetQValues(q);
  return d;
}

void Points(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_Divide(benchmark::State& state) {
  const auto a = Random(1), b = Random(2);
  // Each iteration creates the quotient and drops it, so allocating and freeing a full result is
  // part of what is timed.
  for (auto _ : state) benchmark::DoNotOptimize(a->Divide(b.get()));
  Points(state);
}
BENCHMARK(BM_Divide)->Unit(benchmark::kMicrosecond);

void BM_Multiply(benchmark::State& state) {
  const auto a = Random(1), b = Random(2);
  for (auto _ : state) benchmark::DoNotOptimize(a->Multiply(b.get()));
  Points(state);
}
BENCHMARK(BM_Multiply)->Unit(benchmark::kMicrosecond);

void BM_AmpPhaseDbDegrees(benchmark::State& state) {
  const auto a = Random(3);
  // The outputs live outside the loop, so each call can reuse the storage left by the one before.
  std::vector<double> amp, phase;
  for (auto _ : state) {
    a->GetAmpPhaseValuesDbDegrees(amp, phase);
    benchmark::DoNotOptimize(phase.data());
  }
  Points(state);
}
BENCHMARK(BM_AmpPhaseDbDegrees)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- trace-set snapshot

std::vector<double> Grid() {
  std::vector<double> f(kPoints);
  // Starts at 1e6 and rises in steps of 6e5, so point 10000 is 1e6 + 6e9 = 6.001e9.
  for (int32_t k = 0; k < kPoints; ++k) f[static_cast<size_t>(k)] = 1e6 + 6e5 * k;
  return f;
}

// A constant magnitude a that turns by phase radians per point.
clsIQData::Ptr Array(double a, double phase) {
  std::vector<double> i(kPoints), q(kPoints);
  for (int32_t k = 0; k < kPoints; ++k) {
    i[static_cast<size_t>(k)] = a * std::cos(phase * k);
    q[static_cast<size_t>(k)] = a * std::sin(phase * k);
  }
  auto d = std::make_shared<clsIQData>();
  d->SetIValues(std::move(i));
  d->SetQValues(std::move(q));
  return d;
}

clsVNAData::Ptr Trace(double a, double phase) {
  auto t = std::make_shared<clsVNAData>();
  t->SetFData(Grid());
  t->SetRIQData(Array(a, phase));
  return t;
}

// CalibrateSxx reads the open, short and load traces, so they must be set before it is called; the
// return data and its Sxx follow.
clsVNACalSet::Ptr Reflection(int16_t port) {
  auto s = std::make_shared<clsVNACalSet>();
  s->MeasurementType = VNAMeasType::Reflection;
  s->MeasurePort = port;
  s->GeneratorPort = port;
  s->SetCalOpen(Trace(0.9, 0.001));
  s->SetCalShort(Trace(0.85, -0.001));
  s->SetCalLoad(Trace(0.05, 0.002));
  s->Calibration->CalibrateSxx(s->Zo, s->CalOpen().get(), s->CalShort().get(), s->CalLoad().get());
  s->SetReturnData(Trace(0.4, 0.003));
  s->ReturnData()->SetSxx(Array(0.3, 0.003));
  return s;
}

clsVNACalSet::Ptr Transmission(int16_t measure, int16_t generator) {
  auto s = std::make_shared<clsVNACalSet>();
  s->MeasurementType = VNAMeasType::Transmission;
  s->MeasurePort = measure;
  s->GeneratorPort = generator;
  s->SetCalThrough(Trace(0.8, 0.004));
  s->SetCalIsolation(Trace(0.001, 0.01));
  s->SetThroughData(Trace(0.5, 0.004));
  s->ThroughData()->SetSxy(Array(0.6, 0.004));
  return s;
}

// SetSteps counts intervals, so 10000 steps give the 10001 points of the other arrays.
SweepParameterPtr Frequency() {
  auto p = std::make_shared<clsVNASweepParameter>();
  p->Handle = 1;
  p->Name = "VNA_FREQUENCY";
  p->ParameterType = 0x101;
  p->SetStartValue(100000);
  p->SetStopValue(600000000);
  p->SetSteps(kPoints - 1);
  return p;
}

void BM_TraceSetSnapshot(benchmark::State& state) {
  clsVNASweep sweep;
  sweep.AddChildParameter(Frequency());
  // Two reflections, on ports 1 and 2, and a transmission in each direction.
  const std::vector<clsVNACalSet::Ptr> sets{Reflection(1), Transmission(2, 1), Transmission(1, 2), Reflection(2)};
  // Everything the snapshot holds is made new in each iteration, so its allocation is timed along
  // with the copying.
  for (auto _ : state) {
    auto set = std::make_shared<axroTraceSet>();
    set->Parameters()->LoadFromSweep(sweep, 0);
    auto trace = std::make_shared<axroTrace>();
    trace->SetTraceNumber(1);
    set->Traces()->Add(trace);
    trace->Parameters()->LoadFromSweep(sweep, 1);
    for (const auto& c : sets) {
      auto channel = std::make_shared<axroTraceChannel>();
      channel->SetName(c->SName());
      channel->DataSet()->LoadFromCalSets(c.get());
      // Each channel is keyed in the collection by the name it took from its calibration set.
      trace->Channels()->Add(channel, channel->Name());
    }
    benchmark::DoNotOptimize(set.get());
  }
  // Each snapshot counts as four channels of kPoints each.
  state.SetItemsProcessed(state.iterations() * 4 * kPoints);
}
BENCHMARK(BM_TraceSetSnapshot)->Unit(benchmark::kMicrosecond);

}  // namespace
