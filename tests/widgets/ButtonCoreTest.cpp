/*
 * Drives ButtonCore and SplitButtonCore without a window. It feeds scripted presses, moves and
 * releases, then checks the value, the tracking state, the Click and mouse events, the calls drawn
 * on a RecordingCanvas and the settings saved to a PropertyBag. Positions are in twips at 15 per
 * pixel, so each core is given SetPixelSize and a size before mouse points mean anything. The
 * fixtures log each Click with the value held when it fires, which tells a click that pressed from
 * one that released.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drawing/StdPicture.h"
#include "platform/PropertyBag.h"
#include "tests/support/ErrorOf.h"
#include "tests/widgets/RecordingCanvas.h"
#include "widgets/ButtonCore.h"
#include "widgets/ImageList.h"
#include "widgets/SplitButtonCore.h"

namespace {

// Twips per pixel on both axes; sizes below are pixel counts times this, e.g. 32 * 15 = 480 twips
// wide.
constexpr float kPx = 15;
// 100 twips is about 6.7 pixels in; 1000 is past the 480-twip right edge.
constexpr float kInside = 100, kOutside = 1000;  // x on and off a 32-pixel button

// A step of a mouse script: press, move or release at x (y on the button), with a button and shift.
struct Step {
  char what;  // 'd' press, 'm' move, 'u' release
  float x;
  int16_t button = ButtonMouse::Left;
  int16_t shift = 0;
};

// Every step goes in at y = 60 twips (4 pixels), inside all the button heights used here; any step
// other than 'd' or 'm' is taken as a release.
template <class Core>
void Play(Core& core, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    if (s.what == 'd') core.HandleMouseDown(s.button, s.shift, s.x, 60);
    else if (s.what == 'm') core.HandleMouseMove(s.button, s.shift, s.x, 60);
    else core.HandleMouseUp(s.button, s.shift, s.x, 60);
  }
}

struct Button {
  ButtonCore core;
  std::vector<std::string> log;
  Event<>::Subscription click;
  explicit Button(int32_t type) {
    core.ButtonType = type;
    core.SetPixelSize(kPx, kPx);
    core.Resize(32 * kPx, 20 * kPx);
    click = core.Click.Subscribe([this] { log.push_back(core.Value() ? "Click down" : "Click up"); });
  }
};

// Each case plays its steps one at a time and records Value() after each. Type 0 springs back,
// types 1 and 2 toggle from their start value and keep it on release, and type 3 never changes.
// Leaving while pressed restores the value from before the press and clicks nothing; coming back
// presses again.
TEST(Button, PushAndLatchingTables) {
  struct Case {
    const char* name;
    int32_t type;
    bool startValue;
    std::vector<Step> steps;
    std::vector<bool> valuesAfterEachStep;
    std::vector<std::string> clicks;
  };
  const Case cases[] = {
      {"push press release", 0, false, {{'d', kInside}, {'u', kInside}}, {true, false}, {"Click down"}},
      {"push leave release", 0, false, {{'d', kInside}, {'m', kOutside}, {'u', kOutside}}, {true, false, false}, {}},
      {"push leave return release",
       0,
       false,
       {{'d', kInside}, {'m', kOutside}, {'m', kInside}, {'u', kInside}},
       {true, false, true, false},
       {"Click down"}},
      {"latch on", 1, false, {{'d', kInside}, {'u', kInside}}, {true, true}, {"Click down"}},
      {"latch off", 2, true, {{'d', kInside}, {'u', kInside}}, {false, false}, {"Click up"}},
      {"latch leave release", 1, false, {{'d', kInside}, {'m', kOutside}, {'u', kOutside}}, {true, false, false}, {}},
      {"latch leave return", 1, true, {{'d', kInside}, {'m', -1}, {'m', kInside}, {'u', kInside}},
       {false, true, false, false}, {"Click up"}},
      {"type 3 inert", 3, false, {{'d', kInside}, {'m', kOutside}, {'u', kInside}}, {false, false, false}, {}},
      // A right press or one with Shift does not track: the button stays as it was.
      {"push right press", 0, false, {{'d', kInside, ButtonMouse::Right}, {'u', kInside, ButtonMouse::Right}},
       {false, false}, {}},
      {"push shift press", 0, false, {{'d', kInside, ButtonMouse::Left, ButtonMouse::Shift}, {'u', kInside}},
       {false, false}, {}},
      {"latch right press", 1, false, {{'d', kInside, ButtonMouse::Right}, {'u', kInside}}, {false, false}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Button b(c.type);
    b.core.SetValue(c.startValue);
    std::vector<bool> values;
    for (const Step& s : c.steps) {
      Play(b.core, {s});
      values.push_back(b.core.Value());
    }
    EXPECT_EQ(values, c.valuesAfterEachStep);
    EXPECT_EQ(b.log, c.clicks);
    EXPECT_FALSE(b.core.Tracking());
  }
}

// The handler sees Tracking() still false on the left press, so MouseDown is raised before
// tracking starts. Right presses are reported too, and even the inert type 3 button ends up
// tracking.
TEST(Button, MouseEventsComeFirstAndAlways) {
  Button b(3);
  std::vector<std::string> events;
  auto d = b.core.MouseDown.Subscribe([&](int16_t& button, int16_t&, float&, float&) {
    events.push_back("Down " + std::to_string(button) + (b.core.Tracking() ? " tracking" : ""));
  });
  auto u = b.core.MouseUp.Subscribe([&](int16_t&, int16_t&, float&, float&) { events.push_back("Up"); });
  Play(b.core, {{'d', kInside, ButtonMouse::Right}, {'u', kInside, ButtonMouse::Right}, {'d', kInside}});
  EXPECT_EQ(events, (std::vector<std::string>{"Down 2", "Up", "Down 1"}));
  EXPECT_TRUE(b.core.Tracking());
}

// The height picks the face list. At 16 pixels the 36 x 16 face is drawn at 540 x 240 twips,
// whatever the width; at 17 and 40 pixels the 32 x 20 face is drawn at 480 x 300. Each draw is a
// Clear in the back colour, then one picture at x 0.
TEST(Button, FaceSetByHeightDrawnAtItsOwnSizeWithTheCaptionCentred) {
  auto large = std::make_shared<ImageList>(32, 20);
  auto small = std::make_shared<ImageList>(36, 16);
  // 0.01 mm at 96 dpi: 32 x 20 pixels are 847 x 529, 36 x 16 are 953 x 423.
  large->Add("Button Normal", std::make_shared<StdPicture>(0, 847, 529));
  large->Add("Button Pressed", std::make_shared<StdPicture>(0, 847, 529));
  small->Add("Button Normal", std::make_shared<StdPicture>(0, 953, 423));
  small->Add("Button Pressed", std::make_shared<StdPicture>(0, 953, 423));
  ButtonCore core;
  core.SetFaces(large, small);
  core.SetPixelSize(kPx, kPx);
  struct Case {
    float heightPx;
    bool value;
    const StdPicture* face;
    float w, h;
  };
  const Case cases[] = {{16, false, small->Picture("Button Normal").get(), 540, 240},
                        {16, true, small->Picture("Button Pressed").get(), 540, 240},
                        {17, false, large->Picture("Button Normal").get(), 480, 300},
                        {40, true, large->Picture("Button Pressed").get(), 480, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heightPx);
    core.Resize(32 * kPx, c.heightPx * kPx);
    core.SetValue(c.value);
    core.SetBackColor(0x123456);
    RecordingCanvas canvas;
    core.DrawFace(canvas);
    ASSERT_EQ(canvas.calls.size(), 2u);
    EXPECT_EQ(canvas.calls[0].op, "Clear");
    EXPECT_EQ(canvas.calls[0].color, 0x123456);
    EXPECT_EQ(canvas.calls[1].picture, c.face);
    EXPECT_FLOAT_EQ(canvas.calls[1].x1, 0);
    EXPECT_FLOAT_EQ(canvas.calls[1].x2, c.w);
    EXPECT_FLOAT_EQ(canvas.calls[1].y2, c.h);
  }
  // The last size was 32 x 40 pixels (480 x 600 twips), so the caption is centred on the whole
  // control rather than the 300-twip face: y = (600 - lineHeight) / 2.
  core.Caption = "Hold";
  core.SetForeColor(0x00FF00);
  RecordingCanvas canvas;
  core.DrawFace(canvas);
  const auto text = canvas.Of("Text");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_FLOAT_EQ(text[0].x1, (480 - 4 * canvas.charWidth) / 2);
  EXPECT_FLOAT_EQ(text[0].y1, (600 - canvas.lineHeight) / 2);
  EXPECT_EQ(text[0].color, 0x00FF00);
}

// Neither Caption nor SetPicture with AutoSize off raises Redraw, and nor does SetValue with the
// value already held. Turning AutoSize on raises one, and so does a picture change after that.
TEST(Button, CaptionShowsOnlyAtTheNextRedrawAndPictureIsNotDrawn) {
  ButtonCore core;
  int redraws = 0;
  auto sub = core.Redraw.Subscribe([&] { ++redraws; });
  core.Caption = "X";
  core.SetPicture(std::make_shared<StdPicture>(0, 100, 100));
  EXPECT_EQ(redraws, 0);
  core.SetValue(false);  // unchanged
  EXPECT_EQ(redraws, 0);
  core.SetAutoSize(true);
  EXPECT_EQ(redraws, 1);
  core.SetPicture(nullptr);
  EXPECT_EQ(redraws, 2);
  RecordingCanvas canvas;
  core.SetPicture(std::make_shared<StdPicture>(0, 100, 100));
  core.DrawFace(canvas);
  EXPECT_TRUE(canvas.Of("Picture").empty());
}

// An empty bag resets AutoSize and BackColor and reports only AutoSize. The keys are written in
// the order AutoSize, BackColor, and 0x8000000F reads back as the same bits in a signed int32.
TEST(Button, StoredSettingsAutoSizeThenBackColor) {
  ButtonCore core;
  std::vector<std::string> changed;
  auto sub = core.DesignSettingChanged.Subscribe([&](const char* n) { changed.push_back(n); });
  PropertyBag bag;
  core.ReadProperties(bag);
  EXPECT_FALSE(core.AutoSize());
  EXPECT_EQ(core.BackColor(), 0);
  EXPECT_EQ(changed, std::vector<std::string>{"AutoSize"});
  core.SetBackColor(0x8000000F);
  core.SetAutoSize(true);
  core.WriteProperties(bag);
  EXPECT_EQ(bag.Keys(), (std::vector<std::string>{"AutoSize", "BackColor"}));
  ButtonCore copy;
  copy.ReadProperties(bag);
  EXPECT_TRUE(copy.AutoSize());
  EXPECT_EQ(copy.BackColor(), static_cast<int32_t>(0x8000000F));
}

// A split button 17 pixels (255 twips) square, logging Down, Up and Click in the order they are
// raised.
struct Caption {
  SplitButtonCore core;
  std::vector<std::string> log;
  std::vector<Event<>::Subscription> subs;
  std::vector<Event<int16_t&, int16_t&, float&, float&>::Subscription> mouse;
  Caption() {
    core.SetPixelSize(kPx, kPx);
    core.Resize(17 * kPx, 17 * kPx);
    subs.push_back(core.Click.Subscribe([this] { log.push_back(core.Value() ? "Click down" : "Click up"); }));
    mouse.push_back(core.MouseDown.Subscribe([this](int16_t&, int16_t&, float&, float&) { log.push_back("Down"); }));
    mouse.push_back(core.MouseUp.Subscribe([this](int16_t&, int16_t&, float&, float&) { log.push_back("Up"); }));
  }
};

// Click comes after Up and still sees the value true; only then does the button spring back. The
// move to 300 twips, past the 255-twip edge, raises it at once.
TEST(CaptionButton, PressReleaseAndLeave) {
  Caption b;
  EXPECT_FALSE(b.core.Enabled());  // placed without stored settings
  b.core.ReadProperties(PropertyBag());
  EXPECT_TRUE(b.core.Enabled());
  Play(b.core, {{'d', 100}});
  EXPECT_TRUE(b.core.Value());
  Play(b.core, {{'u', 100}});
  EXPECT_EQ(b.log, (std::vector<std::string>{"Down", "Up", "Click down"}));
  EXPECT_FALSE(b.core.Value());
  b.log.clear();
  Play(b.core, {{'d', 100}, {'m', 300}});
  EXPECT_FALSE(b.core.Value());  // rises on leaving
  Play(b.core, {{'u', 300}});
  EXPECT_EQ(b.log, (std::vector<std::string>{"Down", "Up"}));
}

// A new core starts disabled and drops a whole cycle, mouse events included. A press begun while
// enabled ignores moves after disabling, but its release still clicks and ends tracking.
TEST(CaptionButton, DisabledIgnoresTheMouseButEndsAPressBegunWhileEnabled) {
  Caption b;
  Play(b.core, {{'d', 100}, {'m', 100}, {'u', 100}});
  EXPECT_TRUE(b.log.empty());
  EXPECT_FALSE(b.core.Value());
  b.core.SetEnabled(true);
  Play(b.core, {{'d', 100}});
  b.core.SetEnabled(false);
  Play(b.core, {{'m', 300}, {'m', 100}});
  EXPECT_TRUE(b.core.Value());  // moves are ignored while disabled
  Play(b.core, {{'u', 100}});
  EXPECT_EQ(b.log, (std::vector<std::string>{"Down", "Up", "Click down"}));
  EXPECT_FALSE(b.core.Tracking());
  EXPECT_FALSE(b.core.Value());
}

// 423 hundredths of a millimetre is 423 * 1440 / 2540 ≈ 239.8 twips (16 pixels). Adding 75 twips
// (5 pixels) gives about 314.8, or 21 pixels each way. The request comes only when AutoSize turns
// on.
TEST(CaptionButton, AutoSizeAsksForThePicturePlusFivePixels) {
  Caption b;
  std::vector<std::pair<float, float>> sizes;
  auto sub = b.core.SizeRequest.Subscribe([&](float w, float h) { sizes.emplace_back(w, h); });
  b.core.SetPicture(std::make_shared<StdPicture>(0, 423, 423));  // 16 x 16 pixels
  EXPECT_TRUE(sizes.empty());
  b.core.SetAutoSize(true);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_NEAR(sizes[0].first, 423 * 1440.0 / 2540 + 75, 1e-3);
  EXPECT_NEAR(sizes[0].first / kPx, 21, 0.05);
  EXPECT_NEAR(sizes[0].second / kPx, 21, 0.05);
}

// redraws is reset because SetAutoSize itself redraws. A known key swaps in the symbol with no
// Redraw or SizeRequest. An unknown key raises ElementNotFound, yet ListPicture keeps the new key
// while the picture stays the last one found.
TEST(CaptionButton, ListPictureTakesTheKeyedSymbolAndAnUnknownKeyKeepsThePicture) {
  Caption b;
  auto symbols = std::make_shared<ImageList>(12, 12);
  symbols->Add("CaptionClose", std::make_shared<StdPicture>(0, 318, 318));
  symbols->Add("CaptionMaximize", std::make_shared<StdPicture>(0, 318, 318));
  b.core.SetCaptionSymbols(symbols);
  int redraws = 0, sizes = 0;
  auto r = b.core.Redraw.Subscribe([&] { ++redraws; });
  auto s = b.core.SizeRequest.Subscribe([&](float, float) { ++sizes; });
  b.core.SetAutoSize(true);
  redraws = 0;
  b.core.SetListPicture("CaptionClose");
  EXPECT_EQ(b.core.Picture(), symbols->Picture("CaptionClose"));
  EXPECT_EQ(redraws, 0);
  EXPECT_EQ(sizes, 0);
  std::string description;
  EXPECT_EQ(ErrorOf([&] { b.core.SetListPicture("CaptionHelp"); }, nullptr, &description), ImageList::ElementNotFound);
  EXPECT_EQ(description, "Element not found");
  EXPECT_EQ(b.core.ListPicture(), "CaptionHelp");
  EXPECT_EQ(b.core.Picture(), symbols->Picture("CaptionClose"));
}

// 318 hundredths of a millimetre is about 180 twips, so on the 255-twip button the picture sits at
// 37. Pressing reorders the outline colours and moves the picture 15 twips right and down.
TEST(CaptionButton, FaceSinksWhenDownWithThePictureOnePixelOn) {
  Caption b;
  auto picture = std::make_shared<StdPicture>(0, 318, 318);  // 12 pixels: 180 twips
  b.core.SetPicture(picture);
  RecordingCanvas up;
  b.core.DrawFace(up);
  b.core.SetValue(true);
  RecordingCanvas down;
  b.core.DrawFace(down);
  auto colours = [](const RecordingCanvas& c) {
    std::vector<int32_t> out;
    for (const auto& call : c.calls)
      if (call.op == "Box" || call.op == "Line") out.push_back(call.color);
    return out;
  };
  EXPECT_EQ(colours(up), (std::vector<int32_t>{Sys(0x14), Sys(0x16), Sys(0x10), Sys(0x10), Sys(0x15), Sys(0x15)}));
  EXPECT_EQ(colours(down), (std::vector<int32_t>{Sys(0x15), Sys(0x10), Sys(0x16), Sys(0x16), Sys(0x14), Sys(0x14)}));
  const auto upPicture = up.Of("Picture"), downPicture = down.Of("Picture");
  ASSERT_EQ(upPicture.size(), 1u);
  EXPECT_FLOAT_EQ(upPicture[0].x1, 37);  // Int((255 - 180) / 2)
  EXPECT_FLOAT_EQ(downPicture[0].x1, 37 + kPx);
  EXPECT_FLOAT_EQ(downPicture[0].y1, 37 + kPx);
  EXPECT_FALSE(up.Of("Box")[0].fill.has_value());  // outlines leave the picture visible
}

// After defaults, nothing is written; changed settings go in the order AutoSize, Enabled, Picture,
// and the copy gets back the same picture object.
TEST(CaptionButton, StoredSettingsInOrder) {
  Caption b;
  b.core.ReadProperties(PropertyBag());
  PropertyBag bag;
  b.core.WriteProperties(bag);
  EXPECT_EQ(bag.Count(), 0);
  auto picture = std::make_shared<StdPicture>(0, 318, 318);
  b.core.SetAutoSize(true);
  b.core.SetEnabled(false);
  b.core.SetPicture(picture);
  b.core.WriteProperties(bag);
  EXPECT_EQ(bag.Keys(), (std::vector<std::string>{"AutoSize", "Enabled", "Picture"}));
  Caption copy;
  copy.core.ReadProperties(bag);
  EXPECT_TRUE(copy.core.AutoSize());
  EXPECT_FALSE(copy.core.Enabled());
  EXPECT_EQ(copy.core.Picture(), picture);
}

}  // namespace
