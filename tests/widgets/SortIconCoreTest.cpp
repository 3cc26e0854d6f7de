// The sort icon's decisions without a window: its pictures pixel by pixel, which picture the
// stored state shows, a column click, and where a tick puts the icon (worked out by hand in twips).
#include <gtest/gtest.h>

#include <string>

#include "platform/Error.h"
#include "tests/support/ErrorOf.h"
#include "widgets/SortIconCore.h"

namespace {

using Image = SortIconCore::Image;

// The picture as rows of '#' (red) and '.' (dark red).
std::string Art(Image image) {
  std::string s;
  const auto p = SortIconCore::Pixels(image);
  for (int i = 0; i < 64; ++i) {
    s += p[static_cast<size_t>(i)] == 0x0000FF ? '#' : p[static_cast<size_t>(i)] == 0x000080 ? '.' : '?';
    if (i % 8 == 7) s += '\n';
  }
  return s;
}

TEST(SortIconCore, ThreePicturesRedOnDarkRed) {
  EXPECT_EQ(Art(Image::SortDescending),
            "#######.\n#######.\n.#####..\n.#####..\n..###...\n..###...\n...#....\n...#....\n");
  EXPECT_EQ(Art(Image::SortAscending),
            "...#....\n...#....\n..###...\n..###...\n.#####..\n.#####..\n#######.\n#######.\n");
  EXPECT_EQ(Art(Image::SortNone),
            "........\n........\n........\n.######.\n.######.\n........\n........\n........\n");
  EXPECT_STREQ(SortIconCore::Key(Image::SortDescending), "SortDescending");
  EXPECT_STREQ(SortIconCore::Key(Image::SortAscending), "SortAscending");
  EXPECT_STREQ(SortIconCore::Key(Image::SortNone), "SortNone");
}

TEST(SortIconCore, PictureFollowsTheStoredState) {
  SortIconCore c;
  EXPECT_TRUE(c.Sorted());
  EXPECT_EQ(c.SortOrder(), 0);
  EXPECT_EQ(c.Picture(), Image::SortAscending);
  c.SetSortOrder(1);
  EXPECT_EQ(c.Picture(), Image::SortDescending);
  c.SetSortOrder(2);  // stored, no picture change
  EXPECT_EQ(c.SortOrder(), 2);
  EXPECT_EQ(c.Picture(), Image::SortDescending);
  c.SetSorted(false);
  EXPECT_EQ(c.Picture(), Image::SortNone);
  c.SetSortOrder(0);  // not sorted: stored only
  EXPECT_EQ(c.Picture(), Image::SortNone);
  c.SetSorted(true);  // the stored order again
  EXPECT_EQ(c.Picture(), Image::SortAscending);
}

TEST(SortIconCore, ColumnClick) {
  using S = SortIconCore::ListSort;
  const struct {
    S before;
    int header;
    S after;
  } cases[] = {
      {{true, 2, 0}, 3, {true, 2, 1}},   // the sorted column reverses
      {{true, 2, 1}, 3, {true, 2, 0}},
      {{true, 2, 5}, 3, {true, 2, 5}},   // another order value stays
      {{true, 2, 1}, 1, {true, 0, 0}},   // another column sorts ascending
      {{false, 2, 1}, 3, {true, 2, 0}},  // unsorted: sorts ascending
  };
  for (const auto& c : cases) EXPECT_EQ(SortIconCore::ColumnClick(c.before, c.header), c.after) << c.header;
}

// A list at (600, 300) twips, 4000 wide, columns 1500, 900, 1200 shown in the order 0, 2, 1,
// 9-point font, icon 120 wide.
SortIconCore::ListPlace List() {
  SortIconCore::ListPlace p;
  p.Sort = {true, 1, 0};
  p.Left = 600, p.Top = 300, p.Scroll = 0, p.Width = 4000;
  p.Columns = {{1500, 0}, {900, 2}, {1200, 1}};
  p.FontSize = 9;
  p.ControlWidth = 120;
  return p;
}

TEST(SortIconCore, TickPlacesTheIconAtTheEndOfTheSortedHeader) {
  SortIconCore c;
  auto p = List();
  // Column 1 shows third: x = 600 + (1500 + 1200) + 900 = 4200, less 120 and 30; y = 300 + 225/2.
  auto at = c.Tick(p);
  ASSERT_TRUE(at);
  EXPECT_FLOAT_EQ(at->X, 4050);
  EXPECT_FLOAT_EQ(at->Y, 412.5);
  EXPECT_TRUE(at->Visible);  // 600 < 4050 and 600 + 4000 >= 4050 + 120
  EXPECT_EQ(c.SortKey, 1);

  // Unchanged: nothing is moved or shown again.
  EXPECT_FALSE(c.Tick(p));

  // Scrolled by 100, still inside; then a narrower client area that it would pass.
  p.Scroll = 100;
  at = c.Tick(p);
  ASSERT_TRUE(at);
  EXPECT_FLOAT_EQ(at->X, 3950);
  EXPECT_TRUE(at->Visible);
  p.Width = 3400;  // 600 + 3400 < 3949 + 120
  p.Scroll = 101;
  at = c.Tick(p);
  ASSERT_TRUE(at);
  EXPECT_FALSE(at->Visible);
  // So far left that it would start left of the list.
  p.Sort = {true, 0, 1};
  p.Scroll = 1000;  // x = 600 + 0 - 1000 + 1500 - 150 = 950 > 600 still
  at = c.Tick(p);
  ASSERT_TRUE(at);
  EXPECT_FLOAT_EQ(at->X, 950);
  EXPECT_TRUE(at->Visible);
  EXPECT_EQ(c.Picture(), Image::SortDescending);
  p.Scroll = 1400;  // 550
  at = c.Tick(p);
  ASSERT_TRUE(at);
  EXPECT_FALSE(at->Visible);

  // Unsorted: the dash, anchored at column 0.
  p.Sort = {false, 2, 0};
  p.Scroll = 0;
  at = c.Tick(p);
  ASSERT_TRUE(at);
  EXPECT_EQ(c.SortKey, 0);
  EXPECT_EQ(c.Picture(), Image::SortNone);
  EXPECT_FLOAT_EQ(at->X, 600 + 1500 - 150);
}

TEST(SortIconCore, ResetPlacesAgainAndAMissingColumnFails) {
  SortIconCore c;
  auto p = List();
  ASSERT_TRUE(c.Tick(p));
  EXPECT_FALSE(c.Tick(p));
  c.ResetLastPosition();
  EXPECT_TRUE(c.Tick(p));

  p.Sort = {true, 3, 0};
  EXPECT_EQ(ErrorOf([&] { c.Tick(p); }), RtErr::SubscriptOutOfRange);
  p.Columns.clear();
  p.Sort = {false, 0, 0};
  EXPECT_EQ(ErrorOf([&] { c.Tick(p); }), RtErr::SubscriptOutOfRange);
}

}  // namespace
