#pragma once

#include <array>
#include <cstdint>

// The lamp's 16 x 16 icon, row by row from the top left, as 0xAARRGGBB: a circle 14 pixels across
// with a black outline, filled pure green (lit) or pure red, a 2 x 2 white highlight at columns
// and rows 5 and 6, transparent corners.
constexpr int LedIconSize = 16;
std::array<uint32_t, LedIconSize * LedIconSize> LedIconPixels(bool green);
