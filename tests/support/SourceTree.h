#pragma once

#include <cstdlib>
#include <string>

// The source tree of the running test: TORVAN_SOURCE_DIR when set (ctest sets it), else the tree
// the test was built from, so that a test binary started by hand finds its data files too.
inline std::string SourceTree() {
  if (const char* dir = std::getenv("TORVAN_SOURCE_DIR"); dir && *dir) return dir;
#ifdef TORVAN_SOURCE_TREE
  return TORVAN_SOURCE_TREE;
#else
  return ".";
#endif
}
