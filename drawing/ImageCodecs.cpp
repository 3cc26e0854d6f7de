/*
 * Recognises image files by their leading bytes and decodes them into QImages. GIF frames are
 * composited in order onto one canvas that follows each frame's disposal mode. TIFF pages are read
 * through libtiff from an in-memory file. EMF and WMF metafiles have their record chains checked,
 * are converted to SVG by libemf2svg or libwmf, then painted at a requested size. TiffWriter
 * queues converted pages in AddPage and writes them all into one in-memory file in Finish. Each
 * decoder reads through callbacks that keep their own position and checks sides against kMaxSide
 * and pixels against kMaxPixels before allocating; for GIF and TIFF the pixel count is summed over
 * all frames or pages.
 */
#include "drawing/ImageCodecs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>

#include <emf2svg.h>
#include <gif_lib.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
#include <tiffio.h>

namespace imagecodec {

namespace {

// Little-endian readers with no bounds check of their own; the callers here test the buffer's
// length before reading.
uint16_t Le16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t Le32(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
int32_t LeI32(const Bytes& b, size_t at) { return static_cast<int32_t>(Le32(b, at)); }

// False when the buffer is shorter than the signature, so a short file matches nothing.
bool StartsWith(const Bytes& b, std::initializer_list<uint8_t> sig) {
  if (b.size() < sig.size()) return false;
  return std::equal(sig.begin(), sig.end(), b.begin());
}

// An EMF needs at least 88 bytes, a first record of type 1, and the expected value at offset 40. A
// placeable WMF starts with its key value and has at least a 22-byte header. A plain WMF has type
// 1 or 2, a 9-word header and version 0x0100 or 0x0300.
bool IsEmf(const Bytes& b) { return b.size() >= 88 && Le32(b, 0) == 1 && Le32(b, 40) == 0x464D4520u; }
bool IsPlaceableWmf(const Bytes& b) { return b.size() >= 22 && Le32(b, 0) == 0x9AC6CDD7u; }
bool IsPlainWmf(const Bytes& b) {
  return b.size() >= 18 && (Le16(b, 0) == 1 || Le16(b, 0) == 2) && Le16(b, 2) == 9 &&
         (Le16(b, 4) == 0x0100 || Le16(b, 4) == 0x0300);
}

// The first application segment of a JPEG, when it comes before the first frame.
bool JpegIsExif(const Bytes& b) {
  // The walk starts after the two-byte start marker. Each segment is FF, a marker byte, then a
  // big-endian length that counts itself but not the two marker bytes.
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return false;
    const uint8_t marker = b[at + 1];
    // FF fill bytes between segments are skipped one byte at a time.
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    // The first APPn segment decides alone: only APP1 whose payload begins with Exif and two zero
    // bytes counts. For example, a JFIF APP0 that comes first gives false even if an Exif APP1
    // follows it.
    if (marker >= 0xE0 && marker <= 0xEF)
      return marker == 0xE1 && at + 10 <= b.size() && std::memcmp(&b[at + 4], "Exif\0\0", 6) == 0;
    // A frame marker (C0..CF other than C4 and CC) or a start of scan that comes before any APPn
    // segment means there is no Exif.
    if ((marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xCC) || marker == 0xDA) return false;
    // Any other segment is skipped by its length.
    at += 2 + ((b[at + 2] << 8) | b[at + 3]);
  }
  return false;
}

}  // namespace

// Returns a kind number from the signatures, tested in the order shown, and 0 when none matches. A
// JPEG gives 9 instead of 3 when its first application segment is Exif. The headers 00 00 01 00
// and 00 00 02 00 give 6 and 10. They are tested after the metafile checks, so bytes that pass a
// metafile test give 4 instead.
int32_t SniffKind(const Bytes& b) {
  if (StartsWith(b, {'B', 'M'})) return 1;
  if (StartsWith(b, {'G', 'I', 'F', '8'})) return 2;
  if (StartsWith(b, {0xFF, 0xD8, 0xFF})) return JpegIsExif(b) ? 9 : 3;
  if (StartsWith(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return 7;
  // TIFF in either byte order: II followed by 42 little-endian, or MM followed by 42 big-endian.
  if (StartsWith(b, {'I', 'I', 42, 0}) || StartsWith(b, {'M', 'M', 0, 42})) return 8;
  if (IsEmf(b) || IsPlaceableWmf(b) || IsPlainWmf(b)) return 4;
  if (StartsWith(b, {0, 0, 1, 0})) return 6;
  if (StartsWith(b, {0, 0, 2, 0})) return 10;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// GIF

namespace {

// Feeds giflib from the byte buffer through UserData. pos only grows. A read near the end returns
// only the bytes that are left, possibly none, and a negative count is read as 0.
struct GifReader {
  const Bytes* bytes;
  size_t pos = 0;
  static int Read(GifFileType* f, GifByteType* out, int n) {
    auto* r = static_cast<GifReader*>(f->UserData);
    const size_t left = r->bytes->size() - r->pos;
    const size_t take = std::min(left, static_cast<size_t>(std::max(n, 0)));
    std::memcpy(out, r->bytes->data() + r->pos, take);
    r->pos += take;
    return static_cast<int>(take);
  }
};

// The error code from closing is discarded.
struct GifCloser {
  void operator()(GifFileType* f) const {
    int err = 0;
    DGifCloseFile(f, &err);
  }
};

// One LZW code of at least 3 bits stands for at most 4096 pixels, so a frame can never hold more
// pixels than this many per byte left in the file.
constexpr int64_t kGifPixelsPerByte = 4096 * 8 / 3 + 1;

}  // namespace

// Each stored frame is a full-screen copy of the canvas after that frame is drawn, so it includes
// what earlier frames left behind. Returns nullopt on any giflib error, a bad screen or frame
// size, a frame without a colour map, too many pixels, or no frames at all.
std::optional<GifFrames> DecodeGif(const Bytes& bytes) {
  // Fewer than 13 bytes cannot hold the GIF header and the logical screen descriptor.
  if (bytes.size() < 13) return std::nullopt;
  GifReader reader{&bytes};
  int err = 0;
  // The reader is declared before the handle, so it is still alive when the closer runs.
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, &GifReader::Read, &err));
  if (!gif) return std::nullopt;
  const int sw = gif->SWidth, sh = gif->SHeight;
  if (sw < 1 || sh < 1 || sw > kMaxSide || sh > kMaxSide) return std::nullopt;

  GifFrames out;
  QImage canvas(sw, sh, QImage::Format_ARGB32);
  if (canvas.isNull()) return std::nullopt;
  // The canvas starts fully transparent; areas that no frame covers stay transparent.
  canvas.fill(0);
  int64_t budget = kMaxPixels;
  // A graphics control block applies only to the next image and is reset after it.
  GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  bool netscape = false;
  std::vector<GifPixelType> line;

  for (GifRecordType type = UNDEFINED_RECORD_TYPE; type != TERMINATE_RECORD_TYPE;) {
    if (DGifGetRecordType(gif.get(), &type) != GIF_OK) return std::nullopt;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &code, &ext) != GIF_OK) return std::nullopt;
      bool first = true;
      while (ext) {
        // Only the first sub-block of a graphics control extension holds its fields.
        if (code == GRAPHICS_EXT_FUNC_CODE && first) {
          if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) != GIF_OK) return std::nullopt;
        } else if (code == APPLICATION_EXT_FUNC_CODE) {
          // The loop count is in a later sub-block of a NETSCAPE2.0 application extension:
          // sub-block id 1, then a little-endian 16-bit count.
          if (first) netscape = ext[0] == 11 && std::memcmp(ext + 1, "NETSCAPE2.0", 11) == 0;
          else if (netscape && ext[0] >= 3 && ext[1] == 1) out.loopCount = static_cast<uint16_t>(ext[2] | (ext[3] << 8));
        }
        first = false;
        if (DGifGetExtensionNext(gif.get(), &ext) != GIF_OK) return std::nullopt;
      }
      // The application identity belongs to a single extension, so it is cleared before the next
      // one.
      netscape = false;
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif.get()) != GIF_OK) return std::nullopt;
      const GifImageDesc& d = gif->Image;
      const int64_t pixels = int64_t{d.Width} * d.Height;
      // Unread bytes plus one, times kGifPixelsPerByte, bounds how many pixels the remaining LZW
      // data can describe. For example, 100 bytes left allows 101 * 10923 = 1,103,223 pixels, so a
      // frame that claims more is refused before decoding.
      const int64_t left = static_cast<int64_t>(bytes.size() - reader.pos) + 1;
      // Each frame is charged a whole canvas, because each stored frame is a full-size copy.
      budget -= int64_t{sw} * sh;
      if (d.Width < 1 || d.Height < 1 || pixels > left * kGifPixelsPerByte || budget < 0) return std::nullopt;
      // A local colour map takes precedence over the global one.
      const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
      if (!map) return std::nullopt;
      std::vector<uint32_t> palette(static_cast<size_t>(map->ColorCount));
      for (int i = 0; i < map->ColorCount; ++i)
        palette[i] = 0xFF000000u | (map->Colors[i].Red << 16) | (map->Colors[i].Green << 8) | map->Colors[i].Blue;
      const int trans = gcb.TransparentColor;
      const bool hasTrans = trans >= 0 && trans < map->ColorCount;
      // The transparent index keeps its colour but loses its alpha. Its pixels are also skipped
      // when drawing, so the canvas underneath shows through.
      if (hasTrans) palette[trans] &= 0x00FFFFFFu;

      // Dispose-to-previous needs the canvas as it was before this frame, so it can be restored
      // after the snapshot.
      const QImage before = gcb.DisposalMode == DISPOSE_PREVIOUS ? canvas.copy() : QImage();
      line.assign(static_cast<size_t>(d.Width), 0);
      // Interlaced rows arrive in four passes. For a 5-row frame the order is 0, then 4, then 2,
      // then 1 and 3.
      static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
      const int passes = d.Interlace ? 4 : 1;
      for (int pass = 0; pass < passes; ++pass) {
        const int start = d.Interlace ? kStart[pass] : 0, step = d.Interlace ? kStep[pass] : 1;
        for (int row = start; row < d.Height; row += step) {
          // Every row is read even when it falls outside the canvas, so the decoder stays in step
          // with the data.
          if (DGifGetLine(gif.get(), line.data(), d.Width) != GIF_OK) return std::nullopt;
          const int y = d.Top + row;
          // Parts of a frame outside the logical screen are clipped.
          if (y < 0 || y >= sh) continue;
          auto* dst = reinterpret_cast<uint32_t*>(canvas.scanLine(y));
          for (int col = 0; col < d.Width; ++col) {
            const int x = d.Left + col;
            const int idx = line[col];
            if (x < 0 || x >= sw || (hasTrans && idx == trans)) continue;
            // An index beyond the colour map falls back to entry 0.
            dst[x] = idx < map->ColorCount ? palette[idx] : palette[0];
          }
        }
      }
      // The snapshot is taken before disposal, so disposal affects only the frames that follow.
      out.frames.push_back(canvas.copy());
      out.delays.push_back(static_cast<uint32_t>(gcb.DelayTime));
      out.palettes.push_back(std::move(palette));
      out.paletteAlpha.push_back(hasTrans);
      if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
        // CompositionMode_Source makes the transparent fill replace the frame's rectangle instead
        // of blending over it.
        QPainter p(&canvas);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(d.Left, d.Top, d.Width, d.Height, Qt::transparent);
      } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
        canvas = before;
      }
      gcb = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    }
  }
  if (out.frames.empty()) return std::nullopt;
  return out;
}

