/*
 * Records painting into a RecordingDevice through its own paint engine and plays it back later.
 * RecordingEngine takes painter state changes in updateState and marks the state dirty. The next
 * draw call then stores a snapshot in the device's state list, and each command refers to the
 * latest snapshot by index. Point-based commands append to one shared point array and keep a
 * first/count range into it. Every draw widens the device's drawn bounds in device pixels, which
 * FrameHM turns into 0.01 mm when the frame was given as zero, and Replay walks the commands in
 * order, reapplying a state only when its index changes.
 */
#include "drawing/RecordingDevice.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QScreen>

namespace {

// Function-local static, made on first call; SetReferenceScreen and ClearReferenceScreen write it
// and PrimaryScreen reads it first.
std::optional<ReferenceScreen>& Override() {
  static std::optional<ReferenceScreen> s;
  return s;
}

// A path of one rectangle, so SetClip can tell a rectangular clip from a general one by comparing
// paths.
QPainterPath RectPath(const QRectF& r) {
  QPainterPath p;
  p.addRect(r);
  return p;
}

}  // namespace

// Qt is asked only when the application is a QGuiApplication, since a plain QCoreApplication has
// no screens. The fallback is used when there is no primary screen or its pixel size is empty; a
// zero physical size is passed through, so DpiX may then be 0. Fallback: 1920 px over 508 mm (20
// in) and 1080 px over 285.75 mm (11.25 in) both give 96.
ReferenceScreen PrimaryScreen() {
  if (Override()) return *Override();
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      const QSize px = s->geometry().size();
      const QSizeF mm = s->physicalSize();
      if (px.width() > 0 && px.height() > 0) return {px.width(), px.height(), mm.width(), mm.height()};
    }
  }
  // No screen to ask: a common desktop screen at 96 dots per inch.
  return {1920, 1080, 508.0, 285.75};
}

void SetReferenceScreen(const ReferenceScreen& screen) { Override() = screen; }
void ClearReferenceScreen() { Override().reset(); }

// Keeps each drawing command with the state it was drawn in; the device's bounds grow with
// everything drawn.
class RecordingEngine : public QPaintEngine {
 public:
  // AllFeatures tells QPainter this engine handles every feature itself, so primitives reach these
  // overrides unchanged.
  explicit RecordingEngine(RecordingDevice* d) : QPaintEngine(QPaintEngine::AllFeatures), m_d(d) {}

