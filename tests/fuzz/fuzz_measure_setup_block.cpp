// Feeds arbitrary bytes to the reader of the "VNAMeasureSetup" block and the port, measure-set,
// cycle, calibration-set and data-set blocks nested in it. Only Error may escape; a failed read
// must leave the setup as it was; what this program saves must read back and save as the same
// text.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "foundation/clsFile.h"
#include "measurement/clsVNAMeasureSetup.h"
#include "platform/Error.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

void ReadFile(const std::string& path, const std::function<void(clsFile&)>& read) {
  clsFile f;
  f.SetFileName(path);
  f.FOpen(GENERIC_READ, OPEN_EXISTING);
  read(f);
}

std::string WriteFile(const std::string& path, const clsVNAMeasureSetup& s) {
  {
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    s.SaveToFile(f, "Fuzz", 6);
    f.FClose();
  }
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Setup(const std::string& in, const std::string& out) {
  clsVNAMeasureSetup s;
  s.SetTestCase(3);
  s.SetTraceName("Before");
  s.MeasureP1()->SetPortConnector("N 50");
  const auto ds = s.DataSet();
  const auto ms = s.MeasureSet();
  const int32_t steps = s.CalMeasureSets().Count();
  try {
    ReadFile(in, [&](clsFile& f) { s.ReadFromFile(f); });
  } catch (const Error&) {
    if (s.TestCase() != 3 || s.TraceName() != "Before" || s.DataSet() != ds || s.MeasureSet() != ms ||
        s.CalMeasureSets().Count() != steps || s.MeasureP1()->PortConnector() != "N 50" ||
        s.MeasureP2()->MeasureFromP1() != 14)
      std::abort();
    return;
  }
  try {
    WriteFile(out, s);
    clsVNAMeasureSetup once;
    ReadFile(out, [&](clsFile& f) { once.ReadFromFile(f); });
    const std::string first = WriteFile(out, once);
    clsVNAMeasureSetup back;
    ReadFile(out, [&](clsFile& f) { back.ReadFromFile(f); });
    const std::string second = WriteFile(out, back);
    if (first != second) std::abort();
  } catch (const Error&) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInputFile in(data, size, "setup");
  FuzzInputFile out(nullptr, 0, "setup-out", FuzzInputFile::MemoryFolder());
  if (!in.Path().empty() && !out.Path().empty()) Setup(in.Path(), out.Path());
  return 0;
}
