// The image class: display attributes, mirroring, sizes, pixel access and its drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <QImage>

#include "drawing/GdipHandles.h"
#include "drawing/cGDIpImage.h"
#include "drawing/cGDIpRenderer.h"
#include "tests/drawing/DrawingTestApp.h"

namespace {

using gdip::ImageAttributes;

// A w x h ARGB image whose every pixel tells its place: red = x, green = y, blue 7, opaque.
QImage Numbered(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgba(x, y, 7, 255));
  return img;
}

struct Loaded {
  // Each test gets a fresh token and image, 4 x 3 by default. The image is held by shared_ptr
  // because the renderer's RenderImageClassToDC takes it that way.
  Loaded(int w = 4, int h = 3) : token(TestToken()), image(std::make_shared<cGDIpImage>()) {
    EXPECT_TRUE(image->LoadPicture_DIBhandle(Numbered(w, h), token));
  }
  // Looks up the attributes object through the image's handle. Gives null both when the image has
  // no attributes object and when its attributes carry only a colour key, as in the
  // extra-transparent-colour test. Tests read it straight after the setter they check.
  const ImageAttributes::ColorMatrix* Matrix() const {
    const ImageAttributes* a = gdip::ImageAttributesOf(image->ImageAttributesHandle());
    return a && a->matrix ? &*a->matrix : nullptr;
  }
  // Declared before image, so the token is built first and destroyed after the image that
  // registered with it.
  std::shared_ptr<cGDIpToken> token;
  std::shared_ptr<cGDIpImage> image;
};

// Each grey mode writes its red, green and blue weights into all three output columns, so every
// output channel gets the same weighted sum. For mode 1 that sum is 0.333 + 0.334 + 0.333 = 1, so
// white stays white.
TEST(GdipImage, GrayScaleModesPutTheirWeightsInEveryOutputColumn) {
  struct Case {
    int mode;
    float wr, wg, wb;
  };
  const Case cases[] = {{1, 0.333f, 0.334f, 0.333f}, {2, 0.299f, 0.587f, 0.114f}, {3, 0.213f, 0.715f, 0.072f},
                        {4, 0.8f, 0.1f, 0.1f},       {5, 0.1f, 0.8f, 0.1f},       {6, 0.1f, 0.1f, 0.8f},
                        {7, 0.1f, 0.45f, 0.45f},     {8, 0.45f, 0.45f, 0.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // A fresh image per case, so one mode's matrix never carries into the next.
    Loaded l;
    l.image->SetGrayScale(c.mode);
    const auto* m = l.Matrix();
    ASSERT_NE(m, nullptr);
    // Rows are input channels and columns output channels; row 4 holds the constant offsets.
    for (int col = 0; col < 3; ++col) {
      EXPECT_FLOAT_EQ((*m)[0][col], c.wr);
      EXPECT_FLOAT_EQ((*m)[1][col], c.wg);
      EXPECT_FLOAT_EQ((*m)[2][col], c.wb);
      EXPECT_FLOAT_EQ((*m)[4][col], 0);  // no lightness row
    }
    // Alpha and the homogeneous corner pass through unchanged.
    EXPECT_FLOAT_EQ((*m)[3][3], 1);
    EXPECT_FLOAT_EQ((*m)[4][4], 1);
  }
}

TEST(GdipImage, LightnessAloneGivesIdentityDiagonalAndHalfOffset) {
  Loaded l;
  l.image->SetGlobalLightnessPct(50);
  const auto* m = l.Matrix();
  ASSERT_NE(m, nullptr);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) {
      // The identity, plus 0.5 in row 4 for the three colour columns only; the alpha column gets
      // no offset.
      const float expected = r == c ? 1.0f : (r == 4 && c < 3 ? 0.5f : 0.0f);
      EXPECT_FLOAT_EQ((*m)[r][c], expected) << r << "," << c;
    }
  // Drawn: red 0 of pixel (0,0) becomes 0.5 of full scale.
  const QImage drawn = gdip::ApplyImageAttributes(*gdip::BitmapOf(l.image->Handle())->image,
                                                  *gdip::ImageAttributesOf(l.image->ImageAttributesHandle()));
  // Red 0 plus 0.5 x 255 = 127.5, which rounds to 128; blue 7 gets the same offset, giving 135.
  EXPECT_EQ(qRed(drawn.pixel(0, 0)), 128);
  EXPECT_EQ(qBlue(drawn.pixel(0, 0)), 7 + 128);
}

