#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include "platform/EventLoop.h"
#include "platform/PropertyBag.h"
#include "platform/qt/clsSubClass.h"
#include "platform/qt/modSubClass.h"
#include "tests/support/QtTestApp.h"
#include "widgets/ui/AmbientUserMode.h"
#include "widgets/ui/uctScrollbar.h"

namespace {

// A vertical bar 17 x 200 pixels in a shown window, loaded at run time, with its events logged.
struct ShownBar {
  bool app = (QtTestApp(), true);  // before the first widget
  PlainEventLoop loop;
  QWidget window;
  uctScrollbar* bar;
  std::vector<std::string> log;

  explicit ShownBar(bool userMode = true) {
    SetAmbientUserMode(&window, userMode);
    window.resize(60, 240);
    bar = new uctScrollbar(&window, loop);
    bar->setGeometry(10, 10, 17, 200);
    bar->ReadProperties(PropertyBag());
    bar->Change.Connect([this] { log.push_back("Change " + std::to_string(bar->Value())); });
    bar->Scroll.Connect([this] { log.push_back("Scroll " + std::to_string(bar->Value())); });
    bar->PartClick.Connect([this](int32_t& part) { log.push_back("PartClick " + std::to_string(part)); });
    window.show();
    QApplication::processEvents();
  }
  std::vector<std::string> Take() { return std::exchange(log, {}); }
  void Wheel(int delta) {
    const QPointF at(8, 100);
    QWheelEvent e(at, bar->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(bar, &e);
  }
};

TEST(ScrollbarUi, MeasuresItsPixelAndLaysOutInTwips) {
  ShownBar s;
  const float px = 1440.0f / static_cast<float>(s.bar->logicalDpiY());
  EXPECT_FLOAT_EQ(s.bar->PixelHeight(), px);
  EXPECT_FLOAT_EQ(s.bar->ScaleHeight(), 200 * px);
  EXPECT_FLOAT_EQ(s.bar->TrackStart(), 16 * px);
  ASSERT_NE(s.bar->Hook(), nullptr);
}

TEST(ScrollbarUi, RealPressDragAndWheelRaiseTheCoreEvents) {
  ShownBar s;
  // The bottom arrow: one step, repeated from the sixth tick of the bar's own timer.
  QTest::mousePress(s.bar, Qt::LeftButton, Qt::NoModifier, QPoint(8, 195));
  EXPECT_EQ(s.Take(), (std::vector<std::string>{"PartClick 3", "Change 1"}));
  s.loop.Advance(6 * ScrollbarCore::RepeatIntervalMs);
  EXPECT_EQ(s.Take(), (std::vector<std::string>{"PartClick 3", "Change 2"}));
  QTest::mouseRelease(s.bar, Qt::LeftButton, Qt::NoModifier, QPoint(8, 195));
  EXPECT_FALSE(s.bar->Pressed());

  // The thumb (at value 2 still at the top): press, drag 20 pixels, release.
  s.bar->SetValue(0);
  s.Take();
  QTest::mousePress(s.bar, Qt::LeftButton, Qt::NoModifier, QPoint(8, 20));
  QMouseEvent move(QEvent::MouseMove, QPointF(8, 40), s.bar->mapToGlobal(QPointF(8, 40)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(s.bar, &move);
  QTest::mouseRelease(s.bar, Qt::LeftButton, Qt::NoModifier, QPoint(8, 40));
  const int32_t dragged = static_cast<int32_t>(std::nearbyint(300.0 * 100 / (2520 - s.bar->ThumbLength())));
  EXPECT_EQ(s.Take(), (std::vector<std::string>{"PartClick 7", "Scroll " + std::to_string(dragged),
                                                "Change " + std::to_string(dragged)}));

  // The wheel: one notch away from the user adds LargeChange.
  s.Wheel(120);
  EXPECT_EQ(s.Take(), std::vector<std::string>{"Change " + std::to_string(dragged + 10)});
  s.Wheel(-240);
  EXPECT_EQ(s.bar->Value(), dragged - 10);

  // A right press on the top arrow goes to the smaller end.
  QTest::mousePress(s.bar, Qt::RightButton, Qt::NoModifier, QPoint(8, 5));
  EXPECT_EQ(s.Take().back(), "Change 0");
  QTest::mouseRelease(s.bar, Qt::RightButton, Qt::NoModifier, QPoint(8, 5));
}

TEST(ScrollbarUi, HookConsumesTheMouseMessages) {
  ShownBar s;
  // A mouse event that a child leaves unhandled goes on to its parent; the bar's reach none.
  struct Probe : QObject {
    int mouse = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::Wheel)
        ++mouse;
      return false;
    }
  } probe;
  s.window.installEventFilter(&probe);
  QTest::mousePress(s.bar, Qt::LeftButton, Qt::NoModifier, QPoint(8, 195));
  QTest::mouseRelease(s.bar, Qt::LeftButton, Qt::NoModifier, QPoint(8, 195));
  s.Wheel(120);
  s.window.removeEventFilter(&probe);
  EXPECT_EQ(probe.mouse, 0);
  EXPECT_EQ(s.Take(), (std::vector<std::string>{"PartClick 3", "Change 1", "Change 11"}));
  EXPECT_EQ(GetSubClassObject(s.bar), s.bar->Hook());

  // Without the hook the same press reaches the parent.
  ShownBar preview(false);
  preview.window.installEventFilter(&probe);
  QTest::mousePress(preview.bar, Qt::LeftButton, Qt::NoModifier, QPoint(8, 195));
  QTest::mouseRelease(preview.bar, Qt::LeftButton, Qt::NoModifier, QPoint(8, 195));
  preview.window.removeEventFilter(&probe);
  EXPECT_EQ(probe.mouse, 2);
}

TEST(ScrollbarUi, DesignPreviewHasNoHookAndTakesNoMouse) {
  ShownBar s(false);
  EXPECT_EQ(s.bar->Hook(), nullptr);
  QTest::mousePress(s.bar, Qt::LeftButton, Qt::NoModifier, QPoint(8, 195));
  QTest::mouseRelease(s.bar, Qt::LeftButton, Qt::NoModifier, QPoint(8, 195));
  s.Wheel(120);
  EXPECT_TRUE(s.Take().empty());
  EXPECT_EQ(s.bar->Value(), 0);
}

TEST(ScrollbarUi, ToolTipComesFromTheHost) {
  ShownBar s;
  s.bar->ToolTip.Connect([](int32_t& v, float&, float&, std::string& text) { text = "at " + std::to_string(v); });
  QTest::mouseMove(s.bar, QPoint(8, 100));
  QApplication::processEvents();
  EXPECT_EQ(s.bar->toolTip().toStdString().rfind("at ", 0), 0u);
  QTest::mouseMove(s.bar, QPoint(8, 3));
  QApplication::processEvents();
  EXPECT_TRUE(s.bar->toolTip().isEmpty());
}

TEST(ScrollbarUi, DisablingTheBarDisablesTheWidget) {
  ShownBar s;
  s.bar->SetEnabled(false);
  EXPECT_FALSE(s.bar->isEnabled());
  const QImage image = s.bar->grab().toImage();
  // The disabled track is one box: no thumb edge in the middle of the track.
  const QColor mid = image.pixelColor(8, 100);
  const QColor nearTop = image.pixelColor(8, 20);
  EXPECT_EQ(mid, nearTop);
}

}  // namespace
