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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char path[] = "/tmp/torvan-fuzz-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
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
  unlink(path);
  return 0;
}
