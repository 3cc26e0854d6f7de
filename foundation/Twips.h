#pragma once

// Window positions and sizes are kept in twips (1440 to the inch), as the settings file stores them
// and the windows' designs give them: 15 twips to a pixel on a screen of 96 logical dots per inch,
// fewer on a screen of higher logical resolution.
constexpr int TwipsPerPixel = 15;
constexpr double TwipsPerInch = 1440;
constexpr double StandardDpi = 96;

// dpi is the screen's logical resolution in dots per inch; a value of 0 or less counts as 96.
constexpr double PixelsToTwips(double pixels, double dpi = StandardDpi) {
  return pixels * TwipsPerInch / (dpi > 0 ? dpi : StandardDpi);
}
constexpr double TwipsToPixels(double twips, double dpi = StandardDpi) {
  return twips * (dpi > 0 ? dpi : StandardDpi) / TwipsPerInch;
}
