#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <QTransform>

class RecordingDevice;

// One table behind every handle of the drawing back-ends: graphics, pens, brushes, font families,
// fonts, string formats, metafiles, device contexts, bitmaps, GDI pens, brushes and regions.
// A handle is a positive 32-bit number, 0 means none, and no number is given out twice in a run,
// so a handle kept after its object was deleted finds nothing and acts as 0.
namespace gdip {

using Handle = int32_t;

enum class Kind : uint8_t {
  Graphics, Pen, Brush, FontFamily, Font, StringFormat, Metafile, Dc, Bitmap, GdiPen, GdiBrush, Region, Matrix,
  EnhMetafile, ImageAttributes
};

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
};

// A paint target: a bitmap's image or a metafile recording. Everything that draws on one target
// shares one QPainter on it, and sets its own state before each drawing.
struct Target {
  std::shared_ptr<QImage> image;
  std::shared_ptr<RecordingDevice> recording;
  QPaintDevice* Device() const;
  explicit operator bool() const { return image || recording; }
};

// The shared painter of a target, opened at the first Acquire and ended at the last Release.
QPainter* AcquirePainter(const Target& t);
void ReleasePainter(const Target& t);
// The painter of a target that is held open, or nullptr.
QPainter* ActivePainter(const Target& t);
// Marks who set the painter's state last, so a user that draws again unchanged skips setting it.
bool PainterStateIs(QPainter* p, const void* owner, uint64_t generation);
void SetPainterState(QPainter* p, const void* owner, uint64_t generation);

// A GDI+ graphics.
struct Graphics : Object {
  Graphics() : Object(Kind::Graphics) {}
  Target target;
  int32_t pageUnit = 1;  // display
  float pageScale = 1;
  QTransform world;
  int32_t smoothing = 0, interpolation = 0, compositing = 0, pixelOffset = 0, textHint = 0;
  std::optional<QPainterPath> clip;  // device pixels; none is infinite
  Handle dcTaken = 0;                // a device context handed out with GdipGetDC
  uint64_t generation = 1;
  // The scale of page units to device pixels (page unit and page scale).
  double PageFactorX() const;
  double PageFactorY() const;
  QTransform FullTransform() const;
  void Changed() { ++generation; }
};

struct Pen : Object {
  Pen() : Object(Kind::Pen) {}
  uint32_t argb = 0;
  float width = 1;
  int32_t unit = 2;
  int32_t dashStyle = 0, dashCap = 0, startCap = 0, endCap = 0, lineJoin = 0;
  QPen ToQPen() const;
};

struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  int32_t type = 0;  // 0 solid, 1 hatch, 2 texture, 4 linear gradient
  uint32_t color1 = 0, color2 = 0;
  int32_t hatchStyle = 0, wrapMode = 0;
  QBrush brush;
  std::shared_ptr<QImage> texture;
};

struct FontFamily : Object {
  FontFamily() : Object(Kind::FontFamily) {}
  QString name;
};

struct Font : Object {
  Font() : Object(Kind::Font) {}
  QString family;
  float emSize = 0;  // in the unit below
  int32_t style = 0, unit = 2;
  // The font for a device, sized so that its em is emSize units of the graphics' page.
  QFont ToQFont(const QPaintDevice* device, double unitsToPixels) const;
};

struct StringFormat : Object {
  StringFormat() : Object(Kind::StringFormat) {}
  int32_t attributes = 0;
};

struct Metafile : Object {
  Metafile() : Object(Kind::Metafile) {}
  std::shared_ptr<RecordingDevice> recording;
  bool handedToGdi = false;  // after GdipGetHemfFromMetafile it no longer draws
  QString filePath;          // recorded into a file: written when the recording ends
};

// A GDI enhanced metafile taken from a metafile: the same recording, no longer drawn by GDI+.
struct EnhMetafile : Object {
  EnhMetafile() : Object(Kind::EnhMetafile) {}
  std::shared_ptr<RecordingDevice> recording;
};

struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  std::shared_ptr<QImage> image;
};

// Image attributes: a 5 x 5 colour matrix (rows the input red, green, blue, alpha and 1, columns the
// output components, on components scaled to 0..1) and one colour key, each in effect when set.
struct ImageAttributes : Object {
  ImageAttributes() : Object(Kind::ImageAttributes) {}
  using ColorMatrix = std::array<std::array<float, 5>, 5>;
  std::optional<ColorMatrix> matrix;
  std::optional<uint32_t> colorKey;  // ARGB; pixels of this red, green and blue become transparent
};
// The image as drawn with the attributes: the colour key is matched on the source pixel, then the
// matrix maps every pixel. The result is 32-bit ARGB (not premultiplied) when anything applies.
QImage ApplyImageAttributes(const QImage& image, const ImageAttributes& attributes);

