// The output side of the image class: BMP, PNG, JPEG and TIFF encodings, the bytes as loaded,
// and copies drawn with the attributes and rotation applied.
#include <cmath>
#include <cstring>
#include <utility>

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <QPainter>

#include "drawing/GdipHandles.h"
#include "drawing/ImageCodecs.h"
#include "drawing/cGDIpImage.h"
#include "drawing/cGDIpImageFrames.h"
#include "drawing/cGDIpRenderer.h"
#include "drawing/modGdi.h"

using namespace gdip;

namespace {

using Bytes = cGDIpImage::ByteArray;

// The encoders, in the order the drawing system lists them, with its class identifiers.
struct EncoderInfo {
  const char* clsid;
  const char* mime;
};
// FindEncoderClsid returns a 1-based position in this table, so reordering the entries changes the
// numbers callers get back.
constexpr EncoderInfo kEncoders[] = {
    {"{557CF400-1A04-11D3-9A73-0000F81EF32E}", "image/bmp"},
    {"{557CF401-1A04-11D3-9A73-0000F81EF32E}", "image/jpeg"},
    {"{557CF405-1A04-11D3-9A73-0000F81EF32E}", "image/tiff"},
    {"{557CF406-1A04-11D3-9A73-0000F81EF32E}", "image/png"},
};

// Appends the low 16 bits of v, least significant byte first as every BMP header field is stored;
// Put32 writes the low half first, so 0x12345678 becomes 78 56 34 12.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A BMP file as the drawing system writes one: indexed images with their palette, images with
// alpha at 32 bits (blue, green, red, alpha), others at 24; rows bottom-up.
Bytes EncodeBmp(const QImage& src) {
  QImage img;
  int bits = 24;
  // Both 1-bit and 8-bit sources are widened to one byte per pixel with their own color table, so
  // the row loop reads one index per byte, while bits keeps the depth the file gets.
  if (src.format() == QImage::Format_Mono || src.format() == QImage::Format_Indexed8) {
    img = src.convertToFormat(QImage::Format_Indexed8, src.colorTable());
    bits = src.format() == QImage::Format_Mono ? 1 : 8;
  } else if (src.hasAlphaChannel()) {
    img = src.convertToFormat(QImage::Format_ARGB32);
    bits = 32;
  } else {
    img = src.convertToFormat(QImage::Format_BGR888);
  }
  const uint32_t w = static_cast<uint32_t>(img.width()), h = static_cast<uint32_t>(img.height());
  const uint32_t stride = static_cast<uint32_t>(cGDIpImage::CalcStride(bits, static_cast<int32_t>(w)));
  // Only indexed depths carry a palette of 2^bits entries, and the pixel data starts after the
  // 14-byte file header, the 40-byte info header and 4 bytes per entry: 8 bits gives 14 + 40 + 256
  // * 4 = 1078, while 24 or 32 bits gives 54.
  const uint32_t colors = bits <= 8 ? (1u << bits) : 0;
  const uint32_t offset = 14 + 40 + colors * 4;
  Bytes b;
  b.reserve(offset + size_t{stride} * h);
  Put16(b, 0x4D42);
  Put32(b, offset + stride * h);
  Put32(b, 0);
  Put32(b, offset);
  // The info header follows: a positive height, which marks rows as stored bottom-up, one plane,
  // no compression, the data size, equal resolutions, the palette size and zero important colors.
  Put32(b, 40);
  Put32(b, w);
  Put32(b, h);
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(bits));
  Put32(b, 0);
  Put32(b, stride * h);
  Put32(b, 3780);  // 96 dpi in pixels per metre
  Put32(b, 3780);
  Put32(b, colors);
  Put32(b, 0);
  const QList<QRgb> table = img.colorTable();
  // Each QRgb is masked to red, green and blue, which Put32 writes as blue, green, red and a zero
  // byte; entries beyond the image's own table are written black.
  for (uint32_t i = 0; i < colors; ++i) Put32(b, i < static_cast<uint32_t>(table.size()) ? table[i] & 0xFFFFFFu : 0);
  for (uint32_t r = 0; r < h; ++r) {
    const uchar* line = img.constScanLine(static_cast<int>(h - 1 - r));
    const size_t start = b.size();
    b.resize(start + stride, 0);
    // 1-bit rows pack eight pixels per byte with the leftmost in the high bit, on a row already
    // zero-filled: an odd index at x = 10 sets 0x20 in byte 1.
    if (bits == 1) {
      for (uint32_t x = 0; x < w; ++x)
        if (line[x] & 1) b[start + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    } else {
      // Other depths copy pixel bytes as they lie in memory: blue, green, red for BGR888 and, on
      // little-endian machines, blue, green, red, alpha for ARGB32.
      std::memcpy(b.data() + start, line, size_t{w} * bits / 8);
    }
  }
  return b;
}

bool HasAlphaFormat(int32_t format) {
  return format == cGDIpImage::PixelFormat32bppARGB || format == cGDIpImage::PixelFormat32bppPARGB ||
         format == 397319 || format == 3424269 || format == 29622286;  // 16bppARGB1555, 64bppARGB, 64bppPARGB
}

bool IsIconKind(int32_t kind) { return kind == 6 || kind == 10 || kind == 38 || kind == 42; }

// std::nearbyint follows the current rounding mode, which by default sends halves to the even
// neighbour: 2.5 gives 2, 3.5 gives 4.
int32_t RoundEven(float v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

// Searches the table from its end, writes the match's identifier to clsid and returns its 1-based
// position; an unknown MIME type returns 0 and leaves clsid untouched.
int32_t cGDIpImage::FindEncoderClsid(const std::string& mimeType, std::string& clsid) {
  constexpr int32_t count = static_cast<int32_t>(std::size(kEncoders));
  for (int32_t i = count - 1; i >= 0; --i)
    if (mimeType == kEncoders[i].mime) {
      clsid = kEncoders[i].clsid;
      return i + 1;
    }
  return 0;
}

bool cGDIpImage::Encode(const char* mime, const QImage& image, int32_t quality, ByteArray& outArray) const {
  std::string clsid;
  if (image.isNull() || FindEncoderClsid(mime, clsid) == 0) return false;
  if (std::strcmp(mime, "image/bmp") == 0) {
    outArray = EncodeBmp(image);
    return true;
  }
  QByteArray data;
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::WriteOnly)) return false;
  const bool jpeg = std::strcmp(mime, "image/jpeg") == 0;
  QImageWriter writer(&buffer, jpeg ? "jpeg" : "png");
  if (jpeg) writer.setQuality(quality);
  // JPEG holds no alpha, so an image with an alpha channel is first converted to opaque RGB32.
  const QImage source = jpeg && image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image;
  if (!writer.write(source) || data.isEmpty()) return false;
  outArray.assign(data.begin(), data.end());
  return true;
}

