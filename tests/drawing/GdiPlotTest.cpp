// The plot surface: the line buffer seen through a recording, and what lands on a bitmap.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include "drawing/GdipHandles.h"
#include "drawing/RecordingDevice.h"
#include "drawing/cGDIpPenBrush.h"
#include "drawing/cGDIpRenderer.h"
#include "drawing/clsEmf.h"
#include "drawing/clsGdiPlot.h"
#include "drawing/modGdi.h"
#include "tests/drawing/DrawingTestApp.h"
#include "tests/support/ErrorOf.h"

namespace {

// Red sits in the low byte and blue in the high one.
constexpr int32_t kRed = 0x0000FF, kBlue = 0xFF0000, kBlack = 0;
// Arc angles are in radians.
constexpr float kHalfPi = 1.5707963f, kPi = 3.1415927f;

StdFont TestFont() {
  StdFont f;
  f.Name = "DejaVu Sans";
  f.Size = 10;
  return f;
}

// The application and the program's token come before any drawing object.
struct StartedDrawing {
  // As a base class it runs before the derived class's members are built, so the token exists
  // before any surface.
  StartedDrawing() { TestToken(); }
};

// A surface on a recording, so the test sees each curve the buffer draws.
struct RecordedSurface : StartedDrawing {
  // Curves already recorded by setup are counted into base so NewLines reports only the test's
  // own.
  explicit RecordedSurface(int w = 200, int h = 100) {
    emf.Create(w, h, "", "", 2);
    plot.InitGraphicDevice(emf.hGraphics(), w, h, w, h);
    plot.InitPlotspace(0, 0, 0, 0xFFFFFF, TestFont());
    plot.SetPenWidth(2);
    base = Lines().size();
  }
  // The point counts of the curves drawn so far (a curve of n points is n - 1 segments).
  std::vector<int> Lines() const {
    std::vector<int> out;
    for (const RecordedCommand& c : emf.Picture()->Commands())
      if (c.op == RecordedCommand::Lines) out.push_back(c.count / 2 + 1);
    return out;
  }
  std::vector<int> NewLines() const {
    auto all = Lines();
    return std::vector<int>(all.begin() + static_cast<long>(base), all.end());
  }
  clsEmf emf;
  clsGdiPlot plot;
  size_t base = 0;
};

TEST(GdiPlotBuffer, JoinedSegmentsOfOneColourDrawAsOneCurve) {
  RecordedSurface s;
  s.plot.PutLine2(0, 0, 0, 10, 0, kRed);
  s.plot.PutLine2(0, 10, 0, 10, 10, kRed);
  s.plot.PutLine2(0, 10, 10, 20, 10, kRed);
  EXPECT_TRUE(s.NewLines().empty()) << "held in the buffer";
  // Three joined segments buffer four points.
  EXPECT_EQ(s.plot.BufferedPoints(), 4);
  float w = 0, h = 0;
  s.plot.GetTextExtent(w, h, "x");
  EXPECT_TRUE(s.NewLines().empty()) << "measuring text does not flush";
  // A segment starting elsewhere first draws the three.
  s.plot.PutLine2(0, 50, 50, 60, 50, kRed);
  EXPECT_EQ(s.NewLines(), (std::vector<int>{4}));
  // Another colour flushes as well.
  s.plot.PutLine2(0, 60, 50, 70, 50, kBlue);
  // The colour change draws the held (50, 50)-(60, 50) segment as two points and keeps the blue
  // one.
  EXPECT_EQ(s.NewLines(), (std::vector<int>{4, 2}));
  s.plot.Refresh();
  // Refresh draws the blue segment still held.
  EXPECT_EQ(s.NewLines(), (std::vector<int>{4, 2, 2}));
  EXPECT_EQ(s.plot.BufferedPoints(), 0);
}

TEST(GdiPlotBuffer, AFullBufferDrawsAndTheLineGoesOnWithoutAGap) {
  RecordedSurface s(1400, 100);
  // 1200 joined segments are 1201 points; the buffer draws at 1000 and starts again from its last
  // point, so 1000 + 202 holds that point twice.
  for (int i = 0; i < 1200; ++i) s.plot.PutLine2(0, float(i), 50, float(i + 1), 50, kRed);
  s.plot.Update(0);
  EXPECT_EQ(s.NewLines(), (std::vector<int>{1000, 202}));
  const auto& cmds = s.emf.Picture()->Commands();
  const auto& pts = s.emf.Picture()->Points();
  const RecordedCommand& first = cmds[cmds.size() - 2];
  const RecordedCommand& second = cmds.back();
  // The second curve starts on the exact point the first ended on.
  EXPECT_EQ(pts[static_cast<size_t>(first.first + first.count - 1)], pts[static_cast<size_t>(second.first)]);
}

TEST(GdiPlotBuffer, NonFiniteSegmentsDrawNothingAndFarOnesAreCut) {
  RecordedSurface s;
  s.plot.PutLine2(0, NAN, 0, 10, 0, kRed);
  s.plot.PutLine2(0, 0, 0, INFINITY, 0, kRed);
  // Segments with NaN or infinite ends are dropped before buffering.
  EXPECT_EQ(s.plot.BufferedPoints(), 0);
  s.plot.PutLine2(0, -1e12f, 50, 1e12f, 50, kRed);
  s.plot.Refresh();
  ASSERT_EQ(s.NewLines(), (std::vector<int>{2}));
  const RecordedCommand& c = s.emf.Picture()->Commands().back();
  const QPointF a = s.emf.Picture()->Points()[static_cast<size_t>(c.first)];
  EXPECT_LE(a.x(), 0);
  // The far segment is cut to the plot space; rounding ±1e12 first would give a wild start point.
  EXPECT_GT(a.x(), -1000) << "cut in double precision before rounding";
}

// A surface on a white bitmap of 200 x 100 pixels, one world and one user unit a pixel.
struct BitmapSurface : StartedDrawing {
  // Scales of 0 keep one user unit per pixel.
  BitmapSurface(float scaleWidth = 0, float scaleHeight = 0) : dc(200, 100) {
    EXPECT_TRUE(plot.InitDevice(dc.dc, 200, 100, 200, 100));
    plot.InitPlotspace(0, scaleWidth, scaleHeight, 0xFFFFFF, TestFont());
  }
  MemoryDc dc;
  clsGdiPlot plot;
};

TEST(GdiPlotPixels, PenWidthZeroDrawsOnlyTheClassicLines) {
  BitmapSurface s;
  s.plot.SetPenWidth(0);
  s.plot.PutLine(0, 10, 10, 60, 10, kBlack);
  s.plot.PutBox(0, 10, 20, 60, 40, kBlack);
  // With pen width 0 the later checks show PutLine2, the arc and the circle leave no ink; only
  // PutLine and PutBox draw.
  s.plot.PutLine2(0, 10, 60, 60, 60, kBlack);
  s.plot.PutArc(0, 150, 50, 20, kBlack, 0, kPi);
  s.plot.PutCircle(0, 150, 50, 30, kBlack);
  s.plot.PutEllipse(0, 100, 70, 190, 95, kBlack);
  s.plot.Refresh();
  EXPECT_TRUE(s.dc.Inked(30, 10));
  EXPECT_FALSE(s.dc.Inked(30, 11)) << "one pixel wide";
  EXPECT_FALSE(s.dc.Inked(30, 9));
  // The line runs from x 10 to 60 but pixel 60 is not drawn.
  EXPECT_FALSE(s.dc.Inked(60, 10)) << "the last pixel of a line is left out";
  EXPECT_TRUE(s.dc.Inked(10, 30));
  EXPECT_TRUE(s.dc.Inked(59, 30));
  EXPECT_FALSE(s.dc.Inked(30, 30)) << "an outline only";
  EXPECT_FALSE(s.dc.Inked(30, 60));
  EXPECT_FALSE(s.dc.Inked(150, 30));
  EXPECT_FALSE(s.dc.Inked(180, 50));
}

TEST(GdiPlotPixels, ArcAnglesRunCounterClockwiseWithYUp) {
  struct {
    const char* name;
    float start, end;
    bool upperRight, upperLeft, lowerRight, right, left;
  } cases[] = {
      {"0 to a quarter turn", 0, kHalfPi, true, false, false, true, false},
      {"three quarters to a quarter: the right half", 3 * kHalfPi, kHalfPi, true, false, true, true, false},
  };
  for (const auto& c : cases) {
    BitmapSurface s;
    s.plot.SetPenWidth(2);
    s.plot.PutArc(0, 100, 50, 30, kBlack, c.start, c.end);
    const int d = 21;  // 30 / sqrt 2
    // With y up, "upper" is a smaller pixel row: 50 - d.
    EXPECT_EQ(s.dc.InkedNear(100 + d, 50 - d), c.upperRight) << c.name;
    EXPECT_EQ(s.dc.InkedNear(100 - d, 50 - d), c.upperLeft) << c.name;
    EXPECT_EQ(s.dc.InkedNear(100 + d, 50 + d), c.lowerRight) << c.name;
    EXPECT_EQ(s.dc.InkedNear(130, 50), c.right) << c.name;
    EXPECT_EQ(s.dc.InkedNear(70, 50), c.left) << c.name;
  }
}

TEST(GdiPlotPixels, TextTopLeftIsOnePixelBelowThePoint) {
  BitmapSurface s;
  s.plot.PutText(0, 20, 30, "Hx", kBlack);
  // The same text drawn by the renderer one pixel lower, with the font the surface makes.
  MemoryDc ref(200, 100);
  cGDIpRenderer r;
  cGDIpPenBrush pb;
  r.AttachTokenClass(TestToken());
  pb.AttachTokenClass(TestToken());
  const int32_t g = r.CreateHGraphicsFromHDC(ref.dc);
  r.SetPageUnit(g, 2);
  r.SetSmoothingMode(g, 4);
  const int32_t fam = r.CreateFontFamilyFromName("DejaVu Sans");
  // Ten points become pixels through the vertical dots per inch over 72.
  const int32_t font = r.CreateFont(fam, 10 * r.GetDpiY(g) / 72, 0, 2);
  r.DrawString(g, font, pb.CreateSolidBrush(0xFF000000), "Hx", 20, 31);
  r.DestroyHGraphics(g);
  int diff = 0, inked = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      // Every pixel must agree on being inked; any difference fails.
      diff += s.dc.Inked(x, y) != ref.Inked(x, y);
      inked += ref.Inked(x, y);
    }
  // Guards against both images being blank, which would also give no difference.
  EXPECT_GT(inked, 20);
  EXPECT_EQ(diff, 0);
  // Size 3 is drawn at 5 points, size 0 at the font's size.
  float w3 = 0, h3 = 0, w5 = 0, h5 = 0, w0 = 0, h0 = 0, w10 = 0, h10 = 0;
  s.plot.GetTextExtent(w3, h3, "Hx", false, 3);
  s.plot.GetTextExtent(w5, h5, "Hx", false, 5);
  s.plot.GetTextExtent(w0, h0, "Hx");
  s.plot.GetTextExtent(w10, h10, "Hx", false, 10);
  EXPECT_EQ(w3, w5);
  EXPECT_EQ(h3, h5);
  // Size 0 takes the surface's font size, 10.
  EXPECT_EQ(w0, w10);
}

