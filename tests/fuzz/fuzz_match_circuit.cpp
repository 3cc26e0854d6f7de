// Feeds arbitrary bytes to the reader of the "MatchCircuit" block. Only Error may escape; a
// failed read leaves the network as it was; one that reads writes out, reads back and writes out
// the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/clsMatchCircuit.h"
#include "platform/Error.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzInput.h"

using fuzzfiles::ReadFile;
using fuzzfiles::WriteFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInputFile input(data, size, "match");
  FuzzInputFile output(nullptr, 0, "match-out");
  if (input.Path().empty() || output.Path().empty()) return 0;
  clsMatchCircuit m;
  const std::string before = WriteFile(output.Path(), [&](clsFile& f) { m.SaveToFile(f, "Fuzz"); });
  try {
    ReadFile(input.Path(), [&](clsFile& f) { m.ReadFromFile(f); });
  } catch (const Error&) {
    if (WriteFile(output.Path(), [&](clsFile& f) { m.SaveToFile(f, "Fuzz"); }) != before) std::abort();
    return 0;
  }
  try {
    const std::string first = WriteFile(output.Path(), [&](clsFile& f) { m.SaveToFile(f, "Fuzz"); });
    clsMatchCircuit back;
    ReadFile(output.Path(), [&](clsFile& f) { back.ReadFromFile(f); });
    if (WriteFile(output.Path(), [&](clsFile& f) { back.SaveToFile(f, "Fuzz"); }) != first) std::abort();
  } catch (const Error&) {
    std::abort();
  }
  return 0;
}
