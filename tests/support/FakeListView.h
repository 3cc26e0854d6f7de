/*
 * Stands in for a list view and keeps everything the core puts into it in public vectors that a
 * test reads back afterwards. Items and columns are addressed 1-based as in the interface. Each
 * accessor turns that index into a vector position with at(), so a wrong index throws instead of
 * reading past the end. Sorting is inert: the getters return fixed values and the setters do
 * nothing, so rows stay in the order they were added.
 */
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/modListView.h"

// Records what the core fills into a list view: columns with their twips widths, rows with
// their cells, check boxes and tags, the header and view switches and every visibility change.
class FakeListView : public IListView {
 public:
  struct Column {
    std::string text;
    double width = 0;
  };
  struct Row {
    std::vector<std::string> cells;
    bool checked = false;
    std::any tag;
  };
  std::vector<Column> columns;
  std::vector<Row> rows;
  // One entry per SetVisible call, so a test sees the whole sequence of switches and not only the
  // last one.
  std::vector<bool> visibility;  // each SetVisible in order
  bool headerVisible = true;
  bool reportView = false;

  std::string Name() const override { return "lvwList"; }
  int32_t ColumnCount() const override { return static_cast<int32_t>(columns.size()); }
  std::string ColumnText(int32_t i) const override { return columns.at(static_cast<size_t>(i - 1)).text; }
  std::string ColumnKey(int32_t) const override { return {}; }
  int32_t ColumnPosition(int32_t i) const override { return i; }
  int32_t ColumnAlignment(int32_t) const override { return 0; }
  double ColumnWidth(int32_t i) const override { return columns.at(static_cast<size_t>(i - 1)).width; }
  void SetColumnWidth(int32_t i, double w) override { columns.at(static_cast<size_t>(i - 1)).width = w; }
  int32_t ItemCount() const override { return static_cast<int32_t>(rows.size()); }
  // Column 1 is the item text, cells[0]. A column beyond the cells set so far reads as empty
  // instead of throwing.
  std::string CellText(int32_t item, int32_t column) const override {
    const auto& c = rows.at(static_cast<size_t>(item - 1)).cells;
    return static_cast<size_t>(column - 1) < c.size() ? c[static_cast<size_t>(column - 1)] : std::string();
  }
  bool Sorted() const override { return false; }
  void SetSorted(bool) override {}
  int16_t SortKey() const override { return 0; }
  void SetSortKey(int16_t) override {}
  int32_t SortOrder() const override { return 0; }
  void SetSortOrder(int32_t) override {}

  void SetVisible(bool v) override { visibility.push_back(v); }
  void ClearColumns() override { columns.clear(); }
  void AddColumn(const std::string& t, double w) override { columns.push_back({t, w}); }
  void SetHeaderVisible(bool v) override { headerVisible = v; }
  void SetReportView() override { reportView = true; }
  void ClearItems() override { rows.clear(); }
  // Returns the new row's 1-based index, the form every other item call takes.
  int32_t AddItem(const std::string& t) override {
    rows.push_back(Row{{t}, false, {}});
    return static_cast<int32_t>(rows.size());
  }
  // sub counts from 0, with 0 being the item text, so it indexes cells directly while CellText
  // subtracts one: SetSubItem(1, 2, "x") on a fresh row grows cells to {text, "", "x"}, and
  // CellText(1, 3) then gives "x".
  void SetSubItem(int32_t item, int32_t sub, const std::string& t) override {
    auto& c = rows.at(static_cast<size_t>(item - 1)).cells;
    if (c.size() <= static_cast<size_t>(sub)) c.resize(static_cast<size_t>(sub) + 1);
    c[static_cast<size_t>(sub)] = t;
  }
  bool Checked(int32_t item) const override { return rows.at(static_cast<size_t>(item - 1)).checked; }
  void SetChecked(int32_t item, bool v) override { rows.at(static_cast<size_t>(item - 1)).checked = v; }
  std::any Tag(int32_t item) const override { return rows.at(static_cast<size_t>(item - 1)).tag; }
  void SetTag(int32_t item, std::any t) override { rows.at(static_cast<size_t>(item - 1)).tag = std::move(t); }

  // The cells of row n (1-based), padded with empty texts to the column count.
  std::vector<std::string> Cells(int32_t n) const {
    // A row holds fewer cells than there are columns when sub-items were skipped; padding lets a
    // test compare whole rows. A row with more cells than columns comes back unshortened.
    std::vector<std::string> c = rows.at(static_cast<size_t>(n - 1)).cells;
    if (c.size() < columns.size()) c.resize(columns.size());
    return c;
  }
};
