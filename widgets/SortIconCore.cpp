/*
 * Draws the sort icon's three 8 x 8 pictures and keeps the sorted flag and order that pick one of
 * them. ColumnClick gives a list's next sort state after a header click without touching this
 * object. Tick copies a list's sort state in, then places the icon at the sorted header's right
 * edge. It returns nothing while that edge is unchanged, until ResetLastPosition clears the
 * remembered position.
 */
#include "widgets/SortIconCore.h"

#include "platform/Error.h"

namespace {

// Red columns (1-based, inclusive) of each pair of rows, top to bottom; none is 0, 0.
struct Span {
  int from, to;
};
using Shape = std::array<Span, 4>;
// Rows 1-2 span columns 1 to 7, narrowing to column 4 on rows 7-8; kUp holds the same spans in
// reverse.
constexpr Shape kDown{{{1, 7}, {2, 6}, {3, 5}, {4, 4}}};
constexpr Shape kUp{{{4, 4}, {3, 5}, {2, 6}, {1, 7}}};

}  // namespace

const char* SortIconCore::Key(Image image) {
  switch (image) {
    case Image::SortDescending: return "SortDescending";
    case Image::SortAscending: return "SortAscending";
    default: return "SortNone";
  }
}

std::array<int32_t, SortIconCore::ImageSize * SortIconCore::ImageSize> SortIconCore::Pixels(Image image) {
  std::array<int32_t, ImageSize * ImageSize> p;
  p.fill(BackColour);
  for (int row = 1; row <= ImageSize; ++row) {
    // The empty span {0, -1} makes the column loop run no times, so the row stays background.
    Span s{0, -1};
    if (image == Image::SortNone) {
      if (row == 4 || row == 5) s = {2, 7};
    } else {
      // (row - 1) / 2 maps rows 1-2 to span 0 and rows 7-8 to span 3; row 5 gives span 2, columns
      // 3 to 5.
      s = (image == Image::SortDescending ? kDown : kUp)[static_cast<size_t>((row - 1) / 2)];
    }
    for (int col = s.from; col <= s.to; ++col) p[static_cast<size_t>((row - 1) * ImageSize + col - 1)] = ShapeColour;
  }
  return p;
}

SortIconCore::SortIconCore() {
  // m_sorted is still false here, so SetSortOrder only stores 0; SetSorted(true) then applies it
  // and shows SortAscending.
  SetSortOrder(0);
  SetSorted(true);
}

void SortIconCore::SetSorted(bool sorted) {
  m_sorted = sorted;
  if (!sorted) m_picture = Image::SortNone;
  else SetSortOrder(m_sortOrder);
}

void SortIconCore::SetSortOrder(int32_t order) {
  m_sortOrder = order;
  if (!m_sorted) return;
  if (order == 0) m_picture = Image::SortAscending;
  else if (order == 1) m_picture = Image::SortDescending;
}

SortIconCore::ListSort SortIconCore::ColumnClick(ListSort list, int32_t headerIndex) {
  if (list.SortKey == headerIndex - 1 && list.Sorted) {
    if (list.SortOrder == 0) list.SortOrder = 1;
    else if (list.SortOrder == 1) list.SortOrder = 0;
  } else {
    list.SortKey = static_cast<int16_t>(headerIndex - 1);
    list.SortOrder = 0;
    list.Sorted = true;
  }
  return list;
}

std::optional<SortIconCore::Placement> SortIconCore::Tick(const ListPlace& list) {
  SortKey = list.Sort.SortKey;
  // SetSorted runs first so that SetSortOrder sees the new flag when it picks the arrow.
  if (m_sorted != list.Sort.Sorted) SetSorted(list.Sort.Sorted);
  if (m_sortOrder != list.Sort.SortOrder) SetSortOrder(list.Sort.SortOrder);
  if (!m_sorted) SortKey = 0;
  if (SortKey < 0 || static_cast<size_t>(SortKey) >= list.Columns.size())
    throw Error::Runtime(RtErr::SubscriptOutOfRange, "uctSortIcon.tmrTimer_Timer");
  const Column& sorted = list.Columns[static_cast<size_t>(SortKey)];
  float x = 0;
  for (const Column& c : list.Columns)
    if (c.Position < sorted.Position) x += c.Width;
  // With widths 1000 and 1500 at positions 0 and 1, key 1, Left 200 and no scroll: 200 + 1000 +
  // 1500 = 2700, the sorted header's right edge.
  x = list.Left + x - list.Scroll + sorted.Width;
  float y = list.Top;
  if (m_placed && x == m_lastX && y == m_lastY) return std::nullopt;
  m_lastX = x, m_lastY = y;
  m_placed = true;
  const float h = list.FontSize * 25;
  x = x - list.ControlWidth - 30;
  y = y + h / 2;
  Placement p{x, y, false};
  p.Visible = list.Left < x && list.Left + list.Width >= x + list.ControlWidth;
  return p;
}

void SortIconCore::ResetLastPosition() {
  m_lastX = m_lastY = 0;
  m_placed = false;
}
