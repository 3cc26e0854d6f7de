/*
 * Runs uctButton and uctSplitButton in a live QApplication, sending real mouse events with QTest
 * and comparing grabbed images to see faces change on press and return on release. Geometry goes
 * in as twips and comes out as pixels at 15 per pixel. Each control first reads an empty
 * PropertyBag, and ControlImages supplies the shared face and symbol lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QTest>

#include "platform/PropertyBag.h"
#include "tests/support/QtTestApp.h"
#include "widgets/ImageList.h"
#include "widgets/ui/ControlImages.h"
#include "widgets/ui/uctButton.h"
#include "widgets/ui/uctSplitButton.h"

namespace {

TEST(ButtonUi, ClickShowsPressedFaceAndSpringsBack) {
  QtTestApp();
  QWidget window;
  window.resize(100, 40);
  auto* button = new uctButton(&window);
  button->ReadProperties(PropertyBag());
  // Twips 150, 150, 480, 300 are pixels 10, 10, 32, 20.
  button->Move(10 * 15, 10 * 15, 480, 300);
  EXPECT_EQ(button->size(), QSize(32, 20));
  EXPECT_FALSE(button->Shown());  // whatever the visibility
  button->SetShown(true);
  EXPECT_TRUE(button->Shown());
  window.show();
  QApplication::processEvents();

  const QImage up = button->grab().toImage();
  std::vector<std::string> log;
  button->Click.Connect([&] { log.push_back(button->Value() ? "Click down" : "Click up"); });
  // Press sets the value and changes the image; the release clicks with the value still true, then
  // restores both.
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_TRUE(button->Value());
  const QImage down = button->grab().toImage();
  EXPECT_NE(up, down);
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(log, std::vector<std::string>{"Click down"});
  EXPECT_FALSE(button->Value());
  EXPECT_EQ(button->grab().toImage(), up);

  // A press that leaves before the release clicks nothing.
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  // Pixel 60 is past the 32-pixel width, so the button rises before the release.
  QTest::mouseMove(button, QPoint(60, 10));
  EXPECT_FALSE(button->Value());
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 10));
  EXPECT_EQ(log.size(), 1u);
}

TEST(ButtonUi, PositioningFamilyInTwips) {
  QtTestApp();
  QWidget window;
  uctButton button(&window);
  button.setObjectName("cmdToolbar");
  // 300, 450, 540 and 240 twips divide by 15 into the pixel rectangle 20, 30, 36, 16; the getters
  // return the twips given.
  button.Move(300, 450, 540, 240);
  EXPECT_EQ(button.geometry(), QRect(20, 30, 36, 16));
  EXPECT_FLOAT_EQ(button.Left(), 300);
  EXPECT_FLOAT_EQ(button.Top(), 450);
  EXPECT_FLOAT_EQ(button.Width(), 540);
  EXPECT_FLOAT_EQ(button.Height(), 240);
  button.Size(480, 300);
  EXPECT_EQ(button.size(), QSize(32, 20));
  button.SetIndex(3);
  EXPECT_EQ(button.Index(), 3);
  EXPECT_EQ(button.Name(), "cmdToolbar");
}

TEST(ButtonUi, FacesDrawnAtStartUpAtTheToolbarPitch) {
  QtTestApp();
  auto large = ControlImages::ButtonFaces();
  auto small = ControlImages::ButtonFacesSmall();
  EXPECT_EQ(large->ImageWidth(), 32);
  EXPECT_EQ(large->ImageHeight(), 20);
  EXPECT_EQ(small->ImageWidth(), 36);
  EXPECT_EQ(small->ImageHeight(), 16);
  for (const char* key : {"Button Normal", "Button Pressed", "Button Normal A", "Button Pressed C"})
    EXPECT_TRUE(large->Exists(key)) << key;
  EXPECT_TRUE(small->Exists("Button Pressed"));
  // 32 pixels are 480 twips.
  EXPECT_NEAR(large->Picture("Button Normal")->Width() * 1440.0 / 2540, 480, 0.5);
  for (const char* key : {"CaptionClose", "CaptionClose2", "CaptionMaximize", "CaptionRestore", "CaptionMinimize"})
    EXPECT_TRUE(ControlImages::CaptionSymbols()->Exists(key)) << key;
  EXPECT_EQ(ControlImages::CaptionSymbols2()->Count(), 2);
}

TEST(SplitButtonUi, AutoSizeFitsASixteenPixelPictureIn21Pixels) {
  QtTestApp();
  QWidget window;
  uctSplitButton button(&window);
  button.ReadProperties(PropertyBag());
  QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::red);
  button.SetPicture(ControlImages::PictureFromImage(picture));
  // A 16-pixel picture plus 5 gives 21 pixels each way; a keyed symbol later leaves that size
  // alone.
  button.SetAutoSize(true);
  EXPECT_EQ(button.size(), QSize(21, 21));
  // ListPicture takes a symbol without resizing.
  button.SetListPicture("CaptionClose");
  EXPECT_EQ(button.size(), QSize(21, 21));
}

TEST(SplitButtonUi, DisabledButtonEndsAPressBegunWhileEnabled) {
  QtTestApp();
  QWidget window;
  window.resize(40, 40);
  auto* button = new uctSplitButton(&window);
  button->ReadProperties(PropertyBag());
  button->setGeometry(5, 5, 17, 17);
  button->SetListPicture("CaptionMaximize");
  window.show();
  QApplication::processEvents();
  std::vector<std::string> log;
  button->Click.Connect([&] { log.push_back("Click"); });
  button->MouseUp.Connect([&](int16_t&, int16_t&, float&, float&) { log.push_back("MouseUp"); });
  const QImage raised = button->grab().toImage();
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
  EXPECT_NE(button->grab().toImage(), raised);  // sunken
  // Disabling mid-press still lets the release raise MouseUp then Click and restore the raised
  // face.
  button->SetEnabled(false);
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
  EXPECT_EQ(log, (std::vector<std::string>{"MouseUp", "Click"}));
  EXPECT_EQ(button->grab().toImage(), raised);
  // Disabled, a new press does nothing.
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
  EXPECT_EQ(log.size(), 2u);
  EXPECT_FALSE(button->Value());
}

}  // namespace
