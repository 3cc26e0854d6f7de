#pragma once

#include <QFont>
#include <QImage>

#include "graph/IMatchSurface.h"

class QWidget;

// The matching-network control's own canvas: an image of the control's size that keeps what is
// drawn until it is cleared, in the control's twips, colours translated at this boundary (system
// colours from the hooks' SysColor). Texts are drawn and measured in the control's font; a font
// family the system lacks is replaced by the application's sans-serif font.
class uctMatchCircuitCanvas : public IMatchCanvas {
 public:
  // control: the widget shown with this canvas (its resolution, and its repaint after drawing).
  explicit uctMatchCircuitCanvas(QWidget& control);

  // A new image of widthPx x heightPx pixels, black until the next Clear.
  void Resize(int widthPx, int heightPx);
  const QImage& Image() const { return m_image; }
  // The font texts are measured and drawn with now.
  const QFont& CurrentFont() const { return m_font; }
  // One pixel in twips.
  float TwipsPerPixelX() const;
  float TwipsPerPixelY() const;

  void Clear(int32_t color) override;
  void SetFont(const StdFont& font) override;
  float TextWidth(const std::string& s) override;
  float TextHeight(const std::string& s) override;
  void PutLine(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) override;
  void PutBox(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) override;
  void PutBoxFill(int16_t layer, float x1, float y1, float x2, float y2, int32_t color, uint8_t opacity) override;
  void PutCircle(int16_t layer, float x, float y, float radius, int32_t color) override;
  void PutArc(int16_t layer, float x, float y, float radius, int32_t color, float angleStart,
              float angleEnd) override;
  void PutText(int16_t layer, float x, float y, const std::string& s, int32_t color, bool bold,
               float size) override;

 private:
  QPointF At(float x, float y) const;
  void Drawn();

  QWidget& m_control;
  QImage m_image;
  QFont m_font;
};
