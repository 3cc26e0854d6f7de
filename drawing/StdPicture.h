#pragma once

#include <cstdint>
#include <memory>

// A picture as the controls hold it: a bitmap handle of the drawing back-ends that the picture
// owns (deleted with it), and its size in 0.01 mm.
class StdPicture {
 public:
  static constexpr int32_t PicTypeBitmap = 1;

  // Takes ownership of hBitmap; widthHM and heightHM in 0.01 mm.
  StdPicture(int32_t hBitmap, int32_t widthHM, int32_t heightHM);
  ~StdPicture();
  StdPicture(const StdPicture&) = delete;
  StdPicture& operator=(const StdPicture&) = delete;

  int32_t Handle() const { return m_handle; }
  int32_t Type() const { return PicTypeBitmap; }
  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }

 private:
  int32_t m_handle;
  int32_t m_width, m_height;
};

// A picture of a bitmap handle (ownership passes to it), its size measured on the primary
// screen; nullptr for a handle that is no bitmap.
std::shared_ptr<StdPicture> PictureFromBitmap(int32_t hBitmap);