  // Resets the current state to defaults and marks it dirty, so the first command stores a fresh
  // snapshot; states and commands already in the device are kept.
  bool begin(QPaintDevice*) override {
    m_current = RecordedState();
    m_dirty = true;
    return true;
  }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }

  // Only the changed parts are copied. Clips are mapped into device pixels with the current
  // transform when they change; the transform is taken earlier in this function, so a transform
  // changed in the same call is already applied. Any change sets m_dirty, even one not recorded
  // here.
  void updateState(const QPaintEngineState& s) override {
    const DirtyFlags f = s.state();
    if (f & DirtyPen) m_current.pen = s.pen();
    if (f & DirtyBrush) m_current.brush = s.brush();
    if (f & DirtyBrushOrigin) m_current.brushOrigin = s.brushOrigin();
    if (f & DirtyFont) m_current.font = s.font();
    if (f & DirtyBackground) m_current.background = s.backgroundBrush();
    if (f & DirtyBackgroundMode) m_current.backgroundMode = s.backgroundMode();
    if (f & DirtyTransform) m_current.transform = s.transform();
    if (f & DirtyClipEnabled) m_current.clipOn = s.isClipEnabled();
    if (f & DirtyClipRegion) {
      QPainterPath p;
      p.addRegion(s.clipRegion());
      Clip(m_current.transform.map(p), s.clipOperation());
    }
    if (f & DirtyClipPath) Clip(m_current.transform.map(s.clipPath()), s.clipOperation());
    if (f & DirtyHints) m_current.hints = s.renderHints();
    if (f & DirtyOpacity) m_current.opacity = s.opacity();
    if (f & DirtyCompositionMode) m_current.composition = s.compositionMode();
    m_dirty = true;
  }

  // Each line is stored as two consecutive points, and its bounds come from the transformed
  // points, widened for the pen.
  void drawLines(const QLineF* lines, int n) override {
    if (n <= 0) return;
    auto& c = Command(RecordedCommand::Lines);
    c.first = static_cast<int32_t>(m_d->m_points.size());
    c.count = 2 * n;
    for (int i = 0; i < n; ++i) {
      m_d->m_points.push_back(lines[i].p1());
      m_d->m_points.push_back(lines[i].p2());
    }
    Grow(PointBounds(c.first, c.count), true);
  }
  // The integer overloads convert to floating point and forward.
  void drawLines(const QLine* lines, int n) override {
    std::vector<QLineF> f(lines, lines + n);
    drawLines(f.data(), n);
  }

  void drawRects(const QRectF* rects, int n) override {
    if (n <= 0) return;
    auto& c = Command(RecordedCommand::Rects);
    c.first = static_cast<int32_t>(m_d->m_points.size());
    c.count = 2 * n;
    for (int i = 0; i < n; ++i) {
      m_d->m_points.push_back(rects[i].topLeft());
      m_d->m_points.push_back(rects[i].bottomRight());
    }
    Grow(PointBounds(c.first, c.count), true);
  }
  void drawRects(const QRect* rects, int n) override {
    std::vector<QRectF> f(rects, rects + n);
    drawRects(f.data(), n);
  }

  // The ellipse keeps its rectangle in logical coordinates; mapRect gives the box around the
  // transformed rectangle, which holds a rotated ellipse too.
  void drawEllipse(const QRectF& r) override {
    auto& c = Command(RecordedCommand::Ellipse);
    c.rect = r;
    Grow(m_current.transform.mapRect(r), true);
  }
  void drawEllipse(const QRect& r) override { drawEllipse(QRectF(r)); }

  // Empty paths record nothing. The control point rectangle can exceed the curve itself, so bounds
  // may be a little generous.
  void drawPath(const QPainterPath& path) override {
    if (path.isEmpty()) return;
    auto& c = Command(RecordedCommand::Path);
    c.path = path;
    Grow(m_current.transform.map(path).controlPointRect(), true);
  }

  void drawPoints(const QPointF* pts, int n) override { Poly(RecordedCommand::Points, pts, n, 0); }
  void drawPoints(const QPoint* pts, int n) override {
    std::vector<QPointF> f(pts, pts + n);
    drawPoints(f.data(), n);
  }

  // Polylines store rule 0, which replay ignores; OddEvenMode maps to OddEvenFill and every other
  // polygon mode maps to WindingFill.
  void drawPolygon(const QPointF* pts, int n, PolygonDrawMode mode) override {
    if (mode == PolylineMode) Poly(RecordedCommand::Polyline, pts, n, 0);
    else Poly(RecordedCommand::Polygon, pts, n, mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
  }
  void drawPolygon(const QPoint* pts, int n, PolygonDrawMode mode) override {
    std::vector<QPointF> f(pts, pts + n);
    drawPolygon(f.data(), n, mode);
  }

  // Pixmaps are turned into images, so a recording only ever holds images.
  void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
    drawImage(r, pm.toImage(), sr, Qt::AutoColor);
  }
  // Conversion flags are dropped. Images are not stroked, so the pen does not widen their bounds.
  void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override {
    if (image.isNull()) return;
    auto& c = Command(RecordedCommand::Image);
    c.rect = r;
    c.source = sr;
    c.image = std::make_shared<QImage>(image);
    Grow(m_current.transform.mapRect(r), false);
  }

  // Only the string and baseline start are kept, and replay lays the text out again with the
  // state's font. The box runs from ascent above the baseline to descent below it, one item width
  // wide.
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    const QString text = item.text();
    if (text.isEmpty()) return;
    auto& c = Command(RecordedCommand::Text);
    c.text = text;
    c.position = p;
    const QRectF box(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
    Grow(m_current.transform.mapRect(box), false);
  }

 private:
  // NoClip turns clipping off. IntersectClip intersects only when a clip is already on; otherwise,
  // and for ReplaceClip, the new path replaces the old one.
  void Clip(const QPainterPath& p, Qt::ClipOperation op) {
    if (op == Qt::NoClip) {
      m_current.clipOn = false;
      m_current.clip = QPainterPath();
      return;
    }
    if (op == Qt::IntersectClip && m_current.clipOn) m_current.clip = m_current.clip.intersected(p);
    else m_current.clip = p;
    m_current.clipOn = true;
  }

  // A snapshot is stored only when dirty, so runs of commands under the same state share one
  // index. The returned reference lives only until the next command is pushed, so callers fill it
  // at once.
  RecordedCommand& Command(RecordedCommand::Op op) {
    if (m_dirty) {
      m_d->m_states.push_back(m_current);
      m_dirty = false;
    }
    RecordedCommand c{};
    c.op = op;
    c.state = static_cast<int32_t>(m_d->m_states.size()) - 1;
    m_d->m_commands.push_back(std::move(c));
    return m_d->m_commands.back();
  }

  // Points are copied as given, in logical coordinates; the fill rule is kept as an int.
  void Poly(RecordedCommand::Op op, const QPointF* pts, int n, int rule) {
    if (n <= 0) return;
    auto& c = Command(op);
    c.first = static_cast<int32_t>(m_d->m_points.size());
    c.count = n;
    c.fillRule = rule;
    m_d->m_points.insert(m_d->m_points.end(), pts, pts + n);
    Grow(PointBounds(c.first, c.count), true);
  }

  // Example: points (0,0) and (10,5) under a scale of 2 give (0,0)-(20,10). Callers pass count at
  // least 1; an empty range would leave infinities, which Grow rejects.
  QRectF PointBounds(int first, int count) const {
    const QTransform& t = m_current.transform;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int i = first; i < first + count; ++i) {
      const QPointF q = t.map(m_d->m_points[static_cast<size_t>(i)]);
      x0 = std::min(x0, q.x());
      y0 = std::min(y0, q.y());
      x1 = std::max(x1, q.x());
      y1 = std::max(y1, q.y());
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
  }

  // Adds a device rectangle to the drawn bounds, widened by half the pen for stroked shapes and
  // cut to the clip.
  void Grow(QRectF r, bool stroked) {
    // Infinite or NaN edges, such as from an empty range, add nothing.
    if (!std::isfinite(r.left()) || !std::isfinite(r.right()) || !std::isfinite(r.top()) ||
        !std::isfinite(r.bottom()))
      return;
    // Example: pen width 2 under a scale of 3 (determinant 9, root 3) gives 6, so each side grows
    // 3. Cosmetic widths are already device pixels, and widths below 1, including 0, count as 1,
    // which adds 0.5 a side.
    if (stroked && m_current.pen.style() != Qt::NoPen) {
      double w = m_current.pen.widthF();
      if (!m_current.pen.isCosmetic()) {
        const QTransform& t = m_current.transform;
        w *= std::sqrt(std::abs(t.determinant()));
      }
      w = std::max(w, 1.0) / 2;
      r.adjust(-w, -w, w, w);
    }
    if (m_current.clipOn) r = r.intersected(m_current.clip.boundingRect());
    // A shape wholly outside the clip gives an empty intersection and adds nothing.
    if (r.width() < 0 || r.height() < 0) return;
    if (m_d->m_bounds.isNull()) m_d->m_bounds = r;
    else m_d->m_bounds = m_d->m_bounds.united(r);
    // A zero-size rectangle, such as one point with no pen, would leave the bounds null. A tiny
    // size lets later rectangles unite with it instead of replacing it, and makes FrameHM see
    // something drawn.
    if (m_d->m_bounds.isNull()) m_d->m_bounds.setSize(QSizeF(1e-9, 1e-9));
  }

  RecordingDevice* m_d;
  RecordedState m_current;
  bool m_dirty = true;
};

