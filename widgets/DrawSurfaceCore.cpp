/*
 * Checks the scale mode and gives its size in pixels at 96 dots per inch.
 */
#include "widgets/DrawSurfaceCore.h"

#include "platform/Error.h"
#include "platform/Numeric.h"

void DrawSurfaceCore::SetScaleMode(int32_t mode) {
  // Narrowing to 16 bits comes before the mode check.
  const int16_t m = NarrowI16(mode);
  if (m != 1 && m != 2 && m != 3 && m != 5 && m != 6 && m != 7)
    throw Error(380, "uctDrawSurface.ScaleMode", "Invalid property value");
  m_scaleMode = m;
}

double DrawSurfaceCore::PixelsPerUnit() const {
  switch (m_scaleMode) {
    case 2: return 96.0 / 72.0;
    case 3: return 1.0;
    case 5: return 96.0;
    case 6: return 96.0 / 25.4;
    case 7: return 96.0 / 2.54;
    // Mode 1, twips: 1440 to the inch gives 1/15 pixel per unit.
    default: return 96.0 / 1440.0;
  }
}
