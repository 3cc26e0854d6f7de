// The sort icon beside a list on the offscreen platform, its ticks on the fake clock: header
// clicks sort the list, the icon follows the sorted column's right end and hides when that is
// scrolled out, a double click unsorts, a list attached again is followed again, and a failing
// tick is reported once.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include "platform/EventLoop.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/QtTestApp.h"
#include "widgets/ui/uctSortIcon.h"

namespace {

using Image = SortIconCore::Image;

class SortIconUi : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(500, 300);
    list = new QTreeWidget(&window);
    list->setGeometry(20, 30, 320, 150);
    list->setRootIsDecorated(false);
    list->setHeaderLabels({"Name", "Size", "Date"});
    QFont f = list->font();
    f.setPointSize(9);
    list->setFont(f);
    for (const auto& r : {QStringList{"b", "2", "x"}, QStringList{"a", "3", "z"}, QStringList{"c", "1", "y"}})
      list->addTopLevelItem(new QTreeWidgetItem(r));
    for (int c = 0; c < 3; ++c) list->setColumnWidth(c, 90);
    icon = new uctSortIcon(&window, loop);
    window.show();
  }
  void Tick() { loop.Advance(uctSortIcon::TimerInterval); }
  // Where the icon goes for column c: 8 px and 30 twips (2 px) left of the header's right end,
  // half a line of 9 points (112.5 twips, 7.5 px) below the list's top.
  QPoint Expected(int c) const {
    const QHeaderView* h = list->header();
    const int right = list->x() + h->geometry().x() + h->sectionViewportPosition(c) + h->sectionSize(c);
    return {right - 8 - 2, list->y() + 7};
  }
  QPoint HeaderPoint(int c) const {
    const QHeaderView* h = list->header();
    return {h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2};
  }
  void ClickHeader(int c) { QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {}, HeaderPoint(c)); }
  QStringList Column(int c) const {
    QStringList r;
    for (int i = 0; i < list->topLevelItemCount(); ++i) r << list->topLevelItem(i)->text(c);
    return r;
  }

  QApplication& app = QtTestApp();
  PlainEventLoop loop;
  ScopedEventLoop scope{loop};
  FakeHooks hooks;
  QWidget window;
  QTreeWidget* list = nullptr;
  uctSortIcon* icon = nullptr;
};

TEST_F(SortIconUi, FollowsTheSortedColumnAndSortsOnClicks) {
  EXPECT_TRUE(icon->isHidden());
  EXPECT_EQ(icon->size(), QSize(8, 8));
  EXPECT_EQ(icon->Core.Picture(), Image::SortAscending);
  icon->SetListView(list);
  EXPECT_TRUE(icon->isHidden()) << "not shown before the first tick";
  Tick();
  EXPECT_EQ(icon->Core.Picture(), Image::SortNone);  // the list is not sorted
  EXPECT_EQ(icon->pos(), Expected(0));
  EXPECT_TRUE(icon->isVisible());

  ClickHeader(1);
  EXPECT_TRUE(list->isSortingEnabled());
  EXPECT_EQ(Column(1), (QStringList{"1", "2", "3"}));
  Tick();
  EXPECT_EQ(icon->Core.Picture(), Image::SortAscending);
  EXPECT_EQ(icon->SortKey(), 1);
  EXPECT_EQ(icon->pos(), Expected(1));

  ClickHeader(1);  // the same column: the other way round
  EXPECT_EQ(Column(1), (QStringList{"3", "2", "1"}));
  Tick();
  EXPECT_EQ(icon->Core.Picture(), Image::SortDescending);
  EXPECT_EQ(icon->SortOrder(), 1);

  ClickHeader(2);  // another column: ascending by it
  EXPECT_EQ(Column(2), (QStringList{"x", "y", "z"}));
  Tick();
  EXPECT_EQ(icon->Core.Picture(), Image::SortAscending);
  EXPECT_EQ(icon->pos(), Expected(2));

  // Unchanged list: a tick moves nothing, even an icon moved away meanwhile.
  icon->move(0, 0);
  Tick();
  EXPECT_EQ(icon->pos(), QPoint(0, 0));

  // A double click unsorts; the next tick shows the dash.
  QTest::mouseDClick(icon, Qt::LeftButton);
  EXPECT_FALSE(list->isSortingEnabled());
  EXPECT_EQ(icon->Core.Picture(), Image::SortAscending);
  Tick();
  EXPECT_EQ(icon->Core.Picture(), Image::SortNone);
  EXPECT_EQ(icon->pos(), Expected(0));
  EXPECT_TRUE(hooks.boxes.empty());
}

TEST_F(SortIconUi, HiddenWhenScrolledOutAndAfterReattach) {
  for (int c = 0; c < 3; ++c) list->setColumnWidth(c, 200);
  QApplication::processEvents();  // the scroll range follows the new widths
  icon->SetListView(list);
  ClickHeader(0);
  ClickHeader(0);
  Tick();
  EXPECT_TRUE(icon->isVisible());
  // The third column ends beyond the visible width.
  list->sortByColumn(2, Qt::AscendingOrder);
  Tick();
  EXPECT_EQ(icon->pos(), Expected(2));
  EXPECT_FALSE(icon->isVisible());
  list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
  ASSERT_GT(list->header()->offset(), 0);
  Tick();
  EXPECT_EQ(icon->pos(), Expected(2));
  EXPECT_TRUE(icon->isVisible());
  // Column 0 is now scrolled out to the left.
  list->sortByColumn(0, Qt::AscendingOrder);
  Tick();
  EXPECT_FALSE(icon->isVisible());
  list->sortByColumn(2, Qt::AscendingOrder);
  Tick();
  EXPECT_TRUE(icon->isVisible());

  // Detached: hidden at once, no more ticks. Attached again with the same geometry: shown again.
  icon->SetListView(nullptr);
  EXPECT_TRUE(icon->isHidden());
  EXPECT_FALSE(icon->TimerRunning());
  icon->SetSorted(false);
  Tick();
  EXPECT_TRUE(icon->isHidden());
  icon->SetListView(list);
  Tick();
  EXPECT_TRUE(icon->isVisible());
  EXPECT_EQ(icon->pos(), Expected(2));
  EXPECT_EQ(icon->Core.Picture(), Image::SortAscending);
}

TEST_F(SortIconUi, AFailingTickIsReportedOnce) {
  list->setHeaderHidden(true);  // no column header to follow
  icon->SetListView(list);
  for (int i = 0; i < 5; ++i) Tick();
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_NE(hooks.boxes[0].prompt.find("uctSortIcon.tmrTimer_Timer"), std::string::npos) << hooks.boxes[0].prompt;
  EXPECT_FALSE(icon->TimerRunning());
  // Attached again with a header, it follows the list.
  list->setHeaderHidden(false);
  icon->SetListView(list);
  Tick();
  EXPECT_TRUE(icon->isVisible());
  EXPECT_EQ(hooks.boxes.size(), 1u);
}

}  // namespace
