// A measurement's kit resampled onto a 10,001-point sweep (modelled and measured standards), the
// kit file of a manager with measured standards read back, the standard search over many kits,
// and a 4,092-point port calibration image encoded and decoded.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "calibration/clsVNACalData.h"
#include "calibration/clsVNACalKitManager.h"
#include "foundation/clsFile.h"

namespace {

// Intervals of the sweep; the interpolation yields kSteps + 1 = 10001 points per standard.
constexpr int32_t kSteps = 10000;

// Every modelled standard gets the same delay and terms; only its name and type differ.
clsVNACalElement::Ptr Standard(const char* name, int32_t type) {
  auto e = std::make_shared<clsVNACalElement>();
  e->Name = name;
  e->ElementType = type;
  e->DelayPs = 30;
  e->Term0 = 40;
  e->Term1 = -300;
  e->Term2 = 20;
  e->Term3 = -0.2;
  return e;
}

// A standard defined by its measured response, as imported from a Touchstone file.
clsVNACalElement::Ptr Measured(const char* name, int32_t type, int32_t points) {
  // Starts from the modelled fields, then switches to its measured data. Point k is (1 - 1e-5k,
  // -1e-5k), so point 1600 is (0.984, -0.016).
  auto e = Standard(name, type);
  e->ElementDefinition = 1;
  e->Data = std::make_shared<clsIQData>();
  e->Data->SetSize(points);
  e->Data->CreateFData(1e6, 6e9);
  for (int32_t k = 0; k < points; ++k) e->Data->SetValue(k, clsIQ(1 - 1e-5 * k, -1e-5 * k));
  return e;
}

// Types 1 to 4 go with the four names in order. Measured standards carry 1601 points, which the
// benchmark resamples onto 10001.
clsVNACalKit MeasurementKit(bool measured) {
  clsVNACalKit kit;
  const char* keys[] = {"Open", "Short", "Load", "Through"};
  for (int32_t t = 1; t <= 4; ++t)
    kit.AddElement(measured ? Measured(keys[t - 1], t, 1601) : Standard(keys[t - 1], t), keys[t - 1]);
  return kit;
}

void BM_KitInterpolation(benchmark::State& state) {
  const clsVNACalKit kit = MeasurementKit(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(kit.GetInterpolation(1e6, 6e9, kSteps));
  state.SetItemsProcessed(state.iterations() * 4 * (kSteps + 1));
  state.SetLabel(state.range(0) ? "measured standards" : "modelled standards");
}
BENCHMARK(BM_KitInterpolation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_KitFileRead(benchmark::State& state) {
  // mkdtemp replaces the Xs in place and creates a new folder, so runs do not share files.
  char folder[] = "/tmp/torvan-bench-kit-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const std::string path = std::string(folder) + "/Torvan.vcm";
  clsVNACalKitManager m;
  for (int k = 0; k < 4; ++k) {
    auto kit = std::make_shared<clsVNACalKit>();
    kit->SetName("Kit " + std::to_string(k));
    kit->AddElement(Measured("Open", 1, 10001));
    kit->AddElement(Measured("Short", 2, 10001));
    m.CalKits().Add(kit, kit->Name());
  }
  {
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    // The file is written once before timing; only opening and reading it are timed.
    m.SaveToFile(f, "CalKits1", 4);
    f.FClose();
  }
  for (auto _ : state) {
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_READ, OPEN_EXISTING);
    clsVNACalKitManager back;
    back.ReadFromFile(f);
    benchmark::DoNotOptimize(back.CalKits().Count());
  }
  // The rate is in bytes of the written file per second; the scratch folder is removed afterwards.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_KitFileRead)->Unit(benchmark::kMillisecond);

void BM_FindCalElement(benchmark::State& state) {
  clsVNACalKitManager m;
  // Fifty kits of nine standards each, their types cycling 1, 2, 3, 4.
  for (int k = 0; k < 50; ++k) {
    auto kit = std::make_shared<clsVNACalKit>();
    kit->SetName("Kit " + std::to_string(k));
    for (int e = 0; e < 9; ++e) {
      auto el = Standard(("E" + std::to_string(e)).c_str(), 1 + e % 4);
      el->PortConnector1 = "SMA";
      kit->AddElement(el);
    }
    m.CalKits().Add(kit, kit->Name());
  }
  // The default kit comes last, so the search visits everything.
  auto generic = m.CalKit("Generic");
  // Removing Generic and adding it again puts it after the fifty new kits.
  m.CalKits().Remove("Generic");
  m.CalKits().Add(generic, "Generic");
  for (auto _ : state) benchmark::DoNotOptimize(m.FindCalElement(4, 1e6, 6e9, "Generic", 0, "Generic", 1));
}
BENCHMARK(BM_FindCalElement);

void BM_PortCalibrationImage(benchmark::State& state) {
  clsVNAData t;
  std::vector<double> f(4092), i(4092), q(4092);
  for (size_t k = 0; k < f.size(); ++k) {
    f[k] = 1e6 + 1e6 * static_cast<double>(k);
    i[k] = 0.5 - 1e-4 * static_cast<double>(k);
    q[k] = 1e-4 * static_cast<double>(k);
  }
  t.SetFData(f);
  t.SetIRData(i);
  t.SetQRData(q);
  clsVNACalData d;
  d.PutVNAData(t, 1, 3, -10000);
  for (auto _ : state) {
    // Each iteration encodes the image and decodes it into a new object, so both directions are
    // timed.
    const std::vector<uint8_t> image = d.GetData();
    clsVNACalData back;
    back.PutData(image);
    benchmark::DoNotOptimize(back.VNAData);
  }
  state.SetBytesProcessed(state.iterations() * 32760);
}
BENCHMARK(BM_PortCalibrationImage)->Unit(benchmark::kMicrosecond);

}  // namespace
