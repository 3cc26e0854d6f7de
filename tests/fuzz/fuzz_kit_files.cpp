// Feeds arbitrary bytes to the readers of calibration kits as files bring them: the kit manager
// (Torvan.vcm), a kit (an imported *.vck) and an element (*.vce). Only Error may escape; a failed
// read leaves the object as it was; what reads writes out and reads back, and from the second
// writing on the text stays the same.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "calibration/clsVNACalElement.h"
#include "calibration/clsVNACalKit.h"
#include "calibration/clsVNACalKitManager.h"
#include "platform/Error.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using fuzzfiles::ReadFile;
using fuzzfiles::WriteFile;

// Reads the input into a fresh object, checks the failure and round-trip rules.
template <class T>
void Check(const std::string& in, const std::string& out) {
  T object;
  const std::string before = WriteFile(out, [&](clsFile& f) { object.SaveToFile(f, "Fuzz", 0); });
  try {
    ReadFile(in, [&](clsFile& f) { object.ReadFromFile(f); });
  } catch (const Error&) {
    if (WriteFile(out, [&](clsFile& f) { object.SaveToFile(f, "Fuzz", 0); }) != before) std::abort();
    return;
  }
  try {
    // A manager without connectors or kits gains the defaults when it reads back, so the text
    // must be the same from the second writing on.
    WriteFile(out, [&](clsFile& f) { object.SaveToFile(f, "Fuzz", 0); });
    T back;
    ReadFile(out, [&](clsFile& f) { back.ReadFromFile(f); });
    const std::string second = WriteFile(out, [&](clsFile& f) { back.SaveToFile(f, "Fuzz", 0); });
    T again;
    ReadFile(out, [&](clsFile& f) { again.ReadFromFile(f); });
    if (WriteFile(out, [&](clsFile& f) { again.SaveToFile(f, "Fuzz", 0); }) != second) std::abort();
  } catch (const Error&) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInputFile input(data, size, "kit");
  FuzzInputFile output(nullptr, 0, "kit-out");
  if (input.Path().empty() || output.Path().empty()) return 0;
  Check<clsVNACalKitManager>(input.Path(), output.Path());
  Check<clsVNACalKit>(input.Path(), output.Path());
  Check<clsVNACalElement>(input.Path(), output.Path());
  return 0;
}
