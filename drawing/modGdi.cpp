/*
 * Emulates the classic device-context API on top of Qt, keeping contexts, bitmaps, pens, brushes,
 * regions and metafiles as handles in the shared gdip table. A context draws onto a QImage target:
 * its own 1 x 1 bitmap, a selected bitmap, a caller's image, or the painter of a graphics that
 * owns it. Drawing calls map logical coordinates to device pixels with the context's Mapping, then
 * take a painter from Begin and hand it back with Done. Each change to a context's selected
 * objects, clip or map mode bumps its generation, so the next Begin resets painter state that
 * another user may have altered.
 */
#include "drawing/modGdi.h"

#include <cmath>
#include <map>

#include "drawing/EmfWriter.h"
#include "drawing/RecordingDevice.h"

namespace gdi {

using namespace gdip;

namespace {

// Unpacks 0xBBGGRR into RGB; 0x0000FF gives pure red.
QColor FromBgr(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

std::shared_ptr<QImage> NewImage(int32_t w, int32_t h) {
  auto img = std::make_shared<QImage>(w, h, QImage::Format_RGB32);
  img->fill(Qt::black);
  // At the screen's resolution, so a picture recorded on the screen plays back pixel for pixel.
  const ReferenceScreen s = PrimaryScreen();
  if (s.DpiX() > 0 && s.DpiY() > 0) {
    // Converts dots per inch to dots per metre: 96 dpi gives 96 / 0.0254 = 3779.5, rounded to
    // 3780.
    img->setDotsPerMeterX(static_cast<int>(std::lround(s.DpiX() / 0.0254)));
    img->setDotsPerMeterY(static_cast<int>(std::lround(s.DpiY() / 0.0254)));
  }
  return img;
}

Handle Stock(int32_t index) {
  // Each stock object is made once and cached for the process, so repeated calls return the same
  // handle; an unknown index returns 0 and is not cached.
  static std::map<int32_t, Handle> made;
  auto it = made.find(index);
  if (it != made.end()) return it->second;
  Handle h = 0;
  switch (index) {
    case WHITE_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH: {
      auto b = std::make_unique<GdiBrush>();
      b->style = index == NULL_BRUSH ? BS_NULL : BS_SOLID;
      b->color = index == WHITE_BRUSH ? 0xFFFFFF : 0;
      // The stock flag makes DeleteObject keep the object, so a caller deleting a stock handle
      // cannot invalidate it for other contexts.
      b->stock = true;
      h = Add(std::move(b));
      break;
    }
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN: {
      auto p = std::make_unique<GdiPen>();
      p->style = index == NULL_PEN ? PS_NULL : PS_SOLID;
      p->color = index == WHITE_PEN ? 0xFFFFFF : 0;
      p->stock = true;
      h = Add(std::move(p));
      break;
    }
    default: return 0;
  }
  made[index] = h;
  return h;
}

// The painter of a context set up for GDI drawing in device pixels; release with Done.
QPainter* Begin(Dc& dc) {
  if (!dc.target) return nullptr;
  QPainter* p = dc.fromGraphics ? ActivePainter(dc.target) : AcquirePainter(dc.target);
  if (!p) return nullptr;
  // State is reapplied for every acquired painter, and for a graphics painter only when it was
  // last set up for another context or an older generation of this one.
  if (dc.fromGraphics == 0 || !PainterStateIs(p, &dc, dc.generation)) {
    // Identity transform: callers map to device pixels themselves through ToDevice or Mapping.
    p->setTransform(QTransform());
    if (dc.clip) p->setClipRect(*dc.clip);
    else p->setClipping(false);
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    p->setOpacity(1);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    SetPainterState(p, &dc, dc.generation);
  }
  return p;
}

void Done(Dc& dc) {
  // A graphics painter stays with its graphics, so only painters this context acquired are
  // released.
  if (!dc.fromGraphics) ReleasePainter(dc.target);
}

double ScaleX(const Dc& dc) { return std::abs(dc.Mapping().m11()); }

QPen PenFor(const Dc& dc) {
  const GdiPen* gp = Get<GdiPen>(dc.pen, Kind::GdiPen);
  if (!gp || gp->style == PS_NULL) return QPen(Qt::NoPen);
  QPen pen(FromBgr(gp->color));
  // Pen width is in logical units, scaled by the mapping's x factor and rounded, at least one
  // pixel: width 0 gives 1, width 6 at scale 0.5 gives 3.
  const int w = std::max(1, static_cast<int>(std::lround(gp->width * ScaleX(dc))));
  pen.setWidth(w);
  // Cosmetic keeps the width in device pixels even if a transform is later applied to the painter.
  pen.setCosmetic(true);
  // A one-pixel line leaves out its last pixel; wider pens have round ends and joins.
  pen.setCapStyle(w <= 1 ? Qt::FlatCap : Qt::RoundCap);
  pen.setJoinStyle(w <= 1 ? Qt::MiterJoin : Qt::RoundJoin);
  switch (gp->style) {
    case PS_DASH: pen.setStyle(Qt::DashLine); break;
    case PS_DOT: pen.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
    default: break;
  }
  return pen;
}

QBrush BrushFor(const Dc& dc) {
  const GdiBrush* gb = Get<GdiBrush>(dc.brush, Kind::GdiBrush);
  if (!gb || gb->style == BS_NULL) return QBrush(Qt::NoBrush);
  return QBrush(FromBgr(gb->color));
}

QPoint ToDevice(const Dc& dc, double x, double y) {
  const QPointF d = dc.Mapping().map(QPointF(x, y));
  // Rounds half away from zero, so 2.5 maps to pixel 3.
  return QPoint(static_cast<int>(std::lround(d.x())), static_cast<int>(std::lround(d.y())));
}

// The source image and its device rectangle for a copy.
const QImage* SourceImage(Handle src) {
  Dc* s = DcOf(src);
  // Null for a context with no image target, such as the screen's.
  return s && s->target.image ? s->target.image.get() : nullptr;
}

}  // namespace

Handle GetDC(int32_t hWnd) {
  // Each call makes a new screen context, released by ReleaseDC.
  if (hWnd != 0) return 0;
  auto dc = std::make_unique<Dc>();
  dc->screen = true;
  dc->pen = Stock(BLACK_PEN);
  dc->brush = Stock(WHITE_BRUSH);
  return Add(std::move(dc));
}

int32_t ReleaseDC(int32_t, Handle hdc) {
  Dc* dc = DcOf(hdc);
  // Only screen contexts are released here; memory contexts go through DeleteDC.
  if (!dc || !dc->screen) return 0;
  return Remove(hdc, Kind::Dc) ? 1 : 0;
}

Handle CreateCompatibleDC(Handle) {
  auto dc = std::make_unique<Dc>();
  auto bmp = std::make_unique<Bitmap>();
  bmp->image = NewImage(1, 1);
  dc->target.image = bmp->image;
  // Recorded as ownBitmap so DeleteDC frees the initial bitmap even after another has been
  // selected.
  dc->selectedBitmap = dc->ownBitmap = Add(std::move(bmp));
  dc->pen = Stock(BLACK_PEN);
  dc->brush = Stock(WHITE_BRUSH);
  return Add(std::move(dc));
}

Handle CreateImageDC(const std::shared_ptr<QImage>& image) {
  if (!image || image->isNull()) return 0;
  auto dc = std::make_unique<Dc>();
  dc->target.image = image;
  dc->pen = Stock(BLACK_PEN);
  dc->brush = Stock(WHITE_BRUSH);
  return Add(std::move(dc));
}

bool DeleteDC(Handle hdc) {
  Dc* dc = DcOf(hdc);
  // Screen contexts belong to ReleaseDC and graphics contexts to their graphics, so both are
  // refused.
  if (!dc || dc->screen || dc->fromGraphics) return false;
  const Handle own = dc->ownBitmap;
  Remove(hdc, Kind::Dc);
  // Only the context's own bitmap is freed; a bitmap the caller selected stays for the caller to
  // delete.
  if (own) Remove(own, Kind::Bitmap);
  return true;
}

Handle CreateCompatibleBitmap(Handle, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return 0;
  auto bmp = std::make_unique<Bitmap>();
  bmp->image = NewImage(w, h);
  // A null image here means the allocation failed, for example for a very large size.
  if (bmp->image->isNull()) return 0;
  return Add(std::move(bmp));
}

Handle CreateBitmapFromImage(const QImage& image) {
  if (image.isNull()) return 0;
  auto bmp = std::make_unique<Bitmap>();
  // The image is converted to a new copy, so later changes to the caller's image do not reach the
  // bitmap.
  bmp->image = std::make_shared<QImage>(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  return Add(std::move(bmp));
}

const QImage* BitmapImage(Handle hBitmap) {
  Bitmap* b = BitmapOf(hBitmap);
  return b ? b->image.get() : nullptr;
}

bool GetBitmapSize(Handle hBitmap, int32_t& width, int32_t& height) {
  const QImage* img = BitmapImage(hBitmap);
  if (!img) return false;
  width = img->width();
  height = img->height();
  return true;
}

Handle GetStockObject(int32_t index) { return Stock(index); }

Handle CreatePen(int32_t style, int32_t width, int32_t color) {
  // Accepts styles 0 to 5; a negative width is stored as 0, which PenFor still draws one pixel
  // wide.
  if (style < PS_SOLID || style > PS_NULL) return 0;
  auto p = std::make_unique<GdiPen>();
  p->style = style;
  p->width = std::max(0, width);
  p->color = color & 0xFFFFFF;
  return Add(std::move(p));
}

Handle CreateSolidBrush(int32_t color) { return CreateBrushIndirect(BS_SOLID, color); }

Handle CreateBrushIndirect(int32_t style, int32_t color) {
  if (style != BS_SOLID && style != BS_NULL) return 0;
  auto b = std::make_unique<GdiBrush>();
  b->style = style;
  b->color = color & 0xFFFFFF;
  return Add(std::move(b));
}

Handle CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  auto r = std::make_unique<Region>();
  // Corners are normalised and right and bottom made exclusive: (10, 10, 20, 30) gives a rectangle
  // 10 wide and 20 high from (10, 10), the same as (20, 30, 10, 10).
  r->rect = QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                  QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
  return Add(std::move(r));
}

Handle SelectObject(Handle hdc, Handle object) {
  Dc* dc = DcOf(hdc);
  Object* o = Find(object);
  if (!dc || !o) return 0;
  Handle old = 0;
  switch (o->kind) {
    case Kind::Bitmap:
      // Bitmaps go only into contexts that started with a bitmap; image contexts have none
      // selected and are refused.
      if (dc->screen || dc->fromGraphics || !dc->selectedBitmap) return 0;
      old = dc->selectedBitmap;
      dc->selectedBitmap = object;
      dc->target.image = static_cast<Bitmap*>(o)->image;
      break;
    case Kind::GdiPen:
      old = dc->pen;
      dc->pen = object;
      break;
    case Kind::GdiBrush:
      old = dc->brush;
      dc->brush = object;
      break;
    case Kind::Region:
      SelectClipRgn(hdc, object);
      // A region is copied into the clip, so the region handle itself is returned rather than a
      // replaced one.
      return object;
    default: return 0;
  }
  // Makes the next Begin reapply painter state for this context.
  ++dc->generation;
  return old;
}

bool DeleteObject(Handle object) {
  Object* o = Find(object);
  if (!o) return false;
  switch (o->kind) {
    case Kind::GdiPen:
      // Stock objects report success without being removed.
      if (static_cast<GdiPen*>(o)->stock) return true;
      return Remove(object, Kind::GdiPen);
    case Kind::GdiBrush:
      if (static_cast<GdiBrush*>(o)->stock) return true;
      return Remove(object, Kind::GdiBrush);
    case Kind::Bitmap: return Remove(object, Kind::Bitmap);
    case Kind::Region: return Remove(object, Kind::Region);
    default: return false;
  }
}

int32_t SelectClipRgn(Handle hdc, Handle hrgn) {
  Dc* dc = DcOf(hdc);
  if (!dc) return 0;
  if (hrgn == 0) dc->clip.reset();
  else if (Region* r = Get<Region>(hrgn, Kind::Region)) dc->clip = r->rect;
  else return 0;
  ++dc->generation;
  // With no clip the result is 2, the same as a non-empty rectangle.
  return dc->clip && dc->clip->isEmpty() ? 1 : 2;  // NULLREGION, SIMPLEREGION
}

int32_t SetMapMode(Handle hdc, int32_t mode) {
  Dc* dc = DcOf(hdc);
  if (!dc || mode < 1 || mode > 8) return 0;
  const int32_t old = dc->mapMode;
  dc->mapMode = mode;
  ++dc->generation;
  return old;
}

int32_t GetMapMode(Handle hdc) {
  Dc* dc = DcOf(hdc);
  return dc ? dc->mapMode : 0;
}

bool SetWindowExtEx(Handle hdc, int32_t x, int32_t y) {
  Dc* dc = DcOf(hdc);
  if (!dc || x == 0 || y == 0) return false;
  // Extents are stored only in the two scalable modes; in the others the call still succeeds and
  // does nothing.
  if (dc->mapMode == MM_ANISOTROPIC || dc->mapMode == MM_ISOTROPIC) dc->windowExt = QSize(x, y);
  return true;
}

bool SetViewportExtEx(Handle hdc, int32_t x, int32_t y) {
  Dc* dc = DcOf(hdc);
  if (!dc || x == 0 || y == 0) return false;
  if (dc->mapMode == MM_ANISOTROPIC || dc->mapMode == MM_ISOTROPIC) dc->viewportExt = QSize(x, y);
  return true;
}

bool SetWindowOrgEx(Handle hdc, int32_t x, int32_t y) {
  Dc* dc = DcOf(hdc);
  if (!dc) return false;
  dc->windowOrg = QPoint(x, y);
  return true;
}

bool SetViewportOrgEx(Handle hdc, int32_t x, int32_t y) {
  Dc* dc = DcOf(hdc);
  if (!dc) return false;
  dc->viewportOrg = QPoint(x, y);
  return true;
}

bool DPtoLP(Handle hdc, QPoint* points, int32_t count) {
  Dc* dc = DcOf(hdc);
  if (!dc || !points) return false;
  bool invertible = false;
  const QTransform inv = dc->Mapping().inverted(&invertible);
  // A mapping with a zero scale cannot be inverted, and no point is changed.
  if (!invertible) return false;
  for (int32_t i = 0; i < count; ++i) {
    const QPointF q = inv.map(QPointF(points[i]));
    points[i] = QPoint(static_cast<int>(std::lround(q.x())), static_cast<int>(std::lround(q.y())));
  }
  return true;
}

bool LPtoDP(Handle hdc, QPoint* points, int32_t count) {
  Dc* dc = DcOf(hdc);
  if (!dc || !points) return false;
  for (int32_t i = 0; i < count; ++i) points[i] = ToDevice(*dc, points[i].x(), points[i].y());
  return true;
}

int32_t SetBkMode(Handle hdc, int32_t mode) {
  Dc* dc = DcOf(hdc);
  // Returns the previous mode, or 0 for a value other than TRANSPARENT or OPAQUE.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int32_t old = dc->bkMode;
  dc->bkMode = mode;
  return old;
}

int32_t GetDeviceCaps(Handle hdc, int32_t index) {
  if (!DcOf(hdc)) return 0;
  const ReferenceScreen s = PrimaryScreen();
  switch (index) {
    case HORZSIZE: return static_cast<int32_t>(std::lround(s.widthMm));
    case VERTSIZE: return static_cast<int32_t>(std::lround(s.heightMm));
    case HORZRES: return s.widthPx;
    case VERTRES: return s.heightPx;
    case LOGPIXELSX:
    // Logical resolution is reported as 96 whatever the screen's density.
    case LOGPIXELSY: return 96;
    default: return 0;
  }
}

bool MoveToEx(Handle hdc, int32_t x, int32_t y) {
  Dc* dc = DcOf(hdc);
  if (!dc) return false;
  // Stored in logical units and mapped only when LineTo draws, so a mapping change in between
  // applies to both ends.
  dc->position = QPointF(x, y);
  return true;
}

bool LineTo(Handle hdc, int32_t x, int32_t y) {
  Dc* dc = DcOf(hdc);
  if (!dc) return false;
  QPainter* p = Begin(*dc);
  if (!p) return false;
  const QPoint a = ToDevice(*dc, dc->position.x(), dc->position.y());
  const QPoint b = ToDevice(*dc, x, y);
  p->setPen(PenFor(*dc));
  p->setBrush(Qt::NoBrush);
  p->drawLine(a, b);
  Done(*dc);
  // The position moves only after a drawn line; when Begin fails it stays where it was.
  dc->position = QPointF(x, y);
  return true;
}

bool Rectangle(Handle hdc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Dc* dc = DcOf(hdc);
  if (!dc) return false;
  QPainter* p = Begin(*dc);
  if (!p) return false;
  const QPoint a = ToDevice(*dc, left, top);
  const QPoint b = ToDevice(*dc, right, bottom);
  // Corners are normalised and made exclusive: left 0, right 10 gives device columns 0 to 9.
  const QRect r(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
  if (r.width() > 0 && r.height() > 0) {
    const QBrush brush = BrushFor(*dc);
    // Filled with fillRect so the pen does not change the filled area.
    if (brush.style() != Qt::NoBrush) p->fillRect(r, brush);
    p->setPen(PenFor(*dc));
    p->setBrush(Qt::NoBrush);
    // A one-pixel outline of a QRect covers its right and bottom edge columns.
    p->drawRect(QRect(r.topLeft(), QSize(r.width() - 1, r.height() - 1)));
  }
  Done(*dc);
  return true;
}

bool BitBlt(Handle dst, int32_t x, int32_t y, int32_t w, int32_t h, Handle src, int32_t sx, int32_t sy,
            uint32_t rop) {
  return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

bool StretchBlt(Handle dst, int32_t x, int32_t y, int32_t w, int32_t h, Handle src, int32_t sx, int32_t sy,
                int32_t sw, int32_t sh, uint32_t rop) {
  Dc* d = DcOf(dst);
  Dc* s = DcOf(src);
  const QImage* img = SourceImage(src);
  if (!d || !s || !img || rop != SRCCOPY) return false;
  const QRectF from = s->Mapping().mapRect(QRectF(sx, sy, sw, sh));
  const QRectF to = d->Mapping().mapRect(QRectF(x, y, w, h));
  QPainter* p = Begin(*d);
  if (!p) return false;
  // Source mode copies the pixels, alpha included, instead of blending them over the target.
  p->setCompositionMode(QPainter::CompositionMode_Source);
  p->drawImage(to, *img, from);
  // Restored because Begin skips its reset while the painter's recorded state still matches this
  // context.
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  Done(*d);
  return true;
}

bool PlgBlt(Handle dst, const QPoint* points, Handle src, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  Dc* d = DcOf(dst);
  Dc* s = DcOf(src);
  const QImage* img = SourceImage(src);
  // A zero width or height would divide by zero when the affine map is built.
  if (!d || !s || !img || !points || w == 0 || h == 0) return false;
  const QRectF from = s->Mapping().mapRect(QRectF(sx, sy, w, h));
  const QPointF ul = d->Mapping().map(QPointF(points[0]));
  const QPointF ur = d->Mapping().map(QPointF(points[1]));
  const QPointF ll = d->Mapping().map(QPointF(points[2]));
  // The affine map taking the source rectangle's corners onto the three given ones.
  const double m11 = (ur.x() - ul.x()) / from.width(), m12 = (ur.y() - ul.y()) / from.width();
  const double m21 = (ll.x() - ul.x()) / from.height(), m22 = (ll.y() - ul.y()) / from.height();
  // For a source of (0, 0, 100, 50) and corners ul (10, 10), ur (110, 10), ll (10, 60), the map
  // has m11 = m22 = 1, m12 = m21 = 0 and offset (10, 10): a plain shift.
  const QTransform t(m11, m12, m21, m22, ul.x() - m11 * from.x() - m21 * from.y(),
                     ul.y() - m12 * from.x() - m22 * from.y());
  QPainter* p = Begin(*d);
  if (!p) return false;
  p->setTransform(t);
  p->drawImage(from.topLeft(), *img, from);
  // Reset to identity, as Begin assumes when it finds the painter's state current.
  p->setTransform(QTransform());
  Done(*d);
  return true;
}

QByteArray EnhMetaFileBits(Handle hemf) {
  const EnhMetafile* e = Get<EnhMetafile>(hemf, Kind::EnhMetafile);
  // Empty when the handle is no metafile or the metafile holds no recording.
  return e && e->recording ? EncodeEmf(*e->recording) : QByteArray();
}

bool DeleteEnhMetaFile(Handle hemf) { return Remove(hemf, Kind::EnhMetafile); }

}  // namespace gdi