TEST(GdiPlotPixels, TextExtentOfTwoLines) {
  BitmapSurface s;
  float w1 = 0, h1 = 0, w2 = 0, h2 = 0, w = 0, h = 0;
  s.plot.GetTextExtent(w1, h1, "a");
  s.plot.GetTextExtent(w2, h2, "wide line");
  s.plot.GetTextExtent(w, h, "a\rwide line");
  // A carriage return splits lines: the width is the wider line, the height the sum.
  EXPECT_FLOAT_EQ(w, std::max(w1, w2));
  EXPECT_FLOAT_EQ(h, h1 + h2);
  float ew = 7, eh = 8;
  // Empty text leaves the outputs untouched, so the preset 7 and 8 remain.
  s.plot.GetTextExtent(ew, eh, "");
  EXPECT_EQ(ew, 7);
  EXPECT_EQ(eh, 8);
}

TEST(GdiPlotPixels, BoxFillAtHalfOpacityAndClearScreen) {
  BitmapSurface s;
  // Red at 128 over white: red stays 255, green and blue fall to about 127.
  s.plot.PutBoxFill(0, 10, 10, 50, 50, kRed, 128);
  const QColor c = s.dc.Pixel(30, 30);
  EXPECT_NEAR(c.red(), 255, 2);
  EXPECT_NEAR(c.green(), 127, 3);
  EXPECT_NEAR(c.blue(), 127, 3);
  EXPECT_EQ(s.dc.Pixel(60, 30), QColor(Qt::white));
  s.plot.SetBackColor(kBlue);
  s.plot.ClearScreen(1);
  EXPECT_EQ(s.dc.Pixel(100, 50), QColor(Qt::white)) << "only layer 0 clears";
  s.plot.ClearScreen(0);
  EXPECT_EQ(s.dc.Pixel(100, 50), QColor(Qt::blue));
  // The clear paints opaque over the blended box.
  EXPECT_EQ(s.dc.Pixel(30, 30), QColor(Qt::blue)) << "full opacity";
}

