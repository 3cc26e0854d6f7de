/*
 * Builds picture objects that either own a bitmap handle, deleted in the destructor, or hold the
 * file bytes of an icon or metafile. It also converts a bitmap's pixel size to 0.01 mm through the
 * primary screen's millimetres per pixel.
 */
#include "drawing/StdPicture.h"

#include <cmath>
#include <utility>

#include "drawing/RecordingDevice.h"
#include "drawing/modGdi.h"

StdPicture::StdPicture(int32_t hBitmap, int32_t widthHM, int32_t heightHM)
    : m_handle(hBitmap), m_width(widthHM), m_height(heightHM) {}

StdPicture::StdPicture(int32_t type, std::vector<uint8_t> fileBytes, int32_t widthHM, int32_t heightHM,
                       int32_t attributes)
    : m_type(type), m_width(widthHM), m_height(heightHM), m_attributes(attributes), m_bytes(std::move(fileBytes)) {}

StdPicture::~StdPicture() {
  if (m_handle) gdi::DeleteObject(m_handle);
}

std::shared_ptr<StdPicture> PictureFromBitmap(int32_t hBitmap) {
  int32_t w = 0, h = 0;
  if (!gdi::GetBitmapSize(hBitmap, w, h)) return nullptr;
  const ReferenceScreen s = PrimaryScreen();
  // Falls back to 96 pixels per inch when the screen reports no pixels: a 100-pixel width gives
  // 100 * 25.4 / 96 * 100 = 2645.8, rounded to 2646.
  const double mmX = s.widthPx > 0 ? s.widthMm / s.widthPx : 25.4 / 96;
  const double mmY = s.heightPx > 0 ? s.heightMm / s.heightPx : 25.4 / 96;
  return std::make_shared<StdPicture>(hBitmap, static_cast<int32_t>(std::lround(w * mmX * 100)),
                                      static_cast<int32_t>(std::lround(h * mmY * 100)));
}
