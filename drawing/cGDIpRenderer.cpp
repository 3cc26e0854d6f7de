/*
 * Draws through graphics handles. Each drawing member resolves its graphics, pen, brush or font by
 * handle, takes a painter from BeginDraw and paints, while setters update the graphics' stored
 * transform, page, clip and quality state. Lines and splines are clipped to the visible window in
 * double precision and stroked as separate segments. Other shapes go through FillAndOutline, which
 * fills first and strokes second. A metafile is recorded into once through a graphics and written
 * to its file when that graphics is destroyed; only then can it be replayed, measured or handed
 * out as an enhanced metafile.
 */
#include "drawing/cGDIpRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QFontMetricsF>
#include <QPainterPath>

#include "drawing/EmfWriter.h"
#include "drawing/GdipHandles.h"
#include "drawing/IGdipImage.h"
#include "drawing/RecordingDevice.h"
#include "drawing/modGdi.h"
#include "platform/Error.h"

using namespace gdip;

namespace {

bool Finite(double v) { return std::isfinite(v); }
bool FinitePoint(const QPointF& p) { return Finite(p.x()) && Finite(p.y()); }

QString TextOf(const std::string& s) {
  // The text ends at its first null character.
  const size_t end = s.find('\0');
  return QString::fromStdString(end == std::string::npos ? s : s.substr(0, end));
}

QRectF RectOf(double x, double y, double w, double h) { return QRectF(x, y, w, h); }

// Fills with the brush (or a solid colour when no brush is given), then outlines with the pen;
// the result is that of the last drawing made, false when none was.
template <class Shape>
bool FillAndOutline(Graphics& g, int32_t penHandle, uint32_t fillArgb, int32_t brushHandle, Shape shape) {
  // Without a painter nothing can be drawn, and the call fails before any state is touched.
  QPainter* p = BeginDraw(g);
  if (!p) return false;
  bool result = false, drew = false;
  // A fill colour of 0, transparent black, counts as no fill when no brush is given either.
  if (brushHandle != 0 || fillArgb != 0) {
    drew = true;
    const Brush* b = brushHandle != 0 ? BrushOf(brushHandle) : nullptr;
    // A brush handle that does not resolve fails the fill part; the outline is still tried, and
    // its outcome replaces this one.
    result = brushHandle == 0 || b;
    if (result) {
      p->setPen(Qt::NoPen);
      p->setBrush(b ? b->brush : QBrush(FromArgb(fillArgb)));
      shape(p);
    }
  }
  if (penHandle != 0) {
    drew = true;
    const Pen* pen = PenOf(penHandle);
    result = pen != nullptr;
    if (pen) {
      p->setPen(pen->ToQPen());
      // The pen is set and the fill brush cleared, so the same shape callback strokes without
      // filling a second time.
      p->setBrush(Qt::NoBrush);
      shape(p);
    }
  }
  // When neither a fill nor a pen is given, drew stays false and the call fails.
  return drew && result;
}

// The rectangle of world coordinates that can reach the device, widened by margin device pixels;
// lines are cut to it in double precision before the painter sees them.
bool WorldWindow(QPainter* p, double margin, QRectF& window) {
  bool invertible = false;
  // Inverting the painter's transform maps the device rectangle back into world coordinates; a
  // singular transform or a painter without a device leaves no window.
  const QTransform inv = p->transform().inverted(&invertible);
  if (!invertible || !p->device()) return false;
  // A 200 x 100 device with margin 5 gives the device rectangle (-5, -5, 210, 110) before mapping.
  const QRectF dev(-margin, -margin, p->device()->width() + 2 * margin, p->device()->height() + 2 * margin);
  window = inv.mapRect(dev);
  return true;
}

// Liang-Barsky: cuts the segment to the window; false when nothing of it is inside.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& w) {
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  double t0 = 0, t1 = 1;
  // Each row is one window edge: the point a + t(b - a) is inside that edge when p t <= q.
  // Entering edges (p < 0) raise t0, leaving edges (p > 0) lower t1, and once t0 passes t1 no part
  // of the segment is inside.
  const double pq[4][2] = {{-dx, a.x() - w.left()}, {dx, w.right() - a.x()},
                           {-dy, a.y() - w.top()}, {dy, w.bottom() - a.y()}};
  for (const auto& [pv, qv] : pq) {
    // Parallel to this edge: wholly outside when q < 0, otherwise this edge sets no limit.
    if (pv == 0) {
      if (qv < 0) return false;
      continue;
    }
    const double r = qv / pv;
    if (pv < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
  }
  // Both new points are computed from the saved start, because a is overwritten first. Example:
  // (-10, 5) to (10, 5) against a window spanning x 0 to 20 gives t0 0.5, so a becomes (0, 5) and
  // b stays (10, 5).
  const QPointF a0 = a;
  a = QPointF(a0.x() + t0 * dx, a0.y() + t0 * dy);
  b = QPointF(a0.x() + t1 * dx, a0.y() + t1 * dy);
  return true;
}

// Cubic Bezier control points of the cardinal spline through pts (GDI+'s form: each tangent is
// tension / 3 of the chord between the neighbours).
void CardinalControls(const std::vector<QPointF>& pts, size_t i, double tension, QPointF& c1, QPointF& c2) {
  // At the first and the last segment the missing neighbour is the end point itself, so the
  // tangent there uses a one-sided chord.
  const QPointF& p0 = pts[i == 0 ? 0 : i - 1];
  const QPointF& p1 = pts[i];
  const QPointF& p2 = pts[i + 1];
  const QPointF& p3 = pts[std::min(i + 2, pts.size() - 1)];
  c1 = p1 + (p2 - p0) * (tension / 3);
  c2 = p2 - (p3 - p1) * (tension / 3);
}

double DistanceToChord(const QPointF& q, const QPointF& a, const QPointF& b) {
  const QPointF d = b - a;
  // sqrt rather than hypot: this runs for every point of every trace.
  const double len = std::sqrt(d.x() * d.x() + d.y() * d.y());
  // Coinciding end points give no chord direction, so the plain distance to a is returned.
  if (len == 0) return std::sqrt((q.x() - a.x()) * (q.x() - a.x()) + (q.y() - a.y()) * (q.y() - a.y()));
  // The cross product of the chord and the vector from a to q, divided by the chord length, is the
  // perpendicular distance.
  return std::abs(d.x() * (q.y() - a.y()) - d.y() * (q.x() - a.x())) / len;
}

// Strokes the spline through pts as straight pieces: each Bezier is one segment where it keeps
// within a third of a device pixel of its chord, else a few. Drawn as separate segments, which
// the raster engine strokes far faster than one joined polyline.
bool StrokeSpline(QPainter* p, const Pen& pen, const std::vector<QPointF>& pts, double tension) {
  QPen qpen = pen.ToQPen();
  QRectF window;
  // The window is widened by the pen width plus 4 device pixels, so clipped ends and caps lie
  // outside what is seen. A transform that cannot be inverted fails the whole stroke.
  if (!WorldWindow(p, qpen.widthF() + 4, window)) return false;
  // The square root of the absolute determinant is the transform's mean linear scale, turning
  // world distances into device pixels.
  const double scale = std::sqrt(std::abs(p->transform().determinant()));
  std::vector<QLineF> lines;
  lines.reserve(pts.size());
  auto add = [&](QPointF a, QPointF b) {
    // A non-finite point drops only the segments that touch it; the rest of the stroke is still
    // drawn.
    if (!FinitePoint(a) || !FinitePoint(b)) return;
    if (ClipSegment(a, b, window)) lines.emplace_back(a, b);
  };
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const QPointF& a = pts[i];
    const QPointF& b = pts[i + 1];
    // Tension 0, or a single segment, needs no curve: the chord is the stroke.
    if (tension == 0 || pts.size() == 2) {
      add(a, b);
      continue;
    }
    QPointF c1, c2;
    CardinalControls(pts, i, tension, c1, c2);
    // A cubic Bezier never strays from its chord by more than three quarters of its farthest
    // control point's distance, so dev bounds the curve's deviation in device pixels.
    const double dev = std::max(DistanceToChord(c1, a, b), DistanceToChord(c2, a, b)) * 0.75 * scale;
    if (!(dev > 0.33)) {
      add(a, b);
      continue;
    }
    // The error of n straight pieces falls roughly as 1 / n squared, hence the square root. dev 3
    // gives sqrt(9.09), about 3.02, which rounds up to 4, plus 1 makes 5 pieces; never more than
    // 32.
    const int n = std::min(32, static_cast<int>(std::ceil(std::sqrt(dev / 0.33))) + 1);
    QPointF prev = a;
    for (int k = 1; k <= n; ++k) {
      const double t = double(k) / n, u = 1 - t;
      // The Bernstein form of the cubic at t; k = n lands exactly on b.
      const QPointF q = a * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + b * (t * t * t);
      add(prev, q);
      prev = q;
    }
  }
  // A stroke that is clipped away entirely still counts as success.
  if (lines.empty()) return true;
  p->setPen(qpen);
  p->setBrush(Qt::NoBrush);
  p->drawLines(lines.data(), static_cast<int>(lines.size()));
  return true;
}

