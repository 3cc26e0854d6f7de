#pragma once

#include <cstdint>
#include <string>

#include "drawing/StdFont.h"

// What the matching-network control draws on: its own canvas, or a host's drawing surface (a
// chart report's plot surface, a test's recorder). Coordinates are the control's twips with y
// downward (an external surface uses its own coordinate system unchanged); colours are OLE
// colours 0x00BBGGRR, 0x800000nn a system colour; angles are radians counter-clockwise from the
// positive x direction as seen on the screen, the arc drawn counter-clockwise from angleStart to
// angleEnd. Size is in points.
class IMatchSurface {
 public:
  virtual ~IMatchSurface() = default;

  virtual void PutLine(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) = 0;
  virtual void PutBox(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) = 0;
  // opacity 0 (transparent) to 255 (opaque).
  virtual void PutBoxFill(int16_t layer, float x1, float y1, float x2, float y2, int32_t color,
                          uint8_t opacity) = 0;
  virtual void PutCircle(int16_t layer, float x, float y, float radius, int32_t color) = 0;
  // The colour comes before the angles, as on the chart's plot surface.
  virtual void PutArc(int16_t layer, float x, float y, float radius, int32_t color, float angleStart,
                      float angleEnd) = 0;
  // Text with its top-left corner at (x, y).
  virtual void PutText(int16_t layer, float x, float y, const std::string& s, int32_t color, bool bold,
                       float size) = 0;
};

// Text sizes in twips in the control's own font.
class IMatchTextMeasure {
 public:
  virtual ~IMatchTextMeasure() = default;
  virtual float TextWidth(const std::string& s) = 0;
  virtual float TextHeight(const std::string& s) = 0;
};

// The control's own canvas: a retained picture that keeps what is drawn until it is cleared, and
// the control's font, which measures every text (also what goes to an external surface). The
// layer argument of its primitives is ignored. PutText draws with bold set to the argument and
// the size given, then restores the size and switches bold off.
class IMatchCanvas : public IMatchSurface, public IMatchTextMeasure {
 public:
  // The whole canvas in one colour.
  virtual void Clear(int32_t color) = 0;
  virtual void SetFont(const StdFont& font) = 0;
};

// One tuning bar of the control. Positions are 32-bit integers; lengths in the control's twips.
// Setting Value of an enabled bar raises its change notification to the control.
class IMatchTuner {
 public:
  virtual ~IMatchTuner() = default;

  virtual int32_t Min() const = 0;
  virtual void SetMin(int32_t value) = 0;
  virtual int32_t Max() const = 0;
  virtual void SetMax(int32_t value) = 0;
  virtual int32_t Value() const = 0;
  virtual void SetValue(int32_t value) = 0;
  // Steps below 1 become 1.
  virtual void SetSmallChange(int32_t value) = 0;
  virtual void SetLargeChange(int32_t value) = 0;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool value) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool value) = 0;
  virtual void Move(float left, float top, float width, float height) = 0;
};
