#pragma once

#include "widgets/ui/DrawSurfaceBase.h"

class QMimeData;

// A surface that hosts draw on in their own coordinates (shifted by PosLeft, PosTop); undrawn
// parts, in the drawing box's window-colour background, are see-through after Update. It passes
// hit tests, drag and drop (Qt's, the data as QMimeData) and the mouse on to its host.
class uctDrawSurface : public DrawSurfaceBase {
  Q_OBJECT

 public:
  explicit uctDrawSurface(QWidget* parent = nullptr);

  float PosLeft() const { return Coords.PosLeft; }
  void SetPosLeft(float x) { Coords.PosLeft = x; }
  float PosTop() const { return Coords.PosTop; }
  void SetPosTop(float y) { Coords.PosTop = y; }

  // Hit results: 0 outside, 1 transparent, 2 close, 3 hit.
  static constexpr int16_t HitResultOutside = 0, HitResultHit = 3;
  // X, Y in the control's units, unchanged; the host may answer. A press answered "outside"
  // goes to what lies beneath.
  Event<float&, float&, int16_t&> HitTest;
  // Effects: 0 none, 1 copy, 2 move. States of a drag over: 0 enter, 1 leave, 2 over.
  Event<const QMimeData*&, int32_t&, int16_t&, int16_t&, float&, float&> OLEDragDrop;
  Event<const QMimeData*&, int32_t&, int16_t&, int16_t&, float&, float&, int16_t&> OLEDragOver;

 protected:
  int32_t MaskColor() const override { return static_cast<int32_t>(0x80000005u); }
  int32_t BoxBackColor() const override { return static_cast<int32_t>(0x80000005u); }

  void mousePressEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void DragOver(QDropEvent* event, int16_t state);
};
