/*
 * Builds short text labels: letter groups for set calibration-flag bits and initials of
 * underscore-separated names.
 */
#include "instrument/modVNA.h"

namespace modVNA {

std::string CalFlagsString(int32_t flags) {
  static constexpr struct {
    int32_t bit;
    const char* letters;
  } kLetters[] = {{0x1, "R"},  {0x2, "G"},  {0x4, "I"},  {0x8, "Z"},      {0x10, "O"},
                  {0x20, "S"}, {0x40, "L"}, {0x80, "T"}, {0x40000, "Zs"}, {0x1000000, "Si"}};
  std::string out;
  for (const auto& l : kLetters)
    if (flags & l.bit) out += l.letters;
  return out;
}

std::string ShortName(std::string_view name) {
  if (name.empty()) return {};
  std::string out(1, name[0]);
  // The test p + 1 < size drops a trailing "_", so "A_" gives just "A".
  for (size_t p = name.find('_'); p != std::string_view::npos && p + 1 < name.size(); p = name.find('_', p + 1))
    out += name[p + 1];
  return out;
}

}  // namespace modVNA
