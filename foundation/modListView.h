#pragma once

#include <cstdint>
#include <string>

// A list-view control in report view as the core reads and sets it; the Qt layer adapts its list
// widgets to it. Columns and items are numbered from 1.
class IListView {
 public:
  virtual ~IListView() = default;

  // The control's name (section names of its settings are built from it).
  virtual std::string Name() const = 0;

  virtual int32_t ColumnCount() const = 0;
  virtual std::string ColumnText(int32_t index) const = 0;
  // The column's key; empty when it has none.
  virtual std::string ColumnKey(int32_t index) const = 0;
  // Where the column is shown, 1 = leftmost (the user may have moved columns).
  virtual int32_t ColumnPosition(int32_t index) const = 0;
  // 0 left, 1 right, 2 centre.
  virtual int32_t ColumnAlignment(int32_t index) const = 0;
  // Width in twips.
  virtual double ColumnWidth(int32_t index) const = 0;
  virtual void SetColumnWidth(int32_t index, double twips) = 0;

  virtual int32_t ItemCount() const = 0;
  // The text of one cell: the item's own text for column 1, its sub-item for the others.
  virtual std::string CellText(int32_t item, int32_t column) const = 0;

  virtual bool Sorted() const = 0;
  virtual void SetSorted(bool value) = 0;
  // Index of the sort column, 0 for the first.
  virtual int16_t SortKey() const = 0;
  virtual void SetSortKey(int16_t value) = 0;
  // 0 ascending, 1 descending.
  virtual int32_t SortOrder() const = 0;
  virtual void SetSortOrder(int32_t value) = 0;
};

// The visible content of the list as text for the clipboard, columns in their shown order and
// items in their present order, every line ended by CR LF: tab-separated (a header line, then one
// line per item) or aligned for a fixed-pitch font (header, a dashed rule, then the items padded
// to the widest text of each column by its alignment). In cells a line break becomes "| " and a
// TAB a blank. No column gives the empty text.
std::string ListViewToText(const IListView& listView, bool tabSeparated);