struct GdiPen : Object {
  GdiPen() : Object(Kind::GdiPen) {}
  int32_t style = 0, width = 0;
  int32_t color = 0;  // 0xBBGGRR
  bool stock = false;
};

struct GdiBrush : Object {
  GdiBrush() : Object(Kind::GdiBrush) {}
  int32_t style = 0;  // 0 solid, 1 null
  int32_t color = 0;
  bool stock = false;
};

struct Region : Object {
  Region() : Object(Kind::Region) {}
  QRect rect;
};

struct Matrix : Object {
  Matrix() : Object(Kind::Matrix) {}
  QTransform m;
};

// A device context: the screen's (no target), a memory context with a selected bitmap, or one
// taken from a graphics (sharing its painter).
struct Dc : Object {
  Dc() : Object(Kind::Dc) {}
  Target target;
  Handle selectedBitmap = 0, fromGraphics = 0;
  Handle ownBitmap = 0;  // the 1 x 1 bitmap a memory context starts with, deleted with it
  bool screen = false;
  int32_t mapMode = 1;  // MM_TEXT
  QSize windowExt{1, 1}, viewportExt{1, 1};
  QPoint windowOrg, viewportOrg;
  Handle pen = 0, brush = 0;
  int32_t bkMode = 2;  // opaque
  std::optional<QRect> clip;  // device pixels
  QPointF position;
  uint64_t generation = 1;
  // Logical units to device pixels under the mapping mode.
  QTransform Mapping() const;
};

Handle Add(std::unique_ptr<Object> object);
Object* Find(Handle h);
template <class T>
T* Get(Handle h, Kind k) {
  Object* o = Find(h);
  return o && o->kind == k ? static_cast<T*>(o) : nullptr;
}
// Removes and destroys the object; false when the handle names none of that kind.
bool Remove(Handle h, Kind k);
// Number of live objects of a kind (for tests of ownership).
int Count(Kind k);

inline Graphics* GraphicsOf(Handle h) { return Get<Graphics>(h, Kind::Graphics); }
inline Pen* PenOf(Handle h) { return Get<Pen>(h, Kind::Pen); }
inline Brush* BrushOf(Handle h) { return Get<Brush>(h, Kind::Brush); }
inline Font* FontOf(Handle h) { return Get<Font>(h, Kind::Font); }
inline FontFamily* FamilyOf(Handle h) { return Get<FontFamily>(h, Kind::FontFamily); }
inline Metafile* MetafileOf(Handle h) { return Get<Metafile>(h, Kind::Metafile); }
inline Dc* DcOf(Handle h) { return Get<Dc>(h, Kind::Dc); }
inline Bitmap* BitmapOf(Handle h) { return Get<Bitmap>(h, Kind::Bitmap); }
inline ImageAttributes* ImageAttributesOf(Handle h) { return Get<ImageAttributes>(h, Kind::ImageAttributes); }

// GDI+ numbers to Qt, one table each; nullopt for a number GDI+ does not define.
std::optional<Qt::PenStyle> DashStyle(int32_t v);          // 0 solid .. 4 dash-dot-dot
std::optional<Qt::PenCapStyle> LineCap(int32_t v);          // 0 flat, 1 square, 2 round, 3 triangle
std::optional<Qt::PenCapStyle> DashCap(int32_t v);          // 0 flat, 2 round, 3 triangle
std::optional<Qt::PenJoinStyle> LineJoin(int32_t v);        // 0 miter, 1 bevel, 2 round, 3 miter clipped
std::optional<Qt::BrushStyle> HatchStyle(int32_t v);        // 0 .. 52
std::optional<double> PageUnitPerInch(int32_t v);           // 1 display .. 6 millimetre; pixel: 0
std::optional<bool> SmoothingAntialias(int32_t v);          // 0 .. 5
std::optional<bool> InterpolationSmooth(int32_t v);         // 0 .. 7
bool ValidQualityMode(int32_t v);                           // compositing and pixel offset 0 .. 4
bool ValidTextHint(int32_t v);                              // 0 .. 5
bool ValidWrapMode(int32_t v);                              // 0 .. 4
// Combines a clip with a path by GDI+ combine mode 0 replace, 1 intersect, 2 union, 3 xor,
// 4 exclude, 5 complement; nullopt for other modes. An unset clip is the whole plane.
std::optional<std::optional<QPainterPath>> CombineClip(const std::optional<QPainterPath>& clip,
                                                        const QPainterPath& path, int32_t mode);

inline QColor FromArgb(uint32_t argb) {
  return QColor::fromRgb((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
}
inline uint32_t ToArgb(const QColor& c) { return c.rgba(); }

// Prepares the shared painter of a graphics for GDI+ drawing: its transform, clip and quality.
// nullptr when the graphics cannot draw (no target, or a device context is taken from it).
QPainter* BeginDraw(Graphics& g);

}  // namespace gdip
