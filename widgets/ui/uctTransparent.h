#pragma once

#include "drawing/GdipHandles.h"
#include "widgets/ui/DrawSurfaceBase.h"

// The see-through drawing surface: its background colour is also its mask colour, so after Update
// only what is drawn in other colours covers what lies beneath. Its origin is set by SetPos; hDC
// draws into the drawing box with the device-context calls.
class uctTransparent : public DrawSurfaceBase {
  Q_OBJECT

 public:
  explicit uctTransparent(QWidget* parent = nullptr);
  ~uctTransparent() override;

  // The drawing box's device context, valid until the control is resized or destroyed.
  gdip::Handle hDC();

  int32_t BackColor() const { return m_backColor; }
  // The control's background, its mask colour and the drawing box's background.
  void SetBackColor(int32_t oleColor);

  // Hides and shows the control around the new picture, so what lies beneath is drawn again.
  void Update() override;

 protected:
  int32_t MaskColor() const override { return m_backColor; }
  int32_t BoxBackColor() const override { return m_backColor; }
  void BoxReplaced() override { ReleaseDC(); }

 private:
  void ReleaseDC();

  int32_t m_backColor = static_cast<int32_t>(0x80000005u);
  gdip::Handle m_hdc = 0;
};