QPainterPath SplinePath(const std::vector<QPointF>& pts, double tension) {
  // pts must hold at least one point. Each segment becomes one exact cubic with the cardinal
  // control points, which Qt flattens itself.
  QPainterPath path(pts[0]);
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    QPointF c1, c2;
    CardinalControls(pts, i, tension, c1, c2);
    path.cubicTo(c1, c2, pts[i + 1]);
  }
  return path;
}

// The picture's device-pixel header bounds: whole pixels, inclusive.
void HeaderBounds(const RecordingDevice& r, int& l, int& t, int& rt, int& b) {
  const QRectF d = r.DrawnBounds();
  // When nothing was recorded, the bounds become 0, 0 to -1, -1, so widths and heights taken from
  // them are negative.
  if (d.isNull() && d.width() <= 0) {
    l = t = 0;
    rt = b = -1;
    return;
  }
  // Rounded outward, then right and bottom are reduced by one for inclusive edges: (0.5, 1.2) to
  // (10.3, 20) gives l 0, t 1, rt 10, b 19.
  l = static_cast<int>(std::floor(d.left()));
  t = static_cast<int>(std::floor(d.top()));
  rt = static_cast<int>(std::ceil(d.right())) - 1;
  b = static_cast<int>(std::ceil(d.bottom())) - 1;
}

// Pixels of the device per unit of a font's size.
double FontUnitPixels(const Graphics& g, int32_t unit) {
  const QPaintDevice* d = g.target.Device();
  // 96 dpi is used when the target has no device.
  const double dpi = d ? d->logicalDpiY() : 96.0;
  // Unit 0 follows the page factor; units 3 to 6 divide the device dpi by 72, 1, 300 and 25.4; any
  // other unit counts one pixel. Unit 3 at 96 dpi gives 96 / 72, about 1.33 pixels per unit.
  switch (unit) {
    case 0: return g.PageFactorY();
    case 3: return dpi / 72;
    case 4: return dpi;
    case 5: return dpi / 300;
    case 6: return dpi / 25.4;
    default: return 1;
  }
}

QFont FontFor(const Graphics& g, const Font& f) {
  // The font's size in world units: the world transform then scales text like everything else.
  return f.ToQFont(g.target.Device(), FontUnitPixels(g, f.unit) / g.PageFactorY());
}

int TextFlags(int32_t hFormat, bool bounded) {
  int flags = Qt::AlignLeft | Qt::AlignTop;
  const StringFormat* sf = Get<StringFormat>(hFormat, Kind::StringFormat);
  // Format attribute 0x1000 turns wrapping off even inside a box.
  const bool noWrap = sf && (sf->attributes & 0x1000);
  if (bounded && !noWrap) flags |= Qt::TextWordWrap;
  // Unbounded text is never clipped, and neither is text whose format has attribute 0x4000.
  if (!bounded || (sf && (sf->attributes & 0x4000))) flags |= Qt::TextDontClip;
  return flags;
}

Error HeaderError(const char* name) {
  // The error carries the member's name both in its source and in its message.
  return Error(ObjectErrorBase, std::string("cGDIpRenderer.") + name, std::string(name) + " failed");
}

}  // namespace

