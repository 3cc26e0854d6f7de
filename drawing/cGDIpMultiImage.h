#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Event.h"

// The frames of a decoded multi-frame file as a frame list reads them: the GIF frames along time or
// the TIFF pages. The owning image implements it over its decoder.
class IGdipFrameSource {
 public:
  virtual ~IGdipFrameSource() = default;
  virtual int32_t FrameCount() const = 0;
  // Makes frame i the active one; false when the decoder refuses.
  virtual bool SelectActiveFrame(int32_t i) = 0;
  // The frame-delay item as stored: one 32-bit value per frame (hundredths of a second), or none.
  virtual std::optional<std::vector<uint32_t>> FrameDelayItem() const = 0;
  // The loop-count item with its type (3 = 16-bit, 4 = 32-bit), or none.
  virtual std::optional<std::pair<int32_t, uint32_t>> LoopCountItem() const = 0;
  // The palette of the active frame: entries in ARGB and whether it has alpha; empty when none.
  virtual std::vector<uint32_t> ActivePalette(bool& hasAlpha) const = 0;
};

// The frame list of a multi-frame image: the current frame, GIF delays in milliseconds, the loop
// count and frame palettes. FrameChanged(index) is raised after every change of the current frame.
// A list never initialised has no frames and every member is inert. No member raises.
class cGDIpMultiImage {
 public:
  static constexpr int32_t Gif = 2, Tiff = 8;

  // For the owning image only, once after creating the list: a GIF (2) or TIFF (8) list over source,
  // or for any other kind an icon or cursor list of entries entries with no source.
  void InitFromImage(IGdipFrameSource* source, int32_t imageType, int32_t entries = 0);

  int32_t Count() const { return m_Count; }
  int32_t Index() const { return m_Index; }
  // 0 <= v < Count selects frame v; other values are ignored.
  void SetIndex(int32_t v);
  void MoveFirst() { SelectFrame(0); }
  void MoveLast() { SelectFrame(m_Count - 1); }
  // Wrap around; nothing on lists of fewer than two frames.
  void MoveNext();
  void MovePrevious();

  // GIF lists only, else 0 / ignored: the delay of frame index in ms, never below the minimum.
  int32_t GifFrameDelay(int32_t index) const;
  void SetGifFrameDelay(int32_t index, int32_t delayMs);
  int32_t GifMinimumFrameDelay() const;
  // Stores the low 16 bits of v when they are not 0.
  void SetGifMinimumFrameDelay(int32_t v);
  // The stored loop count (0 repeats endlessly); 0 without one.
  int32_t GetGifLoopCount() const;
  // The current frame's palette; transparencyIndex is the first entry of alpha 0 (kept when none)
  // for a palette with alpha, else -1. False for lists that are not GIF lists with frames.
  bool GetGifFramePalette(std::vector<uint32_t>& thePalette, int32_t& transparencyIndex) const;

  Event<int32_t> FrameChanged;

 private:
  void SelectFrame(int32_t newIndex);
  void LoadGifDelays();

  int32_t m_Index = 0, m_Count = 0;
  IGdipFrameSource* m_Image = nullptr;
  bool m_IsGif = false;
  std::vector<int32_t> m_Delays;  // per frame in ms, then the minimum
};
