/*
 * Drives ScrollbarCore through layout queries, mouse handlers, the repeat timer, the wheel and
 * property load and save, and checks its events by logging them as strings. Each test builds a
 * Bar: a new control sized in 15-unit pixels on a PlainEventLoop whose timers the test moves on
 * with loop.Advance, so repeats happen at exact ticks. Bar subscribes to Change, Scroll and
 * PartClick after setup, and Take empties the log so each check sees only the events since the
 * previous one. Positions along the bar are in the same units as TrackStart and TrackLength.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/PropertyBag.h"
#include "tests/support/ErrorOf.h"
#include "widgets/ScrollbarCore.h"

namespace {

// A ThumbLength of 180 is therefore 12 pixels.
constexpr float kPx = 15;  // twips to a pixel at 96 dpi
// The span kLongMax - kLongMin does not fit in int32_t, which the range tests rely on.
constexpr int32_t kLongMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kLongMin = std::numeric_limits<int32_t>::min();

// Whole pixels as the bar aligns them: v less the remainder of its rounded value by 15.
double Aligned(double v) {
  // With v = 2520 * 10 / 110 = 229.09: r = 229, 229 mod 15 = 4, result 225.09; the fraction of v
  // is kept.
  const double r = std::nearbyint(v);
  return v - std::fmod(r, 15.0);
}

// A bar of lengthPx x 17 pixels (vertical) or 17 x lengthPx (horizontal), new as a designer
// makes it, with a log of its events.
struct Bar {
  PlainEventLoop loop;
  // Constructed from loop, so it must stay declared after loop; members initialise in declaration
  // order.
  ScrollbarCore core{loop};
  std::vector<std::string> log;
  std::vector<Event<>::Subscription> subs;
  // PartClick passes the part by reference, so its subscription has a different type from the
  // others.
  Event<int32_t&>::Subscription partSub;

  // The long side is the height for a vertical bar and the width once orientation 1 is set, so
  // orientation must come before Resize. The handlers are attached last, so events raised during
  // setup stay out of the log.
  explicit Bar(float lengthPx, bool vertical = true) {
    core.SetPixelSize(kPx, kPx);
    core.InitProperties();
    if (!vertical) core.SetOrientation(1);
    if (vertical) core.Resize(17 * kPx, lengthPx * kPx);
    else core.Resize(lengthPx * kPx, 17 * kPx);
    subs.push_back(core.Change.Subscribe([this] { log.push_back("Change " + std::to_string(core.Value())); }));
    subs.push_back(core.Scroll.Subscribe([this] { log.push_back("Scroll " + std::to_string(core.Value())); }));
    partSub = core.PartClick.Subscribe([this](int32_t& part) { log.push_back("PartClick " + std::to_string(part)); });
  }
  // A point on the bar's axis at `along` units.
  void Down(float along, float across = 8 * kPx) { core.BarMouseDown(ScrollbarCore::LeftButton, 0, across, along); }
  // Moves report LeftButton as held, as during a drag; the handlers take across before along, for
  // either orientation.
  void Move(float along, float across = 8 * kPx) { core.BarMouseMove(ScrollbarCore::LeftButton, 0, across, along); }
  // A release reports no button held.
  void Up(float along, float across = 8 * kPx) { core.BarMouseUp(0, 0, across, along); }
  // Returns the log and leaves it empty.
  std::vector<std::string> Take() { return std::exchange(log, {}); }
};

TEST(ScrollbarLayout, ShortBarsHaveNoThumbAndTheirTrackActsAsTheFarArrow) {
  struct Case {
    float lengthPx, trackStart, trackLength;
  };
  // 2 x 16 + 12 = 44 pixels is the shortest bar with a thumb.
  const Case cases[] = {{44, 240, 180}, {40, 240, 120}, {30, 225, 0}, {10, 75, 0}};
  // Once the arrows no longer fit at 16 pixels (240 units) each, each takes half the bar: 30
  // pixels is 450 units, so TrackStart 225 and an empty track; 10 pixels gives 75.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lengthPx);
    Bar bar(c.lengthPx);
    EXPECT_FLOAT_EQ(bar.core.ThumbLength(), 0);
    EXPECT_FLOAT_EQ(bar.core.TrackStart(), c.trackStart);
    EXPECT_FLOAT_EQ(bar.core.TrackLength(), c.trackLength);
    // From TrackStart up to the last unit the bar answers as the far arrow.
    EXPECT_EQ(bar.core.HitTest(100, c.trackStart - 1, 0), ScrollbarCore::PartTopLeftArrow);
    EXPECT_EQ(bar.core.HitTest(100, c.trackStart + c.trackLength / 2, 0), ScrollbarCore::PartBottomRightArrow);
    EXPECT_EQ(bar.core.HitTest(100, c.lengthPx * kPx - 1, 0), ScrollbarCore::PartBottomRightArrow);
    // lengthPx * kPx is one past the bar's last unit, so it hits nothing.
    EXPECT_EQ(bar.core.HitTest(100, c.lengthPx * kPx, 0), ScrollbarCore::PartNone);
    // The track of a bar without thumb presses as the far arrow.
    bar.Down(c.trackStart + c.trackLength / 2);
    // Part 3 is what the bottom arrow logs in these tests, and one SmallChange from 0 gives 1.
    EXPECT_EQ(bar.Take(), (std::vector<std::string>{"PartClick 3", "Change 1"}));
  }
  // One pixel more than the longest case above gives a thumb.
  Bar bar(45);
  EXPECT_GT(bar.core.ThumbLength(), 0);
}

TEST(ScrollbarLayout, ThumbLengthAndPositionsInWholePixels) {
  Bar bar(200);  // track 2520 units, range 0 ... 100, LargeChange 10
  // Track times LargeChange over Max - Min + LargeChange: 2520 * 10 / 110 = 229.09, aligned to
  // 225.09.
  const double thumb = Aligned(2520.0 * 10 / 110);
  EXPECT_NEAR(bar.core.ThumbLength(), thumb, 1e-3);
  // The thumb's start travels over the track less its own length.
  const double span = 2520 - thumb;
  struct Case {
    int32_t value;
    double pos;
  };
  // Values outside Min..Max clamp: -30 sits at 0, 250 at the same place as 100.
  const Case cases[] = {{0, 0}, {50, Aligned(span / 2)}, {100, Aligned(span)}, {-30, 0}, {250, Aligned(span)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_NEAR(bar.core.ThumbPosFromValue(c.value), c.pos, 1e-3);
  }
  // Reversed range: Min 20 at the top, Max 1 at the bottom.
  bar.core.SetMin(20);
  bar.core.SetMax(1);
  bar.core.SetLargeChange(4);
  // Reversed, the span is 20 - 1 = 19, so the divisor is 19 + 4 = 23.
  const double reversedThumb = Aligned(2520.0 * 4 / 23);
  EXPECT_NEAR(bar.core.ThumbLength(), reversedThumb, 1e-3);
  EXPECT_NEAR(bar.core.ThumbPosFromValue(20), 0, 1e-3);
  EXPECT_NEAR(bar.core.ThumbPosFromValue(1), Aligned(2520 - reversedThumb), 1e-3);
  // A thin thumb grows to 12 pixels.
  bar.core.SetMin(0);
  bar.core.SetMax(100000);
  // 2520 * 10 / 100010 is a quarter of a unit, so the floor applies.
  EXPECT_FLOAT_EQ(bar.core.ThumbLength(), 180);
}

TEST(ScrollbarLayout, EqualMinAndMaxFillTheTrackAndPointsAnswerZero) {
  Bar bar(200);
  bar.core.SetMin(5);
  bar.core.SetMax(5);
  // With no span the thumb covers the whole track from position 0.
  EXPECT_FLOAT_EQ(bar.core.ThumbLength(), bar.core.TrackLength());
  EXPECT_FLOAT_EQ(bar.core.ThumbPos(), 0);
  // Any point answers 0 here, not Min 5, and the tooltip below sees that same 0.
  EXPECT_EQ(bar.core.ValueAtPoint(100, 1500), 0);
  int32_t tipValue = -1;
  auto sub = bar.core.ToolTip.Subscribe([&](int32_t& v, float&, float&, std::string&) { tipValue = v; });
  // No button held: a hover, which raises ToolTip with the value under the point.
  bar.core.BarMouseMove(0, 0, 100, 1500);
  EXPECT_EQ(tipValue, 0);
  bar.Take();
  // A press with Shift on the thumb would jump; with an empty range it changes nothing.
  bar.core.BarAltMouseDown(ScrollbarCore::LeftButton, ScrollbarCore::ShiftMask, 100, 1500);
  // Part 7 is the thumb; the value stays, so no Change follows.
  EXPECT_EQ(bar.Take(), std::vector<std::string>{"PartClick 7"});
}

TEST(ScrollbarLayout, ExtremeRangesNeitherWrapNorFail) {
  Bar bar(200);
  bar.core.SetMin(kLongMin);
  bar.core.SetMax(kLongMax);
  // By the formula above the thumb is about a third of the track, since the span plus LargeChange
  // is roughly three LargeChanges; the checks ask only that it stay between the floor and the
  // track.
  bar.core.SetLargeChange(kLongMax);
  EXPECT_GE(bar.core.ThumbLength(), 180);
  EXPECT_LE(bar.core.ThumbLength(), bar.core.TrackLength());
  bar.core.SetValue(kLongMax);
  bar.Take();
  // A step from kLongMax must stay at kLongMax, not wrap to a negative value.
  bar.Down(bar.core.TrackStart() + bar.core.TrackLength() + 10);  // the bottom arrow
  EXPECT_EQ(bar.core.Value(), kLongMax);
  bar.core.Wheel(120);
  EXPECT_EQ(bar.core.Value(), kLongMax);
  // -32768 is the lowest 16-bit delta; only that the call returns is checked.
  bar.core.Wheel(-32768);
  bar.core.SetValue(kLongMin);
  bar.core.Wheel(-120);
  EXPECT_EQ(bar.core.Value(), kLongMin);
}

TEST(ScrollbarMouse, ReversedRangeStepsTowardsEachEnd) {
  Bar bar(200);
  bar.core.SetMin(20);
  bar.core.SetMax(1);
  bar.core.SetValue(10);
  bar.Take();
  // Ten units in from either end lands on an arrow.
  const float bottom = 200 * kPx - 10, top = 10;
  bar.Down(bottom);
  bar.Up(bottom);
  // With Min 20 at the top, the bottom arrow steps towards Max 1: 10 becomes 9.
  EXPECT_EQ(bar.Take(), (std::vector<std::string>{"PartClick 3", "Change 9"}));
  bar.Down(top);
  bar.Up(top);
  EXPECT_EQ(bar.Take(), (std::vector<std::string>{"PartClick 4", "Change 10"}));
  // The alternate press: part 3 goes to the larger of Min and Max, part 4 to the smaller.
  bar.core.BarAltMouseDown(ScrollbarCore::RightButton, 0, 100, bottom);
  EXPECT_EQ(bar.Take(), (std::vector<std::string>{"PartClick 3", "Change 20"}));
  bar.core.BarAltMouseDown(ScrollbarCore::LeftButton, ScrollbarCore::CtrlMask, 100, top);
  EXPECT_EQ(bar.Take(), (std::vector<std::string>{"PartClick 4", "Change 1"}));
  // The alternate press does not leave the bar pressed, so nothing repeats.
  EXPECT_FALSE(bar.core.Pressed());
  // Steps past the end keep going while the thumb stays at the end.
  const float endPos = bar.core.ThumbPos();
  bar.Down(bottom);
  bar.Up(bottom);
  // After the Ctrl press the value is 1; one more bottom step gives 0, outside 1..20.
  EXPECT_EQ(bar.core.Value(), 0);
  EXPECT_FLOAT_EQ(bar.core.ThumbPos(), endPos);
}

TEST(ScrollbarMouse, AlternatePressOnTheTrackJumpsToThePointer) {
  Bar bar(200);
  const float y = bar.core.TrackStart() + 1500;
  // Offset into the track over the thumb's travel, times the span: 1500 * 100 / 2294.91 = 65.36,
  // so 65.
  const int32_t expected = static_cast<int32_t>(std::nearbyint(1500.0 * 100 / (2520 - bar.core.ThumbLength())));
  EXPECT_EQ(bar.core.ValueAtPoint(100, y), expected);
  bar.core.BarAltMouseDown(ScrollbarCore::LeftButton, ScrollbarCore::ShiftMask, 100, y);
  EXPECT_EQ(bar.Take(), (std::vector<std::string>{"PartClick 5", "Change " + std::to_string(expected)}));
  // The jump is a single step, so no repeat timer is left running.
  EXPECT_FALSE(bar.core.RepeatRunning());
  // The window's messages: a left press with Shift is the alternate press too, a right press as well.
  bar.core.SetValue(0);
  bar.Take();
  // The message carries the point in whole pixels, so y is divided by kPx, unlike the Bar helpers,
  // which take units.
  bar.core.MouseMessage(ScrollbarCore::Message::LeftDown, 0x1 | 0x4, 0, 8, static_cast<int32_t>(y / kPx));
  EXPECT_EQ(bar.core.Value(), expected);
  EXPECT_FALSE(bar.core.Pressed());
}

TEST(ScrollbarMouse, ThumbDragScrollsAndLeavingTheBandStepsBack) {
  Bar bar(200);
  // Four pixels into the thumb, which starts at TrackStart while the value is 0.
  const float grip = bar.core.TrackStart() + 60;  // on the thumb at value 0
  bar.Down(grip);
  EXPECT_EQ(bar.Take(), std::vector<std::string>{"PartClick 7"});
  EXPECT_EQ(bar.core.CurrentPart(), ScrollbarCore::PartThumb);
  const double span = 2520 - bar.core.ThumbLength();
  // 300 units down: the value of a thumb 300 units on.
  bar.Move(grip + 300);
  // 300 * 100 / 2294.91 = 13.07, so 13.
  const int32_t dragged = static_cast<int32_t>(std::nearbyint(300 * 100 / span));
  EXPECT_EQ(bar.Take(), std::vector<std::string>{"Scroll " + std::to_string(dragged)});
  // The band runs from -2 to 3 breadths (17 pixels = 255 units) across the bar, edges included.
  bar.Move(grip + 300, -2 * 255);
  bar.Move(grip + 300, 3 * 255);
  EXPECT_TRUE(bar.Take().empty());
  // One unit past 765 leaves the band: the value returns to what it was at the press, and Scroll
  // reports it.
  bar.Move(grip + 300, 3 * 255 + 1);
  EXPECT_EQ(bar.Take(), std::vector<std::string>{"Scroll 0"});  // back to OldValue
  EXPECT_EQ(bar.core.CurrentPart(), ScrollbarCore::PartNone);
  // Releasing out there raises no Change.
  bar.Up(grip + 300, 3 * 255 + 1);
  EXPECT_TRUE(bar.Take().empty());
  // Release clears the pressed state even outside the band.
  EXPECT_FALSE(bar.core.Pressed());
}

TEST(ScrollbarMouse, ComingBackIntoTheBandGoesOnFromTheDraggedValue) {
  Bar bar(200);
  const float grip = bar.core.TrackStart() + 60;
  bar.Down(grip);
  bar.Move(grip + 300);
  const int32_t dragged = bar.core.Value();
  // 1000 across is past 765, outside the band, which restores 0.
  bar.Move(grip + 300, 1000);
  EXPECT_EQ(bar.core.Value(), 0);
  bar.Take();
  // Back inside, the thumb again follows the pointer, giving the dragged value.
  bar.Move(grip + 300);
  EXPECT_EQ(bar.Take(), std::vector<std::string>{"Scroll " + std::to_string(dragged)});
  EXPECT_EQ(bar.core.CurrentPart(), ScrollbarCore::PartThumb);
  bar.Up(grip + 300);
  // A release inside the band raises Change with the final value.
  EXPECT_EQ(bar.Take(), std::vector<std::string>{"Change " + std::to_string(dragged)});
}

TEST(ScrollbarMouse, DragPastTheEndFollowsThePointerWhileTheThumbStays) {
  Bar bar(200);
  const float grip = bar.core.TrackStart() + 60;
  bar.Down(grip);
  // 2600 units exceeds the 2294.91-unit travel: the value passes Max 100 while ThumbPos stops at
  // the end.
  bar.Move(grip + 2600);
  const float endPos = bar.core.ThumbPos();
  EXPECT_GT(bar.core.Value(), 100);
  const int32_t beyond = bar.core.Value();
  bar.Move(grip + 2900);
  EXPECT_GT(bar.core.Value(), beyond);
  EXPECT_FLOAT_EQ(bar.core.ThumbPos(), endPos);
}

TEST(ScrollbarMouse, ThumbPressAndReleaseWithoutMovingRaisesChange) {
  Bar bar(200);
  bar.core.SetValue(40);
  bar.Take();
  const float grip = bar.core.TrackStart() + bar.core.ThumbPos() + 20;
  bar.Down(grip);
  bar.Up(grip);
  // The release raises Change with the unchanged 40 even though nothing moved.
  EXPECT_EQ(bar.Take(), (std::vector<std::string>{"PartClick 7", "Change 40"}));
}

TEST(ScrollbarMouse, HeldArrowRepeatsAfterFiveQuietTicks) {
  Bar bar(200);
  // Two pixels above the bar's end, on the bottom arrow.
  const float bottom = 200 * kPx - 30;
  bar.Down(bottom);
  EXPECT_EQ(bar.Take(), (std::vector<std::string>{"PartClick 3", "Change 1"}));
  // The press steps once at once; the next five intervals are silent, and the sixth repeats the
  // step.
  bar.loop.Advance(5 * ScrollbarCore::RepeatIntervalMs);
  EXPECT_TRUE(bar.Take().empty());
  bar.loop.Advance(ScrollbarCore::RepeatIntervalMs);
  EXPECT_EQ(bar.Take(), (std::vector<std::string>{"PartClick 3", "Change 2"}));
  bar.loop.Advance(ScrollbarCore::RepeatIntervalMs);
  EXPECT_EQ(bar.Take(), (std::vector<std::string>{"PartClick 3", "Change 3"}));
  // Off the arrow the repetition pauses, back on it resumes at the next tick.
  bar.Move(bottom - 600);
  bar.loop.Advance(3 * ScrollbarCore::RepeatIntervalMs);
  EXPECT_TRUE(bar.Take().empty());
  bar.Move(bottom);
  bar.loop.Advance(ScrollbarCore::RepeatIntervalMs);
  EXPECT_EQ(bar.Take(), (std::vector<std::string>{"PartClick 3", "Change 4"}));
  bar.Up(bottom);
  // Release stops the timer, so later ticks log nothing.
  EXPECT_FALSE(bar.core.RepeatRunning());
  bar.loop.Advance(10 * ScrollbarCore::RepeatIntervalMs);
  EXPECT_TRUE(bar.Take().empty());
}

TEST(ScrollbarMouse, HeldPageStopsOnceTheThumbIsUnderThePointer) {
  Bar bar(200);
  // A point on the thumb's place at value 30.
  const float y = bar.core.TrackStart() + bar.core.ThumbPosFromValue(30) + 10;
  bar.Down(y);
  // Far more intervals than needed: paging by LargeChange 10 stops at 30, once the thumb is under
  // the pointer.
  bar.loop.Advance(40 * ScrollbarCore::RepeatIntervalMs);
  EXPECT_EQ(bar.core.Value(), 30);
  EXPECT_EQ(bar.Take(), (std::vector<std::string>{"PartClick 5", "Change 10", "PartClick 5", "Change 20",
                                                  "PartClick 5", "Change 30"}));
  bar.Up(y);
}

TEST(ScrollbarMouse, WheelMovesByLargeChangeANotch) {
  struct Case {
    int32_t value, largeChange;
    int16_t delta;
    int32_t result;
  };
  // 120 is one notch of LargeChange. 60 with LargeChange 5 is 2.5: from 0 the result is 2, from 1
  // it is 4 (3.5), as rounding half to even gives. 95 + 20 = 115 is not clamped to Max.
  const Case cases[] = {{0, 10, 120, 10}, {0, 10, -120, -10}, {0, 5, 60, 2}, {1, 5, 60, 4}, {95, 10, 240, 115}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.delta));
    Bar bar(200);
    bar.core.SetLargeChange(c.largeChange);
    bar.core.SetValue(c.value);
    bar.core.MouseMessage(ScrollbarCore::Message::Wheel, 0, c.delta, 0, 0);
    EXPECT_EQ(bar.core.Value(), c.result);
  }
}

TEST(ScrollbarMouse, RaisingEventHoldsBackMovesTicksAndPartClicks) {
  Bar bar(200);
  int partClicks = 0;
  auto sub = bar.core.PartClick.Subscribe([&](int32_t&) { ++partClicks; });
  // A host that lets the mouse run inside its Change handler.
  auto nested = bar.core.Change.Subscribe([&] {
    EXPECT_TRUE(bar.core.RaisingEvent());
    bar.core.BarMouseMove(0, 0, 100, 100);
    bar.core.TimerTick();
    bar.core.BarAltMouseDown(ScrollbarCore::RightButton, 0, 100, 100);
  });
  // SetValue raises Change, which runs the nested handler.
  bar.core.SetValue(3);
  EXPECT_EQ(partClicks, 0);
  EXPECT_EQ(bar.core.ToolTipText(), "");
  EXPECT_FALSE(bar.core.RaisingEvent());
}

TEST(ScrollbarEvents, NoEventsKeepsPartClickToolTipAndFormatValue) {
  Bar bar(200);
  // NoEvents silences Change and Scroll only: PartClick still logs and the arrow still steps 5 to
  // 6.
  bar.core.SetNoEvents(true);
  int formats = 0, tips = 0;
  auto f = bar.core.FormatValue.Subscribe([&](int32_t&, std::string&) { ++formats; });
  auto t = bar.core.ToolTip.Subscribe([&](int32_t&, float&, float&, std::string& s) {
    ++tips;
    s = "tip";
  });
  bar.core.SetValue(5);
  bar.Down(200 * kPx - 10);
  bar.Up(200 * kPx - 10);
  EXPECT_EQ(bar.Take(), std::vector<std::string>{"PartClick 3"});
  EXPECT_EQ(bar.core.Value(), 6);
  bar.core.SetShowValues(true);
  // Three calls, as many as the Min, Max and Value labels the next test reads.
  EXPECT_EQ(formats, 3);
  bar.core.BarMouseMove(0, 0, 100, 2000);
  EXPECT_EQ(tips, 1);
  EXPECT_EQ(bar.core.ToolTipText(), "tip");
  bar.core.BarMouseMove(0, 0, 100, 10);  // over an arrow: no tip
  EXPECT_EQ(tips, 1);
  EXPECT_EQ(bar.core.ToolTipText(), "");
}

TEST(ScrollbarEvents, FormatValueRewritesLabelsAndReachesTheProperty) {
  Bar bar(200, false);
  auto f = bar.core.FormatValue.Subscribe([](int32_t& v, std::string& s) {
    s = "<" + s + ">";
    if (v == 100) v = 80;  // the host's assignment changes Max itself
  });
  bar.core.SetShowValues(true);
  EXPECT_EQ(bar.core.MinText(), "<0>");
  EXPECT_EQ(bar.core.MaxText(), "<100>");
  EXPECT_EQ(bar.core.ValueText(), "<0>");
  // The handler's change to v for the Max label writes back: Max becomes 80 while the label still
  // reads <100>.
  EXPECT_EQ(bar.core.Max(), 80);
}

TEST(ScrollbarSettings, LoadClampsValueAndSteps) {
  struct Case {
    int32_t min, max, value, small, large;
    int32_t value_, small_, large_;
  };
  // Values clamp into the range in either direction, and steps below 1 become 1: -5 in 0..100
  // gives 0, 0 in 20..1 gives 1.
  const Case cases[] = {{0, 100, 500, 0, 0, 100, 1, 1},
                        {0, 100, -5, -3, 7, 0, 1, 7},
                        {20, 1, 0, 2, 4, 1, 2, 4},
                        {20, 1, 25, 1, 10, 20, 1, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    PropertyBag bag;
    bag.Set("Min", c.min);
    bag.Set("Max", c.max);
    bag.Set("Value", c.value);
    bag.Set("SmallChange", c.small);
    bag.Set("LargeChange", c.large);
    Bar bar(200);
    bar.core.ReadProperties(bag);
    EXPECT_EQ(bar.core.Value(), c.value_);
    EXPECT_EQ(bar.core.SmallChange(), c.small_);
    EXPECT_EQ(bar.core.LargeChange(), c.large_);
    EXPECT_TRUE(bar.Take().empty());  // loading raises no Change
  }
}

TEST(ScrollbarSettings, WrongTypeRaisesTypeMismatchWithEarlierKeysApplied) {
  PropertyBag bag;
  bag.Set("BarColor", int32_t{0x0000FF});
  bag.Set("Min", int32_t{5});
  bag.Set("Max", std::string("lots"));
  Bar bar(200);
  // The error stops loading at Max, which keeps its default 100, after BarColor and Min have
  // already been set.
  EXPECT_EQ(ErrorOf([&] { bar.core.ReadProperties(bag); }), RtErr::TypeMismatch);
  EXPECT_EQ(bar.core.BarColor(), 0x0000FF);
  EXPECT_EQ(bar.core.Min(), 5);
  EXPECT_EQ(bar.core.Max(), 100);
}

TEST(ScrollbarSettings, SavedInOrderWithDefaultsLeftOut) {
  Bar bar(200);
  PropertyBag empty;
  // A new bar writes no keys: each one equal to its default is skipped.
  bar.core.WriteProperties(empty);
  EXPECT_EQ(empty.Count(), 0);

  bar.core.SetValue(7);
  bar.core.SetMin(1);
  bar.core.SetMax(20);
  bar.core.SetSmallChange(2);
  bar.core.SetLargeChange(4);
  bar.core.SetOrientation(1);
  bar.core.SetForeColor(0x10);
  bar.core.SetBackColor(0x20);
  bar.core.SetBarForeColor(0x30);
  bar.core.SetBarColor(0x40);
  bar.core.SetShowValues(true);
  PropertyBag bag;
  bar.core.WriteProperties(bag);
  // The key order is fixed by the control, not by the order the setters ran in.
  EXPECT_EQ(bag.Keys(), (std::vector<std::string>{"ShowValues", "BarColor", "BarForeColor", "BackColor", "ForeColor",
                                                  "Orientation", "Min", "Max", "SmallChange", "LargeChange",
                                                  "Value"}));
  // A new bar reading the bag back gets the saved values.
  Bar copy(200);
  copy.core.ReadProperties(bag);
  EXPECT_EQ(copy.core.Value(), 7);
  EXPECT_EQ(copy.core.Max(), 20);
  EXPECT_EQ(copy.core.Orientation(), 1);
  EXPECT_TRUE(copy.core.ShowValues());
  EXPECT_EQ(copy.core.BarColor(), 0x40);
}

TEST(ScrollbarSettings, SettersNotifyAndKeepStepsAtLeastOne) {
  Bar bar(200);
  std::vector<std::string> names;
  auto sub = bar.core.PropertyChanged.Subscribe([&](const char* n) { names.push_back(n); });
  bar.core.SetSmallChange(0);
  bar.core.SetLargeChange(-4);
  // SetValue notifies PropertyChanged even when the value stays the same, yet raises no Change.
  bar.core.SetValue(0);  // unchanged, still notified
  EXPECT_EQ(bar.core.SmallChange(), 1);
  EXPECT_EQ(bar.core.LargeChange(), 1);
  EXPECT_EQ(names, (std::vector<std::string>{"SmallChange", "LargeChange", "Value"}));
  EXPECT_TRUE(bar.Take().empty());
}

}  // namespace
