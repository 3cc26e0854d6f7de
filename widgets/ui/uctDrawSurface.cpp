#include "widgets/ui/uctDrawSurface.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>

#include "widgets/ui/uctButton.h"

namespace {

int32_t EffectOf(Qt::DropAction action) {
  switch (action) {
    case Qt::CopyAction: return 1;
    case Qt::MoveAction: return 2;
    default: return 0;
  }
}

Qt::DropAction ActionOf(int32_t effect) {
  if (effect & 2) return Qt::MoveAction;
  if (effect & 1) return Qt::CopyAction;
  return Qt::IgnoreAction;
}

}  // namespace

uctDrawSurface::uctDrawSurface(QWidget* parent) : DrawSurfaceBase(parent) { setAcceptDrops(true); }

void uctDrawSurface::mousePressEvent(QMouseEvent* e) {
  float x = UnitsX(e->position().x()), y = UnitsY(e->position().y());
  int16_t result = HitResultHit;
  HitTest(x, y, result);
  if (result == HitResultOutside) {
    e->ignore();
    return;
  }
  DrawSurfaceBase::mousePressEvent(e);
}

void uctDrawSurface::DragOver(QDropEvent* e, int16_t state) {
  const QMimeData* data = e->mimeData();
  int32_t effect = EffectOf(e->proposedAction());
  int16_t button = ButtonCodesOf(e->buttons());
  int16_t shift = ShiftCodeOf(e->modifiers());
  float x = Coords.HostX(UnitsX(e->position().x())), y = Coords.HostY(UnitsY(e->position().y()));
  OLEDragOver(data, effect, button, shift, x, y, state);
  if (effect == 0) {
    e->ignore();
  } else {
    e->setDropAction(ActionOf(effect));
    e->accept();
  }
}

void uctDrawSurface::dragEnterEvent(QDragEnterEvent* e) { DragOver(e, 0); }
void uctDrawSurface::dragMoveEvent(QDragMoveEvent* e) { DragOver(e, 2); }

void uctDrawSurface::dragLeaveEvent(QDragLeaveEvent*) {
  const QMimeData* none = nullptr;
  int32_t effect = 0;
  int16_t button = 0, shift = 0, state = 1;
  float x = 0, y = 0;
  OLEDragOver(none, effect, button, shift, x, y, state);
}

void uctDrawSurface::dropEvent(QDropEvent* e) {
  const QMimeData* data = e->mimeData();
  int32_t effect = EffectOf(e->dropAction());
  int16_t button = ButtonCodesOf(e->buttons());
  int16_t shift = ShiftCodeOf(e->modifiers());
  float x = Coords.HostX(UnitsX(e->position().x())), y = Coords.HostY(UnitsY(e->position().y()));
  OLEDragDrop(data, effect, button, shift, x, y);
  e->setDropAction(ActionOf(effect));
  e->accept();
}
