// Saving and cloning the image class: encodings read back by Python's imaging library, the
// bytes as loaded, multi-page TIFF files, and copies drawn with attributes and rotation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "drawing/cGDIpImage.h"
#include "drawing/cGDIpMultiImage.h"
#include "tests/drawing/DrawingTestApp.h"
#include "tests/drawing/ImageFiles.h"

namespace {

using imgfiles::Bytes;

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

// The first value of the first quantisation table of a JPEG: the luminance DC step.
int FirstQuantStep(const Bytes& jpeg) {
  for (size_t at = 2; at + 5 < jpeg.size();) {
    if (jpeg[at] != 0xFF) return -1;
    const int marker = jpeg[at + 1];
    const size_t len = (jpeg[at + 2] << 8) | jpeg[at + 3];
    if (marker == 0xDB) return (jpeg[at + 4] >> 4) ? ((jpeg[at + 5] << 8) | jpeg[at + 6]) : jpeg[at + 5];
    at += 2 + len;
  }
  return -1;
}

// The step libjpeg's quality scaling gives the base luminance DC step 16.
int ExpectedStep(int quality) {
  const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
  const int v = (16 * scale + 50) / 100;
  return v < 1 ? 1 : (v > 255 ? 255 : v);
}

struct Loaded {
  explicit Loaded(const QImage& img) { EXPECT_TRUE(image.LoadPicture_Stream(imgfiles::QtEncode(img, "png"), token)); }
  std::shared_ptr<cGDIpToken> token = TestToken();
  cGDIpImage image;
};

// Red on the left half, blue on the right.
QImage Halves(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, x < w / 2 ? kRed : kBlue);
  return img;
}

TEST(GdipImageSave, JpegQualityIsHeldToTenThroughHundred) {
  Loaded l(Halves(16, 16));
  struct Case {
    int asked, used;
  };
  for (const Case c : {Case{5, 10}, Case{150, 100}, Case{70, 70}, Case{40, 40}}) {
    SCOPED_TRACE(c.asked);
    Bytes jpeg;
    ASSERT_TRUE(l.image.SaveAsJPG(jpeg, c.asked));
    EXPECT_EQ(FirstQuantStep(jpeg), ExpectedStep(c.used));
  }
  Bytes jpeg;
  ASSERT_TRUE(l.image.SaveAsJPG(jpeg));
  EXPECT_EQ(FirstQuantStep(jpeg), ExpectedStep(70));
  EXPECT_EQ(imgfiles::Pil(jpeg, "print(im.format, im.size)", "jpg"), "JPEG (16, 16)");

  // A JPEG saved as it came is encoded again at quality 100.
  cGDIpImage fromJpeg;
  ASSERT_TRUE(fromJpeg.LoadPicture_Stream(jpeg, l.token));
  ASSERT_EQ(fromJpeg.ImageType(), 3);
  Bytes again;
  ASSERT_TRUE(fromJpeg.SaveAsOriginalFormat(again));
  EXPECT_EQ(FirstQuantStep(again), 1);
}

TEST(GdipImageSave, PngAndBmpOfAMirroredImage) {
  Loaded l(Halves(4, 2));
  l.image.SetMirrored(2);
  ASSERT_EQ(l.image.GetPixel(0, 0), kBlue);
  Bytes png;
  ASSERT_TRUE(l.image.SaveAsPNG(png, false));
  EXPECT_EQ(imgfiles::Pil(png, "print(im.size, im.convert('RGBA').getpixel((0, 0)))", "png"), "(4, 2) (255, 0, 0, 255)");
  EXPECT_EQ(l.image.GetPixel(0, 0), kBlue);  // still mirrored
  EXPECT_EQ(l.image.Mirrored(), 2);
  ASSERT_TRUE(l.image.SaveAsPNG(png, true));
  EXPECT_EQ(imgfiles::Pil(png, "print(im.convert('RGBA').getpixel((0, 0)))", "png"), "(0, 0, 255, 255)");

  Bytes bmp;
  ASSERT_TRUE(l.image.SaveAsBMP(bmp));
  EXPECT_EQ(imgfiles::Pil(bmp, "print(im.format, im.size, im.convert('RGB').getpixel((3, 1)))", "bmp"),
            "BMP (4, 2) (0, 0, 255)");
  // A BMP with alpha keeps it through a load of its own bytes.
  QImage half = Halves(2, 2);
  half.setPixel(0, 0, 0x80FF0000u);
  Loaded a(half);
  ASSERT_TRUE(a.image.SaveAsBMP(bmp));
  cGDIpImage back;
  ASSERT_TRUE(back.LoadPicture_Stream(bmp, a.token));
  EXPECT_EQ(back.ColorFormat(), cGDIpImage::PixelFormat32bppARGB);
  EXPECT_EQ(back.GetPixel(0, 0), 0x80FF0000u);
  EXPECT_EQ(back.GetPixel(1, 1), kBlue);
}

