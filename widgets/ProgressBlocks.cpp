/*
 * Turns the control's size into block sizes and Position into the rectangles to draw. LayoutBlocks
 * must run before ReDraw can give blocks of any width. Advance steps Position and redraws.
 */
#include "widgets/ProgressBlocks.h"

#include <cmath>

void ProgressBlocks::LayoutBlocks(int32_t width, int32_t height) {
  BlockCount = 9;
  // For example, width 260 gives u = 10, so the offset and width are 5. Height 20 leaves room 17,
  // so BlockHeight is the smaller value, 5.
  const float u = static_cast<float>(width) / 26.0f;
  BlockOffset = u / 2;
  BlockWidth = u / 2;
  const float room = static_cast<float>(height - 3);
  BlockHeight = room > BlockWidth ? BlockWidth : room;
}

std::vector<ProgressBlocks::Block> ProgressBlocks::ReDraw(int32_t width, int32_t height) {
  std::vector<Block> blocks;
  if (BlockCount <= 0) return blocks;
  Position %= BlockCount;
  const int32_t w = static_cast<int32_t>(std::floor(BlockWidth));
  const float y = (static_cast<float>(height) - 1 - BlockHeight) / 2;
  const int32_t top = static_cast<int32_t>(std::lround(y));
  const int32_t bottom = static_cast<int32_t>(std::lround(y + BlockHeight));
  // The row starts left of the control and slides 2 pixels per step. For example, at Position 0
  // with offset 5 and width 5 it starts at floor(5 - 25) = -20, with blocks 8 pixels apart.
  auto x = static_cast<int32_t>(std::floor(BlockOffset + 2.0f * static_cast<float>(Position) - 5.0f * BlockWidth));
  const float end = static_cast<float>(width) + BlockHeight;
  // A block narrower than one pixel still moves on by the gap, so the row always ends.
  while (end > static_cast<float>(x)) {
    blocks.push_back({x, top, x + w, bottom});
    x += w + 3;
  }
  return blocks;
}

std::vector<ProgressBlocks::Block> ProgressBlocks::Advance(int32_t width, int32_t height) {
  Position += 1;
  return ReDraw(width, height);
}
