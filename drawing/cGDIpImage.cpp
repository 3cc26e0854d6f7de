/*
 * Manages one raster image in up to two bitmap slots: slot 0 holds the loaded pixels, and slot 1
 * holds a derived PNG copy that carries mirroring while the decoded frames of a GIF or TIFF stay
 * unflipped. m_Index picks the slot that Handle, pixel access and locks use. The attribute setters
 * store a value and call BuildImageAttributes, which registers a colour matrix or colour key and
 * decides whether the slot-1 copy is needed. ClearImageData is the shared teardown that every
 * loader and destructor runs with flag bits. Pixel locks hand out a converted copy of a rectangle,
 * and that copy is written back only on unlock.
 */
#include "drawing/cGDIpImage.h"

#include <cmath>
#include <cstring>
#include <utility>

#include <QColor>

#include "drawing/GdipHandles.h"
#include "drawing/cGDIpImageFrames.h"

using namespace gdip;

namespace {

// GDI+ pixel formats and the QImage formats with the same memory layout.
struct FormatPair {
  int32_t code;
  QImage::Format format;
};
// Searched linearly in both directions. Each code and each format appears once, so PixelFormatOf
// and QImageFormatOf are inverses on these nine pairs.
constexpr FormatPair kFormats[] = {
    {196865, QImage::Format_Mono},           // 1bppIndexed, most significant bit first
    {198659, QImage::Format_Indexed8},       // 8bppIndexed
    {1052676, QImage::Format_Grayscale16},   // 16bppGrayScale
    {135173, QImage::Format_RGB555},         // 16bppRGB555
    {135174, QImage::Format_RGB16},          // 16bppRGB565
    {137224, QImage::Format_BGR888},         // 24bppRGB: blue, green, red bytes
    {139273, QImage::Format_RGB32},          // 32bppRGB
    {2498570, QImage::Format_ARGB32},        // 32bppARGB
    {925707, QImage::Format_ARGB32_Premultiplied},  // 32bppPARGB
};

// Gray-scale weights of red, green and blue by mode 1 .. 8.
constexpr float kGrayWeights[8][3] = {
    {0.333f, 0.334f, 0.333f}, {0.299f, 0.587f, 0.114f}, {0.213f, 0.715f, 0.072f}, {0.8f, 0.1f, 0.1f},
    {0.1f, 0.8f, 0.1f},       {0.1f, 0.1f, 0.8f},       {0.1f, 0.45f, 0.45f},     {0.45f, 0.45f, 0.1f},
};

// nearbyint follows the current rounding mode. In the default mode, halves go to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundEven(float v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

// Formats outside the table, such as Format_RGB888 or Format_Grayscale8, give 0.
// LoadPicture_DIBhandle takes 0 as the signal to convert to 32-bit ARGB.
int32_t cGDIpImage::PixelFormatOf(QImage::Format f) {
  for (const FormatPair& p : kFormats)
    if (p.format == f) return p.code;
  return 0;
}

QImage::Format cGDIpImage::QImageFormatOf(int32_t pixelFormat) {
  for (const FormatPair& p : kFormats)
    if (p.code == pixelFormat) return p.format;
  return QImage::Format_Invalid;
}

cGDIpImage::cGDIpImage() = default;

cGDIpImage::~cGDIpImage() {
  // -1 sets every bit, so the lock, attributes, both bitmaps and the frame list all go before the
  // token registration is removed.
  int32_t flags = -1;
  ClearImageData(flags);
  if (m_Token) {
    try {
      m_Token->RemoveUser(this);
    } catch (...) {
      // The token's registry is already gone; nothing is left to unregister from.
    }
  }
}

void cGDIpImage::Clear() {
  int32_t flags = -1;
  ClearImageData(flags);
}

void cGDIpImage::ResetImageAttributes() {
  // Flag 2 alone resets the attributes and adds flag 1, which drops the slot-1 copy. The primary
  // bitmap stays and is unflipped in place when it held the mirroring.
  int32_t flags = 2;
  ClearImageData(flags);
}

QImage* cGDIpImage::ImageAt(int32_t i) const {
  const Bitmap* b = BitmapOf(m_Image[i]);
  // Returns nullptr when the lookup finds no bitmap for the handle (a handle of 0 included) or the
  // bitmap has no image.
  return b && b->image ? b->image.get() : nullptr;
}

// Flip codes are twice the Mirrored value: 2 flips both ways, 4 left to right, 6 top to bottom,
// and any other code leaves the image. Each flip is its own inverse, so applying the same code
// again restores the pixels.
void cGDIpImage::ApplyFlip(QImage& image, int32_t flipCode) {
  switch (flipCode) {
    case 2: image = image.mirrored(true, true); break;
    case 4: image = image.mirrored(true, false); break;
    case 6: image = image.mirrored(false, true); break;
    default: break;
  }
}

// Only the first running token is registered. Later calls with any running token return true
// without switching, and an AddUser that throws leaves m_Token empty so the load fails.
bool cGDIpImage::RegisterToken(const std::shared_ptr<cGDIpToken>& tokenClass) {
  if (!tokenClass || tokenClass->Token() == 0) return false;
  if (!m_Token) {
    try {
      tokenClass->AddUser(this);
    } catch (...) {
      return false;
    }
    m_Token = tokenClass;
  }
  return true;
}

// Flag bits: 2 resets every attribute and implies 1; 1 drops the slot-1 copy; 4 drops the primary
// bitmap and its source; 8, together with 4, also drops the frame list and image type. -1 sets all
// of them, and -3 keeps only bit 2 off, which preserves the attributes. flags is taken by
// reference so the caller sees bit 1 added.
void cGDIpImage::ClearImageData(int32_t& flags) {
  // A pending lock is discarded first, and its buffer is never written back.
  m_Lock.reset();
  if (flags & 2) {
    if (m_Attributes) Remove(m_Attributes, Kind::ImageAttributes);
    m_Attributes = 0;
    // The in-place unflip matters only when slot 0 stays and holds the mirrored pixels. With a
    // slot-1 copy the primary was never flipped, and with flag 4 the primary is deleted anyway.
    if (!(flags & 4) && m_Image[1] == 0 && m_FlipCode != 0)
      if (QImage* img = ImageAt(0)) ApplyFlip(*img, m_FlipCode);
    flags |= 1;
    m_Lightness = m_Transparency = m_Rotation = 0;
    m_ExtraTransColor = 0;
    m_FlipCode = m_GrayScale = 0;
  }
  if ((flags & 1) && m_Image[1]) {
    Remove(m_Image[1], Kind::Bitmap);
    m_Image[1] = 0;
    // Falls back to the primary slot because slot 1 no longer exists.
    m_Index = 0;
    m_Source[1] = {};
  }
  if (flags & 4) {
    if (m_Image[0]) Remove(m_Image[0], Kind::Bitmap);
    m_Image[0] = 0;
    m_Source[0] = {};
    m_Index = 0;
    m_Bounds.width = m_Bounds.height = 0;
    if (flags & 8) {
      SetMultiImage(nullptr, nullptr);
      m_ImageType = 0;
    }
  }
}

// Releases the slot's old handle before storing the new one, so a slot's handle value changes on
// every set.
void cGDIpImage::SetImage(int32_t slot, QImage image) {
  auto b = std::make_unique<Bitmap>();
  b->image = std::make_shared<QImage>(std::move(image));
  if (m_Image[slot]) Remove(m_Image[slot], Kind::Bitmap);
  m_Image[slot] = Add(std::move(b));
}

void cGDIpImage::SetMultiImage(std::shared_ptr<cGDIpMultiImage> list, std::unique_ptr<FrameSet> frames) {
  // Unsubscribes before replacing the list, so frame events of the old list stop reaching this
  // image.
  m_FrameChanged.Reset();
  // A list handed out by MultiImageInfo may outlive this image's frames: it is left without frames.
  if (m_MultiImage && m_MultiImage != list) m_MultiImage->InitFromImage(nullptr, 0, 0);
  m_MultiImage = std::move(list);
  m_Frames = std::move(frames);
  if (m_MultiImage)
    m_FrameChanged = m_MultiImage->FrameChanged.Subscribe([this](int32_t index) { RefreshFrameImage(index, 0); });
}

std::shared_ptr<cGDIpMultiImage> cGDIpImage::MultiImageInfo() const {
  // Without frames, each call returns a fresh empty list, so callers never get null, and changes
  // to that list have no effect here.
  return m_MultiImage ? m_MultiImage : std::make_shared<cGDIpMultiImage>();
}

// Builds a 5x5 colour matrix whose row 4 is the translation row. m[4][4] becomes 1 as soon as gray
// scale, lightness or transparency is set, and the later steps use it as the matrix-in-use marker.
void cGDIpImage::BuildImageAttributes() {
  if (m_Image[0] == 0) return;
  if (m_Attributes) Remove(m_Attributes, Kind::ImageAttributes);
  m_Attributes = 0;
  ImageAttributes::ColorMatrix m{};
  // Transparency 30 gives an alpha scale of (100 - 30) / 100 = 0.7.
  const float alpha = (100 - m_Transparency) / 100;
  if (m_GrayScale > 0) {
    // Mode 2 fills rows with 0.299, 0.587 and 0.114 across all three columns, so red, green and
    // blue each become the same weighted sum.
    const float* w = kGrayWeights[m_GrayScale - 1];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) m[r][c] = w[r];
    m[3][3] = alpha;
    m[4][4] = 1;
  }
  if (m_Lightness != 0) {
    if (m[4][4] == 0) {
      m[0][0] = m[1][1] = m[2][2] = 1;
      m[3][3] = alpha;
      m[4][4] = 1;
    }
    // Lightness 20 adds 0.2 of full scale to each channel through the translation row, which is 51
    // of 255 levels.
    m[4][0] = m[4][1] = m[4][2] = m_Lightness / 100;
  }
  if (m_Transparency != 0 && m[4][4] == 0) {
    m[0][0] = m[1][1] = m[2][2] = 1;
    m[3][3] = alpha;
    m[4][4] = 1;
  }
  // An attribute object is registered only when a matrix or a colour key exists; otherwise the
  // handle stays 0.
  if (m[4][4] == 1 || m_ExtraTransColor != 0) {
    auto a = std::make_unique<ImageAttributes>();
    if (m[4][4] == 1) a->matrix = m;
    if (m_ExtraTransColor != 0) a->colorKey = m_ExtraTransColor;
    m_Attributes = Add(std::move(a));
  }
  // With no flip and no attributes, the slot-1 copy serves nothing and is dropped. With either
  // one, a multi-frame GIF or TIFF (kinds 2 and 8) that still shows its primary gets a copy made.
  if (m_FlipCode == 0 && m_Attributes == 0) {
    if (m_Image[1]) {
      int32_t flags = 1;
      ClearImageData(flags);
    }
  } else if (m_Image[1] == 0 && (m_ImageType == 2 || m_ImageType == 8) && FrameCount() > 1) {
    RefreshFrameImage(0, 0);
  }
}

