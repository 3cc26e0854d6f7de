#pragma once

// Window positions and sizes are kept in twips, 15 to a pixel (at 96 dots per inch), as the
// settings file stores them.
constexpr int TwipsPerPixel = 15;

constexpr double PixelsToTwips(double pixels) { return pixels * TwipsPerPixel; }
constexpr double TwipsToPixels(double twips) { return twips / TwipsPerPixel; }
