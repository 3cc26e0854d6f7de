// Feeds arbitrary bytes to the readers of the sweep set file (Torvan.sst) and of the "VNA"
// block of the instrument settings. Only Error may escape; what reads must write out and read
// back without an error.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "instrument/clsVNA.h"
#include "instrument/clsVNASweepManager.h"
#include "platform/Error.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using fuzzfiles::ReadFile;
using fuzzfiles::WriteFile;

template <class T, class... Args>
void Check(const std::string& in, const std::string& out, Args&&... args) {
  T object(args...);
  try {
    ReadFile(in, [&](clsFile& f) { object.ReadFromFile(f); });
  } catch (const Error&) {
    return;
  }
  try {
    WriteFile(out, [&](clsFile& f) { object.SaveToFile(f, "Fuzz", 0); });
    T back(args...);
    ReadFile(out, [&](clsFile& f) { back.ReadFromFile(f); });
  } catch (const Error&) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInputFile input(data, size, "sst");
  FuzzInputFile output(nullptr, 0, "sst-out");
  if (input.Path().empty() || output.Path().empty()) return 0;
  Check<clsVNASweepManager>(input.Path(), output.Path());
  Check<clsVNA>(input.Path(), output.Path(), nullptr);
  return 0;
}
