#pragma once

#include <cstdint>

// The drawing surfaces' coordinates: an origin subtracted from every point drawn and added to
// every mouse point reported, the drawing box's text position in the host's space, and the scale
// mode that turns scale units into pixels.
class DrawSurfaceCore {
 public:
  float PosLeft = 0;
  float PosTop = 0;
  void SetPos(float left, float top) {
    PosLeft = left;
    PosTop = top;
  }

  // A host point in the drawing box's units, and a box point in the host's.
  float BoxX(float x) const { return x - PosLeft; }
  float BoxY(float y) const { return y - PosTop; }
  float HostX(float x) const { return x + PosLeft; }
  float HostY(float y) const { return y + PosTop; }

  // The text position, given and read in the host's space; BoxCurrentX/Y in the box's.
  float CurrentX() const { return HostX(BoxCurrentX); }
  void SetCurrentX(float x) { BoxCurrentX = BoxX(x); }
  float CurrentY() const { return HostY(BoxCurrentY); }
  void SetCurrentY(float y) { BoxCurrentY = BoxY(y); }
  float BoxCurrentX = 0, BoxCurrentY = 0;

  // 1 twips (the start), 2 points, 3 pixels, 5 inches, 6 millimetres, 7 centimetres. The value
  // becomes a 16-bit number first (Overflow past it); other modes raise Invalid property value (380).
  int16_t ScaleMode() const { return m_scaleMode; }
  void SetScaleMode(int32_t mode);
  // Pixels in one scale unit at 96 dots per inch.
  double PixelsPerUnit() const;

 private:
  int16_t m_scaleMode = 1;
};
