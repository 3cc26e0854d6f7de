// The loaders of the image class: files and byte arrays (icons and cursors decoded here, 32-bit
// BMP with its alpha classified, GIF and TIFF with all their frames, metafiles drawn into a
// bitmap, the rest through Qt's readers) and picture objects.
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>

#include "drawing/GdipHandles.h"
#include "drawing/ImageCodecs.h"
#include "drawing/cGDIpImage.h"
#include "drawing/cGDIpImageFrames.h"
#include "drawing/modGdi.h"

using imagecodec::kMaxSide;

namespace {

using Bytes = cGDIpImage::ByteArray;

// Top bit of an icon selector. It is set on a file's first load so LoadIconEntry builds the frame
// list, while the low byte carries the entry index.
constexpr uint32_t kFirstLoad = 0x80000000u;

// Little-endian reads without bounds checks; every caller establishes the bounds first.
uint16_t U16(const Bytes& b, uint64_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t U32(const Bytes& b, uint64_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
int32_t I32(const Bytes& b, uint64_t at) { return static_cast<int32_t>(U32(b, at)); }

constexpr uint32_t kPngWord0 = 0x474E5089u, kPngWord1 = 0x0A1A0A0Du;

bool ValidBitCount(uint32_t bits) {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The directory check before a file is taken as an icon or cursor: every entry in the file, its
// data a PNG or a bitmap header of a sane shape.
bool IconDirectoryPasses(const Bytes& b) {
  const uint64_t n = b.size();
  // Anything of 5 bytes or fewer lacks the 6-byte directory header.
  if (n <= 5) return false;
  const uint16_t type = U16(b, 2), count = U16(b, 4);
  // Only directory types 1 and 2 pass. A count of 3 needs 6 + 48 = 54 bytes for the entries.
  if ((type != 1 && type != 2) || count < 1 || 6 + uint64_t{16} * count > n) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t e = 6 + uint64_t{16} * i;
    const uint64_t size = U32(b, e + 8), off = U32(b, e + 12);
    // The 32-bit offset and size are summed in 64 bits, so off + size cannot wrap below the file
    // length.
    if (off < 1 || size < 1 || off + size > n) return false;
    // A PNG entry passes on its two signature words alone.
    if (size >= 8 && U32(b, off) == kPngWord0 && U32(b, off + 4) == kPngWord1) continue;
    if (size < 40) return false;
    if (U32(b, off) < 40 || I32(b, off + 4) < 1 || I32(b, off + 8) < 1 || !ValidBitCount(U16(b, off + 14)))
      return false;
  }
  return true;
}

// Rows are padded to 32 bits: 24 bits at width 3 gives (72 + 31) & ~31 = 96 bits, 12 bytes, and 1
// bit at width 10 gives 4 bytes.
int32_t StrideOf(int64_t bits, int64_t width) { return static_cast<int32_t>(((bits * width + 31) & ~int64_t{31}) / 8); }

// Screen pixels of a length in 0.01 mm, through the screen's twips per pixel.
int32_t HimetricToPixels(int64_t hm) {
  double dpi = 96;
  // Screens are queried only when the application object is a QGuiApplication.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (const QScreen* s = QGuiApplication::primaryScreen()) dpi = s->logicalDotsPerInchX();
  const double twipsPerPixel = 1440.0 / dpi;
  return static_cast<int32_t>(std::lround(static_cast<double>(hm) * 1440 / 2540 / twipsPerPixel));
}

// The pixel format code a decoded image reports.
int32_t DecodedFormat(const QImage& img) {
  switch (img.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return cGDIpImage::PixelFormat1bppIndexed;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8: return cGDIpImage::PixelFormat8bppIndexed;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888: return cGDIpImage::PixelFormat24bppRGB;
    case QImage::Format_RGBX64: return 1060876;                                     // 48bppRGB
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied: return 3424269;                       // 64bppARGB
    default: {
      const int32_t code = cGDIpImage::PixelFormatOf(img.format());
      // Formats outside both the switch and the table report 32-bit ARGB when they have an alpha
      // channel, else 32-bit RGB.
      return code ? code : (img.hasAlphaChannel() ? cGDIpImage::PixelFormat32bppARGB : cGDIpImage::PixelFormat32bppRGB);
    }
  }
}

// A copy that depends on nothing of its decoder, in a format of the pixel format table, with
// indexed images keep their palette, images of 16, 24 or 48 bits become 24-bit.
QImage IndependentCopy(const QImage& src) {
  QImage out;
  switch (src.format()) {
    case QImage::Format_Mono:
    case QImage::Format_Indexed8: out = src.copy(); break;
    case QImage::Format_MonoLSB: out = src.convertToFormat(QImage::Format_Mono); break;
    case QImage::Format_Grayscale8: out = src.convertToFormat(QImage::Format_Indexed8); break;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBX64: out = src.convertToFormat(QImage::Format_BGR888); break;
    case QImage::Format_RGB32: out = src.copy(); break;
    default: out = src.convertToFormat(QImage::Format_ARGB32); break;
  }
  return out;
}

// Both sides must be 1 .. kMaxSide and the area at most kMaxPixels. The int64 parameters keep w *
// h from overflowing.
bool SizeFits(int64_t w, int64_t h) {
  return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && w * h <= imagecodec::kMaxPixels;
}

// Whether an uncompressed BMP holds every row its header announces; Qt's reader would fill in
// missing rows of a truncated file.
bool BmpComplete(const Bytes& b) {
  // A core header (size 12) ends at byte 26; larger headers need the 54 bytes up to the end of a
  // 40-byte header.
  if (b.size() < 26) return false;
  const uint64_t headerSize = U32(b, 14), dataOffset = U32(b, 10);
  int64_t width = 0, height = 0;
  uint32_t bits = 0, compression = 0;
  if (headerSize == 12) {
    width = U16(b, 18);
    height = U16(b, 20);
    bits = U16(b, 24);
  } else {
    if (headerSize < 40 || b.size() < 54) return false;
    width = I32(b, 18);
    height = I32(b, 22);
    bits = U16(b, 28);
    compression = U32(b, 30);
  }
  // A negative height marks top-down row order; only its magnitude counts rows.
  if (height < 0) height = -height;
  if (!SizeFits(width, height)) return false;
  // Compression 0 and 3 are the uncompressed layouts, plain and with bit fields.
  if (compression != 0 && compression != 3) return true;  // run-length rows are checked by the reader
  // A 24-bit 3x2 image with data at offset 54 needs 54 + 12 * 2 = 78 bytes.
  return dataOffset + static_cast<uint64_t>(StrideOf(bits, width)) * static_cast<uint64_t>(height) <= b.size();
}

// An image through Qt's reader of the named format, its size checked before any pixel is read.
QImage ReadWithQt(const Bytes& bytes, const char* format) {
  // fromRawData wraps the bytes without copying, so they must outlive the reader, which ends with
  // this function.
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&buffer, format);
  // The reader is held to the named format, and orientation tags are ignored so the pixels keep
  // the header's size. The declared size is checked before decoding and the actual size after.
  reader.setDecideFormatFromContent(false);
  reader.setAutoTransform(false);
  const QSize size = reader.size();
  if (size.isValid() && !SizeFits(size.width(), size.height())) return {};
  QImage img;
  if (!reader.read(&img) || img.isNull() || !SizeFits(img.width(), img.height())) return {};
  return img;
}

}  // namespace

bool cGDIpImage::LoadPicture_FileName(const std::string& fileName, const std::shared_ptr<cGDIpToken>& tokenClass,
                                      bool clearAttributes) {
  if (!tokenClass || tokenClass->Token() == 0) return false;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // Covers both an empty file and a failed tellg, which reports -1.
  if (size <= 0) return false;
  in.seekg(0);
  ByteArray bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size) || in.gcount() != size) return false;
  return LoadPicture_Stream(bytes, tokenClass, clearAttributes);
}

