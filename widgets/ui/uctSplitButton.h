#pragma once

#include <QWidget>

#include "widgets/SplitButtonCore.h"
#include "widgets/ui/ControlPositioning.h"

// The caption button on screen: a SplitButtonCore whose ListPicture comes from the caption symbols
// drawn at start-up, painted through a QPainter canvas; it resizes itself when AutoSize asks.
class uctSplitButton : public QWidget, public SplitButtonCore, public ControlPositioning {
  Q_OBJECT

 public:
  explicit uctSplitButton(QWidget* parent = nullptr);

  QSize sizeHint() const override { return {17, 17}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};
