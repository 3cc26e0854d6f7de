#pragma once

#include <string>

#include "foundation/modHelpers.h"

// Sets the user's decimal separator for one test and puts the old one back.
class ScopedDecimalSeparator {
 public:
  explicit ScopedDecimalSeparator(const std::string& separator) : m_saved(DecimalSeparator) {
    DecimalSeparator = separator;
  }
  ~ScopedDecimalSeparator() { DecimalSeparator = m_saved; }
  ScopedDecimalSeparator(const ScopedDecimalSeparator&) = delete;
  ScopedDecimalSeparator& operator=(const ScopedDecimalSeparator&) = delete;

 private:
  std::string m_saved;
};

#include <functional>

#include "foundation/clsFile.h"
#include "tests/support/TempDir.h"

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
  // Runs read on a file holding text; with skipFirst the opening line is consumed first, as an
  // enclosing reader does.
  std::string Read(const std::string& text, const std::function<std::string(clsFile&)>& read, bool skipFirst = false) {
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