TEST(GdipImageSave, SavesFailWithoutAnImage) {
  cGDIpImage empty;
  Bytes out{1, 2, 3};
  EXPECT_FALSE(empty.SaveAsBMP(out));
  EXPECT_FALSE(empty.SaveAsPNG(out));
  EXPECT_FALSE(empty.SaveAsJPG(out));
  EXPECT_FALSE(empty.SaveAsTIFF(out));
  EXPECT_FALSE(empty.SaveAsOriginalFormat(out));
  EXPECT_EQ(out, (Bytes{1, 2, 3}));  // untouched
}

TEST(GdipImageSave, TiffPagesFromAList) {
  auto token = TestToken();
  auto first = std::make_shared<cGDIpImage>(), empty = std::make_shared<cGDIpImage>(),
       second = std::make_shared<cGDIpImage>();
  ASSERT_TRUE(first->LoadPicture_Stream(imgfiles::QtEncode(Halves(4, 2), "png"), token));
  QImage blue(3, 5, QImage::Format_RGB32);
  blue.fill(kBlue);
  ASSERT_TRUE(second->LoadPicture_Stream(imgfiles::QtEncode(blue, "png"), token));
  second->SetMirrored(3);  // saved unmirrored: the same picture
  first->SetMirrored(2);

  Bytes tiff;
  const std::vector<std::shared_ptr<cGDIpImage>> withEmpty{first, empty, nullptr};
  ASSERT_TRUE(first->SaveAsTIFF(tiff, &withEmpty));
  EXPECT_EQ(imgfiles::Pil(tiff, "print(im.n_frames, im.size, im.mode, im.info.get('compression'), im.getpixel((0, 0)))", "tif"),
            "1 (4, 2) RGBA tiff_lzw (255, 0, 0, 255)");
  EXPECT_EQ(first->GetPixel(0, 0), kBlue);  // the image stays mirrored

  const std::vector<std::shared_ptr<cGDIpImage>> both{first, second};
  ASSERT_TRUE(first->SaveAsTIFF(tiff, &both, false));
  EXPECT_EQ(imgfiles::Pil(tiff,
                          "out = []\n"
                          "for i in range(im.n_frames):\n"
                          "    im.seek(i)\n"
                          "    out.append('%s %s %s %s' % (im.size, im.mode, im.info.get('compression'), im.getpixel((0, 0))))\n"
                          "print('; '.join(out))",
                          "tif"),
            "(4, 2) RGBA raw (255, 0, 0, 255); (3, 5) RGB raw (0, 0, 255)");
  // Read back through the image class too: two pages.
  cGDIpImage back;
  ASSERT_TRUE(back.LoadPicture_Stream(tiff, token));
  EXPECT_EQ(back.MultiImageInfo()->Count(), 2);

  Bytes untouched{9};
  EXPECT_FALSE(first->SaveAsTIFF(untouched, &both, true, 0, false, 1));  // a list based at 1
  const std::vector<std::shared_ptr<cGDIpImage>> none{empty, nullptr};
  EXPECT_FALSE(first->SaveAsTIFF(untouched, &none));
  EXPECT_EQ(untouched, Bytes{9});

  // As displayed: without attributes the mirrored pixels are written.
  ASSERT_TRUE(first->SaveAsTIFF(tiff, nullptr, true, 0, true));
  EXPECT_EQ(imgfiles::Pil(tiff, "print(im.getpixel((0, 0)))", "tif"), "(0, 0, 255, 255)");
}

