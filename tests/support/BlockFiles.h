#pragma once

#include <functional>
#include <string>

#include "foundation/clsFile.h"
#include "tests/support/TempDir.h"

// Blocks written to and read from real files in a temporary folder.
class BlockFiles {
 public:
  // With skipFirst, Read consumes the opening line first, as an enclosing reader does.
  explicit BlockFiles(bool skipFirst = false) : m_skipFirst(skipFirst) {}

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
  // Runs read on a file holding text.
  std::string Read(const std::string& text, const std::function<std::string(clsFile&)>& read) {
    return Read(text, read, m_skipFirst);
  }
  std::string Read(const std::string& text, const std::function<std::string(clsFile&)>& read, bool skipFirst) {
    m_dir.Write("r.txt", text);
    clsFile f;
    f.SetFileName(m_dir.File("r.txt"));
    f.FOpen(GENERIC_READ, OPEN_EXISTING);
    if (skipFirst) f.ReadLine();
    return read(f);
  }

 private:
  TempDir m_dir;
  bool m_skipFirst;
};
