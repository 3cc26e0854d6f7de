#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "foundation/clsFile.h"

// Tagged text through the program's own file object, for targets that read and write blocks.
namespace fuzzfiles {

// The whole content of a file; "" when it cannot be read.
inline std::string ReadAll(const std::string& path) {
  std::string s;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

// Opens the file for reading and hands it to read.
inline void ReadFile(const std::string& path, const std::function<void(clsFile&)>& read) {
  clsFile f;
  f.SetFileName(path);
  f.FOpen(GENERIC_READ, OPEN_EXISTING);
  read(f);
}

// Writes the file anew through save and returns what it then holds.
inline std::string WriteFile(const std::string& path, const std::function<void(clsFile&)>& save) {
  {
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    save(f);
    f.FClose();
  }
  return ReadAll(path);
}

}  // namespace fuzzfiles