// Icon kinds (6, 10 or the 32 bit) reload the chosen entry from the file. Other kinds rebuild the
// slot-1 copy when attributes or mirroring apply, then update the format and bounds. The result is
// true only when a new copy was stored.
bool cGDIpImage::RefreshFrameImage(int32_t index, int32_t flags) {
  if (m_ImageType == 6 || m_ImageType == 10 || (m_ImageType & 32))
    return LoadIconEntry(static_cast<uint32_t>(index), (flags & ~8) | 1 | 4);
  const QImage* primary = ImageAt(0);
  if (!primary) return false;
  // GIF frames report the file's 8-bit indexed format rather than the format of the decoded frame.
  const int32_t format = m_Frames && m_Frames->pixelFormat ? m_Frames->pixelFormat : PixelFormatOf(primary->format());
  bool result = false;
  const QImage* measured = ImageAt(m_Index);
  if (m_Attributes != 0 || m_FlipCode != 0) {
    // A PNG copy of the current frame carries the mirroring, so the decoded frames stay intact.
    ByteArray png;
    QImage copy;
    if (Encode("image/png", *primary, 0, png)) copy.loadFromData(png.data(), static_cast<int>(png.size()), "PNG");
    if (copy.isNull()) {
      measured = nullptr;
    } else {
      // Adding bit 1 drops the old copy before the new one is stored.
      ClearImageData(flags |= 1);
      ApplyFlip(copy, m_FlipCode);
      SetImage(1, std::move(copy));
      m_Source[1].bytes = std::make_shared<const ByteArray>(std::move(png));
      m_Index = 1;
      measured = ImageAt(1);
      result = true;
    }
  }
  m_PixelFormat = format;
  // When encoding fails, measured is null and the bounds keep their previous values, while the
  // pixel format is still updated.
  if (measured) m_Bounds = {0, 0, static_cast<float>(measured->width()), static_cast<float>(measured->height())};
  return result;
}

