#pragma once

#include <map>
#include <string>
#include <vector>

#include "keyboard/Desktop.h"

// A desktop of made-up windows: a tree with rectangles, visibility and enabling, a pointer and a
// foreground window; it records the keys and mouse messages it is given.
struct FakeDesktop : Kibrun::IDesktop {
  struct Window {
    Kibrun::WindowRect rect;
    bool visible = true;
    bool enabled = true;
    std::vector<Kibrun::WindowHandle> children;  // bottom of the stacking order first
  };
  bool CanSend() const override { return true; }
  bool CursorPos(int32_t& x, int32_t& y) override {
    x = pointerX;
    y = pointerY;
    return true;
  }
  Kibrun::WindowHandle ForegroundWindow() override { return foreground; }
  bool GetWindowRect(Kibrun::WindowHandle w, Kibrun::WindowRect& r) override {
    auto it = windows.find(w);
    if (it == windows.end()) return false;
    r = it->second.rect;
    return true;
  }
  bool IsVisible(Kibrun::WindowHandle w) override { return windows.count(w) && windows[w].visible; }
  bool IsEnabled(Kibrun::WindowHandle w) override { return windows.count(w) && windows[w].enabled; }
  std::vector<Kibrun::WindowHandle> ChildWindows(Kibrun::WindowHandle w) override {
    std::vector<Kibrun::WindowHandle> all;
    if (!windows.count(w)) return all;
    for (Kibrun::WindowHandle c : windows[w].children) {
      all.push_back(c);
      for (Kibrun::WindowHandle d : ChildWindows(c)) all.push_back(d);
    }
    return all;
  }
  void SendKeys(const std::string& keys, bool wait) override { sent.push_back(keys + (wait ? " wait" : "")); }
  void PostMouse(Kibrun::WindowHandle w, const std::vector<Kibrun::MouseMessage>& m) override {
    posted.push_back({w, m});
  }

  // A window (left, top, width, height) under a parent (0: a top-level window).
  void Add(Kibrun::WindowHandle w, Kibrun::WindowHandle parent, int32_t l, int32_t t, int32_t width, int32_t height) {
    windows[w].rect = {l, t, l + width, t + height};
    if (parent) windows[parent].children.push_back(w);
  }

  std::map<Kibrun::WindowHandle, Window> windows;
  Kibrun::WindowHandle foreground = 0;
  int32_t pointerX = 0, pointerY = 0;
  std::vector<std::string> sent;
  struct Post {
    Kibrun::WindowHandle window;
    std::vector<Kibrun::MouseMessage> messages;
  };
  std::vector<Post> posted;
};