bool cGDIpRenderer::Available() const { return m_token && m_token->Token() != 0; }

void cGDIpRenderer::AttachTokenClass(const std::shared_ptr<cGDIpToken>& tokenClass) {
  // Called on every attach attempt, before any check.
  ProgramGdipToken();
  // Only the first token whose Token is not 0 is kept.
  if (m_token || !tokenClass || tokenClass->Token() == 0) return;
  m_token = tokenClass;
}

int32_t cGDIpRenderer::CreateGraphicsFromImageClass(const std::shared_ptr<IGdipImage>& imageClass) {
  if (!imageClass || imageClass->Handle() == 0) return 0;
  Bitmap* b = BitmapOf(imageClass->Handle());
  if (!b || !b->image) return 0;
  auto g = std::make_unique<Graphics>();
  g->target.image = b->image;
  // A graphics that gets no painter is never added, so no handle is returned for it.
  if (!AcquirePainter(g->target)) return 0;
  return Add(std::move(g));
}

int32_t cGDIpRenderer::CreateHGraphicsFromHDC(int32_t hDC) {
  if (!Available() || hDC == 0) return 0;
  Dc* dc = DcOf(hDC);
  if (!dc || !dc->target) return 0;
  auto g = std::make_unique<Graphics>();
  g->target = dc->target;
  if (!AcquirePainter(g->target)) return 0;
  return Add(std::move(g));
}

int32_t cGDIpRenderer::CreateHGraphicsFromHWND(int32_t) { return 0; }

int32_t cGDIpRenderer::CreateHDCFromHGraphics(int32_t hGraphics) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  // One device context per graphics at a time; dcTaken holds its handle until ReleaseHDC.
  if (!g || g->dcTaken) return 0;
  auto dc = std::make_unique<Dc>();
  dc->target = g->target;
  dc->fromGraphics = hGraphics;
  // The new context starts with the stock black pen and white brush selected.
  dc->pen = gdi::GetStockObject(gdi::BLACK_PEN);
  dc->brush = gdi::GetStockObject(gdi::WHITE_BRUSH);
  g->dcTaken = Add(std::move(dc));
  return g->dcTaken;
}

int32_t cGDIpRenderer::ReleaseHDC(int32_t hGraphics, int32_t hDC) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  // Only the handle this graphics gave out can be released; any other returns 0.
  if (!g || hDC == 0 || g->dcTaken != hDC) return 0;
  Remove(hDC, Kind::Dc);
  g->dcTaken = 0;
  g->Changed();
  return 1;
}

bool cGDIpRenderer::DestroyHGraphics(int32_t hGraphics) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  if (!g) return false;
  // A context that is still taken is removed together with its graphics.
  if (g->dcTaken) Remove(g->dcTaken, Kind::Dc);
  // The target is copied because Remove deletes the graphics that holds it.
  const Target target = g->target;
  Remove(hGraphics, Kind::Graphics);
  // The painter is released before the write test, so a recording that this graphics was drawing
  // into can already report itself complete.
  ReleasePainter(target);
  // A metafile recorded into a file is written once its recording is complete.
  if (target.recording && !target.recording->Recording() && !target.recording->FilePath().isEmpty())
    WriteEmfFile(*target.recording, target.recording->FilePath());
  return true;
}

bool cGDIpRenderer::EraseHGraphics(int32_t hGraphics, uint32_t argbColor) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  QPainter* p = g ? BeginDraw(*g) : nullptr;
  if (!p || !p->device()) return false;
  // An identity transform makes the fill cover the whole device in device pixels, whatever the
  // world and page transforms are. Source composition replaces pixels, so a colour with alpha 0
  // clears to transparent instead of drawing nothing.
  p->setTransform(QTransform());
  p->setCompositionMode(QPainter::CompositionMode_Source);
  p->fillRect(QRect(0, 0, p->device()->width(), p->device()->height()), FromArgb(argbColor));
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Both the blend mode and the graphics' own transform are restored for later drawing.
  p->setTransform(g->FullTransform());
  return true;
}

bool cGDIpRenderer::SetSmoothingMode(int32_t hGraphics, int32_t smoothingMode) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  if (!g || !SmoothingAntialias(smoothingMode)) return false;
  g->smoothing = smoothingMode;
  g->Changed();
  return true;
}

bool cGDIpRenderer::SetPageUnit(int32_t hGraphics, int32_t unit) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  if (!g || !PageUnitPerInch(unit)) return false;
  g->pageUnit = unit;
  g->Changed();
  return true;
}

int32_t cGDIpRenderer::GetPageUnit(int32_t hGraphics) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  return g ? g->pageUnit : 0;
}

bool cGDIpRenderer::SetPageScale(int32_t hGraphics, float sscale) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  // !(sscale > 0) rejects 0, negatives and NaN.
  if (!g || !(sscale > 0) || !Finite(sscale)) return false;
  g->pageScale = sscale;
  g->Changed();
  return true;
}

float cGDIpRenderer::GetPageScale(int32_t hGraphics) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  return g ? g->pageScale : 0;
}

float cGDIpRenderer::GetDpiX(int32_t hGraphics) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  return g && g->target ? static_cast<float>(g->target.Device()->logicalDpiX()) : 0;
}

float cGDIpRenderer::GetDpiY(int32_t hGraphics) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  return g && g->target ? static_cast<float>(g->target.Device()->logicalDpiY()) : 0;
}

bool cGDIpRenderer::SetClipRect(int32_t hGraphics, float x, float y, float w, float h, int32_t combineMode) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  if (!g || !Finite(x) || !Finite(y) || !Finite(w) || !Finite(h)) return false;
  QPainterPath path;
  // normalized turns a negative width or height into the same area with a positive size.
  path.addRect(QRectF(x, y, w, h).normalized());
  // The rectangle is mapped through the transform in effect now, so the stored clip is in device
  // space and later transform changes do not move it. An unknown combine mode makes CombineClip
  // fail.
  auto combined = CombineClip(g->clip, g->FullTransform().map(path), combineMode);
  if (!combined) return false;
  g->clip = *combined;
  g->Changed();
  return true;
}

