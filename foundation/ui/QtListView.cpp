#include "foundation/ui/QtListView.h"

#include <QHeaderView>

#include "foundation/ui/QtFormKit.h"

std::string QtListView::Name() const { return m_tree ? m_tree->objectName().toStdString() : std::string(); }

int32_t QtListView::ColumnCount() const { return m_tree ? m_tree->columnCount() : 0; }

std::string QtListView::ColumnText(int32_t index) const { return m_tree->headerItem()->text(index - 1).toStdString(); }

std::string QtListView::ColumnKey(int32_t index) const {
  return m_tree->headerItem()->data(index - 1, Qt::UserRole).toString().toStdString();
}

int32_t QtListView::ColumnPosition(int32_t index) const { return m_tree->header()->visualIndex(index - 1) + 1; }

int32_t QtListView::ColumnAlignment(int32_t index) const {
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
  const int s = m_tree->header()->sortIndicatorSection();
  return static_cast<int16_t>(s < 0 ? 0 : s);
}

void QtListView::SetSortKey(int16_t value) {
  m_tree->header()->setSortIndicator(value, m_tree->header()->sortIndicatorOrder());
}

int32_t QtListView::SortOrder() const { return m_tree->header()->sortIndicatorOrder() == Qt::DescendingOrder ? 1 : 0; }

void QtListView::SetSortOrder(int32_t value) {
  m_tree->header()->setSortIndicator(m_tree->header()->sortIndicatorSection(),
                                     value == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
}
