/*
 * Runs the helper pad from two event-loop timers. A 100 ms tracking timer records the pointer
 * while it is off the pad and shows the window under it in the caption. A 3 s test timer
 * right-clicks that window and then stops itself. Each click goes to the window found at the last
 * recorded point, with the point's window-relative offset packed into every message's lParam.
 */
#include "keyboard/HelperPad.h"

#include <cstdio>

namespace Kibrun {

HelperPad::~HelperPad() {
  // Both timer callbacks capture this, so both timers must stop before the pad goes away.
  if (m_track) m_loop.StopTimer(m_track);
  StopTest();
}

void HelperPad::SetShowMore(bool on) {
  m_showMore = on;
  if (Resize) Resize();
}

void HelperPad::Load() {
  m_showMore = false;
  StopTest();
  // Load resets the compact form without calling Resize. Tracking starts only once, even when Load
  // runs twice.
  if (!m_track) m_track = m_loop.StartTimer(kTrackMs, [this] { TrackPointer(); });
}

void HelperPad::Unload() {
  if (m_track) m_loop.StopTimer(m_track);
  m_track = 0;
  StopTest();
  m_showMore = false;
}

void HelperPad::StopTest() {
  if (m_test) m_loop.StopTimer(m_test);
  m_test = 0;
}

void HelperPad::TrackPointer() {
  int32_t x = 0, y = 0;
  if (!m_desktop.CursorPos(x, y)) return;
  if (PadRect) {
    const WindowRect pad = PadRect();
    // While the pointer is over the pad, the last point is kept, so a button on the pad acts on
    // the window seen before the pointer moved onto it.
    if (pad.Left <= x && x <= pad.Right && pad.Top <= y && y <= pad.Bottom) return;
  }
  if (x == LastX && y == LastY) return;
  LastX = x;
  LastY = y;
  ShowTargetInfo();
}

void HelperPad::ShowTargetInfo() {
  const WindowHandle target = FindTargetWindow(LastX, LastY);
  if (!target) return;
  WindowRect r;
  if (!m_desktop.GetWindowRect(target, r)) return;
  char caption[64];
  // With window 1A2B at left 100, top 200 and a pointer at (110, 205), the caption reads "1A2B:
  // 10-5".
  std::snprintf(caption, sizeof caption, "%llX: %d-%d", static_cast<unsigned long long>(target), LastX - r.Left,
                LastY - r.Top);
  if (SetCaption) SetCaption(caption);
}

WindowHandle HelperPad::FindTargetWindow(int32_t x, int32_t y) {
  const WindowHandle foreground = m_desktop.ForegroundWindow();
  return foreground ? FindWindowAtPoint(foreground, x, y) : 0;
}

WindowHandle HelperPad::FindWindowAtPoint(WindowHandle window, int32_t x, int32_t y) {
  if (!m_desktop.IsVisible(window) || !m_desktop.IsEnabled(window)) return 0;
  WindowRect r;
  if (!m_desktop.GetWindowRect(window, r)) return 0;
  if (!(r.Left <= x && x <= r.Right && r.Top <= y && y <= r.Bottom)) return 0;
  WindowHandle result = window;
  // Each descendant is listed before its own, so the descendants' own searches only repeat what the
  // list already holds; they are what the rule says, and the last answer counts.
  for (WindowHandle child : m_desktop.ChildWindows(window))
    if (WindowHandle found = FindWindowAtPoint(child, x, y)) result = found;
  return result;
}

int32_t HelperPad::WindowPointParam(WindowHandle window, int32_t x, int32_t y) {
  if (!window) return 0;
  WindowRect r;
  if (!m_desktop.GetWindowRect(window, r)) return 0;
  const int32_t dx = x - r.Left, dy = y - r.Top;
  // A point at (130, 250) in a window at (100, 200) gives MakeLong(50, 30) = 0x0032001E.
  return dx >= 0 && dy >= 0 ? MakeLong(dy, dx) : 0;
}

void HelperPad::Click(const std::vector<MouseMessage>& sequence) {
  const WindowHandle target = FindTargetWindow(LastX, LastY);
  if (!target) return;
  const int32_t lParam = WindowPointParam(target, LastX, LastY);
  std::vector<MouseMessage> messages = sequence;
  for (MouseMessage& m : messages) m.LParam = lParam;
  m_desktop.PostMouse(target, messages);
}

void HelperPad::cmdClick_Click() {
  Click({{WM_LBUTTONDOWN, MK_LBUTTON, 0}, {WM_LBUTTONUP, MK_LBUTTON, 0}});
}

void HelperPad::cmdDblClick_Click() {
  Click({{WM_LBUTTONDOWN, MK_LBUTTON, 0},
         {WM_LBUTTONUP, MK_LBUTTON, 0},
         {WM_LBUTTONDBLCLK, MK_LBUTTON, 0},
         {WM_LBUTTONUP, MK_LBUTTON, 0}});
}

void HelperPad::cmdRClick_Click() {
  Click({{WM_RBUTTONDOWN, MK_RBUTTON, 0}, {WM_RBUTTONUP, MK_RBUTTON, 0}});
}

void HelperPad::chkTest_Click(bool ticked) {
  // A test that is already running is not restarted, so ticking again keeps the first timer's
  // deadline.
  if (ticked && !m_test) m_test = m_loop.StartTimer(kTestMs, [this] { Timer1_Timer(); });
}

void HelperPad::Timer1_Timer() {
  cmdRClick_Click();
  StopTest();
  if (SetTestTicked) SetTestTicked(false);
}

}  // namespace Kibrun