bool cGDIpRenderer::ResetClip(int32_t hGraphics) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  if (!g) return false;
  g->clip.reset();
  g->Changed();
  return true;
}

bool cGDIpRenderer::SetWorldTransform(int32_t hGraphics, const std::array<float, 6>& m) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  if (!g) return false;
  for (float v : m)
    if (!Finite(v)) return false;
  const QTransform t(m[0], m[1], m[2], m[3], m[4], m[5]);
  // A singular transform is refused, because line strokes need its inverse to find the visible
  // window.
  if (!t.isInvertible()) return false;
  g->world = t;
  g->Changed();
  return true;
}

bool cGDIpRenderer::GetWorldTransform(int32_t hGraphics, std::array<float, 6>& m) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  if (!g) return false;
  const QTransform& t = g->world;
  m = {float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()), float(t.dx()), float(t.dy())};
  return true;
}

bool cGDIpRenderer::ScaleWorldTransform(int32_t hGraphics, float sx, float sy, int32_t order) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  if (!g || (order != 0 && order != 1) || !Finite(sx) || !Finite(sy) || sx == 0 || sy == 0) return false;
  const QTransform s = QTransform::fromScale(sx, sy);
  // Order 0 applies the scale before the existing transform and order 1 after it, since Qt maps
  // points as row vectors with the left factor first. With a world translation of (10, 0) and sx
  // 2, order 0 maps x 1 to 12 and order 1 maps it to 22.
  g->world = order == 0 ? s * g->world : g->world * s;
  g->Changed();
  return true;
}

bool cGDIpRenderer::ResetWorldTransform(int32_t hGraphics) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  if (!g) return false;
  g->world = QTransform();
  g->Changed();
  return true;
}

bool cGDIpRenderer::RotateHGraphics(int32_t hGraphics, float angle, float anchorX, float anchorY) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  if (!g || !Finite(angle) || !Finite(anchorX) || !Finite(anchorY)) return false;
  QTransform r;
  r.rotate(angle);
  // The rotation, in degrees, goes before the existing transform and the move to the anchor after
  // it; with an identity world the world origin lands on the anchor, so callers draw around (0,
  // 0).
  g->world = r * g->world;
  g->world = g->world * QTransform::fromTranslate(anchorX, anchorY);
  g->Changed();
  return true;
}

bool cGDIpRenderer::SetHGraphicsQuality(int32_t hGraphics, int32_t interpolationMode, int32_t smoothingMode,
                                        int32_t compositeMode, int32_t pixelOffsetMode) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  if (!g) return false;
  // Each mode is checked and stored in turn; the first invalid one returns false, and the modes
  // before it stay applied.
  if (!InterpolationSmooth(interpolationMode)) return false;
  g->interpolation = interpolationMode;
  g->Changed();
  if (!ValidQualityMode(compositeMode)) return false;
  g->compositing = compositeMode;
  if (!ValidQualityMode(pixelOffsetMode)) return false;
  g->pixelOffset = pixelOffsetMode;
  if (!SmoothingAntialias(smoothingMode)) return false;
  g->smoothing = smoothingMode;
  return true;
}

bool cGDIpRenderer::SetTextRenderingHint(int32_t hGraphics, int32_t mode) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  if (!g || !ValidTextHint(mode)) return false;
  g->textHint = mode;
  return true;
}

bool cGDIpRenderer::DrawEllipse(int32_t hGraphics, int32_t x, int32_t y, int32_t width, int32_t height,
                                int32_t pen, uint32_t fill, int32_t brush) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  if (!g) return false;
  const QRectF r = RectOf(x, y, width, height);
  return FillAndOutline(*g, pen, fill, brush, [&](QPainter* p) { p->drawEllipse(r); });
}

bool cGDIpRenderer::DrawArc(int32_t hGraphics, int32_t x, int32_t y, int32_t width, int32_t height, float start,
                            float sweep, int32_t pen, uint32_t, int32_t) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  // A pen is required, the fill colour and brush arguments are not used, and zero or negative
  // sizes are refused.
  if (!g || pen == 0 || !Finite(start) || !Finite(sweep) || width <= 0 || height <= 0) return false;
  const QRectF r = RectOf(x, y, width, height);
  QPainterPath path;
  // Qt's angles run counter-clockwise; these run clockwise.
  path.arcMoveTo(r, -start);
  // arcMoveTo above places the path at the arc's start, so no line joins it from the origin; start
  // 0 with sweep 90 runs from 3 o'clock down to 6 o'clock.
  path.arcTo(r, -start, -sweep);
  return FillAndOutline(*g, pen, 0, 0, [&](QPainter* p) { p->drawPath(path); });
}

bool cGDIpRenderer::DrawPie(int32_t hGraphics, int32_t x, int32_t y, int32_t width, int32_t height, float start,
                            float sweep, int32_t pen, uint32_t, int32_t) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  if (!g || pen == 0 || !Finite(start) || !Finite(sweep) || width <= 0 || height <= 0) return false;
  const QRectF r = RectOf(x, y, width, height);
  // Starting at the centre makes arcTo draw the first radius, and closeSubpath draws the second.
  QPainterPath path(r.center());
  path.arcTo(r, -start, -sweep);
  path.closeSubpath();
  return FillAndOutline(*g, pen, 0, 0, [&](QPainter* p) { p->drawPath(path); });
}

bool cGDIpRenderer::DrawLine(int32_t hGraphics, int32_t hPen, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  const Pen* pen = PenOf(hPen);
  QPainter* p = g && pen ? BeginDraw(*g) : nullptr;
  if (!p) return false;
  // A two-point spline with tension 0 is a single clipped segment.
  return StrokeSpline(p, *pen, {QPointF(x1, y1), QPointF(x2, y2)}, 0);
}

namespace {
template <class P>
bool Polyline(Graphics* g, int32_t hPen, const P* points, int32_t count) {
  const Pen* pen = PenOf(hPen);
  if (!g || !pen || !points || count <= 0) return false;
  // A single point draws nothing, and the call fails.
  if (count < 2) return false;
  QPainter* p = BeginDraw(*g);
  if (!p) return false;
  QPolygonF poly;
  for (int32_t i = 0; i < count; ++i) {
    const QPointF q(points[i].X, points[i].Y);
    // Any non-finite point fails the whole polyline before anything is drawn.
    if (!FinitePoint(q)) return false;
    poly << q;
  }
  p->setPen(pen->ToQPen());
  p->setBrush(Qt::NoBrush);
  p->drawPolyline(poly);
  return true;
}
}  // namespace

