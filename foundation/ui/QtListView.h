#pragma once

#include <QPointer>
#include <QTreeWidget>

#include <any>
#include <map>

#include "foundation/modListView.h"

// A QTreeWidget used as a report-view list: top-level items are the rows; a column's key is the
// header item's Qt::UserRole data, its alignment the header item's text alignment.
class QtListView : public IListView {
 public:
  explicit QtListView(QTreeWidget* tree) : m_tree(tree) {}
  std::string Name() const override;
  int32_t ColumnCount() const override;
  std::string ColumnText(int32_t index) const override;
  std::string ColumnKey(int32_t index) const override;
  int32_t ColumnPosition(int32_t index) const override;
  int32_t ColumnAlignment(int32_t index) const override;
  double ColumnWidth(int32_t index) const override;
  void SetColumnWidth(int32_t index, double twips) override;
  int32_t ItemCount() const override;
  std::string CellText(int32_t item, int32_t column) const override;
  bool Sorted() const override;
  void SetSorted(bool value) override;
  int16_t SortKey() const override;
  void SetSortKey(int16_t value) override;
  int32_t SortOrder() const override;
  void SetSortOrder(int32_t value) override;
  void SetVisible(bool value) override;
  void ClearColumns() override;
  void AddColumn(const std::string& text, double twips) override;
  void SetHeaderVisible(bool value) override;
  void SetReportView() override;
  void ClearItems() override;
  int32_t AddItem(const std::string& text) override;
  void SetSubItem(int32_t item, int32_t subItem, const std::string& text) override;
  bool Checked(int32_t item) const override;
  void SetChecked(int32_t item, bool value) override;
  std::any Tag(int32_t item) const override;
  void SetTag(int32_t item, std::any tag) override;

 private:
  QPointer<QTreeWidget> m_tree;
  // Row tags by row object: a std::any does not fit in a QVariant.
  std::map<const QTreeWidgetItem*, std::any> m_tags;
};
