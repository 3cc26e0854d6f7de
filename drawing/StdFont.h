#pragma once

#include <string>

// A font as the controls hand it over: face name, size in points and style.
struct StdFont {
  std::string Name = "Arial";
  float Size = 8;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Strikethrough = false;
};
