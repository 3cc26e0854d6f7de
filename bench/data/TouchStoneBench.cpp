// Writing and reading a 10,001-point two-port Touchstone file (four sets), in MB/s of file text
// and points per second, for each number format. With TORVAN_TOUCHSTONE_FILES set to files
// separated by ":", BM_ReadTouchstoneFile reads each of them as well (bench/data/
// touchstone_vs_scikit_rf.py runs it beside scikit-rf on the same files).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sstream>
#include <filesystem>
#include <malloc.h>
#include <random>
#include <string>

#include "data/clsTouchStone.h"
#include "foundation/AppHooks.h"

namespace {

// Freed memory stays in the process as the program keeps it (its main sets the same), unless
// TORVAN_BENCH_PLAIN_MALLOC is set.
const bool kProgramMalloc = [] {
  if (std::getenv("TORVAN_BENCH_PLAIN_MALLOC")) return false;
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  return true;
}();

constexpr int32_t kPoints = 10001;
const char* const kFormats[] = {"RI", "MA", "DB"};

// A folder of the run's own, removed when the run ends.
struct Scratch {
  Scratch() {
    char name[] = "/tmp/torvan-bench-ts-XXXXXX";
    if (mkdtemp(name)) path = name;
  }
  ~Scratch() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

std::string Folder() {
  static const Scratch scratch;
  return scratch.path;
}

clsTouchStone::DataSets Sets() {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> u(-1, 1);
  clsTouchStone::DataSets sets;
  for (const char* name : {"S11", "S21", "S12", "S22"}) {
    auto d = std::make_shared<clsIQData>();
    d->SetName(name);
    d->SetSize(kPoints);
    d->CreateFData(1e6, 6e9);
    for (int32_t k = 0; k < kPoints; ++k) d->SetValue(k, clsIQ(u(rng), u(rng)));
    sets.Add(d);
  }
  return sets;
}

clsTouchStone Writer(const char* format) {
  clsTouchStone t;
  t.ParameterFormat = format;
  t.ParameterUnit = "GHZ";
  t.Ask = [](const std::string&, int32_t, const std::string&) { return MsgBox::ResultYes; };
  return t;
}

void Rates(benchmark::State& state, const std::string& file) {
  const double bytes = static_cast<double>(std::filesystem::file_size(file));
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kPoints), benchmark::Counter::kIsRate);
}

void BM_WriteS2P(benchmark::State& state) {
  const char* format = kFormats[state.range(0)];
  const std::string file = Folder() + "/write.s2p";
  const clsTouchStone::DataSets source = Sets();
  for (auto _ : state) {
    // The writer converts the sets it is given, so every pass writes fresh copies.
    state.PauseTiming();
    clsTouchStone t = Writer(format);
    for (const clsIQData::Ptr& s : source) t.IQData->Add(s->GetCopy());
    state.ResumeTiming();
    t.SaveToTouchstone2(file);
  }
  Rates(state, file);
  state.SetLabel(format);
}
BENCHMARK(BM_WriteS2P)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_ReadS2P(benchmark::State& state) {
  const char* format = kFormats[state.range(0)];
  const std::string file = Folder() + "/read-" + format + ".s2p";
  {
    clsTouchStone t = Writer(format);
    clsTouchStone::DataSets sets = Sets();
    t.SaveToTouchstone2(file, &sets);
  }
  for (auto _ : state) {
    clsTouchStone t;
    t.ReadTouchTone("", file);
    benchmark::DoNotOptimize(t.IQData->Count());
  }
  Rates(state, file);
  state.SetLabel(format);
}
BENCHMARK(BM_ReadS2P)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The files named in TORVAN_TOUCHSTONE_FILES, each read whole per iteration.
const int kFileReads = [] {
  const char* list = std::getenv("TORVAN_TOUCHSTONE_FILES");
  if (!list) return 0;
  std::stringstream names(list);
  std::string file;
  int count = 0;
  while (std::getline(names, file, ':')) {
    if (file.empty()) continue;
    benchmark::RegisterBenchmark(("BM_ReadTouchstoneFile/" + std::filesystem::path(file).filename().string()).c_str(),
                                 [file](benchmark::State& state) {
                                   for (auto _ : state) {
                                     clsTouchStone t;
                                     t.ReadTouchTone("", file);
                                     benchmark::DoNotOptimize(t.IQData->Count());
                                   }
                                   state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(file)) *
                                                           state.iterations());
                                 })
        ->Unit(benchmark::kMillisecond);
    ++count;
  }
  return count;
}();

}  // namespace
