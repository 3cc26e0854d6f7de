// Writing and reading a 50 MB tagged text file of measured-data lines (I and Q pairs).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "foundation/modVNAFuncs.h"

namespace {

constexpr int64_t kTargetBytes = 50LL * 1024 * 1024;

// One fixed path, shared by both benchmarks; each removes the file when it is done.
std::string BenchPath() { return "/tmp/torvan-bench-tagged.txt"; }

int64_t WriteFile(const std::string& path) {
  clsFile f;
  f.SetFileName(path);
  f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
  modVNAFuncs::WriteBlockStart(f, "__IQData_", "Trace1");
  int64_t bytes = 0, i = 0;
  while (bytes < kTargetBytes) {
    // Adding 3 keeps the divisor nonzero at i = 0, where the second value is -1/3.
    std::string line = DblToStr(0.001 * static_cast<double>(i)) + " " + DblToStr(-1.0 / static_cast<double>(i + 3));
    modVNAFuncs::WriteLine(f, line);
    // Each line counts as its text plus two bytes. The loop stops at the first line that reaches
    // the target, so the count ends slightly past 50 MiB and leaves out the block tags.
    bytes += static_cast<int64_t>(line.size()) + 2;
    ++i;
  }
  modVNAFuncs::WriteBlockEnd(f, "__IQData_");
  f.FClose();
  return bytes;
}

void BM_WriteTaggedText(benchmark::State& state) {
  int64_t bytes = 0;
  for (auto _ : state) bytes += WriteFile(BenchPath());
  state.SetBytesProcessed(bytes);
  unlink(BenchPath().c_str());
}
BENCHMARK(BM_WriteTaggedText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadTaggedText(benchmark::State& state) {
  // Written once before timing; the timed passes only read.
  WriteFile(BenchPath());
  int64_t bytes = 0;
  for (auto _ : state) {
    clsFile f;
    f.SetFileName(BenchPath());
    f.FOpen(GENERIC_READ, OPEN_EXISTING);
    double sum = 0;
    while (!f.EndOfFile()) {
      std::string line = f.ReadLine();
      size_t blank = line.find(' ');
      // Lines starting with '<' are skipped, and only the text before the first blank is parsed,
      // so the sum covers the first value of each pair.
      if (blank != std::string::npos && line[0] != '<') sum += StrToDbl(std::string_view(line).substr(0, blank));
    }
    benchmark::DoNotOptimize(sum);
    // Unlike the write count, the file size includes the block tags.
    bytes += f.FileSize();
  }
  state.SetBytesProcessed(bytes);
  unlink(BenchPath().c_str());
}
BENCHMARK(BM_ReadTaggedText)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