// ---------------------------------------------------------------------------------------------
// TIFF

namespace {

// A TIFF file in memory, read or grown by libtiff's client callbacks.
struct TiffMemory {
  // data is the file being written. When source is set, reads come from the caller's buffer
  // instead and writes are refused.
  Bytes data;
  const Bytes* source = nullptr;
  uint64_t pos = 0;
  const Bytes& View() const { return source ? *source : data; }

  static tmsize_t Read(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<TiffMemory*>(h);
    const Bytes& v = m->View();
    // Reading at or past the end returns 0.
    if (n < 0 || m->pos >= v.size()) return 0;
    const uint64_t take = std::min<uint64_t>(static_cast<uint64_t>(n), v.size() - m->pos);
    std::memcpy(buf, v.data() + m->pos, take);
    m->pos += take;
    return static_cast<tmsize_t>(take);
  }
  static tmsize_t Write(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<TiffMemory*>(h);
    if (m->source || n < 0) return 0;
    const uint64_t end = m->pos + static_cast<uint64_t>(n);
    // A write may not end beyond 4 GiB. A write after a seek past the end grows data and fills the
    // gap with zero bytes.
    if (end > (uint64_t{1} << 32)) return 0;
    if (end > m->data.size()) m->data.resize(end);
    std::memcpy(m->data.data() + m->pos, buf, static_cast<size_t>(n));
    m->pos = end;
    return n;
  }
  // Any whence other than SEEK_CUR or SEEK_END counts from 0. Positions past the end are allowed
  // up to 4 GiB; beyond that the result is -1 and pos is unchanged.
  static toff_t Seek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<TiffMemory*>(h);
    uint64_t base = 0;
    if (whence == SEEK_CUR) base = m->pos;
    else if (whence == SEEK_END) base = m->View().size();
    const uint64_t to = base + off;
    if (to > (uint64_t{1} << 32)) return static_cast<toff_t>(-1);
    m->pos = to;
    return to;
  }
  static int Close(thandle_t) { return 0; }
  static toff_t Size(thandle_t h) { return static_cast<TiffMemory*>(h)->View().size(); }
  // Mapping always reports failure, so libtiff reads through Read.
  static int Map(thandle_t, void**, toff_t*) { return 0; }
  static void Unmap(thandle_t, void*, toff_t) {}
};

