#pragma once

#include <QPointer>
#include <QWidget>

#include "foundation/modSettings.h"

// A top-level widget as the settings file places it: its objectName is the section, position
// and size go in twips.
class QtFormPlacement : public IFormPlacement {
 public:
  explicit QtFormPlacement(QWidget* window) : m_window(window) {}
  std::string Name() const override;
  int16_t WindowState() const override;
  void SetWindowState(int16_t state) override;
  float Left() const override;
  float Top() const override;
  float Width() const override;
  float Height() const override;
  void Move(float left, float top) override;
  void Move(float left, float top, float width, float height) override;

 private:
  QPointer<QWidget> m_window;
};

// What windows call in their load and unload handlers.
void LoadFormPlacement(QWidget* window, bool positionOnly = false);
void SaveFormPlacement(QWidget* window);
