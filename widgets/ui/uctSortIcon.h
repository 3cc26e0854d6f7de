#pragma once

#include <QPointer>
#include <QTreeWidget>
#include <QWidget>

#include "platform/EventLoop.h"
#include "widgets/SortIconCore.h"



// The sort state of a report list (a QTreeWidget) as an 8 x 8 icon at the right end of the
// sorted column's header: an arrow up or down, or a dash when the list is not sorted. It follows
// the list every 100 ms of the event loop, sorts the list by a clicked column (again: the other
// way round) and unsorts it on a double click. The icon and the list share a container.
class uctSortIcon : public QWidget {
  Q_OBJECT

 public:
  explicit uctSortIcon(QWidget* parent = nullptr, IEventLoop& loop = EventLoop());
  ~uctSortIcon() override;

  QTreeWidget* ListView() const { return lvwList; }
  // Attaches the list (its column clicks now reach the icon) and starts the ticks; none stops
  // them and hides the icon. The icon moves and shows at the next tick.
  void SetListView(QTreeWidget* list);
  int16_t SortKey() const { return Core.SortKey; }
  void SetSortKey(int16_t key) { Core.SortKey = key; }
  bool Sorted() const { return Core.Sorted(); }
  void SetSorted(bool sorted);
  int32_t SortOrder() const { return Core.SortOrder(); }
  void SetSortOrder(int32_t order);

  // One tick of the timer: follow the list's sort state and place the icon. A failure is
  // reported once (after the tick) and stops the ticks until a list is attached again.
  void tmrTimer_Timer();
  bool TimerRunning() const { return m_timer != 0; }

  SortIconCore Core;
  static constexpr int32_t TimerInterval = 100;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  SortIconCore::ListSort ReadSort() const;
  void ApplySort(const SortIconCore::ListSort& sort);
  void lvwList_ColumnClick(int logicalIndex);
  void StopTimer();
  void HideOwnIndicator();

  QPointer<QTreeWidget> lvwList;
  IEventLoop& m_loop;
  IEventLoop::TimerId m_timer = 0;
  SortIconCore::ListSort m_pressed;
  bool m_havePressed = false;
  bool m_resizing = false;
  QMetaObject::Connection m_pressConnection, m_clickConnection;
};
