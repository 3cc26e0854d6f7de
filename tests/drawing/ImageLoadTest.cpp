// Loading the image class: icons and cursors, 32-bit bitmaps with alpha, GIF frames, TIFF pages,
// metafiles, Qt's formats, picture objects, and files that must be refused.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QImage>

#include "drawing/cGDIpImage.h"
#include "drawing/cGDIpMultiImage.h"
#include "drawing/modGdi.h"
#include "tests/drawing/DrawingTestApp.h"
#include "tests/drawing/ImageFiles.h"

namespace {

using imgfiles::Bytes;

// Opaque colours in the 0xAARRGGBB form that GetPixel returns and that QImage's fill and setPixel
// take.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

// Each test, and each case in a loop, builds its own Fixture, so every load starts from a fresh
// image and a token from TestToken.
struct Fixture {
  std::shared_ptr<cGDIpToken> token = TestToken();
  cGDIpImage image;
  // A 3 x 2 PNG loaded first, so refusals can show that it stays.
  void LoadBaseline() {
    QImage base(3, 2, QImage::Format_ARGB32);
    // QColor(1, 2, 3) is opaque, so the baseline's pixels read back as 0xFF010203, the value
    // ExpectBaseline checks.
    base.fill(QColor(1, 2, 3));
    ASSERT_TRUE(image.LoadPicture_Stream(imgfiles::QtEncode(base, "png"), token));
    // Kind 7 is what a PNG load reports here and in the Qt formats test.
    ASSERT_EQ(image.ImageType(), 7);
  }
  void ExpectBaseline() const {
    EXPECT_EQ(image.ImageType(), 7);
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(image.GetPixel(2, 1), 0xFF010203u);
  }
};

// A w x h 8-bit icon entry whose every pixel is table entry `index`, unmasked.
Bytes PlainEntry(int w, int h, uint32_t color) {
  // Table entry 0 is opaque black and entry 1 the given colour; every pixel takes index 1, and
  // masked keeps its default, so the whole entry shows that colour.
  imgfiles::DibLayout s;
  s.bits = 8;
  s.w = w;
  s.h = h;
  s.table = {0xFF000000u, color};
  s.colorsUsed = 2;
  s.value = [](int, int) { return 1u; };
  return imgfiles::Dib(s);
}

// Five refusals come before one success: an empty array, a missing file, a zero-byte file, a good
// PNG with the extra arguments true and 1, and a good PNG with a null token.
TEST(GdipImageLoad, EmptyMissingAndOffsetArraysAreRefusedAndKeepTheImage) {
  Fixture f;
  f.LoadBaseline();
  EXPECT_FALSE(f.image.LoadPicture_Stream({}, f.token));
  EXPECT_FALSE(f.image.LoadPicture_FileName(imgfiles::TempPath("missing.png").string(), f.token));
  const auto empty = imgfiles::TempPath("empty.png");
  imgfiles::WriteFile(empty, {});
  EXPECT_FALSE(f.image.LoadPicture_FileName(empty.string(), f.token));
  std::filesystem::remove(empty);
  QImage other(5, 5, QImage::Format_ARGB32);
  other.fill(Qt::red);
  EXPECT_FALSE(f.image.LoadPicture_Stream(imgfiles::QtEncode(other, "png"), f.token, true, 1));
  EXPECT_FALSE(f.image.LoadPicture_Stream(imgfiles::QtEncode(other, "png"), nullptr));
  // After all five refusals, the 3 x 2 baseline must still be the image.
  f.ExpectBaseline();

  // The same file through the file loader.
  const auto path = imgfiles::TempPath("other.png");
  imgfiles::WriteFile(path, imgfiles::QtEncode(other, "png"));
  // The same PNG bytes that were refused with extra arguments or no token load through the file
  // path, replacing the baseline with the 5 x 5 red image.
  EXPECT_TRUE(f.image.LoadPicture_FileName(path.string(), f.token));
  std::filesystem::remove(path);
  EXPECT_EQ(f.image.Width(), 5);
  EXPECT_EQ(f.image.GetPixel(4, 4), kRed);
}

TEST(GdipImageLoad, TwoEntryIconShowsEachEntryThroughItsFrameList) {
  Fixture f;
  // The entries differ in both size and colour (4 x 3 red, then 2 x 5 blue), so the checks can
  // tell which entry is showing.
  const Bytes ico = imgfiles::IconFile({PlainEntry(4, 3, 0xFFFF0000u), PlainEntry(2, 5, 0xFF0000FFu)});
  ASSERT_TRUE(f.image.LoadPicture_Stream(ico, f.token));
  EXPECT_EQ(f.image.ImageType(), 6);
  EXPECT_EQ(f.image.ColorFormat(), cGDIpImage::PixelFormat8bppIndexed);
  EXPECT_EQ(f.image.Width(), 4);
  EXPECT_EQ(f.image.Height(), 3);
  // (3, 2) is the bottom-right pixel of the 4 x 3 first entry.
  EXPECT_EQ(f.image.GetPixel(3, 2), kRed);
  auto list = f.image.MultiImageInfo();
  ASSERT_EQ(list->Count(), 2);
  std::vector<int32_t> events;
  auto sub = list->FrameChanged.Subscribe([&](int32_t i) { events.push_back(i); });
  // Moving from index 0 to index 1 must fire FrameChanged exactly once, with 1, and the image then
  // takes entry 1's size and pixels.
  list->MoveNext();
  EXPECT_EQ(events, std::vector<int32_t>{1});
  EXPECT_EQ(f.image.Width(), 2);
  EXPECT_EQ(f.image.Height(), 5);
  EXPECT_EQ(f.image.GetPixel(1, 4), kBlue);
  EXPECT_EQ(f.image.ImageType(), 6);
  EXPECT_EQ(f.image.MultiImageInfo(), list);  // the same list: a frame change does not replace it

  Bytes saved;
  // The saved bytes equal the loaded file even though the list now shows entry 1.
  ASSERT_TRUE(f.image.SaveAsOriginalFormat(saved));
  EXPECT_EQ(saved, ico);
}

TEST(GdipImageLoad, CursorAndPngEntriesSetTheirKinds) {
  QImage pic(3, 3, QImage::Format_ARGB32);
  // A half-transparent red 3 x 3 picture with a green top-left pixel, encoded as PNG bytes and
  // stored whole as an icon entry.
  pic.fill(0x80FF0000u);
  pic.setPixel(0, 0, kGreen);
  const Bytes pngEntry = imgfiles::QtEncode(pic, "png");
  struct Case {
    const char* name;
    Bytes file;
    int32_t kind;
  };
  // A PNG entry reports 32 more than its bitmap kind: 38 = 6 + 32 for an icon and 42 = 10 + 32 for
  // a cursor.
  const Case cases[] = {
      {"cursor", imgfiles::IconFile({PlainEntry(2, 2, kRed)}, 2), 10},
      {"png icon", imgfiles::IconFile({pngEntry}), 38},
      {"png cursor", imgfiles::IconFile({pngEntry}, 2), 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    ASSERT_TRUE(f.image.LoadPicture_Stream(c.file, f.token));
    EXPECT_EQ(f.image.ImageType(), c.kind);
    EXPECT_EQ(f.image.MultiImageInfo()->Count(), 1);
    // The cursor case carries PlainEntry's 8-bit red entry, so the ARGB and green-pixel checks
    // apply only to the PNG cases.
    if (c.kind != 10) {
      EXPECT_EQ(f.image.ColorFormat(), cGDIpImage::PixelFormat32bppARGB);
      EXPECT_EQ(f.image.GetPixel(0, 0), kGreen);  // upright: the PNG's own first row on top
      // 0x80FF0000 comes back unchanged, so the entry's colour is not premultiplied by its alpha
      // of 0x80.
      EXPECT_EQ(f.image.GetPixel(2, 2), 0x80FF0000u);
    }
  }
  // A PNG entry followed by a bitmap entry: the kind drops its 32 on the switch.
  Fixture f;
  // The PNG entry comes first, so the image starts at kind 38 and switches to the bitmap entry's
  // kind on MoveNext.
  ASSERT_TRUE(f.image.LoadPicture_Stream(imgfiles::IconFile({pngEntry, PlainEntry(2, 2, kRed)}), f.token));
  EXPECT_EQ(f.image.ImageType(), 38);
  f.image.MultiImageInfo()->MoveNext();
  EXPECT_EQ(f.image.ImageType(), 6);
}

TEST(GdipImageLoad, IconEntriesDecodeEveryBitCountWithTheirMask) {
  struct Case {
    const char* name;
    imgfiles::DibLayout layout;
    uint32_t topLeft, bottomRight;  // expected ARGB
    int32_t format;
  };
  // Every case is a 3 x 2 entry with its own bit count, table and pixel values; only (2, 1) is
  // masked.
  auto layout = [](int bits, std::vector<uint32_t> table, std::function<uint32_t(int, int)> value) {
    imgfiles::DibLayout s;
    s.bits = bits;
    s.w = 3;
    s.h = 2;
    s.table = std::move(table);
    s.value = std::move(value);
    s.masked = [](int x, int y) { return x == 2 && y == 1; };  // bottom right shows through
    return s;
  };
  // 16 bits: red 31, green 16, blue 1 -> 255, 16 * 256 / 31 = 132, 256 / 31 = 8.
  const uint32_t rgb555 = (31u << 10) | (16u << 5) | 1u;
  // In the 1-bit case, table entry 1 is stored with alpha 0 and still reads back as 0xFFFFFFFF.
  // Its masked corner reads as opaque black, while the masked corners in the other cases come back
  // with alpha 0. A 2-bit entry is reported as 4bppIndexed, and a 32-bit entry has no mask rows
  // written, so its own alpha stands.
  const Case cases[] = {
      {"1 bit", layout(1, {0xFF000000u, 0x00FFFFFFu}, [](int x, int) { return x == 0 ? 1u : 0u; }), 0xFFFFFFFFu, 0xFF000000u,
       cGDIpImage::PixelFormat1bppIndexed},
      {"2 bits", layout(2, {0x00000000u, 0x00112233u, 0x00445566u, 0x00778899u}, [](int x, int) { return x == 0 ? 3u : 1u; }),
       0xFF778899u, 0x00112233u, cGDIpImage::PixelFormat4bppIndexed},
      {"4 bits", layout(4, std::vector<uint32_t>(16, 0x00ABCDEFu), [](int, int) { return 15u; }), 0xFFABCDEFu, 0x00ABCDEFu,
       cGDIpImage::PixelFormat4bppIndexed},
      {"16 bits", layout(16, {}, [&](int, int) { return rgb555; }), 0xFFFF8408u, 0x00FF8408u,
       cGDIpImage::PixelFormat16bppRGB555},
      {"24 bits", layout(24, {}, [](int x, int) { return x == 0 ? 0x102030u : 0x405060u; }), 0xFF102030u, 0x00405060u,
       cGDIpImage::PixelFormat24bppRGB},
      {"32 bits keep their alpha", layout(32, {}, [](int x, int) { return x == 0 ? 0x40102030u : 0xC0405060u; }), 0x40102030u,
       0xC0405060u, cGDIpImage::PixelFormat32bppARGB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    ASSERT_TRUE(f.image.LoadPicture_Stream(imgfiles::IconFile({imgfiles::Dib(c.layout)}), f.token));
    EXPECT_EQ(f.image.ImageType(), 6);
    EXPECT_EQ(f.image.ColorFormat(), c.format);
    // (0, 0) is unmasked and (2, 1) masked. Dib writes rows bottom-up, so these checks also show
    // that the rows are flipped upright.
    EXPECT_EQ(f.image.GetPixel(0, 0), c.topLeft);
    EXPECT_EQ(f.image.GetPixel(2, 1), c.bottomRight);
  }
}

TEST(GdipImageLoad, MalformedIconEntriesAreRefused) {
  // Each file passes the directory check, and its entry must not be decoded.
  auto with = [](std::function<void(imgfiles::DibLayout&)> change, std::function<void(Bytes&)> patch = nullptr) {
    imgfiles::DibLayout s;
    s.bits = 8;
    s.w = 4;
    s.h = 4;
    s.table = {0xFF000000u, 0xFFFFFFFFu};
    s.colorsUsed = 2;
    change(s);
    Bytes b = imgfiles::IconFile({imgfiles::Dib(s)});
    if (patch) patch(b);
    return b;
  };
  struct Case {
    const char* name;
    Bytes file;
  };
  // The entry's header starts at byte 22 (6-byte file header plus one 16-byte directory entry), so
  // 22 is its header size, 26 its width and 30 its stored height. Dib stores the height doubled,
  // so a stored height of 1 gives 1 / 2 = 0 colour rows.
  const Case cases[] = {
      {"colours used beyond 2^bits", with([](imgfiles::DibLayout& s) {
         // 2 bits allow 2^2 = 4 table entries, and 5 are claimed.
         s.bits = 2;
         s.colorsUsed = 5;
         s.table.resize(5);
       })},
      {"colours used beyond 256", with([](imgfiles::DibLayout& s) {
         // 300 entries are more than 8 bits can index.
         s.colorsUsed = 300;
         s.table.resize(300);
       })},
      {"colours used of 0xFFFFFFFF", with([](imgfiles::DibLayout& s) { s.colorsUsed = 0xFFFFFFFFu; })},
      {"mask rows missing", with([](imgfiles::DibLayout& s) { s.omitMask = true; })},
      {"width beyond 16384", with([](imgfiles::DibLayout&) {}, [](Bytes& b) { imgfiles::Set32(b, 22 + 4, 16385); })},
      {"height of 1 (no row)", with([](imgfiles::DibLayout&) {}, [](Bytes& b) { imgfiles::Set32(b, 22 + 8, 1); })},
      {"header size 0xFFFFFFFF", with([](imgfiles::DibLayout&) {}, [](Bytes& b) { imgfiles::Set32(b, 22, 0xFFFFFFFFu); })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.LoadBaseline();
    // The entry is not decoded here (no icon frame list); the load falls through to Qt's
    // reader, which may take the file as an icon of its own, or fails keeping the image.
    const bool loaded = f.image.LoadPicture_Stream(c.file, f.token);
    EXPECT_EQ(f.image.MultiImageInfo()->Count(), 0);
    // A file that loads anyway must have come through Qt's reader as an icon. A refused one must
    // leave the baseline in place.
    if (loaded) EXPECT_EQ(f.image.ImageType(), 6);
    else f.ExpectBaseline();
  }

  // Pixel indices past a short table read as entry 0.
  Fixture f;
  // A 4-bit entry can index 16 entries, but only 2 are stored. Column 1 uses index 9, which lies
  // past the table.
  imgfiles::DibLayout s;
  s.bits = 4;
  s.w = 2;
  s.h = 2;
  s.table = {0x00102030u, 0x00405060u};
  s.colorsUsed = 2;
  s.value = [](int x, int) { return x == 0 ? 1u : 9u; };
  ASSERT_TRUE(f.image.LoadPicture_Stream(imgfiles::IconFile({imgfiles::Dib(s)}), f.token));
  // Index 1 gives the table's 0x00405060 with the alpha made opaque.
  EXPECT_EQ(f.image.GetPixel(0, 0), 0xFF405060u);
  // Index 9 falls back to entry 0, 0x00102030, made opaque.
  EXPECT_EQ(f.image.GetPixel(1, 0), 0xFF102030u);
}

TEST(GdipImageLoad, AnEntryOneBytePastTheEndIsNoIcon) {
  Fixture f;
  f.LoadBaseline();
  Bytes ico = imgfiles::IconFile({PlainEntry(2, 2, kRed), PlainEntry(2, 2, kBlue)});
  // The second entry's byte size sits at 6 + 16 + 8 = 30. Its data is the last in the file, so
  // adding 1 makes it claim one byte beyond the end.
  const uint32_t size = imgfiles::Get32(ico, 6 + 16 + 8);
  imgfiles::Set32(ico, 6 + 16 + 8, size + 1);
  const bool loaded = f.image.LoadPicture_Stream(ico, f.token);
  // Not taken by the icon path (no frame list); Qt's reader may or may not take it as an icon.
  EXPECT_EQ(f.image.MultiImageInfo()->Count(), 0);
  if (loaded) EXPECT_EQ(f.image.ImageType(), 6);
  else f.ExpectBaseline();
}

TEST(GdipImageLoad, ThirtyTwoBitBitmapsAreClassifiedByTheirAlpha) {
  struct Case {
    const char* name;
    std::function<uint32_t(int, int)> pixel;  // 0xAARRGGBB as stored
    int32_t format;
    uint32_t probe;  // ARGB read back at (1, 0)
  };
  // Each case fills the whole bitmap except where the pixel function varies by column. Alpha that
  // is all 0 or all 255 gives 32bppRGB with the probe forced opaque. Mixed 0 and 255 gives PARGB.
  // Red 200 over alpha 128 is a value premultiplied pixels cannot hold, and with it the expected
  // format is ARGB.
  const Case cases[] = {
      {"all alpha 0", [](int, int) { return 0x00336699u; }, cGDIpImage::PixelFormat32bppRGB, 0xFF336699u},
      {"all alpha 255", [](int, int) { return 0xFF336699u; }, cGDIpImage::PixelFormat32bppRGB, 0xFF336699u},
      {"alpha 0 and 255 mixed", [](int x, int) { return x == 0 ? 0x00000000u : 0xFF336699u; },
       cGDIpImage::PixelFormat32bppPARGB, 0xFF336699u},
      {"alpha 128 under red 200", [](int x, int) { return x == 0 ? 0x80C80000u : 0xFF336699u; },
       cGDIpImage::PixelFormat32bppARGB, 0xFF336699u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // Bmp32 writes a 14-byte file header, a 40-byte info header and then bottom-up rows of 4 bytes
    // per pixel.
    ASSERT_TRUE(f.image.LoadPicture_Stream(imgfiles::Bmp32(3, 2, c.pixel), f.token));
    // Kind 1 is a bitmap.
    EXPECT_EQ(f.image.ImageType(), 1);
    EXPECT_EQ(f.image.ColorFormat(), c.format);
    EXPECT_EQ(f.image.Width(), 3);
    EXPECT_EQ(f.image.GetPixel(1, 0), c.probe);
  }
  // Upright: the first row given is the top row.
  Fixture f;
  // The top row is 0x80800000 and the bottom row 0x80008000: channels equal to their alpha, which
  // are valid premultiplied values.
  ASSERT_TRUE(f.image.LoadPicture_Stream(imgfiles::Bmp32(2, 2, [](int, int y) { return y == 0 ? 0x80800000u : 0x80008000u; }),
                                         f.token));
  EXPECT_EQ(f.image.ColorFormat(), cGDIpImage::PixelFormat32bppPARGB);
  // Unpremultiplied, red 0x80 under alpha 0x80 becomes 0x80 * 255 / 0x80 = 255, and it must be in
  // the top row, y = 0.
  EXPECT_EQ(qRed(f.image.GetPixel(0, 0)), 255);
  EXPECT_EQ(qGreen(f.image.GetPixel(0, 1)), 255);

  // A top-down file is left to the generic reader.
  Fixture g;
  // topDown stores the height as -2, with rows in top-down order.
  ASSERT_TRUE(g.image.LoadPicture_Stream(imgfiles::Bmp32(2, 2, [](int, int y) { return y == 0 ? 0xFFFF0000u : 0xFF0000FFu; }, true),
                                         g.token));
  EXPECT_EQ(g.image.ImageType(), 1);
  // Only the colour bits are compared; the alpha after the generic reader is not checked.
  EXPECT_EQ(g.image.GetPixel(0, 0) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(g.image.GetPixel(1, 1) & 0xFFFFFFu, 0x0000FFu);
}

TEST(GdipImageLoad, MalformedBitmapsAreRefused) {
  // A 4 x 4 file of 54 + 64 = 118 bytes that loads when unpatched.
  const Bytes good = imgfiles::Bmp32(4, 4, [](int, int) { return 0x80101010u; });
  auto patched = [&](size_t at, uint32_t v) {
    Bytes b = good;
    imgfiles::Set32(b, at, v);
    return b;
  };
  struct Case {
    const char* name;
    Bytes file;
  };
  // Byte 14 is the info header's size field, 18 the width and 22 the height. 65536 x 65536 = 2^32,
  // which wraps to 0 in 32 bits. A 30-byte file ends partway through the info header.
  const Case cases[] = {
      {"header size 0xFFFFFFFF", patched(14, 0xFFFFFFFFu)},
      {"header size 0", patched(14, 0)},
      {"width x height overflowing", [&] {
         Bytes b = patched(18, 65536);
         imgfiles::Set32(b, 22, 65536);
         return b;
       }()},
      {"rows one byte short", Bytes(good.begin(), good.end() - 1)},
      {"truncated header", Bytes(good.begin(), good.begin() + 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.LoadBaseline();
    // Every damaged bitmap must be refused and leave the baseline in place.
    EXPECT_FALSE(f.image.LoadPicture_Stream(c.file, f.token));
    f.ExpectBaseline();
  }
}

TEST(GdipImageLoad, GifFramesDelaysLoopCountAndPalettes) {
  Fixture f;
  std::vector<uint32_t> palette(256);
  // palette[i] = (i << 16) | ((255 - i) << 8) | 7, so every entry is distinct; for example,
  // palette[10] = 0x0AF507.
  for (uint32_t i = 0; i < 256; ++i) palette[i] = (i << 16) | ((255 - i) << 8) | 7;
  std::vector<imgfiles::GifFrameLayout> frames(3);
  for (int i = 0; i < 3; ++i) {
    frames[i].w = 4;
    frames[i].h = 2;
    // Frames 0, 1 and 2 are filled with indices 10, 20 and 30 before the later changes.
    frames[i].pixels.assign(8, static_cast<uint8_t>(10 * (i + 1)));
  }
  frames[0].delay = 5;
  frames[1].delay = 0;
  frames[2].delay = 7;
  frames[1].transparent = 17;
  frames[1].pixels[0] = 17;  // shows frame 0 beneath
  // Frame 2 gets its own four-entry palette and is refilled with index 2, which is 0x0000FF, blue.
  frames[2].localPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  frames[2].pixels.assign(8, 2);
  // The loop count of 3 goes into the NETSCAPE2.0 application block written before frame 0.
  const Bytes gif = imgfiles::Gif(4, 2, palette, frames, uint16_t{3});
  ASSERT_TRUE(f.image.LoadPicture_Stream(gif, f.token));
  EXPECT_EQ(f.image.ImageType(), 2);
  EXPECT_EQ(f.image.ColorFormat(), cGDIpImage::PixelFormat8bppIndexed);
  auto list = f.image.MultiImageInfo();
  ASSERT_EQ(list->Count(), 3);
  // Delays are stored in hundredths and read back in milliseconds: 5 becomes 50 and 7 becomes 70.
  // A stored 0 reads back as 10.
  EXPECT_EQ(list->GifFrameDelay(0), 50);
  EXPECT_EQ(list->GifFrameDelay(1), 10);
  EXPECT_EQ(list->GifFrameDelay(2), 70);
  EXPECT_EQ(list->GetGifLoopCount(), 3);
  // Palette entries come back with an opaque alpha added, for example 0xFF0AF507 for index 10.
  EXPECT_EQ(f.image.GetPixel(1, 1), 0xFF000000u | palette[10]);

  std::vector<int32_t> events;
  auto sub = list->FrameChanged.Subscribe([&](int32_t i) { events.push_back(i); });
  list->MoveNext();
  EXPECT_EQ(f.image.GetPixel(1, 1), 0xFF000000u | palette[20]);
  EXPECT_EQ(f.image.GetPixel(0, 0), 0xFF000000u | palette[10]);  // transparent index: frame 0 shows
  std::vector<uint32_t> pal;
  int32_t trans = 99;
  // Frame 1 has no local palette, so it reports the 256-entry global palette, with its transparent
  // index 17 given alpha 0.
  ASSERT_TRUE(list->GetGifFramePalette(pal, trans));
  ASSERT_EQ(pal.size(), 256u);
  EXPECT_EQ(trans, 17);
  EXPECT_EQ(pal[17] >> 24, 0u);
  EXPECT_EQ(pal[18], 0xFF000000u | palette[18]);
  list->MoveNext();
  EXPECT_EQ(f.image.GetPixel(3, 1), kBlue);
  // Frame 2 reports its own 4-entry palette and -1, since it sets no transparent index.
  ASSERT_TRUE(list->GetGifFramePalette(pal, trans));
  EXPECT_EQ(pal.size(), 4u);
  EXPECT_EQ(trans, -1);
  list->MoveNext();  // wraps
  EXPECT_EQ(events, (std::vector<int32_t>{1, 2, 0}));
  EXPECT_EQ(f.image.GetPixel(1, 1), 0xFF000000u | palette[10]);

  // Mirroring a multi-frame image shows a mirrored copy of the current frame; frames stay intact.
  f.image.SetMirrored(2);
  list->SetIndex(2);
  EXPECT_EQ(f.image.Mirrored(), 2);
  f.image.SetMirrored(0);
  list->SetIndex(1);
  // Unmirrored frame 1 shows index 10 from frame 0 at (0, 0), where its transparent pixel is, and
  // index 20 everywhere else.
  EXPECT_EQ(f.image.GetPixel(0, 0), 0xFF000000u | palette[10]);
  EXPECT_EQ(f.image.GetPixel(3, 0), 0xFF000000u | palette[20]);
  f.image.SetMirrored(2);
  // Mirroring 2 swaps left and right, so the two colours trade places.
  EXPECT_EQ(f.image.GetPixel(3, 0), 0xFF000000u | palette[10]);
  EXPECT_EQ(f.image.GetPixel(0, 0), 0xFF000000u | palette[20]);
  list->SetIndex(0);
  // Frame 0 is index 10 throughout, so mirroring leaves its pixel unchanged.
  EXPECT_EQ(f.image.GetPixel(0, 0), 0xFF000000u | palette[10]);
  f.image.SetMirrored(0);
  list->SetIndex(1);
  // Back at frame 1 unmirrored, the pixels match the checks above, so mirroring did not alter the
  // stored frame.
  EXPECT_EQ(f.image.GetPixel(0, 0), 0xFF000000u | palette[10]);

  Bytes saved;
  ASSERT_TRUE(f.image.SaveAsOriginalFormat(saved));
  // After all the frame and mirror changes, the saved bytes are still the loaded GIF.
  EXPECT_EQ(saved, gif);
}

TEST(GdipImageLoad, SingleFrameGifKeepsItsListAndTakesTheKeptMirroring) {
  Fixture f;
  imgfiles::GifFrameLayout frame;
  frame.w = 2;
  frame.h = 1;
  frame.pixels = {0, 1};
  // A 2 x 1 frame with index 0 red and index 1 blue, and no loop extension.
  const Bytes gif = imgfiles::Gif(2, 1, {0xFF0000, 0x0000FF}, {frame}, std::nullopt);
  ASSERT_TRUE(f.image.LoadPicture_Stream(gif, f.token));
  EXPECT_EQ(f.image.MultiImageInfo()->Count(), 1);
  // With no NETSCAPE block, the loop count reads 0.
  EXPECT_EQ(f.image.MultiImageInfo()->GetGifLoopCount(), 0);
  f.image.SetMirrored(2);
  // Reloading with false keeps the mirroring that was set before the load.
  ASSERT_TRUE(f.image.LoadPicture_Stream(gif, f.token, false));
  EXPECT_EQ(f.image.Mirrored(), 2);
  // Mirrored, the blue right-hand pixel is now at the left.
  EXPECT_EQ(f.image.GetPixel(0, 0), kBlue);
  f.image.SetMirrored(0);
  EXPECT_EQ(f.image.GetPixel(0, 0), kRed);
}

TEST(GdipImageLoad, TiffPagesAreFramesAndASinglePageIsConverted) {
  // Two pages of different sizes and colours, written by libtiff as 8-bit RGB.
  QImage a(3, 2, QImage::Format_RGB32), b(5, 4, QImage::Format_RGB32);
  a.fill(Qt::red);
  b.fill(Qt::blue);
  Fixture f;
  const Bytes two = imgfiles::Tiff({a, b});
  ASSERT_TRUE(f.image.LoadPicture_Stream(two, f.token));
  // Kind 8 is TIFF.
  EXPECT_EQ(f.image.ImageType(), 8);
  auto list = f.image.MultiImageInfo();
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(f.image.Width(), 3);
  EXPECT_EQ(f.image.GetPixel(2, 1), kRed);
  list->MoveNext();
  EXPECT_EQ(f.image.Width(), 5);
  EXPECT_EQ(f.image.GetPixel(4, 3), kBlue);
  // A TIFF list has no delays, loop count or palettes.
  EXPECT_EQ(list->GifFrameDelay(0), 0);
  EXPECT_EQ(list->GifMinimumFrameDelay(), 0);
  EXPECT_EQ(list->GetGifLoopCount(), 0);
  std::vector<uint32_t> pal;
  int32_t trans = 0;
  // A TIFF list has no palette, so the palette query fails.
  EXPECT_FALSE(list->GetGifFramePalette(pal, trans));
  Bytes saved;
  ASSERT_TRUE(f.image.SaveAsOriginalFormat(saved));
  EXPECT_EQ(saved, two);

  Fixture g;
  // One page written with an alpha channel loads as a single-frame list in ARGB.
  ASSERT_TRUE(g.image.LoadPicture_Stream(imgfiles::Tiff({b}, true), g.token));
  EXPECT_EQ(g.image.ImageType(), 8);
  EXPECT_EQ(g.image.MultiImageInfo()->Count(), 1);
  EXPECT_EQ(g.image.ColorFormat(), cGDIpImage::PixelFormat32bppARGB);
  EXPECT_EQ(g.image.GetPixel(0, 0), kBlue);
}

TEST(GdipImageLoad, MetafilesAreDrawnIntoABitmap) {
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {{"EMF", imgfiles::Emf()}, {"WMF", imgfiles::Wmf()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    ASSERT_TRUE(f.image.LoadPicture_Stream(c.file, f.token));
    EXPECT_EQ(f.image.ImageType(), 4);
    // Both files describe 40 x 30: the EMF bounds 0..39 by 0..29 inclusive, and the WMF's
    // placeable box of 40 x 30 at 96 units per inch.
    EXPECT_EQ(f.image.Width(), 40);
    EXPECT_EQ(f.image.Height(), 30);
    EXPECT_EQ(f.image.ColorFormat(), cGDIpImage::PixelFormat32bppARGB);
    // (20, 15) lies inside the rectangle (10, 10) to (30, 20). The colour is checked against
    // bounds rather than an exact value.
    const uint32_t inside = f.image.GetPixel(20, 15);
    EXPECT_EQ(qAlpha(inside), 255);
    EXPECT_GT(qRed(inside), 200);
    EXPECT_LT(qGreen(inside), 60);
    EXPECT_EQ(qAlpha(f.image.GetPixel(3, 3)), 0);  // nothing drawn there
    Bytes saved;
    ASSERT_TRUE(f.image.SaveAsOriginalFormat(saved));
    // The loaded image is a drawn bitmap, yet the saved bytes are the metafile that was loaded.
    EXPECT_EQ(saved, c.file);
  }
}

TEST(GdipImageLoad, PictureObjectsOfEveryType) {
  Fixture f;
  // The size 1058 x 794 matches the EMF's frame in 0.01 mm.
  auto emf = std::make_shared<StdPicture>(StdPicture::PicTypeEnhMetafile, imgfiles::Emf(), 1058, 794);
  ASSERT_TRUE(f.image.LoadPicture_stdPicture(emf, f.token));
  // An EMF picture object is kind 5 and opaque 24-bit, with black where nothing is drawn. The WMF
  // picture below, marked transparent, is kind 4 in ARGB with alpha 0 there.
  EXPECT_EQ(f.image.ImageType(), 5);
  EXPECT_EQ(f.image.ColorFormat(), cGDIpImage::PixelFormat24bppRGB);
  EXPECT_EQ(f.image.GetPixel(3, 3), 0xFF000000u);  // an opaque picture on black
  Bytes saved;
  ASSERT_TRUE(f.image.SaveAsOriginalFormat(saved));
  EXPECT_EQ(saved, imgfiles::Emf());

  auto wmf = std::make_shared<StdPicture>(StdPicture::PicTypeMetafile, imgfiles::Wmf(), 1058, 794,
                                          StdPicture::PictureTransparent);
  ASSERT_TRUE(f.image.LoadPicture_stdPicture(wmf, f.token));
  EXPECT_EQ(f.image.ImageType(), 4);
  EXPECT_EQ(f.image.ColorFormat(), cGDIpImage::PixelFormat32bppARGB);
  EXPECT_EQ(qAlpha(f.image.GetPixel(3, 3)), 0);

  const Bytes icoBytes = imgfiles::IconFile({PlainEntry(2, 2, kRed), PlainEntry(3, 3, kBlue)});
  auto icon = std::make_shared<StdPicture>(StdPicture::PicTypeIcon, icoBytes, 53, 53);
  ASSERT_TRUE(f.image.LoadPicture_stdPicture(icon, f.token));
  EXPECT_EQ(f.image.ImageType(), 6);
  EXPECT_EQ(f.image.MultiImageInfo()->Count(), 2);
  // MoveLast shows the second entry, 3 x 3 blue, and (2, 2) is its last pixel.
  f.image.MultiImageInfo()->MoveLast();
  EXPECT_EQ(f.image.GetPixel(2, 2), kBlue);
  ASSERT_TRUE(f.image.SaveAsOriginalFormat(saved));
  EXPECT_EQ(saved, icoBytes);

  QImage pixels(2, 2, QImage::Format_ARGB32);
  pixels.fill(kGreen);
  auto bitmap = PictureFromBitmap(gdi::CreateBitmapFromImage(pixels));
  ASSERT_TRUE(f.image.LoadPicture_stdPicture(bitmap, f.token));
  EXPECT_EQ(f.image.ImageType(), 1);
  EXPECT_EQ(f.image.GetPixel(1, 1), kGreen);
  EXPECT_EQ(f.image.MultiImageInfo()->Count(), 0);
  ASSERT_TRUE(f.image.SaveAsOriginalFormat(saved));
  // A 54-byte header plus 2 x 2 x 4 = 16 pixel bytes gives 70.
  EXPECT_EQ(saved.size(), 54u + 2 * 2 * 4);  // a BMP encoding
  EXPECT_EQ(saved[0], 'B');

  EXPECT_FALSE(f.image.LoadPicture_stdPicture(nullptr, f.token));
  // The icon directory claims one entry but the data holds no entry bytes.
  auto broken = std::make_shared<StdPicture>(StdPicture::PicTypeIcon, Bytes{0, 0, 1, 0, 1, 0}, 53, 53);
  EXPECT_FALSE(f.image.LoadPicture_stdPicture(broken, f.token));
  // Neither refusal replaced the green bitmap.
  EXPECT_EQ(f.image.GetPixel(1, 1), kGreen);
}

TEST(GdipImageLoad, QtFormatsGetTheirKindsAndExifIsItsOwn) {
  QImage img(4, 4, QImage::Format_RGB32);
  img.fill(QColor(200, 100, 50));
  // Quality 95 keeps the lossy JPEG near the fill colour; the tolerance of 4 below allows for what
  // remains.
  const Bytes jpeg = imgfiles::QtEncode(img, "jpeg", 95);
  struct Case {
    const char* name;
    Bytes file;
    int32_t kind;
  };
  // Kinds: PNG 7, JPEG 3, JPEG with an Exif segment 9, BMP 1.
  const Case cases[] = {{"PNG", imgfiles::QtEncode(img, "png"), 7},
                        {"JPEG", jpeg, 3},
                        {"Exif JPEG", imgfiles::WithExif(jpeg), 9},
                        {"24-bit BMP", imgfiles::QtEncode(img, "bmp"), 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    ASSERT_TRUE(f.image.LoadPicture_Stream(c.file, f.token));
    EXPECT_EQ(f.image.ImageType(), c.kind);
    EXPECT_NEAR(qRed(f.image.GetPixel(2, 2)), 200, 4);
    EXPECT_NEAR(qGreen(f.image.GetPixel(2, 2)), 100, 4);
  }
}

TEST(GdipImageLoad, MirroredLoadKeepingAttributes) {
  Fixture f;
  QImage img(3, 1, QImage::Format_ARGB32);
  img.setPixel(0, 0, kRed);
  img.setPixel(1, 0, kGreen);
  img.setPixel(2, 0, kBlue);
  ASSERT_TRUE(f.image.LoadPicture_Stream(imgfiles::QtEncode(img, "png"), f.token));
  f.image.SetMirrored(2);
  // A lightness of 10 makes an attributes handle; the next load, with false, must keep it along
  // with the mirroring.
  f.image.SetGlobalLightnessPct(10);
  ASSERT_TRUE(f.image.LoadPicture_Stream(imgfiles::QtEncode(img, "png"), f.token, false));
  EXPECT_EQ(f.image.Mirrored(), 2);
  EXPECT_EQ(f.image.GlobalLightnessPct(), 10);
  EXPECT_NE(f.image.ImageAttributesHandle(), 0);
  // The 3-pixel row is mirrored, so blue is at the left. It reads back as exactly kBlue, so the
  // lightness does not alter what GetPixel returns.
  EXPECT_EQ(f.image.GetPixel(0, 0), kBlue);
  // A load without the extra argument resets the mirroring to 0.
  ASSERT_TRUE(f.image.LoadPicture_Stream(imgfiles::QtEncode(img, "png"), f.token));
  EXPECT_EQ(f.image.Mirrored(), 0);
  EXPECT_EQ(f.image.GetPixel(0, 0), kRed);
}

TEST(GdipImageLoad, DamagedFilesOfEveryKindAreRefused) {
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::green);
  std::vector<imgfiles::GifFrameLayout> frames(2);
  for (auto& fr : frames) {
    fr.w = 8;
    fr.h = 8;
    fr.pixels.assign(64, 1);
  }
  // cut keeps only the first `keep` bytes.
  auto cut = [](Bytes b, size_t keep) {
    b.resize(keep);
    return b;
  };
  const Bytes gif = imgfiles::Gif(8, 8, {0, 0xFFFFFF}, frames, std::nullopt);
  const Bytes tiff = imgfiles::Tiff({img, img});
  const Bytes png = imgfiles::QtEncode(img, "png");
  const Bytes jpeg = imgfiles::QtEncode(img, "jpeg");
  Bytes bigGif = gif;
  // GIF bytes 6 to 9 are the screen width and height, two little-endian bytes each, so all four
  // set to 0xFF give 65535 x 65535.
  bigGif[6] = bigGif[7] = bigGif[8] = bigGif[9] = 0xFF;  // a 65535 x 65535 screen
  Bytes emfLoop = imgfiles::Emf();
  // The EMF header is 88 bytes, so the first record's size field is at 88 + 4, and the brush
  // record is given size 0.
  imgfiles::Set32(emfLoop, 88 + 4, 0);  // a record of size 0
  Bytes wmfLoop = imgfiles::Wmf();
  // A 22-byte placeable header and an 18-byte standard header put the first record's 32-bit size
  // at byte 40.
  imgfiles::Set32(wmfLoop, 22 + 18, 0);
  struct Case {
    const char* name;
    Bytes file;
  };
  // 13 GIF bytes are the 6-byte signature and the 7-byte screen descriptor. 8 TIFF bytes are the
  // file header alone. The 8 icon bytes declare type 1 with 0 entries.
  const Case cases[] = {
      {"GIF truncated", cut(gif, gif.size() / 2)},
      {"GIF header only", cut(gif, 13)},
      {"GIF huge screen", bigGif},
      {"TIFF truncated", cut(tiff, tiff.size() / 2)},
      {"TIFF header only", cut(tiff, 8)},
      {"PNG truncated", cut(png, png.size() / 2)},
      {"JPEG truncated", cut(jpeg, 20)},
      {"EMF truncated", cut(imgfiles::Emf(), 100)},
      {"EMF record of size 0", emfLoop},
      {"WMF truncated", cut(imgfiles::Wmf(), 30)},
      {"WMF record of size 0", wmfLoop},
      {"icon directory of 0 entries", Bytes{0, 0, 1, 0, 0, 0, 0, 0}},
      {"unknown bytes", Bytes{'h', 'e', 'l', 'l', 'o'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.LoadBaseline();
    // Every damaged file of every kind must be refused and leave the baseline in place.
    EXPECT_FALSE(f.image.LoadPicture_Stream(c.file, f.token));
    f.ExpectBaseline();
  }
}

}  // namespace
