#include <gtest/gtest.h>

#include <QImage>

#include <QEvent>
#include <QLabel>
#include <QTest>

#include "platform/PropertyBag.h"
#include "tests/support/QtTestApp.h"
#include "widgets/LedIcon.h"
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
  led.resize(16, 16);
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

// Counts the paint passes a widget gets.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST(Led, RefreshesOnlyOnAChange) {
  QtTestApp();
  uctLed led;
  led.show();
  QApplication::processEvents();
  PaintCounter counter;
  led.installEventFilter(&counter);
  led.SetLedOn(false);  // the current value: nothing
  EXPECT_EQ(counter.paints, 0);
  led.SetLedOn(true);  // repainted at once, not queued
  EXPECT_EQ(counter.paints, 1);
  led.SetLedOn(true);
  EXPECT_EQ(counter.paints, 1);
  // The green picture is in front: it is the last child in stacking order.
  EXPECT_EQ(led.children().last(), led.imgLedGreen);
}

TEST(Led, IconRowsAndHighlight) {
  const auto red = LedIconPixels(false);
  const auto green = LedIconPixels(true);
  auto at = [](const auto& px, int x, int y) { return px[y * 16 + x]; };
  // Row spans written out by hand: {row, first, last}.
  const int spans[][3] = {{1, 5, 10}, {2, 4, 11}, {3, 3, 12}, {4, 2, 13}, {5, 1, 14}, {10, 1, 14},
                          {11, 2, 13}, {12, 3, 12}, {13, 4, 11}, {14, 5, 10}};
  for (const auto& s : spans) {
    EXPECT_EQ(at(red, s[1] - 1, s[0]) >> 24, 0u) << "row " << s[0];
    EXPECT_EQ(at(red, s[1], s[0]), 0xFF000000u) << "row " << s[0];
    EXPECT_EQ(at(red, s[2], s[0]), 0xFF000000u) << "row " << s[0];
    EXPECT_EQ(at(red, s[2] + 1, s[0]) >> 24, 0u) << "row " << s[0];
  }
  for (int x = 0; x < 16; ++x) {
    EXPECT_EQ(at(red, x, 0) >> 24, 0u);
    EXPECT_EQ(at(red, x, 15) >> 24, 0u);
  }
  EXPECT_EQ(at(red, 7, 1), 0xFF000000u);  // the top row is outline throughout
  EXPECT_EQ(at(red, 8, 8), 0xFFFF0000u);
  EXPECT_EQ(at(green, 8, 8), 0xFF00FF00u);
  EXPECT_EQ(at(green, 5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(at(green, 6, 6), 0xFFFFFFFFu);
  EXPECT_EQ(at(green, 7, 5), 0xFF00FF00u);
}

TEST(Led, StretchedToTheControl) {
  QtTestApp();
  uctLed led;
  EXPECT_EQ(led.size(), QSize(16, 16));
  led.resize(32, 32);
  led.show();
  EXPECT_EQ(led.imgLedRed->size(), QSize(32, 32));
  QImage image = led.grab().toImage();
  // Icon pixel (8, 8) covers 16..17 of the doubled picture; the highlight (5, 5) covers 10..11.
  EXPECT_EQ(image.pixelColor(17, 17), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(11, 11), QColor(255, 255, 255));
}

TEST(Led, ClicksAndToolTip) {
  QtTestApp();
  uctLed led;
  led.show();
  int clicks = 0, doubles = 0;
  led.Click.Connect([&] { ++clicks; });
  led.DblClick.Connect([&] { ++doubles; });
  QTest::mouseClick(led.imgLedRed, Qt::LeftButton, {}, QPoint(8, 8));
  EXPECT_EQ(clicks, 1);
  QTest::mouseDClick(led.imgLedRed, Qt::LeftButton, {}, QPoint(8, 8));
  EXPECT_EQ(doubles, 1);

  PropertyBag bag;
  bag.Set("ToolTipText2", std::string("Caps lock"));
  int changed = 0;
  led.PropertyChanged.Connect([&] { ++changed; });
  led.ReadProperties(bag);
  EXPECT_EQ(led.imgLedRed->toolTip(), "Caps lock");
  EXPECT_EQ(led.imgLedGreen->toolTip(), "Caps lock");
  EXPECT_EQ(changed, 1);
  PropertyBag saved;
  led.WriteProperties(saved);
  EXPECT_EQ(saved.ReadProperty<std::string>("ToolTipText2", ""), "Caps lock");
  led.SetToolTipText2("");
  led.WriteProperties(saved);
  EXPECT_FALSE(saved.Contains("ToolTipText2"));
}

}  // namespace
