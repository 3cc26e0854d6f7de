// The frame list: navigation with its event, GIF delays, loop count and palettes.
#include <gtest/gtest.h>

#include <vector>

#include "drawing/cGDIpMultiImage.h"

namespace {

// A decoded file stand-in that records which frames were selected.
struct FakeFrames : IGdipFrameSource {
  // The number of frames reported; 3 unless a test changes it.
  int32_t count = 3;
  // Makes every frame selection fail, to exercise the path where the index must not move.
  bool refuse = false;
  std::vector<int32_t> selected;
  // nullopt stands for a file with no frame-delay item.
  std::optional<std::vector<uint32_t>> delays;
  // The item's type code paired with its raw value.
  std::optional<std::pair<int32_t, uint32_t>> loop;
  std::vector<uint32_t> palette;
  bool alpha = false;
  int32_t FrameCount() const override { return count; }
  bool SelectActiveFrame(int32_t i) override {
    if (refuse) return false;
    selected.push_back(i);
    return true;
  }
  std::optional<std::vector<uint32_t>> FrameDelayItem() const override { return delays; }
  std::optional<std::pair<int32_t, uint32_t>> LoopCountItem() const override { return loop; }
  std::vector<uint32_t> ActivePalette(bool& hasAlpha) const override {
    hasAlpha = alpha;
    return palette;
  }
};

struct Listened {
  // events is declared before sub, so it exists when the lambda can first fire and outlives the
  // subscription on destruction.
  explicit Listened(cGDIpMultiImage& l) : sub(l.FrameChanged.Subscribe([this](int32_t i) { events.push_back(i); })) {}
  std::vector<int32_t> events;
  Event<int32_t>::Subscription sub;
};

TEST(GdipMultiImage, NavigationWrapsAndRaisesFrameChangedOnRealChanges) {
  FakeFrames f;
  cGDIpMultiImage list;
  list.InitFromImage(&f, cGDIpMultiImage::Gif);
  Listened l(list);
  // Trace: last gives 2, next wraps to 0, index 3 is ignored, 1 is set, 1 again is ignored,
  // previous gives 0, then wraps to 2.
  list.MoveLast();
  list.MoveNext();  // wraps to 0
  list.SetIndex(3);  // out of range
  list.SetIndex(1);
  list.SetIndex(1);  // unchanged
  list.MovePrevious();
  list.MovePrevious();  // wraps to 2
  EXPECT_EQ(l.events, (std::vector<int32_t>{2, 0, 1, 0, 2}));
  // The source is asked to select exactly the frames that raised events, in the same order.
  EXPECT_EQ(f.selected, l.events);
  EXPECT_EQ(list.Index(), 2);
  f.refuse = true;
  list.MoveFirst();
  EXPECT_EQ(list.Index(), 2);  // refused selection: no change, no event
  EXPECT_EQ(l.events.size(), 5u);
}

TEST(GdipMultiImage, SingleFrameAndUninitialisedListsAreInert) {
  FakeFrames f;
  f.count = 1;
  cGDIpMultiImage one, none;
  one.InitFromImage(&f, cGDIpMultiImage::Gif);
  Listened l1(one), l2(none);
  one.MoveNext();
  one.MovePrevious();
  none.MoveLast();
  // With no initialised frames, every move and set is ignored.
  none.SetIndex(0);
  EXPECT_TRUE(l1.events.empty());
  EXPECT_TRUE(l2.events.empty());
  EXPECT_EQ(none.Count(), 0);
  EXPECT_EQ(none.GifMinimumFrameDelay(), 0);
}

TEST(GdipMultiImage, IconListsNavigateWithoutASource) {
  cGDIpMultiImage list;
  // Navigation works without a frame source to select on.
  list.InitFromImage(nullptr, 6, 2);
  Listened l(list);
  list.MoveNext();
  EXPECT_EQ(list.Index(), 1);
  EXPECT_EQ(l.events, (std::vector<int32_t>{1}));
}

TEST(GdipMultiImage, GifDelaysInMillisecondsWithTheMinimum) {
  FakeFrames f;
  f.count = 2;
  f.delays = std::vector<uint32_t>{5, 0};
  cGDIpMultiImage list;
  list.InitFromImage(&f, cGDIpMultiImage::Gif);
  // Delays are in hundredths of a second, so 5 becomes 50 ms. A 0 delay reads as the minimum, 10,
  // and out-of-range frame 2 reads 0.
  EXPECT_EQ(list.GifFrameDelay(0), 50);
  EXPECT_EQ(list.GifFrameDelay(1), 10);
  EXPECT_EQ(list.GifFrameDelay(2), 0);
  list.SetGifMinimumFrameDelay(100);
  EXPECT_EQ(list.GifFrameDelay(0), 100);
  EXPECT_EQ(list.GifFrameDelay(1), 100);
  struct Case {
    int32_t write, expect;
  };
  // The readings match a minimum kept in its low 16 bits: 65536 acts as 0 and is ignored, while
  // 65546 acts as 10.
  for (const Case c : {Case{0, 100}, Case{65536, 100}, Case{65546, 10}}) {
    list.SetGifMinimumFrameDelay(c.write);
    EXPECT_EQ(list.GifMinimumFrameDelay(), c.expect) << c.write;
  }
  list.SetGifFrameDelay(1, 70);
  list.SetGifFrameDelay(0, -1);
  EXPECT_EQ(list.GifFrameDelay(1), 70);
  // The negative write is ignored. Frame 0 keeps its 50 ms, which now exceeds the minimum of 10.
  EXPECT_EQ(list.GifFrameDelay(0), 50);

  // A delay item whose length does not match leaves every delay 0, the minimum 10.
  f.delays = std::vector<uint32_t>{5};
  list.InitFromImage(&f, cGDIpMultiImage::Gif);
  EXPECT_EQ(list.GifFrameDelay(0), 10);
}

TEST(GdipMultiImage, TiffListsHaveNoGifMembers) {
  FakeFrames f;
  f.delays = std::vector<uint32_t>{5, 5, 5};
  f.loop = {{4, 3u}};
  f.palette.assign(4, 0xFF000000u);
  cGDIpMultiImage list;
  // A TIFF list answers 0 or false for every GIF query yet still navigates.
  list.InitFromImage(&f, cGDIpMultiImage::Tiff);
  std::vector<uint32_t> pal;
  int32_t t = 9;
  EXPECT_EQ(list.GifFrameDelay(0), 0);
  EXPECT_EQ(list.GifMinimumFrameDelay(), 0);
  EXPECT_EQ(list.GetGifLoopCount(), 0);
  EXPECT_FALSE(list.GetGifFramePalette(pal, t));
  list.MoveNext();
  EXPECT_EQ(list.Index(), 1);
}

TEST(GdipMultiImage, LoopCountByItemType) {
  FakeFrames f;
  cGDIpMultiImage list;
  struct Case {
    std::optional<std::pair<int32_t, uint32_t>> item;
    int32_t expect;
  };
  // No item gives 0. Type 4 gives the whole value, type 3 only the low 16 bits (0x10005 gives 5),
  // and type 7 gives 0.
  const Case cases[] = {{std::nullopt, 0}, {{{4, 70000u}}, 70000}, {{{3, 0x10005u}}, 5}, {{{7, 5u}}, 0}};
  for (const Case& c : cases) {
    f.loop = c.item;
    list.InitFromImage(&f, cGDIpMultiImage::Gif);
    EXPECT_EQ(list.GetGifLoopCount(), c.expect);
  }
}

TEST(GdipMultiImage, PaletteWithAlphaGivesTheFirstTransparentEntry) {
  FakeFrames f;
  f.palette.assign(256, 0xFF123456u);
  f.palette[17] = 0x00FFFFFFu;
  f.palette[40] = 0x00000000u;
  f.alpha = true;
  cGDIpMultiImage list;
  list.InitFromImage(&f, cGDIpMultiImage::Gif);
  std::vector<uint32_t> pal;
  int32_t t = 99;
  ASSERT_TRUE(list.GetGifFramePalette(pal, t));
  EXPECT_EQ(pal.size(), 256u);
  // Entry 40 is transparent too, but the first transparent entry, 17, wins.
  EXPECT_EQ(t, 17);
  f.alpha = false;
  ASSERT_TRUE(list.GetGifFramePalette(pal, t));
  // Without the alpha flag no entry counts as transparent, which is reported as -1.
  EXPECT_EQ(t, -1);
  f.palette.clear();
  t = 5;
  // An empty palette fails and leaves the index output untouched.
  EXPECT_FALSE(list.GetGifFramePalette(pal, t));
  EXPECT_EQ(t, 5);
}

}  // namespace
