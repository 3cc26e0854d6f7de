/*
 * Implements the desktop over X11 through its own Display connection when built with XTest;
 * otherwise CreateX11Desktop returns null. Each parsed keystroke becomes a keysym, either from the
 * named-key table or from the character's code point, then a keycode of the present key map, and
 * is typed with XTest with its modifiers held around it. Mouse messages are replayed as XTest
 * motion and button events relative to the target window's outer rectangle. Window queries install
 * a silent error handler, so a vanished window yields false. CreateDesktop falls back to
 * NoDesktop.
 */
#include "keyboard/ui/X11Desktop.h"

#include "keyboard/modKibrun.h"

#ifdef TORVAN_HAVE_XTEST

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <map>

namespace Kibrun {

namespace {

// The first code point of a UTF-8 character.
uint32_t CodePoint(const std::string& s) {
  // Reads bytes unsigned, so lead bytes from 0x80 upward compare correctly.
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.empty()) return 0;
  if (b(0) < 0x80) return b(0);
  if (b(0) >= 0xF0 && s.size() >= 4)
    return ((b(0) & 0x07u) << 18) | ((b(1) & 0x3Fu) << 12) | ((b(2) & 0x3Fu) << 6) | (b(3) & 0x3Fu);
  if (b(0) >= 0xE0 && s.size() >= 3) return ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
  // For example, the bytes C3 A9 give ((0xC3 & 0x1F) << 6) | (0xA9 & 0x3F) = 192 + 41 = 0xE9. A
  // stray continuation byte (0x80 to 0xBF) or a sequence cut short gives 0.
  if (b(0) >= 0xC0 && s.size() >= 2) return ((b(0) & 0x1Fu) << 6) | (b(1) & 0x3Fu);
  return 0;
}

KeySym CharacterKeySym(const std::string& ch) {
  const uint32_t c = CodePoint(ch);
  // Both line-break characters type Return.
  if (c == '\n' || c == '\r') return XK_Return;
  if (c == '\t') return XK_Tab;
  // Latin-1 keysyms are their code points; the rest of Unicode is offset.
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return c;
  // For example, U+20AC gives 0x010020AC. Code point 0, from an empty or unreadable character,
  // gives NoSymbol, and that key is skipped.
  return c ? 0x01000000 | c : NoSymbol;
}

KeySym NamedKeySym(const std::string& name) {
  // The lookup is exact and case-sensitive; any name not listed gives NoSymbol.
  static const std::map<std::string, KeySym> names = {
      {"BS", XK_BackSpace},   {"BACKSPACE", XK_BackSpace}, {"BKSP", XK_BackSpace}, {"DEL", XK_Delete},
      {"DELETE", XK_Delete},  {"END", XK_End},             {"ENTER", XK_Return},   {"ESC", XK_Escape},
      {"ESCAPE", XK_Escape},  {"HOME", XK_Home},           {"LEFT", XK_Left},      {"RIGHT", XK_Right},
      {"UP", XK_Up},          {"DOWN", XK_Down},           {"TAB", XK_Tab},        {"INSERT", XK_Insert},
      {"INS", XK_Insert},     {"PGUP", XK_Page_Up},        {"PGDN", XK_Page_Down}, {"PRTSC", XK_Print},
      {"F1", XK_F1},          {"F2", XK_F2},               {"F3", XK_F3},          {"F4", XK_F4},
      {"F5", XK_F5},          {"F6", XK_F6},               {"F7", XK_F7},          {"F8", XK_F8},
      {"F9", XK_F9},          {"F10", XK_F10},             {"F11", XK_F11},        {"F12", XK_F12},
  };
  auto it = names.find(name);
  return it == names.end() ? NoSymbol : it->second;
}

class X11Desktop : public IDesktop {
 public:
  explicit X11Desktop(Display* d) : m_d(d), m_root(DefaultRootWindow(d)) {
    // The atom is looked up once here and reused by each ForegroundWindow call.
    m_activeAtom = XInternAtom(m_d, "_NET_ACTIVE_WINDOW", False);
  }
  // The desktop owns the display connection and closes it when destroyed.
  ~X11Desktop() override { XCloseDisplay(m_d); }