TEST(GdiPlotPixels, SystemColoursDrawInTheDisplaysColour) {
  BitmapSurface s;
  // Button face: (240, 240, 240) on a screen without a theme, not RGB(15, 0, 0).
  s.plot.SetBackColor(static_cast<int32_t>(0x8000000Fu));
  s.plot.ClearScreen(0);
  EXPECT_EQ(s.dc.Pixel(100, 50), QColor(240, 240, 240));
  s.plot.PutBoxFill(0, 0, 0, 20, 20, static_cast<int32_t>(0x80000005u));
  // This system colour index also comes out white on this display.
  EXPECT_EQ(s.dc.Pixel(10, 10), QColor(Qt::white));
}

TEST(GdiPlotPixels, MovePlotRelMovesTheOriginAndTheClip) {
  BitmapSurface s;
  s.plot.SetPenWidth(2);
  // The origin moves to (100, 50), so the first line lands on x 100 to 140 at y 50.
  s.plot.MovePlotRel(100, 50);
  s.plot.PutLine2(0, 0, 0, 40, 0, kBlack);
  s.plot.PutLine2(0, -60, 10, -10, 10, kBlack);  // left of the moved plot space: clipped
  s.plot.Refresh();
  EXPECT_TRUE(s.dc.InkedNear(120, 50));
  // (70, 60) is where the clipped segment would have landed.
  EXPECT_FALSE(s.dc.InkedNear(70, 60));
  // Moving back restores both origin and clip.
  s.plot.MovePlotRel(-100, -50);
  s.plot.PutLine2(0, 0, 20, 40, 20, kBlack);
  s.plot.Refresh();
  EXPECT_TRUE(s.dc.InkedNear(20, 20));
}