bool cGDIpRenderer::DrawLines(int32_t hGraphics, int32_t hPen, const GpPointF* points, int32_t pointCount) {
  return Polyline(Available() ? GraphicsOf(hGraphics) : nullptr, hPen, points, pointCount);
}

bool cGDIpRenderer::DrawLinesI(int32_t hGraphics, int32_t hPen, const GpPoint* points, int32_t pointCount) {
  return Polyline(Available() ? GraphicsOf(hGraphics) : nullptr, hPen, points, pointCount);
}

bool cGDIpRenderer::DrawBeziers(int32_t hGraphics, int32_t hPen, const GpPointF* points, int32_t pointCount) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  const Pen* pen = PenOf(hPen);
  // A Bezier run is one start point plus three points per curve: 4, 7, 10 and so on.
  if (!g || !pen || !points || pointCount < 4 || (pointCount - 1) % 3 != 0) return false;
  QPainterPath path(QPointF(points[0].X, points[0].Y));
  for (int32_t i = 1; i + 2 < pointCount; i += 3)
    path.cubicTo(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, points[i + 2].X, points[i + 2].Y);
  // All points are checked at once, through the bounds of the path's control points.
  if (!FinitePoint(path.controlPointRect().topLeft()) || !FinitePoint(path.controlPointRect().bottomRight()))
    return false;
  return FillAndOutline(*g, hPen, 0, 0, [&](QPainter* p) { p->drawPath(path); });
}

bool cGDIpRenderer::DrawCurve(int32_t hGraphics, int32_t hPen, const GpPointF* points, int32_t pointCount) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  if (!g || !PenOf(hPen) || !points || pointCount < 2) return false;
  std::vector<QPointF> pts;
  for (int32_t i = 0; i < pointCount; ++i) {
    pts.emplace_back(points[i].X, points[i].Y);
    if (!FinitePoint(pts.back())) return false;
  }
  // Tension 0.5, drawn as an exact path; DrawCurveI uses tension 0.1 through the segment stroker.
  const QPainterPath path = SplinePath(pts, 0.5);
  return FillAndOutline(*g, hPen, 0, 0, [&](QPainter* p) { p->drawPath(path); });
}

bool cGDIpRenderer::DrawCurveI(int32_t hGraphics, int32_t hPen, const GpPoint* points, int32_t pointCount) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  const Pen* pen = PenOf(hPen);
  if (!g || !pen || !points || pointCount < 2) return false;
  QPainter* p = BeginDraw(*g);
  if (!p) return false;
  std::vector<QPointF> pts(static_cast<size_t>(pointCount));
  for (int32_t i = 0; i < pointCount; ++i) pts[static_cast<size_t>(i)] = QPointF(points[i].X, points[i].Y);
  // Points are not checked for finiteness here; StrokeSpline drops the segments that touch bad
  // ones.
  return StrokeSpline(p, *pen, pts, 0.1);
}

bool cGDIpRenderer::DrawPolygon(int32_t hGraphics, const GpPoint* points, int32_t pointCount, int32_t fillMode,
                                int32_t pen, uint32_t fill, int32_t brush) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  // Fill mode 0 is odd-even and 1 is winding; no other mode is accepted.
  if (!g || !points || pointCount <= 0 || (fillMode != 0 && fillMode != 1)) return false;
  QPolygonF poly;
  for (int32_t i = 0; i < pointCount; ++i) poly << QPointF(points[i].X, points[i].Y);
  const Qt::FillRule rule = fillMode == 0 ? Qt::OddEvenFill : Qt::WindingFill;
  return FillAndOutline(*g, pen, fill, brush, [&](QPainter* p) { p->drawPolygon(poly, rule); });
}

bool cGDIpRenderer::DrawRectangle(int32_t hGraphics, int32_t left, int32_t top, int32_t width, int32_t height,
                                  int32_t pen, uint32_t fill, int32_t brush) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  if (!g) return false;
  const QRectF r = RectOf(left, top, width, height);
  return FillAndOutline(*g, pen, fill, brush, [&](QPainter* p) { p->drawRect(r); });
}

bool cGDIpRenderer::DrawRectangles(int32_t hGraphics, const GpRect* rects, int32_t count, int32_t pen, uint32_t fill,
                                   int32_t brush) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  if (!g || !rects || count <= 0) return false;
  std::vector<QRectF> r;
  for (int32_t i = 0; i < count; ++i) r.push_back(RectOf(rects[i].X, rects[i].Y, rects[i].Width, rects[i].Height));
  return FillAndOutline(*g, pen, fill, brush,
                        [&](QPainter* p) { p->drawRects(r.data(), static_cast<int>(r.size())); });
}

int32_t cGDIpRenderer::CreateFontFamilyFromName(const std::string& familyName) {
  if (!Available()) return 0;
  const QString name = TextOf(familyName).trimmed();
  // A null character ends the name and surrounding blanks are trimmed; an empty result gives no
  // family.
  if (name.isEmpty()) return 0;
  auto f = std::make_unique<FontFamily>();
  f->name = name;
  return Add(std::move(f));
}

int32_t cGDIpRenderer::CreateFont(int32_t hFontFam, float emSize, int32_t style, int32_t unit) {
  const FontFamily* fam = Available() ? FamilyOf(hFontFam) : nullptr;
  // Style takes four bits (0 to 15), and the unit runs from 0 to 6, with 1 excluded.
  if (!fam || !(emSize > 0) || !Finite(emSize) || style < 0 || style > 15 || unit < 0 || unit == 1 || unit > 6)
    return 0;
  auto f = std::make_unique<Font>();
  f->family = fam->name;
  f->emSize = emSize;
  f->style = style;
  f->unit = unit;
  return Add(std::move(f));
}

