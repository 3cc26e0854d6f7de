#pragma once

#include <any>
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

  // ---- filled by the core (setup lists) ----
  // Hidden while a list is filled, shown again afterwards.
  virtual void SetVisible(bool value) = 0;
  virtual void ClearColumns() = 0;
  // Appends a column with its header text and width in twips.
  virtual void AddColumn(const std::string& text, double twips) = 0;
  virtual void SetHeaderVisible(bool value) = 0;
  // Rows with their sub-items in columns (the only view a list shows here).
  virtual void SetReportView() = 0;
  virtual void ClearItems() = 0;
  // Appends a row with the text of column 1; returns its 1-based index.
  virtual int32_t AddItem(const std::string& text) = 0;
  // Sub-item n (1-based) is column n + 1 of the row.
  virtual void SetSubItem(int32_t item, int32_t subItem, const std::string& text) = 0;
  // The row's check box.
  virtual bool Checked(int32_t item) const = 0;
  virtual void SetChecked(int32_t item, bool value) = 0;
  // An object of the caller's kept with the row.
  virtual std::any Tag(int32_t item) const = 0;
  virtual void SetTag(int32_t item, std::any tag) = 0;
};

// The visible content of the list as text for the clipboard, columns in their shown order and
// items in their present order, every line ended by CR LF: tab-separated (a header line, then one
// line per item) or aligned for a fixed-pitch font (header, a dashed rule, then the items padded
// to the widest text of each column by its alignment). In cells a line break becomes "| " and a
// TAB a blank. No column gives the empty text.
std::string ListViewToText(const IListView& listView, bool tabSeparated);
