// The transform pair that every time-domain view runs (FFTInit then FFT2Time on an unchanged
// size), FFT2Time alone and FFTInit alone, against FFTW 3 on the same split-complex data with an
// estimate-mode plan, and against the stage-by-stage form the library must match bit for bit.
// The counter vs_fftw is the time per call over FFTW's best time per transform.
// BM_VsFftwMeasure times FFT2Time and an FFTW measure-mode plan alternately on the same arrays,
// placed as a caller may place them; its counter vs_measure is the ratio of their best batches.
// bench/fft/fresh_processes.sh runs it in separate processes and reports the worst ratio.
// Set DAFREL_NO_AVX2=1 to measure the baseline vector code.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fftw3.h>
#include <map>
#include <random>
#include <vector>

#include "fft/Dafrel.h"
#include "tests/fft/LiteralFft.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Data {
  std::vector<double> re0, im0;  // the spectrum each timed call starts from
  double* re;
  double* im;
  int32_t n;
  explicit Data(int32_t size) : re0(static_cast<size_t>(size)), im0(static_cast<size_t>(size)), n(size) {
    std::mt19937 gen(1);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (size_t k = 0; k < re0.size(); ++k) {
      re0[k] = u(gen);
      im0[k] = u(gen);
    }
    re = fftw_alloc_real(static_cast<size_t>(size));
    im = fftw_alloc_real(static_cast<size_t>(size));
    Reset();
  }
  ~Data() {
    fftw_free(re);
    fftw_free(im);
  }
  Data(const Data&) = delete;
  Data& operator=(const Data&) = delete;
  // Fresh input for every call: repeated in-place transforms would run into subnormals or overflow.
  void Reset() {
    std::memcpy(re, re0.data(), re0.size() * sizeof(double));
    std::memcpy(im, im0.data(), im0.size() * sizeof(double));
  }
};

