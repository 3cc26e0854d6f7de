// The Touchstone export of a 10,001-point two-port data set (resampled onto 10,001 points and
// written through the file object), beside the Touchstone writer's own resampled write of the
// same four sets, in points per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <malloc.h>
#include <random>
#include <string>

#include "data/clsTouchStone.h"
#include "foundation/AppHooks.h"
#include "foundation/clsFile.h"
#include "measurement/clsVNADataSet.h"
#include "tests/measurement/Model.h"

namespace {

constexpr int32_t kPoints = 10001;
// Span of 1 MHz to 6 GHz, used for the grid and as the export range.
constexpr double kFrom = 1e6, kTo = 6e9;

// The allocator settings of the program (app/torvan/main.cpp).
const bool kProgramAllocator = [] {
  // Called once, during static initialization, before any benchmark runs.
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  return true;
}();

// mkdtemp replaces the XXXXXX and creates the directory; path stays empty if that fails. Removal
// takes an error code, so cleanup never throws.
struct Scratch {
  Scratch() {
    char name[] = "/tmp/torvan-bench-tsx-XXXXXX";
    if (mkdtemp(name)) path = name;
  }
  ~Scratch() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

const std::string& Folder() {
  // Made on first use and removed at program exit.
  static const Scratch scratch;
  return scratch.path;
}

// Each of the kPoints values has real and imaginary parts drawn uniformly from [-1, 1).
model::Vec Random(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(-1, 1);
  model::Vec v;
  for (int32_t k = 0; k < kPoints; ++k) v.emplace_back(u(rng), u(rng));
  return v;
}

// Four sets of corrected values on an even grid.
struct Bench {
  std::vector<double> f = model::Grid(kPoints, kFrom, kTo);
  clsVNADataSet ds;
  model::Vec s11, s21, s12, s22;
  Bench() {
    // Fixed seed 5, so each run of the same build writes the same values.
    std::mt19937_64 rng(5);
    s11 = Random(rng);
    s21 = Random(rng);
    s12 = Random(rng);
    s22 = Random(rng);
    model::AddReflection(ds, 1);
    model::AddReflection(ds, 2);
    model::AddTransmission(ds, 2, 1);
    model::AddTransmission(ds, 1, 2);
    // The sets are set up after the four are added and before CalS11() and the others are filled.
    ds.SetupCalSets();
    auto refl = [&](const model::Vec& v) {
      auto t = model::Trace(f, v);
      t->SetSxx(model::ToIQ(v));
      return t;
    };
    auto trans = [&](const model::Vec& v) {
      auto t = model::Trace(f, v);
      t->SetSxy(model::ToIQ(v));
      return t;
    };
    ds.CalS11()->SetReturnData(refl(s11));
    ds.CalS22()->SetReturnData(refl(s22));
    ds.CalS21()->SetThroughData(trans(s21));
    ds.CalS12()->SetThroughData(trans(s12));
  }
};

// Counts iterations × 10,001 points; kIsRate divides by the elapsed time.
void PerPoint(benchmark::State& state) {
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kPoints), benchmark::Counter::kIsRate);
}

void BM_DataSetSaveToTouchstone(benchmark::State& state) {
  Bench b;
  const std::string file = Folder() + "/export.s2p";
  for (auto _ : state) {
    clsFile out;
    out.SetFileName(file);
    // CREATE_ALWAYS recreates the file each pass, with open and close inside the timed loop.
    out.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    b.ds.SaveToTouchstone(out, 0, kFrom, kTo, kPoints);
    out.FClose();
  }
  PerPoint(state);
}
BENCHMARK(BM_DataSetSaveToTouchstone)->Unit(benchmark::kMillisecond);

// The same sets through the Touchstone writer's resampled write.
void BM_TouchStoneResampledWrite(benchmark::State& state) {
  Bench b;
  clsTouchStone t;
  // Every question is answered yes, so repeated writes of writer.s2p never wait on a prompt.
  t.Ask = [](const std::string&, int32_t, const std::string&) { return MsgBox::ResultYes; };
  const model::Vec* vals[] = {&b.s11, &b.s21, &b.s12, &b.s22};
  const char* names[] = {"S11", "S21", "S12", "S22"};
  for (int k = 0; k < 4; ++k) {
    clsIQData::Ptr d = model::ToIQ(*vals[k]);
    d->SetName(names[k]);
    d->SetFValues(b.f);
    t.IQData->Add(d);
  }
  for (auto _ : state) t.SaveToTouchstone(Folder(), "writer.s2p", kFrom, kTo, kPoints);
  PerPoint(state);
}
BENCHMARK(BM_TouchStoneResampledWrite)->Unit(benchmark::kMillisecond);

}  // namespace
