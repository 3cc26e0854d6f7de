/*
 * Checks that uctVNAControl mirrors a clsVNAControl driven by a plain event loop. Product text
 * goes into a read-only line edit, and Progress calls drive a bar that stays hidden while nothing
 * runs. It also checks the layout after a resize, and that after SetVNAControl(nullptr) the widget
 * keeps its last text and ignores further events.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QLineEdit>
#include <QProgressBar>

#include "control/clsVNAControl.h"
#include "control/ui/uctVNAControl.h"
#include "platform/EventLoop.h"
#include "tests/support/QtTestApp.h"

namespace {

TEST(StatusControl, ShowsTheProductTextAndTheProgressOfTheControlItIsGiven) {
  QtTestApp();
  PlainEventLoop loop;
  auto control = std::make_shared<clsVNAControl>(loop);
  uctVNAControl w;
  w.resize(300, 60);
  w.show();
  EXPECT_TRUE(w.pgbProgress->isHidden()) << "nothing runs at the start";
  EXPECT_TRUE(w.txtProductInfo->text().isEmpty());
  EXPECT_TRUE(w.txtProductInfo->isReadOnly());

  w.SetVNAControl(control);
  control->ProductInfoEvent("Dovex-Zarit");
  EXPECT_EQ(w.txtProductInfo->text(), "Dovex-Zarit");
  control->Progress(0, 20, 3);
  EXPECT_FALSE(w.pgbProgress->isHidden());
  EXPECT_EQ(w.pgbProgress->maximum(), 20);
  EXPECT_EQ(w.pgbProgress->value(), 3);
  // A value beyond the old maximum is taken with its new maximum.
  control->Progress(0, 40, 30);
  EXPECT_EQ(w.pgbProgress->value(), 30);
  // A zero maximum hides the bar again, so the hidden bar doubles as the idle state.
  control->Progress(0, 0, 0);
  EXPECT_TRUE(w.pgbProgress->isHidden());

  // Text on top across the whole width, the bar right below it.
  w.resize(400, 60);
  EXPECT_EQ(w.txtProductInfo->geometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(w.txtProductInfo->width(), 400);
  EXPECT_EQ(w.pgbProgress->geometry().top(), w.txtProductInfo->height());
  EXPECT_EQ(w.pgbProgress->width(), 400);

  // Released, it follows nothing.
  w.SetVNAControl(nullptr);
  control->ProductInfoEvent("Other");
  control->Progress(0, 18, 5);
  EXPECT_EQ(w.txtProductInfo->text(), "Dovex-Zarit");
  EXPECT_TRUE(w.pgbProgress->isHidden());
}

}  // namespace