// A frame with a width or height that is not positive follows the drawing.
RecordingDevice::RecordingDevice(const QRectF& frameHM, const ReferenceScreen& reference, const QString& description)
    : m_frame(frameHM), m_reference(reference), m_description(description),
      m_engine(std::make_unique<RecordingEngine>(this)) {
  m_autoFrame = !(frameHM.width() > 0 && frameHM.height() > 0);
}

// Example with the fallback screen: 508 mm × 100 / 1920 px is about 26.46 hundredths per pixel, so
// 100 px of bounds gives a frame about 2646 wide.
QRectF RecordingDevice::FrameHM() const {
  if (!m_autoFrame) return m_frame;
  if (m_bounds.isNull() && m_bounds.width() <= 0) return QRectF();
  const double sx = m_reference.widthPx > 0 ? m_reference.widthMm * 100 / m_reference.widthPx : 0;
  const double sy = m_reference.heightPx > 0 ? m_reference.heightMm * 100 / m_reference.heightPx : 0;
  return QRectF(m_bounds.left() * sx, m_bounds.top() * sy, m_bounds.width() * sx, m_bounds.height() * sy);
}

RecordingDevice::~RecordingDevice() = default;

QPaintEngine* RecordingDevice::paintEngine() const { return m_engine.get(); }

