#include "calibration/BlockKeys.h"

namespace BlockKeys {

size_t Match(std::string_view line, std::initializer_list<std::string_view> keys) {
  // An opening line "<Tag name" begins with its tag key as well.
  const std::string_view opened = line.starts_with('<') ? line.substr(1) : std::string_view();
  size_t k = 0;
  for (std::string_view key : keys) {
    if (line.starts_with(key) || (!opened.empty() && opened.starts_with(key))) return k;
    ++k;
  }
  k = 0;
  for (std::string_view key : keys) {
    if (line.find(key) != std::string_view::npos) return k;
    ++k;
  }
  return keys.size();
}

}  // namespace BlockKeys
