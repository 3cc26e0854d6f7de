/*
 * Converts between the control's pixel geometry and twips using the widget's logical DPI: the
 * getters multiply pixels by twips per pixel, and the setters divide by it and round to whole
 * pixels.
 */
#include "widgets/ui/ControlPositioning.h"

#include <cmath>

#include <QWidget>

#include "foundation/Twips.h"

float ControlPositioning::TwipsPerPixelX() const {
  // PixelsToTwips(1, dpi) gives the width of one pixel in twips at the screen's logical DPI.
  return static_cast<float>(PixelsToTwips(1, m_control.logicalDpiX()));
}
float ControlPositioning::TwipsPerPixelY() const {
  return static_cast<float>(PixelsToTwips(1, m_control.logicalDpiY()));
}
// Rounds to the nearest pixel: at 15 twips per pixel, 480 twips gives 32, and so does 487
// (lround(32.47)), so reading a value back can differ from the value that was set.
int ControlPositioning::PixelsX(float twips) const { return static_cast<int>(std::lround(twips / TwipsPerPixelX())); }
int ControlPositioning::PixelsY(float twips) const { return static_cast<int>(std::lround(twips / TwipsPerPixelY())); }

float ControlPositioning::Width() const { return static_cast<float>(m_control.width()) * TwipsPerPixelX(); }
float ControlPositioning::Height() const { return static_cast<float>(m_control.height()) * TwipsPerPixelY(); }
float ControlPositioning::Left() const { return static_cast<float>(m_control.x()) * TwipsPerPixelX(); }
float ControlPositioning::Top() const { return static_cast<float>(m_control.y()) * TwipsPerPixelY(); }
void ControlPositioning::SetWidth(float twips) { m_control.resize(PixelsX(twips), m_control.height()); }
void ControlPositioning::SetHeight(float twips) { m_control.resize(m_control.width(), PixelsY(twips)); }
void ControlPositioning::SetLeft(float twips) { m_control.move(PixelsX(twips), m_control.y()); }
void ControlPositioning::SetTop(float twips) { m_control.move(m_control.x(), PixelsY(twips)); }
void ControlPositioning::Size(float width, float height) { m_control.resize(PixelsX(width), PixelsY(height)); }

// Position and size are set together in one setGeometry call, not as a move followed by a resize.
void ControlPositioning::Move(float left, float top, float width, float height) {
  m_control.setGeometry(PixelsX(left), PixelsY(top), PixelsX(width), PixelsY(height));
}

std::string ControlPositioning::Name() const { return m_control.objectName().toStdString(); }

// m_shown keeps the value that was given, even when a hidden parent keeps the widget itself off
// screen.
void ControlPositioning::SetShown(bool value) {
  m_shown = value;
  m_control.setVisible(value);
}
