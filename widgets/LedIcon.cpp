#include "widgets/LedIcon.h"

namespace {

struct Span {
  int first, last;  // 0-based columns, both inclusive; first > last: an empty row
};

// First and last painted column of each row of the circle.
constexpr Span kRows[LedIconSize] = {
    {1, 0},  {5, 10}, {4, 11}, {3, 12}, {2, 13}, {1, 14}, {1, 14}, {1, 14},
    {1, 14}, {1, 14}, {1, 14}, {2, 13}, {3, 12}, {4, 11}, {5, 10}, {1, 0},
};

constexpr uint32_t kTransparent = 0x00000000u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

}  // namespace

std::array<uint32_t, LedIconSize * LedIconSize> LedIconPixels(bool green) {
  const uint32_t fill = green ? 0xFF00FF00u : 0xFFFF0000u;
  std::array<uint32_t, LedIconSize * LedIconSize> pixels{};
  pixels.fill(kTransparent);
  for (int y = 0; y < LedIconSize; ++y) {
    const Span s = kRows[y];
    for (int x = s.first; x <= s.last; ++x) {
      // The top and bottom rows are all outline; the others have it at both ends of the span.
      const bool outline = y == 1 || y == 14 || x == s.first || x == s.last;
      pixels[y * LedIconSize + x] = outline ? kBlack : fill;
    }
  }
  for (int y = 5; y <= 6; ++y)
    for (int x = 5; x <= 6; ++x) pixels[y * LedIconSize + x] = kWhite;
  return pixels;
}
