/*
 * Turns the commands of a RecordingDevice into the bytes of an enhanced metafile. An Encoder
 * writes the header record first, then walks the commands in order. Whenever a command refers to a
 * different recorded state, it re-emits the pen, brush and clip for that state, and each of these
 * is cached so that unchanged objects are not re-created; text commands set up their font on
 * demand. Every drawing command is mapped through its state's transform to rounded integer points
 * and written through Record, which also counts the records. After the end-of-file record, the
 * total byte and record counts are patched into the header at fixed offsets.
 */
#include "drawing/EmfWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include <QFontMetricsF>
#include <QSaveFile>

#include "drawing/RecordingDevice.h"

namespace {

// Object slots: 0 is the metafile itself; one pen, one brush and one font are live at a time.
constexpr uint32_t kPenSlot = 1, kBrushSlot = 2, kFontSlot = 3, kHandles = 4;
// Stock object handles carry the top bit, so they can never collide with the slot numbers 1 to 3
// above.
constexpr uint32_t kStock = 0x80000000u;
constexpr uint32_t kWhiteBrush = kStock | 0, kNullBrush = kStock | 5, kBlackPen = kStock | 7, kNullPen = kStock | 8,
                   kSystemFont = kStock | 13;

// Append-only byte writer: each field is copied in host byte order, and Pad4 zero-fills to the
// next multiple of 4 (6 bytes become 8).
class Bytes {
 public:
  void U32(uint32_t v) { Raw(&v, 4); }
  void I32(int32_t v) { Raw(&v, 4); }
  void U16(uint16_t v) { Raw(&v, 2); }
  void I16(int16_t v) { Raw(&v, 2); }
  void U8(uint8_t v) { Raw(&v, 1); }
  void F32(float v) { Raw(&v, 4); }
  void Raw(const void* p, size_t n) { m_b.append(static_cast<const char*>(p), static_cast<qsizetype>(n)); }
  void Pad4() {
    while (m_b.size() % 4) m_b.append('\0');
  }
  void Rect(int32_t l, int32_t t, int32_t r, int32_t b) {
    I32(l);
    I32(t);
    I32(r);
    I32(b);
  }
  qsizetype Size() const { return m_b.size(); }
  QByteArray& Data() { return m_b; }

 private:
  QByteArray m_b;  // the machine is little-endian, as the format
};

// Non-finite values become 0, and the clamp keeps lround inside int32: 3e9 gives 2000000000, and
// 2.5 gives 3 because lround rounds halves away from zero.
int32_t Round(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::lround(std::clamp(v, -2.0e9, 2.0e9)));
}

