/*
 * Connects Qt's widget events to the ButtonCore logic. Mouse buttons and modifiers become
 * ButtonMouse codes, and positions turn from pixels into twips through the twips-per-pixel factors
 * before they reach the core's HandleMouse methods. Painting hands the core a QtWidgetCanvas
 * around the painter, and the core's Redraw event queues a Qt update. An exception from a core
 * handler is caught and reported, so it never leaves a Qt event handler.
 */
#include "widgets/ui/uctButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "foundation/modMain.h"
#include "widgets/ui/ControlImages.h"
#include "widgets/ui/QtWidgetCanvas.h"

// Maps the one button whose state changed in a press or release; any other button, such as a side
// button, gives 0.
int16_t ButtonCodeOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return ButtonMouse::Left;
    case Qt::RightButton: return ButtonMouse::Right;
    case Qt::MiddleButton: return ButtonMouse::Middle;
    default: return 0;
  }
}

// Unlike ButtonCodeOf, ORs together every button held, since a move can happen with several down:
// left and right held gives Left | Right.
int16_t ButtonCodesOf(Qt::MouseButtons buttons) {
  int16_t b = 0;
  if (buttons & Qt::LeftButton) b |= ButtonMouse::Left;
  if (buttons & Qt::RightButton) b |= ButtonMouse::Right;
  if (buttons & Qt::MiddleButton) b |= ButtonMouse::Middle;
  return b;
}

// Shift, Ctrl and Alt are ORed into one code; other modifier flags are dropped.
int16_t ShiftCodeOf(Qt::KeyboardModifiers modifiers) {
  int16_t s = 0;
  if (modifiers & Qt::ShiftModifier) s |= ButtonMouse::Shift;
  if (modifiers & Qt::ControlModifier) s |= ButtonMouse::Ctrl;
  if (modifiers & Qt::AltModifier) s |= ButtonMouse::Alt;
  return s;
}

uctButton::uctButton(QWidget* parent) : QWidget(parent), ControlPositioning(static_cast<QWidget&>(*this)) {
  // Gives the core the size of one pixel in twips, so it can turn its twip coordinates into
  // pixels.
  SetPixelSize(TwipsPerPixelX(), TwipsPerPixelY());
  SetFaces(ControlImages::ButtonFaces(), ControlImages::ButtonFacesSmall());
  // A caption of a few letters fits the toolbar's faces.
  QFont small = font();
  small.setPointSizeF(7);
  setFont(small);
  // Qt does not clear the background before paintEvent, so DrawFace has to cover every pixel.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);  // moves without a press too, as the mouse events promise
  // The core raises Redraw when its look changes; update() queues one paint rather than drawing at
  // once.
  Redraw.Connect([this] { update(); });
}

void uctButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QtWidgetCanvas canvas(painter, TwipsPerPixelX(), TwipsPerPixelY(), font());
  DrawFace(canvas);
}

void uctButton::resizeEvent(QResizeEvent*) {
  // Reports the size in twips: 32 pixels wide at 15 twips per pixel gives 480.
  Resize(static_cast<float>(width()) * TwipsPerPixelX(), static_cast<float>(height()) * TwipsPerPixelY());
}

void uctButton::mousePressEvent(QMouseEvent* e) {
  try {
    HandleMouseDown(ButtonCodeOf(e->button()), ShiftCodeOf(e->modifiers()),
                    static_cast<float>(e->position().x()) * TwipsPerPixelX(),
                    static_cast<float>(e->position().y()) * TwipsPerPixelY());
  } catch (...) {
    ReportCurrentError("uctButton");
  }
}

// Qt sends press, release, double click, release; treating the double click as a press lets a
// quick second click count as a full click.
void uctButton::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void uctButton::mouseMoveEvent(QMouseEvent* e) {
  try {
    HandleMouseMove(ButtonCodesOf(e->buttons()), ShiftCodeOf(e->modifiers()),
                    static_cast<float>(e->position().x()) * TwipsPerPixelX(),
                    static_cast<float>(e->position().y()) * TwipsPerPixelY());
  } catch (...) {
    ReportCurrentError("uctButton");
  }
}

void uctButton::mouseReleaseEvent(QMouseEvent* e) {
  try {
    HandleMouseUp(ButtonCodeOf(e->button()), ShiftCodeOf(e->modifiers()),
                  static_cast<float>(e->position().x()) * TwipsPerPixelX(),
                  static_cast<float>(e->position().y()) * TwipsPerPixelY());
  } catch (...) {
    ReportCurrentError("uctButton");
  }
}
