/*
 * Keeps a ProgressBlocks layout sized to the widget and the blocks it last returned; Advance and
 * ReDraw refresh those blocks and queue a paint, and paintEvent fills each block in blue.
 */
#include "widgets/ui/uctProgress.h"

#include <QPainter>

namespace {
const QColor kBlockColour(0, 120, 215);
}

uctProgress::uctProgress(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  m_blocks.LayoutBlocks(width(), height());
  m_shown = m_blocks.ReDraw(width(), height());
}

void uctProgress::Advance() {
  m_shown = m_blocks.Advance(width(), height());
  update();
}

void uctProgress::ReDraw() {
  m_shown = m_blocks.ReDraw(width(), height());
  update();
}

void uctProgress::resizeEvent(QResizeEvent*) {
  // The layout must follow the new size before ReDraw reads the blocks.
  m_blocks.LayoutBlocks(width(), height());
  ReDraw();
}

void uctProgress::paintEvent(QPaintEvent*) {
  QPainter p(this);
  for (const auto& b : m_shown)
    p.fillRect(QRect(QPoint(b.left, b.top), QPoint(b.right, b.bottom)), kBlockColour);
}