// Chooses the pixels to encode from the current frame: without attributes, a copy with m_FlipCode
// applied; with attributes but none set and no rotation, the frame as stored; otherwise the frame
// CloneImage draws into a temporary. A missing frame or failed copy gives a null image, which
// Encode rejects.
QImage cGDIpImage::ImageToSave(bool applyImageAttributes) {
  const QImage* img = ImageAt(m_Index);
  if (!img) return {};
  if (applyImageAttributes) {
    if (m_Attributes == 0 && m_Rotation == 0) return *img;
    cGDIpImage drawn;
    if (!CloneImage(&drawn, 0, 0, true)) return {};
    const QImage* d = drawn.ImageAt(drawn.m_Index);
    return d ? *d : QImage();
  }
  QImage plain = *img;
  ApplyFlip(plain, m_FlipCode);
  return plain;
}

bool cGDIpImage::SaveAsBMP(ByteArray& outArray, bool applyImageAttributes) {
  return Encode("image/bmp", ImageToSave(applyImageAttributes), 0, outArray);
}

bool cGDIpImage::SaveAsPNG(ByteArray& outArray, bool applyImageAttributes) {
  return Encode("image/png", ImageToSave(applyImageAttributes), 0, outArray);
}

bool cGDIpImage::SaveAsJPG(ByteArray& outArray, int32_t qualityPct, bool applyImageAttributes) {
  // Clamps quality to 10..100: 5 becomes 10, 150 becomes 100.
  const int32_t quality = qualityPct < 10 ? 10 : (qualityPct > 100 ? 100 : qualityPct);
  return Encode("image/jpeg", ImageToSave(applyImageAttributes), quality, outArray);
}

// Prefers the bytes the image came from, the picture's first, then the stored buffer; an empty one
// fails rather than falling through. Only with neither is the image re-encoded by its stored type,
// without attributes and with JPEG at full quality.
bool cGDIpImage::SaveAsOriginalFormat(ByteArray& outArray) {
  if (m_Source[0].picture) {
    const ByteArray& saved = m_Source[0].picture->SaveAsFile();
    if (saved.empty()) return false;
    outArray = saved;
    return true;
  }
  if (m_Source[0].bytes) {
    if (m_Source[0].bytes->empty()) return false;
    outArray = *m_Source[0].bytes;
    return true;
  }
  switch (m_ImageType) {
    case 1: return SaveAsBMP(outArray, false);
    case 3: return SaveAsJPG(outArray, 100, false);
    case 7: return SaveAsPNG(outArray, false);
    case 8: return SaveAsTIFF(outArray, nullptr, true, 0, false);
    default: return false;
  }
}

