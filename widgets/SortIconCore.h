#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// What the sort icon beside a report list decides: its three 8 x 8 pictures, its stored sort
// state and which picture that shows, the list's new sort state after a column click, and where
// a tick places the icon (in the container's twips).
class SortIconCore {
 public:
  // The image list's pictures, in its order.
  enum class Image { SortDescending = 1, SortAscending = 2, SortNone = 3 };
  static constexpr int ImageSize = 8;
  // 0xBBGGRR: the shape in red on dark red.
  static constexpr int32_t ShapeColour = 0x0000FF;
  static constexpr int32_t BackColour = 0x000080;
  static const char* Key(Image image);
  // Row by row from the top left.
  static std::array<int32_t, ImageSize * ImageSize> Pixels(Image image);

  // Starts sorted ascending (SortOrder 0, then Sorted True).
  SortIconCore();

  // Zero-based column index as last read from the list (0 when not sorted); storing only.
  int16_t SortKey = 0;
  bool Sorted() const { return m_sorted; }
  // False shows "SortNone"; True shows the arrow of the stored order.
  void SetSorted(bool sorted);
  int32_t SortOrder() const { return m_sortOrder; }
  // While sorted: 0 shows "SortAscending", 1 "SortDescending", any other value changes no picture.
  void SetSortOrder(int32_t order);
  Image Picture() const { return m_picture; }

  // A list's sort state: order 0 ascending, 1 descending.
  struct ListSort {
    bool Sorted = false;
    int16_t SortKey = 0;
    int32_t SortOrder = 0;
    bool operator==(const ListSort&) const = default;
  };
  // A click on header headerIndex (1-based): the sorted column reverses its order, another
  // column sorts ascending.
  static ListSort ColumnClick(ListSort list, int32_t headerIndex);

  // What a tick reads of the list, in the container's twips.
  struct Column {
    float Width = 0;
    int32_t Position = 0;  // display position
  };
  struct ListPlace {
    ListSort Sort;
    float Left = 0, Top = 0;
    float Scroll = 0;  // how far the columns are scrolled to the left
    float Width = 0;   // the client area's width
    std::vector<Column> Columns;
    float FontSize = 0;  // points
    float ControlWidth = 0;
  };
  struct Placement {
    float X = 0, Y = 0;
    bool Visible = false;
  };
  // Follows the list's sort state, then places the icon at the right end of the sorted column's
  // header; none when that anchor has not moved since the last tick (nothing is moved or shown).
  // A sorted column that the list does not have raises Subscript out of range.
  std::optional<Placement> Tick(const ListPlace& list);
  // The next tick places the icon whatever the last position was (a list attached again).
  void ResetLastPosition();

 private:
  bool m_sorted = false;
  int32_t m_sortOrder = 0;
  Image m_picture = Image::SortNone;
  float m_lastX = 0, m_lastY = 0;
  bool m_placed = false;
};
