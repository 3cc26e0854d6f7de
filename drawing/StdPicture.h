#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// A picture as the controls hold it: a bitmap handle of the drawing back-ends that the picture
// owns (deleted with it), or the file bytes of an icon or metafile picture; its size in 0.01 mm.
class StdPicture {
 public:
  static constexpr int32_t PicTypeBitmap = 1, PicTypeMetafile = 2, PicTypeIcon = 3, PicTypeEnhMetafile = 4;
  static constexpr int32_t PictureTransparent = 2;  // attribute bit

  // Takes ownership of hBitmap; widthHM and heightHM in 0.01 mm.
  StdPicture(int32_t hBitmap, int32_t widthHM, int32_t heightHM);
  // An icon, WMF or EMF picture of its file bytes; attributes hold PictureTransparent when set.
  StdPicture(int32_t type, std::vector<uint8_t> fileBytes, int32_t widthHM, int32_t heightHM, int32_t attributes = 0);
  ~StdPicture();
  StdPicture(const StdPicture&) = delete;
  StdPicture& operator=(const StdPicture&) = delete;

  int32_t Handle() const { return m_handle; }
  int32_t Type() const { return m_type; }
  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  int32_t Attributes() const { return m_attributes; }
  // The picture as its file holds it (icon or metafile); empty for a bitmap picture.
  const std::vector<uint8_t>& SaveAsFile() const { return m_bytes; }

 private:
  int32_t m_handle = 0;
  int32_t m_type = PicTypeBitmap;
  int32_t m_width, m_height;
  int32_t m_attributes = 0;
  std::vector<uint8_t> m_bytes;
};

// A picture of a bitmap handle (ownership passes to it), its size measured on the primary
// screen; nullptr for a handle that is no bitmap.
std::shared_ptr<StdPicture> PictureFromBitmap(int32_t hBitmap);