// Runs fn on fresh data per call and returns the seconds spent in fn alone.
template <typename Fn>
double TimeCalls(Data& d, int64_t calls, Fn fn) {
  double seconds = 0;
  for (int64_t c = 0; c < calls; ++c) {
    d.Reset();
    const auto t0 = Clock::now();
    fn();
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  benchmark::DoNotOptimize(d.re[0]);
  return seconds;
}

fftw_plan Plan(Data& d) {
  fftw_iodim dim{d.n, 1, 1};
  // In place; FFTW's forward sign (e^-j) is the direction of FFT2Time.
  return fftw_plan_guru_split_dft(1, &dim, 0, nullptr, d.re, d.im, d.re, d.im, FFTW_ESTIMATE);
}

// FFTW's time per transform of size n: the best of several batches.
double FftwSeconds(int32_t n) {
  static std::map<int32_t, double> cache;
  if (auto it = cache.find(n); it != cache.end()) return it->second;
  Data d(n);
  fftw_plan p = Plan(d);
  const int64_t calls = std::max<int64_t>(20, (1 << 22) / n);
  double best = 1e30;
  for (int batch = 0; batch < 7; ++batch)
    best = std::min(best, TimeCalls(d, calls, [&] { fftw_execute(p); }) / static_cast<double>(calls));
  fftw_destroy_plan(p);
  cache[n] = best;
  return best;
}

template <typename Fn>
void Run(benchmark::State& state, Data& d, Fn fn) {
  double seconds = 0;
  int64_t calls = 0;
  for (auto _ : state) {
    const double t = TimeCalls(d, 1, fn);
    state.SetIterationTime(t);
    seconds += t;
    ++calls;
  }
  state.counters["vs_fftw"] = seconds / static_cast<double>(calls) / FftwSeconds(d.n);
}

void BM_Fftw(benchmark::State& state) {
  Data d(static_cast<int32_t>(state.range(0)));
  fftw_plan p = Plan(d);
  Run(state, d, [&] { fftw_execute(p); });
  fftw_destroy_plan(p);
}

void BM_DafrelInitAndTime(benchmark::State& state) {
  Data d(static_cast<int32_t>(state.range(0)));
  FFTInit(d.n);
  Run(state, d, [&] {
    FFTInit(d.n);
    FFT2Time(d.n, d.re, d.im);
  });
}

void BM_DafrelTime(benchmark::State& state) {
  Data d(static_cast<int32_t>(state.range(0)));
  FFTInit(d.n);
  Run(state, d, [&] { FFT2Time(d.n, d.re, d.im); });
}

// The stage-by-stage form with its table build per call, as a transcription of the definition
// would run it.
void BM_StageByStageInitAndTime(benchmark::State& state) {
  Data d(static_cast<int32_t>(state.range(0)));
  LiteralFft ref;
  Run(state, d, [&] {
    ref.Init(d.n);
    ref.Transform(d.n, d.re, d.im, -1);
  });
}

void BM_StageByStageTime(benchmark::State& state) {
  Data d(static_cast<int32_t>(state.range(0)));
  LiteralFft ref;
  ref.Init(d.n);
  Run(state, d, [&] { ref.Transform(d.n, d.re, d.im, -1); });
}

// FFTInit of the size already initialised, as before every transform.
void BM_DafrelInitUnchanged(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  FFTInit(n);
  for (auto _ : state) benchmark::DoNotOptimize(FFTInit(n));
}

// FFTInit alternating between two sizes, as views of different lengths do.
void BM_DafrelInitChanged(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(FFTInit(n));
    benchmark::DoNotOptimize(FFTInit(n / 2));
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

// Where the caller's two arrays lie: both page-aligned and back to back; the imaginary array 4 KB
// past the end of the real one; 64 bytes past it; both off by one double from a 16-byte boundary.
struct Placement {
  const char* name;
  size_t reOffset;  // bytes from a page boundary
  size_t gap;       // bytes between the end of re and the start of im
};
constexpr Placement kPlacements[] = {{"page", 0, 0}, {"gap4k", 0, 4096}, {"gap64", 0, 64}, {"odd8", 8, 0}};

struct Placed {
  void* block;
  double* re;
  double* im;
  std::vector<double> re0, im0;
  int32_t n;
  Placed(int32_t size, const Placement& p) : re0(static_cast<size_t>(size)), im0(static_cast<size_t>(size)), n(size) {
    const size_t bytes = static_cast<size_t>(size) * sizeof(double);
    const size_t total = (p.reOffset + 2 * bytes + p.gap + 4095) / 4096 * 4096;
    block = std::aligned_alloc(4096, total);
    re = reinterpret_cast<double*>(static_cast<char*>(block) + p.reOffset);
    im = reinterpret_cast<double*>(reinterpret_cast<char*>(re) + bytes + p.gap);
    std::mt19937 gen(1);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (size_t k = 0; k < re0.size(); ++k) {
      re0[k] = u(gen);
      im0[k] = u(gen);
    }
    Reset();
  }
  ~Placed() { std::free(block); }
  Placed(const Placed&) = delete;
  Placed& operator=(const Placed&) = delete;
  void Reset() {
    std::memcpy(re, re0.data(), re0.size() * sizeof(double));
    std::memcpy(im, im0.data(), im0.size() * sizeof(double));
  }
};

// Seconds per call of a batch of calls on fresh data each.
template <typename Fn>
double BatchSeconds(Placed& d, int64_t calls, Fn fn) {
  double seconds = 0;
  for (int64_t c = 0; c < calls; ++c) {
    d.Reset();
    const auto t0 = Clock::now();
    fn();
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  benchmark::DoNotOptimize(d.re[0]);
  return seconds / static_cast<double>(calls);
}

void BM_VsFftwMeasure(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const Placement& where = kPlacements[state.range(1)];
  Placed d(n, where);
  fftw_iodim dim{n, 1, 1};
  // Planned on these very arrays, so FFTW sees their alignment; measuring overwrites them.
  fftw_plan p = fftw_plan_guru_split_dft(1, &dim, 0, nullptr, d.re, d.im, d.re, d.im, FFTW_MEASURE);
  d.Reset();
  FFTInit(n);
  const int64_t calls = std::max<int64_t>(8, (1 << 19) / n);
  double bestMine = 1e30, bestFftw = 1e30;
  for (auto _ : state) {
    // Alternating batches, so that both see the same state of the machine.
    const double mine = BatchSeconds(d, calls, [&] { FFT2Time(n, d.re, d.im); });
    const double fftw = BatchSeconds(d, calls, [&] { fftw_execute(p); });
    bestMine = std::min(bestMine, mine);
    bestFftw = std::min(bestFftw, fftw);
    state.SetIterationTime(mine);
  }
  fftw_destroy_plan(p);
  state.counters["dafrel_us"] = bestMine * 1e6;
  state.counters["fftw_us"] = bestFftw * 1e6;
  state.counters["vs_measure"] = bestMine / bestFftw;
  state.SetLabel(where.name);
}

void SizesAndPlacements(benchmark::internal::Benchmark* b) {
  for (int64_t n : {1024, 4096, 16384, 32768})
    for (int64_t p = 0; p < static_cast<int64_t>(std::size(kPlacements)); ++p) b->Args({n, p});
}
BENCHMARK(BM_VsFftwMeasure)->Apply(SizesAndPlacements)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);

void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t n : {1024, 4096, 16384, 32768}) b->Arg(n);
}
BENCHMARK(BM_Fftw)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DafrelTime)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DafrelInitAndTime)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageByStageTime)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageByStageInitAndTime)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DafrelInitUnchanged)->Apply(Sizes)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_DafrelInitChanged)->Apply(Sizes)->Unit(benchmark::kNanosecond);

}  // namespace
