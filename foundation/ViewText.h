#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the text viewer decides without its window: the text a byte file shows as and where the
// viewer's controls go for a window size.

// The bytes as text in the system's code page: valid UTF-8 sequences as UTF-8, every other byte as
// its Latin-1 character, so each byte shows. Line ends stay as they are. False, and text
// untouched, for no bytes.
bool BytesToViewText(const std::vector<uint8_t>& data, std::string& text);

// Positions and sizes in twips.
struct TwipsRect {
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;
};

struct ViewTextLayout {
  TwipsRect Text;
  // The button strip; its height is kept.
  TwipsRect Controls;
  // The Close button's left edge inside the strip (right-aligned).
  double CloseLeft = 0;
};

// The text area fills the window above the button strip, 60 twips from every edge and from the
// strip. innerWidth and innerHeight are the window's inner size, stripHeight the strip's height.
// None while the window is too small for the margins (minimised, for instance).
std::optional<ViewTextLayout> LayoutViewText(double innerWidth, double innerHeight, double stripHeight,
                                             double closeWidth);
