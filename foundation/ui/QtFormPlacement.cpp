/*
 * Adapts a top-level QWidget to the settings module's placement interface, so the shared load and
 * save code can read and set its window state, position and size in twips. Each member checks the
 * guarded pointer first, and does nothing or returns 0 or an empty name once the widget is gone.
 * The two free functions wrap the widget in an adapter that lives only for the call and hand it to
 * the settings module's overloads.
 */
#include "foundation/ui/QtFormPlacement.h"

#include "foundation/ui/QtFormKit.h"

std::string QtFormPlacement::Name() const { return m_window ? m_window->objectName().toStdString() : std::string(); }

// State codes are 0 normal, 1 minimized and 2 maximized; minimized is tested first, so a window
// flagged both ways reports 1.
int16_t QtFormPlacement::WindowState() const {
  if (!m_window) return 0;
  if (m_window->windowState() & Qt::WindowMinimized) return 1;
  if (m_window->windowState() & Qt::WindowMaximized) return 2;
  return 0;
}

void QtFormPlacement::SetWindowState(int16_t state) {
  if (!m_window) return;
  // Both flags are cleared first and other flags are kept, so 0, or any value other than 1 or 2,
  // restores the window.
  Qt::WindowStates s = m_window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (state == 1) s |= Qt::WindowMinimized;
  if (state == 2) s |= Qt::WindowMaximized;
  m_window->setWindowState(s);
}

// Pixels are converted on the window's own screen: at 96 dpi an x of 100 pixels reads as 1500
// twips.
float QtFormPlacement::Left() const { return m_window ? static_cast<float>(PxToTwips(m_window->x(), m_window)) : 0; }
float QtFormPlacement::Top() const { return m_window ? static_cast<float>(PxToTwips(m_window->y(), m_window)) : 0; }
float QtFormPlacement::Width() const { return m_window ? static_cast<float>(PxToTwips(m_window->width(), m_window)) : 0; }
float QtFormPlacement::Height() const { return m_window ? static_cast<float>(PxToTwips(m_window->height(), m_window)) : 0; }

void QtFormPlacement::Move(float left, float top) {
  if (m_window) m_window->move(TwipsToPx(left, m_window), TwipsToPx(top, m_window));
}

// Each value is converted and rounded on its own; the move comes before the resize.
void QtFormPlacement::Move(float left, float top, float width, float height) {
  if (!m_window) return;
  m_window->move(TwipsToPx(left, m_window), TwipsToPx(top, m_window));
  m_window->resize(TwipsToPx(width, m_window), TwipsToPx(height, m_window));
}

void LoadFormPlacement(QWidget* window, bool positionOnly) {
  QtFormPlacement p(window);
  LoadFormPlacement(p, positionOnly);
}

void SaveFormPlacement(QWidget* window) {
  QtFormPlacement p(window);
  SaveFormPlacement(p);
}
