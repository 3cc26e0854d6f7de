/*
 * Makes DrawSurfaceBase see-through and creates a device context for its drawing box on first use.
 * The context is freed when the box is replaced or the control is destroyed.
 */
#include "widgets/ui/uctTransparent.h"

#include "drawing/modGdi.h"
#include "widgets/ui/QtWidgetCanvas.h"

uctTransparent::uctTransparent(QWidget* parent) : DrawSurfaceBase(parent) {}

uctTransparent::~uctTransparent() { ReleaseDC(); }

gdip::Handle uctTransparent::hDC() {
  FitBox();
  // A context never outlives the image it draws into: a new size releases it.
  if (!m_hdc) m_hdc = gdi::CreateImageDC(m_box);
  return m_hdc;
}

void uctTransparent::ReleaseDC() {
  if (m_hdc) gdi::DeleteDC(m_hdc);
  // Zeroing lets hDC tell that a new context must be created.
  m_hdc = 0;
}

void uctTransparent::SetBackColor(int32_t oleColor) {
  m_backColor = oleColor;
  QPalette p = palette();
  p.setColor(QPalette::Window, QtWidgetCanvas::ToColor(oleColor));
  setPalette(p);
}

void uctTransparent::Update() {
  setVisible(false);
  DrawSurfaceBase::Update();
  setVisible(true);
}
