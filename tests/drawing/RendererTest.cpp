// The renderer on a bitmap: fills and outlines, curves, clips, text, modes and the metafile
// header readers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "drawing/GdipHandles.h"
#include "drawing/RecordingDevice.h"
#include "drawing/cGDIpPenBrush.h"
#include "drawing/cGDIpRenderer.h"
#include "tests/drawing/DrawingTestApp.h"
#include "tests/support/ErrorOf.h"

namespace {

// Fully opaque ARGB colours used as pen and fill colours throughout; pixels are then compared
// against Qt::red and Qt::blue within a tolerance.
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// Each test gets a 40 by 40 memory context with one graphics handle on it. The renderer and the
// pen and brush object both attach to the shared test token before any handle is made. The
// destructor releases the graphics handle before the context member is destroyed.
struct RendererFixture : ::testing::Test {
  RendererFixture() : dc(40, 40) {
    r.AttachTokenClass(TestToken());
    pb.AttachTokenClass(TestToken());
    g = r.CreateHGraphicsFromHDC(dc.dc);
    // The tests below treat drawing coordinates as pixel positions of dc under this page unit,
    // e.g. an ellipse at 5..35 is checked at pixel (20,20).
    r.SetPageUnit(g, 2);
  }
  ~RendererFixture() override { r.DestroyHGraphics(g); }
  // Each of red, green and blue may differ by up to 59, so blended edges still match; alpha is not
  // compared. For example a red channel of 200 matches 255, but 190 does not, since the difference
  // is 65.
  bool Is(int x, int y, QColor c) const {
    const QColor p = dc.Pixel(x, y);
    return std::abs(p.red() - c.red()) < 60 && std::abs(p.green() - c.green()) < 60 && std::abs(p.blue() - c.blue()) < 60;
  }
  MemoryDc dc;
  cGDIpRenderer r;
  cGDIpPenBrush pb;
  int32_t g = 0;
};

// Each case gives DrawEllipse's expected return and the colours at the centre (20,20) and on the
// left edge (5,20). Pen 0 or fill 0 skips that part, and with neither the call returns false. The
// corner (1,1) lies outside the circle and must stay white.
TEST_F(RendererFixture, EllipseFillCases) {
  const int32_t pen = pb.CreatePen(kBlue, 3);
  struct {
    const char* name;
    int32_t pen;
    uint32_t fill;
    bool result;
    QColor centre, edge;
  } cases[] = {
      {"fill colour only", 0, kRed, true, Qt::red, Qt::red},
      {"pen only", pen, 0, true, Qt::white, Qt::blue},
      {"fill then outline", pen, kRed, true, Qt::red, Qt::blue},
      {"nothing", 0, 0, false, Qt::white, Qt::white},
  };
  for (const auto& c : cases) {
    // Erasing to white before every case keeps one case's ink from passing the next case's checks.
    r.EraseHGraphics(g, 0xFFFFFFFF);
    EXPECT_EQ(r.DrawEllipse(g, 5, 5, 30, 30, c.pen, c.fill), c.result) << c.name;
    EXPECT_TRUE(Is(20, 20, c.centre)) << c.name;
    EXPECT_TRUE(Is(5, 20, c.edge)) << c.name;
    EXPECT_TRUE(Is(1, 1, Qt::white)) << c.name;
  }
}

// With pen 0, DrawPie ignores the fill colour, returns false and leaves the lower right quarter
// white. DrawArc with a pen draws the curve only.
TEST_F(RendererFixture, PieAndArcUseOnlyThePen) {
  EXPECT_FALSE(r.DrawPie(g, 5, 5, 30, 30, 0, 90, 0, kRed)) << "a pie with only a fill draws nothing";
  EXPECT_TRUE(Is(30, 25, Qt::white));
  const int32_t pen = pb.CreatePen(kBlue, 3);
  // Clockwise from the positive x axis: a quarter from 0 to 90 degrees is the lower right.
  EXPECT_TRUE(r.DrawArc(g, 5, 5, 30, 30, 0, 90, pen));
  // (20,35) is the bottom of the circle centred at (20,20) with radius 15, inside the 0..90
  // quarter; (20,5) is its top, outside that quarter.
  EXPECT_TRUE(Is(20, 35, Qt::blue));
  EXPECT_TRUE(Is(20, 5, Qt::white));
}

// Each of the count rectangles is filled, while the gap at (16,16) between them stays white. A
// null array fails even with a count of 2.
TEST_F(RendererFixture, RectanglesWithAFillColour) {
  const GpRect rects[] = {{2, 2, 10, 10}, {20, 20, 10, 10}};
  EXPECT_TRUE(r.DrawRectangles(g, rects, 2, 0, kRed));
  EXPECT_TRUE(Is(6, 6, Qt::red));
  EXPECT_TRUE(Is(25, 25, Qt::red));
  EXPECT_TRUE(Is(16, 16, Qt::white));
  EXPECT_FALSE(r.DrawRectangles(g, nullptr, 2, 0, kRed));
}

// With two points DrawCurveI draws a straight line. With three points the curve passes through
// each point and is not closed back to the first. A single point or pen 0 makes the call fail.
TEST_F(RendererFixture, CurveThroughEveryPoint) {
  const int32_t pen = pb.CreatePen(kBlue, 2);
  r.SetSmoothingMode(g, 4);
  const GpPoint two[] = {{2, 36}, {36, 36}};
  EXPECT_TRUE(r.DrawCurveI(g, pen, two, 2));
  for (int x = 4; x < 34; x += 5) EXPECT_TRUE(dc.Inked(x, 36)) << x;
  // (19,33) lies three pixels above the line at y 36, so any bowing would ink it.
  EXPECT_FALSE(dc.Inked(19, 33)) << "two points draw straight";
  const GpPoint three[] = {{4, 30}, {20, 4}, {36, 30}};
  EXPECT_TRUE(r.DrawCurveI(g, pen, three, 3));
  for (const auto& p : three) EXPECT_TRUE(dc.InkedNear(p.X, p.Y)) << p.X << "," << p.Y;
  EXPECT_FALSE(dc.Inked(20, 28)) << "the chord between the ends is not drawn";
  EXPECT_FALSE(r.DrawCurveI(g, pen, three, 1));
  EXPECT_FALSE(r.DrawCurveI(g, 0, three, 3));
}

// Endpoints near the int32 limits are cut to the visible area before drawing, yet the segment
// still spans the 40 pixel bitmap from edge to edge. A NaN coordinate makes DrawLines fail.
TEST_F(RendererFixture, FarOutsideSegmentsAreCutBeforeDrawing) {
  const int32_t pen = pb.CreatePen(kBlue, 2);
  const GpPoint far[] = {{-2000000000, 20}, {2000000000, 20}};
  EXPECT_TRUE(r.DrawCurveI(g, pen, far, 2));
  EXPECT_TRUE(dc.Inked(1, 20));
  EXPECT_TRUE(dc.Inked(38, 20));
  const GpPointF bad[] = {{0, 0}, {NAN, 3}};
  EXPECT_FALSE(r.DrawLines(g, pen, bad, 2));
}

// The second clip is combined with the first, so only the lower part of the left half stays
// drawable and only (10,30) turns red. Mode 6 is refused, and ResetClip lets the later blue fill
// reach (30,30).
TEST_F(RendererFixture, ClipCombineModes) {
  EXPECT_TRUE(r.SetClipRect(g, 0, 0, 20, 40));
  EXPECT_TRUE(r.SetClipRect(g, 0, 0, 40, 20, 4));  // exclude the upper half
  r.DrawRectangle(g, 0, 0, 40, 40, 0, kRed);
  EXPECT_TRUE(Is(10, 30, Qt::red));
  EXPECT_TRUE(Is(10, 10, Qt::white));
  EXPECT_TRUE(Is(30, 30, Qt::white));
  EXPECT_FALSE(r.SetClipRect(g, 0, 0, 1, 1, 6));
  EXPECT_TRUE(r.ResetClip(g));
  r.DrawRectangle(g, 0, 0, 40, 40, 0, kBlue);
  EXPECT_TRUE(Is(30, 30, Qt::blue));
}

// Each setter checks its number against the range it accepts and returns false outside it,
// including an order of 2 for ScaleWorldTransform. The refused SetPageUnit calls leave the
// fixture's unit of 2 in place. An unknown window or device context yields handle 0, and a
// graphics handle never issued is refused.
TEST_F(RendererFixture, ModeNumbersOutsideTheirTablesFail) {
  EXPECT_FALSE(r.SetSmoothingMode(g, 6));
  EXPECT_FALSE(r.SetPageUnit(g, 0));
  EXPECT_FALSE(r.SetPageUnit(g, 7));
  EXPECT_FALSE(r.ScaleWorldTransform(g, 2, 2, 2));
  EXPECT_FALSE(r.SetTextRenderingHint(g, 6));
  EXPECT_FALSE(r.SetHGraphicsQuality(g, 8));
  EXPECT_TRUE(r.SetHGraphicsQuality(g, 7, 4, 2, 2));
  EXPECT_EQ(r.GetPageUnit(g), 2);
  EXPECT_EQ(r.CreateHGraphicsFromHWND(1234), 0);
  EXPECT_EQ(r.CreateHGraphicsFromHDC(0), 0);
  EXPECT_FALSE(r.SetSmoothingMode(987654, 4)) << "a handle never given out";
}

// With order 1 the scale is applied after the existing matrix, so the offset (5,7) becomes (50,70)
// and the scales 2 and 3 become 20 and 30. After a reset, an order-0 scale by 2 followed by this
// rotation leaves m[1] at 2 and m[4] at 10.
TEST_F(RendererFixture, WorldTransformRoundTripAndScaleOrder) {
  std::array<float, 6> m{};
  EXPECT_TRUE(r.SetWorldTransform(g, {2, 0, 0, 3, 5, 7}));
  EXPECT_TRUE(r.ScaleWorldTransform(g, 10, 10, 1));  // appended: the offset scales too
  ASSERT_TRUE(r.GetWorldTransform(g, m));
  EXPECT_EQ(m, (std::array<float, 6>{20, 0, 0, 30, 50, 70}));
  EXPECT_TRUE(r.ResetWorldTransform(g));
  EXPECT_TRUE(r.ScaleWorldTransform(g, 2, 2, 0));
  EXPECT_TRUE(r.RotateHGraphics(g, 90, 10, 0));
  ASSERT_TRUE(r.GetWorldTransform(g, m));
  EXPECT_NEAR(m[1], 2, 1e-5);
  EXPECT_NEAR(m[4], 10, 1e-5);
}

// The inked bounding box of "HH" drawn at (12,10) must begin between 0 and 6 pixels right of and
// below that point, so the string is placed by its top-left corner rather than its baseline. For
// the size 16 font, MeasureString reports a width above 12 and a height within 4 of 19.
TEST_F(RendererFixture, StringTopLeftAtTheGivenPoint) {
  const int32_t fam = r.CreateFontFamilyFromName("DejaVu Sans");
  const int32_t font = r.CreateFont(fam, 16, 0, 2);
  const int32_t brush = pb.CreateSolidBrush(0xFF000000);
  ASSERT_NE(font, 0);
  EXPECT_TRUE(r.DrawString(g, font, brush, "HH", 12, 10));
  int top = 99, left = 99;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (dc.Inked(x, y)) {
        top = std::min(top, y);
        left = std::min(left, x);
      }
  EXPECT_GE(top, 10);
  EXPECT_LE(top, 16);
  EXPECT_GE(left, 12);
  EXPECT_LE(left, 16);
  float w = 0, h = 0;
  EXPECT_TRUE(r.MeasureString(g, font, 0, "HH", w, h));
  EXPECT_GT(w, 12);
  EXPECT_NEAR(h, 19, 4);
  EXPECT_TRUE(r.DeleteFont(font));
  // Once the font is deleted its handle is stale, and an empty family name yields 0.
  EXPECT_FALSE(r.DrawString(g, font, brush, "HH", 12, 10)) << "a deleted font";
  EXPECT_TRUE(r.DeleteFontFamily(fam));
  EXPECT_EQ(r.CreateFontFamilyFromName(""), 0);
}

// While a device context taken from g is out, a second one cannot be made and drawing through g
// fails. GDI drawing through that context reaches the same bitmap. Once ReleaseHDC returns 1,
// drawing through g works again.
TEST_F(RendererFixture, DeviceContextFromAGraphicsHoldsOffGdipDrawing) {
  const int32_t hdc = r.CreateHDCFromHGraphics(g);
  ASSERT_NE(hdc, 0);
  EXPECT_EQ(r.CreateHDCFromHGraphics(g), 0);
  EXPECT_FALSE(r.DrawRectangle(g, 0, 0, 40, 40, 0, kRed)) << "busy while the context is out";
  EXPECT_TRUE(gdi::Rectangle(hdc, 0, 0, 10, 10));
  EXPECT_EQ(r.ReleaseHDC(g, hdc), 1);
  EXPECT_TRUE(dc.Inked(0, 5));
  EXPECT_TRUE(r.DrawRectangle(g, 20, 20, 10, 10, 0, kRed));
}

// A context made on a caller's shared image draws straight into that image, and selecting another
// bitmap into it returns 0 and keeps the image. BitBlt copies 10 by 10 pixels to (5,5), so (10,10)
// is blue and (16,16) is untouched. StretchBlt scales a 5 by 5 source up to 10 by 20 at (20,0).
// The screen cannot be a source, and DeleteDC succeeds only once.
TEST(GdiContexts, AContextOnTheCallersImageAndCopiesBetweenContexts) {
  TestToken();
  auto page = std::make_shared<QImage>(30, 30, QImage::Format_ARGB32_Premultiplied);
  page->fill(Qt::white);
  const int32_t pageDc = gdi::CreateImageDC(page);
  ASSERT_NE(pageDc, 0);
  const int32_t other = gdi::CreateCompatibleBitmap(pageDc, 2, 2);
  EXPECT_EQ(gdi::SelectObject(pageDc, other), 0) << "its image stays";
  gdi::DeleteObject(other);
  MemoryDc src(10, 10);
  // The cast lets the test paint the source bitmap blue through the const view that Image()
  // returns.
  const_cast<QImage*>(&src.Image())->fill(Qt::blue);
  EXPECT_TRUE(gdi::BitBlt(pageDc, 5, 5, 10, 10, src.dc, 0, 0));
  EXPECT_EQ(page->pixelColor(10, 10), QColor(Qt::blue));
  EXPECT_EQ(page->pixelColor(16, 16), QColor(Qt::white));
  EXPECT_TRUE(gdi::StretchBlt(pageDc, 20, 0, 10, 20, src.dc, 0, 0, 5, 5));
  EXPECT_EQ(page->pixelColor(25, 15), QColor(Qt::blue));
  const int32_t screen = gdi::GetDC(0);
  EXPECT_FALSE(gdi::BitBlt(pageDc, 0, 0, 5, 5, screen, 0, 0)) << "the screen has no pixels to read";
  EXPECT_EQ(gdi::ReleaseDC(0, screen), 1);
  EXPECT_TRUE(gdi::DeleteDC(pageDc));
  EXPECT_FALSE(gdi::DeleteDC(pageDc));
}

// Pairs a reader's name with a member pointer, so one loop applies the same checks to all three
// header readers. Each reader takes a metafile handle and four float out arguments.
struct HeaderCase {
  const char* name;
  bool (cGDIpRenderer::*reader)(int32_t, float&, float&, float&, float&);
};

// For each reader, four bad inputs must raise ObjectErrorBase with "<name> failed" as the
// description and leave all four outputs at 7 (sum 28). The bad inputs are a renderer never
// attached to a token, handle 0, a handle never issued, and a metafile whose graphics is still
// open.
TEST(RendererMetafile, HeaderReadersRaiseWhenTheHeaderCannotBeRead) {
  const HeaderCase readers[] = {{"GetMetafileMetricsDevice", &cGDIpRenderer::GetMetafileMetricsDevice},
                                {"GetMetafileMetricsHM", &cGDIpRenderer::GetMetafileMetricsHM},
                                {"MetafileConvertToPixels", &cGDIpRenderer::MetafileConvertToPixels}};
  cGDIpRenderer unattached;
  cGDIpRenderer r;
  r.AttachTokenClass(TestToken());
  const int32_t recording = r.CreateMetafile(100, 100);
  const int32_t rg = r.CreateHGraphicsFromMetafile(recording);
  const int32_t finished = r.CreateMetafile(100, 100);
  // Making and destroying a graphics on finished ends its recording, which is what lets the
  // readers accept it.
  r.DestroyHGraphics(r.CreateHGraphicsFromMetafile(finished));
  for (const auto& c : readers) {
    struct {
      const char* what;
      cGDIpRenderer* renderer;
      int32_t handle;
    } bad[] = {{"no drawing system", &unattached, finished},
               {"handle 0", &r, 0},
               {"a stale handle", &r, 99999999},
               {"still recording", &r, recording}};
    for (const auto& b : bad) {
      float a = 7, bb = 7, cc = 7, d = 7;
      std::string description;
      EXPECT_EQ(ErrorOf([&] { (b.renderer->*c.reader)(b.handle, a, bb, cc, d); }, nullptr, &description),
                ObjectErrorBase)
          << c.name << " " << b.what;
      EXPECT_EQ(description, std::string(c.name) + " failed");
      EXPECT_EQ(a + bb + cc + d, 28) << "out arguments unchanged";
    }
    float a = 0, b = 0, cc = 0, d = 0;
    // The same reader on the finished metafile must raise nothing.
    EXPECT_EQ(ErrorOf([&] { (r.*c.reader)(finished, a, b, cc, d); }), 0) << c.name;
  }
  r.DestroyHGraphics(rg);
  r.DisposeMetafile(recording);
  r.DisposeMetafile(finished);
}

// 1920 pixels over 508 mm is 96 pixels per inch, and 2540 hundredths of a millimetre is one inch,
// so both w and t turn from 2540 into 96. An empty recording reports a device size of 1 by 1.
TEST(RendererMetafile, ConvertToPixelsOnTheRecordedScreen) {
  cGDIpRenderer r;
  r.AttachTokenClass(TestToken());
  SetReferenceScreen({1920, 1080, 508, 285.75});
  const int32_t mf = r.CreateMetafile(10, 10);
  r.DestroyHGraphics(r.CreateHGraphicsFromMetafile(mf));
  float l = 0, t = 2540, w = 2540, h = 0;
  EXPECT_TRUE(r.MetafileConvertToPixels(mf, l, t, w, h));
  EXPECT_FLOAT_EQ(w, 96);
  EXPECT_FLOAT_EQ(t, 96);
  float dl = 0, dt = 0, dw = 0, dh = 0;
  r.GetMetafileMetricsDevice(mf, dl, dt, dw, dh);
  EXPECT_EQ(dw, 1) << "nothing drawn";
  EXPECT_EQ(dh, 1);
  r.DisposeMetafile(mf);
  // A screen that reports 0 mm gives no conversion rather than a division by zero.
  SetReferenceScreen({1920, 1080, 0, 0});
  const int32_t zero = r.CreateMetafile(10, 10, 5, 7);
  r.DestroyHGraphics(r.CreateHGraphicsFromMetafile(zero));
  std::string description;
  // Here the conversion raises an error rather than returning false, with the same description as
  // for a bad handle.
  EXPECT_EQ(ErrorOf([&] { r.MetafileConvertToPixels(zero, l, t, w, h); }, nullptr, &description), ObjectErrorBase);
  EXPECT_EQ(description, "MetafileConvertToPixels failed");
  r.DisposeMetafile(zero);
  ClearReferenceScreen();
}

// A metafile can be recorded only once: a second graphics on it yields 0, and it cannot be played
// while its graphics is open. Played at (30,30), the 10 by 10 red square covers 30..39, so (35,35)
// is inked but (41,41) and (5,5) are not.
TEST(RendererMetafile, RenderMetafilePlaysAtItsOwnSize) {
  MemoryDc dc(60, 60);
  cGDIpRenderer r;
  cGDIpPenBrush pb;
  r.AttachTokenClass(TestToken());
  pb.AttachTokenClass(TestToken());
  const int32_t mf = r.CreateMetafile(20, 20, 5, 2);
  const int32_t rg = r.CreateHGraphicsFromMetafile(mf);
  EXPECT_EQ(r.CreateHGraphicsFromMetafile(mf), 0) << "recorded once";
  r.SetPageUnit(rg, 2);
  r.DrawRectangle(rg, 0, 0, 10, 10, 0, kRed);
  EXPECT_FALSE(r.RenderMetafile(mf, rg, 0, 0)) << "not while recording";
  r.DestroyHGraphics(rg);
  const int32_t g = r.CreateHGraphicsFromHDC(dc.dc);
  r.SetPageUnit(g, 2);
  EXPECT_TRUE(r.RenderMetafile(mf, g, 30, 30));
  EXPECT_TRUE(dc.Inked(35, 35));
  EXPECT_FALSE(dc.Inked(41, 41));
  EXPECT_FALSE(dc.Inked(5, 5));
  float l = 0, t = 0, w = 0, h = 0;
  r.GetMetafileMetricsDevice(mf, l, t, w, h);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(w, 9) << "bounds 0..9 inclusive";
  // After GetHemfFromMetafile, RenderMetafile on mf fails. The GDI handle holds bytes until
  // DeleteEnhMetaFile, after which its bits are empty, and DisposeMetafile succeeds only once.
  const int32_t hemf = r.GetHemfFromMetafile(mf);
  EXPECT_NE(hemf, 0);
  EXPECT_FALSE(r.RenderMetafile(mf, g, 0, 0)) << "handed to GDI, it no longer draws";
  EXPECT_EQ(gdi::EnhMetaFileBits(hemf).left(4), QByteArray("\x01\0\0\0", 4)) << "a header record";
  EXPECT_TRUE(gdi::DeleteEnhMetaFile(hemf));
  EXPECT_TRUE(gdi::EnhMetaFileBits(hemf).isEmpty());
  r.DestroyHGraphics(g);
  EXPECT_TRUE(r.DisposeMetafile(mf));
  EXPECT_FALSE(r.DisposeMetafile(mf));
}

}  // namespace
