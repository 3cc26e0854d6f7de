/*
 * Places a sort icon over the header of a QTreeWidget, which it holds through a guarded pointer,
 * and runs an event-loop timer. SetListView connects the header's press and click signals and
 * starts the ticks. Each tick gathers the sort state and the header geometry in twips, lets
 * SortIconCore choose the picture and place, then moves and shows the icon. A column click takes
 * the sort state saved at the press, gets the new sort from SortIconCore::ColumnClick and applies
 * it to the list, hiding the header's own arrow. A double click unsorts the list, and the icon's
 * size stays fixed at ImageSize.
 */
#include "widgets/ui/uctSortIcon.h"

#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidget>

#include "foundation/Twips.h"
#include "foundation/modMain.h"
#include "platform/Error.h"

namespace {

QImage ImageOf(SortIconCore::Image image) {
  QImage img(SortIconCore::ImageSize, SortIconCore::ImageSize, QImage::Format_RGB32);
  const auto px = SortIconCore::Pixels(image);
  for (int y = 0; y < SortIconCore::ImageSize; ++y)
    for (int x = 0; x < SortIconCore::ImageSize; ++x) {
      const int32_t c = px[static_cast<size_t>(y * SortIconCore::ImageSize + x)];
      // Red is in the low byte, then green, then blue: 0x0000FF gives pure red.
      img.setPixel(x, y, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    }
  return img;
}

float Twips(double px) { return static_cast<float>(PixelsToTwips(px)); }

}  // namespace

uctSortIcon::uctSortIcon(QWidget* parent, IEventLoop& loop) : QWidget(parent), m_loop(loop) {
  setObjectName("uctSortIcon");
  resize(SortIconCore::ImageSize, SortIconCore::ImageSize);
  // Created from a saved form: no list, hidden, no ticks.
  hide();
}

uctSortIcon::~uctSortIcon() { StopTimer(); }

void uctSortIcon::StopTimer() {
  // Id 0 means no timer; resetting to 0 makes a second stop do nothing.
  if (m_timer != 0) m_loop.StopTimer(m_timer);
  m_timer = 0;
}

void uctSortIcon::SetListView(QTreeWidget* list) {
  // Drops the old header's connections, so its clicks stop reaching the icon.
  disconnect(m_pressConnection);
  disconnect(m_clickConnection);
  // A list being replaced gets its own arrow back, shown only while its sorting is on.
  if (lvwList && lvwList != list) lvwList->header()->setSortIndicatorShown(lvwList->isSortingEnabled());
  lvwList = list;
  // Attached again with unchanged geometry, the icon must still be placed and shown.
  Core.ResetLastPosition();
  // A press recorded on the previous list must not count for the new one.
  m_havePressed = false;
  if (!list) {
    StopTimer();
    setVisible(false);
    return;
  }
  QHeaderView* header = list->header();
  // Unclickable sections would emit neither sectionPressed nor sectionClicked.
  header->setSectionsClickable(true);
  HideOwnIndicator();
  // The header flips its own indicator before it reports the click: the state before the press counts.
  m_pressConnection = connect(header, &QHeaderView::sectionPressed, this, [this] {
    m_pressed = ReadSort();
    m_havePressed = true;
  });
  m_clickConnection =
      connect(header, &QHeaderView::sectionClicked, this, [this](int logical) { lvwList_ColumnClick(logical); });
  // Starts a timer only when none runs, so attaching again never starts a second.
  if (m_timer == 0) m_timer = m_loop.StartTimer(TimerInterval, [this] { tmrTimer_Timer(); });
}

void uctSortIcon::SetSorted(bool sorted) {
  Core.SetSorted(sorted);
  update();
}

void uctSortIcon::SetSortOrder(int32_t order) {
  Core.SetSortOrder(order);
  update();
}

SortIconCore::ListSort uctSortIcon::ReadSort() const {
  SortIconCore::ListSort s;
  if (!lvwList) return s;
  const QHeaderView* h = lvwList->header();
  s.Sorted = lvwList->isSortingEnabled();
  // A header with no indicator section (-1) gives key 0.
  s.SortKey = static_cast<int16_t>(h->sortIndicatorSection() < 0 ? 0 : h->sortIndicatorSection());
  s.SortOrder = h->sortIndicatorOrder() == Qt::DescendingOrder ? 1 : 0;
  return s;
}

void uctSortIcon::ApplySort(const SortIconCore::ListSort& s) {
  const Qt::SortOrder order = s.SortOrder == 1 ? Qt::DescendingOrder : Qt::AscendingOrder;
  // The indicator is set before sorting is switched on, because enabling sorting sorts by the
  // indicator's section and order.
  lvwList->header()->setSortIndicator(s.SortKey, order);
  lvwList->setSortingEnabled(s.Sorted);
  if (s.Sorted) lvwList->sortByColumn(s.SortKey, order);
  HideOwnIndicator();
}

// The icon shows the sort state; the header's own arrow would show it twice.
void uctSortIcon::HideOwnIndicator() {
  if (lvwList && lvwList->header()->isSortIndicatorShown()) lvwList->header()->setSortIndicatorShown(false);
}

void uctSortIcon::lvwList_ColumnClick(int logical) {
  if (!lvwList) return;
  // Uses the state saved at the press; a click without a recorded press reads the state now.
  const SortIconCore::ListSort before = m_havePressed ? m_pressed : ReadSort();
  m_havePressed = false;
  // The core takes the column one-based: a click on the first column passes 1.
  ApplySort(SortIconCore::ColumnClick(before, logical + 1));
  try {
    // Keeps the current item in view after the reorder; a failure here is ignored.
    if (QTreeWidgetItem* cur = lvwList->currentItem()) lvwList->scrollToItem(cur);
  } catch (...) {
  }
}

void uctSortIcon::tmrTimer_Timer() {
  if (!lvwList) return;
  try {
    const QHeaderView* header = lvwList->header();
    if (lvwList->isHeaderHidden() || lvwList->columnCount() == 0)
      throw Error::Runtime(RtErr::ObjectNotSet, "uctSortIcon.tmrTimer_Timer");  // no column header
    HideOwnIndicator();  // also after the host switched sorting on
    SortIconCore::ListPlace p;
    p.Sort = ReadSort();
    QWidget* container = parentWidget();
    // The list's top-left corner in the container's coordinates, or the list's own position when
    // there is no parent.
    const QPoint at = container ? container->mapFromGlobal(lvwList->mapToGlobal(QPoint(0, 0))) : lvwList->pos();
    p.Left = Twips(at.x());
    p.Top = Twips(at.y());
    // The columns' scroll less where the header starts inside the list (its frame).
    p.Scroll = Twips(header->offset() - header->mapTo(lvwList.data(), QPoint(0, 0)).x());
    p.Width = Twips(lvwList->viewport()->width());
    for (int c = 0; c < lvwList->columnCount(); ++c)
      p.Columns.push_back({Twips(header->isSectionHidden(c) ? 0 : header->sectionSize(c)), header->visualIndex(c)});
    const QFont f = lvwList->font();
    // A font set in pixels has no point size (-1), so pixels are scaled by 0.75: 16 pixels gives
    // 12.
    p.FontSize = static_cast<float>(f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 0.75);
    p.ControlWidth = Twips(width());
    const auto placed = Core.Tick(p);
    // Repaints on each tick, since the picture may change while the place stays the same.
    update();
    if (!placed) return;
    move(static_cast<int>(TwipsToPixels(placed->X)), static_cast<int>(TwipsToPixels(placed->Y)));
    setVisible(placed->Visible);
  } catch (...) {
    // One report, not one every 100 ms: the ticks stop until a list is attached again.
    StopTimer();
    ReportCurrentError("uctSortIcon.tmrTimer_Timer");
  }
}

void uctSortIcon::mouseDoubleClickEvent(QMouseEvent* e) {
  // Unsorting means switching the list's sorting off.
  if (lvwList) lvwList->setSortingEnabled(false);
  e->accept();
}

void uctSortIcon::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // resize inside resizeEvent raises resizeEvent again; the flag stops that recursion.
  if (m_resizing) return;
  m_resizing = true;
  resize(SortIconCore::ImageSize, SortIconCore::ImageSize);
  m_resizing = false;
}

void uctSortIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(rect(), ImageOf(Core.Picture()));
}
