#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drawing/IGdipImage.h"
#include "drawing/StdPicture.h"
#include "drawing/cGDIpMultiImage.h"
#include "drawing/cGDIpToken.h"
#include "platform/Event.h"

#include <QImage>

// One raster image with the display attributes that apply when it is drawn: a lightness offset, a
// global transparency, one extra transparent colour, a gray-scale mode, a mirroring (applied to the
// pixels in place) and a rotation (stored only; the renderer turns the image when drawing it).
// No member raises: failures are a False result, a handle or value of 0, writes out of range are
// ignored. Pixel formats are the GDI+ codes (2498570 = 32-bit ARGB). Byte arrays are whole files.
// GIF, TIFF, icon and cursor images keep every frame; MultiImageInfo is their frame list.
class cGDIpImage : public IGdipImage, public IGdipTokenUser {
 public:
  using ByteArray = std::vector<uint8_t>;
  static constexpr int32_t PixelFormat1bppIndexed = 196865, PixelFormat4bppIndexed = 197634,
                           PixelFormat8bppIndexed = 198659, PixelFormat16bppRGB555 = 135173,
                           PixelFormat24bppRGB = 137224, PixelFormat32bppRGB = 139273,
                           PixelFormat32bppARGB = 2498570, PixelFormat32bppPARGB = 925707;

  cGDIpImage();
  ~cGDIpImage() override;
  cGDIpImage(const cGDIpImage&) = delete;
  cGDIpImage& operator=(const cGDIpImage&) = delete;

  // Empties the object; the token registration and ColorFormat stay.
  void Clear() override;
  // Disposes the attributes, undoes the mirroring and zeroes every attribute, Rotation included.
  void ResetImageAttributes();

  // Loads the pixels of a device-independent bitmap (kind 1). ClearAttributes False keeps the
  // attribute state and applies the kept mirroring to the new pixels. False, changing nothing,
  // without a running token or pixels.
  bool LoadPicture_DIBhandle(const QImage& dib, const std::shared_ptr<cGDIpToken>& tokenClass,
                             bool clearAttributes = true);
  // Reads the whole file and loads its bytes; False for a missing, empty or short-read file.
  bool LoadPicture_FileName(const std::string& fileName, const std::shared_ptr<cGDIpToken>& tokenClass,
                            bool clearAttributes = true);
  // Loads the bytes of an image file: icons and cursors, 32-bit BMP with its alpha, GIF, TIFF,
  // EMF and WMF, and whatever Qt reads. lowerBound is the array's first index (only 0 is taken).
  // A file that cannot be read gives False and keeps the previous image, attributes and frames.
  bool LoadPicture_Stream(const ByteArray& stream, const std::shared_ptr<cGDIpToken>& tokenClass,
                          bool clearAttributes = true, int32_t lowerBound = 0);
  // A picture object: bitmap, icon with its file bytes, WMF or EMF.
  bool LoadPicture_stdPicture(const std::shared_ptr<StdPicture>& picture, const std::shared_ptr<cGDIpToken>& tokenClass,
                              bool clearAttributes = true);

  // Encodings of the current image into outArray (written only on success). Without
  // applyImageAttributes the image is saved unmirrored; with it as it is drawn.
  bool SaveAsBMP(ByteArray& outArray, bool applyImageAttributes = false);
  bool SaveAsPNG(ByteArray& outArray, bool applyImageAttributes = false);
  // qualityPct is held to 10 .. 100.
  bool SaveAsJPG(ByteArray& outArray, int32_t qualityPct = 70, bool applyImageAttributes = false);
  // The bytes loaded, where they were kept (GIF, multi-page TIFF, metafiles, icons), else a new
  // encoding in the kind of the image (BMP, JPEG at 100, PNG, TIFF).
  bool SaveAsOriginalFormat(ByteArray& outArray);
  // One page of this image, or a page for each image of the list (lowerBound must be 0; empty
  // entries are skipped). colorDepth 0 follows each page's format, 1 writes 24 bits, else 32.
  bool SaveAsTIFF(ByteArray& outArray, const std::vector<std::shared_ptr<cGDIpImage>>* arrayOfImageClasses = nullptr,
                  bool useCompression = true, int32_t colorDepth = 0, bool applyImageAttributes = false,
                  int32_t lowerBound = 0);
  // Draws the current image into a new bitmap of width x height (below 1: the image's own size),
  // with attributes, mirroring and rotation when asked (a turned copy is cropped to what was
  // drawn), and loads it into dest; onto itself with nothing to apply it resets the attributes.
  bool CloneImage(cGDIpImage* dest, int32_t width = 0, int32_t height = 0, bool withAttributes = false);

  // The frame list; a new empty list for an image without frames.
  std::shared_ptr<cGDIpMultiImage> MultiImageInfo() const;
  // 1-based position of the encoder for mimeType in the encoder list searched from the last; 0
  // (clsid untouched) when none matches.
  static int32_t FindEncoderClsid(const std::string& mimeType, std::string& clsid);

