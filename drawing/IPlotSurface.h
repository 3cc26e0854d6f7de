#pragma once

#include <cstdint>
#include <string>

#include "drawing/StdFont.h"

// What the chart control and the report pages call of a drawing surface (clsGdiPlot, or a test's
// recording fake). Colours are OLE colours 0x00BBGGRR, 0x800000nn a system colour. Drawing
// arguments are user units except those of PutPicture and PutPicturePlg (world units); angles
// are radians counter-clockwise from the positive x direction with y up on the screen. Layer is
// read only by ClearScreen.
class IPlotSurface {
 public:
  static constexpr int32_t DefaultTextColor = static_cast<int32_t>(0x80000008u);

  virtual ~IPlotSurface() = default;

  // Line width in device pixels for every primitive.
  virtual float PenWidth() const = 0;
  virtual void SetPenWidth(float value) = 0;
  virtual int32_t BackColor() const = 0;
  virtual void SetBackColor(int32_t value) = 0;
  // The device context taken while a GDI primitive draws, else 0.
  virtual int32_t hDC() const = 0;

  // Layer 0: fills the plot space with BackColor; other layers: nothing.
  virtual void ClearScreen(int16_t layer) = 0;
  // Draw the buffered line segments.
  virtual void Refresh() = 0;
  virtual void Update(int16_t layer) = 0;
  // Binds to a device context of pWidth x pHeight pixels that is width x height world units.
  virtual bool InitDevice(int32_t hDC, float pWidth, float pHeight, float width, float height) = 0;
  // Binds to a graphics that stays the caller's.
  virtual bool InitGraphicDevice(int32_t hGraphics, float pWidth, float pHeight, float width, float height) = 0;
  // User units: the plot space spans scaleWidth x scaleHeight (0: the plot space's own size).
  virtual void InitPlotspace(int32_t scaleMode, float scaleWidth, float scaleHeight, int32_t backColor,
                             const StdFont& font) = 0;
  // Plot space and clip in world units.
  virtual void SetPlotspace(float left, float top, float width, float height) = 0;
  virtual void MovePlotRel(float dx, float dy) = 0;

  // Text with its top-left one device pixel below (x, y); size in points, 0 the default font's.
  virtual void PutText(int16_t layer, float x, float y, const std::string& s, int32_t color = DefaultTextColor,
                       bool bold = false, float size = 0) = 0;
  // Width of the widest line and the sum of the line heights (lines split at CR), world units;
  // unchanged for an empty text.
  virtual void GetTextExtent(float& width, float& height, const std::string& s, bool bold = false,
                             float size = 0) = 0;
  // One segment into the line buffer: joined segments of one colour and width draw as one curve.
  virtual void PutLine2(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) = 0;
  virtual void PutLine(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) = 0;
  virtual void PutBox(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) = 0;
  virtual void PutBoxFill(int16_t layer, float x1, float y1, float x2, float y2, int32_t color,
                          uint8_t opacity = 255) = 0;
  virtual void PutCircle(int16_t layer, float x, float y, float radius, int32_t color) = 0;
  virtual void PutArc(int16_t layer, float x, float y, float radius, int32_t color, float angleStart,
                      float angleEnd) = 0;
  virtual void PutEllipse(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) = 0;
  // A bitmap at its own pixel size with its top-left at world (x, y).
  virtual void PutPicture(int16_t layer, float x, float y, int32_t hBitmap) = 0;
  // A bitmap mapped onto the parallelogram of upper-left, upper-right and lower-left world corners.
  virtual void PutPicturePlg(int16_t layer, float ulx, float uly, float urx, float ury, float llx, float lly,
                             int32_t hBitmap) = 0;
  // Draws the buffer and unbinds.
  virtual void ReleaseDevice() = 0;
};