// Follows the engine's active flag, which QPainter holds between begin and end.
bool RecordingDevice::Recording() const { return m_engine->isActive(); }

// Uses the inverse factors of FrameHM, so a frame about 2646 hundredths wide maps back to 100 px.
QRectF RecordingDevice::FramePixels() const {
  const double sx = m_reference.widthMm > 0 ? m_reference.widthPx / (m_reference.widthMm * 100) : 0;
  const double sy = m_reference.heightMm > 0 ? m_reference.heightPx / (m_reference.heightMm * 100) : 0;
  // While a frame that follows the drawing is open, the whole screen can be drawn on.
  if (m_autoFrame && Recording()) return QRectF(0, 0, m_reference.widthPx, m_reference.heightPx);
  const QRectF f = FrameHM();
  return QRectF(f.left() * sx, f.top() * sy, f.width() * sx, f.height() * sy);
}

// Width and height are at least 1 so a painter can open before anything is drawn. The millimetre
// sizes come from the frame given at creation, so a following frame reports 0 mm.
int RecordingDevice::metric(PaintDeviceMetric m) const {
  const QRectF px = FramePixels();
  switch (m) {
    case PdmWidth: return std::max(1, static_cast<int>(std::lround(px.width())));
    case PdmHeight: return std::max(1, static_cast<int>(std::lround(px.height())));
    case PdmWidthMM: return static_cast<int>(std::lround(m_frame.width() / 100));
    case PdmHeightMM: return static_cast<int>(std::lround(m_frame.height() / 100));
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmPhysicalDpiX: return std::max(1, static_cast<int>(std::lround(m_reference.DpiX())));
    case PdmDpiY:
    case PdmPhysicalDpiY: return std::max(1, static_cast<int>(std::lround(m_reference.DpiY())));
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
    default: return 0;
  }
}

namespace {

// Rectangular clips go through setClipRect, and any other shape through setClipPath.
void SetClip(QPainter& p, const QPainterPath& clip, Qt::ClipOperation op) {
  const QRectF r = clip.boundingRect();
  if (clip == RectPath(r)) p.setClipRect(r, op);
  else p.setClipPath(clip, op);
}

}  // namespace

