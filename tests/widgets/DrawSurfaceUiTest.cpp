/*
 * Tests uctDrawSurface and uctTransparent, which draw into an off-screen DrawingImage. Update then
 * copies it to the shown Picture and builds a mask, so undrawn background is see-through. Each
 * surface has an origin in its current scale: drawing and CurrentX/CurrentY subtract it, while
 * mouse, drop and move events add it back. Drags go through the OLE-style events and an
 * overridable RunDrag, which a probe replaces here.
 */
#include <gtest/gtest.h>

#include <QDrag>
#include <QMimeData>

#include <string>
#include <vector>
#include <QTest>

#include "drawing/modGdi.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/QtTestApp.h"
#include "widgets/ui/uctDrawSurface.h"
#include "widgets/ui/uctTransparent.h"

namespace {

// Red sits in the low byte: 0x0000FF shows as QColor(255, 0, 0) and 0xFF0000 as blue.
constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kBlue = 0xFF0000;

struct Host {
  // Declared first, so the shared application exists before the window member is built.
  QApplication& app = QtTestApp();
  QWidget window;
  Host() { window.resize(300, 200); }
};

TEST(DrawSurfaceUi, OriginShiftsDrawingAndMouse) {
  Host h;
  uctDrawSurface s(&h.window);
  s.setGeometry(20, 20, 200, 100);
  // In scale mode 3 units are pixels: with the origin at 100, 50, the line from x 100 to 200
  // covers pixels 0 to 99 of row 0.
  s.SetScaleMode(3);
  h.window.show();
  s.SetPosLeft(100);
  s.SetPosTop(50);
  s.PutLine(100, 50, 200, 50, kRed);
  EXPECT_EQ(s.DrawingImage()->pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(s.DrawingImage()->pixelColor(99, 0), QColor(255, 0, 0));
  EXPECT_NE(s.DrawingImage()->pixelColor(0, 1), QColor(255, 0, 0));
  EXPECT_TRUE(s.Picture().isNull());  // nothing shown before Update
  s.Update();
  EXPECT_EQ(s.Picture().pixelColor(50, 0), QColor(255, 0, 0));
  // Only the drawing shows: the undrawn window-colour background is see-through.
  EXPECT_TRUE(s.mask().contains(QPoint(50, 0)));
  EXPECT_FALSE(s.mask().contains(QPoint(50, 30)));

  float hitX = -1, hitY = -1, downX = -1, downY = -1;
  // HitTest gets the raw pixel 10, 20; MouseDown gets it plus the origin, 110, 70.
  s.HitTest.Connect([&](float& x, float& y, int16_t&) { hitX = x, hitY = y; });
  s.MouseDown.Connect([&](int16_t&, int16_t&, float& x, float& y) { downX = x, downY = y; });
  QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(10, 20));
  EXPECT_FLOAT_EQ(hitX, 10);
  EXPECT_FLOAT_EQ(hitY, 20);
  EXPECT_FLOAT_EQ(downX, 110);
  EXPECT_FLOAT_EQ(downY, 70);
  QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(10, 20));

  // 130, 60 are stored as 30, 10 in box coordinates; the getters add the origin back.
  s.SetCurrentX(130);
  s.SetCurrentY(60);
  EXPECT_FLOAT_EQ(s.Coords.BoxCurrentX, 30);
  EXPECT_FLOAT_EQ(s.Coords.BoxCurrentY, 10);
  EXPECT_FLOAT_EQ(s.CurrentX(), 130);
  EXPECT_FLOAT_EQ(s.CurrentY(), 60);

  s.ClearScreen();
  s.Update();
  EXPECT_EQ(s.Picture().pixelColor(50, 0), s.Picture().pixelColor(50, 30));
}

TEST(DrawSurfaceUi, TwipsBoxesAndText) {
  Host h;
  uctDrawSurface s(&h.window);
  s.setGeometry(0, 0, 100, 60);
  h.window.show();
  // Twips at the start: 150 twips are 10 pixels.
  s.PutBoxFill(150, 150, 300, 300, kBlue);
  EXPECT_EQ(s.DrawingImage()->pixelColor(15, 15), QColor(0, 0, 255));
  EXPECT_NE(s.DrawingImage()->pixelColor(25, 15), QColor(0, 0, 255));
  // Text at y 600 twips lands near pixel row 40 and moves CurrentY to the next line.
  s.PutText(0, 600, "Ab", kRed, true, 0);
  const QFont f = s.Font();
  EXPECT_FALSE(f.bold());
  EXPECT_DOUBLE_EQ(f.pointSizeF(), 9);
  EXPECT_GT(s.CurrentY(), 600);  // the next line
  bool red = false;
  for (int y = 40; y < 60; ++y)
    for (int x = 0; x < 20; ++x) red |= s.DrawingImage()->pixelColor(x, y) == QColor(255, 0, 0);
  EXPECT_TRUE(red);
  // The two bad modes raise different codes and leave the mode at 1.
  EXPECT_EQ(ErrorOf([&] { s.SetScaleMode(40000); }), 6);
  EXPECT_EQ(ErrorOf([&] { s.SetScaleMode(4); }), 380);
  EXPECT_EQ(s.ScaleMode(), 1);
}

