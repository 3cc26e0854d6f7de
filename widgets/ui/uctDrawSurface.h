#pragma once

#include "widgets/ui/DrawSurfaceBase.h"

#include <QMimeData>

class QDrag;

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
  // The control as the source of a drag: when the drag has ended, with the effect the target chose.
  Event<int32_t&> OLECompleteDrag;
  Event<const QMimeData*&, int32_t&, int16_t&, int16_t&, float&, float&> OLEDragDrop;
  Event<const QMimeData*&, int32_t&, int16_t&, int16_t&, float&, float&, int16_t&> OLEDragOver;
  // While the drag runs, each change of the effect the target would take; DefaultCursors False
  // says the host shows a cursor of its own (an override cursor) meanwhile.
  Event<int32_t&, bool&> OLEGiveFeedback;
  // A target asks for a format that OLEStartDrag declared without data (set empty): the host puts
  // it into Data now. Formats: 1 text, 2 bitmap, 15 files, -16639 rich text, 0 any other.
  Event<QMimeData*&, int16_t&> OLESetData;
  // A drag starts: the host fills Data (or declares formats with empty data) and may narrow the
  // allowed effects (copy 1, move 2; 0 starts no drag).
  Event<QMimeData*&, int32_t&> OLEStartDrag;

  // Starts a drag with this control as its source (OLEStartDrag, the platform's drag with
  // OLEGiveFeedback, OLECompleteDrag); returns the effect taken.
  int32_t OLEDrag();
  // The clipboard format number of a MIME type, and back (0 and "" for the unknown).
  static int16_t DataFormatOf(const QString& mimeType);
  static QString MimeTypeOf(int16_t dataFormat);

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

 protected:
  // Runs the drag; the platform's by default. A target that reads a declared format raises
  // OLESetData; each change of the target's action raises OLEGiveFeedback.
  virtual Qt::DropAction RunDrag(QDrag* drag, Qt::DropActions allowed);
};
