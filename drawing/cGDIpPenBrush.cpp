/*
 * Keeps a per-owner registry of the pens and brushes it creates in the handle tables reached
 * through Add, Remove, PenOf and BrushOf, and converts between colour forms. Each creator checks
 * Available, adds the object, then calls Register, which records an entry keyed by the decimal
 * handle, with the kind letter plus the handle as its value. Texture brushes add a second entry,
 * keyed "o" plus the handle, that holds their cloned image. DestroyPen, DestroyBrush and Clear
 * remove both entries, and the destructor runs Clear before leaving the token's user list.
 */
#include "drawing/cGDIpPenBrush.h"

#include <cmath>

#include <QLinearGradient>
#include <QPainter>

#include "drawing/GdipHandles.h"
#include "drawing/IGdipImage.h"
#include "foundation/AppHooks.h"

using namespace gdip;

cGDIpPenBrush::~cGDIpPenBrush() {
  // An owner that was never attached registered nothing, so there is nothing to delete or
  // unregister.
  if (!m_token) return;
  // Clear and RemoveUser are wrapped so that no exception leaves the destructor.
  try {
    Clear();
    m_token->RemoveUser(this);
  } catch (...) {
  }
  m_token.reset();
}

bool cGDIpPenBrush::Available() const { return m_token && m_token->Token() != 0; }

void cGDIpPenBrush::AttachTokenClass(const std::shared_ptr<cGDIpToken>& tokenClass) {
  // A second attach, a null token or a token whose Token is 0 is ignored, so this user joins at
  // most one token.
  if (m_token || !tokenClass || tokenClass->Token() == 0) return;
  m_token = tokenClass;
  m_token->AddUser(this);
  m_registry = true;
}

void cGDIpPenBrush::Register(int32_t handle, char kind) {
  // Handle 17 registered as a brush gives key "17" and value "b17"; Clear reads the kind back from
  // the value's first letter.
  m_entries.push_back({std::to_string(handle), std::string(1, kind) + std::to_string(handle), nullptr});
}

void cGDIpPenBrush::RemoveKey(const std::string& key) {
  // Only the first entry with the key is erased; a handle is registered once, so it is the only
  // one.
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (it->key == key) {
      m_entries.erase(it);
      return;
    }
  }
}

int32_t cGDIpPenBrush::ObjectCount() const {
  int32_t n = 0;
  // Entries carrying an image are the "o" entries holding texture copies, not objects of their
  // own.
  for (const Entry& e : m_entries)
    if (!e.image) ++n;
  return n;
}