bool cGDIpImage::LoadPicture_Stream(const ByteArray& stream, const std::shared_ptr<cGDIpToken>& tokenClass,
                                    bool clearAttributes, int32_t lowerBound) {
  // Only a zero lower bound is taken, and no state changes before the token is registered.
  if (!tokenClass || tokenClass->Token() == 0 || stream.empty() || lowerBound != 0) return false;
  if (!RegisterToken(tokenClass)) return false;
  const int32_t flags = clearAttributes ? -1 : -3;
  // One shared copy of the bytes serves as the source for icon entries and multi-frame files.
  auto bytes = std::make_shared<const ByteArray>(stream);

  // Icon directories are tried first, then the 32-bit BMP classifier, then the sniffed kind; the
  // first to succeed wins.
  if (IconDirectoryPasses(stream)) {
    const Source keptSource = m_Source[0];
    const int32_t keptType = m_ImageType;
    // The source and kind are set before RefreshFrameImage because its icon path reads them. On
    // failure both are put back, so the previous image stays as it was.
    m_Source[0] = Source{bytes, nullptr};
    m_ImageType = 6;
    if (RefreshFrameImage(static_cast<int32_t>(kFirstLoad), flags)) return true;
    m_ImageType = keptType;
    m_Source[0] = keptSource;
  }
  if (LoadAlphaBitmap(stream, flags)) return true;
  return LoadDecoded(bytes, imagecodec::SniffKind(stream), flags, clearAttributes);
}

