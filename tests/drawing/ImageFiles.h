#pragma once

// Small image files built for the image tests: icons, cursors and bitmaps byte by byte, GIF
// through giflib's writer, TIFF through libtiff's, PNG and JPEG through Qt's, EMF and WMF by
// hand; and a reader of written files through Python's imaging library, which shares no code
// with the image class.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <gif_lib.h>
#include <tiffio.h>

namespace imgfiles {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t Get32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// A 40-byte bitmap information header.
inline void PutInfoHeader(Bytes& b, int32_t w, int32_t h, int bits, uint32_t colorsUsed = 0, uint32_t headerSize = 40) {
  Put32(b, headerSize);
  Put32(b, static_cast<uint32_t>(w));
  Put32(b, static_cast<uint32_t>(h));
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(bits));
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, colorsUsed);
  Put32(b, 0);
}

inline uint32_t Stride(int bits, int w) { return static_cast<uint32_t>(((bits * w + 31) & ~31) / 8); }

// An icon entry's DIB: header (height doubled), colour table, colour rows and mask rows, both
// bottom-up. value(x, y) is the index or the packed blue-green-red(-alpha) value of a pixel;
// masked(x, y) sets its mask bit.
struct DibLayout {
  int bits = 8, w = 2, h = 2;
  std::vector<uint32_t> table;  // 0xAARRGGBB as stored (blue first)
  std::function<uint32_t(int, int)> value = [](int, int) { return 0u; };
  std::function<bool(int, int)> masked = [](int, int) { return false; };
  uint32_t colorsUsed = 0;
  bool omitMask = false;
};
inline Bytes Dib(const DibLayout& s) {
  Bytes b;
  PutInfoHeader(b, s.w, s.h * 2, s.bits, s.colorsUsed);
  for (uint32_t c : s.table) Put32(b, c);
  const uint32_t stride = Stride(s.bits, s.w);
  for (int r = 0; r < s.h; ++r) {
    const int y = s.h - 1 - r;
    Bytes row(stride, 0);
    for (int x = 0; x < s.w; ++x) {
      const uint32_t v = s.value(x, y);
      if (s.bits <= 8) {
        const int bit = x * s.bits;
        row[bit / 8] |= static_cast<uint8_t>(v << (8 - s.bits - bit % 8));
      } else {
        for (int i = 0; i < s.bits / 8; ++i) row[x * (s.bits / 8) + i] = static_cast<uint8_t>(v >> (8 * i));
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  if (s.bits < 32 && !s.omitMask) {
    const uint32_t ms = Stride(1, s.w);
    for (int r = 0; r < s.h; ++r) {
      const int y = s.h - 1 - r;
      Bytes row(ms, 0);
      for (int x = 0; x < s.w; ++x)
        if (s.masked(x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      b.insert(b.end(), row.begin(), row.end());
    }
  }
  return b;
}

// An icon (type 1) or cursor (type 2) file of the entries' data.
inline Bytes IconFile(const std::vector<Bytes>& entries, uint16_t type = 1) {
  Bytes b;
  Put16(b, 0);
  Put16(b, type);
  Put16(b, static_cast<uint32_t>(entries.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
  for (const Bytes& e : entries) {
    b.insert(b.end(), {0, 0, 0, 0});
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, static_cast<uint32_t>(e.size()));
    Put32(b, offset);
    offset += static_cast<uint32_t>(e.size());
  }
  for (const Bytes& e : entries) b.insert(b.end(), e.begin(), e.end());
  return b;
}

// A 32-bit BMP file of blue-green-red-alpha pixels given top-down; topDown stores a negative height.
inline Bytes Bmp32(int w, int h, const std::function<uint32_t(int, int)>& argb, bool topDown = false) {
  Bytes b;
  Put16(b, 0x4D42);
  Put32(b, static_cast<uint32_t>(54 + w * h * 4));
  Put32(b, 0);
  Put32(b, 54);
  PutInfoHeader(b, w, topDown ? -h : h, 32);
  for (int r = 0; r < h; ++r) {
    const int y = topDown ? r : h - 1 - r;
    for (int x = 0; x < w; ++x) Put32(b, argb(x, y));
  }
  return b;
}

inline Bytes QtEncode(const QImage& img, const char* format, int quality = -1) {
  QByteArray data;
  QBuffer buf(&data);
  buf.open(QIODevice::WriteOnly);
  QImageWriter w(&buf, format);
  if (quality >= 0) w.setQuality(quality);
  w.write(img);
  return Bytes(data.begin(), data.end());
}

// A JPEG whose first application segment is an Exif one.
inline Bytes WithExif(const Bytes& jpeg) {
  const uint8_t app1[] = {0xFF, 0xE1, 0x00, 0x16, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Bytes b(jpeg.begin(), jpeg.begin() + 2);
  b.insert(b.end(), std::begin(app1), std::end(app1));
  b.insert(b.end(), jpeg.begin() + 2, jpeg.end());
  return b;
}

// GIF through giflib.
struct GifFrameLayout {
  int left = 0, top = 0, w = 1, h = 1;
  std::vector<uint8_t> pixels;  // w * h palette indices
  int delay = 0;                // hundredths
  int transparent = -1;
  std::vector<uint32_t> localPalette;  // 0xRRGGBB, a power of two long
};
inline ColorMapObject* MakeMap(const std::vector<uint32_t>& rgb) {
  std::vector<GifColorType> colors(rgb.size());
  for (size_t i = 0; i < rgb.size(); ++i)
    colors[i] = {static_cast<GifByteType>(rgb[i] >> 16), static_cast<GifByteType>(rgb[i] >> 8), static_cast<GifByteType>(rgb[i])};
  return GifMakeMapObject(static_cast<int>(rgb.size()), colors.data());
}
inline int GifWrite(GifFileType* f, const GifByteType* data, int n) {
  auto* out = static_cast<Bytes*>(f->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}
inline Bytes Gif(int sw, int sh, const std::vector<uint32_t>& globalPalette, const std::vector<GifFrameLayout>& frames,
                 std::optional<uint16_t> loop) {
  Bytes out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, &GifWrite, &err);
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = MakeMap(globalPalette);
  EGifPutScreenDesc(gif, sw, sh, 8, 0, global);
  GifFreeMapObject(global);
  for (size_t i = 0; i < frames.size(); ++i) {
    const GifFrameLayout& f = frames[i];
    if (i == 0 && loop) {
      EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
      EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
      const unsigned char sub[] = {1, static_cast<unsigned char>(*loop & 0xFF), static_cast<unsigned char>(*loop >> 8)};
      EGifPutExtensionBlock(gif, 3, sub);
      EGifPutExtensionTrailer(gif);
    }
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, f.delay, f.transparent};
    GifByteType ext[4];
    const size_t len = EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext);
    ColorMapObject* local = f.localPalette.empty() ? nullptr : MakeMap(f.localPalette);
    EGifPutImageDesc(gif, f.left, f.top, f.w, f.h, false, local);
    if (local) GifFreeMapObject(local);
    std::vector<GifPixelType> row(static_cast<size_t>(f.w));
    for (int y = 0; y < f.h; ++y) {
      std::memcpy(row.data(), f.pixels.data() + static_cast<size_t>(y) * f.w, row.size());
      EGifPutLine(gif, row.data(), f.w);
    }
  }
  EGifCloseFile(gif, &err);
  return out;
}

inline std::filesystem::path TempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("torvan-img-" + std::to_string(::getpid()) + "-" + name);
}

inline Bytes ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
inline void WriteFile(const std::filesystem::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// TIFF pages of 8-bit RGB(A) through libtiff.
inline Bytes Tiff(const std::vector<QImage>& pages, bool alpha = false) {
  const auto path = TempPath("in.tif");
  TIFF* t = TIFFOpen(path.c_str(), "w");
  for (const QImage& page : pages) {
    const QImage img = page.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int spp = alpha ? 4 : 3;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, img.width());
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, img.height());
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, img.height());
    if (alpha) {
      const uint16_t kind = EXTRASAMPLE_UNASSALPHA;
      TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    for (int y = 0; y < img.height(); ++y)
      TIFFWriteScanline(t, const_cast<uchar*>(img.constScanLine(y)), static_cast<uint32_t>(y), 0);
    TIFFWriteDirectory(t);
    (void)spp;
  }
  TIFFClose(t);
  Bytes b = ReadFile(path);
  std::filesystem::remove(path);
  return b;
}

// An EMF of 40 x 30 pixels (1058 x 794 in 0.01 mm) with a red rectangle from (10, 10) to (30, 20).
inline Bytes Emf() {
  Bytes b;
  Put32(b, 1);
  Put32(b, 88);
  for (int32_t v : {0, 0, 39, 29}) Put32(b, static_cast<uint32_t>(v));     // bounds, pixels
  for (int32_t v : {0, 0, 1058, 794}) Put32(b, static_cast<uint32_t>(v));  // frame, 0.01 mm
  Put32(b, 0x464D4520);
  Put32(b, 0x10000);
  Put32(b, 0);  // nBytes, set below
  Put32(b, 5);
  Put16(b, 2);
  Put16(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 96 * 10);  // reference device: 960 x 720 pixels on 254 x 190.5 mm, 96 dpi
  Put32(b, 720);
  Put32(b, 254);
  Put32(b, 190);
  // EMR_CREATEBRUSHINDIRECT, EMR_SELECTOBJECT, EMR_RECTANGLE, EMR_EOF
  for (uint32_t v : {39u, 24u, 1u, 0u, 0x000000FFu, 0u}) Put32(b, v);
  for (uint32_t v : {37u, 12u, 1u}) Put32(b, v);
  for (uint32_t v : {43u, 24u, 10u, 10u, 30u, 20u}) Put32(b, v);
  for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) Put32(b, v);
  Set32(b, 48, static_cast<uint32_t>(b.size()));
  return b;
}

// A placeable WMF of 40 x 30 units at 96 units per inch with the same red rectangle.
inline Bytes Wmf() {
  Bytes b;
  Put32(b, 0x9AC6CDD7u);
  Put16(b, 0);
  for (int v : {0, 0, 40, 30}) Put16(b, static_cast<uint32_t>(v));
  Put16(b, 96);
  Put32(b, 0);
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<uint16_t>(b[i] | (b[i + 1] << 8));
  Put16(b, sum);
  const size_t header = b.size();
  Put16(b, 1);
  Put16(b, 9);
  Put16(b, 0x0300);
  Put32(b, 0);  // size in words, set below
  Put16(b, 1);
  Put32(b, 7);
  Put16(b, 0);
  auto record = [&b](uint16_t function, std::initializer_list<uint16_t> params) {
    Put32(b, 3 + static_cast<uint32_t>(params.size()));
    Put16(b, function);
    for (uint16_t p : params) Put16(b, p);
  };
  record(0x020B, {0, 0});                    // SETWINDOWORG y, x
  record(0x020C, {30, 40});                  // SETWINDOWEXT y, x
  record(0x02FC, {0, 0x00FF, 0x0000, 0});    // CREATEBRUSHINDIRECT solid red
  record(0x012D, {0});                       // SELECTOBJECT
  record(0x041B, {20, 30, 10, 10});          // RECTANGLE bottom, right, top, left
  record(0x0000, {});                        // EOF
  Set32(b, header + 6, static_cast<uint32_t>((b.size() - header) / 2));
  return b;
}

// Runs a script under Debian's Python (where its imaging library is installed) with the file's
// path as sys.argv[1] and returns what it prints.
inline std::string Pil(const Bytes& file, const std::string& script, const std::string& ext) {
  const auto path = TempPath("out." + ext);
  const auto code = TempPath("check.py");
  WriteFile(path, file);
  {
    std::ofstream py(code);
    py << "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n" << script << "\n";
  }
  const std::string cmd = "/usr/bin/python3 '" + code.string() + "' '" + path.string() + "' 2>&1";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  std::filesystem::remove(path);
  std::filesystem::remove(code);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace imgfiles
