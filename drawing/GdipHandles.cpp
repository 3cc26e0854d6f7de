/*
 * Keeps three kinds of shared state for handle-based drawing. A process-wide table maps integer
 * handles to objects. A per-device painter registry lets several Target users share one QPainter
 * under a reference count. A stamp of owner and generation lets BeginDraw reapply a Graphics'
 * clip, transform and hints only when another Graphics or a newer generation last configured that
 * painter. The remaining functions translate integer codes into Qt styles, units and clip
 * combinations; they return nullopt for codes outside their ranges, and callers fall back with
 * value_or.
 */
#include "drawing/GdipHandles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "drawing/RecordingDevice.h"

namespace gdip {

namespace {

// Each Add takes the next counter value, starting at 0x100, so handle 0 is never issued and Find
// treats it as none.
struct Table {
  std::unordered_map<Handle, std::unique_ptr<Object>> objects;
  Handle next = 0x100;
};

Table& TheTable() {
  static Table* t = new Table;  // lives to the end: objects may be released during static teardown
  return *t;
}

// refs counts acquisitions not yet released; owner and generation record which Graphics configured
// the painter last.
struct PainterSlot {
  std::unique_ptr<QPainter> painter;
  int refs = 0;
  const void* owner = nullptr;
  uint64_t generation = 0;
};

std::map<const QPaintDevice*, PainterSlot>& Painters() {
  static auto* m = new std::map<const QPaintDevice*, PainterSlot>;
  return *m;
}

// Linear search over all devices by painter pointer; returns null for a painter not in the
// registry.
PainterSlot* SlotOf(QPainter* p) {
  for (auto& [device, slot] : Painters())
    if (slot.painter.get() == p) return &slot;
  return nullptr;
}

}  // namespace

// An image target wins over a recording; with neither, the result is null and the painter calls do
// nothing.
QPaintDevice* Target::Device() const {
  if (image) return image.get();
  return recording.get();
}

// The first acquisition for a device creates and begins a painter; if begin fails, the slot is
// removed and null is returned. Later acquisitions reuse the painter and add one reference.
QPainter* AcquirePainter(const Target& t) {
  QPaintDevice* d = t.Device();
  if (!d) return nullptr;
  PainterSlot& slot = Painters()[d];
  if (!slot.painter) {
    slot.painter = std::make_unique<QPainter>();
    if (!slot.painter->begin(d)) {
      Painters().erase(d);
      return nullptr;
    }
  }
  ++slot.refs;
  return slot.painter.get();
}

// Ends and forgets the painter when the last reference goes; an unknown device is ignored.
void ReleasePainter(const Target& t) {
  QPaintDevice* d = t.Device();
  auto it = Painters().find(d);
  if (it == Painters().end()) return;
  if (--it->second.refs > 0) return;
  it->second.painter->end();
  Painters().erase(it);
}

// Looks up the painter without taking a reference.
QPainter* ActivePainter(const Target& t) {
  auto it = Painters().find(t.Device());
  return it == Painters().end() ? nullptr : it->second.painter.get();
}

bool PainterStateIs(QPainter* p, const void* owner, uint64_t generation) {
  PainterSlot* s = SlotOf(p);
  return s && s->owner == owner && s->generation == generation;
}

void SetPainterState(QPainter* p, const void* owner, uint64_t generation) {
  if (PainterSlot* s = SlotOf(p)) {
    s->owner = owner;
    s->generation = generation;
  }
}

Handle Add(std::unique_ptr<Object> object) {
  Table& t = TheTable();
  const Handle h = t.next++;
  t.objects.emplace(h, std::move(object));
  return h;
}

Object* Find(Handle h) {
  if (h == 0) return nullptr;
  auto& objects = TheTable().objects;
  auto it = objects.find(h);
  return it == objects.end() ? nullptr : it->second.get();
}

// Fails for handle 0, an unknown handle or a different kind; the object is destroyed only after
// erase, so its destructor runs while the table no longer lists it.
bool Remove(Handle h, Kind k) {
  auto& objects = TheTable().objects;
  auto it = objects.find(h);
  if (h == 0 || it == objects.end() || it->second->kind != k) return false;
  std::unique_ptr<Object> gone = std::move(it->second);
  objects.erase(it);
  return true;  // gone is destroyed here, after the table no longer lists it
}

int Count(Kind k) {
  int n = 0;
  for (const auto& [h, o] : TheTable().objects)
    if (o->kind == k) ++n;
  return n;
}

namespace {
// Without a device, 96 dpi is assumed.
double DpiX(const QPaintDevice* d) { return d ? d->logicalDpiX() : 96.0; }
double DpiY(const QPaintDevice* d) { return d ? d->logicalDpiY() : 96.0; }
}  // namespace

// Device pixels per page unit times pageScale: inches (1 per inch) at 96 dpi give 96, and
// millimetres (25.4) give 3.78. Pixel, display and unknown units give 1 × pageScale.
double Graphics::PageFactorX() const {
  const double perInch = PageUnitPerInch(pageUnit).value_or(0);
  return (perInch > 0 ? DpiX(target.Device()) / perInch : 1.0) * pageScale;
}

double Graphics::PageFactorY() const {
  const double perInch = PageUnitPerInch(pageUnit).value_or(0);
  return (perInch > 0 ? DpiY(target.Device()) / perInch : 1.0) * pageScale;
}

// Points go through the world transform first, then through the page scaling.
QTransform Graphics::FullTransform() const { return world * QTransform::fromScale(PageFactorX(), PageFactorY()); }

// Units 1 and 2 make a cosmetic pen, whose width stays in device pixels. A dashed pen takes its
// caps from dashCap, a solid one from startCap; unknown codes fall back to flat caps, miter joins
// and solid lines.
QPen Pen::ToQPen() const {
  QPen p(FromArgb(argb));
  // A pixel pen keeps its width on the device whatever the world transform does.
  p.setWidthF(width);
  p.setCosmetic(unit == 2 || unit == 1);
  p.setStyle(DashStyle(dashStyle).value_or(Qt::SolidLine));
  if (dashStyle != 0) p.setCapStyle(DashCap(dashCap).value_or(Qt::FlatCap));
  else p.setCapStyle(LineCap(startCap).value_or(Qt::FlatCap));
  p.setJoinStyle(LineJoin(lineJoin).value_or(Qt::MiterJoin));
  return p;
}

// emSize is converted to pixels, then to points at the device dpi: 12 pixels at 96 dpi give 9 pt,
// with a floor of 0.1. Style bits 1, 2, 4 and 8 select bold, italic, underline and strike-out.
QFont Font::ToQFont(const QPaintDevice* device, double unitsToPixels) const {
  QFont f(family);
  const double px = emSize * unitsToPixels;
  f.setPointSizeF(std::max(0.1, px * 72.0 / DpiY(device)));
  f.setBold(style & 1);
  f.setItalic(style & 2);
  f.setUnderline(style & 4);
  f.setStrikeOut(style & 8);
  return f;
}

// Window origin to viewport origin, scaled by viewport / window extent only in map modes 7 and 8
// with a non-zero window extent. With window origin (100, 0), viewport origin (10, 0) and no
// scale, x = 100 maps to 10.
QTransform Dc::Mapping() const {
  QTransform m;
  m.translate(viewportOrg.x(), viewportOrg.y());
  if ((mapMode == 7 || mapMode == 8) && windowExt.width() != 0 && windowExt.height() != 0)
    m.scale(double(viewportExt.width()) / windowExt.width(), double(viewportExt.height()) / windowExt.height());
  m.translate(-windowOrg.x(), -windowOrg.y());
  return m;
}

std::optional<Qt::PenStyle> DashStyle(int32_t v) {
  switch (v) {
    case 0: return Qt::SolidLine;
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return std::nullopt;
  }
}

std::optional<Qt::PenCapStyle> LineCap(int32_t v) {
  switch (v) {
    case 0: return Qt::FlatCap;
    case 1: return Qt::SquareCap;
    case 2: return Qt::RoundCap;
    case 3: return Qt::FlatCap;  // triangle: Qt has none, the flat end is the nearest
    case 0x10: return Qt::FlatCap;
    case 0x11: return Qt::SquareCap;
    case 0x12: return Qt::RoundCap;
    case 0x13:
    case 0x14: return Qt::SquareCap;
    default: return std::nullopt;
  }
}

std::optional<Qt::PenCapStyle> DashCap(int32_t v) {
  switch (v) {
    case 0: return Qt::FlatCap;
    case 2: return Qt::RoundCap;
    case 3: return Qt::FlatCap;
    default: return std::nullopt;
  }
}

std::optional<Qt::PenJoinStyle> LineJoin(int32_t v) {
  switch (v) {
    case 0: return Qt::MiterJoin;
    case 1: return Qt::BevelJoin;
    case 2: return Qt::RoundJoin;
    case 3: return Qt::SvgMiterJoin;
    default: return std::nullopt;
  }
}

// Codes 0 to 5 are the basic hatches, 6 to 17 the density fills, and 18 to 52 cycle through the
// basic six: 20 gives (20 - 18) % 6 = 2, BDiagPattern.
std::optional<Qt::BrushStyle> HatchStyle(int32_t v) {
  static constexpr Qt::BrushStyle kBasic[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::BDiagPattern,
                                              Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  // 5 % to 90 % fills, lightest first.
  static constexpr Qt::BrushStyle kPercent[] = {Qt::Dense7Pattern, Qt::Dense7Pattern, Qt::Dense6Pattern,
                                                Qt::Dense6Pattern, Qt::Dense5Pattern, Qt::Dense5Pattern,
                                                Qt::Dense4Pattern, Qt::Dense3Pattern, Qt::Dense3Pattern,
                                                Qt::Dense2Pattern, Qt::Dense2Pattern, Qt::Dense1Pattern};
  if (v >= 0 && v <= 5) return kBasic[v];
  if (v >= 6 && v <= 17) return kPercent[v - 6];
  if (v >= 18 && v <= 52) return kBasic[(v - 18) % 6];
  return std::nullopt;
}

// 0 marks device-pixel units; PageFactorX and PageFactorY treat it like an unknown unit, as factor
// 1.
std::optional<double> PageUnitPerInch(int32_t v) {
  switch (v) {
    case 1:
    case 2: return 0.0;  // display and pixel: device pixels
    case 3: return 72.0;
    case 4: return 1.0;
    case 5: return 300.0;
    case 6: return 25.4;
    default: return std::nullopt;
  }
}

std::optional<bool> SmoothingAntialias(int32_t v) {
  if (v < 0 || v > 5) return std::nullopt;
  return v == 2 || v == 4 || v == 5;
}

std::optional<bool> InterpolationSmooth(int32_t v) {
  if (v < 0 || v > 7) return std::nullopt;
  return v != 5 && v != 1;
}

bool ValidQualityMode(int32_t v) { return v >= 0 && v <= 4; }
bool ValidTextHint(int32_t v) { return v >= 0 && v <= 5; }
bool ValidWrapMode(int32_t v) { return v >= 0 && v <= 4; }

// The outer empty result means an unknown mode; an inner empty path means no clip. An unset clip
// stands for the plane, a ±1e7 square. Union with an unset clip stays unset, and intersection with
// it is just the path.
std::optional<std::optional<QPainterPath>> CombineClip(const std::optional<QPainterPath>& clip,
                                                        const QPainterPath& path, int32_t mode) {
  // The whole plane, for combining with an unset clip.
  QPainterPath plane;
  plane.addRect(QRectF(-1e7, -1e7, 2e7, 2e7));
  const QPainterPath& a = clip ? *clip : plane;
  switch (mode) {
    case 0: return std::optional<QPainterPath>(path);
    case 1: return std::optional<QPainterPath>(clip ? a.intersected(path) : path);
    case 2: return clip ? std::optional<QPainterPath>(a.united(path)) : std::optional<QPainterPath>();
    case 3: return std::optional<QPainterPath>(a.subtracted(path).united(path.subtracted(a)));
    case 4: return std::optional<QPainterPath>(a.subtracted(path));
    case 5: return std::optional<QPainterPath>(path.subtracted(a));
    default: return std::nullopt;
  }
}

namespace {
// A path that equals its own bounding box is set as a clip rectangle; any other path as a clip
// path.
void ApplyClip(QPainter* p, const QPainterPath& clip) {
  const QRectF r = clip.boundingRect();
  QPainterPath box;
  box.addRect(r);
  if (clip == box) p->setClipRect(r);
  else p->setClipPath(clip);
}
}  // namespace

// Returns null when dcTaken is set or no painter is active. The clip is set under the identity
// transform, so it is read in device coordinates, and only then is the full transform set. The
// stamp skips all of this when this Graphics and generation configured the painter last.
QPainter* BeginDraw(Graphics& g) {
  if (g.dcTaken) return nullptr;
  QPainter* p = ActivePainter(g.target);
  if (!p) return nullptr;
  if (!PainterStateIs(p, &g, g.generation)) {
    p->setTransform(QTransform());
    if (g.clip) ApplyClip(p, *g.clip);
    else p->setClipping(false);
    p->setTransform(g.FullTransform());
    p->setRenderHint(QPainter::Antialiasing, SmoothingAntialias(g.smoothing).value_or(false));
    p->setRenderHint(QPainter::SmoothPixmapTransform, InterpolationSmooth(g.interpolation).value_or(false));
    p->setRenderHint(QPainter::TextAntialiasing, true);
    p->setOpacity(1);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    SetPainterState(p, &g, g.generation);
  }
  return p;
}

// Returns the image unchanged without a matrix or key. Pixels whose RGB equals the key (alpha
// ignored) become fully transparent. Other pixels form the row (r, g, b, a, 1) times the 5×5
// matrix, each result clamped to 0..1: an identity with m[3][3] = 0.5 turns alpha 255 into
// lround(127.5) = 128.
QImage ApplyImageAttributes(const QImage& image, const ImageAttributes& attributes) {
  if (!attributes.matrix && !attributes.colorKey) return image;
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  const uint32_t key = attributes.colorKey.value_or(0) & 0xFFFFFFu;
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb px = row[x];
      if (attributes.colorKey && (px & 0xFFFFFFu) == key) {
        row[x] = 0;
        continue;
      }
      if (!attributes.matrix) continue;
      const auto& m = *attributes.matrix;
      const float in[5] = {qRed(px) / 255.0f, qGreen(px) / 255.0f, qBlue(px) / 255.0f, qAlpha(px) / 255.0f, 1.0f};
      int c[4];
      for (int k = 0; k < 4; ++k) {
        float v = 0;
        for (int r = 0; r < 5; ++r) v += in[r] * m[r][k];
        c[k] = static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
      }
      row[x] = qRgba(c[0], c[1], c[2], c[3]);
    }
  }
  return out;
}

}  // namespace gdip