bool cGDIpImage::LoadPicture_DIBhandle(const QImage& dib, const std::shared_ptr<cGDIpToken>& tokenClass,
                                       bool clearAttributes) {
  if (!RegisterToken(tokenClass) || dib.isNull()) return false;
  // Table formats are copied as they are; any other format, such as Format_RGB888, is converted to
  // 32-bit ARGB.
  QImage pixels = PixelFormatOf(dib.format()) ? dib.copy() : dib.convertToFormat(QImage::Format_ARGB32);
  if (pixels.isNull()) return false;
  // -3 keeps the attribute values while both slots and the frame list go.
  int32_t flags = clearAttributes ? -1 : -3;
  ClearImageData(flags);
  auto b = std::make_unique<Bitmap>();
  b->image = std::make_shared<QImage>(std::move(pixels));
  // The flip is applied here because, with bit 2 off, ClearImageData left m_FlipCode as it was.
  if (!clearAttributes) ApplyFlip(*b->image, m_FlipCode);
  const QImage& img = *b->image;
  m_Bounds = {0, 0, static_cast<float>(img.width()), static_cast<float>(img.height())};
  m_PixelFormat = PixelFormatOf(img.format());
  m_Image[0] = Add(std::move(b));
  m_Index = 0;
  m_ImageType = 1;
  // Registers the kept attribute values as a fresh object for the new pixels.
  if (!clearAttributes) BuildImageAttributes();
  return true;
}