bool cGDIpImage::LoadDecoded(const std::shared_ptr<const ByteArray>& bytes, int32_t kind, int32_t flags,
                             bool clearAttributes) {
  // With attributes kept, the current mirroring goes straight into the new pixels; with attributes
  // cleared it is 0.
  const int32_t code = clearAttributes ? 0 : m_FlipCode;
  if (kind == 4) {
    if (!RasterizeMetafile(Source{bytes, nullptr}, flags)) return false;
    // RasterizeMetafile leaves the kind alone, so it is set here.
    m_ImageType = kind;
    return true;
  }

  if (kind == 2 || kind == 8) {
    auto set = std::make_unique<FrameSet>();
    if (kind == 2) {
      auto gif = imagecodec::DecodeGif(*bytes);
      if (!gif) return false;
      set->frames = std::move(gif->frames);
      set->delays = std::move(gif->delays);
      if (gif->loopCount) set->loopCount = std::make_pair(3, uint32_t{*gif->loopCount});
      set->palettes = std::move(gif->palettes);
      set->paletteAlpha = std::move(gif->paletteAlpha);
      set->pixelFormat = PixelFormat8bppIndexed;
    } else {
      auto pages = imagecodec::DecodeTiff(*bytes);
      if (!pages) return false;
      set->frames = std::move(*pages);
    }
    // A bound image's primary bitmap is the frame set's target, so selecting a frame overwrites
    // it. A GIF always binds, a TIFF only when it has more than one page.
    const bool bound = kind == 2 || set->frames.size() > 1;
    QImage first = set->frames.front();
    if (!bound) {
      // A single page is converted; its list, with one frame, never selects again.
      first = IndependentCopy(first);
      if (first.isNull()) return false;
      ApplyFlip(first, code);
    } else if (kind == 2 && set->frames.size() == 1) {
      // A single frame is shown by the primary image itself, so the kept mirroring goes into it.
      ApplyFlip(first, code);
    }
    // Taken from frame 0 before the frame set moves into the list.
    const int32_t format = set->pixelFormat ? set->pixelFormat : DecodedFormat(set->frames.front());
    auto list = std::make_shared<cGDIpMultiImage>();
    // Bit 8 is cleared so ClearImageData keeps the current list; SetMultiImage then replaces it
    // and empties any list handed out earlier.
    flags &= ~8;
    ClearImageData(flags);
    SetImage(0, std::move(first));
    // The target shares the QImage of the stored bitmap, so SelectActiveFrame writes straight into
    // slot 0.
    if (bound) set->target = gdip::BitmapOf(m_Image[0])->image;
    list->InitFromImage(set.get(), kind);
    SetMultiImage(std::move(list), std::move(set));
    const QImage& shown = *ImageAt(0);
    m_Index = 0;
    m_PixelFormat = format;
    m_Bounds = {0, 0, static_cast<float>(shown.width()), static_cast<float>(shown.height())};
    m_ImageType = kind;
    // Only bound images keep the file bytes as their source; a converted single page keeps none.
    if (bound) m_Source[0] = Source{bytes, nullptr};
    // Rebuilding here creates the mirrored slot-1 copy for a bound multi-frame image.
    if (m_Attributes != 0 || m_FlipCode != 0) BuildImageAttributes();
    return true;
  }

  const char* format = nullptr;
  switch (kind) {
    case 1:
      // A truncated uncompressed BMP fails before Qt could pad its missing rows.
      if (!BmpComplete(*bytes)) return false;
      format = "bmp";
      break;
    case 3:
    case 9: format = "jpeg"; break;
    case 6:
    case 10: format = "ico"; break;
    case 7: format = "png"; break;
    // Any other kind returns false without touching the image.
    default: return false;
  }
  const QImage decoded = ReadWithQt(*bytes, format);
  if (decoded.isNull()) return false;
  QImage copy = IndependentCopy(decoded);
  if (copy.isNull()) return false;
  ApplyFlip(copy, code);
  // The clear happens only after decoding succeeded, so a failed read keeps the old image.
  ClearImageData(flags);
  SetImage(0, std::move(copy));
  m_Index = 0;
  // The format and bounds come from the decoded image, and the copy has the same size.
  m_PixelFormat = DecodedFormat(decoded);
  m_Bounds = {0, 0, static_cast<float>(decoded.width()), static_cast<float>(decoded.height())};
  m_ImageType = kind;
  if (m_Attributes != 0 || m_FlipCode != 0) BuildImageAttributes();
  return true;
}

