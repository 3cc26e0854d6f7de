// Feeds arbitrary bytes as a settings file through the reader, a write and the reading of the
// options, as a hand-edited or damaged Torvan.ini would reach them. Nothing may escape. The file
// lies in memory: what is measured is the reading and writing, not the disk's sync.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "foundation/clsOptions.h"
#include "foundation/modMain.h"
#include "platform/PrivateProfile.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInputFile input(data, size, "ini", FuzzInputFile::MemoryFolder());
  if (input.Path().empty()) return 0;
  const char* path = input.Path().c_str();
  std::string out;
  GetPrivateProfileString("Options", "Karnaval", "x", out, 4095, path);
  GetPrivateProfileString("", "", "", out, 8, path);
  WritePrivateProfileString("Options", "Karnaval", "True", path);
  GetPrivateProfileString("options", "karnaval", "", out, 4095, path);
  if (out != "True") __builtin_trap();  // a value just written must read back
  IniFileName = path;
  {
    clsOptions options;
    options.GetSettings("Torvan", "Options");
    options.SaveSettings("Torvan", "Options");
  }
  IniFileName.clear();
  return 0;
}