void cGDIpImage::SetGlobalLightnessPct(float v) {
  // Out-of-range or unchanged values are ignored without a rebuild.
  if (v < -100 || v > 100 || v == m_Lightness) return;
  m_Lightness = v;
  BuildImageAttributes();
}

void cGDIpImage::SetGlobalTransparencyPct(float v) {
  if (v < 0 || v > 100 || v == m_Transparency) return;
  m_Transparency = v;
  BuildImageAttributes();
}

void cGDIpImage::SetExtraTransparentColor(uint32_t argb) {
  if (argb == m_ExtraTransColor) return;
  m_ExtraTransColor = argb;
  BuildImageAttributes();
}

void cGDIpImage::SetGrayScale(int32_t v) {
  if (v < 0 || v > 8 || v == m_GrayScale) return;
  m_GrayScale = v;
  BuildImageAttributes();
}

void cGDIpImage::SetMirrored(int32_t v) {
  if (v < 0 || v > 3 || v == Mirrored()) return;
  // A multi-frame GIF or TIFF that shows its primary takes the flip only through a new slot-1
  // copy, so its decoded frames stay unflipped.
  if (v != 0 && (m_ImageType == 2 || m_ImageType == 8) && m_Index == 0 && FrameCount() >= 2) {
    m_FlipCode = 2 * v;
    RefreshFrameImage(0, 0);
    return;
  }
  // When the copy existed only for mirroring, turning mirroring off drops it. The primary was
  // never flipped, so m_FlipCode is zeroed and the flip below does nothing.
  if (v == 0 && m_Attributes == 0 && m_Index == 1) {
    int32_t flags = 1;
    ClearImageData(flags);
    m_FlipCode = 0;
  }
  // The XOR gives the step from the current flip to the new one. Going from left-to-right (4) to
  // both ways (2) applies 4 ^ 2 = 6, top to bottom, and a horizontal flip followed by a vertical
  // one is a flip both ways.
  if (QImage* img = ImageAt(m_Index)) ApplyFlip(*img, (2 * v) ^ m_FlipCode);
  m_FlipCode = 2 * v;
}

int32_t cGDIpImage::Width() const { return RoundEven(m_Bounds.width); }
int32_t cGDIpImage::Height() const { return RoundEven(m_Bounds.height); }

uint32_t cGDIpImage::GetPixel(int32_t x, int32_t y) const {
  const QImage* img = ImageAt(m_Index);
  if (!img || !img->valid(x, y)) return 0;
  // Colours are read and written without premultiplied alpha, whatever the stored format.
  return img->pixelColor(x, y).rgba();
}

bool cGDIpImage::SetPixel(int32_t x, int32_t y, uint32_t argb) {
  QImage* img = ImageAt(m_Index);
  if (!img || !img->valid(x, y)) return false;
  // Indexed formats are refused; only direct-colour pixels are written.
  if (img->format() == QImage::Format_Mono || img->format() == QImage::Format_Indexed8) return false;
  img->setPixelColor(x, y, QColor::fromRgba(argb));
  return true;
}