// Takes only 32-bit single-plane bitmaps with a positive height, their rows directly after the
// header. Anything else returns false so the other loaders can try.
bool cGDIpImage::LoadAlphaBitmap(const ByteArray& b, int32_t flags) {
  // Sizes in 64 bits, the header inside the file and the rows after it: nothing is read past the end.
  const uint64_t n = b.size();
  // A 14-byte file header plus at least a 40-byte info header.
  if (n < 14 + 40 || U16(b, 0) != 0x4D42) return false;
  const uint64_t headerSize = U32(b, 14);
  if (headerSize < 40 || 14 + headerSize > n) return false;
  const int64_t width = I32(b, 18), height = I32(b, 22);
  if (U16(b, 26) != 1 || U16(b, 28) != 32 || width < 1 || height < 1 || !SizeFits(width, height)) return false;
  const uint64_t rows = 14 + headerSize;
  // width * height * 4 is computed in 64 bits after SizeFits has bounded both sides; a 2x2 image
  // needs 16 bytes after the header.
  if (rows + static_cast<uint64_t>(width * height * 4) > n) return false;

  int32_t format = 0;
  int64_t transparent = 0, opaque = 0;
  const uint8_t* px = b.data() + rows;
  // The scan stops at the first colour channel above its alpha, which premultiplied data cannot
  // hold, so the file is straight ARGB.
  for (int64_t i = 0; i < width * height && format == 0; ++i) {
    const uint8_t* p = px + i * 4;
    const uint8_t a = p[3];
    if (a == 0) ++transparent;
    else if (a == 255) ++opaque;
    else if (p[0] > a || p[1] > a || p[2] > a) format = PixelFormat32bppARGB;
  }
  // Alpha all 0 or all 255 carries no information, so the result is RGB; any mix is taken as
  // premultiplied. Alphas 0 and 255 together give PARGB, and one pixel (200, 10, 10, 128) gives
  // ARGB.
  if (format == 0)
    format = (transparent == width * height || opaque == width * height) ? PixelFormat32bppRGB : PixelFormat32bppPARGB;

  const QImage::Format qf = format == PixelFormat32bppARGB    ? QImage::Format_ARGB32
                            : format == PixelFormat32bppPARGB ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32;
  QImage img(static_cast<int>(width), static_cast<int>(height), qf);
  if (img.isNull()) return false;
  for (int64_t r = 0; r < height; ++r) {
    // Bottom-up rows: the first stored row is the image's last.
    uint8_t* dst = img.scanLine(static_cast<int>(height - 1 - r));
    std::memcpy(dst, px + r * width * 4, static_cast<size_t>(width * 4));
    // RGB32 needs 0xFF in the unused byte, so the file's alpha bytes are overwritten.
    if (qf == QImage::Format_RGB32)
      for (int64_t x = 0; x < width; ++x) dst[x * 4 + 3] = 0xFF;
  }
  ClearImageData(flags);
  // m_FlipCode survives the clear only with flags -3, so mirroring reaches the new pixels only
  // when attributes are kept.
  ApplyFlip(img, m_FlipCode);
  SetImage(0, std::move(img));
  m_Index = 0;
  m_ImageType = 1;
  m_PixelFormat = format;
  m_Bounds = {0, 0, static_cast<float>(width), static_cast<float>(height)};
  return true;
}

