#pragma once

#include <QWidget>

#include "widgets/ProgressBlocks.h"

// The busy indicator: a row of blue blocks that moves two pixels to the right at each Advance.
// It shows activity, not a fraction done; the host shows and hides it.
class uctProgress : public QWidget {
  Q_OBJECT

 public:
  explicit uctProgress(QWidget* parent = nullptr);

  void Advance();
  void ReDraw();

  const ProgressBlocks& Blocks() const { return m_blocks; }
  QSize sizeHint() const override { return {260, 20}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  ProgressBlocks m_blocks;
  std::vector<ProgressBlocks::Block> m_shown;
};
