// Loads arbitrary bytes as an image file. A load that fails keeps the image loaded before it; one
// that succeeds gives an image of a sane size whose frames can all be shown and saved again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QGuiApplication>
#include <QImage>

#include "drawing/ImageCodecs.h"
#include "drawing/cGDIpImage.h"
#include "drawing/cGDIpMultiImage.h"
#include "drawing/cGDIpToken.h"

namespace {

std::shared_ptr<cGDIpToken> Token() {
  static std::shared_ptr<cGDIpToken> token = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz-image-stream";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    return ProgramGdipToken();
  }();
  return token;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto token = Token();
  cGDIpImage image;
  QImage base(2, 3, QImage::Format_ARGB32);
  base.fill(0xFF123456u);
  if (!image.LoadPicture_DIBhandle(base, token)) std::abort();

  const std::vector<uint8_t> bytes(data, data + size);
  if (!image.LoadPicture_Stream(bytes, token)) {
    if (image.Width() != 2 || image.Height() != 3 || image.ImageType() != 1 || image.GetPixel(1, 2) != 0xFF123456u)
      std::abort();
    return 0;
  }
  auto checkSize = [&image] {
    if (image.Handle() == 0 || image.Width() < 1 || image.Height() < 1 || image.Width() > imagecodec::kMaxSide ||
        image.Height() > imagecodec::kMaxSide)
      std::abort();
    (void)image.GetPixel(image.Width() - 1, image.Height() - 1);
  };
  checkSize();
  auto list = image.MultiImageInfo();
  for (int32_t i = 1; i < list->Count() && i < 16; ++i) {
    list->MoveNext();
    checkSize();
  }
  image.SetMirrored(2);
  checkSize();
  // Bitmaps, GIF, JPEG, metafiles, PNG and TIFF can be saved as they came: their bytes kept, or
  // a new encoding. (Exif pictures, and icons that Qt's reader took, have no original format.)
  std::vector<uint8_t> out;
  const int32_t kind = image.ImageType();
  const bool kept = kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 7 || kind == 8;
  if (!image.SaveAsOriginalFormat(out) && kept) std::abort();
  if (!image.SaveAsPNG(out)) std::abort();
  return 0;
}
