#pragma once

// An axis-aligned rectangle in its owner's units (the chart control's coordinates for every chart
// box). Right and Bottom are derived; nothing is normalised, so a Right left of Left gives a
// negative Width.
class clsRectangle {
 public:
  float Left = 0;
  float Width = 0;
  float Top = 0;
  float Height = 0;

  void CopyFrom(const clsRectangle& r) {
    Left = r.Left;
    Width = r.Width;
    Top = r.Top;
    Height = r.Height;
  }

  float Right() const { return Left + Width; }
  // Moves the right edge; Left stays.
  void SetRight(float value) { Width = value - Left; }
  float Bottom() const { return Top + Height; }
  // Moves the bottom edge; Top stays.
  void SetBottom(float value) { Height = value - Top; }

  void Reset() { Left = Width = Top = Height = 0; }
};