// Valid ranges are 0 to 100 for transparency, 0 to 8 for grey mode, and 0 to 3 for mirroring. Each
// write here falls outside its range, or leaves a default in place, so it is dropped and no
// attributes object is made.
TEST(GdipImage, WritesOutOfRangeOrUnchangedAreIgnored) {
  Loaded l;
  l.image->SetGlobalTransparencyPct(100.5f);
  l.image->SetGrayScale(9);
  l.image->SetGrayScale(-1);
  l.image->SetGlobalLightnessPct(-100.5f);
  l.image->SetMirrored(4);
  l.image->SetExtraTransparentColor(0);
  EXPECT_EQ(l.image->GlobalTransparencyPct(), 0);
  EXPECT_EQ(l.image->GrayScale(), 0);
  EXPECT_EQ(l.image->GlobalLightnessPct(), 0);
  EXPECT_EQ(l.image->Mirrored(), 0);
  EXPECT_EQ(l.image->ImageAttributesHandle(), 0);  // no matrix, no colour key
}

// Full transparency only zeroes the alpha diagonal; the colour diagonal stays 1.
TEST(GdipImage, FullTransparencyZeroesAlphaWhenDrawn) {
  Loaded l;
  l.image->SetGlobalTransparencyPct(100);
  EXPECT_EQ(l.image->GlobalTransparencyPct(), 100);
  const auto* m = l.Matrix();
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ((*m)[3][3], 0);
  EXPECT_FLOAT_EQ((*m)[0][0], 1);
  EXPECT_FLOAT_EQ((*m)[4][4], 1);

  // The renderer draws it through the attributes: nothing reaches the white bitmap.
  MemoryDc dc(4, 3);
  // The renderer uses the same token the image was loaded with.
  cGDIpRenderer r;
  r.AttachTokenClass(l.token);
  ASSERT_TRUE(r.RenderImageClassToDC(l.image, dc.dc, 0, 0, 4, 3, 0, 0, 4, 3, 0, 0, 0, 0, 0, 0));
  // Only the colour bits are compared, since alpha in the memory bitmap is not what is under test;
  // white means nothing was drawn.
  EXPECT_EQ(dc.Image().pixel(1, 1) & 0xFFFFFFu, 0xFFFFFFu);
  l.image->SetGlobalTransparencyPct(0);
  // Back at 0 the attributes object is dropped altogether rather than kept as an identity matrix.
  EXPECT_EQ(l.image->ImageAttributesHandle(), 0);
  ASSERT_TRUE(r.RenderImageClassToDC(l.image, dc.dc, 0, 0, 4, 3, 0, 0, 4, 3, 0, 0, 0, 0, 0, 0));
  // With no attributes the source pixel arrives exactly: red 1, green 2, blue 7.
  EXPECT_EQ(dc.Image().pixel(1, 2), qRgba(1, 2, 7, 255));
}

TEST(GdipImage, ExtraTransparentColorKeysOutThatColourOnly) {
  Loaded l;
  l.image->SetExtraTransparentColor(0xFF010207u);  // the pixel at (1, 2)
  const ImageAttributes* a = gdip::ImageAttributesOf(l.image->ImageAttributesHandle());
  ASSERT_NE(a, nullptr);
  // A colour key alone makes an attributes object with no matrix.
  EXPECT_FALSE(a->matrix.has_value());
  const QImage drawn = gdip::ApplyImageAttributes(*gdip::BitmapOf(l.image->Handle())->image, *a);
  EXPECT_EQ(qAlpha(drawn.pixel(1, 2)), 0);
  // Pixel (2, 1) has red and green swapped relative to the key, so it stays opaque; only an exact
  // match is keyed out.
  EXPECT_EQ(drawn.pixel(2, 1), qRgba(2, 1, 7, 255));
}

