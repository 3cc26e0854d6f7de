/*
 * Tracks the current frame of a multi-frame image and, for GIFs, per-frame delays in milliseconds.
 * InitFromImage must run first: GIF and TIFF take their frame count from the frame source, other
 * types use the entry count and no source. Frame moves all go through SelectFrame, which asks the
 * source to switch and reports each change through FrameChanged. m_Delays holds one slot per frame
 * plus a final slot for the minimum delay.
 */
#include "drawing/cGDIpMultiImage.h"

void cGDIpMultiImage::InitFromImage(IGdipFrameSource* source, int32_t imageType, int32_t entries) {
  m_Delays.clear();
  m_Index = 0;
  m_IsGif = false;
  m_Image = nullptr;
  if (imageType == Gif || imageType == Tiff) {
    m_Image = source;
    m_Count = source ? source->FrameCount() : 0;
    if (imageType == Gif) {
      LoadGifDelays();
      m_IsGif = true;
    }
  } else {
    m_Count = entries;
  }
}

void cGDIpMultiImage::LoadGifDelays() {
  if (!m_Image) return;
  // Frame delays stay 0 unless the source's item has exactly one entry per frame; each low 16-bit
  // value is scaled by 10, so 5 becomes 50 ms, and the minimum starts at 10.
  m_Delays.assign(static_cast<size_t>(m_Count) + 1, 0);
  if (auto item = m_Image->FrameDelayItem(); item && item->size() == static_cast<size_t>(m_Count))
    for (int32_t i = 0; i < m_Count; ++i) m_Delays[i] = static_cast<int32_t>((*item)[i] & 0xFFFFu) * 10;
  m_Delays[m_Count] = 10;
}

void cGDIpMultiImage::SelectFrame(int32_t newIndex) {
  if (m_Count == 0 || newIndex == m_Index) return;
  // If the source refuses the frame, the index stays put and no change is reported.
  if (m_Image && !m_Image->SelectActiveFrame(newIndex)) return;
  m_Index = newIndex;
  FrameChanged(newIndex);
}

void cGDIpMultiImage::SetIndex(int32_t v) {
  if (v >= 0 && v < m_Count) SelectFrame(v);
}

void cGDIpMultiImage::MoveNext() {
  if (m_Count > 1) SelectFrame(m_Index == m_Count - 1 ? 0 : m_Index + 1);
}

void cGDIpMultiImage::MovePrevious() {
  if (m_Count > 1) SelectFrame(m_Index == 0 ? m_Count - 1 : m_Index - 1);
}

int32_t cGDIpMultiImage::GifFrameDelay(int32_t index) const {
  if (!m_IsGif || m_Count == 0 || index < 0 || index >= m_Count) return 0;
  // A frame never reports less than the minimum: a stored 0 with minimum 10 gives 10.
  return m_Delays[index] > m_Delays[m_Count] ? m_Delays[index] : m_Delays[m_Count];
}

void cGDIpMultiImage::SetGifFrameDelay(int32_t index, int32_t delayMs) {
  if (!m_IsGif || m_Count == 0 || index < 0 || index >= m_Count || delayMs < 0) return;
  m_Delays[index] = delayMs;
}

int32_t cGDIpMultiImage::GifMinimumFrameDelay() const {
  return m_IsGif && m_Count != 0 ? m_Delays[m_Count] : 0;
}

void cGDIpMultiImage::SetGifMinimumFrameDelay(int32_t v) {
  if (!m_IsGif || m_Count == 0) return;
  const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(v) & 0xFFFFu);
  if (low != 0) m_Delays[m_Count] = low;
}

int32_t cGDIpMultiImage::GetGifLoopCount() const {
  if (!m_IsGif || !m_Image) return 0;
  const auto item = m_Image->LoopCountItem();
  if (!item) return 0;
  if (item->first == 4) return static_cast<int32_t>(item->second);
  if (item->first == 3) return static_cast<int32_t>(item->second & 0xFFFFu);
  return 0;
}

bool cGDIpMultiImage::GetGifFramePalette(std::vector<uint32_t>& thePalette, int32_t& transparencyIndex) const {
  if (!m_IsGif || m_Count == 0 || !m_Image) return false;
  bool hasAlpha = false;
  std::vector<uint32_t> palette = m_Image->ActivePalette(hasAlpha);
  if (palette.empty()) return false;
  thePalette = std::move(palette);
  if (hasAlpha) {
    for (size_t i = 0; i < thePalette.size(); ++i)
      if ((thePalette[i] >> 24) == 0) {
        transparencyIndex = static_cast<int32_t>(i);
        break;
      }
  } else {
    transparencyIndex = -1;
  }
  return true;
}