// A 200x100 image in a 50x50 destination gives rx 0.25 and ry 0.5, so r = 0.25 and the result is
// 50x25. With a 400x400 destination, r = 2, and without canScaleUp the image keeps 200x100.
bool cGDIpImage::GetScaledImageSizes(int32_t destWidth, int32_t destHeight, int32_t& scaledWidth,
                                     int32_t& scaledHeight, bool canScaleUp) const {
  if (Handle() == 0 || m_Bounds.width <= 0 || m_Bounds.height <= 0) return false;
  const float rx = static_cast<float>(destWidth) / m_Bounds.width;
  const float ry = static_cast<float>(destHeight) / m_Bounds.height;
  const float r = ry < rx ? ry : rx;
  if (r > 1 && !canScaleUp) {
    scaledWidth = RoundEven(m_Bounds.width);
    scaledHeight = RoundEven(m_Bounds.height);
  } else {
    scaledWidth = RoundEven(r * m_Bounds.width);
    scaledHeight = RoundEven(r * m_Bounds.height);
  }
  return true;
}

// The buffer is a converted copy of the rectangle, so writes reach the image only through
// UnLockImageBits. Only strideOut is written; pixelFormat, width and height stay as passed, and
// they equal the locked values.
uint8_t* cGDIpImage::LockImageBits(int32_t lockMode, int32_t& pixelFormat, int32_t x, int32_t y, int32_t& width,
                                   int32_t& height, int32_t& strideOut) {
  const QImage* img = ImageAt(m_Index);
  const QImage::Format format = QImageFormatOf(pixelFormat);
  // Mode bit 4, or neither bit 1 nor bit 2, fails, and so does a second lock while one is held.
  if (!img || m_Lock || format == QImage::Format_Invalid || (lockMode & 4) || !(lockMode & 3)) return nullptr;
  const QRect rect(x, y, width, height);
  // The rectangle must lie wholly inside the image; zero or negative sizes make it empty.
  if (rect.isEmpty() || !img->rect().contains(rect)) return nullptr;
  auto lock = std::make_unique<Lock>();
  lock->buffer = img->copy(rect).convertToFormat(format);
  if (lock->buffer.isNull()) return nullptr;
  lock->rect = rect;
  lock->mode = lockMode;
  strideOut = static_cast<int32_t>(lock->buffer.bytesPerLine());
  m_Lock = std::move(lock);
  return m_Lock->buffer.bits();
}

bool cGDIpImage::UnLockImageBits(int32_t pixelFormat, int32_t width, int32_t height, int32_t stride,
                                 uint8_t* scanPtr) {
  QImage* img = ImageAt(m_Index);
  // Only the current lock's pointer with matching format, size and stride ends the lock; any
  // mismatch returns false and the lock stays held.
  if (!img || !m_Lock || scanPtr != m_Lock->buffer.bits()) return false;
  const Lock& l = *m_Lock;
  if (pixelFormat != PixelFormatOf(l.buffer.format()) || width != l.rect.width() || height != l.rect.height() ||
      stride != l.buffer.bytesPerLine())
    return false;
  if (l.mode & 2) {
    // Converting back with the image's colour table maps colours onto the image's own palette.
    const QImage back = l.buffer.convertToFormat(img->format(), img->colorTable());
    // Byte-aligned depths copy whole rows at the rectangle's byte offset, for example x = 10 in a
    // 32-bit image starts at byte 40. 1-bit images are written pixel by pixel through indices.
    if (img->depth() % 8 == 0) {
      const int bpp = img->depth() / 8;
      for (int r = 0; r < back.height(); ++r)
        std::memcpy(img->scanLine(l.rect.y() + r) + l.rect.x() * bpp, back.constScanLine(r),
                    static_cast<size_t>(back.width()) * bpp);
    } else {
      for (int r = 0; r < back.height(); ++r)
        for (int c = 0; c < back.width(); ++c) img->setPixel(l.rect.x() + c, l.rect.y() + r, back.pixelIndex(c, r));
    }
  }
  // A read-only lock is released without any write-back.
  m_Lock.reset();
  return true;
}

std::shared_ptr<IGdipImage> cGDIpImage::CloneImage(int32_t width, int32_t height, bool withImageAttributes) {
  // Negative sizes fail before any object is made; the overload that loads into a destination does
  // the work.
  if (width < 0 || height < 0) return nullptr;
  auto copy = std::make_shared<cGDIpImage>();
  if (!CloneImage(copy.get(), width, height, withImageAttributes)) return nullptr;
  return copy;
}