bool cGDIpImage::SaveAsTIFF(ByteArray& outArray, const std::vector<std::shared_ptr<cGDIpImage>>* arrayOfImageClasses,
                            bool useCompression, int32_t colorDepth, bool applyImageAttributes, int32_t lowerBound) {
  // drawn keeps a rendered copy alive until the writer has read it; unmirror asks for the image's
  // m_FlipCode to be applied to its pixels.
  struct Page {
    cGDIpImage* image;
    std::shared_ptr<cGDIpImage> drawn;  // a copy with the attributes applied, kept for the save
    bool unmirror;
  };
  std::vector<Page> pages;
  auto addApplied = [&pages](cGDIpImage* source) {
    if (source->m_Attributes == 0 && source->m_Rotation == 0) {
      pages.push_back({source, nullptr, false});
      return true;
    }
    auto drawn = std::make_shared<cGDIpImage>();
    if (!source->CloneImage(drawn.get(), 0, 0, true)) return false;
    pages.push_back({drawn.get(), drawn, false});
    return true;
  };
  // Without an array the object saves itself and needs a handle; with one, only a lower bound of 0
  // is accepted, null entries are skipped and, when attributes are not applied, so are entries
  // with no handle.
  if (!arrayOfImageClasses) {
    if (Handle() == 0) return false;
    if (applyImageAttributes) {
      if (!addApplied(this)) return false;
    } else {
      pages.push_back({this, nullptr, m_FlipCode != 0});
    }
  } else {
    if (lowerBound != 0) return false;
    for (const auto& element : *arrayOfImageClasses) {
      if (!element) continue;
      if (applyImageAttributes) {
        // A copy that fails leaves that image out.
        addApplied(element.get());
      } else if (element->Handle() != 0) {
        pages.push_back({element.get(), nullptr, element->Mirrored() != 0});
      }
    }
  }
  if (pages.empty()) return false;
  std::string clsid;
  if (FindEncoderClsid("image/tiff", clsid) == 0) return false;

  // GIF pages get 24 bits when their palette has no transparent entry, else 32; the listed kinds
  // get 32; colorDepth 1 forces 24, other non-zero values 32, and 0 follows the pixel format, so
  // an 8bppIndexed page stays 8 with 0 but becomes 24 with 1.
  auto depthOf = [colorDepth](const cGDIpImage& page) -> int32_t {
    const int32_t kind = page.ImageType();
    if (kind == 2) {
      std::vector<uint32_t> palette;
      int32_t transparent = -1;
      if (page.m_MultiImage && page.m_MultiImage->GetGifFramePalette(palette, transparent)) return transparent == -1 ? 24 : 32;
      return 32;
    }
    if (IsIconKind(kind)) return 32;
    if (colorDepth == 1) return 24;
    if (colorDepth != 0) return 32;
    switch (page.ColorFormat()) {
      case PixelFormat1bppIndexed: return 1;
      case PixelFormat4bppIndexed: return 4;
      case PixelFormat8bppIndexed: return 8;
      case PixelFormat24bppRGB:
      case PixelFormat32bppRGB:
      case PixelFormat16bppRGB555:
      case 135174:    // 16bppRGB565
      case 1052676:   // 16bppGrayScale
      case 1060876:   // 48bppRGB
        return 24;
      default: return 32;
    }
  };

  imagecodec::TiffWriter writer(useCompression);
  for (const Page& page : pages) {
    const QImage* shown = page.image->ImageAt(page.image->m_Index);
    if (!shown) continue;
    QImage pixels = *shown;
    if (page.unmirror) ApplyFlip(pixels, page.image->m_FlipCode);
    int32_t depth = depthOf(*page.image);
    // A page the encoder refuses at its depth is tried once more at 32 bits, then left out.
    if (!writer.AddPage(pixels, depth) && depth < 32) writer.AddPage(pixels, 32);
  }
  std::optional<ByteArray> file = writer.Finish();
  if (!file) return false;
  outArray = std::move(*file);
  return true;
}