bool cGDIpRenderer::DeleteFontFamily(int32_t hFontFam) { return Available() && Remove(hFontFam, Kind::FontFamily); }
bool cGDIpRenderer::DeleteFont(int32_t hFont) { return Available() && Remove(hFont, Kind::Font); }

int32_t cGDIpRenderer::CreateStringFormat(int32_t formatAttributes) {
  if (!Available()) return 0;
  auto f = std::make_unique<StringFormat>();
  f->attributes = formatAttributes;
  return Add(std::move(f));
}

bool cGDIpRenderer::DeleteStringFormat(int32_t hFormat) {
  return Available() && Remove(hFormat, Kind::StringFormat);
}

bool cGDIpRenderer::DrawString(int32_t hGraphics, int32_t hFont, int32_t hBrush, const std::string& s, float left,
                               float top, float right, float bottom, int32_t hFormat) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  const Font* font = FontOf(hFont);
  const Brush* brush = BrushOf(hBrush);
  // A format handle of 0 means no format; a non-zero handle must resolve.
  if (!g || !font || !brush || (hFormat != 0 && !Get<StringFormat>(hFormat, Kind::StringFormat))) return false;
  if (!Finite(left) || !Finite(top) || !Finite(right) || !Finite(bottom)) return false;
  QPainter* p = BeginDraw(*g);
  if (!p) return false;
  const QString text = TextOf(s);
  // Empty text succeeds without drawing.
  if (text.isEmpty()) return true;
  // Text is bounded when right or bottom is positive, and the two are used as the box's width and
  // height. Left 10, top 20, right 0 and bottom 0 give an empty box at (10, 20) with no wrapping
  // and no clipping.
  const bool bounded = right > 0 || bottom > 0;
  const QRectF box(left, top, right > 0 ? right : 0, bottom > 0 ? bottom : 0);
  p->setFont(FontFor(*g, *font));
  // Text is filled with the brush; a solid brush is the common case and draws as a pen colour.
  QPen pen(brush->brush, 0);
  p->setPen(pen);
  p->setBrush(Qt::NoBrush);
  p->drawText(box, TextFlags(hFormat, bounded), text);
  return true;
}

bool cGDIpRenderer::MeasureString(int32_t hGraphics, int32_t hFont, int32_t, const std::string& s, float& tWidth,
                                  float& tHeight, float left, float top, float right, float bottom, int32_t hFormat) {
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  const Font* font = FontOf(hFont);
  if (!g || !font || !g->target || (hFormat != 0 && !Get<StringFormat>(hFormat, Kind::StringFormat))) return false;
  const bool bounded = right > 0 || bottom > 0;
  // Measured with the same font scaling and flags as DrawString, against the target's device so
  // the metrics match its resolution.
  const QFontMetricsF fm(FontFor(*g, *font), g->target.Device());
  const QRectF r = fm.boundingRect(QRectF(left, top, right > 0 ? right : 0, bottom > 0 ? bottom : 0),
                                   TextFlags(hFormat, bounded), TextOf(s));
  tWidth = static_cast<float>(r.width());
  tHeight = static_cast<float>(r.height());
  return true;
}

namespace {

// A temporary graphics on a device context, for the image members.
struct TempGraphics {
  int32_t handle = 0;
  Graphics* g = nullptr;
  TempGraphics(cGDIpRenderer& r, int32_t hDC) : m_r(r) {
    // The handle comes from the renderer, and GraphicsOf then finds the object, or null when
    // creation failed.
    handle = r.CreateHGraphicsFromHDC(hDC);
    g = GraphicsOf(handle);
  }
  ~TempGraphics() {
    // Frees the graphics, with its painter and context, on every return path of the image members.
    if (handle) m_r.DestroyHGraphics(handle);
  }
  cGDIpRenderer& m_r;
};

// The picture of an image class as it is drawn: its bitmap with its image attributes applied.
std::optional<QImage> ImageOf(const std::shared_ptr<IGdipImage>& image) {
  if (!image || image->Handle() == 0) return std::nullopt;
  const Bitmap* b = BitmapOf(image->Handle());
  if (!b || !b->image) return std::nullopt;
  // With image attributes set, a processed copy is drawn; otherwise the bitmap itself is drawn.
  if (const ImageAttributes* a = ImageAttributesOf(image->ImageAttributesHandle())) return ApplyImageAttributes(*b->image, *a);
  return *b->image;
}

bool DrawImageRect(Graphics& g, const QImage& img, const QRectF& dest, const QRectF& src) {
  QPainter* p = BeginDraw(g);
  if (!p) return false;
  p->drawImage(dest, img, src);
  return true;
}

}  // namespace

bool cGDIpRenderer::PlgBltImageClassToDC(const std::shared_ptr<IGdipImage>& imageClass, int32_t hDC, int32_t tlx,
                                         int32_t tly, int32_t trx, int32_t try_, int32_t blx, int32_t bly,
                                         int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                                         int32_t interpolationMode, int32_t smoothingMode, int32_t compositeMode,
                                         int32_t pixelOffsetMode, uint32_t eraseArgb, int32_t eraseBrush) {
  const std::optional<QImage> img = ImageOf(imageClass);
  if (!Available() || !img || hDC == 0) return false;
  TempGraphics t(*this, hDC);
  if (!t.g) return false;
  // A source size of 0 means the image's full width or height.
  if (srcWidth == 0) srcWidth = imageClass->Width();
  if (srcHeight == 0) srcHeight = imageClass->Height();
  if (eraseBrush != 0 || eraseArgb != 0) {
    // The fourth corner completes the parallelogram: top-right plus bottom-left minus top-left. It
    // is filled with the winding rule and no pen.
    const GpPoint quad[4] = {{blx, bly}, {tlx, tly}, {trx, try_}, {trx + blx - tlx, try_ + bly - tly}};
    DrawPolygon(t.handle, quad, 4, 1, 0, eraseBrush ? 0 : eraseArgb, eraseBrush);
  }
  // The result is not checked; an invalid mode leaves the modes before it set.
  SetHGraphicsQuality(t.handle, interpolationMode, smoothingMode, compositeMode, pixelOffsetMode);
  QPainter* p = BeginDraw(*t.g);
  if (!p || srcWidth == 0 || srcHeight == 0) return false;
  // The map sends the source point (srcX, srcY) to the top-left corner, one source width along x
  // to the top-right corner and one source height along y to the bottom-left corner. A 100-wide
  // source with top-left (0, 0) and top-right (50, 50) gives m11 0.5 and m12 0.5.
  const double m11 = double(trx - tlx) / srcWidth, m12 = double(try_ - tly) / srcWidth;
  const double m21 = double(blx - tlx) / srcHeight, m22 = double(bly - tly) / srcHeight;
  const QTransform map(m11, m12, m21, m22, tlx - m11 * srcX - m21 * srcY, tly - m12 * srcX - m22 * srcY);
  // The map comes before the graphics' own transform, so the parallelogram is placed in world
  // coordinates.
  p->setTransform(map * t.g->FullTransform());
  p->drawImage(QPointF(srcX, srcY), *img, QRectF(srcX, srcY, srcWidth, srcHeight));
  t.g->Changed();
  return true;
}