// Silences libtiff's errors and warnings; failures still show in the return values the callers
// check.
int QuietTiff(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};

// Caps any single libtiff allocation at kMaxPixels * 4 bytes, four bytes per pixel. The options
// are freed as soon as the file is opened. m must outlive the handle, because the callbacks keep
// its address.
std::unique_ptr<TIFF, TiffCloser> OpenTiff(TiffMemory& m, const char* mode) {
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (!opts) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, kMaxPixels * 4);
  TIFFOpenOptionsSetErrorHandlerExtR(opts, &QuietTiff, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, &QuietTiff, nullptr);
  TIFF* t = TIFFClientOpenExt("memory", mode, &m, &TiffMemory::Read, &TiffMemory::Write, &TiffMemory::Seek,
                              &TiffMemory::Close, &TiffMemory::Size, &TiffMemory::Map, &TiffMemory::Unmap, opts);
  TIFFOpenOptionsFree(opts);
  return std::unique_ptr<TIFF, TiffCloser>(t);
}

}  // namespace

// Reads every directory as one page through libtiff's RGBA interface. budget counts pixels over
// all pages, so many small pages can exceed kMaxPixels together.
std::optional<std::vector<QImage>> DecodeTiff(const Bytes& bytes) {
  TiffMemory m;
  m.source = &bytes;
  // The m in the mode turns off memory mapping.
  auto tif = OpenTiff(m, "rm");
  if (!tif) return std::nullopt;
  std::vector<QImage> pages;
  int64_t budget = kMaxPixels;
  do {
    uint32_t w = 0, h = 0;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h))
      return std::nullopt;
    budget -= int64_t{w} * h;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || budget < 0) return std::nullopt;
    uint16_t extra = 0;
    uint16_t* kinds = nullptr;
    // The presence of extra samples decides the output format of the page further down.
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &extra, &kinds);
    char message[1024];
    // Refuses layouts the RGBA reader cannot handle; the message buffer is filled but not used.
    if (!TIFFRGBAImageOK(tif.get(), message)) return std::nullopt;
    QImage page(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
    if (page.isNull()) return std::nullopt;
    std::vector<uint32_t> raster(size_t{w} * h);
    // ORIENTATION_TOPLEFT puts the image's top row first in the raster, matching the order of
    // QImage scan lines.
    if (!TIFFReadRGBAImageOriented(tif.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) return std::nullopt;
    for (uint32_t y = 0; y < h; ++y) {
      auto* dst = reinterpret_cast<uint32_t*>(page.scanLine(static_cast<int>(y)));
      const uint32_t* src = raster.data() + size_t{y} * w;
      for (uint32_t x = 0; x < w; ++x)
        dst[x] = qRgba(TIFFGetR(src[x]), TIFFGetG(src[x]), TIFFGetB(src[x]), TIFFGetA(src[x]));
    }
    // Pages with extra samples become straight ARGB32; the rest become RGB32 and drop alpha.
    pages.push_back(page.convertToFormat(extra > 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32));
  } while (TIFFReadDirectory(tif.get()));
  if (pages.empty()) return std::nullopt;
  return pages;
}

