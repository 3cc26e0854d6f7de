#include "calibration/BlockKeys.h"

namespace BlockKeys {

size_t Match(std::string_view line, std::initializer_list<std::string_view> keys) {
  size_t k = 0;
  for (std::string_view key : keys) {
    if (line.starts_with(key)) return k;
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
