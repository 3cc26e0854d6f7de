// Inputs per second of the settings file's fuzz target: the seed inputs, and a whole settings file
// as the program writes it at its end. The target's own code runs, linked in as it is.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

#include "foundation/clsOptions.h"
#include "foundation/modMain.h"
#include "foundation/modSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Input = std::vector<uint8_t>;

std::vector<Input> Seeds() {
  std::vector<Input> inputs;
  for (auto& entry : std::filesystem::directory_iterator(TORVAN_SOURCE_TREE "/tests/fuzz/corpus/settings_file")) {
    std::ifstream in(entry.path(), std::ios::binary);
    inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return inputs;
}

// The options and two window placements, saved by the program's own code.
Input WholeFile() {
  const std::string path = "/tmp/torvan-bench-settings-" + std::to_string(::getpid()) + ".ini";
  IniFileName = path;
  {
    clsOptions options;
    options.GetSettings("Torvan", "Options");
    options.SaveSettings("Torvan", "Options");
    for (const char* form : {"frmMain", "frmOptions"}) {
      IniSaveGroup group;
      SaveIniSetting("", form, "WindowState", 0);
      SaveIniSetting("", form, "Left", 1200);
      SaveIniSetting("", form, "Top", 900);
      SaveIniSetting("", form, "Width", 15360);
      SaveIniSetting("", form, "Height", 11520);
    }
  }
  IniFileName.clear();
  std::ifstream in(path, std::ios::binary);
  Input bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ::unlink(path.c_str());
  return bytes;
}

void RunInputs(benchmark::State& state, const std::vector<Input>& inputs) {
  int64_t runs = 0;
  for (auto _ : state) {
    for (const Input& in : inputs) LLVMFuzzerTestOneInput(in.data(), in.size());
    runs += static_cast<int64_t>(inputs.size());
  }
  state.SetItemsProcessed(runs);
}

void BM_SettingsFuzzSeeds(benchmark::State& state) { RunInputs(state, Seeds()); }
BENCHMARK(BM_SettingsFuzzSeeds)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_SettingsFuzzWholeFile(benchmark::State& state) { RunInputs(state, {WholeFile()}); }
BENCHMARK(BM_SettingsFuzzWholeFile)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