TEST(GdipImage, MirroringChangesApplyTheExclusiveOrOfTheCodes) {
  Loaded l(4, 3);
  l.image->SetMirrored(2);  // left to right
  // Left to right on a 4-wide image, (0, 0) reads what was at (3, 0): red 3.
  EXPECT_EQ(l.image->GetPixel(0, 0), qRgba(3, 0, 7, 255));
  l.image->SetMirrored(3);  // applies code 4 xor 6 = 2: now top to bottom only
  EXPECT_EQ(l.image->Mirrored(), 3);
  // Top to bottom on a 3-high image, (0, 0) reads what was at (0, 2).
  EXPECT_EQ(l.image->GetPixel(0, 0), qRgba(0, 2, 7, 255));
  l.image->SetMirrored(0);
  EXPECT_EQ(l.image->GetPixel(0, 0), qRgba(0, 0, 7, 255));
  l.image->SetMirrored(1);  // both ways
  // Both ways, (0, 0) reads the opposite corner (3, 2).
  EXPECT_EQ(l.image->GetPixel(0, 0), qRgba(3, 2, 7, 255));
}

TEST(GdipImage, ResetUnmirrorsAndZeroesEveryAttribute) {
  Loaded l;
  l.image->SetMirrored(2);
  l.image->SetRotation(30);
  l.image->SetGrayScale(2);
  l.image->SetGlobalLightnessPct(-20);
  l.image->ResetImageAttributes();
  // Reset flips the pixels back as well as clearing the stored code.
  EXPECT_EQ(l.image->GetPixel(0, 0), qRgba(0, 0, 7, 255));
  EXPECT_EQ(l.image->Mirrored(), 0);
  EXPECT_EQ(l.image->Rotation(), 0);
  EXPECT_EQ(l.image->GrayScale(), 0);
  EXPECT_EQ(l.image->GlobalLightnessPct(), 0);
  EXPECT_EQ(l.image->ImageAttributesHandle(), 0);
  // The process-wide count of live attribute objects is 0, so the reset freed the one the grey
  // scale and lightness made, not just the handle.
  EXPECT_EQ(gdip::Count(gdip::Kind::ImageAttributes), 0);
  EXPECT_NE(l.image->Handle(), 0);
}

TEST(GdipImage, ScaledSizesFitTheDestination) {
  struct Case {
    int w, h, dw, dh;
    bool up;
    int sw, sh;
  };
  const Case cases[] = {{400, 200, 800, 600, false, 400, 200},
                        {400, 200, 800, 600, true, 800, 400},
                        {200, 100, 100, 100, true, 100, 50},
                        {200, 100, 100, 100, false, 100, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " into " << c.dw << "x" << c.dh << " up " << c.up);
    Loaded l(c.w, c.h);
    // Start at -1 so a pass shows the outputs were written.
    int32_t sw = -1, sh = -1;
    ASSERT_TRUE(l.image->GetScaledImageSizes(c.dw, c.dh, sw, sh, c.up));
    EXPECT_EQ(sw, c.sw);
    EXPECT_EQ(sh, c.sh);
  }
}