TEST(GdipImageSave, TiffDepthFollowsThePageFormat) {
  auto token = TestToken();
  QImage mono(8, 2, QImage::Format_Mono);
  mono.setColorTable({0xFF000000u, 0xFFFFFFFFu});
  mono.fill(1);
  mono.setPixel(0, 0, 0);
  cGDIpImage image;
  ASSERT_TRUE(image.LoadPicture_DIBhandle(mono, token));
  ASSERT_EQ(image.ColorFormat(), cGDIpImage::PixelFormat1bppIndexed);
  Bytes tiff;
  ASSERT_TRUE(image.SaveAsTIFF(tiff));
  EXPECT_EQ(imgfiles::Pil(tiff, "print(im.mode, im.convert('RGB').getpixel((0, 0)), im.convert('RGB').getpixel((1, 0)))", "tif"),
            "P (0, 0, 0) (255, 255, 255)");
  ASSERT_TRUE(image.SaveAsTIFF(tiff, nullptr, true, 1));
  EXPECT_EQ(imgfiles::Pil(tiff, "print(im.mode, im.getpixel((1, 1)))", "tif"), "RGB (255, 255, 255)");
  ASSERT_TRUE(image.SaveAsTIFF(tiff, nullptr, true, 5));
  EXPECT_EQ(imgfiles::Pil(tiff, "print(im.mode)", "tif"), "RGBA");

  QImage opaque(2, 2, QImage::Format_RGB32);
  opaque.fill(kRed);
  ASSERT_TRUE(image.LoadPicture_DIBhandle(opaque, token));
  ASSERT_TRUE(image.SaveAsTIFF(tiff));
  EXPECT_EQ(imgfiles::Pil(tiff, "print(im.mode, im.getpixel((1, 1)))", "tif"), "RGB (255, 0, 0)");
  // Saved as it came: a single converted page is encoded again.
  cGDIpImage page;
  ASSERT_TRUE(page.LoadPicture_Stream(tiff, token));
  Bytes again;
  ASSERT_TRUE(page.SaveAsOriginalFormat(again));
  EXPECT_EQ(imgfiles::Pil(again, "print(im.format, im.size)", "tif"), "TIFF (2, 2)");
}

TEST(GdipImageSave, TurnedClonesAreCroppedToWhatWasDrawn) {
  QImage square(100, 100, QImage::Format_RGB32), wide(100, 50, QImage::Format_RGB32);
  square.fill(kRed);
  wide.fill(kBlue);
  struct Case {
    const char* name;
    QImage source;
    float rotation;
    int minW, maxW, minH, maxH;
  };
  // 100 x 100 at 45 degrees fills its 141 x 141 square to the edges; 100 x 50 at 90 degrees is
  // drawn 50 wide and 100 high in a 112 square; at 45 degrees it spans 150 / sqrt(2) = 106.
  const Case cases[] = {{"square at 45", square, 45, 141, 141, 141, 141},
                        {"wide at 90", wide, 90, 50, 51, 100, 101},
                        {"wide at -315", wide, -315, 105, 108, 105, 108}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l(c.source);
    l.image.SetRotation(c.rotation);
    cGDIpImage copy;
    ASSERT_TRUE(l.image.CloneImage(&copy, 0, 0, true));
    EXPECT_GE(copy.Width(), c.minW);
    EXPECT_LE(copy.Width(), c.maxW);
    EXPECT_GE(copy.Height(), c.minH);
    EXPECT_LE(copy.Height(), c.maxH);
    EXPECT_EQ(copy.GetPixel(copy.Width() / 2, copy.Height() / 2), c.source.pixel(0, 0));
    EXPECT_EQ(copy.Rotation(), 0);
  }
  // Nothing drawn (fully transparent) gives no copy, and the destination keeps its image.
  Loaded l(square);
  l.image.SetRotation(45);
  l.image.SetGlobalTransparencyPct(100);
  Loaded other(wide);
  EXPECT_FALSE(l.image.CloneImage(&other.image, 0, 0, true));
  EXPECT_EQ(other.image.Width(), 100);
  EXPECT_EQ(other.image.Height(), 50);
}

