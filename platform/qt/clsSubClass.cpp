/*
 * Lets an object intercept the events of one Qt window object. HookWindow installs it as an event
 * filter and records its address in the window's SubClassProperty, so SubClassProc can find the
 * hook from the window alone through GetSubClassObject. HandleMessage passes each event to
 * WindowProc and, for mouse events, to MouseEvent. Either may set the message to 0 to swallow the
 * event, or to another type, which Forward then delivers in place of the original; m_forwarding
 * keeps that copy from passing through the filter again.
 */
#include "platform/qt/clsSubClass.h"

#include <cmath>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QVariant>
#include <QWheelEvent>

#include "platform/qt/modSubClass.h"

namespace {

bool IsMouseEvent(int32_t type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel: return true;
    default: return false;
  }
}

// Only Shift and Control are carried over from the modifiers.
int32_t KeysOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  int32_t keys = 0;
  if (buttons & Qt::LeftButton) keys |= MouseKeys::LeftButton;
  if (buttons & Qt::RightButton) keys |= MouseKeys::RightButton;
  if (buttons & Qt::MiddleButton) keys |= MouseKeys::MiddleButton;
  if (buttons & Qt::XButton1) keys |= MouseKeys::XButton1;
  if (buttons & Qt::XButton2) keys |= MouseKeys::XButton2;
  if (modifiers & Qt::ShiftModifier) keys |= MouseKeys::Shift;
  if (modifiers & Qt::ControlModifier) keys |= MouseKeys::Control;
  return keys;
}

// Floors rather than truncates, so -0.5 becomes -1.
int32_t Coordinate(qreal v) { return static_cast<int32_t>(std::floor(v)); }

}  // namespace

clsSubClass::~clsSubClass() { UnhookWindow(); }

void clsSubClass::HookWindow(QObject* hWnd) {
  if (!hWnd || m_window) return;
  // A window that already carries the property, as one hooked by another object does, is left
  // alone.
  if (hWnd->property(SubClassProperty).isValid()) return;
  hWnd->setProperty(SubClassProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
  // The property is in place before the first event can arrive.
  m_window = hWnd;
  hWnd->installEventFilter(this);
}

void clsSubClass::UnhookWindow() {
  if (!m_window) return;
  m_window->removeEventFilter(this);
  // Clearing the property makes GetSubClassObject return null for this window from then on.
  m_window->setProperty(SubClassProperty, QVariant());
  m_window = nullptr;
}

bool clsSubClass::eventFilter(QObject* watched, QEvent* event) {
  // Returning false lets Qt deliver the event normally; events of other objects are never handled
  // here.
  if (m_forwarding || watched != m_window) return false;
  return SubClassProc(watched, event);
}

bool clsSubClass::HandleMessage(QObject* hWnd, QEvent* event, int32_t& RetVal) {
  RetVal = 0;
  const int32_t original = static_cast<int32_t>(event->type());
  int32_t uMsg = original;
  WindowProc(RetVal, hWnd, uMsg, event);
  // A message set to 0 swallows the event: returning true stops Qt from delivering it.
  if (uMsg == 0) return true;
  // MouseEvent runs only when both the original type and the one WindowProc left are mouse types;
  // the coordinates still come from the original event.
  if (IsMouseEvent(original) && IsMouseEvent(uMsg)) {
    int32_t keys = 0, x = 0, y = 0;
    int16_t delta = 0;
    if (event->type() == QEvent::Wheel) {
      auto* w = static_cast<QWheelEvent*>(event);
      keys = KeysOf(w->buttons(), w->modifiers());
      // Only the vertical wheel turn is used; for other mouse events delta stays 0.
      delta = static_cast<int16_t>(w->angleDelta().y());
      x = Coordinate(w->position().x());
      y = Coordinate(w->position().y());
    } else {
      auto* m = static_cast<QMouseEvent*>(event);
      keys = KeysOf(m->buttons(), m->modifiers());
      x = Coordinate(m->position().x());
      y = Coordinate(m->position().y());
    }
    MouseEvent(RetVal, hWnd, uMsg, keys, delta, x, y);
    if (uMsg == 0) return true;
  }
  // With the type unchanged, Qt delivers the original event itself.
  if (uMsg == original) return false;
  Forward(hWnd, event, uMsg);
  return true;
}

// The window gets the event under its new type, past this filter.
void clsSubClass::Forward(QObject* hWnd, QEvent* event, int32_t type) {
  const auto newType = static_cast<QEvent::Type>(type);
  m_forwarding = true;
  // Wheel events are excluded because they are not QMouseEvent objects.
  const bool mouseToMouse = newType != QEvent::Wheel && event->type() != QEvent::Wheel &&
                            IsMouseEvent(type) && IsMouseEvent(static_cast<int32_t>(event->type()));
  if (mouseToMouse) {
    auto* m = static_cast<QMouseEvent*>(event);
    QMouseEvent copy(newType, m->position(), m->scenePosition(), m->globalPosition(), m->button(), m->buttons(),
                     m->modifiers(), m->pointingDevice());
    QCoreApplication::sendEvent(hWnd, &copy);
  } else {
    // Any other changed type arrives as a bare event of the new type, without the original's data.
    QEvent copy(newType);
    QCoreApplication::sendEvent(hWnd, &copy);
  }
  m_forwarding = false;
}

bool SubClassProc(QObject* hWnd, QEvent* event) {
  clsSubClass* hook = GetSubClassObject(hWnd);
  if (!hook) return false;
  int32_t result = 0;
  // The handler's result value is not passed back to Qt.
  return hook->HandleMessage(hWnd, event, result);
}

clsSubClass* GetSubClassObject(QObject* hWnd) {
  if (!hWnd) return nullptr;
  const QVariant v = hWnd->property(SubClassProperty);
  if (!v.isValid()) return nullptr;
  auto* hook = reinterpret_cast<clsSubClass*>(v.value<quintptr>());
  // The property is ours only while that object still hooks this window.
  return hook && hook->Window() == hWnd ? hook : nullptr;
}
