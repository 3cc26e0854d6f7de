/*
 * Tests a Qt event hook that sits in front of a window object. A clsSubClass hooks a QObject and
 * raises WindowProc for each event it sees. It also raises MouseEvent for mouse and wheel events,
 * and passes the event on unless a handler clears uMsg. The fixture forces the offscreen Qt
 * platform before any QGuiApplication exists, builds a fresh application for each test, and gives
 * each test a Probe that records what reaches it. GetSubClassObject and the SubClassProperty mark
 * show which hook owns a window; one hook owns a window at a time, and unhooking or destroying the
 * hook frees it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWheelEvent>

#include "platform/qt/clsSubClass.h"
#include "platform/qt/modSubClass.h"

namespace {

// A window that records the events it gets.
class Probe : public QObject {
 public:
  // Returns true for every event so nothing goes further. Property-change events are left out of
  // the record because hooking marks the window with a dynamic property, which Qt reports as such
  // an event.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::DynamicPropertyChange) return true;  // the hook's own mark
    seen.push_back(e->type());
    // Keeps the press position so a test can check that an event whose type a handler rewrote
    // still carries its original coordinates.
    if (e->type() == QEvent::MouseButtonPress) pressAt = static_cast<QMouseEvent*>(e)->position();
    return true;
  }
  // Event types in arrival order, holding only those a hook let through.
  std::vector<QEvent::Type> seen;
  QPointF pressAt;
};

class SubClass : public ::testing::Test {
 protected:
  // Runs once before any QGuiApplication is built, so Qt picks the offscreen platform and the
  // tests need no display.
  static void SetUpTestSuite() { ::setenv("QT_QPA_PLATFORM", "offscreen", 1); }
  // Each test gets its own application; argc and argv are members because QGuiApplication keeps
  // references to them for as long as it lives.
  void SetUp() override { app = std::make_unique<QGuiApplication>(argc, argv); }
  void TearDown() override { app.reset(); }

  // Takes an rvalue so tests can pass temporaries; sendEvent delivers synchronously, so every hook
  // callback has run before Send returns.
  static void Send(QObject* to, QEvent&& e) { QCoreApplication::sendEvent(to, &e); }
  static QMouseEvent Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
                           Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The same point serves as local, scene and global position.
    return QMouseEvent(type, at, at, at, button, buttons, mods, QPointingDevice::primaryPointingDevice());
  }

  int argc = 1;
  char name[8] = "test";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QGuiApplication> app;
  // Built with the fixture, before SetUp creates the application; TearDown resets the application
  // first.
  Probe window;
};

TEST_F(SubClass, OneObjectHooksAWindowAndSeesItsEventsFirst) {
  clsSubClass first, second;
  int firstSaw = 0, secondSaw = 0;
  first.WindowProc.Connect([&](int32_t&, QObject* hWnd, int32_t& uMsg, QEvent*) {
    EXPECT_EQ(hWnd, &window);
    if (uMsg == QEvent::User) ++firstSaw;
  });
  second.WindowProc.Connect([&](int32_t&, QObject*, int32_t&, QEvent*) { ++secondSaw; });
  // The second HookWindow finds the window already owned and leaves second unattached, as the next
  // two checks show.
  first.HookWindow(&window);
  second.HookWindow(&window);
  EXPECT_EQ(GetSubClassObject(&window), &first);
  EXPECT_EQ(second.Window(), nullptr);

  // Only the owning hook's handler runs, and because it leaves uMsg alone the event still reaches
  // the window.
  Send(&window, QEvent(QEvent::User));
  EXPECT_EQ(firstSaw, 1);
  EXPECT_EQ(secondSaw, 0);
  EXPECT_EQ(window.seen, std::vector<QEvent::Type>{QEvent::User});  // passed on

  // Unhooking clears the ownership mark, so later events bypass first and another object may hook
  // the same window.
  first.UnhookWindow();
  EXPECT_EQ(GetSubClassObject(&window), nullptr);
  Send(&window, QEvent(QEvent::User));
  EXPECT_EQ(firstSaw, 1);
  second.HookWindow(&window);  // free again
  EXPECT_EQ(GetSubClassObject(&window), &second);
}

TEST_F(SubClass, AHandlerSwallowsAnEventAndGivesItsResult) {
  clsSubClass hook;
  // Setting uMsg to 0 swallows the event, and RetVal becomes the result reported back.
  hook.WindowProc.Connect([](int32_t& RetVal, QObject*, int32_t& uMsg, QEvent*) {
    if (uMsg == QEvent::User) {
      uMsg = 0;
      RetVal = 1;
    }
  });
  hook.HookWindow(&window);
  QEvent e(QEvent::User);
  int32_t result = 0;
  // HandleMessage can be called directly; here it returns true because the handler consumed the
  // event and put 1 in result.
  EXPECT_TRUE(hook.HandleMessage(&window, &e, result));
  EXPECT_EQ(result, 1);
  // The swallowed User event never reaches the window, while User + 1, which the handler ignores,
  // does.
  Send(&window, QEvent(QEvent::User));
  Send(&window, QEvent(QEvent::Type(QEvent::User + 1)));
  EXPECT_EQ(window.seen, std::vector<QEvent::Type>{QEvent::Type(QEvent::User + 1)});
}

TEST_F(SubClass, MouseEventsCarryKeysWheelStepAndPosition) {
  clsSubClass hook;
  struct Seen {
    int32_t uMsg, keys;
    int16_t delta;
    int32_t x, y;
  };
  std::vector<Seen> mouse;
  int windowProcs = 0;
  hook.WindowProc.Connect([&](int32_t&, QObject*, int32_t&, QEvent*) { ++windowProcs; });
  // MouseEvent gets the key-state bits, the signed wheel step and the integer position, while
  // WindowProc still fires for every event.
  hook.MouseEvent.Connect([&](int32_t&, QObject*, int32_t& uMsg, int32_t keys, int16_t delta, int32_t x, int32_t y) {
    mouse.push_back({uMsg, keys, delta, x, y});
  });
  hook.HookWindow(&window);

  // Wheel with angle delta y = -120 and Ctrl held: expected keys Control, delta -120, position
  // (10, 20).
  Send(&window, QWheelEvent(QPointF(10, 20), QPointF(10, 20), QPoint(), QPoint(0, -120), Qt::NoButton,
                            Qt::ControlModifier, Qt::NoScrollPhase, false));
  // A move with the left button down and Shift held maps to LeftButton | Shift, delta 0, and a
  // negative x kept as -5.
  Send(&window, Mouse(QEvent::MouseMove, QPointF(-5, 7), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier));
  Send(&window, QEvent(QEvent::Type(QEvent::User + 2)));  // like a device change: WindowProc only

  ASSERT_EQ(mouse.size(), 2u);
  EXPECT_EQ(mouse[0].uMsg, QEvent::Wheel);
  EXPECT_EQ(mouse[0].delta, -120);
  EXPECT_EQ(mouse[0].keys, MouseKeys::Control);
  EXPECT_EQ(mouse[0].x, 10);
  EXPECT_EQ(mouse[0].y, 20);
  EXPECT_EQ(mouse[1].uMsg, QEvent::MouseMove);
  EXPECT_EQ(mouse[1].keys, MouseKeys::LeftButton | MouseKeys::Shift);
  EXPECT_EQ(mouse[1].delta, 0);
  EXPECT_EQ(mouse[1].x, -5);
  EXPECT_EQ(mouse[1].y, 7);
  // All three events raise WindowProc, two of them also raise MouseEvent, and none is swallowed,
  // so the window sees all three.
  EXPECT_EQ(windowProcs, 3);
  EXPECT_EQ(window.seen.size(), 3u);
}

TEST_F(SubClass, AHandlerTurnsADoubleClickIntoAPress) {
  clsSubClass hook;
  hook.MouseEvent.Connect([](int32_t&, QObject*, int32_t& uMsg, int32_t, int16_t, int32_t, int32_t) {
    // Rewriting uMsg in a MouseEvent handler changes the type the window receives, while the
    // position stays (3, 4).
    if (uMsg == QEvent::MouseButtonDblClick) uMsg = QEvent::MouseButtonPress;
  });
  hook.HookWindow(&window);
  Send(&window, Mouse(QEvent::MouseButtonDblClick, QPointF(3, 4), Qt::LeftButton, Qt::LeftButton));
  EXPECT_EQ(window.seen, std::vector<QEvent::Type>{QEvent::MouseButtonPress});
  EXPECT_EQ(window.pressAt, QPointF(3, 4));
}

TEST_F(SubClass, AGoneWindowOrAnEndedObjectUnhooksQuietly) {
  auto gone = std::make_unique<Probe>();
  clsSubClass hook;
  // Unhooking after the window is deleted just clears Window(). A hook that leaves scope unhooks
  // itself, removing both ownership and the property mark, and events then reach the window
  // untouched.
  hook.HookWindow(gone.get());
  gone.reset();
  hook.UnhookWindow();
  EXPECT_EQ(hook.Window(), nullptr);

  {
    clsSubClass brief;
    brief.HookWindow(&window);
  }
  EXPECT_EQ(GetSubClassObject(&window), nullptr);
  EXPECT_FALSE(window.property(SubClassProperty).isValid());
  Send(&window, QEvent(QEvent::User));
  EXPECT_EQ(window.seen, std::vector<QEvent::Type>{QEvent::User});
}

// LoWord and HiWord give signed 16-bit halves: 0xFFFF in the low half reads as -1 and 0x8000 in
// the high half as -32768, so a negative wheel step packed in the high word comes back negative.
TEST(SubClassWords, LowAndHighWordsAreSigned) {
  EXPECT_EQ(LoWord(static_cast<int32_t>(0x8000FFFFu)), -1);
  EXPECT_EQ(HiWord(static_cast<int32_t>(0x8000FFFFu)), -32768);
  EXPECT_EQ(LoWord(0x00010002), 2);
  EXPECT_EQ(HiWord(0x00010002), 1);
  EXPECT_EQ(HiWord(static_cast<int32_t>(0xFF880000u)), -120);  // a wheel step towards the user
}

}  // namespace