  bool CanSend() const override { return true; }

  bool CursorPos(int32_t& x, int32_t& y) override {
    Window root, child;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(m_d, m_root, &root, &child, &rx, &ry, &wx, &wy, &mask)) return false;
    // Coordinates are relative to the root window, that is, the whole screen.
    x = rx;
    y = ry;
    return true;
  }

  WindowHandle ForegroundWindow() override {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    WindowHandle active = 0;
    // Reads at most one item of the root's active-window property, and accepts it only as exactly
    // one 32-bit window.
    if (XGetWindowProperty(m_d, m_root, m_activeAtom, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
      if (type == XA_WINDOW && format == 32 && count == 1) active = *reinterpret_cast<unsigned long*>(data);
      XFree(data);
    }
    if (active) return active;
    Window focus = None;
    int revert = 0;
    // Falls back to the input focus; None or PointerRoot gives 0.
    XGetInputFocus(m_d, &focus, &revert);
    return focus == None || focus == PointerRoot ? 0 : focus;
  }

  bool GetWindowRect(WindowHandle w, WindowRect& r) override {
    XWindowAttributes a;
    if (!Attributes(w, a)) return false;
    int x = 0, y = 0;
    Window child;
    if (!XTranslateCoordinates(m_d, w, m_root, 0, 0, &x, &y, &child)) return false;
    // The outer rectangle takes in the border.
    r = {x - a.border_width, y - a.border_width, x + a.width + a.border_width, y + a.height + a.border_width};
    return true;
  }

  bool IsVisible(WindowHandle w) override {
    XWindowAttributes a;
    return Attributes(w, a) && a.map_state == IsViewable;
  }
  bool IsEnabled(WindowHandle w) override {
    XWindowAttributes a;
    // Any window whose attributes can be read counts as enabled.
    return Attributes(w, a);
  }

  std::vector<WindowHandle> ChildWindows(WindowHandle w) override {
    std::vector<WindowHandle> all;
    AddChildren(w, all);
    return all;
  }

  void SendKeys(const std::string& keys, bool wait) override {
    for (const KeyStroke& k : ParseKeys(keys)) {
      const KeySym sym = k.Name.empty() ? CharacterKeySym(k.Character) : NamedKeySym(k.Name);
      // NoSymbol skips the server lookup; a keysym that is on no key of the map also gives 0.
      const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(m_d, sym);
      if (!code) {
        LogLine("no key of the present keyboard map types \"" + (k.Name.empty() ? k.Character : "{" + k.Name + "}") +
                "\"; skipped");
        continue;
      }
      // A keysym on the shifted level of its key needs Shift too.
      const bool shifted = XkbKeycodeToKeysym(m_d, code, 0, 0) != sym && XkbKeycodeToKeysym(m_d, code, 0, 1) == sym;
      std::vector<KeyCode> held;
      // A modifier without a keycode stays in the list as 0 and is skipped when pressing and
      // releasing.
      if (k.Shift || shifted) held.push_back(XKeysymToKeycode(m_d, XK_Shift_L));
      if (k.Control) held.push_back(XKeysymToKeycode(m_d, XK_Control_L));
      if (k.Alt) held.push_back(XKeysymToKeycode(m_d, XK_Alt_L));
      for (KeyCode m : held)
        if (m) XTestFakeKeyEvent(m_d, m, True, CurrentTime);
      // Count repeats press-and-release pairs while the modifiers stay down.
      for (int n = 0; n < k.Count; ++n) {
        XTestFakeKeyEvent(m_d, code, True, CurrentTime);
        XTestFakeKeyEvent(m_d, code, False, CurrentTime);
      }
      // Modifiers are released in the reverse order of pressing.
      for (auto it = held.rbegin(); it != held.rend(); ++it)
        if (*it) XTestFakeKeyEvent(m_d, *it, False, CurrentTime);
    }
    // With wait, XSync blocks until the server has handled the events; without it they are only
    // flushed.
    if (wait) XSync(m_d, False);
    else XFlush(m_d);
  }

  void PostMouse(WindowHandle w, const std::vector<MouseMessage>& messages) override {
    WindowRect r;
    if (!GetWindowRect(w, r)) return;
    int32_t backX = 0, backY = 0;
    const bool back = CursorPos(backX, backY);
    bool moved = false;
    for (const MouseMessage& m : messages) {
      // The low 16 bits of LParam are x and the high 16 bits are y, relative to the outer
      // rectangle; for example, 0x00140030 gives dx 48 and dy 20.
      const int32_t dx = m.LParam & 0xFFFF, dy = (m.LParam >> 16) & 0xFFFF;
      // Only the first message moves the pointer; the positions of later messages are ignored.
      if (!moved) {
        XTestFakeMotionEvent(m_d, -1, r.Left + dx, r.Top + dy, CurrentTime);
        moved = true;
      }
      switch (m.Message) {
        case WM_LBUTTONDOWN:
        // A double-click message is replayed as a single press.
        case WM_LBUTTONDBLCLK: XTestFakeButtonEvent(m_d, 1, True, CurrentTime); break;
        case WM_LBUTTONUP: XTestFakeButtonEvent(m_d, 1, False, CurrentTime); break;
        case WM_RBUTTONDOWN: XTestFakeButtonEvent(m_d, 3, True, CurrentTime); break;
        case WM_RBUTTONUP: XTestFakeButtonEvent(m_d, 3, False, CurrentTime); break;
        default: break;
      }
    }
    // The pointer is put back only if its starting position could be read.
    if (moved && back) XTestFakeMotionEvent(m_d, -1, backX, backY, CurrentTime);
    XSync(m_d, False);
  }

 private:
  // Reads a window's attributes without the default error handler ending the program when the
  // window is gone.
  bool Attributes(WindowHandle w, XWindowAttributes& a) {
    if (!w) return false;
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // The syncs make any error for this request arrive while the silent handler is installed.
    XSync(m_d, False);
    const Status ok = XGetWindowAttributes(m_d, w, &a);
    XSync(m_d, False);
    XSetErrorHandler(previous);
    return ok != 0;
  }

  void AddChildren(Window w, std::vector<WindowHandle>& all) {
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Status ok = XQueryTree(m_d, w, &root, &parent, &children, &n);
    // The sync makes a failing XQueryTree report its error to the silent handler before the
    // previous handler is restored.
    XSync(m_d, False);
    XSetErrorHandler(previous);
    if (!ok) return;
    // Bottom of the stacking order first; each before its own descendants.
    std::vector<Window> list(children, children + n);
    if (children) XFree(children);
    for (Window c : list) {
      all.push_back(c);
      // Recursion goes as deep as the window tree.
      AddChildren(c, all);
    }
  }

  Display* m_d;
  Window m_root;
  Atom m_activeAtom;
};

}  // namespace

std::unique_ptr<IDesktop> CreateX11Desktop(const std::string& display) {
  // An empty name passes null, so Xlib uses $DISPLAY.
  Display* d = XOpenDisplay(display.empty() ? nullptr : display.c_str());
  if (!d) return nullptr;
  int event = 0, error = 0, major = 0, minor = 0;
  // Without XTest, no keys or buttons can be sent, so the connection is closed and null is
  // returned.
  if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
    XCloseDisplay(d);
    return nullptr;
  }
  return std::make_unique<X11Desktop>(d);
}

}  // namespace Kibrun

#else

namespace Kibrun {
std::unique_ptr<IDesktop> CreateX11Desktop(const std::string&) { return nullptr; }
}  // namespace Kibrun

#endif

namespace Kibrun {

std::unique_ptr<IDesktop> CreateDesktop() {
  // Uses the default display, that is, $DISPLAY.
  if (auto x11 = CreateX11Desktop()) return x11;
  return std::make_unique<NoDesktop>();
}

}  // namespace Kibrun
