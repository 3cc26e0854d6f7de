#pragma once

#include <memory>
#include <string>

#include <QFont>
#include <QImage>
#include <QWidget>

#include "platform/Event.h"
#include "widgets/DrawSurfaceCore.h"

// What the two drawing surfaces share: the hidden drawing box as a persistent image the size of the
// control, the primitives drawn into it through the origin shift, Update making it the control's
// picture and mask, and the mouse events in the host's space. Coordinates are in ScaleMode units;
// colours are OLE colours.
class DrawSurfaceBase : public QWidget {
  Q_OBJECT

 public:
  explicit DrawSurfaceBase(QWidget* parent = nullptr);

  DrawSurfaceCore Coords;

  QFont Font() const { return font(); }
  void SetFont(const QFont& f) { setFont(f); }
  float CurrentX() const { return Coords.CurrentX(); }
  void SetCurrentX(float x) { Coords.SetCurrentX(x); }
  float CurrentY() const { return Coords.CurrentY(); }
  void SetCurrentY(float y) { Coords.SetCurrentY(y); }
  int32_t ScaleMode() const { return Coords.ScaleMode(); }
  void SetScaleMode(int32_t mode) { Coords.SetScaleMode(mode); }
  void SetPos(float left, float top) { Coords.SetPos(left, top); }

  // The drawing box's image becomes the control's mask (pixels of the mask colour see-through)
  // and then its picture.
  virtual void Update();
  // No mask, an empty picture on screen, the drawing box cleared to its background.
  void ClearScreen();

  static constexpr int32_t WindowText = static_cast<int32_t>(0x80000008u);
  void PutText(float x, float y, const std::string& s, int32_t color = WindowText, bool bold = false,
               float size = 0);
  void PutLine(float x1, float y1, float x2, float y2, int32_t color);
  void PutCircle(float x, float y, float radius, int32_t color);
  // From angle a to b, radians counter-clockwise from the positive x direction.
  void PutArc(float x, float y, float radius, int32_t color, float a, float b);
  void PutBox(float x1, float y1, float x2, float y2, int32_t color);
  void PutBoxFill(float x1, float y1, float x2, float y2, int32_t color);

  // The drawing box and its image, which the hidden box keeps between draws.
  const std::shared_ptr<QImage>& DrawingImage() const { return m_box; }
  // The picture Update gave the control (null before the first Update).
  const QImage& Picture() const { return m_picture; }

  Event<int16_t&, int16_t&, float&, float&> MouseDown;
  Event<int16_t&, int16_t&, float&, float&> MouseMove;
  Event<int16_t&, int16_t&, float&, float&> MouseUp;
  Event<> Click;
  Event<> DblClick;

 protected:
  // The OLE colour whose pixels Update makes see-through, and the drawing box's background.
  virtual int32_t MaskColor() const = 0;
  virtual int32_t BoxBackColor() const = 0;

  // A control point (pixels) in the drawing box's units.
  float UnitsX(double px) const { return static_cast<float>(px / Coords.PixelsPerUnit()); }
  float UnitsY(double py) const { return static_cast<float>(py / Coords.PixelsPerUnit()); }
  // Mouse events in the host's space.
  void RaiseMouse(const Event<int16_t&, int16_t&, float&, float&>& event, QMouseEvent* e);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

  // Sizes the drawing box to the control, keeping what it holds.
  void FitBox();
  // Called before the drawing box's image is replaced by one of a new size.
  virtual void BoxReplaced() {}

  std::shared_ptr<QImage> m_box;
  QImage m_picture;

 private:
  QPointF BoxPoint(float x, float y) const;
};
