#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "foundation/clsFile.h"
#include "tests/support/TempDir.h"

// Lines joined with CR LF, each ended by one.
inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string s;
  for (const std::string& l : lines) s.append(l).append("\r\n");
  return s;
}

// Blocks written to and read from real files in a temporary folder.
class BlockFiles {
 public:
  // What save writes to a fresh file.
  std::string Write(const std::function<void(clsFile&)>& save) {
    const std::string path = m_dir.File("w.txt");
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    save(f);
    f.FClose();
    return TempDir::Read(path);
  }
  // Runs read on a file holding text; with skipFirst the opening line is consumed first, as the
  // enclosing reader does.
  std::string Read(const std::string& text, const std::function<std::string(clsFile&)>& read, bool skipFirst = true) {
    m_dir.Write("r.txt", text);
    clsFile f;
    f.SetFileName(m_dir.File("r.txt"));
    f.FOpen(GENERIC_READ, OPEN_EXISTING);
    if (skipFirst) f.ReadLine();
    return read(f);
  }

 private:
  TempDir m_dir;
};
