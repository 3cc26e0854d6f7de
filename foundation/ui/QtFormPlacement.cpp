#include "foundation/ui/QtFormPlacement.h"

#include <cmath>

#include "foundation/Twips.h"

namespace {
int Pixels(float twips) { return static_cast<int>(std::lround(TwipsToPixels(twips))); }
float Twips(int pixels) { return static_cast<float>(PixelsToTwips(pixels)); }
}  // namespace

std::string QtFormPlacement::Name() const { return m_window ? m_window->objectName().toStdString() : std::string(); }

int16_t QtFormPlacement::WindowState() const {
  if (!m_window) return 0;
  if (m_window->windowState() & Qt::WindowMinimized) return 1;
  if (m_window->windowState() & Qt::WindowMaximized) return 2;
  return 0;
}

void QtFormPlacement::SetWindowState(int16_t state) {
  if (!m_window) return;
  Qt::WindowStates s = m_window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (state == 1) s |= Qt::WindowMinimized;
  if (state == 2) s |= Qt::WindowMaximized;
  m_window->setWindowState(s);
}

float QtFormPlacement::Left() const { return m_window ? Twips(m_window->x()) : 0; }
float QtFormPlacement::Top() const { return m_window ? Twips(m_window->y()) : 0; }
float QtFormPlacement::Width() const { return m_window ? Twips(m_window->width()) : 0; }
float QtFormPlacement::Height() const { return m_window ? Twips(m_window->height()) : 0; }

void QtFormPlacement::Move(float left, float top) {
  if (m_window) m_window->move(Pixels(left), Pixels(top));
}

void QtFormPlacement::Move(float left, float top, float width, float height) {
  if (!m_window) return;
  m_window->move(Pixels(left), Pixels(top));
  m_window->resize(Pixels(width), Pixels(height));
}

void LoadFormPlacement(QWidget* window, bool positionOnly) {
  QtFormPlacement p(window);
  LoadFormPlacement(p, positionOnly);
}

void SaveFormPlacement(QWidget* window) {
  QtFormPlacement p(window);
  SaveFormPlacement(p);
}
