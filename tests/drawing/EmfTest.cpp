// The metafile recorder: recording, measuring, playing back, the clipboard and .emf files read
// back by a decoder of the public record layout and by the emf2svg converter.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <map>
#include <string>
#include <vector>

#include <QClipboard>
#include <QMimeData>

#include "drawing/RecordingDevice.h"
#include "drawing/clsEmf.h"
#include "drawing/clsGdiPlot.h"
#include "tests/drawing/DrawingTestApp.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/TempDir.h"

namespace {

// Colours hold red in the low byte and blue in the high byte, as the pixel checks against Qt::red
// confirm.
constexpr int32_t kRed = 0x0000FF, kBlack = 0;

// A screen of 96 dots per inch: 1920 pixels over 508 mm.
struct KnownScreen {
  // The application and token come first, then the reference screen: 1920 pixels over 508 mm is
  // 3.78 pixels a millimetre, 96 an inch, so every conversion in a test that holds one is
  // predictable.
  KnownScreen() {
    TestToken();
    SetReferenceScreen({1920, 1080, 508, 285.75});
  }
  // The reference is cleared on leaving, so a later test does not measure against this screen by
  // accident.
  ~KnownScreen() { ClearReferenceScreen(); }
};

// Twelve points, which the converter test expects to become 16 pixels at 96 dots per inch.
StdFont TestFont() {
  StdFont f;
  f.Name = "DejaVu Sans";
  f.Size = 12;
  return f;
}

TEST(Emf, DescriptionForms) {
  KnownScreen screen;
  // Expected descriptions carry explicit lengths because they hold NULs that would end a plain
  // literal: app, NUL, picture, two NULs; an app alone gives app and one NUL; neither gives an
  // empty string.
  struct {
    const char* app;
    const char* picture;
    std::u16string description;
  } cases[] = {
      {"Torvan", "", std::u16string(u"Torvan\0", 7)},
      {"Torvan", "Graph", std::u16string(u"Torvan\0Graph\0\0", 14)},
      {"", "Graph", std::u16string(u"\0Graph\0\0", 8)},
      {"", "", u""},
  };
  for (const auto& c : cases) {
    clsEmf emf;
    ASSERT_TRUE(emf.Create(1000, 1000, c.app, c.picture));
    EXPECT_EQ(emf.Picture()->Description().toStdU16String(), c.description) << c.app << "/" << c.picture;
  }
}

TEST(Emf, RecordingStates) {
  KnownScreen screen;
  clsEmf emf;
  std::string description;
  // Asking for the graphics handle before Create raises ObjectErrorBase instead of returning 0.
  EXPECT_EQ(ErrorOf([&] { emf.hGraphics(); }, nullptr, &description), ObjectErrorBase);
  EXPECT_EQ(description, "EMF is not recording");
  ASSERT_TRUE(emf.Create(2540, 2540));
  EXPECT_NE(emf.hGraphics(), 0);
  // The MemoryDc temporary lives to the end of the full expression, so its context is still valid
  // for the call.
  EXPECT_EQ(emf.DrawToDC(MemoryDc(10, 10).dc), 0) << "not while recording";
  EXPECT_TRUE(emf.StopRecording());
  // A second stop finds nothing recording and returns false.
  EXPECT_FALSE(emf.StopRecording());
  EXPECT_EQ(emf.Width(), 2540);
  EXPECT_EQ(emf.Right(), 2540);
  // The frame keeps its 2540, but the drawn extent of an empty picture is reported as 1 pixel, not
  // 0.
  EXPECT_EQ(emf.PixelWidth(), 1) << "nothing drawn";
  EXPECT_EQ(emf.PixelHeight(), 1);
  // A failed open leaves no picture behind: the handle reads 0 and the next draw returns 0.
  EXPECT_FALSE(emf.OpenFile("/any/picture.emf"));
  EXPECT_EQ(emf.hEmf(), 0);
  EXPECT_EQ(emf.DrawToDC(MemoryDc(10, 10).dc), 0) << "no picture";
  EXPECT_TRUE(emf.Destroy());
}

TEST(Emf, AFrameWithoutSizeDoesNotDivideByZero) {
  KnownScreen screen;
  clsEmf emf;
  // A frame of 0 x 0 must still record and stop; drawing it then returns 0 rather than scaling by
  // a zero size.
  ASSERT_TRUE(emf.Create(0, 0));
  emf.StopRecording();
  EXPECT_EQ(emf.Width(), 0);
  MemoryDc dc(10, 10);
  EXPECT_EQ(emf.DrawToDC(dc.dc), 0);
}

TEST(Emf, ScreenMeasures) {
  {
    KnownScreen screen;
    clsEmf emf;
    // 96 pixels at 96 an inch is one inch, 2540 hundredths of a millimetre.
    EXPECT_NEAR(emf.PixToHimetricX(96), 2540, 1e-9);
    // The screen reports whole millimetres: 286 for 285.75.
    EXPECT_NEAR(emf.PixToHimetricY(96), 96 * 100 * 286 / 1080.0, 1e-9);
  }
  // A screen reporting 0 mm has no pixels-per-millimetre, so PixPerMmX raises "PX = 0" instead of
  // dividing.
  SetReferenceScreen({1920, 1080, 0, 0});
  clsEmf emf;
  std::string description;
  EXPECT_EQ(ErrorOf([&] { emf.PixPerMmX(); }, nullptr, &description), ObjectErrorBase);
  EXPECT_EQ(description, "PX = 0");
  // No KnownScreen owns this reference, so it is cleared by hand.
  ClearReferenceScreen();
}

// A picture of 96 x 96 pixels (one inch) with a red square on pixels 0 to 9.
void RedSquare(clsEmf& emf) {
  // An ASSERT in a void helper returns from the helper only; the calling test then goes on with
  // what was recorded.
  ASSERT_TRUE(emf.Create(2540, 2540));
  clsGdiPlot plot;
  // Device and world are both 96 x 96, one world unit per pixel, so the square covers pixels 0 to
  // 9.
  plot.InitGraphicDevice(emf.hGraphics(), 96, 96, 96, 96);
  plot.InitPlotspace(0, 0, 0, 0xFFFFFF, TestFont());
  plot.PutBoxFill(0, 0, 0, 10, 10, kRed);
  plot.PutLine(0, 0, 50, 40, 50, kBlack);  // pen width 0: one pixel
  plot.ReleaseDevice();
  ASSERT_TRUE(emf.StopRecording());
}

TEST(Emf, DrawGraphicsAtItsFrameAndAtDoubleSize) {
  KnownScreen screen;
  clsEmf emf;
  RedSquare(emf);
  EXPECT_EQ(emf.PixelWidth(), 40) << "the line and half its pen";
  {
    MemoryDc dc(200, 200);
    // DrawToDC returns -1 on success and 0 on failure.
    EXPECT_EQ(emf.DrawToDC(dc.dc), -1);
    EXPECT_EQ(dc.Pixel(5, 5), QColor(Qt::red));
    EXPECT_EQ(dc.Pixel(12, 5), QColor(Qt::white));
  }
  {
    // At (254, 254) 0.01 mm = (10, 10) pixels, twice the size: the place doubles too.
    MemoryDc dc(200, 200);
    // The offset of 10 pixels is doubled to 20 and the square to 20 pixels, so it spans 20 to 39:
    // 21 and 30 are red, 18 and 42 white.
    EXPECT_EQ(emf.DrawToDC(dc.dc, 254, 254, 2 * 2540, 2 * 2540), -1);
    EXPECT_EQ(dc.Pixel(30, 30), QColor(Qt::red));
    EXPECT_EQ(dc.Pixel(21, 21), QColor(Qt::red));
    EXPECT_EQ(dc.Pixel(18, 18), QColor(Qt::white));
    EXPECT_EQ(dc.Pixel(42, 42), QColor(Qt::white));
    // The one-pixel line at y 50 lands at 2 x (10 + 50) and grows to two pixels.
    int rows = 0;
    // Rows 117 to 123 bracket 120 so a line landing one row off is still counted.
    for (int y = 117; y <= 123; ++y) rows += dc.Inked(60, y);
    EXPECT_EQ(rows, 2);
  }
  {
    // A width given alone replaces the width only: the picture keeps its place and height.
    MemoryDc dc(200, 200);
    // With height 0 the picture is 20 pixels wide but still 10 high: (15, 5) is red, (15, 12)
    // white.
    EXPECT_EQ(emf.DrawToDC(dc.dc, 0, 0, 2 * 2540, 0), -1);
    EXPECT_EQ(dc.Pixel(15, 5), QColor(Qt::red));
    EXPECT_EQ(dc.Pixel(15, 12), QColor(Qt::white));
  }
  // A null context draws nothing and returns 0.
  EXPECT_EQ(emf.DrawToDC(0), 0);
}

TEST(Emf, PrintToClipboardGivesTheBytesAndABitmapAndThePictureNoLongerDraws) {
  KnownScreen screen;
  clsEmf emf;
  RedSquare(emf);
  ASSERT_TRUE(emf.PrintToClipboard());
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  const QByteArray bytes = data->data("image/emf");
  // The first record is at least the 108-byte header, whose type is 1.
  ASSERT_GE(bytes.size(), 108);
  uint32_t type = 0;
  std::memcpy(&type, bytes.constData(), 4);
  EXPECT_EQ(type, 1u);
  // The same picture is also offered as a bitmap rendering.
  const QImage image = qvariant_cast<QImage>(data->imageData());
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
  MemoryDc dc(20, 20);
  // Once on the clipboard the picture no longer belongs to the recorder, so drawing returns 0.
  EXPECT_EQ(emf.DrawToDC(dc.dc), 0);
}

// The records of an enhanced metafile, read straight from the public layout.
struct EmfRecord {
  uint32_t type;
  // The record body without its 8-byte type and size prefix, so body offset N is record offset N +
  // 8.
  std::string body;
  // memcpy reads a little-endian word at any alignment; at must leave four bytes in the body.
  uint32_t U32(size_t at) const {
    uint32_t v = 0;
    std::memcpy(&v, body.data() + at, 4);
    return v;
  }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
};

// Walks records by their size fields and stops at a size under 8, not a multiple of 4 or running
// past the end, returning the records read so far.
std::vector<EmfRecord> ReadEmf(const std::string& bytes) {
  std::vector<EmfRecord> out;
  size_t at = 0;
  while (at + 8 <= bytes.size()) {
    uint32_t type = 0, size = 0;
    std::memcpy(&type, bytes.data() + at, 4);
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (size < 8 || size % 4 || at + size > bytes.size()) break;
    out.push_back({type, bytes.substr(at + 8, size - 8)});
    at += size;
  }
  return out;
}

std::string TextOf(const EmfRecord& r) {
  // EMRTEXT after the bounds, graphics mode and scales; offsets count from the record's start.
  const uint32_t n = r.U32(36), off = r.U32(40);
  std::string s;
  // Only the low byte of each UTF-16 unit is kept, enough for ASCII text.
  for (uint32_t i = 0; i < n; ++i) s += static_cast<char>(r.body[off - 8 + 2 * i]);
  return s;
}

// Lines, a curve, boxes, a half-opaque fill, an arc and text on a 400 x 300 pixel frame.
void SamplePicture(clsEmf& emf) {
  ASSERT_TRUE(emf.Create(400, 300, "Torvan", "Sample", 2));
  clsGdiPlot plot;
  plot.InitGraphicDevice(emf.hGraphics(), 400, 300, 400, 300);
  plot.InitPlotspace(0, 0, 0, 0xFFFFFF, TestFont());
  plot.SetPenWidth(2);
  plot.PutLine2(0, 10, 10, 100, 10, kBlack);
  plot.PutLine2(0, 100, 10, 100, 60, kBlack);
  // Forty joined segments of a sine wave, x 120 to 320 and y 150 plus or minus 40, each starting
  // where the last ended.
  for (int i = 0; i < 40; ++i) {
    const float x = 120 + 5.0f * i;
    plot.PutLine2(0, x, 150 + 40 * std::sin(i / 5.0f), x + 5, 150 + 40 * std::sin((i + 1) / 5.0f), kRed);
  }
  plot.PutBox(0, 20, 200, 120, 280, kBlack);
  plot.PutBoxFill(0, 150, 200, 250, 280, kRed, 128);
  // Half a turn from 0 to pi.
  plot.PutArc(0, 330, 80, 40, kBlack, 0, 3.1415927f);
  plot.PutText(0, 20, 100, "Hello", kBlack);
  plot.ReleaseDevice();
  ASSERT_TRUE(emf.StopRecording());
}

TEST(EmfFile, SavedPictureReadsBackRecordByRecord) {
  KnownScreen screen;
  TempDir dir;
  clsEmf emf;
  SamplePicture(emf);
  const std::string path = dir.File("sample.emf");
  ASSERT_TRUE(emf.SaveEmf(path));
  const std::string bytes = TempDir::Read(path);
  const auto records = ReadEmf(bytes);
  ASSERT_GE(records.size(), 3u);
  const EmfRecord& h = records.front();
  ASSERT_EQ(h.type, 1u);
  EXPECT_EQ(h.U32(32), 0x464D4520u) << "signature";
  // Header totals must match what the file actually holds.
  EXPECT_EQ(h.U32(40), bytes.size()) << "byte count";
  EXPECT_EQ(h.U32(44), records.size()) << "record count";
  // Frame in 0.01 mm: 400 x 300 pixels at 96 dots per inch.
  EXPECT_EQ(h.I32(16), 0);
  // 400 px / 96 x 2540 = 10583.3 and 300 px gives 7937.5, each allowed one unit of rounding.
  EXPECT_NEAR(h.I32(24), 10583, 1);
  EXPECT_NEAR(h.I32(28), 7938, 1);
  EXPECT_EQ(h.I32(64), 1920) << "reference width in pixels";
  EXPECT_EQ(h.I32(72), 508) << "reference width in mm";
  // Bounds in device pixels hold everything drawn.
  EXPECT_LE(h.I32(0), 10);
  EXPECT_GE(h.I32(8), 370);
  EXPECT_EQ(records.back().type, 14u) << "end of file";
  std::map<uint32_t, int> count;
  for (const auto& r : records) ++count[r.type];
  EXPECT_GE(count[87], 2) << "16-bit polylines";
  EXPECT_GE(count[85], 1) << "16-bit Beziers of the arc";
  EXPECT_GE(count[43], 1) << "rectangle";
  EXPECT_EQ(count[114], 1) << "the half-opaque fill blended";
  EXPECT_EQ(count[84], 1) << "text";
  EXPECT_GE(count[95], 1) << "pens";
  EXPECT_GE(count[39], 1);
  EXPECT_EQ(count[82], 1) << "one font";
  EXPECT_EQ(count[70], 0) << "no EMF+ comments";
  for (const auto& r : records) {
    if (r.type == 84) {
      EXPECT_EQ(TextOf(r), "Hello");
    }
    if (r.type == 114) {
      EXPECT_EQ(static_cast<uint8_t>(r.body[34]), 128) << "constant alpha";
    }
  }
  // The first polyline is the joined pair: from (10, 10) through the corner (100, 10) to (100, 60).
  for (const auto& r : records) {
    if (r.type != 87) continue;
    // The count follows the 16-byte bounds; points start at 20, each two int16 values, four bytes.
    const uint32_t n = r.U32(16);
    std::vector<int16_t> pt(2 * n);
    std::memcpy(pt.data(), r.body.data() + 20, 4 * n);
    EXPECT_EQ(pt[0], 10);
    EXPECT_EQ(pt[1], 10);
    EXPECT_EQ(pt[2 * n - 2], 100);
    EXPECT_EQ(pt[2 * n - 1], 60);
    bool corner = false;
    for (uint32_t i = 0; i < n; ++i) corner |= pt[2 * i] == 100 && pt[2 * i + 1] == 10;
    EXPECT_TRUE(corner);
    // Only the first polyline is checked.
    break;
  }
}

TEST(EmfFile, Emf2SvgDrawsTheSavedPicture) {
  const char* tool = "/usr/bin/emf2svg-conv";
  // The converter is an outside tool; without it the test is skipped, not failed.
  if (::access(tool, X_OK) != 0) GTEST_SKIP() << "emf2svg-conv is not installed";
  KnownScreen screen;
  TempDir dir;
  clsEmf emf;
  SamplePicture(emf);
  ASSERT_TRUE(emf.SaveEmf(dir.File("s.emf")));
  // Paths are quoted for the shell and errors are merged into the output.
  const std::string cmd = std::string(tool) + " -i '" + dir.File("s.emf") + "' -o '" + dir.File("s.svg") + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string svg = TempDir::Read(dir.File("s.svg"));
  ASSERT_FALSE(svg.empty());
  EXPECT_NE(svg.find("Hello]]></text>"), std::string::npos) << "the text";
  EXPECT_NE(svg.find("<path"), std::string::npos) << "polylines and the arc";
  EXPECT_NE(svg.find("<rect x=\"20.0000\" y=\"200.0000\""), std::string::npos) << "the box";
  EXPECT_NE(svg.find("fill-opacity=\"0.5020\""), std::string::npos) << "the blended fill";
  EXPECT_NE(svg.find("font-size=\"16.0000\""), std::string::npos) << "12 points at 96 dots per inch";
  EXPECT_NE(svg.find("stroke-width=\"2.0000\""), std::string::npos) << "the traces' pen";
  // The converter sizes its drawing by the header's bounds of what was drawn.
  const auto header = ReadEmf(TempDir::Read(dir.File("s.emf"))).front();
  // The expected width is bounds right minus left, formatted as the converter prints it.
  const std::string width = "width=\"" + std::to_string(header.I32(8) - header.I32(0)) + ".0000\"";
  EXPECT_NE(svg.find(width), std::string::npos) << svg.substr(0, 300);
}

TEST(EmfFile, AFailedSaveKeepsTheOldFile) {
  KnownScreen screen;
  TempDir dir;
  const std::string path = dir.Write("kept.emf", "old picture");
  clsEmf emf;
  ASSERT_TRUE(emf.Create(1000, 1000));
  // A save while still recording fails and must leave the old file as it was.
  EXPECT_FALSE(emf.SaveEmf(path)) << "still recording";
  EXPECT_EQ(TempDir::Read(path), "old picture");
  emf.StopRecording();
  // A path under a regular file cannot be created, so this save fails too.
  const std::string notAFolder = dir.Write("file", "x") + "/picture.emf";
  EXPECT_FALSE(emf.SaveEmf(notAFolder));
  EXPECT_TRUE(emf.SaveEmf(path));
  EXPECT_NE(TempDir::Read(path), "old picture");
  // Nothing but the two files is left in the folder.
  int entries = 0;
  if (DIR* d = ::opendir(dir.Path().c_str())) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') ++entries;
    ::closedir(d);
  }
  EXPECT_EQ(entries, 2);
}

TEST(EmfFile, RendererWritesAFileMetafileWhenItsRecordingEnds) {
  KnownScreen screen;
  TempDir dir;
  cGDIpRenderer r;
  r.AttachTokenClass(TestToken());
  const std::u16string description(u"App\0Pic\0\0", 9);
  const int32_t mf = r.CreateMetafile(2540, 2540, 5, 7, dir.File("r.emf"), description);
  const int32_t g = r.CreateHGraphicsFromMetafile(mf);
  // The file stays empty until the graphics recording it is destroyed.
  EXPECT_TRUE(TempDir::Read(dir.File("r.emf")).empty());
  r.DestroyHGraphics(g);
  const auto records = ReadEmf(TempDir::Read(dir.File("r.emf")));
  ASSERT_FALSE(records.empty());
  const EmfRecord& h = records.front();
  // App, NUL, Pic, NUL, NUL: nine UTF-16 units.
  EXPECT_EQ(h.U32(52), 9u) << "description characters";
  EXPECT_EQ(h.U32(56), 108u);
  EXPECT_EQ(h.I32(24), 2540);
  r.DisposeMetafile(mf);
}

}  // namespace