// Red goes in the low byte and blue in bits 16 to 23; alpha is dropped, so translucency is carried
// only by AlphaFill.
uint32_t ColorRef(const QColor& c) {
  return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

// Inclusive bounds; the default right and bottom of -1 make a fresh IRect empty.
struct IRect {
  int32_t l = 0, t = 0, r = -1, b = -1;
  bool Empty() const { return r < l || b < t; }
};

// Returns the empty default for no points; otherwise it starts from the first point and widens
// over all of them.
IRect BoundsOf(const std::vector<QPoint>& pts) {
  IRect r;
  if (pts.empty()) return r;
  r = {pts[0].x(), pts[0].y(), pts[0].x(), pts[0].y()};
  for (const QPoint& p : pts) {
    r.l = std::min(r.l, p.x());
    r.t = std::min(r.t, p.y());
    r.r = std::max(r.r, p.x());
    r.b = std::max(r.b, p.y());
  }
  return r;
}

bool Fits16(const std::vector<QPoint>& pts) {
  return std::all_of(pts.begin(), pts.end(), [](const QPoint& p) {
    return p.x() >= -32768 && p.x() <= 32767 && p.y() >= -32768 && p.y() <= 32767;
  });
}

// Single-use: Run reads the recording once and leaves the cached pen, brush, clip and font state
// behind.
class Encoder {
 public:
  explicit Encoder(const RecordingDevice& r) : m_r(r) {}

  QByteArray Run() {
    Header();
    Record(emr::SETBKMODE, [](Bytes& b) { b.U32(1); });  // transparent text background
    Record(emr::SETTEXTALIGN, [](Bytes& b) { b.U32(24); });  // reference point on the baseline
    // Starts at -1 so that the first command always selects its state; c.state must be a valid
    // index into States().
    int32_t current = -1;
    for (const RecordedCommand& c : m_r.Commands()) {
      if (c.state != current) {
        current = c.state;
        UseState(m_r.States()[static_cast<size_t>(c.state)]);
      }
      Command(c);
    }
    // Twelve body bytes: no palette entries, the offset at which palette entries would start (8 +
    // 4 + 4 = 16), and a closing copy of this record's total size (8 + 12 = 20).
    Record(emr::EOF_, [](Bytes& b) {
      b.U32(0);
      b.U32(16);
      b.U32(20);
    });
    // Patch the totals into the header.
    QByteArray& d = m_out.Data();
    // The header is the first record, so its byte count sits at 8 (type and size) + 16 (bounds) +
    // 16 (frame) + 4 (signature) + 4 (version) = 48, and its record count at 52.
    const uint32_t bytes = static_cast<uint32_t>(d.size());
    std::memcpy(d.data() + 48, &bytes, 4);
    std::memcpy(d.data() + 52, &m_records, 4);
    return d;
  }

 private:
  // The body is built in its own buffer so that its padded length is known before the type and
  // size are written; the size includes the 8-byte prefix, so SETBKMODE's 4-byte body gives 12.
  template <class Body>
  void Record(uint32_t type, Body body) {
    Bytes b;
    body(b);
    b.Pad4();
    m_out.U32(type);
    m_out.U32(static_cast<uint32_t>(b.Size() + 8));
    m_out.Raw(b.Data().constData(), static_cast<size_t>(b.Size()));
    ++m_records;
  }

  // Bounds are inclusive whole pixels: a drawn area from 0.5 to 99.2 gives left floor(0.5) = 0 and
  // right ceil(99.2) - 1 = 99. A null rectangle with no width gives the empty {0, 0, -1, -1}.
  void Header() {
    const QRectF drawn = m_r.DrawnBounds();
    IRect bounds;
    if (!(drawn.isNull() && drawn.width() <= 0))
      bounds = {static_cast<int32_t>(std::floor(drawn.left())), static_cast<int32_t>(std::floor(drawn.top())),
                static_cast<int32_t>(std::ceil(drawn.right())) - 1,
                static_cast<int32_t>(std::ceil(drawn.bottom())) - 1};
    else bounds = {0, 0, -1, -1};
    const QRectF f = m_r.FrameHM();
    const ReferenceScreen& s = m_r.Reference();
    const QString& desc = m_r.Description();
    Record(emr::HEADER, [&](Bytes& b) {
      b.Rect(bounds.l, bounds.t, bounds.r, bounds.b);
      b.Rect(Round(f.left()), Round(f.top()), Round(f.right()), Round(f.bottom()));
      b.U32(0x464D4520);  // " EMF"
      b.U32(0x10000);
      b.U32(0);  // bytes, patched
      b.U32(0);  // records, patched
      b.U16(kHandles);
      b.U16(0);
      b.U32(static_cast<uint32_t>(desc.size()));
      // 108 is the size of the fixed header fields, counted from the record start (8 + 16 + 16 +
      // 4·5 + 2·2 + 4·3 + 8 + 8 + 4·3 + 8), so the UTF-16 description follows them directly; its
      // length above counts characters, with no terminator, and Record pads the tail.
      b.U32(desc.isEmpty() ? 0 : 108);
      b.U32(0);  // palette entries
      b.I32(s.widthPx);
      b.I32(s.heightPx);
      b.I32(Round(s.widthMm));
      b.I32(Round(s.heightMm));
      b.U32(0);  // no pixel format
      b.U32(0);
      b.U32(0);  // no OpenGL
      b.I32(Round(s.widthMm * 1000));
      b.I32(Round(s.heightMm * 1000));
      for (QChar ch : desc) b.U16(ch.unicode());
    });
  }

  // Maps through the current state's transform and rounds; m_state must already be set, which Run
  // ensures by calling UseState before the first command.
  QPoint Dev(const QPointF& p) const {
    const QPointF q = m_state->transform.map(p);
    return QPoint(Round(q.x()), Round(q.y()));
  }

  void Select(uint32_t ih) {
    Record(emr::SELECTOBJECT, [&](Bytes& b) { b.U32(ih); });
  }
  void Delete(uint32_t ih) {
    Record(emr::DELETEOBJECT, [&](Bytes& b) { b.U32(ih); });
  }

  // The font is not set here; Text sets it only when text is drawn.
  void UseState(const RecordedState& s) {
    m_state = &s;
    Pen(s);
    Brush(s);
    Clip(s);
  }

  // A cosmetic width is used as given; any other width scales with the transform's mean scale: a
  // uniform scale of 2 has determinant 4, so a 1.5 width becomes 3.
  double PenPixels(const RecordedState& s) const {
    double w = s.pen.widthF();
    if (!s.pen.isCosmetic()) w *= std::sqrt(std::abs(s.transform.determinant()));
    return w;
  }

  // An empty want means no pen. m_penSet separates "never emitted" from a cached empty pen, so the
  // first state always emits a selection.
  void Pen(const RecordedState& s) {
    std::optional<std::tuple<uint32_t, int32_t, uint32_t>> want;
    if (s.pen.style() != Qt::NoPen) {
      uint32_t style = 0;
      switch (s.pen.style()) {
        case Qt::DashLine: style = 1; break;
        case Qt::DotLine: style = 2; break;
        case Qt::DashDotLine: style = 3; break;
        case Qt::DashDotDotLine: style = 4; break;
        default: break;
      }
      // A pen never goes below 1 pixel: 0.3 rounds to 0 and becomes 1.
      const int32_t width = std::max(1, Round(PenPixels(s)));
      want = std::make_tuple(style, width, ColorRef(s.pen.color()));
    }
    if (want == m_pen && m_penSet) return;
    m_penSet = true;
    // The stock black pen is selected before slot 1 is deleted, so that the slot is not deleted
    // while selected; the slot is then reused for the new pen.
    if (m_penMade) {
      Select(kBlackPen);
      Delete(kPenSlot);
      m_penMade = false;
    }
    m_pen = want;
    if (!want) {
      Select(kNullPen);
      return;
    }
    // A geometric pen keeps its width in every reader; flat ends and round joins as drawn here.
    Record(emr::EXTCREATEPEN, [&](Bytes& b) {
      b.U32(kPenSlot);
      b.U32(0);  // no brush bitmap
      b.U32(0);
      b.U32(0);
      b.U32(0);
      // The style comes from the switch above: Qt::SolidLine and any style not listed there give
      // 0.
      b.U32(0x10000 | 0x200 | std::get<0>(*want));  // PS_GEOMETRIC | PS_ENDCAP_FLAT | style
      b.U32(static_cast<uint32_t>(std::get<1>(*want)));
      b.U32(0);  // BS_SOLID
      b.U32(std::get<2>(*want));
      b.U32(0);
      b.U32(0);  // no style entries
    });
    Select(kPenSlot);
    m_penMade = true;
  }

  // A gradient brush is reduced to its first stop colour; a gradient without stops falls back to
  // the brush colour.
  static QColor BrushColor(const QBrush& br) {
    if (br.gradient() && !br.gradient()->stops().isEmpty()) return br.gradient()->stops().first().second;
    return br.color();
  }

  // Follows the same caching and slot pattern as Pen, with the stock white brush and slot 2. Only
  // the colour is kept, so patterned and gradient brushes come out solid.
  void Brush(const RecordedState& s) {
    std::optional<uint32_t> want;
    if (s.brush.style() != Qt::NoBrush) want = ColorRef(BrushColor(s.brush));
    if (want == m_brush && m_brushSet) return;
    m_brushSet = true;
    if (m_brushMade) {
      Select(kWhiteBrush);
      Delete(kBrushSlot);
      m_brushMade = false;
    }
    m_brush = want;
    if (!want) {
      Select(kNullBrush);
      return;
    }
    Record(emr::CREATEBRUSHINDIRECT, [&](Bytes& b) {
      b.U32(kBrushSlot);
      b.U32(0);  // solid
      b.U32(*want);
      b.U32(0);
    });
    Select(kBrushSlot);
    m_brushMade = true;
  }

  // Only the clip's bounding rectangle is written, so a non-rectangular clip widens to its box.
  // IRect has no equality operator, hence the field-by-field comparison; m_clipSet forces the
  // first state to emit.
  void Clip(const RecordedState& s) {
    std::optional<IRect> want;
    if (s.clipOn) {
      const QRectF r = s.clip.boundingRect();
      want = IRect{Round(r.left()), Round(r.top()), Round(r.right()), Round(r.bottom())};
    }
    const bool same = m_clipSet && want.has_value() == m_clip.has_value() &&
                      (!want || (want->l == m_clip->l && want->t == m_clip->t && want->r == m_clip->r &&
                                 want->b == m_clip->b));
    if (same) return;
    m_clipSet = true;
    m_clip = want;
    // Back to no clip, then the new rectangle.
    Record(emr::EXTSELECTCLIPRGN, [](Bytes& b) {
      b.U32(0);
      b.U32(5);  // RGN_COPY
    });
    if (want) Record(emr::INTERSECTCLIPRECT, [&](Bytes& b) { b.Rect(want->l, want->t, want->r, want->b); });
  }

  // The pixel height is the pixel size, or else the point size times dpi / 72, scaled by the
  // length of the transform's vertical column. A 10 pt font at 96 dpi gives 13.33, which rounds to
  // height -13; the negative value asks for character height. m_deviceFont is refreshed even when
  // the cached record is reused, because Text measures with it.
  void Font(const RecordedState& s) {
    const QFont& f = s.font;
    double px = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * m_r.logicalDpiY() / 72.0;
    px *= std::hypot(s.transform.m21(), s.transform.m22());
    const int32_t height = -std::max(1, Round(px));
    // At most 31 characters, so the 32-unit face field always keeps at least one terminating zero.
    const QString face = f.family().left(31);
    const auto key = std::make_tuple(height, f.bold(), f.italic(), f.underline(), f.strikeOut(), face);
    m_deviceFont = f;
    m_deviceFont.setPixelSize(std::max(1, -height));
    // m_fontMade stays false until the first creation, so the first text command always creates a
    // font.
    if (m_fontMade && key == m_font) return;
    if (m_fontMade) {
      Select(kSystemFont);
      Delete(kFontSlot);
    }
    m_font = key;
    Record(emr::EXTCREATEFONTINDIRECTW, [&](Bytes& b) {
      b.U32(kFontSlot);
      b.I32(height);
      b.I32(0);
      b.I32(0);
      b.I32(0);
      b.I32(f.bold() ? 700 : 400);
      b.U8(f.italic());
      b.U8(f.underline());
      b.U8(f.strikeOut());
      b.U8(1);  // default character set
      b.U8(0);
      b.U8(0);
      b.U8(4);  // antialiased quality
      b.U8(0);
      for (int i = 0; i < 32; ++i) b.U16(i < face.size() ? face[i].unicode() : 0);
      // The rest of the classic panose form: full name, style, version and the rest, all zero.
      for (int i = 0; i < 320 - 92; ++i) b.U8(0);
    });
    Select(kFontSlot);
    m_fontMade = true;
  }

  // Fewer than two points writes nothing, so callers may pass empty or one-point runs. The 16-bit
  // record type is chosen only when every point fits in int16.
  void Poly(uint32_t type16, uint32_t type32, const std::vector<QPoint>& pts) {
    if (pts.size() < 2) return;
    const IRect r = BoundsOf(pts);
    const bool small = Fits16(pts);
    Record(small ? type16 : type32, [&](Bytes& b) {
      b.Rect(r.l, r.t, r.r, r.b);
      b.U32(static_cast<uint32_t>(pts.size()));
      for (const QPoint& p : pts) {
        if (small) {
          b.I16(static_cast<int16_t>(p.x()));
          b.I16(static_cast<int16_t>(p.y()));
        } else {
          b.I32(p.x());
          b.I32(p.y());
        }
      }
    });
  }

  // True when the transform has no rotation or shear, so a mapped rectangle stays a rectangle.
  bool AxisAligned() const { return m_state->transform.m12() == 0 && m_state->transform.m21() == 0; }

  // Brush alpha times state opacity: 0.5 × 0.5 = 0.25, which becomes constant alpha 64 in
  // AlphaFill.
  double FillAlpha() const {
    return BrushColor(m_state->brush).alphaF() * m_state->opacity;
  }

  // Stretches a single 32-bit source pixel (bytes blue, green, red, 0) over r with a constant
  // alpha; empty rectangles are skipped.
  void AlphaFill(const QRect& r, const QColor& c, double alpha) {
    if (r.width() <= 0 || r.height() <= 0) return;
    Record(emr::ALPHABLEND, [&](Bytes& b) {
      b.Rect(r.left(), r.top(), r.right(), r.bottom());
      b.I32(r.left());
      b.I32(r.top());
      b.I32(r.width());
      b.I32(r.height());
      b.U8(0);  // source over
      b.U8(0);
      b.U8(static_cast<uint8_t>(std::clamp(Round(alpha * 255), 0, 255)));
      b.U8(0);  // constant alpha only
      b.I32(0);
      b.I32(0);
      const float identity[6] = {1, 0, 0, 1, 0, 0};
      for (float v : identity) b.F32(v);
      b.U32(0);         // background colour
      b.U32(0);         // DIB_RGB_COLORS
      // Offsets count from the record start: 108 is the end of the fixed fields, including the
      // 8-byte prefix, and the pixel at 148 follows the 40-byte bitmap header; the pixel is 4
      // bytes.
      b.U32(108);       // bitmap info at
      b.U32(40);
      b.U32(148);       // bits at
      b.U32(4);
      b.I32(1);
      b.I32(1);
      Dib(b, 1, 1);
      b.U8(static_cast<uint8_t>(c.blue()));
      b.U8(static_cast<uint8_t>(c.green()));
      b.U8(static_cast<uint8_t>(c.red()));
      b.U8(0);
    });
  }

  // A 40-byte uncompressed 32-bit bitmap header; a positive height means rows are stored
  // bottom-up, and the size is w·h·4 (4 for 1×1).
  static void Dib(Bytes& b, int32_t w, int32_t h) {
    b.U32(40);
    b.I32(w);
    b.I32(h);  // bottom-up rows
    b.U16(1);
    b.U16(32);
    b.U32(0);  // BI_RGB
    b.U32(static_cast<uint32_t>(w) * static_cast<uint32_t>(h) * 4);
    b.I32(0);
    b.I32(0);
    b.U32(0);
    b.U32(0);
  }

  // Points come in corner pairs, and an odd last point is ignored. Rotated or sheared rectangles
  // go out as four-corner polygons. A translucent fill is blended first; the outline is then drawn
  // with the brush switched to null, and Brush(*m_state) re-creates the fill brush because the
  // cache now holds null.
  void Rects(const RecordedCommand& c) {
    const QPointF* pts = m_r.Points().data() + c.first;
    for (int32_t i = 0; i + 1 < c.count; i += 2) {
      const QRectF r(pts[i], pts[i + 1]);
      if (!AxisAligned()) {
        Poly(emr::POLYGON16, emr::POLYGON, {Dev(r.topLeft()), Dev(r.topRight()), Dev(r.bottomRight()), Dev(r.bottomLeft())});
        continue;
      }
      const QRectF d = m_state->transform.mapRect(r);
      const QRect box(QPoint(Round(d.left()), Round(d.top())), QPoint(Round(d.right()), Round(d.bottom())));
      const bool filled = m_state->brush.style() != Qt::NoBrush;
      if (filled && FillAlpha() < 1.0) {
        AlphaFill(QRect(box.left(), box.top(), box.width() - 1, box.height() - 1), BrushColor(m_state->brush),
                  FillAlpha());
        if (m_state->pen.style() == Qt::NoPen) continue;
        // The outline alone over the blended fill.
        RecordedState outline = *m_state;
        outline.brush = Qt::NoBrush;
        Brush(outline);
        Record(emr::RECTANGLE, [&](Bytes& b) { b.Rect(box.left(), box.top(), box.right() + 1, box.bottom() + 1); });
        Brush(*m_state);
        continue;
      }
      Record(emr::RECTANGLE, [&](Bytes& b) { b.Rect(box.left(), box.top(), box.right(), box.bottom()); });
    }
  }

  // An unfilled path with exactly one move-to is written as a single Bezier polyline. Anything
  // else is written as a path bracket of moves, lines and Bezier runs, then filled, stroked or
  // both.
  void Path(const QPainterPath& path) {
    const bool filled = m_state->brush.style() != Qt::NoBrush;
    const bool stroked = m_state->pen.style() != Qt::NoPen;
    // An open outline of one figure goes as Beziers; anything else as a path.
    int moves = 0;
    for (int i = 0; i < path.elementCount(); ++i)
      if (path.elementAt(i).isMoveTo()) ++moves;
    std::vector<QPoint> bez;
    // A line becomes a cubic whose control points sit on its ends: move (0,0) then line (10,0)
    // gives (0,0), (0,0), (10,0), (10,0), four points and one Bezier.
    if (!filled && moves == 1) {
      for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPoint p = Dev(QPointF(e.x, e.y));
        if (e.isMoveTo()) bez.push_back(p);
        else if (e.isLineTo()) {
          const QPoint a = bez.back();
          bez.push_back(a);
          bez.push_back(p);
          bez.push_back(p);
        } else bez.push_back(p);
      }
      if (bez.size() >= 4) Poly(emr::POLYBEZIER16, emr::POLYBEZIER, bez);
      return;
    }
    Record(emr::SETPOLYFILLMODE, [&](Bytes& b) { b.U32(path.fillRule() == Qt::OddEvenFill ? 1 : 2); });
    Record(emr::BEGINPATH, [](Bytes&) {});
    std::vector<QPoint> run;
    // A run needs three points (one cubic after the current position); shorter runs are dropped.
    // Coordinates are clamped because this record is always 16-bit.
    auto flush = [&] {
      if (run.size() >= 3) {
        const IRect r = BoundsOf(run);
        Record(emr::POLYBEZIERTO16, [&](Bytes& b) {
          b.Rect(r.l, r.t, r.r, r.b);
          b.U32(static_cast<uint32_t>(run.size()));
          for (const QPoint& p : run) {
            b.I16(static_cast<int16_t>(std::clamp(p.x(), -32768, 32767)));
            b.I16(static_cast<int16_t>(std::clamp(p.y(), -32768, 32767)));
          }
        });
      }
      run.clear();
    };
    QPoint start, last;
    for (int i = 0; i < path.elementCount(); ++i) {
      const QPainterPath::Element e = path.elementAt(i);
      const QPoint p = Dev(QPointF(e.x, e.y));
      if (e.isMoveTo()) {
        flush();
        // Closes the previous figure when it ended where it started.
        if (i > 0 && last == start) Record(emr::CLOSEFIGURE, [](Bytes&) {});
        Record(emr::MOVETOEX, [&](Bytes& b) {
          b.I32(p.x());
          b.I32(p.y());
        });
        start = p;
      } else if (e.isLineTo()) {
        flush();
        Record(emr::LINETO, [&](Bytes& b) {
          b.I32(p.x());
          b.I32(p.y());
        });
      } else {
        run.push_back(p);
      }
      last = p;
    }
    flush();
    if (last == start) Record(emr::CLOSEFIGURE, [](Bytes&) {});
    Record(emr::ENDPATH, [](Bytes&) {});
    const QRectF d = m_state->transform.map(path).boundingRect();
    const uint32_t op = filled && stroked ? emr::STROKEANDFILLPATH : filled ? emr::FILLPATH : emr::STROKEPATH;
    Record(op, [&](Bytes& b) { b.Rect(Round(d.left()), Round(d.top()), Round(d.right()), Round(d.bottom())); });
  }

  // The font is set first so that m_deviceFont matches what is measured; the text colour comes
  // from the pen colour.
  void Text(const RecordedCommand& c) {
    Font(*m_state);
    Record(emr::SETTEXTCOLOR, [&](Bytes& b) { b.U32(ColorRef(m_state->pen.color())); });
    const QPoint ref = Dev(c.position);
    const QFontMetricsF fm(m_deviceFont);
    const QString& t = c.text;
    const qsizetype n = t.size();
    // Characters are 2 bytes each, padded to 4: 3 characters give 6 bytes, stored as 8.
    const uint32_t strBytes = static_cast<uint32_t>((n * 2 + 3) / 4 * 4);
    const double width = fm.horizontalAdvance(t);
    const IRect box{ref.x(), Round(ref.y() - fm.ascent()), Round(ref.x() + width), Round(ref.y() + fm.descent())};
    const ReferenceScreen& s = m_r.Reference();
    Record(emr::EXTTEXTOUTW, [&](Bytes& b) {
      b.Rect(box.l, box.t, box.r, box.b);
      b.U32(1);  // GM_COMPATIBLE
      b.F32(s.widthPx > 0 ? static_cast<float>(s.widthMm * 100 / s.widthPx) : 0.f);
      b.F32(s.heightPx > 0 ? static_cast<float>(s.heightMm * 100 / s.heightPx) : 0.f);
      b.I32(ref.x());
      b.I32(ref.y());
      b.U32(static_cast<uint32_t>(n));
      // 76 = 8 (prefix) + 16 (bounds) + 4 (mode) + 8 (scales) + 8 (reference) + 4 (count) + 4
      // (string offset) + 4 (options) + 16 (rectangle) + 4 (advance offset).
      b.U32(76);  // string at
      b.U32(0);   // options
      b.Rect(0, 0, -1, -1);
      b.U32(76 + strBytes);  // advances at
      for (QChar ch : t) b.U16(ch.unicode());
      b.Pad4();
      // Whole-pixel advances that add up to the text's width.
      double x = 0;
      int32_t placed = 0;
      for (qsizetype i = 0; i < n; ++i) {
        // A surrogate pair is measured as one unit at its high half, and its low half gets a zero
        // advance.
        if (t[i].isLowSurrogate()) {
          b.I32(0);
          continue;
        }
        const int len = t[i].isHighSurrogate() && i + 1 < n ? 2 : 1;
        x += fm.horizontalAdvance(t.mid(i, len));
        const int32_t next = Round(x);
        b.I32(next - placed);
        placed = next;
      }
    });
  }

  // Converted to ARGB32, so every pixel is 4 bytes; a null source rectangle means the whole image.
  void Image(const RecordedCommand& c) {
    const QImage img = c.image->convertToFormat(QImage::Format_ARGB32);
    const QRectF d = m_state->transform.mapRect(c.rect);
    const QRectF src = c.source.isNull() ? QRectF(img.rect()) : c.source;
    const int32_t w = img.width(), h = img.height();
    const uint32_t bitsBytes = static_cast<uint32_t>(w) * static_cast<uint32_t>(h) * 4;
    Record(emr::STRETCHDIBITS, [&](Bytes& b) {
      b.Rect(Round(d.left()), Round(d.top()), Round(d.right()) - 1, Round(d.bottom()) - 1);
      b.I32(Round(d.left()));
      b.I32(Round(d.top()));
      b.I32(Round(src.left()));
      // Source rows count from the bottom of the bitmap.
      b.I32(h - Round(src.bottom()));
      b.I32(Round(src.width()));
      b.I32(Round(src.height()));
      // Bitmap header at 80, the end of the fixed fields; pixels at 120 = 80 + 40.
      b.U32(80);
      b.U32(40);
      b.U32(120);
      b.U32(bitsBytes);
      b.U32(0);           // DIB_RGB_COLORS
      b.U32(0x00CC0020);  // SRCCOPY
      b.I32(Round(d.width()));
      b.I32(Round(d.height()));
      Dib(b, w, h);
      // Rows are written last to first, to match the positive (bottom-up) height.
      for (int32_t y = h - 1; y >= 0; --y) b.Raw(img.constScanLine(y), static_cast<size_t>(w) * 4);
    });
  }

  void Command(const RecordedCommand& c) {
    const QPointF* pts = m_r.Points().data() + c.first;
    switch (c.op) {
      // A segment whose start equals the previous end extends the run; any gap flushes it.
      // (0,0)-(5,0) followed by (5,0)-(5,5) gives one 3-point polyline.
      case RecordedCommand::Lines: {
        // Joined segments become one polyline.
        std::vector<QPoint> run;
        for (int32_t i = 0; i + 1 < c.count; i += 2) {
          const QPoint a = Dev(pts[i]), b = Dev(pts[i + 1]);
          if (run.empty() || run.back() != a) {
            Poly(emr::POLYLINE16, emr::POLYLINE, run);
            run.assign({a});
          }
          run.push_back(b);
        }
        Poly(emr::POLYLINE16, emr::POLYLINE, run);
        break;
      }
      case RecordedCommand::Polyline:
      case RecordedCommand::Points: {
        std::vector<QPoint> run;
        for (int32_t i = 0; i < c.count; ++i) run.push_back(Dev(pts[i]));
        // A lone point becomes a 1-pixel segment to its right, so it still shows.
        if (run.size() == 1) run.push_back(run[0] + QPoint(1, 0));
        Poly(emr::POLYLINE16, emr::POLYLINE, run);
        break;
      }
      case RecordedCommand::Polygon: {
        // The fill mode is written before every polygon, because paths may have changed it.
        Record(emr::SETPOLYFILLMODE, [&](Bytes& b) { b.U32(c.fillRule == Qt::OddEvenFill ? 1 : 2); });
        std::vector<QPoint> run;
        for (int32_t i = 0; i < c.count; ++i) run.push_back(Dev(pts[i]));
        Poly(emr::POLYGON16, emr::POLYGON, run);
        break;
      }
      case RecordedCommand::Rects: Rects(c); break;
      // Only an axis-aligned ellipse maps to an ellipse record; otherwise it goes through Path as
      // a transformed curve.
      case RecordedCommand::Ellipse:
        if (AxisAligned()) {
          const QRectF d = m_state->transform.mapRect(c.rect);
          Record(emr::ELLIPSE, [&](Bytes& b) { b.Rect(Round(d.left()), Round(d.top()), Round(d.right()), Round(d.bottom())); });
        } else {
          QPainterPath p;
          p.addEllipse(c.rect);
          Path(p);
        }
        break;
      case RecordedCommand::Path: Path(c.path); break;
      case RecordedCommand::Image: Image(c); break;
      case RecordedCommand::Text: Text(c); break;
    }
  }

  const RecordingDevice& m_r;
  Bytes m_out;
  uint32_t m_records = 0;
  // Points into m_r.States() and is set by UseState; the recording must not change during Run.
  const RecordedState* m_state = nullptr;
  bool m_penSet = false, m_penMade = false, m_brushSet = false, m_brushMade = false, m_clipSet = false,
       m_fontMade = false;
  std::optional<std::tuple<uint32_t, int32_t, uint32_t>> m_pen;
  std::optional<uint32_t> m_brush;
  std::optional<IRect> m_clip;
  std::tuple<int32_t, bool, bool, bool, bool, QString> m_font;
  QFont m_deviceFont;
};

}  // namespace

QByteArray EncodeEmf(const RecordingDevice& recording) { return Encoder(recording).Run(); }

// Encodes before opening the file. A short write cancels the save file, so nothing replaces path.
bool WriteEmfFile(const RecordingDevice& recording, const QString& path) {
  if (path.isEmpty()) return false;
  const QByteArray bytes = EncodeEmf(recording);
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}
