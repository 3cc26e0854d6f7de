#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "drawing/cGDIpToken.h"

class IGdipImage;

struct GpPointF {
  float X = 0, Y = 0;
};
struct GpPoint {
  int32_t X = 0, Y = 0;
};
struct GpRect {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
};

// Drawing operations over handles that the caller owns: graphics made from a device context, an
// image or a metafile; quality, page and clip settings; the world transform; outlines and fills;
// fonts and text; images; and recording, measuring and playing back metafiles. It holds only a
// shared reference to the token object. Unless said otherwise an operation does nothing and
// returns 0 / false when the drawing system is not available to it or a handle is 0 or stale;
// nothing raises except the three metafile header readers. Angles are degrees, clockwise.
// Non-finite coordinates draw nothing.
class cGDIpRenderer {
 public:
  // Creates the program's token object when there is none, then keeps a reference to tokenClass
  // when none is kept yet and its Token is not 0.
  void AttachTokenClass(const std::shared_ptr<cGDIpToken>& tokenClass);
  bool Attached() const { return Available(); }

  int32_t CreateGraphicsFromImageClass(const std::shared_ptr<IGdipImage>& imageClass);
  int32_t CreateHGraphicsFromHDC(int32_t hDC);
  // Always 0: a window is painted only inside its own paint event here.
  int32_t CreateHGraphicsFromHWND(int32_t hWnd);
  // A device context drawing on the graphics' target; GDI+ drawing on the graphics waits until
  // ReleaseHDC.
  int32_t CreateHDCFromHGraphics(int32_t hGraphics);
  int32_t ReleaseHDC(int32_t hGraphics, int32_t hDC);
  bool DestroyHGraphics(int32_t hGraphics);
  bool EraseHGraphics(int32_t hGraphics, uint32_t argbColor);
  bool SetSmoothingMode(int32_t hGraphics, int32_t smoothingMode);
  // Page units: 1 display, 2 pixel, 3 point, 4 inch, 5 document, 6 millimetre.
  bool SetPageUnit(int32_t hGraphics, int32_t unit);
  int32_t GetPageUnit(int32_t hGraphics);
  bool SetPageScale(int32_t hGraphics, float sscale);
  float GetPageScale(int32_t hGraphics);
  float GetDpiX(int32_t hGraphics);
  float GetDpiY(int32_t hGraphics);
  // Combine modes 0 replace, 1 intersect, 2 union, 3 xor, 4 exclude, 5 complement.
  bool SetClipRect(int32_t hGraphics, float x, float y, float w, float h, int32_t combineMode = 0);
  bool ResetClip(int32_t hGraphics);
  // matrix: m11, m12, m21, m22, dx, dy.
  bool SetWorldTransform(int32_t hGraphics, const std::array<float, 6>& matrix);
  bool GetWorldTransform(int32_t hGraphics, std::array<float, 6>& matrix);
  // order 0 prepends, 1 appends.
  bool ScaleWorldTransform(int32_t hGraphics, float sx, float sy, int32_t order);