// Queues a converted page; nothing is written until Finish. Depths 1, 4 and 8 need a mono or
// Indexed8 image with 1 to 2^depth colours. For example, a 20-colour image fails at depth 4 (limit
// 16) but passes at 8. Any other depth, or a null image, returns false and queues nothing.
bool TiffWriter::AddPage(const QImage& image, int32_t depth) {
  if (image.isNull()) return false;
  QImage page;
  switch (depth) {
    case 1:
    case 4:
    case 8:
      if ((image.format() != QImage::Format_Mono && image.format() != QImage::Format_Indexed8) ||
          image.colorCount() < 1 || image.colorCount() > (1 << depth))
        return false;
      // Indexed8 keeps one index per byte, and Finish packs these indices down to the depth.
      page = image.convertToFormat(QImage::Format_Indexed8, image.colorTable());
      break;
    case 24: page = image.convertToFormat(QImage::Format_RGB888); break;
    // RGBA8888 holds straight alpha, which matches the unassociated alpha declared in Finish.
    case 32: page = image.convertToFormat(QImage::Format_RGBA8888); break;
    default: return false;
  }
  if (page.isNull()) return false;
  m_queued.push_back({std::move(page), depth});
  ++m_pages;
  return true;
}

// Writes all queued pages into one file in memory. Returns nullopt when nothing is queued or when
// libtiff fails.
std::optional<Bytes> TiffWriter::Finish() {
  if (m_queued.empty()) return std::nullopt;
  TiffMemory m;
  {
    auto tif = OpenTiff(m, "w");
    if (!tif) return std::nullopt;
    TIFF* t = tif.get();
    const bool many = m_queued.size() > 1;
    for (size_t n = 0; n < m_queued.size(); ++n) {
      const QImage& img = m_queued[n].image;
      const int depth = m_queued[n].depth;
      const uint32_t w = static_cast<uint32_t>(img.width()), h = static_cast<uint32_t>(img.height());
      TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
      TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
      TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
      TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
      TIFFSetField(t, TIFFTAG_COMPRESSION, m_lzw ? COMPRESSION_LZW : COMPRESSION_NONE);
      TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
      // Page tags are written only for a multi-page file, numbering pages from 0 together with the
      // total.
      if (many) {
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(t, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(n), static_cast<uint16_t>(m_queued.size()));
      }
      std::vector<uint8_t> row;
      if (depth <= 8) {
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, depth);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        // The colour map always has 2^depth 16-bit entries. Multiplying by 257 spreads 0..255 over
        // the full range (255 * 257 = 65535). Entries beyond the image's table stay black.
        const size_t entries = size_t{1} << depth;
        std::vector<uint16_t> r(entries, 0), g(entries, 0), b(entries, 0);
        const QList<QRgb> table = img.colorTable();
        for (qsizetype i = 0; i < table.size() && static_cast<size_t>(i) < entries; ++i) {
          r[i] = static_cast<uint16_t>(qRed(table[i]) * 257);
          g[i] = static_cast<uint16_t>(qGreen(table[i]) * 257);
          b[i] = static_cast<uint16_t>(qBlue(table[i]) * 257);
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
        // Rows are rounded up to whole bytes; for example, 10 pixels at depth 1 take 2 bytes.
        row.assign((size_t{w} * depth + 7) / 8, 0);
        for (uint32_t y = 0; y < h; ++y) {
          std::fill(row.begin(), row.end(), 0);
          const uchar* src = img.constScanLine(static_cast<int>(y));
          for (uint32_t x = 0; x < w; ++x) {
            const size_t bit = size_t{x} * depth;
            // Packs indices starting from the most significant bit. At depth 4, pixel 3 starts at
            // bit 12, in byte 1, with shift 8 - 4 - 4 = 0, so it fills the low nibble.
            row[bit / 8] |= static_cast<uint8_t>(src[x] << (8 - depth - bit % 8));
          }
          if (TIFFWriteScanline(t, row.data(), y, 0) < 0) return std::nullopt;
        }
      } else {
        const int spp = depth == 32 ? 4 : 3;
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        if (spp == 4) {
          const uint16_t kind = EXTRASAMPLE_UNASSALPHA;
          TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &kind);
        }
        row.resize(size_t{w} * spp);
        for (uint32_t y = 0; y < h; ++y) {
          // Copies exactly width × samples bytes, leaving out any padding at the end of Qt's scan
          // lines.
          std::memcpy(row.data(), img.constScanLine(static_cast<int>(y)), row.size());
          if (TIFFWriteScanline(t, row.data(), y, 0) < 0) return std::nullopt;
        }
      }
      // Each directory written completes one page, and the next page starts a new directory.
      if (!TIFFWriteDirectory(t)) return std::nullopt;
    }
  }
  return std::move(m.data);
}