  // -100 .. 100 percent of full scale added to red, green and blue.
  float GlobalLightnessPct() const { return m_Lightness; }
  void SetGlobalLightnessPct(float v);
  // 0 .. 100 percent; alpha is scaled by (100 - v) / 100.
  float GlobalTransparencyPct() const { return m_Transparency; }
  void SetGlobalTransparencyPct(float v);
  // ARGB colour drawn transparent; 0 is none.
  uint32_t ExtraTransparentColor() const { return m_ExtraTransColor; }
  void SetExtraTransparentColor(uint32_t argb);
  // 0 none, 1 .. 8 the weight sets of the gray-scale modes.
  int32_t GrayScale() const { return m_GrayScale; }
  void SetGrayScale(int32_t v);
  // 0 none, 1 both ways, 2 left to right, 3 top to bottom.
  int32_t Mirrored() const { return m_FlipCode / 2; }
  void SetMirrored(int32_t v);
  // Degrees.
  double Rotation() const override { return m_Rotation; }
  void SetRotation(float degrees) { m_Rotation = degrees; }

  int32_t Handle() const override { return m_Image[m_Index]; }
  int32_t Width() const override;
  int32_t Height() const override;
  int32_t ImageAttributesHandle() const override { return m_Attributes; }
  int32_t ImageType() const { return m_ImageType; }
  int32_t ColorFormat() const { return m_PixelFormat; }

  // ARGB of the current image's pixel; 0 without an image or outside it.
  uint32_t GetPixel(int32_t x, int32_t y) const;
  bool SetPixel(int32_t x, int32_t y, uint32_t argb);
  // The image's size fitted into dest keeping its aspect; without CanScaleUp never enlarged.
  // False, outputs untouched, without an image.
  bool GetScaledImageSizes(int32_t destWidth, int32_t destHeight, int32_t& scaledWidth, int32_t& scaledHeight,
                           bool canScaleUp = true) const;
  // Locks the rectangle into a buffer of pixelFormat (lock mode bits 1 read, 2 write; a caller's
  // buffer, bit 4, is refused). Returns the first scan line and writes the locked format, size and
  // stride; nullptr (outputs kept) on failure. One lock at a time; an empty rectangle fails.
  uint8_t* LockImageBits(int32_t lockMode, int32_t& pixelFormat, int32_t x, int32_t y, int32_t& width,
                         int32_t& height, int32_t& strideOut);
  // Ends the lock that returned scanPtr; in write mode the buffer is written back into the image.
  bool UnLockImageBits(int32_t pixelFormat, int32_t width, int32_t height, int32_t stride, uint8_t* scanPtr);

  // A new image object with a copy of the current picture scaled to width x height (0 keeps the
  // size), with the attributes and mirroring applied to its pixels when asked.
  std::shared_ptr<IGdipImage> CloneImage(int32_t width, int32_t height, bool withImageAttributes) override;

  // Bytes of one pixel row padded to 4 bytes.
  static int32_t CalcStride(int32_t bitCount, int32_t width) { return ((bitCount * width + 31) & ~31) / 8; }
  // The GDI+ code of a QImage format and back; 0 / Format_Invalid where there is none.
  static int32_t PixelFormatOf(QImage::Format f);
  static QImage::Format QImageFormatOf(int32_t pixelFormat);

 private:
  class FrameSet;
  struct Source {
    std::shared_ptr<const ByteArray> bytes;
    std::shared_ptr<StdPicture> picture;
    explicit operator bool() const { return bytes || picture; }
  };
  struct Bounds {
    float x = 0, y = 0, width = 0, height = 0;
  };
  struct Lock {
    QImage buffer;
    QRect rect;
    int32_t mode = 0;
  };

  bool RegisterToken(const std::shared_ptr<cGDIpToken>& tokenClass);
  void ClearImageData(int32_t& flags);
  void BuildImageAttributes();
  bool RefreshFrameImage(int32_t index, int32_t flags);
  int32_t FrameCount() const { return m_MultiImage ? m_MultiImage->Count() : 0; }
  QImage* ImageAt(int32_t i) const;
  static void ApplyFlip(QImage& image, int32_t flipCode);
  void SetImage(int32_t slot, QImage image);
  void SetMultiImage(std::shared_ptr<cGDIpMultiImage> list, std::unique_ptr<FrameSet> frames);
  bool LoadIconEntry(uint32_t selector, int32_t flags);
  bool LoadAlphaBitmap(const ByteArray& bytes, int32_t flags);
  bool RasterizeMetafile(const Source& source, int32_t flags);
  bool LoadDecoded(const std::shared_ptr<const ByteArray>& bytes, int32_t kind, int32_t flags, bool clearAttributes);
  // The icon or cursor file of the current source; nullptr when there is none.
  const ByteArray* IconFileBytes() const;
  // The image to encode for a save, or a null image.
  QImage ImageToSave(bool applyImageAttributes);
  bool Encode(const char* mime, const QImage& image, int32_t quality, ByteArray& outArray) const;

  int32_t m_Image[2] = {0, 0};
  Source m_Source[2];
  std::shared_ptr<cGDIpMultiImage> m_MultiImage;
  std::unique_ptr<FrameSet> m_Frames;
  Event<int32_t>::Subscription m_FrameChanged;
  int32_t m_Index = 0;
  std::shared_ptr<cGDIpToken> m_Token;
  Bounds m_Bounds;
  int32_t m_Attributes = 0;
  float m_Lightness = 0, m_Transparency = 0;
  uint32_t m_ExtraTransColor = 0;
  int32_t m_GrayScale = 0;
  float m_Rotation = 0;
  int32_t m_FlipCode = 0;
  int32_t m_ImageType = 0;
  int32_t m_PixelFormat = 0;
  std::unique_ptr<Lock> m_Lock;
};
