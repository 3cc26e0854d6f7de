// The start-up token and its user registry, and pens, brushes and colour conversions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/GdipHandles.h"
#include "drawing/IGdipImage.h"
#include "drawing/cGDIpPenBrush.h"
#include "drawing/cGDIpToken.h"
#include "tests/drawing/DrawingTestApp.h"
#include "tests/support/ErrorOf.h"

namespace {

// A token user that appends its name to a shared log when cleared. If the watched pointer points
// at a token at that moment, the name is followed by ":" and the token number. The log is held by
// reference, so it must outlive the user.
struct RecordingUser : IGdipTokenUser {
  RecordingUser(std::string n, std::vector<std::string>& log, const cGDIpToken** token = nullptr)
      : name(std::move(n)), calls(log), seen(token) {}
  void Clear() override {
    // Reading Token() during Clear shows whether the token is still running while its users are
    // cleared.
    calls.push_back(name + (seen && *seen ? ":" + std::to_string((*seen)->Token()) : ""));
  }
  std::string name;
  std::vector<std::string>& calls;
  const cGDIpToken** seen;
};

// A token built once the GUI application exists has a non-zero number.
TEST(GdipToken, StartsOnTheGuiApplication) {
  DrawingTestApp();
  EXPECT_NE(cGDIpToken().Token(), 0);
}

// When the last shared reference goes, the token clears its users in reverse order of adding (c,
// b, then a), and each sees token number 1. A null user is not counted.
TEST(GdipToken, ShutDownClearsUsersNewestFirstWhileTheTokenIsStillRunning) {
  DrawingTestApp();
  std::vector<std::string> calls;
  const cGDIpToken* raw = nullptr;
  RecordingUser a("a", calls, &raw), b("b", calls, &raw), c("c", calls, &raw);
  {
    auto token = std::make_shared<cGDIpToken>();
    raw = token.get();
    token->AddUser(&a);
    token->AddUser(&b);
    token->AddUser(&c);
    token->AddUser(nullptr);  // ignored
    EXPECT_EQ(token->UserCount(), 3);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"c:1", "b:1", "a:1"}));
}

// Removing a user from a token with no registry does nothing. Adding the same user twice raises
// 457, removing a user never added raises 5, and removing null is ignored.
TEST(GdipToken, RegistryErrors) {
  DrawingTestApp();
  std::vector<std::string> calls;
  RecordingUser a("a", calls), b("b", calls);
  cGDIpToken token;
  token.RemoveUser(&a);  // no registry yet: nothing
  token.AddUser(&a);
  EXPECT_EQ(ErrorOf([&] { token.AddUser(&a); }), 457);
  EXPECT_EQ(ErrorOf([&] { token.RemoveUser(&b); }), 5);
  token.RemoveUser(nullptr);
  token.RemoveUser(&a);
  EXPECT_EQ(token.UserCount(), 0);
}

// Once a pen is made, the attached object is the token's one user and holds its own shared
// reference, so the token outlives the test's reference. Destroying the object deletes its pen, so
// PenOf returns null, and drops the last reference.
TEST(GdipToken, AnAttachedPenBrushKeepsTheTokenAlive) {
  DrawingTestApp();
  auto token = std::make_shared<cGDIpToken>();
  std::weak_ptr<cGDIpToken> weak = token;
  auto pb = std::make_unique<cGDIpPenBrush>();
  pb->AttachTokenClass(token);
  const int32_t pen = pb->CreatePen(0xFF0000FF);
  ASSERT_NE(pen, 0);
  EXPECT_EQ(token->UserCount(), 1);
  token.reset();  // the global reference dropped first
  ASSERT_FALSE(weak.expired());
  EXPECT_NE(weak.lock()->Token(), 0);
  EXPECT_NE(gdip::PenOf(pen), nullptr);
  pb.reset();  // its Clear and RemoveUser, then the last reference
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(gdip::PenOf(pen), nullptr);
}

TEST(GdipToken, ShutDownClearsARegisteredPenBrush) {
  cGDIpPenBrush pb;
  pb.AttachTokenClass(TestToken());
  const int32_t brush = pb.CreateSolidBrush(0xFF00FF00);
  ASSERT_NE(brush, 0);
  {
    // A token object that ends while the pen and brush object is still its user clears it.
    cGDIpToken other;
    // pb is added as a user directly, without being attached to this token.
    other.AddUser(&pb);
  }
  EXPECT_EQ(gdip::BrushOf(brush), nullptr);
  EXPECT_EQ(pb.ObjectCount(), 0);
}

// One RGBtoARGB case: the input colour, the opacity that becomes the alpha byte, and the expected
// ARGB value.
struct ColourCase {
  const char* name;
  uint32_t in;
  uint8_t opacity;
  uint32_t argb;
};

