/*
 * Presents a QTreeWidget through the list view interface with one-based numbers: column and item
 * numbers from callers are lowered by one before they reach Qt, and ColumnPosition adds one back.
 * Widths go through the twips conversion on the tree's own screen. Row tags live in a side map
 * keyed by the row's item object, so ClearItems and ClearColumns empty that map together with the
 * tree. Name, ColumnCount, ItemCount and the visibility, column, header, report-view and clearing
 * setters check the guarded pointer; the other members need a live tree and valid numbers.
 */
#include "foundation/ui/QtListView.h"

#include <QHeaderView>

#include "foundation/ui/QtFormKit.h"

std::string QtListView::Name() const { return m_tree ? m_tree->objectName().toStdString() : std::string(); }

int32_t QtListView::ColumnCount() const { return m_tree ? m_tree->columnCount() : 0; }

std::string QtListView::ColumnText(int32_t index) const { return m_tree->headerItem()->text(index - 1).toStdString(); }

std::string QtListView::ColumnKey(int32_t index) const {
  return m_tree->headerItem()->data(index - 1, Qt::UserRole).toString().toStdString();
}

// The visual index follows columns the user has dragged: if the caller's column 2 is shown first,
// this returns 1.
int32_t QtListView::ColumnPosition(int32_t index) const { return m_tree->header()->visualIndex(index - 1) + 1; }

int32_t QtListView::ColumnAlignment(int32_t index) const {
  // Only the horizontal bits count: right gives 1, centred gives 2, and anything else, left
  // included, gives 0.
  const int a = m_tree->headerItem()->textAlignment(index - 1) & Qt::AlignHorizontal_Mask;
  if (a & Qt::AlignRight) return 1;
  if (a & Qt::AlignHCenter) return 2;
  return 0;
}

double QtListView::ColumnWidth(int32_t index) const { return PxToTwips(m_tree->columnWidth(index - 1), m_tree); }

void QtListView::SetColumnWidth(int32_t index, double twips) {
  m_tree->setColumnWidth(index - 1, TwipsToPx(twips, m_tree));
}

int32_t QtListView::ItemCount() const { return m_tree ? m_tree->topLevelItemCount() : 0; }

std::string QtListView::CellText(int32_t item, int32_t column) const {
  return m_tree->topLevelItem(item - 1)->text(column - 1).toStdString();
}

bool QtListView::Sorted() const { return m_tree->isSortingEnabled(); }
void QtListView::SetSorted(bool value) { m_tree->setSortingEnabled(value); }

int16_t QtListView::SortKey() const {
  // Qt gives -1 when no sort indicator is set, which is reported as 0. The section number is not
  // shifted, so SortKey 0 is the first column, unlike the one-based column numbers.
  const int s = m_tree->header()->sortIndicatorSection();
  return static_cast<int16_t>(s < 0 ? 0 : s);
}

void QtListView::SetSortKey(int16_t value) {
  m_tree->header()->setSortIndicator(value, m_tree->header()->sortIndicatorOrder());
}

// Descending reads as 1 and ascending as 0; SetSortOrder maps 1 to descending and any other value
// to ascending.
int32_t QtListView::SortOrder() const { return m_tree->header()->sortIndicatorOrder() == Qt::DescendingOrder ? 1 : 0; }

void QtListView::SetSortOrder(int32_t value) {
  m_tree->header()->setSortIndicator(m_tree->header()->sortIndicatorSection(),
                                     value == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void QtListView::SetVisible(bool value) {
  if (m_tree) m_tree->setVisible(value);
}

// The tags are emptied along with the rows, because their keys are the row objects that clear
// deletes.
void QtListView::ClearColumns() {
  if (!m_tree) return;
  m_tree->clear();
  m_tags.clear();
  m_tree->setColumnCount(0);
  m_tree->setHeaderLabels({});
}

void QtListView::AddColumn(const std::string& text, double twips) {
  if (!m_tree) return;
  // The new column's Qt index is the old count: with 3 columns it goes in at Qt index 3, the
  // caller's column 4.
  const int n = m_tree->columnCount();
  m_tree->setColumnCount(n + 1);
  m_tree->headerItem()->setText(n, QString::fromStdString(text));
  m_tree->setColumnWidth(n, TwipsToPx(twips, m_tree));
}

void QtListView::SetHeaderVisible(bool value) {
  if (m_tree) m_tree->setHeaderHidden(!value);
}

void QtListView::SetReportView() {
  if (!m_tree) return;
  m_tree->setRootIsDecorated(false);
  m_tree->setItemsExpandable(false);
}

void QtListView::ClearItems() {
  if (!m_tree) return;
  m_tree->clear();
  m_tags.clear();
}

// Each row gets a check box in its first column, unchecked. The number returned is the new row
// count, which is the new row's one-based number when it lands last.
int32_t QtListView::AddItem(const std::string& text) {
  auto* item = new QTreeWidgetItem(m_tree);
  item->setText(0, QString::fromStdString(text));
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(0, Qt::Unchecked);
  return m_tree->topLevelItemCount();
}

void QtListView::SetSubItem(int32_t item, int32_t subItem, const std::string& text) {
  // subItem is passed unshifted, so sub item 1 fills Qt column 1, the caller's second column.
  m_tree->topLevelItem(item - 1)->setText(subItem, QString::fromStdString(text));
}

bool QtListView::Checked(int32_t item) const { return m_tree->topLevelItem(item - 1)->checkState(0) == Qt::Checked; }

void QtListView::SetChecked(int32_t item, bool value) {
  m_tree->topLevelItem(item - 1)->setCheckState(0, value ? Qt::Checked : Qt::Unchecked);
}

std::any QtListView::Tag(int32_t item) const {
  // A row that was never tagged gives an empty std::any.
  const auto it = m_tags.find(m_tree->topLevelItem(item - 1));
  return it == m_tags.end() ? std::any() : it->second;
}

void QtListView::SetTag(int32_t item, std::any tag) { m_tags[m_tree->topLevelItem(item - 1)] = std::move(tag); }