TEST(DrawSurfaceUi, DropReportsHostPoint) {
  Host h;
  uctDrawSurface s(&h.window);
  s.setGeometry(0, 0, 100, 60);
  s.SetScaleMode(3);
  s.SetPos(100, 50);
  h.window.show();
  float dx = 0, dy = 0;
  QString text;
  // The effect set to 1 comes back as Qt::CopyAction on the event.
  s.OLEDragDrop.Connect([&](const QMimeData*& d, int32_t& effect, int16_t&, int16_t&, float& x, float& y) {
    dx = x, dy = y;
    text = d->text();
    effect = 1;
  });
  QMimeData data;
  data.setText("trace");
  QDropEvent drop(QPointF(10, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Straight to the control: a drop sent through the application needs a drag in progress.
  static_cast<QObject&>(s).event(&drop);
  EXPECT_FLOAT_EQ(dx, 110);
  EXPECT_FLOAT_EQ(dy, 70);
  EXPECT_EQ(text, "trace");
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
}

// A drag target in place of the platform's: it reads the text, changes its mind once and takes
// the given action.
class DragProbe : public uctDrawSurface {
 public:
  using uctDrawSurface::uctDrawSurface;
  Qt::DropAction take = Qt::MoveAction;
  Qt::DropActions offered;
  QString read;
  int runs = 0;

 protected:
  Qt::DropAction RunDrag(QDrag* drag, Qt::DropActions allowed) override {
    ++runs;
    offered = allowed;
    emit drag->actionChanged(Qt::CopyAction);
    read = drag->mimeData()->text();
    emit drag->actionChanged(take);
    return take;
  }
};

// The host is offered copy and move (3) and narrows them to move (2), so RunDrag sees only
// MoveAction. The empty text is filled by OLESetData only when the probe reads it, between the two
// feedbacks, and the final effect 2 reaches OLECompleteDrag and the return value.
TEST(DrawSurfaceUi, DragFromTheSurfaceAsksItsHost) {
  Host h;
  DragProbe s(&h.window);
  std::vector<std::string> seen;
  int32_t allowed = 0;
  s.OLEStartDrag.Connect([&](QMimeData*& d, int32_t& effects) {
    seen.push_back("start");
    allowed = effects;
    d->setData("text/plain", QByteArray());  // declared, given on demand
    effects = 2;                             // move only
  });
  s.OLESetData.Connect([&](QMimeData*& d, int16_t& format) {
    seen.push_back("set " + std::to_string(format));
    d->setText("Trc1");
  });
  s.OLEGiveFeedback.Connect([&](int32_t& effect, bool& cursors) {
    seen.push_back("feedback " + std::to_string(effect));
    EXPECT_TRUE(cursors);
  });
  s.OLECompleteDrag.Connect([&](int32_t& effect) { seen.push_back("complete " + std::to_string(effect)); });

  EXPECT_EQ(s.OLEDrag(), 2);
  EXPECT_EQ(allowed, 3) << "copy and move offered to the host";
  EXPECT_EQ(s.offered, Qt::DropActions(Qt::MoveAction));
  EXPECT_EQ(s.read, "Trc1");
  EXPECT_EQ(seen, (std::vector<std::string>{"start", "feedback 1", "set 1", "feedback 2", "complete 2"}));

  // A host that allows nothing starts no drag.
  s.OLEStartDrag.Connect([&](QMimeData*&, int32_t& effects) { effects = 0; });
  seen.clear();
  EXPECT_EQ(s.OLEDrag(), 0);
  EXPECT_EQ(s.runs, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"start"}));

  EXPECT_EQ(uctDrawSurface::DataFormatOf("text/uri-list"), 15);
  EXPECT_EQ(uctDrawSurface::MimeTypeOf(2), "application/x-qt-image");
  EXPECT_EQ(uctDrawSurface::DataFormatOf("application/x-other"), 0);
}

// Update shows the hidden control again. With the origin at 100, 50, the line at y 60 is box row
// 10, the only row in the mask.
TEST(TransparentUi, ShowsOnlyTheDrawing) {
  Host h;
  uctTransparent t(&h.window);
  t.SetBackColor(0xFFFFFF);
  t.setGeometry(10, 10, 100, 50);
  t.SetScaleMode(3);
  t.SetPos(100, 50);
  t.hide();
  h.window.show();
  t.PutLine(100, 60, 200, 60, kRed);  // box row 10
  t.Update();
  EXPECT_TRUE(t.isVisible());  // shown again after the update
  const QRegion mask = t.mask();
  EXPECT_TRUE(mask.contains(QPoint(40, 10)));
  EXPECT_FALSE(mask.contains(QPoint(40, 11)));
  EXPECT_FALSE(mask.contains(QPoint(40, 30)));
  // Mouse points plus the origin, as for the drawing surface.
  float mx = 0, my = 0;
  t.MouseMove.Connect([&](int16_t&, int16_t&, float& x, float& y) { mx = x, my = y; });
  // Pixel 40, 10 plus the origin is reported as 140, 60.
  QMouseEvent move(QEvent::MouseMove, QPointF(40, 10), QPointF(40, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&t, &move);
  EXPECT_FLOAT_EQ(mx, 140);
  EXPECT_FLOAT_EQ(my, 60);
}

TEST(TransparentUi, DeviceContextDrawsIntoTheBox) {
  Host h;
  uctTransparent t(&h.window);
  t.SetBackColor(0xFFFFFF);
  t.setGeometry(0, 0, 40, 40);
  h.window.show();
  const auto dc = t.hDC();
  ASSERT_NE(dc, 0);
  const auto pen = gdi::CreatePen(gdi::PS_SOLID, 1, kRed);
  const auto old = gdi::SelectObject(dc, pen);
  gdi::MoveToEx(dc, 0, 5);
  gdi::LineTo(dc, 20, 5);
  // The old object goes back into the DC before the pen is deleted, as GDI requires.
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(pen);
  EXPECT_EQ(t.DrawingImage()->pixelColor(10, 5), QColor(255, 0, 0));
}

}  // namespace