bool cGDIpRenderer::RenderImageClassToDC(const std::shared_ptr<IGdipImage>& imageClass, int32_t hDC, int32_t destX,
                                         int32_t destY, int32_t destWidth, int32_t destHeight, int32_t srcX,
                                         int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t interpolationMode,
                                         int32_t smoothingMode, int32_t compositeMode, int32_t pixelOffsetMode,
                                         uint32_t eraseArgb, int32_t eraseBrush) {
  const std::optional<QImage> img = ImageOf(imageClass);
  if (!Available() || !img || hDC == 0) return false;
  TempGraphics t(*this, hDC);
  if (!t.g) return false;
  // Zero destination or source sizes fall back to the image's own size.
  if (destWidth == 0) destWidth = imageClass->Width();
  if (destHeight == 0) destHeight = imageClass->Height();
  if (srcWidth == 0) srcWidth = imageClass->Width();
  if (srcHeight == 0) srcHeight = imageClass->Height();
  const bool erase = eraseBrush != 0 || eraseArgb != 0;
  SetHGraphicsQuality(t.handle, interpolationMode, smoothingMode, compositeMode, pixelOffsetMode);
  const double rot = imageClass->Rotation();
  const double whole = std::floor(rot);
  // Keeps the fraction and reduces the whole degrees modulo 360 with their sign: 725.5 gives 5.5,
  // and -30.25 stays -30.25.
  const double angle = (rot - whole) + std::fmod(whole, 360.0);
  const QRectF src(srcX, srcY, srcWidth, srcHeight);
  if (angle != 0) {
    // The rotation is anchored on the destination's centre and the rectangle is drawn centred on
    // the origin, so the image turns about its own middle. The halves are integer: a width of 101
    // starts at x -50.
    if (!RotateHGraphics(t.handle, static_cast<float>(angle), destX + destWidth / 2.0f, destY + destHeight / 2.0f))
      return false;
    const QRectF dest(-(destWidth / 2), -(destHeight / 2), destWidth, destHeight);
    if (erase) DrawRectangle(t.handle, int32_t(dest.x()), int32_t(dest.y()), destWidth, destHeight, 0, eraseArgb, eraseBrush);
    return DrawImageRect(*t.g, *img, dest, src);
  }
  if (erase) DrawRectangle(t.handle, destX, destY, destWidth, destHeight, 0, eraseArgb, eraseBrush);
  return DrawImageRect(*t.g, *img, QRectF(destX, destY, destWidth, destHeight), src);
}

bool cGDIpRenderer::RenderImageClassToHGraphics(const std::shared_ptr<IGdipImage>& imageClass, int32_t hGraphics,
                                                int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight,
                                                int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight) {
  const std::optional<QImage> img = ImageOf(imageClass);
  Graphics* g = GraphicsOf(hGraphics);
  if (!img || !g) return false;
  if (destWidth == 0) destWidth = imageClass->Width();
  if (destHeight == 0) destHeight = imageClass->Height();
  if (srcWidth == 0) srcWidth = imageClass->Width();
  if (srcHeight == 0) srcHeight = imageClass->Height();
  // Drawn straight onto the given graphics, without a temporary graphics, quality settings or
  // erase.
  return DrawImageRect(*g, *img, QRectF(destX, destY, destWidth, destHeight), QRectF(srcX, srcY, srcWidth, srcHeight));
}

bool cGDIpRenderer::RenderToHGraphics(int32_t hBitmap, int32_t hGraphics, int32_t destX, int32_t destY,
                                      int32_t destWidth, int32_t destHeight, int32_t srcX, int32_t srcY,
                                      int32_t srcWidth, int32_t srcHeight, int32_t) {
  const Bitmap* b = BitmapOf(hBitmap);
  Graphics* g = Available() ? GraphicsOf(hGraphics) : nullptr;
  if (!b || !b->image || !g) return false;
  // Sizes are taken as given; here 0 is not replaced by the bitmap's size.
  return DrawImageRect(*g, *b->image, QRectF(destX, destY, destWidth, destHeight),
                       QRectF(srcX, srcY, srcWidth, srcHeight));
}

int32_t cGDIpRenderer::CreateMetafile(float width, float height, int32_t emfType, int32_t frameUnit,
                                      const std::string& filePath, const std::u16string& description) {
  // Only types 3 to 5 are accepted, and width and height must be finite and not negative.
  if (!Available() || emfType < 3 || emfType > 5 || !Finite(width) || !Finite(height) || width < 0 || height < 0)
    return 0;
  const ReferenceScreen screen = PrimaryScreen();
  double toHM = 0;  // 0.01 mm per frame unit
  switch (frameUnit) {
    case 1:
    // Units 1 and 2 use the primary screen's millimetres per pixel, times 100.
    case 2: toHM = screen.widthPx > 0 ? screen.widthMm * 100 / screen.widthPx : 0; break;
    case 3: toHM = 2540.0 / 72; break;
    case 4: toHM = 2540.0; break;
    case 5: toHM = 2540.0 / 300; break;
    case 6: toHM = 100.0; break;
    case 7: toHM = 1.0; break;
    default: return 0;
  }
  double toHMY = toHM;
  // Only the pixel units get a separate vertical factor, taken from the screen's height.
  if ((frameUnit == 1 || frameUnit == 2) && screen.heightPx > 0) toHMY = screen.heightMm * 100 / screen.heightPx;
  // Unit 6 with 210 x 297 gives a frame of 21000 x 29700 hundredths of a millimetre; for unit 2 on
  // a screen 1920 pixels and 508 mm wide, each pixel is about 26.46.
  const QRectF frame(0, 0, width * toHM, height * toHMY);
  QString text;
  // Each UTF-16 unit is appended unchanged, so surrogate pairs pass through intact.
  for (char16_t c : description) text.append(QChar(c));
  auto m = std::make_unique<Metafile>();
  m->recording = std::make_shared<RecordingDevice>(frame, screen, text);
  m->recording->SetFilePath(QString::fromStdString(filePath));
  return Add(std::move(m));
}

