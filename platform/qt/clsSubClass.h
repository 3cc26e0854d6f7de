#pragma once

#include <cstdint>

#include <QObject>
#include <QPointer>

#include "platform/Event.h"

class QEvent;

// Lets an object see, answer or swallow the events of one window (any QObject) before the window
// itself does: an event filter that raises its events to the owner. uMsg is the event's type
// (QEvent::Type). A handler swallows the event by setting uMsg to 0 (QEvent::None): the window then
// never sees it, and RetVal is its result. A handler may also set another type, which the window
// then receives in place of the original (mouse events keep their buttons and position). At most
// one object hooks a window at a time; an object hooks at most one window in its life.
class clsSubClass : public QObject {
 public:
  clsSubClass() = default;
  // Unhooks.
  ~clsSubClass() override;
  clsSubClass(const clsSubClass&) = delete;
  clsSubClass& operator=(const clsSubClass&) = delete;

  // Does nothing for none or for a window that some object hooks already.
  void HookWindow(QObject* hWnd);
  // Gives the window back; nothing when it is gone or was never hooked.
  void UnhookWindow();
  QObject* Window() const { return m_window; }

  // Raises the events for one event of the hooked window. Returns true when a handler swallowed
  // it; RetVal holds the handlers' result.
  bool HandleMessage(QObject* hWnd, QEvent* event, int32_t& RetVal);

  // Every event of the window: RetVal (starts at 0), hWnd, uMsg, the event itself.
  Event<int32_t&, QObject*, int32_t&, QEvent*> WindowProc;
  // Mouse presses, releases, double clicks, moves and wheel turns, after WindowProc unless that
  // swallowed them: RetVal, hWnd, uMsg, Keys (the MouseKeys flags below), Delta (the wheel step,
  // 120 a notch, negative towards the user; 0 for other events), X and Y (in the window, negative
  // left of or above it).
  Event<int32_t&, QObject*, int32_t&, int32_t, int16_t, int32_t, int32_t> MouseEvent;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Forward(QObject* hWnd, QEvent* event, int32_t type);

  QPointer<QObject> m_window;
  bool m_forwarding = false;
};

// The key flags of MouseEvent: buttons held and modifier keys down.
namespace MouseKeys {
constexpr int32_t LeftButton = 0x1;
constexpr int32_t RightButton = 0x2;
constexpr int32_t Shift = 0x4;
constexpr int32_t Control = 0x8;
constexpr int32_t MiddleButton = 0x10;
constexpr int32_t XButton1 = 0x20;
constexpr int32_t XButton2 = 0x40;
}  // namespace MouseKeys