const cGDIpImage::ByteArray* cGDIpImage::IconFileBytes() const {
  // Byte sources come before a picture's file bytes, and an empty file counts as none.
  const ByteArray* bytes = m_Source[0].bytes ? m_Source[0].bytes.get()
                           : m_Source[0].picture ? &m_Source[0].picture->SaveAsFile()
                                                 : nullptr;
  return bytes && !bytes->empty() ? bytes : nullptr;
}

bool cGDIpImage::LoadIconEntry(uint32_t selector, int32_t flags) {
  // The source is kept aside: it outlives the release of the old entry and is put back.
  const Source file = m_Source[0];
  const ByteArray* bytes = IconFileBytes();
  if (!bytes || bytes->size() < 6) return false;
  const ByteArray& b = *bytes;
  const uint64_t n = b.size();
  // A selector addresses at most 256 entries through its low byte.
  const uint32_t entry = selector & 0xFF;
  const uint16_t dirType = U16(b, 2), count = U16(b, 4);
  const uint64_t e = 6 + uint64_t{16} * entry;
  if (entry >= count || e + 16 > n) return false;
  const uint64_t size = U32(b, e + 8), off = U32(b, e + 12);
  // size < 8 rules out entries too short for the PNG signature check below.
  if (off < 1 || size < 8 || off + size > n) return false;

  QImage img;
  int32_t format = PixelFormat32bppARGB;
  const bool png = U32(b, off) == kPngWord0;
  if (png) {
    if (U32(b, off + 4) != kPngWord1) return false;
    const Bytes data(b.begin() + static_cast<ptrdiff_t>(off), b.begin() + static_cast<ptrdiff_t>(off + size));
    const QImage decoded = ReadWithQt(data, "png");
    if (decoded.isNull()) return false;
    img = decoded.convertToFormat(QImage::Format_ARGB32);
  } else {
    if (size < 40) return false;
    const uint64_t headerSize = U32(b, off);
    // The stored height covers colour and mask rows, so half of it is the image height: 64 stored
    // gives 32.
    const int64_t width = I32(b, off + 4), height = I32(b, off + 8) / 2;
    const uint32_t bits = U16(b, off + 14), colorsUsed = U32(b, off + 32);
    if (headerSize < 40 || !ValidBitCount(bits) || !SizeFits(width, height)) return false;
    uint64_t tableEntries = 0;
    if (bits <= 8) {
      // A table larger than the bit count can index, or than a bitmap's 256 entries, is refused.
      if (colorsUsed > (1u << bits) || colorsUsed > 256) return false;
      // colorsUsed 0 means a full table: 4 bits gives 16 entries of 4 bytes.
      tableEntries = colorsUsed ? colorsUsed : (1u << bits);
    }
    const uint64_t colorStride = static_cast<uint64_t>(StrideOf(bits, width));
    const uint64_t maskStride = static_cast<uint64_t>(StrideOf(1, width));
    const uint64_t table = off + headerSize;
    const uint64_t pixels = table + tableEntries * 4;
    const uint64_t mask = pixels + colorStride * static_cast<uint64_t>(height);
    // Layout is header, table, colour rows, then 1-bit mask rows, absent at 32 bits. A 16x16 4-bit
    // entry needs 40 + 64 + 8 * 16 + 4 * 16 = 296 bytes.
    const uint64_t end = mask + (bits < 32 ? maskStride * static_cast<uint64_t>(height) : 0);
    if (end > off + size) return false;

    img = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    if (img.isNull()) return false;
    img.fill(0);
    auto tableEntry = [&](uint32_t index) -> uint32_t {
      // Indices beyond the table use entry 0 rather than reading past it.
      if (index >= tableEntries) index = 0;
      return U32(b, table + uint64_t{index} * 4);
    };
    for (int64_t r = 0; r < height; ++r) {
      const uint8_t* src = b.data() + pixels + static_cast<uint64_t>(r) * colorStride;
      auto* dst = reinterpret_cast<uint32_t*>(img.scanLine(static_cast<int>(height - 1 - r)));
      for (int64_t x = 0; x < width; ++x) {
        uint32_t v = 0;
        if (bits <= 8) {
          const uint64_t bit = static_cast<uint64_t>(x) * bits;
          // Indices are packed most significant bits first: with 4 bits, pixel 1 is the low nibble
          // of byte 0, a shift of 8 - 4 - 4 = 0.
          const uint32_t index = (src[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
          v = tableEntry(index);
        } else if (bits == 16) {
          const uint32_t w = src[x * 2] | (src[x * 2 + 1] << 8);
          // 5-bit channels scale to 8 bits: 16 gives 16 * 256 / 31 = 132, and 31 gives 255.
          auto scale = [](uint32_t c) { return c == 31 ? 255u : c * 256 / 31; };
          v = scale(w & 31) | (scale((w >> 5) & 31) << 8) | (scale((w >> 10) & 31) << 16);
        } else if (bits == 24) {
          v = src[x * 3] | (src[x * 3 + 1] << 8) | (src[x * 3 + 2] << 16);
        } else {
          v = src[x * 4] | (src[x * 4 + 1] << 8) | (src[x * 4 + 2] << 16) | (static_cast<uint32_t>(src[x * 4 + 3]) << 24);
        }
        if (bits < 32) {
          const uint8_t* m = b.data() + mask + static_cast<uint64_t>(r) * maskStride;
          // A clear mask bit makes the pixel opaque; a set bit leaves alpha 0. 32-bit pixels keep
          // their own alpha.
          if (!((m[x / 8] >> (7 - x % 8)) & 1)) v |= 0xFF000000u;
        }
        // Table entries and DIB pixels are blue, green, red, alpha in memory: ARGB as a number.
        dst[x] = v;
      }
    }
    switch (bits) {
      case 1: format = PixelFormat1bppIndexed; break;
      case 2:
      // 2-bit and 4-bit entries share the 4-bit indexed code.
      case 4: format = PixelFormat4bppIndexed; break;
      case 8: format = PixelFormat8bppIndexed; break;
      case 16: format = PixelFormat16bppRGB555; break;
      case 24: format = PixelFormat24bppRGB; break;
      default: format = PixelFormat32bppARGB; break;
    }
  }

  // The flags carry bits 1 and 4, so both slots and the source go. The source is restored from the
  // copy taken at entry, and m_Index is 0 for the SetImage below.
  ClearImageData(flags);
  m_Source[0] = file;
  ApplyFlip(img, m_FlipCode);
  SetImage(m_Index, std::move(img));
  m_PixelFormat = format;
  // Bit 32 marks a PNG entry; together with the icon kinds, it routes RefreshFrameImage back here.
  if (png) m_ImageType |= 32;
  else m_ImageType &= ~32;
  if (selector & kFirstLoad) {
    // Directory type 1 gives kind 6, any other type 10, and the PNG bit is kept.
    m_ImageType = (m_ImageType & 32) | ((dirType & 0xFF) == 1 ? 6 : 10);
    auto list = std::make_shared<cGDIpMultiImage>();
    // The list gets no frame source, only the entry count. Its FrameChanged events reach
    // RefreshFrameImage with the entry index, which reloads that entry.
    list->InitFromImage(nullptr, m_ImageType, count & 0xFF);
    SetMultiImage(std::move(list), nullptr);
  }
  const QImage& shown = *ImageAt(m_Index);
  m_Bounds = {0, 0, static_cast<float>(shown.width()), static_cast<float>(shown.height())};
  return true;
}

bool cGDIpImage::RasterizeMetafile(const Source& source, int32_t flags) {
  ByteArray local;
  const ByteArray* bytes = source.bytes.get();
  int64_t wHM = 0, hHM = 0;
  // Raw metafile bytes are drawn transparent; a picture follows its own transparency attribute.
  bool transparent = true;
  if (source.picture) {
    local = source.picture->SaveAsFile();
    bytes = &local;
    wHM = source.picture->Width();
    hHM = source.picture->Height();
    transparent = (source.picture->Attributes() & StdPicture::PictureTransparent) != 0;
  } else if (bytes) {
    int32_t w = 0, h = 0;
    // A raw metafile takes its size from the file; one without a readable size fails.
    if (!imagecodec::MetafileSizeHM(*bytes, w, h)) return false;
    wHM = w;
    hHM = h;
  }
  if (!bytes || bytes->empty()) return false;
  // At 96 dpi, 5080 x 2540 in 0.01 mm becomes 192 x 96 pixels.
  const int32_t width = HimetricToPixels(wHM), height = HimetricToPixels(hHM);
  if (!SizeFits(width, height)) return false;
  std::optional<QImage> drawn = imagecodec::RasterizeMetafile(*bytes, width, height);
  if (!drawn) return false;
  QImage img;
  int32_t format = PixelFormat32bppARGB;
  if (transparent) {
    img = std::move(*drawn);
  } else {
    // An opaque picture is drawn onto the black of a fresh 24-bit bitmap.
    img = QImage(width, height, QImage::Format_BGR888);
    if (img.isNull()) return false;
    img.fill(Qt::black);
    QPainter p(&img);
    p.drawImage(0, 0, *drawn);
    format = PixelFormat24bppRGB;
  }
  ClearImageData(flags);
  // The source is stored after the clear so the loaded bytes or picture stay with the new image.
  m_Source[0] = source;
  ApplyFlip(img, m_FlipCode);
  SetImage(0, std::move(img));
  m_Index = 0;
  m_PixelFormat = format;
  m_Bounds = {0, 0, static_cast<float>(width), static_cast<float>(height)};
  return true;
}

// Bitmaps go through the DIB loader, whose second token registration changes nothing. Metafiles
// are drawn, and icons are read as icon directories, with the old source and kind put back on
// failure.
bool cGDIpImage::LoadPicture_stdPicture(const std::shared_ptr<StdPicture>& picture,
                                        const std::shared_ptr<cGDIpToken>& tokenClass, bool clearAttributes) {
  if (!tokenClass || tokenClass->Token() == 0 || !picture) return false;
  if (!RegisterToken(tokenClass)) return false;
  const int32_t flags = clearAttributes ? -1 : -3;
  switch (picture->Type()) {
    case StdPicture::PicTypeBitmap: {
      const QImage* dib = gdi::BitmapImage(picture->Handle());
      // A handle with no pixel image fails.
      return dib && LoadPicture_DIBhandle(*dib, tokenClass, clearAttributes);
    }
    case StdPicture::PicTypeEnhMetafile:
    case StdPicture::PicTypeMetafile:
      if (!RasterizeMetafile(Source{nullptr, picture}, flags)) return false;
      // Enhanced metafiles take kind 5, plain metafiles kind 4.
      m_ImageType = picture->Type() == StdPicture::PicTypeEnhMetafile ? 5 : 4;
      return true;
    case StdPicture::PicTypeIcon: {
      const Source keptSource = m_Source[0];
      const int32_t keptType = m_ImageType;
      m_Source[0] = Source{nullptr, picture};
      m_ImageType = 6;
      if (RefreshFrameImage(static_cast<int32_t>(kFirstLoad), flags)) return true;
      m_ImageType = keptType;
      m_Source[0] = keptSource;
      return false;
    }
    default: return false;
  }
}
