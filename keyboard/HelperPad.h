#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "keyboard/Desktop.h"
#include "platform/EventLoop.h"

// What the keyboard program's helper pad decides, without its window: it follows the pointer while
// it is off the pad and clicks, double-clicks or right-clicks the window under the last point seen.
namespace Kibrun {

// The pad's inner size in twips, compact (right click and "More") or full.
struct PadSize {
  double Width;
  double Height;
};
constexpr PadSize HelperClientSize(bool showMore) {
  // The last key's left + its width + 120: "RClick" / "More" compact, "--->" / "V" full.
  return showMore ? PadSize{3000 + 615 + 120, 2520 + 495 + 120} : PadSize{120 + 615 + 120, 720 + 495 + 120};
}

// A 32-bit value of two 16-bit halves.
constexpr int32_t MakeLong(int32_t high, int32_t low) {
  return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFFu));
}

class HelperPad {
 public:
  static constexpr int32_t kTrackMs = 100;
  static constexpr int32_t kTestMs = 3000;

  HelperPad(IDesktop& desktop, IEventLoop& loop) : m_desktop(desktop), m_loop(loop) {}
  ~HelperPad();
  HelperPad(const HelperPad&) = delete;
  HelperPad& operator=(const HelperPad&) = delete;

  // The window's side: its outer rectangle in screen pixels, its caption, the Test box's tick
  // and the resize of the window.
  std::function<WindowRect()> PadRect;
  std::function<void(const std::string&)> SetCaption;
  std::function<void(bool)> SetTestTicked;
  std::function<void()> Resize;

  // The last pointer position seen off the pad, screen pixels.
  int32_t LastX = 0;
  int32_t LastY = 0;

  bool ShowMore() const { return m_showMore; }
  // Writing it re-runs the resize.
  void SetShowMore(bool on);
  bool TestRunning() const { return m_test != 0; }

  // The load: compact form, tracking every 100 ms, the test timer stopped.
  void Load();
  // The unload: timers stopped, compact form.
  void Unload();

  // Each tracking tick: a pointer off the pad (edges count as on it) at a new point becomes the
  // last point, and the caption shows the window found there.
  void TrackPointer();
  void ShowTargetInfo();

  void cmdClick_Click();
  void cmdDblClick_Click();
  void cmdRClick_Click();
  // The Test box after a click; ticked starts the 3 s test, which right-clicks, stops and unticks.
  // Unticking does not stop a running test.
  void chkTest_Click(bool ticked);
  void chkMore_Click(bool pressed) { SetShowMore(pressed); }
  void Timer1_Timer();

  // The foreground window's last descendant (in enumeration order) at the point that is visible,
  // enabled and contains it (edges included), the foreground window itself when none does; 0 when
  // there is no foreground window or it fails the test itself.
  WindowHandle FindTargetWindow(int32_t x, int32_t y);
  WindowHandle FindWindowAtPoint(WindowHandle window, int32_t x, int32_t y);
  // The point's offset from the window's outer top-left corner as MakeLong(dy, dx); 0 for no window
  // or a point left of or above it.
  int32_t WindowPointParam(WindowHandle window, int32_t x, int32_t y);

 private:
  void Click(const std::vector<MouseMessage>& sequence);
  void StopTest();

  IDesktop& m_desktop;
  IEventLoop& m_loop;
  bool m_showMore = false;
  IEventLoop::TimerId m_track = 0;
  IEventLoop::TimerId m_test = 0;
};

}  // namespace Kibrun