// Draws the current frame into dest at width x height, or at the rounded bounds when either is
// below 1, applying rotation, attributes and flip when withAttributes is set; a frame, a dest and
// a token are required.
bool cGDIpImage::CloneImage(cGDIpImage* dest, int32_t width, int32_t height, bool withAttributes) {
  const QImage* img = ImageAt(m_Index);
  if (!img || !dest || !m_Token) return false;
  const int32_t ownWidth = RoundEven(m_Bounds.width), ownHeight = RoundEven(m_Bounds.height);
  if (width < 1) width = ownWidth;
  if (height < 1) height = ownHeight;
  double angle = 0;
  if (withAttributes) {
    // Keeps the fraction and reduces whole degrees modulo 360 with their sign: 370.5 gives 10.5,
    // -90 stays -90, and 360 gives 0, which counts as no rotation.
    const double whole = std::floor(static_cast<double>(m_Rotation));
    angle = (m_Rotation - whole) + std::fmod(whole, 360.0);
    if (angle == 0 && m_Attributes == 0 && m_FlipCode == 0) withAttributes = false;
  }
  int32_t targetWidth = width, targetHeight = height;
  // A turned copy needs a square canvas whose side is the diagonal: 300 x 400 gives 500 x 500,
  // with the image drawn at (100, 50).
  if (angle != 0)
    targetWidth = targetHeight = static_cast<int32_t>(std::lround(std::sqrt(double(width) * width + double(height) * height)));

  // With nothing to draw and no resize, a copy onto itself only clears image data and returns to
  // frame 0, and a copy elsewhere reloads the original bytes; if that reload fails, the drawing
  // path below runs.
  if (angle == 0 && !withAttributes && width == ownWidth && height == ownHeight) {
    if (dest == this) {
      int32_t flags = 2;
      ClearImageData(flags);
      if (m_MultiImage) m_MultiImage->SetIndex(0);
      return true;
    }
    ByteArray bytes;
    if (SaveAsOriginalFormat(bytes) && dest->LoadPicture_Stream(bytes, m_Token, true)) return true;
  }

  int32_t bits = 32;
  if (m_ImageType == 2) {
    std::vector<uint32_t> palette;
    int32_t transparent = -1;
    bits = m_MultiImage && m_MultiImage->GetGifFramePalette(palette, transparent) && transparent == -1 ? 24 : 32;
  } else if (!IsIconKind(m_ImageType)) {
    bits = HasAlphaFormat(m_PixelFormat) ? 32 : 24;
  }
  // Rotation or transparency settings need an alpha channel even for an opaque source.
  if (withAttributes && bits == 24 && (angle != 0 || m_Transparency != 0 || m_ExtraTransColor != 0)) bits = 32;
  if (targetWidth < 1 || targetHeight < 1 || int64_t{targetWidth} * targetHeight > imagecodec::kMaxPixels) return false;

  auto section = std::make_shared<QImage>(targetWidth, targetHeight,
                                          bits == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB888);
  if (section->isNull()) return false;
  section->fill(bits == 32 ? Qt::transparent : Qt::black);
  if (withAttributes) {
    cGDIpRenderer renderer;
    renderer.AttachTokenClass(m_Token);
    const int32_t dc = gdi::CreateImageDC(section);
    if (dc == 0) return false;
    // The renderer holds no owner of this image: it only draws it while this call runs.
    const std::shared_ptr<IGdipImage> self(std::shared_ptr<IGdipImage>{}, this);
    renderer.RenderImageClassToDC(self, dc, (targetWidth - width) / 2, (targetHeight - height) / 2, width, height, 0, 0,
                                  0, 0, 7, 4, 2, 2, 0, 0);
    gdi::DeleteDC(dc);
  } else {
    QImage plain = *img;
    ApplyFlip(plain, m_FlipCode);
    QPainter p(section.get());
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(0, 0, width, height), plain, QRectF(0, 0, plain.width(), plain.height()));
  }

  QImage result = section->format() == QImage::Format_RGB888 ? section->convertToFormat(QImage::Format_BGR888)
                                                              : section->convertToFormat(QImage::Format_ARGB32);
  // A non-zero angle has already forced 32 bits, so rows here are ARGB32 and the crop keeps the
  // bounding box of every pixel with non-zero alpha.
  if (angle != 0) {
    // Cropped to the pixels drawn; a turned copy with nothing drawn is no copy.
    int left = result.width(), top = result.height(), right = -1, bottom = -1;
    for (int y = 0; y < result.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(result.constScanLine(y));
      for (int x = 0; x < result.width(); ++x)
        if (qAlpha(line[x]) > 0) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return false;
    if (left != 0 || top != 0 || right != result.width() - 1 || bottom != result.height() - 1)
      result = result.copy(left, top, right - left + 1, bottom - top + 1);
  }
  return dest->LoadPicture_DIBhandle(result, m_Token, true);
}