  bool DrawEllipse(int32_t hGraphics, int32_t x, int32_t y, int32_t width, int32_t height, int32_t outlinePenHandle = 0,
                   uint32_t argbFillColor = 0, int32_t fillBrushHandle = 0);
  bool DrawPie(int32_t hGraphics, int32_t x, int32_t y, int32_t width, int32_t height, float startAngle,
               float sweepAngle, int32_t outlinePenHandle = 0, uint32_t argbFillColor = 0, int32_t fillBrushHandle = 0);
  bool DrawArc(int32_t hGraphics, int32_t x, int32_t y, int32_t width, int32_t height, float startAngle,
               float sweepAngle, int32_t outlinePenHandle = 0, uint32_t argbFillColor = 0, int32_t fillBrushHandle = 0);
  bool DrawLine(int32_t hGraphics, int32_t hPen, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  bool DrawLines(int32_t hGraphics, int32_t hPen, const GpPointF* points, int32_t pointCount);
  bool DrawLinesI(int32_t hGraphics, int32_t hPen, const GpPoint* points, int32_t pointCount);
  bool DrawBeziers(int32_t hGraphics, int32_t hPen, const GpPointF* points, int32_t pointCount);
  // A cardinal spline of tension 0.5 through every point.
  bool DrawCurve(int32_t hGraphics, int32_t hPen, const GpPointF* points, int32_t pointCount);
  // A cardinal spline of tension 0.1 through every point; two points give a straight segment.
  bool DrawCurveI(int32_t hGraphics, int32_t hPen, const GpPoint* points, int32_t pointCount);
  // fillMode 0 alternate, 1 winding.
  bool DrawPolygon(int32_t hGraphics, const GpPoint* points, int32_t pointCount, int32_t fillMode = 1,
                   int32_t outlinePenHandle = 0, uint32_t argbFillColor = 0, int32_t fillBrushHandle = 0);
  bool DrawRectangle(int32_t hGraphics, int32_t left, int32_t top, int32_t width, int32_t height,
                     int32_t outlinePenHandle = 0, uint32_t argbFillColor = 0, int32_t fillBrushHandle = 0);
  bool DrawRectangles(int32_t hGraphics, const GpRect* rects, int32_t count, int32_t outlinePenHandle = 0,
                      uint32_t argbFillColor = 0, int32_t fillBrushHandle = 0);

  int32_t CreateFontFamilyFromName(const std::string& familyName);
  // style 1 bold, 2 italic, 4 underline, 8 strike-out; unit 0 world, 2 pixel .. 6 millimetre.
  int32_t CreateFont(int32_t hFontFam, float emSize, int32_t style, int32_t unit);
  bool DeleteFontFamily(int32_t hFontFam);
  bool DeleteFont(int32_t hFont);
  int32_t CreateStringFormat(int32_t formatAttributes);
  bool DeleteStringFormat(int32_t hFormat);
  bool SetTextRenderingHint(int32_t hGraphics, int32_t mode);
  // Text with its top-left at (left, top); right and bottom are the layout box's width and height,
  // 0 unbounded.
  bool DrawString(int32_t hGraphics, int32_t hFont, int32_t hBrush, const std::string& s, float left, float top,
                  float right = 0, float bottom = 0, int32_t hFormat = 0);
  // The text's width and height in world units.
  bool MeasureString(int32_t hGraphics, int32_t hFont, int32_t hBrush, const std::string& s, float& tWidth,
                     float& tHeight, float left = 0, float top = 0, float right = 0, float bottom = 0,
                     int32_t hFormat = 0);

  bool PlgBltImageClassToDC(const std::shared_ptr<IGdipImage>& imageClass, int32_t hDC, int32_t skewedTopLeftX,
                            int32_t skewedTopLeftY, int32_t skewedTopRightX, int32_t skewedTopRightY,
                            int32_t skewedBottomLeftX, int32_t skewedBottomLeftY, int32_t srcX = 0, int32_t srcY = 0,
                            int32_t srcWidth = 0, int32_t srcHeight = 0, int32_t interpolationMode = 0,
                            int32_t smoothingMode = 1, int32_t compositeMode = 1, int32_t pixelOffsetMode = 1,
                            uint32_t eraseBkgARGBColor = 0, int32_t eraseBkgBrushHandle = 0);
  bool RenderImageClassToDC(const std::shared_ptr<IGdipImage>& imageClass, int32_t hDC, int32_t destX = 0,
                            int32_t destY = 0, int32_t destWidth = 0, int32_t destHeight = 0, int32_t srcX = 0,
                            int32_t srcY = 0, int32_t srcWidth = 0, int32_t srcHeight = 0,
                            int32_t interpolationMode = 0, int32_t smoothingMode = 1, int32_t compositeMode = 1,
                            int32_t pixelOffsetMode = 1, uint32_t eraseBkgARGBColor = 0,
                            int32_t eraseBkgBrushHandle = 0);
  bool RenderImageClassToHGraphics(const std::shared_ptr<IGdipImage>& imageClass, int32_t hGraphics,
                                   int32_t destX = 0, int32_t destY = 0, int32_t destWidth = 0, int32_t destHeight = 0,
                                   int32_t srcX = 0, int32_t srcY = 0, int32_t srcWidth = 0, int32_t srcHeight = 0);
  bool RenderToHGraphics(int32_t hBitmap, int32_t hGraphics, int32_t destX, int32_t destY, int32_t destWidth,
                         int32_t destHeight, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                         int32_t hAttributes = 0);
  bool ResetWorldTransform(int32_t hGraphics);
  bool RotateHGraphics(int32_t hGraphics, float angle, float anchorX, float anchorY);
  // Interpolation, then compositing quality, pixel offset and smoothing, each only when the one
  // before was accepted.
  bool SetHGraphicsQuality(int32_t hGraphics, int32_t interpolationMode = 0, int32_t smoothingMode = 0,
                           int32_t compositeMode = 0, int32_t pixelOffsetMode = 0);

  // A new recording with the frame 0, 0, width, height in frameUnit (2 pixel, 3 point, 4 inch,
  // 5 document, 6 millimetre, 7 = 0.01 mm) against the primary screen; a frame of 0 follows what
  // is drawn. emfType 3 EMF, 4 EMF+, 5 dual. With a file path, the file is written when the
  // recording ends. description is in the metafile's own form (application, NUL, title, NUL NUL).
  int32_t CreateMetafile(float width = 0, float height = 0, int32_t emfType = 5, int32_t frameUnit = 2,
                         const std::string& filePath = {}, const std::u16string& description = {});
  bool DisposeMetafile(int32_t hMetafile);
  // Plays a finished picture at its own size with its frame's top-left at (left, top).
  bool RenderMetafile(int32_t hMetafile, int32_t hGraphics, float left, float top);
  int32_t CreateHGraphicsFromMetafile(int32_t hMetafile);
  // The three header readers raise 0x80040000 "<name> failed" when the header cannot be read
  // (no drawing system, a 0 or stale handle, a picture still recording), leaving the out
  // arguments unchanged; otherwise they return true.
  // The bounds of what was drawn in device pixels, widths and heights of 0 or less as 1.
  bool GetMetafileMetricsDevice(int32_t hMetafile, float& left, float& top, float& width, float& height);
  // The frame in 0.01 mm.
  bool GetMetafileMetricsHM(int32_t hMetafile, float& left, float& top, float& width, float& height);
  // A GDI enhanced metafile of the picture, owned by the caller; the metafile no longer draws.
  int32_t GetHemfFromMetafile(int32_t hMetafile);
  // 0.01 mm to pixels of the recorded reference screen, in place.
  bool MetafileConvertToPixels(int32_t hMetafile, float& left, float& top, float& width, float& height);

 private:
  bool Available() const;
  std::shared_ptr<cGDIpToken> m_token;
};
