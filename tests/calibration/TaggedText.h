#pragma once

#include <functional>
#include <string>

#include "foundation/clsFile.h"
#include "platform/Error.h"
#include "tests/support/TempDir.h"
#include "tests/support/ErrorOf.h"

// Blocks written to and read from real files in a temporary folder.
class TaggedText {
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
  // Runs read on a file holding text; with skipFirst the opening line is consumed first, as an
  // enclosing reader does.
  template <class Fn>
  auto Read(const std::string& text, Fn read, bool skipFirst = false) {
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

