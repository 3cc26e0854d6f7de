#include <gtest/gtest.h>

#include "widgets/ProgressBlocks.h"

namespace {

TEST(ProgressBlocks, WideControlBlocksAndSteps) {
  // 260 x 20: u = 10, offset = width = height = 5; blocks 6 x 6 (corners inclusive) at pitch 8.
  ProgressBlocks b;
  b.LayoutBlocks(260, 20);
  EXPECT_FLOAT_EQ(b.BlockOffset, 5.0f);
  EXPECT_FLOAT_EQ(b.BlockWidth, 5.0f);
  EXPECT_FLOAT_EQ(b.BlockHeight, 5.0f);
  auto step0 = b.ReDraw(260, 20);
  ASSERT_GE(step0.size(), 2u);
  EXPECT_EQ(step0[0].left, -20);
  EXPECT_EQ(step0[0].right, -15);
  EXPECT_EQ(step0[0].top, 7);
  EXPECT_EQ(step0[0].bottom, 12);
  EXPECT_EQ(step0[1].left - step0[0].left, 8);
  // The row runs past the right edge: the last block starts before width + height.
  EXPECT_LT(step0.back().left, 265);
  EXPECT_GE(step0.back().left + 8, 265);

  for (int i = 0; i < 8; ++i) b.Advance(260, 20);
  auto step8 = b.ReDraw(260, 20);
  EXPECT_EQ(b.Position, 8);
  EXPECT_EQ(step8[0].left, -4);
  EXPECT_EQ(step8[0].top, 7);
}

TEST(ProgressBlocks, LowControlTakesHeightMinusThree) {
  // u / 2 = 5 but only 6 pixels high: block height 3, y = (6 - 1 - 3) / 2 = 1.
  ProgressBlocks b;
  b.LayoutBlocks(260, 6);
  EXPECT_FLOAT_EQ(b.BlockHeight, 3.0f);
  auto blocks = b.ReDraw(260, 6);
  EXPECT_EQ(blocks[0].top, 1);
  EXPECT_EQ(blocks[0].bottom, 4);
}

TEST(ProgressBlocks, NineAdvancesReturnToStepZero) {
  ProgressBlocks b;
  b.LayoutBlocks(260, 20);
  const auto start = b.ReDraw(260, 20);
  std::vector<ProgressBlocks::Block> last;
  for (int i = 0; i < 9; ++i) last = b.Advance(260, 20);
  EXPECT_EQ(b.Position, 0);
  ASSERT_EQ(last.size(), start.size());
  for (size_t i = 0; i < start.size(); ++i) {
    EXPECT_EQ(last[i].left, start[i].left) << "block " << i;
    EXPECT_EQ(last[i].right, start[i].right) << "block " << i;
  }
}

TEST(ProgressBlocks, TinyControlStillEnds) {
  ProgressBlocks b;
  b.LayoutBlocks(10, 2);  // blocks narrower than a pixel and a negative height
  auto blocks = b.ReDraw(10, 2);
  EXPECT_FALSE(blocks.empty());
  EXPECT_LT(blocks.size(), 10u);
}

}  // namespace
