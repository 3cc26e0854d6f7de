#pragma once

#include <QFont>
#include <QWidget>

#include "widgets/ButtonCore.h"
#include "widgets/ui/ControlPositioning.h"

class PropertyBag;

// The image button on screen: a ButtonCore with the faces drawn at start-up, painted through a
// QPainter canvas, taking the control's own mouse events; its place in twips through the
// positioning family.
class uctButton : public QWidget, public ButtonCore, public ControlPositioning {
  Q_OBJECT

 public:
  explicit uctButton(QWidget* parent = nullptr);

  // The caption's font; shows at the next redraw.
  QFont Font() const { return font(); }
  void SetFont(const QFont& f) { setFont(f); }

  QSize sizeHint() const override { return {32, 20}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The button and modifier codes of the buttons' mouse events.
int16_t ButtonCodeOf(Qt::MouseButton button);
int16_t ButtonCodesOf(Qt::MouseButtons buttons);
int16_t ShiftCodeOf(Qt::KeyboardModifiers modifiers);
