#include <gtest/gtest.h>

#include <QImage>

#include "tests/support/QtTestApp.h"
#include "widgets/ui/uctProgress.h"

namespace {

const QColor kBlue(0, 120, 215);

TEST(ProgressUi, PaintsBlocksAndMovesOnAdvance) {
  QtTestApp();
  uctProgress bar;
  bar.resize(260, 20);
  bar.show();
  QImage image = bar.grab().toImage();
  // Step 0: blocks from x = -20 at pitch 8, so 4..9 is a block and 10, 11 the gap; rows 7..12.
  EXPECT_EQ(image.pixelColor(4, 7), kBlue);
  EXPECT_EQ(image.pixelColor(9, 12), kBlue);
  EXPECT_NE(image.pixelColor(10, 9), kBlue);
  EXPECT_NE(image.pixelColor(4, 6), kBlue);
  EXPECT_NE(image.pixelColor(4, 13), kBlue);

  bar.Advance();  // two pixels to the right: 6..11 blue, 4 and 5 not
  image = bar.grab().toImage();
  EXPECT_NE(image.pixelColor(4, 9), kBlue);
  EXPECT_EQ(image.pixelColor(11, 9), kBlue);
}

}  // namespace