// The input's low byte becomes red and its third byte blue. So 0x123456 with opacity 200 gives
// alpha 0xC8, red 0x56, green 0x34 and blue 0x12. The top flag byte of 0x80000008 is dropped,
// leaving 0x08 as red.
TEST(PenBrush, RgbToArgb) {
  cGDIpPenBrush pb;
  const ColourCase cases[] = {
      {"pure red", 0x0000FF, 255, 0xFFFF0000},
      {"red at opacity 0", 0x0000FF, 0, 0x00FF0000},
      {"blue", 0xFF0000, 255, 0xFF0000FF},
      {"green half", 0x00FF00, 128, 0x8000FF00},
      {"system colour flag ignored", 0x80000008, 255, 0xFF080000},
      {"grey", 0x123456, 200, 0xC8563412},
  };
  for (const auto& c : cases) EXPECT_EQ(pb.RGBtoARGB(c.in, c.opacity), c.argb) << c.name;
}

// ARGBtoRGB swaps the bytes back and returns the alpha through the optional out argument:
// 0x80FF0000 gives 0x0000FF with opacity 128. SystemColorToRGB accepts an index with or without
// the 0x80000000 flag.
TEST(PenBrush, ArgbToRgbAndSystemColours) {
  cGDIpPenBrush pb;
  uint8_t opacity = 0;
  EXPECT_EQ(pb.ARGBtoRGB(0x80FF0000u, opacity), 0x0000FFu);
  EXPECT_EQ(opacity, 128);
  EXPECT_EQ(pb.ARGBtoRGB(0xFF123456u), 0x563412u);
  // Index 5 is the window colour, white without a theme.
  EXPECT_EQ(pb.SystemColorToRGB(8), pb.SystemColorToRGB(0x80000008u));
  EXPECT_EQ(pb.SystemColorToRGB(5), 0xFFFFFFu);
  EXPECT_EQ(pb.SystemColorToRGB(0x80000008u), 0x000000u);
  // Opacity 64 is alpha 0x40, so the white window colour becomes 0x40FFFFFF.
  EXPECT_EQ(pb.SystemColorToARGB(0x80000005u, 64), 0x40FFFFFFu);
}

// No pen is made without an attached token. Widths must be positive and finite, so 0, -1, infinity
// and NaN yield 0. A pen made with no width has width 1, style 0 and start cap 0. A refused join
// or cap setting leaves the earlier values in place.
TEST(PenBrush, CreatePenWidths) {
  cGDIpPenBrush pb;
  EXPECT_EQ(pb.CreatePen(0xFF000000), 0) << "unattached";
  pb.AttachTokenClass(TestToken());
  struct {
    float width;
    bool made;
  } cases[] = {{0, false}, {-1, false}, {0.5f, true}, {2, true}, {INFINITY, false}, {NAN, false}};
  for (const auto& c : cases) EXPECT_EQ(pb.CreatePen(0xFF000000, c.width) != 0, c.made) << c.width;
  const int32_t pen = pb.CreatePen(0xFF102030);
  uint32_t colour = 0;
  float width = 0;
  int32_t style = -1, dashCap = -1, endCap = -1, startCap = -1;
  ASSERT_TRUE(pb.GetPenProps(pen, colour, width, style, dashCap, endCap, startCap));
  EXPECT_EQ(colour, 0xFF102030u);
  EXPECT_EQ(width, 1.0f);
  EXPECT_EQ(style, 0);
  EXPECT_EQ(startCap, 0);
  EXPECT_TRUE(pb.SetPenWidth(pen, 3));
  EXPECT_TRUE(pb.SetPenLineJoin(pen, 2));
  EXPECT_FALSE(pb.SetPenLineJoin(pen, 7)) << "no such join";
  EXPECT_TRUE(pb.SetPenEndCaps(pen, 1, 2));
  EXPECT_FALSE(pb.SetPenEndCaps(pen, 1, 9));
  ASSERT_TRUE(pb.GetPenProps(pen, colour, width, style, dashCap, endCap, startCap));
  EXPECT_EQ(width, 3.0f);
  EXPECT_EQ(endCap, 2);
  EXPECT_EQ(gdip::PenOf(pen)->lineJoin, 2);
}

// Clear deletes all four objects, so none of their handles resolves any more. Calls with the stale
// handles then fail or return 0 and leave out arguments untouched, and a second Clear does
// nothing. Hatch brushes report type 1 and rectangle gradients type 4.
TEST(PenBrush, ClearDeletesEverythingAndAStaleHandleActsAsNone) {
  cGDIpPenBrush pb;
  pb.AttachTokenClass(TestToken());
  const int32_t pen = pb.CreatePen(0xFF000000, 2);
  const int32_t solid = pb.CreateSolidBrush(0xFF00FF00);
  const int32_t hatch = pb.CreateHatchBrush(4, 0xFF000000, 0xFFFFFFFF);
  const int32_t grad = pb.CreateGradientBrushRect(0, 0, 10, 10, 0xFF000000, 0xFFFFFFFF, 0, 0);
  EXPECT_EQ(pb.ObjectCount(), 4);
  EXPECT_EQ(pb.GetBrushType(hatch), 1);
  EXPECT_EQ(pb.GetBrushType(grad), 4);
  EXPECT_EQ(pb.GetHatchStyle(hatch), 4);
  pb.Clear();
  EXPECT_EQ(pb.ObjectCount(), 0);
  for (int32_t h : {pen, solid, hatch, grad}) EXPECT_EQ(gdip::Find(h), nullptr);
  uint32_t colour = 7;
  float width = 9;
  int32_t a = 1, b = 2, c = 3, d = 4;
  EXPECT_FALSE(pb.GetPenProps(pen, colour, width, a, b, c, d));
  EXPECT_EQ(colour, 7u) << "out arguments untouched";
  EXPECT_EQ(pb.GetSolidBrushColorARGB(solid), 0u);
  EXPECT_FALSE(pb.DestroyPen(pen));
  pb.Clear();  // again: nothing
  // A new handle is never one given out before.
  const int32_t again = pb.CreatePen(0xFF000000, 2);
  // Handles keep increasing after Clear, so the new pen's handle is above the last one issued.
  EXPECT_GT(again, grad);
}

