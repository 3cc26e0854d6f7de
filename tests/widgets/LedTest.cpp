#include <gtest/gtest.h>

#include <QImage>

#include "tests/support/QtTestApp.h"
#include "widgets/ui/uctLed.h"

namespace {

// The colour at the lamp's centre, where green or red dominates.
QColor Centre(uctLed& led) {
  QImage image = led.grab().toImage();
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(Led, RedWhenOffGreenWhenOn) {
  QtTestApp();
  uctLed led;
  led.resize(17, 17);
  EXPECT_FALSE(led.LedOn());
  QColor off = Centre(led);
  EXPECT_GT(off.red(), 2 * off.green());

  led.setProperty("LedOn", true);  // as the keyboards set it, through the property
  EXPECT_TRUE(led.LedOn());
  QColor on = Centre(led);
  EXPECT_GT(on.green(), 2 * on.red());

  led.SetLedOn(false);
  EXPECT_EQ(Centre(led), off);
}

}  // namespace
