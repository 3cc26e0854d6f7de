#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "drawing/cGDIpImage.h"

#include <QImage>

// The decoded frames of a GIF or pages of a TIFF behind an image's frame list. Selecting a frame
// puts its pixels into the image's primary bitmap, as a decoder bound to its file would.
class cGDIpImage::FrameSet : public IGdipFrameSource {
 public:
  std::vector<QImage> frames;
  std::optional<std::vector<uint32_t>> delays;               // hundredths of a second
  std::optional<std::pair<int32_t, uint32_t>> loopCount;     // type 3: 16-bit
  std::vector<std::vector<uint32_t>> palettes;
  std::vector<bool> paletteAlpha;
  std::shared_ptr<QImage> target;  // the primary bitmap's pixels; none for a converted single page
  int32_t pixelFormat = 0;         // the file's pixel format; 0: the frame's own
  int32_t active = 0;

  int32_t FrameCount() const override { return static_cast<int32_t>(frames.size()); }
  bool SelectActiveFrame(int32_t i) override {
    if (i < 0 || i >= FrameCount()) return false;
    if (target) *target = frames[static_cast<size_t>(i)];
    active = i;
    return true;
  }
  std::optional<std::vector<uint32_t>> FrameDelayItem() const override { return delays; }
  std::optional<std::pair<int32_t, uint32_t>> LoopCountItem() const override { return loopCount; }
  std::vector<uint32_t> ActivePalette(bool& hasAlpha) const override {
    const size_t i = static_cast<size_t>(active);
    hasAlpha = i < paletteAlpha.size() && paletteAlpha[i];
    return i < palettes.size() ? palettes[i] : std::vector<uint32_t>{};
  }
};