// ---------------------------------------------------------------------------------------------
// Metafiles

namespace {

// The EMF records must chain exactly to an end-of-file record inside the file; libemf2svg walks
// them without checking.
bool EmfRecordsSound(const Bytes& b) {
  // Each record needs a size of at least 8, a multiple of 4, that lies inside the file. The first
  // record must be the header (type 1, at least 88 bytes). Type 14 succeeds; running out of bytes
  // first fails.
  size_t at = 0;
  bool first = true;
  while (at + 8 <= b.size()) {
    const uint32_t type = Le32(b, at), size = Le32(b, at + 4);
    if (size < 8 || size % 4 != 0 || size > b.size() - at) return false;
    if (first && (type != 1 || size < 88)) return false;
    first = false;
    if (type == 14) return true;
    at += size;
  }
  return false;
}

// WMF records: sizes in 16-bit words, ending with the record of function 0.
bool WmfRecordsSound(const Bytes& b, size_t start) {
  // The header must be 18 bytes and say 9 words. For a placeable file the caller passes 22, so the
  // walk starts after that header.
  if (start + 18 > b.size()) return false;
  const uint16_t headerWords = Le16(b, start + 2);
  if (headerWords != 9) return false;
  size_t at = start + 18;
  while (at + 6 <= b.size()) {
    const uint64_t words = Le32(b, at);
    const uint16_t function = Le16(b, at + 4);
    // Each record size is a 32-bit word count of at least 3, read into 64 bits so words * 2 cannot
    // overflow.
    if (words < 3 || words * 2 > b.size() - at) return false;
    if (function == 0) return true;
    at += words * 2;
  }
  return false;
}

// The converter works on a private copy. Its output buffer is released with std::free whether or
// not it succeeded.
std::optional<QByteArray> EmfToSvg(const Bytes& b) {
  if (!EmfRecordsSound(b)) return std::nullopt;
  generatorOptions opts{};
  char ns[] = "";
  opts.nameSpace = ns;
  opts.verbose = false;
  opts.emfplus = true;
  opts.svgDelimiter = true;
  char* out = nullptr;
  size_t len = 0;
  std::vector<char> copy(b.begin(), b.end());
  // The converter reports its own complaints on standard error; those stay with it.
  const int ok = emf2svg(copy.data(), copy.size(), &out, &len, &opts);
  std::optional<QByteArray> svg;
  if (ok && out && len > 0) svg = QByteArray(out, static_cast<qsizetype>(len));
  std::free(out);
  return svg;
}

// Plays the metafile through libwmf's SVG device into a memory stream, with errors and non-fatal
// complaints turned off by the flags. wmf_scan finds the drawn bounds, and the display size comes
// from those bounds at 96 dpi.
std::optional<QByteArray> WmfToSvg(const Bytes& b) {
  if (!WmfRecordsSound(b, IsPlaceableWmf(b) ? 22 : 0)) return std::nullopt;
  wmfAPI* api = nullptr;
  wmfAPI_Options options{};
  options.function = wmf_svg_function;
  const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
    if (api) wmf_api_destroy(api);
    return std::nullopt;
  }
  std::vector<unsigned char> copy(b.begin(), b.end());
  std::optional<QByteArray> svg;
  wmfD_Rect bbox{};
  wmf_svg_t* dev = WMF_SVG_GetData(api);
  if (wmf_mem_open(api, copy.data(), static_cast<long>(copy.size())) == wmf_E_None &&
      wmf_scan(api, 0, &bbox) == wmf_E_None) {
    unsigned int w = 0, h = 0;
    // The whole picture as its placeable header frames it (in points), not only what is drawn.
    if (IsPlaceableWmf(b) && Le16(b, 14) != 0) {
      // Header bounds are signed and given in units, with the value at offset 14 making an inch.
      // For example, with 1440 units per inch, a right edge of 2880 becomes 144 points.
      const float toPoints = 72.0f / Le16(b, 14);
      bbox.TL.x = static_cast<int16_t>(Le16(b, 6)) * toPoints;
      bbox.TL.y = static_cast<int16_t>(Le16(b, 8)) * toPoints;
      bbox.BR.x = static_cast<int16_t>(Le16(b, 10)) * toPoints;
      bbox.BR.y = static_cast<int16_t>(Le16(b, 12)) * toPoints;
    }
    dev->bbox = bbox;
    if (wmf_display_size(api, &w, &h, 96, 96) == wmf_E_None && w > 0 && h > 0) {
      dev->width = w;
      dev->height = h;
      dev->out = wmf_stream_create(api, nullptr);
      if (dev->out && wmf_play(api, 0, &bbox) == wmf_E_None) {
        char* text = nullptr;
        unsigned long length = 0;
        wmf_stream_destroy(api, dev->out, &text, &length);
        dev->out = nullptr;
        if (text && length > 0) svg = QByteArray(text, static_cast<qsizetype>(length));
        if (text) wmf_free(api, text);
      }
    }
  }
  // Reached only when playing failed after the stream was made; the partial text is discarded.
  if (dev->out) {
    char* text = nullptr;
    unsigned long length = 0;
    wmf_stream_destroy(api, dev->out, &text, &length);
    if (text) wmf_free(api, text);
  }
  wmf_api_destroy(api);
  return svg;
}

}  // namespace