TEST(GdiPlotPixels, UserUnitsScaleEveryPrimitive) {
  BitmapSurface s(2000, 1000);  // ten user units a pixel
  // 100 to 300 user units land on pixels 10 to 30: (20, 20) is red, (35, 35) white.
  s.plot.PutBoxFill(0, 100, 100, 300, 300, kRed);
  EXPECT_EQ(s.dc.Pixel(20, 20), QColor(Qt::red));
  EXPECT_EQ(s.dc.Pixel(35, 35), QColor(Qt::white));
  s.plot.SetPenWidth(0);
  s.plot.PutLine(0, 500, 500, 900, 500, kBlack);
  EXPECT_TRUE(s.dc.Inked(70, 50));
}

TEST(GdiPlotPixels, PicturesAtTheirOwnSizeAndOnAParallelogram) {
  BitmapSurface s;
  QImage red(10, 10, QImage::Format_RGB32);
  red.fill(Qt::red);
  const int32_t bmp = gdi::CreateBitmapFromImage(red);
  // A 10 x 10 picture at (20, 20) covers pixels 20 to 29.
  s.plot.PutPicture(0, 20, 20, bmp);
  EXPECT_EQ(s.dc.Pixel(25, 25), QColor(Qt::red));
  EXPECT_EQ(s.dc.Pixel(31, 25), QColor(Qt::white));
  // Upper-left (100, 10), upper-right (140, 10), lower-left (100, 30): stretched to 40 x 20.
  s.plot.PutPicturePlg(0, 100, 10, 140, 10, 100, 30, bmp);
  // The picture now spans x 100 to 140.
  EXPECT_EQ(s.dc.Pixel(135, 25), QColor(Qt::red));
  EXPECT_EQ(s.dc.Pixel(145, 25), QColor(Qt::white));
  s.plot.PutPicture(0, 60, 60, 424242);  // not a bitmap: nothing, the context given back
  EXPECT_EQ(s.plot.hDC(), 0);
  gdi::DeleteObject(bmp);
}