TEST(GdipImageSave, ClonesCarryTheSourceBytesOrADrawnCopy) {
  auto token = TestToken();
  // A GIF copies with every frame.
  std::vector<imgfiles::GifFrameLayout> frames(3);
  for (auto& f : frames) {
    f.w = 2;
    f.h = 2;
    f.pixels = {0, 1, 1, 0};
  }
  cGDIpImage gif;
  ASSERT_TRUE(gif.LoadPicture_Stream(imgfiles::Gif(2, 2, {0xFF0000, 0x0000FF}, frames, std::nullopt), token));
  cGDIpImage copy;
  ASSERT_TRUE(gif.CloneImage(&copy));
  EXPECT_EQ(copy.ImageType(), 2);
  EXPECT_EQ(copy.MultiImageInfo()->Count(), 3);

  // Onto itself with nothing to apply: attributes reset and frame 0 shown.
  gif.MultiImageInfo()->SetIndex(2);
  gif.SetGlobalLightnessPct(20);
  gif.SetRotation(30);
  ASSERT_TRUE(gif.CloneImage(&gif));
  EXPECT_EQ(gif.GlobalLightnessPct(), 0);
  EXPECT_EQ(gif.Rotation(), 0);
  EXPECT_EQ(gif.ImageAttributesHandle(), 0);
  EXPECT_EQ(gif.MultiImageInfo()->Index(), 0);

  // A mirrored PNG copies as a new PNG of the unmirrored picture, without its attributes.
  Loaded png(Halves(4, 2));
  png.image.SetMirrored(2);
  png.image.SetGrayScale(2);
  ASSERT_TRUE(png.image.CloneImage(&copy));
  EXPECT_EQ(copy.ImageType(), 7);
  EXPECT_EQ(copy.Mirrored(), 0);
  EXPECT_EQ(copy.GrayScale(), 0);
  EXPECT_EQ(copy.GetPixel(0, 0), kRed);
  EXPECT_EQ(copy.MultiImageInfo()->Count(), 0);

  // A size of its own draws a copy; with the attributes the gray scale is in the pixels.
  ASSERT_TRUE(png.image.CloneImage(&copy, 8, 6));
  EXPECT_EQ(copy.Width(), 8);
  EXPECT_EQ(copy.Height(), 6);
  EXPECT_EQ(copy.ImageType(), 1);
  EXPECT_EQ(copy.GetPixel(0, 0), kRed);  // unmirrored
  ASSERT_TRUE(png.image.CloneImage(&copy, 0, 0, true));
  const uint32_t gray = copy.GetPixel(0, 0);  // blue, mirrored, through the 0.299 / 0.587 / 0.114 weights
  EXPECT_NEAR(qRed(gray), 0.114 * 255, 2);
  EXPECT_EQ(qRed(gray), qGreen(gray));
  EXPECT_EQ(qGreen(gray), qBlue(gray));
  EXPECT_FALSE(png.image.CloneImage(nullptr));
}

TEST(GdipImageSave, EncodersAreFoundByExactMimeTypeFromTheLast) {
  struct Case {
    const char* mime;
    int32_t position;
    const char* clsid;
  };
  const Case cases[] = {{"image/bmp", 1, "{557CF400-1A04-11D3-9A73-0000F81EF32E}"},
                        {"image/jpeg", 2, "{557CF401-1A04-11D3-9A73-0000F81EF32E}"},
                        {"image/tiff", 3, "{557CF405-1A04-11D3-9A73-0000F81EF32E}"},
                        {"image/png", 4, "{557CF406-1A04-11D3-9A73-0000F81EF32E}"},
                        {"image/gif", 0, "kept"},
                        {"IMAGE/PNG", 0, "kept"},
                        {"image/pn", 0, "kept"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mime);
    std::string clsid = "kept";
    EXPECT_EQ(cGDIpImage::FindEncoderClsid(c.mime, clsid), c.position);
    EXPECT_EQ(clsid, c.clsid);
  }
}

}  // namespace
