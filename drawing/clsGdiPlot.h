#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "drawing/IPlotSurface.h"
#include "drawing/cGDIpRenderer.h"

class cGDIpPenBrush;

// The drawing surface of a chart: bound to a device context (which it makes its own graphics on)
// or to a graphics the caller keeps (a metafile recording), with world units (the device is
// Width x Height of them) and user units (user (x, y) is world (x * UserScaleX + PlotLeft,
// y * UserScaleY + PlotTop)). Joined PutLine2 segments are buffered and drawn as one curve of up
// to 1000 points; the buffer is drawn before any other primitive. Text, fills, arcs and curves are
// antialiased; PutLine, PutBox and the pictures are drawn the classic way, in whole pixels.
// System colours draw in the display's colour of that index. Unbound, every primitive does nothing.
class clsGdiPlot : public IPlotSurface {
 public:
  static constexpr int32_t kLineBufferSize = 1000;

  clsGdiPlot();
  ~clsGdiPlot() override;
  clsGdiPlot(const clsGdiPlot&) = delete;
  clsGdiPlot& operator=(const clsGdiPlot&) = delete;

  bool Visible = false;
  int32_t ScaleMode = 0;

  float PenWidth() const override { return m_penWidth; }
  void SetPenWidth(float value) override { m_penWidth = value; }
  int32_t BackColor() const override { return m_backColor; }
  void SetBackColor(int32_t value) override { m_backColor = value; }
  int32_t hDC() const override { return m_hDC; }

  void ClearScreen(int16_t layer) override;
  void Refresh() override;
  void Update(int16_t layer) override;
  // A pWidth or pHeight of 0 raises Division by zero (11).
  bool InitDevice(int32_t hDC, float pWidth, float pHeight, float width, float height) override;
  bool InitGraphicDevice(int32_t hGraphics, float pWidth, float pHeight, float width, float height) override;
  void InitPlotspace(int32_t scaleMode, float scaleWidth, float scaleHeight, int32_t backColor,
                     const StdFont& font) override;
  void SetPlotspace(float left, float top, float width, float height) override;
  void MovePlotRel(float dx, float dy) override;
  void PutText(int16_t layer, float x, float y, const std::string& s, int32_t color = DefaultTextColor,
               bool bold = false, float size = 0) override;
  void GetTextExtent(float& width, float& height, const std::string& s, bool bold = false,
                     float size = 0) override;
  void PutLine2(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) override;
  void PutLine(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) override;
  void PutBox(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) override;
  void PutBoxFill(int16_t layer, float x1, float y1, float x2, float y2, int32_t color,
                  uint8_t opacity = 255) override;
  void PutCircle(int16_t layer, float x, float y, float radius, int32_t color) override;
  void PutArc(int16_t layer, float x, float y, float radius, int32_t color, float angleStart,
              float angleEnd) override;
  void PutEllipse(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) override;
  void PutPicture(int16_t layer, float x, float y, int32_t hBitmap) override;
  void PutPicturePlg(int16_t layer, float ulx, float uly, float urx, float ury, float llx, float lly,
                     int32_t hBitmap) override;
  void ReleaseDevice() override;

  // The bound graphics (0 unbound), for the owner of a layer and for tests.
  int32_t hGraphics() const { return m_hGraphics; }
  // Points waiting in the line buffer.
  int32_t BufferedPoints() const { return m_count; }

 private:
  double XW(double x) const { return x * m_userScaleX + m_plotLeft; }
  double YW(double y) const { return y * m_userScaleY + m_plotTop; }
  void ApplyTransform();
  void AddSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t color);
  void FlushPolyline();
  void SelectPen(float width, int32_t color);
  void SelectBrush(int32_t color);
  void SelectTextColor(int32_t color);
  void SelectFont(const StdFont& font);
  void SelectFontSize(float size, bool bold);
  bool TakeGdiDC();
  void SetGdiMapping();
  void SelectGdiPen(int32_t style, float width, int32_t color);
  void SelectGdiBrush(int32_t style, int32_t color);
  void GiveBackGdiDC();
  void ReleaseGraphics();
  float TextSize(float size) const;
  bool BitmapCopy(int32_t hBitmap, const std::array<double, 6>* plg, double x, double y);

  int32_t m_hDC = 0;
  std::unique_ptr<cGDIpRenderer> m_renderer;
  std::unique_ptr<cGDIpPenBrush> m_penBrush;
  int32_t m_hGraphics = 0;
  bool m_ownGraphics = false;
  int32_t m_hFontFamily = 0, m_hFont = 0, m_hFormat = 0;
  int32_t m_hPen = 0;
  float m_penMadeWidth = -1;
  int32_t m_penMadeColor = -1;
  int32_t m_hBrush = 0;
  int32_t m_brushColor = -1;
  int32_t m_textColor = 0;
  float m_fontSize = 0;
  bool m_fontBold = false;
  float m_baseFontSize = 8;
  double m_xScale = 1, m_yScale = 1, m_textScale = 1;
  std::array<GpPoint, kLineBufferSize> m_points{};
  int32_t m_count = 0;
  int32_t m_gdiPen = 0, m_gdiPenOld = 0, m_gdiBrush = 0, m_gdiBrushOld = 0;
  int32_t m_oldMapMode = 0;
  float m_width = 100, m_height = 100, m_pWidth = 100, m_pHeight = 100;
  double m_gdiScaleX = 1, m_gdiScaleY = 1;
  double m_userScaleX = 1, m_userScaleY = 1;
  double m_plotLeft = 0, m_plotTop = 0, m_plotWidth = 1000, m_plotHeight = 1000;
  int32_t m_backColor = 0;
  float m_penWidth = 0;
  int32_t m_savedPageUnit = 0;
};
