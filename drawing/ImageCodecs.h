#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QImage>

// Decoders and encoders of the image files that the image class reads and writes beside Qt's own
// readers: GIF frames through giflib, TIFF pages through libtiff, EMF and WMF drawn from the SVG
// that libemf2svg and libwmf make of them. Every decoder takes the whole file and returns nothing
// for a file it cannot read, and none of them raises.
namespace imagecodec {

// Widest and tallest image decoded, and the most pixels one file may decode to (all frames).
constexpr int32_t kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t{64} << 20;

using Bytes = std::vector<uint8_t>;

// The kind of image a file holds by its leading bytes: 1 BMP, 2 GIF, 3 JPEG, 4 WMF or EMF,
// 6 icon, 7 PNG, 8 TIFF, 9 a JPEG whose first application segment is Exif, 10 cursor, else 0.
int32_t SniffKind(const Bytes& bytes);

struct GifFrames {
  std::vector<QImage> frames;                   // each the whole logical screen, ARGB32, composed
  std::vector<uint32_t> delays;                 // per frame, hundredths of a second
  std::optional<uint16_t> loopCount;            // the NETSCAPE2.0 loop count; 0 repeats endlessly
  std::vector<std::vector<uint32_t>> palettes;  // per frame, ARGB; the transparent entry has alpha 0
  std::vector<bool> paletteAlpha;               // per frame: the palette has a transparent entry
};
std::optional<GifFrames> DecodeGif(const Bytes& bytes);

// Every page of a TIFF file, upright; RGB32 for pages without alpha, ARGB32 otherwise.
std::optional<std::vector<QImage>> DecodeTiff(const Bytes& bytes);

// A TIFF file written page by page; a page that cannot be written at its depth is refused and
// the file goes on without it.
class TiffWriter {
 public:
  explicit TiffWriter(bool lzw) : m_lzw(lzw) {}
  // depth 1, 4 or 8 needs an indexed image with at most 2^depth colours; 24 drops alpha; 32 keeps it.
  bool AddPage(const QImage& image, int32_t depth);
  int32_t Pages() const { return m_pages; }
  // The file; nothing when no page was written.
  std::optional<Bytes> Finish();

 private:
  struct Page {
    QImage image;
    int32_t depth;
  };
  bool m_lzw;
  int32_t m_pages = 0;
  std::vector<Page> m_queued;  // checked pages, written in order at Finish
};

// The size of a metafile in 0.01 mm (EMF frame, WMF placeable bounds or its played extent).
bool MetafileSizeHM(const Bytes& bytes, int32_t& widthHM, int32_t& heightHM);
// The metafile drawn into a width x height ARGB32 image on a transparent background.
std::optional<QImage> RasterizeMetafile(const Bytes& bytes, int32_t width, int32_t height);

}  // namespace imagecodec
