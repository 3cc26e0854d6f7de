// Feeds arbitrary bytes as a tagged text file through the line reader, the block skipper and the
// value conversions every model reader uses. Only Error may escape the routines.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "foundation/modVNAFuncs.h"
#include "platform/Error.h"
#include "platform/Numeric.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInputFile input(data, size, "tt");
  if (input.Path().empty()) return 0;
  const std::string& path = input.Path();
  try {
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_READ, OPEN_EXISTING);
    size_t lines = 0;
    while (!f.EndOfFile() && lines < 100000) {
      std::string line = f.ReadLine();
      ++lines;
      for (const std::string& w : modVNAFuncs::Words(line)) {
        try {
          StrToDbl(w);
        } catch (const Error&) {
        }
        try {
          CBool(w);
        } catch (const Error&) {
        }
      }
      if (modVNAFuncs::FirstWord(line) == "FileVersion") {
        try {
          modVNAFuncs::CheckFileVersion(line, "Fuzz");
        } catch (const Error&) {
        }
      }
      modVNAFuncs::SkipFileBlock(f, line);
    }
  } catch (const Error&) {
  }
  return 0;
}
