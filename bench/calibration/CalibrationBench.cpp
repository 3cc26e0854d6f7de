// Error terms solved from 10,001-point standards (ideal and from a kit) and 10,001-point traces
// corrected with them, in points per second; and a calibration set of such standards read back
// from its block, terms solved again.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "calibration/clsVNACalSet.h"
#include "foundation/clsFile.h"

namespace {

// Both Reading and Kit build their grids from this count, and every items-processed figure is
// iterations times it.
constexpr int32_t kPoints = 10001;

// A reading of actual value a through an imperfect reflectometer, per point.
clsVNAData::Ptr Reading(double a) {
  std::vector<double> f(kPoints), i(kPoints), q(kPoints);
  for (int32_t k = 0; k < kPoints; ++k) {
    // Frequencies start at 1 MHz and step by 600 kHz, so k = 10,000 lands on 6.001 GHz.
    f[static_cast<size_t>(k)] = 1e6 + 6e5 * k;
    // A phase of -2π·f·1 ns; at k = 0, with f = 1 MHz, it is about -0.00628 rad.
    const double ph = -6.283185307179586 * f[static_cast<size_t>(k)] * 1e-9;
    const double g = a * 0.8;
    i[static_cast<size_t>(k)] = 0.05 + g * std::cos(ph) / (1 - 0.1 * a);
    q[static_cast<size_t>(k)] = -0.02 + g * std::sin(ph) / (1 - 0.1 * a);
  }
  auto t = std::make_shared<clsVNAData>();
  t->SetFData(std::move(f));
  t->SetIRData(std::move(i));
  t->SetQRData(std::move(q));
  return t;
}

clsVNACalKit::Ptr Kit() {
  clsVNACalKit kit;
  const char* keys[] = {"Open", "Short", "Load", "Through"};
  // Element types 1 to 4 pair with the keys in the order listed, through keys[t - 1].
  for (int32_t t = 1; t <= 4; ++t) {
    auto e = std::make_shared<clsVNACalElement>();
    e->Name = keys[t - 1];
    e->ElementType = t;
    e->DelayPs = 30;
    e->Term0 = 40;
    kit.AddElement(e, keys[t - 1]);
  }
  // The interpolation uses the same start and end frequencies as Reading and passes kPoints - 1,
  // so the kit lines up with the standards.
  return kit.GetInterpolation(1e6, 1e6 + 6e5 * (kPoints - 1), kPoints - 1);
}

void BM_SolveOnePort(benchmark::State& state) {
  const clsVNAData::Ptr open = Reading(1), short_ = Reading(-1), load = Reading(0);
  // Argument 0 leaves CalKit null, for ideal standards. Argument 1 builds the kit here, before the
  // timed loop, so its interpolation is not counted.
  const clsVNACalKit::Ptr kit = state.range(0) ? Kit() : nullptr;
  for (auto _ : state) {
    // A fresh calibration on each pass, so every iteration solves the terms from nothing.
    clsVNACalibration cal;
    cal.CalKit = kit;
    cal.CalibrateSxx(clsIQ(50, 0), open.get(), short_.get(), load.get());
    benchmark::DoNotOptimize(cal.Ba);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.SetLabel(state.range(0) ? "kit standards, rewritten" : "ideal standards");
}
BENCHMARK(BM_SolveOnePort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CorrectReflection(benchmark::State& state) {
  const clsVNAData::Ptr open = Reading(1), short_ = Reading(-1), load = Reading(0), dut = Reading(0.3);
  clsVNACalibration cal;
  // The terms are solved once before timing, so only the correction is measured.
  cal.CalibrateSxx(clsIQ(50, 0), open.get(), short_.get(), load.get());
  for (auto _ : state) {
    cal.Normalize(dut.get(), 1);
    benchmark::DoNotOptimize(dut->Sxx());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CorrectReflection)->Unit(benchmark::kMillisecond);

// What one calibration step of a sweep costs: the terms solved anew, then the trace corrected.
void BM_SolveAndCorrect(benchmark::State& state) {
  const clsVNAData::Ptr open = Reading(1), short_ = Reading(-1), load = Reading(0), dut = Reading(0.3);
  for (auto _ : state) {
    clsVNACalibration cal;
    cal.CalibrateSxx(clsIQ(50, 0), open.get(), short_.get(), load.get());
    cal.Normalize(dut.get(), 1);
    benchmark::DoNotOptimize(dut->Sxx());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_SolveAndCorrect)->Unit(benchmark::kMillisecond);

void BM_CorrectTransmission(benchmark::State& state) {
  // Isolation is Reading(0), which holds only the constant offset.
  const clsVNAData::Ptr through = Reading(1), isolation = Reading(0), dut = Reading(0.5);
  clsVNACalibration cal;
  cal.CalibrateSxy(through.get(), isolation.get());
  for (auto _ : state) {
    cal.Normalize(dut.get(), 2);
    benchmark::DoNotOptimize(dut->Sxy());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CorrectTransmission)->Unit(benchmark::kMillisecond);

// A session's calibration set: four standards and two measured traces of 10,001 points.
void BM_CalSetRead(benchmark::State& state) {
  // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable array.
  char folder[] = "/tmp/torvan-bench-calset-XXXXXX";
  // Without a folder, the run is marked as failed and returns before the loop.
  if (!mkdtemp(folder)) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const std::string path = std::string(folder) + "/set.txt";
  {
    // The set is built and saved in its own scope, so it is gone and the file closed before any
    // timed read.
    clsVNACalSet set;
    set.Key = "S11";
    set.MeasurementType = 3;
    set.SetCalOpen(Reading(1));
    set.SetCalShort(Reading(-1));
    set.SetCalLoad(Reading(0));
    set.SetCalThrough(Reading(1));
    set.SetReturnData(Reading(0.3));
    set.SetThroughData(Reading(0.5));
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    set.SaveToFile(f, "S11", 6);
    f.FClose();
  }
  for (auto _ : state) {
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_READ, OPEN_EXISTING);
    clsVNACalSet set;
    // Each pass reads into a new set, so nothing from the previous pass carries over.
    set.ReadFromFile(f);
    benchmark::DoNotOptimize(set.Calibration);
  }
  // There are six traces per read: four standards plus the return and through data.
  state.SetItemsProcessed(state.iterations() * 6 * kPoints);
  // Removes set.txt together with its folder, after the loop.
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CalSetRead)->Unit(benchmark::kMillisecond);

}  // namespace