void RecordingDevice::Replay(QPainter& p, const QTransform& base) const {
  p.save();
  // A clip the target already has stays in force under the recorded ones.
  std::optional<QPainterPath> outer;
  // The target's clip is kept in its device coordinates so it can be set again under an identity
  // transform.
  if (p.hasClipping()) outer = p.transform().map(p.clipPath());
  // Point sizes become pixels through the device's DPI. Example: recorded at 96 dpi and played on
  // 72, a 12 pt font becomes 16 pt, which is still 16 px.
  const double dpiRatio = p.device() ? double(logicalDpiY()) / p.device()->logicalDpiY() : 1.0;
  // Pixel-wide pens were pixels of this picture: played larger, they grow with it.
  const double penScale = std::sqrt(std::abs(base.determinant()));
  int32_t current = -1;
  for (const RecordedCommand& c : m_commands) {
    if (c.state != current) {
      current = c.state;
      const RecordedState& s = m_states[static_cast<size_t>(c.state)];
      // The outer clip is set under identity because it is in target device coordinates; recorded
      // clips are set under base because they are in recorded device pixels.
      p.setTransform(QTransform());
      if (outer) SetClip(p, *outer, Qt::ReplaceClip);
      p.setTransform(base);
      if (s.clipOn) SetClip(p, s.clip, outer ? Qt::IntersectClip : Qt::ReplaceClip);
      else if (!outer) p.setClipping(false);
      // Maps logical coordinates to recorded device pixels, then through base to the target.
      p.setTransform(s.transform * base);
      if (s.pen.isCosmetic() && std::abs(penScale - 1) > 1e-9) {
        QPen pen = s.pen;
        // A cosmetic width of 0 counts as 1, so at pen scale 2 it becomes 2.
        pen.setWidthF(std::max(1.0, pen.widthF()) * penScale);
        p.setPen(pen);
      } else {
        p.setPen(s.pen);
      }
      p.setBrush(s.brush);
      p.setBrushOrigin(s.brushOrigin);
      QFont f = s.font;
      if (f.pixelSize() <= 0 && f.pointSizeF() > 0 && dpiRatio != 1.0) f.setPointSizeF(f.pointSizeF() * dpiRatio);
      p.setFont(f);
      // Every hint is cleared before the recorded ones are set, so hints from the target or the
      // previous state do not remain.
      p.setRenderHints(QPainter::RenderHints::fromInt(0xFFFF), false);
      p.setRenderHints(s.hints, true);
      p.setOpacity(s.opacity);
      p.setCompositionMode(s.composition);
      p.setBackgroundMode(s.backgroundMode);
      p.setBackground(s.background);
    }
    // Only the point-based commands read this pointer; the others keep first at 0.
    const QPointF* pts = m_points.data() + c.first;
    switch (c.op) {
      case RecordedCommand::Lines: {
        std::vector<QLineF> lines(static_cast<size_t>(c.count / 2));
        // Each pair of points becomes one line.
        for (int32_t i = 0; i + 1 < c.count; i += 2) lines[static_cast<size_t>(i / 2)] = QLineF(pts[i], pts[i + 1]);
        p.drawLines(lines.data(), static_cast<int>(lines.size()));
        break;
      }
      case RecordedCommand::Rects:
        for (int32_t i = 0; i + 1 < c.count; i += 2) p.drawRect(QRectF(pts[i], pts[i + 1]));
        break;
      case RecordedCommand::Ellipse: p.drawEllipse(c.rect); break;
      case RecordedCommand::Path: p.drawPath(c.path); break;
      case RecordedCommand::Points: p.drawPoints(pts, c.count); break;
      case RecordedCommand::Polygon: p.drawPolygon(pts, c.count, static_cast<Qt::FillRule>(c.fillRule)); break;
      case RecordedCommand::Polyline: p.drawPolyline(pts, c.count); break;
      case RecordedCommand::Image: p.drawImage(c.rect, *c.image, c.source); break;
      case RecordedCommand::Text: p.drawText(c.position, c.text); break;
    }
  }
  // Gives back the painter's own transform, clip, pen and other state.
  p.restore();
}
