#pragma once

#include <cstdint>
#include <vector>

// The busy indicator's row of blocks, in pixels: laid out from the control's size, shifted two
// pixels to the right by each Advance and back to the start every BlockCount steps.
class ProgressBlocks {
 public:
  // One filled block, corners inclusive.
  struct Block {
    int32_t left, top, right, bottom;
  };

  int32_t Position = 0;  // the animation step; reduced modulo BlockCount by ReDraw
  int32_t BlockCount = 9;
  float BlockOffset = 0;
  float BlockWidth = 0;
  float BlockHeight = 0;

  // Sizes the blocks for a control width x height pixels.
  void LayoutBlocks(int32_t width, int32_t height);
  // Reduces Position and gives the blocks to draw on a cleared control of that size.
  std::vector<Block> ReDraw(int32_t width, int32_t height);
  // One step on; the caller draws what ReDraw gives.
  std::vector<Block> Advance(int32_t width, int32_t height);
};