// Returns the size in hundredths of a millimetre, read from the header. A plain WMF carries no
// size, so it gives false.
bool MetafileSizeHM(const Bytes& b, int32_t& widthHM, int32_t& heightHM) {
  int64_t w = 0, h = 0;
  if (IsEmf(b)) {
    // rclFrame in 0.01 mm, inclusive.
    w = int64_t{LeI32(b, 32)} - LeI32(b, 24);
    h = int64_t{LeI32(b, 36)} - LeI32(b, 28);
  } else if (IsPlaceableWmf(b)) {
    const int64_t inch = Le16(b, 14);
    if (inch == 0) return false;
    // 2540 hundredths of a millimetre make an inch. For example, a width of 2880 at 1440 units per
    // inch gives 5080.
    w = (int64_t{static_cast<int16_t>(Le16(b, 10))} - static_cast<int16_t>(Le16(b, 6))) * 2540 / inch;
    h = (int64_t{static_cast<int16_t>(Le16(b, 12))} - static_cast<int16_t>(Le16(b, 8))) * 2540 / inch;
  } else {
    return false;
  }
  // A reversed frame counts by its magnitude; a zero size, or one beyond int32, gives false.
  if (w < 0) w = -w;
  if (h < 0) h = -h;
  if (w < 1 || h < 1 || w > std::numeric_limits<int32_t>::max() || h > std::numeric_limits<int32_t>::max())
    return false;
  widthHM = static_cast<int32_t>(w);
  heightHM = static_cast<int32_t>(h);
  return true;
}

// Size limits are checked before any conversion. The SVG is rendered into the whole width × height
// rectangle of a transparent image and returned as straight ARGB32.
std::optional<QImage> RasterizeMetafile(const Bytes& bytes, int32_t width, int32_t height) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || int64_t{width} * height > kMaxPixels)
    return std::nullopt;
  std::optional<QByteArray> svg;
  if (IsEmf(bytes)) svg = EmfToSvg(bytes);
  else if (IsPlaceableWmf(bytes) || IsPlainWmf(bytes)) svg = WmfToSvg(bytes);
  if (!svg) return std::nullopt;
  QSvgRenderer renderer(*svg);
  if (!renderer.isValid()) return std::nullopt;
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::nullopt;
  image.fill(Qt::transparent);
  {
    // The painter is scoped so that it ends before the image is converted.
    QPainter p(&image);
    renderer.render(&p, QRectF(0, 0, width, height));
  }
  return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace imagecodec