TEST(GdipImage, AnEmptyObjectHasNothingToGive) {
  cGDIpImage image;
  EXPECT_EQ(image.Handle(), 0);
  EXPECT_EQ(image.Width(), 0);
  EXPECT_EQ(image.Height(), 0);
  EXPECT_EQ(image.GetPixel(0, 0), 0u);
  EXPECT_FALSE(image.SetPixel(0, 0, 0xFF000000u));
  EXPECT_EQ(image.MultiImageInfo()->Count(), 0);
  EXPECT_EQ(image.MultiImageInfo()->Index(), 0);
  int32_t sw = 5, sh = 6;
  // A failed call leaves both outputs as they were.
  EXPECT_FALSE(image.GetScaledImageSizes(10, 10, sw, sh));
  EXPECT_EQ(sw, 5);
  EXPECT_EQ(sh, 6);
  int32_t pf = cGDIpImage::PixelFormat32bppARGB, w = 1, h = 1, stride = -1;
  EXPECT_EQ(image.LockImageBits(1, pf, 0, 0, w, h, stride), nullptr);
  EXPECT_EQ(stride, -1);
  // Attribute writes without an image are stored, and make no attributes.
  image.SetGrayScale(3);
  EXPECT_EQ(image.GrayScale(), 3);
  EXPECT_EQ(image.ImageAttributesHandle(), 0);
}

TEST(GdipImage, LoadNeedsARunningToken) {
  cGDIpImage image;
  EXPECT_FALSE(image.LoadPicture_DIBhandle(Numbered(2, 2), nullptr));
  EXPECT_EQ(image.Handle(), 0);
}

TEST(GdipImage, ClearKeepsColorFormatAndTheTokenRegistration) {
  auto token = TestToken();
  // Load registers the image as one user of the token; Clear keeps that registration, a reload
  // does not add another, and destruction removes it.
  const int32_t before = token->UserCount();
  {
    cGDIpImage image;
    ASSERT_TRUE(image.LoadPicture_DIBhandle(Numbered(3, 3), token));
    EXPECT_EQ(token->UserCount(), before + 1);
    EXPECT_EQ(image.ColorFormat(), 2498570);
    EXPECT_EQ(image.ImageType(), 1);
    // Clear drops the bitmap, size and type, but ColorFormat keeps its last value.
    image.Clear();
    EXPECT_EQ(image.Handle(), 0);
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.ImageType(), 0);
    EXPECT_EQ(image.ColorFormat(), 2498570);
    EXPECT_EQ(token->UserCount(), before + 1);
    // A second load does not register again.
    ASSERT_TRUE(image.LoadPicture_DIBhandle(Numbered(3, 3), token));
    EXPECT_EQ(token->UserCount(), before + 1);
  }
  EXPECT_EQ(token->UserCount(), before);
}

TEST(GdipImage, LoadKeepingAttributesAppliesTheKeptMirroring) {
  Loaded l(4, 3);
  l.image->SetMirrored(2);
  l.image->SetGrayScale(2);
  // The third argument false keeps the attributes. The new 5 x 2 bitmap is mirrored on load, so
  // (0, 0) reads (4, 0).
  ASSERT_TRUE(l.image->LoadPicture_DIBhandle(Numbered(5, 2), l.token, false));
  EXPECT_EQ(l.image->Mirrored(), 2);
  EXPECT_EQ(l.image->GrayScale(), 2);
  EXPECT_NE(l.image->ImageAttributesHandle(), 0);
  EXPECT_EQ(l.image->GetPixel(0, 0), qRgba(4, 0, 7, 255));
  // The default load resets attributes and mirroring.
  ASSERT_TRUE(l.image->LoadPicture_DIBhandle(Numbered(5, 2), l.token));
  EXPECT_EQ(l.image->Mirrored(), 0);
  EXPECT_EQ(l.image->ImageAttributesHandle(), 0);
  EXPECT_EQ(l.image->GetPixel(0, 0), qRgba(0, 0, 7, 255));
}