// Hatch style 53 and rectangle gradient mode 4 are refused with 0. A line gradient accepts wrap
// mode 3 but refuses 4, and DestroyBrush succeeds only once per handle.
TEST(PenBrush, BrushGettersAndSetters) {
  cGDIpPenBrush pb;
  pb.AttachTokenClass(TestToken());
  const int32_t hatch = pb.CreateHatchBrush(2, 0xFF112233, 0xFF445566);
  uint32_t fore = 0, back = 0;
  ASSERT_TRUE(pb.GetHatchBrushColors(hatch, fore, back));
  EXPECT_EQ(fore, 0xFF112233u);
  EXPECT_EQ(back, 0xFF445566u);
  EXPECT_EQ(pb.CreateHatchBrush(53, 0, 0), 0) << "no such hatch";
  const int32_t line = pb.CreateGradientLineBrush(0, 0, 10, 0, 0xFF000000, 0xFFFFFFFF, 1);
  uint32_t s = 0, e = 0;
  int32_t wrap = -1;
  ASSERT_TRUE(pb.GetGradientLineBrushColors(line, s, e));
  EXPECT_EQ(s, 0xFF000000u);
  EXPECT_TRUE(pb.GetGradientLineBrushWrapMode(line, wrap));
  EXPECT_EQ(wrap, 1);
  EXPECT_TRUE(pb.SetGradientColors(line, 0xFF0000FF, 0xFF00FF00));
  EXPECT_TRUE(pb.SetGradientWrapMode(line, 3));
  EXPECT_FALSE(pb.SetGradientWrapMode(line, 4)) << "a line gradient has no clamp";
  ASSERT_TRUE(pb.GetGradientLineBrushColors(line, s, e));
  EXPECT_EQ(e, 0xFF00FF00u);
  EXPECT_NE(pb.CreateGradientBrushRectAngled(0, 0, 10, 10, 0xFF000000, 0xFFFFFFFF, 45, false, 0), 0);
  EXPECT_EQ(pb.CreateGradientBrushRect(0, 0, 10, 10, 0, 0, 4, 0), 0) << "no such gradient";
  EXPECT_TRUE(pb.DestroyBrush(line));
  EXPECT_FALSE(pb.DestroyBrush(line));
}

// An image whose copies are counted.
struct FakeImage : IGdipImage {
  // Construction adds one to *lives and destruction removes one, so the counter shows how many
  // copies exist. CloneImage makes a fresh copy that shares the same counter.
  explicit FakeImage(int* live) : lives(live) {
    ++*lives;
    handle = gdi::CreateBitmapFromImage(QImage(4, 4, QImage::Format_ARGB32));
  }
  ~FakeImage() override {
    --*lives;
    gdi::DeleteObject(handle);
  }
  int32_t Handle() const override { return handle; }
  int32_t Width() const override { return 4; }
  int32_t Height() const override { return 4; }
  int32_t ImageAttributesHandle() const override { return 0; }
  double Rotation() const override { return 0; }
  std::shared_ptr<IGdipImage> CloneImage(int32_t, int32_t, bool) override { return std::make_shared<FakeImage>(lives); }
  int* lives;
  int32_t handle = 0;
};

// CreateBrushFromImage clones the source, raising the count to 2, and the brush reports type 2.
// The brush keeps its copy after the caller's is gone, and destroying the brush frees it. A null
// image yields 0.
TEST(PenBrush, ATextureBrushKeepsItsOwnCopyOfTheImage) {
  cGDIpPenBrush pb;
  pb.AttachTokenClass(TestToken());
  int live = 0;
  auto source = std::make_shared<FakeImage>(&live);
  const int32_t brush = pb.CreateBrushFromImage(source);
  ASSERT_NE(brush, 0);
  EXPECT_EQ(pb.GetBrushType(brush), 2);
  EXPECT_EQ(live, 2);
  source.reset();
  EXPECT_EQ(live, 1) << "the copy stays with the brush";
  EXPECT_NE(gdip::BrushOf(brush), nullptr);
  EXPECT_TRUE(pb.DestroyBrush(brush));
  EXPECT_EQ(live, 0);
  EXPECT_EQ(pb.CreateBrushFromImage(nullptr), 0);
}

}  // namespace
