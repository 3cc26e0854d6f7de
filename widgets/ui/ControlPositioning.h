#pragma once

#include <cstdint>
#include <string>

class QWidget;

// The positioning members that the image and caption buttons share, in the host's twips: size and
// place in the host container, the index in the host's control array, the name, and Shown (the
// last value given to it, False until set, which also shows or hides the control).
class ControlPositioning {
 public:
  explicit ControlPositioning(QWidget& control) : m_control(control) {}

  float Width() const;
  void SetWidth(float twips);
  float Height() const;
  void SetHeight(float twips);
  float Left() const;
  void SetLeft(float twips);
  float Top() const;
  void SetTop(float twips);
  void Size(float width, float height);
  void Move(float left, float top, float width, float height);
  // The host gives the index when it creates the element of its array.
  int16_t Index() const { return m_index; }
  void SetIndex(int16_t index) { m_index = index; }
  std::string Name() const;
  bool Shown() const { return m_shown; }
  void SetShown(bool value);

  // One pixel of the control's screen in twips, horizontally and vertically.
  float TwipsPerPixelX() const;
  float TwipsPerPixelY() const;

 private:
  int PixelsX(float twips) const;
  int PixelsY(float twips) const;

  QWidget& m_control;
  int16_t m_index = 0;
  bool m_shown = false;
};
