/*
 * Draws a plot onto a renderer graphics in one of two ways: through the renderer (buffered
 * polylines, text, arcs, ellipses, fills) or through a GDI device context borrowed from that
 * graphics (single lines, boxes, bitmaps). InitDevice makes and owns a graphics for a DC, while
 * InitGraphicDevice borrows a caller's graphics and restores its page unit on release.
 * InitPlotspace then sets the user scale, pens and font. AddSegment joins connected segments into
 * one point buffer. The buffer is drawn as one curve when the pen changes, the chain breaks, the
 * buffer fills, or any other drawing, refresh or re-scaling starts, so strokes stay in call order.
 * ReleaseGraphics frees every handle and both helper objects.
 */
#include "drawing/clsGdiPlot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/cGDIpPenBrush.h"
#include "drawing/modGdi.h"
#include "foundation/clsVNAColorScheme.h"
#include "platform/Error.h"
#include "platform/Numeric.h"

namespace {

// pi, used as a half turn for PutCircle's two arcs.
constexpr float kPi = 3.1415927f;
constexpr double kFullTurn = 6.28318530717958;
// Radians to degrees with the sign flipped, for the angles DrawArc takes.
constexpr double kRadToDeg = -180 / 3.14159265358979;

bool Finite(double v) { return std::isfinite(v); }
// True only when every argument is finite; one NaN or infinity among the coordinates makes the
// drawing call do nothing.
template <class... T>
bool Finite(double v, T... more) {
  return std::isfinite(v) && Finite(more...);
}

// Nearest integer, halves to even; kept inside the 32-bit range.
int32_t R(double v) {
  // NaN and infinities become 0. Finite values are clamped first, so 1e12 gives 2147483647; halves
  // round to even, so 2.5 gives 2 and 3.5 gives 4.
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(RoundHalfEven(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// The colour's RGB: a system colour is the display's colour of that index.
int32_t Rgb(int32_t color) {
  int32_t rgb = 0;
  // A high byte of 0x80 marks a system colour. If its translation fails, or for any other colour,
  // the low 24 bits are kept, so 0x00FF8040 gives 0xFF8040.
  if ((static_cast<uint32_t>(color) >> 24) == 0x80 && TranslateColor(color, rgb)) return rgb;
  return color & 0xFFFFFF;
}

// Liang-Barsky in double precision: cuts the segment to the window; false when nothing is inside.
bool Clip(double& x1, double& y1, double& x2, double& y2, double l, double t, double r, double b) {
  const double dx = x2 - x1, dy = y2 - y1;
  double t0 = 0, t1 = 1;
  // One (p, q) pair for each edge: left, right, top, bottom. p is 0 when the segment runs parallel
  // to that edge, and it is then wholly outside if q is negative.
  const double pq[4][2] = {{-dx, x1 - l}, {dx, r - x1}, {-dy, y1 - t}, {dy, b - y1}};
  for (const auto& [p, q] : pq) {
    if (p == 0) {
      if (q < 0) return false;
      continue;
    }
    const double k = q / p;
    // An entering edge raises t0 and a leaving edge lowers t1; once t0 passes t1, no part remains.
    // Example: (-10, 5) to (10, 5) in a window 0 to 20 gives t0 0.5 at the left edge, so the start
    // moves to x 0.
    if (p < 0) {
      if (k > t1) return false;
      t0 = std::max(t0, k);
    } else {
      if (k < t0) return false;
      t1 = std::min(t1, k);
    }
  }
  // The start is saved because x1 and y1 are overwritten before the end point is computed from
  // them.
  const double ox = x1, oy = y1;
  x1 = ox + t0 * dx;
  y1 = oy + t0 * dy;
  x2 = ox + t1 * dx;
  y2 = oy + t1 * dy;
  return true;
}

}  // namespace

clsGdiPlot::clsGdiPlot() = default;

clsGdiPlot::~clsGdiPlot() {
  try {
    // The borrowed DC is given back before the graphics it came from is released.
    GiveBackGdiDC();
    ReleaseGraphics();
  } catch (...) {
  }
}

void clsGdiPlot::ClearScreen(int16_t layer) {
  // Only layer 0 is cleared, by filling the plot rectangle with the background colour at full
  // opacity.
  if (layer == 0)
    PutBoxFill(layer, 0, 0, static_cast<float>(m_plotWidth), static_cast<float>(m_plotHeight), m_backColor, 255);
}

void clsGdiPlot::Refresh() { FlushPolyline(); }

void clsGdiPlot::Update(int16_t) { FlushPolyline(); }

void clsGdiPlot::ApplyTransform() {
  if (!m_hGraphics) return;
  // Reset first so repeated calls do not compound. The world scale is the inverse of the device
  // scale: width 1000 over pWidth 500 gives m_xScale 2 and a world scale of 0.5.
  m_renderer->ResetWorldTransform(m_hGraphics);
  m_renderer->SetPageUnit(m_hGraphics, 2);
  m_renderer->ScaleWorldTransform(m_hGraphics, static_cast<float>(1 / m_xScale), static_cast<float>(1 / m_yScale), 0);
  m_renderer->SetClipRect(m_hGraphics, static_cast<float>(m_plotLeft), static_cast<float>(m_plotTop),
                          static_cast<float>(m_plotWidth), static_cast<float>(m_plotHeight), 0);
}

bool clsGdiPlot::InitDevice(int32_t hDC, float pWidth, float pHeight, float width, float height) {
  if (hDC == 0) return false;
  // Handles from any earlier device are freed before the new ones are made.
  ReleaseGraphics();
  // Floats do not trap: the division error is raised as the original's arithmetic raised it.
  if (pWidth == 0 || pHeight == 0) throw Error::Runtime(RtErr::DivisionByZero, "clsGdiPlot.InitDevice");
  m_xScale = double(width) / pWidth;
  // Text is scaled with the vertical factor.
  m_yScale = m_textScale = double(height) / pHeight;
  m_pWidth = pWidth;
  m_pHeight = pHeight;
  m_width = width;
  m_height = height;
  m_renderer = std::make_unique<cGDIpRenderer>();
  m_penBrush = std::make_unique<cGDIpPenBrush>();
  m_renderer->AttachTokenClass(ProgramGdipToken());
  m_penBrush->AttachTokenClass(ProgramGdipToken());
  m_hGraphics = m_renderer->CreateHGraphicsFromHDC(hDC);
  // Marks the graphics as made here, so ReleaseGraphics destroys it instead of restoring it.
  m_ownGraphics = true;
  m_renderer->SetHGraphicsQuality(m_hGraphics, 7, 4, 2, 2);
  SetPlotspace(0, 0, width, height);
  ApplyTransform();
  return true;
}

bool clsGdiPlot::InitGraphicDevice(int32_t hGraphics, float pWidth, float pHeight, float width, float height) {
  if (hGraphics == 0) return false;
  ReleaseGraphics();
  // Unlike InitDevice, zero sizes become 1 here instead of raising an error.
  if (pWidth == 0) pWidth = 1;
  if (pHeight == 0) pHeight = 1;
  if (width == 0) width = 1;
  if (height == 0) height = 1;
  m_xScale = double(width) / pWidth;
  m_yScale = m_textScale = double(height) / pHeight;
  m_pWidth = pWidth;
  m_pHeight = pHeight;
  m_width = width;
  m_height = height;
  m_userScaleX = m_userScaleY = 1;
  m_renderer = std::make_unique<cGDIpRenderer>();
  m_penBrush = std::make_unique<cGDIpPenBrush>();
  m_renderer->AttachTokenClass(ProgramGdipToken());
  m_penBrush->AttachTokenClass(ProgramGdipToken());
  m_hGraphics = hGraphics;
  m_ownGraphics = false;
  // The caller's page unit is saved because ApplyTransform changes it, and ReleaseGraphics puts it
  // back.
  m_savedPageUnit = m_renderer->GetPageUnit(hGraphics);
  m_renderer->SetHGraphicsQuality(m_hGraphics, 7, 4, 2, 2);
  SetPlotspace(0, 0, width, height);
  ApplyTransform();
  return true;
}

void clsGdiPlot::InitPlotspace(int32_t scaleMode, float scaleWidth, float scaleHeight, int32_t backColor,
                               const StdFont& font) {
  if (!m_hGraphics) return;
  // Buffered points are drawn before the scale changes, since they are converted only when
  // flushed.
  FlushPolyline();
  m_backColor = backColor;
  ScaleMode = scaleMode;
  // A scale size of 0 means the plot's own size, giving a user scale of 1; plot width 800 with
  // scaleWidth 200 gives m_userScaleX 4.
  const double sw = scaleWidth == 0 ? m_plotWidth : scaleWidth;
  const double sh = scaleHeight == 0 ? m_plotHeight : scaleHeight;
  m_userScaleX = m_plotWidth / sw;
  m_userScaleY = m_plotHeight / sh;
  SelectPen(m_penWidth, 0xFFFFFF);
  SelectBrush(0xFFFFFF);
  SelectFont(font);
}

void clsGdiPlot::SetPlotspace(float left, float top, float width, float height) {
  if (!m_hGraphics) return;
  FlushPolyline();
  // A zero size becomes 1, which keeps later divisions by the plot size finite.
  if (width == 0) width = 1;
  if (height == 0) height = 1;
  m_plotLeft = left;
  m_plotTop = top;
  m_plotWidth = width;
  m_plotHeight = height;
  m_renderer->SetClipRect(m_hGraphics, left, top, width, height, 0);
}

void clsGdiPlot::MovePlotRel(float dx, float dy) {
  SetPlotspace(static_cast<float>(m_plotLeft + dx), static_cast<float>(m_plotTop + dy),
               static_cast<float>(m_plotWidth), static_cast<float>(m_plotHeight));
}

float clsGdiPlot::TextSize(float size) const {
  const float s = size > 0 ? size : m_baseFontSize;
  // A size of 0 or less falls back to the base font size, and anything under 5 is raised to 5, so
  // 3 gives 5.
  return s < 5 ? 5 : s;
}

void clsGdiPlot::PutText(int16_t, float x, float y, const std::string& s, int32_t color, bool bold, float size) {
  if (s.empty() || !m_hGraphics || !Finite(x, y)) return;
  // Pending lines are drawn first so they end up beneath the text.
  FlushPolyline();
  ApplyTransform();
  // The text colour is applied through the brush that DrawString paints with.
  SelectTextColor(color);
  SelectFontSize(TextSize(size), bold);
  if (!m_hFont) return;
  // An exception from DrawString is swallowed, so one failed label does not stop the plot.
  try {
    m_renderer->DrawString(m_hGraphics, m_hFont, m_hBrush, s, static_cast<float>(XW(x)),
                           static_cast<float>(YW(y) + m_yScale), 0, 0, 0);
  } catch (...) {
  }
}

void clsGdiPlot::GetTextExtent(float& width, float& height, const std::string& s, bool bold, float size) {
  if (s.empty() || !m_hGraphics) return;
  ApplyTransform();
  SelectFontSize(TextSize(size), bold);
  if (!m_hFont) return;
  // width and height are left untouched when the string is empty, there is no graphics, or no font
  // can be made.
  width = 0;
  height = 0;
  size_t start = 0;
  // Lines are split at '\r': the widest line gives the width and the heights are summed, so
  // "ab\rcd" is measured as two lines. A line whose measurement fails adds nothing.
  while (true) {
    const size_t cr = s.find('\r', start);
    const std::string piece = s.substr(start, cr == std::string::npos ? std::string::npos : cr - start);
    float w = 0, h = 0;
    if (m_renderer->MeasureString(m_hGraphics, m_hFont, 0, piece, w, h)) {
      width = std::max(width, w);
      height += h;
    }
    if (cr == std::string::npos) break;
    start = cr + 1;
  }
}

void clsGdiPlot::PutLine2(int16_t, float x1, float y1, float x2, float y2, int32_t color) {
  if (!Finite(x1, y1, x2, y2)) return;
  double ax = x1, ay = y1, bx = x2, by = y2;
  // A segment far outside the plot (a deep zoom) is cut in double precision before it is rounded.
  const double ux0 = -m_plotWidth / m_userScaleX, ux1 = 2 * m_plotWidth / m_userScaleX;
  const double uy0 = -m_plotHeight / m_userScaleY, uy1 = 2 * m_plotHeight / m_userScaleY;
  const double l = std::min(ux0, ux1), r = std::max(ux0, ux1), t = std::min(uy0, uy1), b = std::max(uy0, uy1);
  const bool inside = std::max(ax, bx) <= r && std::min(ax, bx) >= l && std::max(ay, by) <= b && std::min(ay, by) >= t;
  // A window that is not finite, as with a user scale of 0, skips the cut, and the segment is
  // rounded as it is.
  if (!inside && Finite(l, r, t, b) && !Clip(ax, ay, bx, by, l, t, r, b)) return;
  AddSegment(R(ax), R(ay), R(bx), R(by), color);
}

void clsGdiPlot::AddSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t color) {
  if (!m_hGraphics) return;
  // The buffer is flushed before the pen is rebuilt, so earlier points keep their own colour and
  // width.
  if (m_penWidth != m_penMadeWidth || Rgb(color) != m_penMadeColor) {
    FlushPolyline();
    SelectPen(m_penWidth, color);
  }
  if (m_count == 0) {
    m_points[0] = {x1, y1};
    m_points[1] = {x2, y2};
    m_count = 2;
    return;
  }
  // A segment that starts where the last one ended only adds its end point: (0,0)-(1,1) then
  // (1,1)-(2,0) make three points. Any gap flushes and starts a new chain.
  const GpPoint& last = m_points[static_cast<size_t>(m_count - 1)];
  if (last.X != x1 || last.Y != y1) {
    FlushPolyline();
    m_points[0] = {x1, y1};
    m_count = 1;
  }
  m_points[static_cast<size_t>(m_count++)] = {x2, y2};
  // A full buffer is drawn at once, so the next segment starts a new chain.
  if (m_count == kLineBufferSize) FlushPolyline();
}

void clsGdiPlot::FlushPolyline() {
  if (m_count == 0 || !m_hGraphics) return;
  ApplyTransform();
  // The points are converted through XW and YW and rounded in place, so the buffer holds device
  // values only until the count is reset below.
  for (int32_t i = 0; i < m_count; ++i) {
    GpPoint& p = m_points[static_cast<size_t>(i)];
    p = {R(XW(p.X)), R(YW(p.Y))};
  }
  m_renderer->SetSmoothingMode(m_hGraphics, 4);
  m_penBrush->SetPenLineJoin(m_hPen, 2);
  m_renderer->DrawCurveI(m_hGraphics, m_hPen, m_points.data(), m_count);
  m_renderer->SetSmoothingMode(m_hGraphics, 4);
  m_count = 0;
}

void clsGdiPlot::SelectPen(float width, int32_t color) {
  if (!m_penBrush) return;
  if (m_hPen) m_penBrush->DestroyPen(m_hPen);
  const int32_t rgb = Rgb(color);
  m_hPen = m_penBrush->CreatePen(m_penBrush->RGBtoARGB(static_cast<uint32_t>(rgb), 255), width, 0, 2);
  // Width and colour are recorded so AddSegment, PutArc and PutEllipse can tell when the pen must
  // be rebuilt.
  m_penMadeWidth = width;
  m_penMadeColor = rgb;
}

void clsGdiPlot::SelectBrush(int32_t color) {
  if (!m_penBrush) return;
  if (m_hBrush) m_penBrush->DestroyBrush(m_hBrush);
  const int32_t rgb = Rgb(color);
  m_hBrush = m_penBrush->CreateSolidBrush(m_penBrush->RGBtoARGB(static_cast<uint32_t>(rgb), 255));
  m_brushColor = rgb;
}

void clsGdiPlot::SelectTextColor(int32_t color) {
  SelectBrush(color);
  m_textColor = Rgb(color);
}

void clsGdiPlot::SelectFont(const StdFont& font) {
  if (!m_renderer) return;
  if (m_hFont) m_renderer->DeleteFont(m_hFont);
  if (m_hFontFamily) m_renderer->DeleteFontFamily(m_hFontFamily);
  m_hFont = 0;
  // The family name is passed with a trailing NUL.
  m_hFontFamily = m_renderer->CreateFontFamilyFromName(font.Name + std::string(1, '\0'));
  // Style bits: bold 1, italic 2, underline 4, strikethrough 8.
  const int32_t style = (font.Bold ? 1 : 0) + (font.Italic ? 2 : 0) + (font.Underline ? 4 : 0) +
                        (font.Strikethrough ? 8 : 0);
  // The em size is points times the text scale times the vertical DPI over 72; for example, 10 pt,
  // scale 2 and 96 DPI give about 26.7.
  const double em = font.Size * m_textScale * m_renderer->GetDpiY(m_hGraphics) / 72;
  m_hFont = m_renderer->CreateFont(m_hFontFamily, static_cast<float>(em), style, 2);
  if (m_hFont) {
    // The base size used by TextSize changes only when the font was made.
    m_baseFontSize = m_fontSize = font.Size;
    m_fontBold = font.Bold;
  }
}

void clsGdiPlot::SelectFontSize(float size, bool bold) {
  if (!m_hFontFamily || !m_renderer) return;
  if (m_hFont) m_renderer->DeleteFont(m_hFont);
  // The size and bold state read 1 and false until the new font exists, so a failed creation is
  // visible in them.
  m_fontSize = 1;
  m_fontBold = false;
  const double em = size * m_textScale * m_renderer->GetDpiY(m_hGraphics) / 72;
  m_hFont = m_renderer->CreateFont(m_hFontFamily, static_cast<float>(em), bold ? 1 : 0, 2);
  if (m_hFont) {
    m_fontSize = size;
    m_fontBold = bold;
  }
}

bool clsGdiPlot::TakeGdiDC() {
  if (!m_hGraphics) return false;
  // A DC already taken is reused as it is.
  if (m_hDC) return true;
  m_hDC = m_renderer->CreateHDCFromHGraphics(m_hGraphics);
  if (!m_hDC) return false;
  gdi::SetBkMode(m_hDC, gdi::TRANSPARENT);
  // A null brush makes Rectangle draw outlines only, and the transparent mode keeps line gaps from
  // being filled.
  SelectGdiBrush(gdi::BS_NULL, 0);
  SetGdiMapping();
  return true;
}

void clsGdiPlot::SetGdiMapping() {
  // Maps pWidth x pHeight device units onto width x height logical units. DPtoLP of the far corner
  // then gives logical units per device unit: pWidth 500 and width 1000 give m_gdiScaleX 2.
  m_oldMapMode = gdi::SetMapMode(m_hDC, gdi::MM_ANISOTROPIC);
  gdi::SetViewportExtEx(m_hDC, R(m_pWidth), R(m_pHeight));
  gdi::SetWindowExtEx(m_hDC, R(m_width), R(m_height));
  QPoint corner(R(m_pWidth), R(m_pHeight));
  gdi::DPtoLP(m_hDC, &corner, 1);
  m_gdiScaleX = corner.x() / double(m_pWidth);
  m_gdiScaleY = corner.y() / double(m_pHeight);
  if (m_gdiScaleX == 0 || m_gdiScaleY == 0) return;
  // The clip region is made in device units by dividing the plot rectangle by the scale. It can be
  // deleted right after selection because the DC keeps its own copy.
  const int32_t rgn = gdi::CreateRectRgn(R(m_plotLeft / m_gdiScaleX), R(m_plotTop / m_gdiScaleY),
                                         R((m_plotLeft + m_plotWidth) / m_gdiScaleX),
                                         R((m_plotTop + m_plotHeight) / m_gdiScaleY));
  gdi::SelectClipRgn(m_hDC, rgn);
  gdi::DeleteObject(rgn);
}

void clsGdiPlot::SelectGdiPen(int32_t style, float width, int32_t color) {
  if (m_gdiPen) {
    // The DC's earlier pen is put back before the old pen is deleted, since a pen must not be
    // deleted while it is selected.
    gdi::SelectObject(m_hDC, m_gdiPenOld);
    gdi::DeleteObject(m_gdiPen);
    m_gdiPen = 0;
  }
  // The pen width is turned into logical units with m_gdiScaleX.
  m_gdiPen = gdi::CreatePen(style, R(width * m_gdiScaleX), Rgb(color));
  m_gdiPenOld = gdi::SelectObject(m_hDC, m_gdiPen);
}

void clsGdiPlot::SelectGdiBrush(int32_t style, int32_t color) {
  if (m_gdiBrush) {
    gdi::SelectObject(m_hDC, m_gdiBrushOld);
    gdi::DeleteObject(m_gdiBrush);
    m_gdiBrush = 0;
  }
  m_gdiBrush = gdi::CreateBrushIndirect(style, Rgb(color));
  m_gdiBrushOld = gdi::SelectObject(m_hDC, m_gdiBrush);
}

void clsGdiPlot::GiveBackGdiDC() {
  if (!m_hDC) return;
  if (m_gdiPen) {
    gdi::SelectObject(m_hDC, m_gdiPenOld);
    gdi::DeleteObject(m_gdiPen);
    m_gdiPen = 0;
  }
  if (m_gdiBrush) {
    gdi::SelectObject(m_hDC, m_gdiBrushOld);
    gdi::DeleteObject(m_gdiBrush);
    m_gdiBrush = 0;
  }
  // The DC is returned in its original state: earlier objects, map mode and no clip, and then it
  // is released to the graphics.
  if (m_oldMapMode) gdi::SetMapMode(m_hDC, m_oldMapMode);
  gdi::SelectClipRgn(m_hDC, 0);
  if (m_renderer) m_renderer->ReleaseHDC(m_hGraphics, m_hDC);
  m_hDC = 0;
}

void clsGdiPlot::PutLine(int16_t, float x1, float y1, float x2, float y2, int32_t color) {
  if (!m_hGraphics || !Finite(x1, y1, x2, y2)) return;
  FlushPolyline();
  // Each call takes a DC and gives it back, so renderer drawing can follow directly.
  if (!TakeGdiDC()) return;
  SelectGdiPen(gdi::PS_SOLID, m_penWidth, color);
  gdi::MoveToEx(m_hDC, R(XW(x1)), R(YW(y1)));
  gdi::LineTo(m_hDC, R(XW(x2)), R(YW(y2)));
  GiveBackGdiDC();
}

void clsGdiPlot::PutBox(int16_t, float x1, float y1, float x2, float y2, int32_t color) {
  if (!m_hGraphics || !Finite(x1, y1, x2, y2)) return;
  FlushPolyline();
  if (!TakeGdiDC()) return;
  SelectGdiPen(gdi::PS_SOLID, m_penWidth, color);
  gdi::Rectangle(m_hDC, R(XW(x1)), R(YW(y1)), R(XW(x2)), R(YW(y2)));
  GiveBackGdiDC();
}

bool clsGdiPlot::BitmapCopy(int32_t hBitmap, const std::array<double, 6>* plg, double x, double y) {
  FlushPolyline();
  if (!TakeGdiDC()) return false;
  int32_t w = 0, h = 0;
  // If the bitmap's size cannot be read, the DC is given back before returning false.
  if (!gdi::GetBitmapSize(hBitmap, w, h)) {
    GiveBackGdiDC();
    return false;
  }
  const int32_t mem = gdi::CreateCompatibleDC(m_hDC);
  const int32_t old = gdi::SelectObject(mem, hBitmap);
  if (plg) {
    // Three corners (upper-left, upper-right, lower-left) map the bitmap onto a parallelogram.
    const QPoint corners[3] = {{R((*plg)[0]), R((*plg)[1])}, {R((*plg)[2]), R((*plg)[3])}, {R((*plg)[4]), R((*plg)[5])}};
    gdi::PlgBlt(m_hDC, corners, mem, 0, 0, w, h);
  } else {
    QPoint size(w, h);
    // The bitmap's pixel size is converted to logical units, so it is copied at its own device
    // size.
    gdi::DPtoLP(m_hDC, &size, 1);
    gdi::StretchBlt(m_hDC, R(x), R(y), size.x(), size.y(), mem, 0, 0, w, h, gdi::SRCCOPY);
  }
  gdi::SelectObject(mem, old);
  gdi::DeleteDC(mem);
  GiveBackGdiDC();
  return true;
}

void clsGdiPlot::PutPicture(int16_t, float x, float y, int32_t hBitmap) {
  if (!m_hGraphics || !Finite(x, y)) return;
  BitmapCopy(hBitmap, nullptr, x, y);
}

void clsGdiPlot::PutPicturePlg(int16_t, float ulx, float uly, float urx, float ury, float llx, float lly,
                               int32_t hBitmap) {
  if (!m_hGraphics || !Finite(ulx, uly, urx, ury, llx, lly)) return;
  const std::array<double, 6> corners{ulx, uly, urx, ury, llx, lly};
  BitmapCopy(hBitmap, &corners, 0, 0);
}

void clsGdiPlot::PutBoxFill(int16_t, float x1, float y1, float x2, float y2, int32_t color, uint8_t opacity) {
  if (!m_hGraphics || !Finite(x1, y1, x2, y2)) return;
  FlushPolyline();
  ApplyTransform();
  const uint32_t fill = m_penBrush->RGBtoARGB(static_cast<uint32_t>(Rgb(color)), opacity);
  // Width and height come from the corner differences times the user scale, and the fill's alpha
  // is the given opacity.
  m_renderer->DrawRectangle(m_hGraphics, R(XW(x1)), R(YW(y1)), R((double(x2) - x1) * m_userScaleX),
                            R((double(y2) - y1) * m_userScaleY), 0, fill, 0);
}

void clsGdiPlot::PutCircle(int16_t layer, float x, float y, float radius, int32_t color) {
  // Two half arcs: 0 to pi, then pi to 0, which PutArc carries through a full turn.
  PutArc(layer, x, y, radius, color, 0, kPi);
  PutArc(layer, x, y, radius, color, kPi, 0);
}

void clsGdiPlot::PutArc(int16_t, float x, float y, float radius, int32_t color, float angleStart, float angleEnd) {
  if (!m_hGraphics || !Finite(x, y, radius, angleStart, angleEnd)) return;
  ApplyTransform();
  FlushPolyline();
  if (m_penWidth != m_penMadeWidth || Rgb(color) != m_penMadeColor) SelectPen(m_penWidth, color);
  const double cx = XW(x), cy = YW(y);
  const double rx = radius * m_userScaleX, ry = radius * m_userScaleY;
  double end = angleEnd;
  // An end before the start is moved a full turn on. For 0 to pi the arc runs from 0 to -180
  // degrees; for pi to 0 it runs from -180 to -360, a sweep of -180 each time.
  if (angleEnd < angleStart) end += kFullTurn;
  const double start = angleStart * kRadToDeg;
  const double stop = end * kRadToDeg;
  m_renderer->DrawArc(m_hGraphics, R(cx - rx), R(cy - ry), R(2 * rx), R(2 * ry), static_cast<float>(start),
                      static_cast<float>(stop - start), m_hPen);
}

void clsGdiPlot::PutEllipse(int16_t, float x1, float y1, float x2, float y2, int32_t color) {
  if (!m_hGraphics || !Finite(x1, y1, x2, y2)) return;
  ApplyTransform();
  FlushPolyline();
  if (m_penWidth != m_penMadeWidth || Rgb(color) != m_penMadeColor) SelectPen(m_penWidth, color);
  const double ax = XW(x1), ay = YW(y1), bx = XW(x2), by = YW(y2);
  // The two corners give the bounding box's position and size.
  m_renderer->DrawEllipse(m_hGraphics, R(ax), R(ay), R(bx - ax), R(by - ay), m_hPen);
}

void clsGdiPlot::ReleaseDevice() {
  // Order matters: pending lines are drawn, the DC is given back, and only then is the graphics
  // released.
  FlushPolyline();
  GiveBackGdiDC();
  ReleaseGraphics();
}

void clsGdiPlot::ReleaseGraphics() {
  if (m_renderer) {
    try {
      if (m_hFormat) m_renderer->DeleteStringFormat(m_hFormat);
      if (m_hFont) m_renderer->DeleteFont(m_hFont);
      if (m_hFontFamily) m_renderer->DeleteFontFamily(m_hFontFamily);
      if (m_penBrush) {
        if (m_hPen) m_penBrush->DestroyPen(m_hPen);
        if (m_hBrush) m_penBrush->DestroyBrush(m_hBrush);
      }
      if (m_hGraphics) {
        if (m_ownGraphics) {
          m_renderer->DestroyHGraphics(m_hGraphics);
        } else {
          // A borrowed graphics is left as it was found: original page unit and no world
          // transform.
          m_renderer->SetPageUnit(m_hGraphics, m_savedPageUnit);
          m_renderer->ResetWorldTransform(m_hGraphics);
        }
      }
    } catch (...) {
    }
  }
  m_hFormat = m_hFont = m_hFontFamily = m_hPen = m_hBrush = 0;
  // -1 matches no real pen, so the next line rebuilds the pen.
  m_penMadeWidth = -1;
  m_penMadeColor = -1;
  m_hGraphics = 0;
  m_ownGraphics = false;
  m_penBrush.reset();
  m_renderer.reset();
}