bool cGDIpRenderer::DisposeMetafile(int32_t hMetafile) {
  Metafile* m = MetafileOf(hMetafile);
  if (!m) return false;
  return Remove(hMetafile, Kind::Metafile);
}

int32_t cGDIpRenderer::CreateHGraphicsFromMetafile(int32_t hMetafile) {
  Metafile* m = Available() ? MetafileOf(hMetafile) : nullptr;
  // A metafile is recorded into once.
  if (!m || m->handedToGdi || !m->recording || m->recording->Started()) return 0;
  auto g = std::make_unique<Graphics>();
  g->target.recording = m->recording;
  if (!AcquirePainter(g->target)) return 0;
  // The metafile is marked started only once the painter is acquired, so a failed attempt leaves
  // it open for recording.
  m->recording->SetStarted();
  return Add(std::move(g));
}

bool cGDIpRenderer::RenderMetafile(int32_t hMetafile, int32_t hGraphics, float left, float top) {
  Metafile* m = Available() ? MetafileOf(hMetafile) : nullptr;
  Graphics* g = GraphicsOf(hGraphics);
  // Only a finished recording that has not been handed out can be replayed.
  if (!m || !g || m->handedToGdi || !m->recording || m->recording->Recording()) return false;
  if (!Finite(left) || !Finite(top)) return false;
  // Replaying a recording into itself is refused.
  if (g->target.recording == m->recording) return false;
  QPainter* p = BeginDraw(*g);
  if (!p || !p->device()) return false;
  const RecordingDevice& rec = *m->recording;
  // At its own size: a reference pixel becomes as much of the target as its physical size.
  const double sx = double(p->device()->logicalDpiX()) / rec.logicalDpiX() / g->PageFactorX();
  // A 96 dpi recording replayed on a 192 dpi target with page factor 1 is scaled by 2.
  const double sy = double(p->device()->logicalDpiY()) / rec.logicalDpiY() / g->PageFactorY();
  const QRectF frame = rec.FramePixels();
  // Applied in this order: the frame's top-left to the origin, the scale, the move to (left, top),
  // then the graphics' own transform.
  const QTransform base = QTransform::fromTranslate(-frame.left(), -frame.top()) * QTransform::fromScale(sx, sy) *
                          QTransform::fromTranslate(left, top) * g->FullTransform();
  rec.Replay(*p, base);
  g->Changed();
  return true;
}

bool cGDIpRenderer::GetMetafileMetricsDevice(int32_t hMetafile, float& left, float& top, float& width,
                                             float& height) {
  Metafile* m = Available() ? MetafileOf(hMetafile) : nullptr;
  // Unlike most members, the header queries throw instead of returning false.
  if (!m || !m->recording || m->recording->Recording()) throw HeaderError("GetMetafileMetricsDevice");
  int l, t, r, b;
  HeaderBounds(*m->recording, l, t, r, b);
  left = static_cast<float>(l);
  top = static_cast<float>(t);
  // Inclusive bounds make the difference one short; a span of 0 or less, as with an empty
  // recording, is reported as 1.
  width = r - l > 0 ? static_cast<float>(r - l) : 1.0f;
  height = b - t > 0 ? static_cast<float>(b - t) : 1.0f;
  return true;
}

bool cGDIpRenderer::GetMetafileMetricsHM(int32_t hMetafile, float& left, float& top, float& width, float& height) {
  Metafile* m = Available() ? MetafileOf(hMetafile) : nullptr;
  if (!m || !m->recording || m->recording->Recording()) throw HeaderError("GetMetafileMetricsHM");
  const QRectF f = m->recording->FrameHM();
  left = static_cast<float>(f.left());
  top = static_cast<float>(f.top());
  width = static_cast<float>(f.width());
  height = static_cast<float>(f.height());
  return true;
}

int32_t cGDIpRenderer::GetHemfFromMetafile(int32_t hMetafile) {
  Metafile* m = Available() ? MetafileOf(hMetafile) : nullptr;
  if (!m || !m->recording || m->handedToGdi || m->recording->Recording()) return 0;
  auto e = std::make_unique<EnhMetafile>();
  e->recording = m->recording;
  // From here on the metafile can no longer be replayed, handed out again or given a graphics.
  m->handedToGdi = true;
  return Add(std::move(e));
}

bool cGDIpRenderer::MetafileConvertToPixels(int32_t hMetafile, float& left, float& top, float& width,
                                            float& height) {
  Metafile* m = Available() ? MetafileOf(hMetafile) : nullptr;
  if (!m || !m->recording || m->recording->Recording()) throw HeaderError("MetafileConvertToPixels");
  const ReferenceScreen& s = m->recording->Reference();
  // A reference of 0 mm would divide by zero.
  if (!(s.widthMm > 0) || !(s.heightMm > 0)) throw HeaderError("MetafileConvertToPixels");
  // Hundredths of a millimetre to reference pixels: 2540 on a reference 1920 pixels and 508 mm
  // wide gives 2540 × 1920 / 50800 = 96.
  left = static_cast<float>(left * double(s.widthPx) / (s.widthMm * 100));
  width = static_cast<float>(width * double(s.widthPx) / (s.widthMm * 100));
  top = static_cast<float>(top * double(s.heightPx) / (s.heightMm * 100));
  height = static_cast<float>(height * double(s.heightPx) / (s.heightMm * 100));
  return true;
}