TEST(GdiPlotDevice, BindingRules) {
  MemoryDc dc(50, 50);
  TestToken();
  clsGdiPlot plot;
  EXPECT_FALSE(plot.InitDevice(0, 50, 50, 50, 50));
  // A zero device width raises error 11 rather than returning false.
  EXPECT_EQ(ErrorOf([&] { plot.InitDevice(dc.dc, 0, 50, 50, 50); }), 11);
  EXPECT_EQ(ErrorOf([&] { plot.InitDevice(dc.dc, 50, 0, 50, 50); }), 11);
  EXPECT_FALSE(plot.InitGraphicDevice(0, 1, 1, 1, 1));
  plot.PutBoxFill(0, 0, 0, 10, 10, kRed);  // unbound: nothing
  EXPECT_EQ(dc.Pixel(5, 5), QColor(Qt::white));
  clsEmf emf;
  emf.Create(50, 50, "", "", 2);
  EXPECT_TRUE(plot.InitGraphicDevice(emf.hGraphics(), 50, 50, 50, 0));
  plot.InitPlotspace(0, 0, 0, 0xFFFFFF, TestFont());
  // A height of 0 counts as 1 world unit: the whole device is one unit high.
  plot.PutBoxFill(0, 0, 0, 50, 1, kRed);
  plot.ReleaseDevice();
  // Release zeroes the surface's graphics handle.
  EXPECT_EQ(plot.hGraphics(), 0);
  emf.StopRecording();
  EXPECT_EQ(emf.PixelHeight(), 49);
}

TEST(GdiPlotDevice, ReleaseDeletesEverythingTheSurfaceMade) {
  TestToken();
  // Each cycle makes text, pens, arcs, pictures and a rebinding, then releases everything.
  auto cycle = [] {
    MemoryDc dc(50, 50);
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    const int32_t bmp = gdi::CreateBitmapFromImage(red);
    clsGdiPlot plot;
    plot.InitDevice(dc.dc, 50, 50, 50, 50);
    plot.InitPlotspace(0, 0, 0, 0xFFFFFF, TestFont());
    plot.SetPenWidth(1);
    plot.PutLine2(0, 0, 0, 10, 10, kRed);
    plot.PutText(0, 1, 1, "a", kBlack);
    plot.PutLine(0, 0, 5, 10, 5, kBlack);
    plot.PutArc(0, 25, 25, 10, kBlue, 0, 1);
    // Binding again releases the first binding.
    plot.InitDevice(dc.dc, 50, 50, 50, 50);
    plot.InitPlotspace(0, 0, 0, 0xFFFFFF, TestFont());
    plot.PutText(0, 1, 1, "b", kBlack);
    plot.PutPicture(0, 1, 1, bmp);
    plot.PutPicturePlg(0, 1, 1, 9, 1, 1, 9, bmp);
    plot.ReleaseDevice();
    gdi::DeleteObject(bmp);
  };
  cycle();  // the stock pens and brushes are made once, at their first use
  using gdip::Kind;
  const Kind kinds[] = {Kind::Graphics, Kind::Pen, Kind::Brush, Kind::Font, Kind::FontFamily, Kind::Dc,
                        Kind::GdiPen, Kind::GdiBrush, Kind::Region, Kind::Bitmap};
  std::map<Kind, int> before;
  // Counts taken after the first cycle must match after the second, so the second cycle deletes
  // all it makes.
  for (Kind k : kinds) before[k] = gdip::Count(k);
  cycle();
  for (Kind k : kinds) EXPECT_EQ(gdip::Count(k), before[k]) << static_cast<int>(k);
}

}  // namespace
