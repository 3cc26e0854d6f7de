/*
 * Translates between Qt's drag and drop and the host's OLE events. As a target, enter, move, leave
 * and drop become an effect code, button and shift codes and host coordinates for OLEDragOver or
 * OLEDragDrop, and the effect the host leaves decides whether the event is accepted. As a source,
 * OLEDrag raises OLEStartDrag to fill a SurfaceDragData, runs a QDrag that reports action changes
 * through OLEGiveFeedback, and ends with OLECompleteDrag. SurfaceDragData raises OLESetData for a
 * format only when a target first reads it. A press that the host's HitTest calls outside is
 * ignored, so it reaches the widget beneath.
 */
#include "widgets/ui/uctDrawSurface.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

#include "widgets/ui/uctButton.h"

namespace {

// Only copy and move have codes; link and ignore give 0.
int32_t EffectOf(Qt::DropAction action) {
  switch (action) {
    case Qt::CopyAction: return 1;
    case Qt::MoveAction: return 2;
    default: return 0;
  }
}

// Move wins when both bits are set: 3 gives MoveAction.
Qt::DropAction ActionOf(int32_t effect) {
  if (effect & 2) return Qt::MoveAction;
  if (effect & 1) return Qt::CopyAction;
  return Qt::IgnoreAction;
}

// Each bit becomes one action, so 3 allows copy and move; any other bits are dropped.
Qt::DropActions ActionsOf(int32_t effects) {
  Qt::DropActions a;
  if (effects & 1) a |= Qt::CopyAction;
  if (effects & 2) a |= Qt::MoveAction;
  return a;
}

// The data of a drag that this control started: a format declared without data is asked of the
// host (OLESetData) when a target first reads it.
class SurfaceDragData : public QMimeData {
 public:
  explicit SurfaceDragData(uctDrawSurface* surface) : m_surface(surface) {}

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
    // retrieveData is const, but the host needs a writable QMimeData so that it can call setData.
    auto* self = const_cast<SurfaceDragData*>(this);
    const auto declaredEmpty = [&] {
      const QVariant v = QMimeData::retrieveData(mimeType, QMetaType::fromType<QByteArray>());
      return !v.isValid() || v.toByteArray().isEmpty();
    };
    // m_asking stops the recursion that would follow if the host read the same data inside
    // OLESetData; a surface that is gone leaves the stored data as it is.
    if (m_surface && !m_asking && formats().contains(mimeType) && declaredEmpty()) {
      m_asking = true;
      QMimeData* d = self;
      int16_t format = uctDrawSurface::DataFormatOf(mimeType);
      m_surface->OLESetData(d, format);
      m_asking = false;
    }
    // Read again after the host has filled the format, now as the type that was asked for.
    return QMimeData::retrieveData(mimeType, type);
  }

 private:
  QPointer<uctDrawSurface> m_surface;
  mutable bool m_asking = false;
};

}  // namespace

// Only these four types have numbers; MimeTypeOf maps them back, and an unknown number gives an
// empty string.
int16_t uctDrawSurface::DataFormatOf(const QString& mime) {
  if (mime == "text/plain") return 1;
  if (mime == "application/x-qt-image") return 2;
  if (mime == "text/uri-list") return 15;
  if (mime == "text/rtf") return -16639;
  return 0;
}

QString uctDrawSurface::MimeTypeOf(int16_t format) {
  switch (format) {
    case 1: return "text/plain";
    case 2: return "application/x-qt-image";
    case 15: return "text/uri-list";
    case -16639: return "text/rtf";
    default: return {};
  }
}

int32_t uctDrawSurface::OLEDrag() {
  auto* data = new SurfaceDragData(this);
  QMimeData* d = data;
  // Both effects are offered first; the host may clear bits in OLEStartDrag.
  int32_t allowed = 1 | 2;
  OLEStartDrag(d, allowed);
  // Keeps only the copy and move bits: 7 becomes 3.
  allowed &= 1 | 2;
  if (allowed == 0) {
    // The QDrag does not own the data yet, so it is deleted here.
    delete data;
    return 0;
  }
  auto* drag = new QDrag(this);  // owns the data from here on
  drag->setMimeData(data);
  connect(drag, &QDrag::actionChanged, this, [this](Qt::DropAction action) {
    int32_t effect = EffectOf(action);
    bool defaultCursors = true;
    OLEGiveFeedback(effect, defaultCursors);
  });
  // exec blocks until the drop or a cancel; a cancel gives IgnoreAction and so the effect 0.
  int32_t effect = EffectOf(RunDrag(drag, ActionsOf(allowed)));
  // Frees the drag, and the data it owns, once control is back in the event loop.
  drag->deleteLater();
  OLECompleteDrag(effect);
  return effect;
}

Qt::DropAction uctDrawSurface::RunDrag(QDrag* drag, Qt::DropActions allowed) { return drag->exec(allowed); }

// Without this, Qt delivers no drag events to the widget.
uctDrawSurface::uctDrawSurface(QWidget* parent) : DrawSurfaceBase(parent) { setAcceptDrops(true); }

void uctDrawSurface::mousePressEvent(QMouseEvent* e) {
  float x = UnitsX(e->position().x()), y = UnitsY(e->position().y());
  // Starting from "hit" means a press is handled normally when no handler answers.
  int16_t result = HitResultHit;
  HitTest(x, y, result);
  if (result == HitResultOutside) {
    // An ignored press is passed on to the parent widget.
    e->ignore();
    return;
  }
  DrawSurfaceBase::mousePressEvent(e);
}

void uctDrawSurface::DragOver(QDropEvent* e, int16_t state) {
  const QMimeData* data = e->mimeData();
  // The host may change the effect through the reference; the value it leaves decides below.
  int32_t effect = EffectOf(e->proposedAction());
  int16_t button = ButtonCodesOf(e->buttons());
  int16_t shift = ShiftCodeOf(e->modifiers());
  // Pixels become control units, then host coordinates shifted by PosLeft and PosTop.
  float x = Coords.HostX(UnitsX(e->position().x())), y = Coords.HostY(UnitsY(e->position().y()));
  OLEDragOver(data, effect, button, shift, x, y, state);
  if (effect == 0) {
    e->ignore();
  } else {
    e->setDropAction(ActionOf(effect));
    e->accept();
  }
}

// State codes: 0 for enter, 2 for over, 1 for leave.
void uctDrawSurface::dragEnterEvent(QDragEnterEvent* e) { DragOver(e, 0); }
void uctDrawSurface::dragMoveEvent(QDragMoveEvent* e) { DragOver(e, 2); }

void uctDrawSurface::dragLeaveEvent(QDragLeaveEvent*) {
  const QMimeData* none = nullptr;
  int32_t effect = 0;
  int16_t button = 0, shift = 0, state = 1;
  float x = 0, y = 0;
  // A leave carries no data or position, so the event is raised with null data and zeros.
  OLEDragOver(none, effect, button, shift, x, y, state);
}

void uctDrawSurface::dropEvent(QDropEvent* e) {
  const QMimeData* data = e->mimeData();
  int32_t effect = EffectOf(e->dropAction());
  int16_t button = ButtonCodesOf(e->buttons());
  int16_t shift = ShiftCodeOf(e->modifiers());
  float x = Coords.HostX(UnitsX(e->position().x())), y = Coords.HostY(UnitsY(e->position().y()));
  OLEDragDrop(data, effect, button, shift, x, y);
  // The effect the host leaves becomes the drop action; 0 gives IgnoreAction.
  e->setDropAction(ActionOf(effect));
  e->accept();
}
