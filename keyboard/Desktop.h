#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The desktop the keyboard and the pad work on: the pointer, the foreground window and its window
// tree, keystrokes to the window with the focus and mouse buttons at a window's point. X11 drives
// it in the program; tests use a fake.
namespace Kibrun {

// A window of the desktop; 0 is none.
using WindowHandle = uint64_t;

// A window's outer rectangle in screen pixels; Right and Bottom are the last pixels' far edges.
struct WindowRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

// The mouse-button messages the pad posts, with their button flags in wParam.
constexpr uint32_t WM_LBUTTONDOWN = 0x201;
constexpr uint32_t WM_LBUTTONUP = 0x202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x203;
constexpr uint32_t WM_RBUTTONDOWN = 0x204;
constexpr uint32_t WM_RBUTTONUP = 0x205;
constexpr int32_t MK_LBUTTON = 1;
constexpr int32_t MK_RBUTTON = 2;

// lParam carries the point's offset from the window's outer top-left corner: x in the low 16 bits,
// y in the high 16 bits.
struct MouseMessage {
  uint32_t Message = 0;
  int32_t WParam = 0;
  int32_t LParam = 0;
  bool operator==(const MouseMessage&) const = default;
};

class IDesktop {
 public:
  virtual ~IDesktop() = default;
  // Whether keystrokes and clicks reach other programs' windows.
  virtual bool CanSend() const = 0;
  // The pointer in screen pixels; false when it cannot be read.
  virtual bool CursorPos(int32_t& x, int32_t& y) = 0;
  // The window the user works in, or 0.
  virtual WindowHandle ForegroundWindow() = 0;
  // False when the window's rectangle cannot be read (a window gone).
  virtual bool GetWindowRect(WindowHandle window, WindowRect& rect) = 0;
  virtual bool IsVisible(WindowHandle window) = 0;
  virtual bool IsEnabled(WindowHandle window) = 0;
  // Every descendant of the window, each before its own descendants, siblings from the bottom of
  // the stacking order to its top.
  virtual std::vector<WindowHandle> ChildWindows(WindowHandle window) = 0;
  // Types keys in the key-sending notation (see ParseKeys) into the window with the focus; with
  // wait, returns once the desktop has handled them.
  virtual void SendKeys(const std::string& keys, bool wait) = 0;
  // Delivers the messages to the window, in order and without waiting for it.
  virtual void PostMouse(WindowHandle window, const std::vector<MouseMessage>& messages) = 0;
};

// One keystroke of the notation: modifiers held for it, then a named key (upper case: "BS",
// "DEL", "ENTER", "LEFT", ...) or one character (UTF-8), Count times.
struct KeyStroke {
  bool Shift = false;
  bool Control = false;
  bool Alt = false;
  std::string Name;
  std::string Character;
  int Count = 1;
  bool operator==(const KeyStroke&) const = default;
};

// The key-sending notation: "+", "^" and "%" hold Shift, Ctrl and Alt for the key that follows, or
// for every key of a group in parentheses; a named key in braces, with an optional count ("{LEFT
// 3}"); one of the notation's own characters in braces stands for itself ("{+}", "{}}"); "~" is
// Enter; any other character is itself. An unclosed brace or parenthesis ends the text.
std::vector<KeyStroke> ParseKeys(std::string_view keys);

// A desktop that reaches no other window (no X11 display: Wayland, offscreen). Keys and clicks are
// dropped, which is said once.
class NoDesktop : public IDesktop {
 public:
  bool CanSend() const override { return false; }
  bool CursorPos(int32_t& x, int32_t& y) override;
  WindowHandle ForegroundWindow() override { return 0; }
  bool GetWindowRect(WindowHandle, WindowRect&) override { return false; }
  bool IsVisible(WindowHandle) override { return false; }
  bool IsEnabled(WindowHandle) override { return false; }
  std::vector<WindowHandle> ChildWindows(WindowHandle) override { return {}; }
  void SendKeys(const std::string& keys, bool wait) override;
  void PostMouse(WindowHandle window, const std::vector<MouseMessage>& messages) override;

 private:
  void SayOnce();
  bool m_said = false;
};

}  // namespace Kibrun