uint32_t cGDIpPenBrush::RGBtoARGB(uint32_t rgb, uint8_t opacity) const {
  // Swaps the red and blue bytes and puts the opacity on top: OLE 0x00336699 with opacity 255
  // becomes 0xFF996633.
  return uint32_t(opacity) << 24 | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

uint32_t cGDIpPenBrush::ARGBtoRGB(uint32_t argb) const {
  // The inverse swap, dropping alpha: 0xFF996633 gives 0x00336699.
  return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16;
}

uint32_t cGDIpPenBrush::ARGBtoRGB(uint32_t argb, uint8_t& opacity) const {
  opacity = static_cast<uint8_t>(argb >> 24);
  return ARGBtoRGB(argb);
}

uint32_t cGDIpPenBrush::SystemColorToRGB(uint32_t sysColorValue) const {
  // Only the low byte picks the colour, so the system-colour flag needs no test; without app hooks
  // the built-in default table answers, and the result is cut to 24 bits.
  const int index = static_cast<int>(sysColorValue & 0xFF);
  IAppHooks* h = AppHooks();
  return static_cast<uint32_t>(h ? h->SysColor(index) : IAppHooks::DefaultSysColor(index)) & 0xFFFFFF;
}

uint32_t cGDIpPenBrush::SystemColorToARGB(uint32_t sysColorValue, uint8_t opacity) const {
  return RGBtoARGB(SystemColorToRGB(sysColorValue), opacity);
}

void cGDIpPenBrush::Clear() {
  // Walks backward by index because removing a brush's "o" entry can shrink the vector below i;
  // the size test then skips indices that no longer exist.
  for (size_t i = m_entries.size(); i-- > 0;) {
    if (i >= m_entries.size()) continue;
    // A copy, since RemoveKey erases elements and would leave a reference dangling.
    const Entry e = m_entries[i];
    // Texture copies are dropped together with their brush, never on their own.
    if (e.image) continue;
    // The value is the kind letter followed by the decimal handle, so the rest parses back to the
    // handle.
    const int32_t h = static_cast<int32_t>(std::stol(e.value.substr(1)));
    if (e.value[0] == 'b') {
      // The type must be read before Remove deletes the brush; type 2 marks a texture brush that
      // has an "o" entry.
      if (GetBrushType(h) == 2) RemoveKey("o" + std::to_string(h));
      Remove(h, Kind::Brush);
    } else if (e.value[0] == 'p') {
      Remove(h, Kind::Pen);
    }
    RemoveKey(e.key);
  }
}

int32_t cGDIpPenBrush::CreatePen(uint32_t argbColor, float penWidth, int32_t penStyle, int32_t dashCapStyle) {
  // !(penWidth > 0) also rejects NaN, which compares false.
  if (!Available() || !(penWidth > 0) || !std::isfinite(penWidth)) return 0;
  auto p = std::make_unique<Pen>();
  p->argb = argbColor;
  p->width = penWidth;
  p->unit = 2;
  // Registered before the style settings, which cannot fail; a dash style or dash cap that
  // DashStyle or DashCap does not accept leaves the pen's default.
  const int32_t h = Add(std::move(p));
  Register(h, 'p');
  Pen* pen = PenOf(h);
  if (DashStyle(penStyle)) pen->dashStyle = penStyle;
  if (DashCap(dashCapStyle)) pen->dashCap = dashCapStyle;
  return h;
}

int32_t cGDIpPenBrush::CreateSolidBrush(uint32_t argbColor) {
  if (!Available()) return 0;
  auto b = std::make_unique<Brush>();
  b->type = 0;
  b->color1 = argbColor;
  b->brush = QBrush(FromArgb(argbColor));
  const int32_t h = Add(std::move(b));
  Register(h, 'b');
  return h;
}

int32_t cGDIpPenBrush::MakeLinearBrush(double x1, double y1, double x2, double y2, uint32_t start, uint32_t end,
                                       int32_t wrap) {
  // A line gradient has no clamped form.
  if (!Available() || !ValidWrapMode(wrap) || wrap == 4 || (x1 == x2 && y1 == y2)) return 0;
  QLinearGradient g(x1, y1, x2, y2);
  g.setColorAt(0, FromArgb(start));
  g.setColorAt(1, FromArgb(end));
  // Mode 0 repeats the colour run beyond the end points; any other accepted mode reflects it.
  g.setSpread(wrap == 0 ? QGradient::RepeatSpread : QGradient::ReflectSpread);
  auto b = std::make_unique<Brush>();
  b->type = 4;
  b->color1 = start;
  b->color2 = end;
  b->wrapMode = wrap;
  b->brush = QBrush(g);
  const int32_t h = Add(std::move(b));
  Register(h, 'b');
  return h;
}

int32_t cGDIpPenBrush::CreateGradientBrushRect(int32_t l, int32_t t, int32_t w, int32_t h, uint32_t start,
                                               uint32_t end, int32_t gradient, int32_t wrapMode) {
  // Each case joins two corners of the rectangle: gradient 3 on (0, 0, 100, 50) runs from (100, 0)
  // to (0, 50). Any other gradient number returns 0.
  if (w <= 0 || h <= 0) return 0;
  switch (gradient) {
    case 0: return MakeLinearBrush(l, t, l + w, t, start, end, wrapMode);
    case 1: return MakeLinearBrush(l, t, l, t + h, start, end, wrapMode);
    case 2: return MakeLinearBrush(l, t, l + w, t + h, start, end, wrapMode);
    case 3: return MakeLinearBrush(l + w, t, l, t + h, start, end, wrapMode);
    default: return 0;
  }
}

int32_t cGDIpPenBrush::CreateGradientBrushRectAngled(int32_t l, int32_t t, int32_t w, int32_t h, uint32_t start,
                                                     uint32_t end, float angle, bool, int32_t wrapMode) {
  if (w <= 0 || h <= 0 || !std::isfinite(angle)) return 0;
  // The gradient runs along the angle (degrees, clockwise) across the whole rectangle.
  const double a = angle * M_PI / 180.0;
  const double dx = std::cos(a), dy = std::sin(a);
  // half is half the rectangle's extent along the direction, so the end points reach its outermost
  // corners. Angle 0 on a 100 x 50 rectangle at the origin gives dx 1, half 50 and a line from (0,
  // 25) to (100, 25); angle 90 gives (50, 0) to (50, 50). angleIsScalable is not used.
  const double half = (std::abs(dx) * w + std::abs(dy) * h) / 2;
  const double cx = l + w / 2.0, cy = t + h / 2.0;
  return MakeLinearBrush(cx - dx * half, cy - dy * half, cx + dx * half, cy + dy * half, start, end, wrapMode);
}

int32_t cGDIpPenBrush::CreateGradientLineBrush(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t start,
                                               uint32_t end, int32_t wrapMode) {
  return MakeLinearBrush(x1, y1, x2, y2, start, end, wrapMode);
}

int32_t cGDIpPenBrush::CreateHatchBrush(int32_t style, uint32_t fore, uint32_t back) {
  const auto pattern = HatchStyle(style);
  if (!Available() || !pattern) return 0;
  // An 8 x 8 tile: the pattern in the fore colour over the back colour.
  QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
  // The back colour fills the tile first; the hatch pattern then paints only its set pixels in the
  // fore colour.
  tile.fill(FromArgb(back));
  {
    QPainter p(&tile);
    p.fillRect(tile.rect(), QBrush(FromArgb(fore), *pattern));
  }
  auto b = std::make_unique<Brush>();
  b->type = 1;
  b->color1 = fore;
  b->color2 = back;
  b->hatchStyle = style;
  b->brush = QBrush(tile);
  const int32_t h = Add(std::move(b));
  Register(h, 'b');
  return h;
}

int32_t cGDIpPenBrush::CreateBrushFromImage(const std::shared_ptr<IGdipImage>& imageClass, bool withImageAttributes,
                                            int32_t wrapMode) {
  if (!Available() || !imageClass || imageClass->Handle() == 0 || !ValidWrapMode(wrapMode)) return 0;
  // The brush draws from a clone, so later changes to the caller's image do not reach it; the "o"
  // entry pushed below keeps the clone's owning pointer for as long as the brush is registered.
  std::shared_ptr<IGdipImage> copy = imageClass->CloneImage(0, 0, withImageAttributes);
  if (!copy) return 0;
  Bitmap* bmp = BitmapOf(copy->Handle());
  if (!bmp || !bmp->image) return 0;
  auto b = std::make_unique<Brush>();
  b->type = 2;
  b->wrapMode = wrapMode;
  b->texture = bmp->image;
  b->brush = QBrush(*bmp->image);
  const int32_t h = Add(std::move(b));
  Register(h, 'b');
  m_entries.push_back({"o" + std::to_string(h), {}, copy});
  return h;
}

bool cGDIpPenBrush::DestroyPen(int32_t penHandle) {
  if (!Available() || penHandle == 0) return false;
  // The registry entry is removed even when Remove fails, so a dead handle does not stay listed.
  const bool ok = Remove(penHandle, Kind::Pen);
  RemoveKey(std::to_string(penHandle));
  return ok;
}

bool cGDIpPenBrush::DestroyBrush(int32_t brushHandle) {
  if (!Available() || brushHandle == 0) return false;
  // Read before Remove, after which the lookup would give 0 and the "o" entry would be missed.
  const int32_t type = GetBrushType(brushHandle);
  const bool ok = Remove(brushHandle, Kind::Brush);
  RemoveKey(std::to_string(brushHandle));
  if (type == 2) RemoveKey("o" + std::to_string(brushHandle));
  return ok;
}

int32_t cGDIpPenBrush::GetBrushType(int32_t brushHandle) const {
  const Brush* b = Available() ? BrushOf(brushHandle) : nullptr;
  return b ? b->type : 0;
}

bool cGDIpPenBrush::GetGradientLineBrushColors(int32_t brushHandle, uint32_t& start, uint32_t& end) const {
  const Brush* b = Available() ? BrushOf(brushHandle) : nullptr;
  if (!b || b->type != 4) return false;
  start = b->color1;
  end = b->color2;
  return true;
}

bool cGDIpPenBrush::GetGradientLineBrushWrapMode(int32_t brushHandle, int32_t& wrapMode) const {
  const Brush* b = Available() ? BrushOf(brushHandle) : nullptr;
  if (!b || b->type != 4) return false;
  wrapMode = b->wrapMode;
  return true;
}

bool cGDIpPenBrush::GetHatchBrushColors(int32_t brushHandle, uint32_t& fore, uint32_t& back) const {
  const Brush* b = Available() ? BrushOf(brushHandle) : nullptr;
  if (!b || b->type != 1) return false;
  back = b->color2;
  fore = b->color1;
  return true;
}

int32_t cGDIpPenBrush::GetHatchStyle(int32_t brushHandle) const {
  const Brush* b = Available() ? BrushOf(brushHandle) : nullptr;
  return b && b->type == 1 ? b->hatchStyle : 0;
}

bool cGDIpPenBrush::GetPenProps(int32_t penHandle, uint32_t& argbColor, float& width, int32_t& penStyle,
                                int32_t& dashCapStyle, int32_t& endCap, int32_t& startCap) const {
  const Pen* p = Available() ? PenOf(penHandle) : nullptr;
  if (!p) return false;
  argbColor = p->argb;
  dashCapStyle = p->dashCap;
  penStyle = p->dashStyle;
  width = p->width;
  endCap = p->endCap;
  startCap = p->startCap;
  return true;
}

uint32_t cGDIpPenBrush::GetSolidBrushColorARGB(int32_t brushHandle) const {
  const Brush* b = Available() ? BrushOf(brushHandle) : nullptr;
  return b && b->type == 0 ? b->color1 : 0;
}

bool cGDIpPenBrush::SetGradientColors(int32_t brushHandle, uint32_t start, uint32_t end) {
  Brush* b = Available() ? BrushOf(brushHandle) : nullptr;
  if (!b || b->type != 4) return false;
  // The stored gradient is copied so that its end points and spread are kept. Only type 4 brushes
  // get here, and MakeLinearBrush builds those from a QLinearGradient, which makes the cast hold.
  QLinearGradient g = *static_cast<const QLinearGradient*>(b->brush.gradient());
  g.setStops({{0.0, FromArgb(start)}, {1.0, FromArgb(end)}});
  b->brush = QBrush(g);
  b->color1 = start;
  b->color2 = end;
  return true;
}

bool cGDIpPenBrush::SetGradientWrapMode(int32_t brushHandle, int32_t wrapMode) {
  Brush* b = Available() ? BrushOf(brushHandle) : nullptr;
  if (!b || b->type != 4 || !ValidWrapMode(wrapMode) || wrapMode == 4) return false;
  QLinearGradient g = *static_cast<const QLinearGradient*>(b->brush.gradient());
  g.setSpread(wrapMode == 0 ? QGradient::RepeatSpread : QGradient::ReflectSpread);
  b->brush = QBrush(g);
  b->wrapMode = wrapMode;
  return true;
}

bool cGDIpPenBrush::SetPenColor(int32_t penHandle, uint32_t argbColor) {
  Pen* p = Available() ? PenOf(penHandle) : nullptr;
  if (!p) return false;
  p->argb = argbColor;
  return true;
}

bool cGDIpPenBrush::SetPenWidth(int32_t penHandle, float width) {
  Pen* p = Available() ? PenOf(penHandle) : nullptr;
  // Unlike CreatePen, a width of 0 is accepted; negative, NaN and infinite widths are not.
  if (!p || !(width >= 0) || !std::isfinite(width)) return false;
  p->width = width;
  return true;
}

bool cGDIpPenBrush::SetPenLineJoin(int32_t penHandle, int32_t join) {
  Pen* p = Available() ? PenOf(penHandle) : nullptr;
  if (!p || !LineJoin(join)) return false;
  p->lineJoin = join;
  return true;
}

bool cGDIpPenBrush::SetPenEndCaps(int32_t penHandle, int32_t whichEnd, int32_t capStyle) {
  Pen* p = Available() ? PenOf(penHandle) : nullptr;
  if (!p || !LineCap(capStyle)) return false;
  (whichEnd == 1 ? p->endCap : p->startCap) = capStyle;
  return true;
}
