#pragma once

#include <string>

#include "foundation/modHelpers.h"
#include "tests/support/BlockFiles.h"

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