TEST(GdipImage, LockedBitsAreWrittenBackOnlyInWriteMode) {
  Loaded l(4, 3);
  int32_t pf = 137224, w = 2, h = 2, stride = 0;  // 24-bit: blue, green, red bytes
  uint8_t* bits = l.image->LockImageBits(1, pf, 1, 1, w, h, stride);
  ASSERT_NE(bits, nullptr);
  // Two 3-byte pixels make 6 bytes, rounded up to a multiple of 4, giving 8.
  EXPECT_EQ(stride, cGDIpImage::CalcStride(24, 2));
  EXPECT_EQ(stride, 8);
  EXPECT_EQ(bits[0], 7);  // blue of (1, 1)
  EXPECT_EQ(bits[1], 1);  // green
  EXPECT_EQ(bits[2], 1);  // red
  // bits starts at (1, 1); the second pixel starts 3 bytes on, and its red byte is at offset 2.
  EXPECT_EQ(bits[3 + 2], 2);  // red of (2, 1)
  // A second lock while one is held fails.
  int32_t pf2 = pf, w2 = 1, h2 = 1, s2 = 0;
  EXPECT_EQ(l.image->LockImageBits(1, pf2, 0, 0, w2, h2, s2), nullptr);
  bits[0] = 200;
  ASSERT_TRUE(l.image->UnLockImageBits(pf, w, h, stride, bits));
  EXPECT_EQ(l.image->GetPixel(1, 1), qRgba(1, 1, 7, 255));  // read mode: not written back

  // Mode 3 writes the buffer back on unlock.
  bits = l.image->LockImageBits(3, pf, 1, 1, w, h, stride);
  ASSERT_NE(bits, nullptr);
  // Row 1 of the locked rectangle is y 2; pixel 1 is x 2.
  bits[stride + 3 + 2] = 99;  // red of (2, 2)
  ASSERT_TRUE(l.image->UnLockImageBits(pf, w, h, stride, bits));
  EXPECT_EQ(l.image->GetPixel(2, 2), qRgba(99, 2, 7, 255));
  // Only the one byte changed, so its neighbour is untouched.
  EXPECT_EQ(l.image->GetPixel(1, 2), qRgba(1, 2, 7, 255));

  // Outside the image, empty, or an unknown format: nothing is locked and the outputs stay.
  struct Bad {
    int32_t x, y, w, h, pf, mode;
  };
  // In order: x 3 plus width 2 runs past the 4-wide image; a 0 x 0 rectangle; an unknown format;
  // and a mode other than 1 or 3.
  const Bad bad[] = {{3, 0, 2, 1, 2498570, 1}, {0, 0, 0, 0, 2498570, 1}, {0, 0, 1, 1, 12345, 1},
                     {0, 0, 1, 1, 2498570, 4}};
  for (const Bad& b : bad) {
    int32_t bpf = b.pf, bw = b.w, bh = b.h, bs = -7;
    EXPECT_EQ(l.image->LockImageBits(b.mode, bpf, b.x, b.y, bw, bh, bs), nullptr);
    EXPECT_EQ(bs, -7);
  }
}

TEST(GdipImage, SetPixelAndCloneWithAttributes) {
  Loaded l(4, 3);
  ASSERT_TRUE(l.image->SetPixel(0, 0, 0xFF102030u));
  EXPECT_EQ(l.image->GetPixel(0, 0), 0xFF102030u);
  l.image->SetGlobalTransparencyPct(100);
  // Without attributes the 8 x 6 copy is drawn plainly and carries no attributes of its own.
  auto plain = l.image->CloneImage(8, 6, false);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Width(), 8);
  EXPECT_EQ(plain->Height(), 6);
  EXPECT_EQ(plain->ImageAttributesHandle(), 0);
  // The copy is cast to reach cGDIpImage members. With attributes applied, the 100% transparency
  // is baked into the pixels as alpha 0, in a bitmap separate from the source's.
  auto applied = std::static_pointer_cast<cGDIpImage>(l.image->CloneImage(0, 0, true));
  ASSERT_NE(applied, nullptr);
  EXPECT_EQ(qAlpha(applied->GetPixel(1, 1)), 0);
  EXPECT_NE(applied->Handle(), l.image->Handle());
}

}  // namespace
