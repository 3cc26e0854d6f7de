/*
 * Connects Qt's widget events to SplitButtonCore. Coordinates are converted between Qt pixels and
 * the core's units through the pixel sizes set at construction. Painting goes through a
 * QtWidgetCanvas into DrawFace, and Qt resizes feed the core's Resize. The core's Redraw and
 * SizeRequest events call back into update and resize. Each mouse handler catches any exception
 * and passes it to ReportCurrentError, so none reaches Qt's event loop.
 */
#include "widgets/ui/uctSplitButton.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "foundation/modMain.h"
#include "widgets/ui/ControlImages.h"
#include "widgets/ui/QtWidgetCanvas.h"
#include "widgets/ui/uctButton.h"

uctSplitButton::uctSplitButton(QWidget* parent) : QWidget(parent), ControlPositioning(static_cast<QWidget&>(*this)) {
  // Every conversion in this class multiplies pixels by these sizes to get core units, or divides
  // core sizes by them to get pixels.
  SetPixelSize(TwipsPerPixelX(), TwipsPerPixelY());
  SetCaptionSymbols(ControlImages::CaptionSymbols2());
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);  // moves without a press too, as the mouse events promise
  Redraw.Connect([this] { update(); });
  SizeRequest.Connect([this](float w, float h) {
    // Rounds to the nearest whole pixel: at 15 units per pixel, a requested width of 255 gives 17.
    resize(static_cast<int>(std::lround(w / PixelX())), static_cast<int>(std::lround(h / PixelY())));
  });
}

void uctSplitButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QtWidgetCanvas canvas(painter, PixelX(), PixelY(), font());
  DrawFace(canvas);
}

void uctSplitButton::resizeEvent(QResizeEvent*) {
  Resize(static_cast<float>(width()) * PixelX(), static_cast<float>(height()) * PixelY());
}

void uctSplitButton::mousePressEvent(QMouseEvent* e) {
  try {
    HandleMouseDown(ButtonCodeOf(e->button()), ShiftCodeOf(e->modifiers()),
                    static_cast<float>(e->position().x()) * PixelX(), static_cast<float>(e->position().y()) * PixelY());
  } catch (...) {
    ReportCurrentError("uctSplitButton");
  }
}

// A double click is handled as a second press, so the core sees press, release, press, release.
void uctSplitButton::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void uctSplitButton::mouseMoveEvent(QMouseEvent* e) {
  try {
    // Move passes every held button, unlike press and release, which pass only the button that
    // changed.
    HandleMouseMove(ButtonCodesOf(e->buttons()), ShiftCodeOf(e->modifiers()),
                    static_cast<float>(e->position().x()) * PixelX(), static_cast<float>(e->position().y()) * PixelY());
  } catch (...) {
    ReportCurrentError("uctSplitButton");
  }
}

void uctSplitButton::mouseReleaseEvent(QMouseEvent* e) {
  try {
    HandleMouseUp(ButtonCodeOf(e->button()), ShiftCodeOf(e->modifiers()),
                  static_cast<float>(e->position().x()) * PixelX(), static_cast<float>(e->position().y()) * PixelY());
  } catch (...) {
    ReportCurrentError("uctSplitButton");
  }
}
