#pragma once

#include <initializer_list>
#include <string>

#include "tests/support/BlockFiles.h"

// Lines joined with CR LF, each ended by one.
inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string s;
  for (const std::string& l : lines) s.append(l).append("\r\n");
  return s;
}

// Graph blocks are read after their opening line, as the enclosing reader does.
struct GraphBlockFiles : BlockFiles {
  GraphBlockFiles() : BlockFiles(true) {}
};
