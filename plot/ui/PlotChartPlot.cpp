// The plot layers of the chart: trace records of the four chart types with their point symbols,
// ticks and labels, the level symbols, the markers and their read-outs, and the redraw of the
// layers.
#include <algorithm>
#include <cmath>

#include "platform/Error.h"
#include "platform/Numeric.h"
#include "plot/modPlotFormat.h"
#include "plot/ui/PlotChart.h"

namespace {

// Narrows a chart coordinate to the float that the Put* drawing calls take.
float F(double v) { return static_cast<float>(v); }

// True only when all four values are finite; the segment drawers skip a record with a NaN or
// infinite end entirely, so no line, symbol, tick or label appears for it.
bool Finite(const double (&v)[4]) {
  for (double d : v)
    if (!std::isfinite(d)) return false;
  return true;
}

// Draws with a record's own pen width (0: the trace's) and sets the pen back afterwards.
template <class Draw>
void WithPen(PlotChart& c, int32_t width, Draw&& draw) {
  // The pen is changed only when the record's width differs from the current one, and set back
  // only when it still differs after drawing, so a record at the current width costs no pen calls.
  if (width <= 0) {
    draw();
    return;
  }
  const float saved = static_cast<float>(c.CurrentPenWidth());
  if (saved != static_cast<float>(width)) c.SetPenWidth(static_cast<float>(width));
  draw();
  if (saved != static_cast<float>(c.CurrentPenWidth())) c.SetPenWidth(saved);
}

}  // namespace

// ---- records ----

PlotChart::Segment PlotChart::SegmentOf(const clsPlot& plot, const LineRecord& r) {
  // The record's width goes through CLng to the integer WithPen reads, where 0 or less keeps the
  // trace's pen.
  return {r.X1, r.Y1, r.X2, r.Y2, r.Color, r.Index, CLng(r.Width), plot.RecordLabel(r)};
}

PlotChart::Segment PlotChart::SegmentOf(const clsLine& l) {
  // A line without a label passes a null pointer, which TickAndLabel reads as no text to draw.
  return {l.X1, l.Y1, l.X2, l.Y2, l.Color, l.Index, l.Width, l.Label ? &*l.Label : nullptr};
}

// These draw one line at a time: after EndRun, or after DrawTraces fails, the run is inactive, so
// SendSegment draws the segment as given and holds nothing back.
void PlotChart::DrawRectLine(const clsPlot& plot, const clsLine& line) { RectSegment(plot, SegmentOf(line)); }
void PlotChart::DrawPolarLine(const clsPlot& plot, const clsLine& line) { PolarSegment(plot, SegmentOf(line)); }
void PlotChart::DrawSmithLine(const clsPlot& plot, const clsLine& line) { SmithSegment(plot, SegmentOf(line)); }

// A trace of thousands of records on a chart of hundreds of pixels has most of its ends within a
// screen pixel of the line through their neighbours. Those ends are held back while one straight
// segment from the last point sent, no longer than 4 pixels, passes within a quarter pixel of
// every one of them (the directions that do form a sleeve that narrows with each end held back);
// the first end that leaves the sleeve sends the segment to the end before it. The surface then strokes what the
// screen can show, and the trace ends on its last point. Not on an external surface: a printer's
// pixels are finer than the screen's.
void PlotChart::BeginRun() {
  // Tolerance and length are in chart units from the pixel size, e.g. PixelWidth 0.02 and
  // PixelHeight 0.03 give tolerance 0.005 and longest 0.08. With a zero pixel size, or on an
  // external surface, the run stays inactive and every segment is drawn as given.
  m_run = TraceRun();
  m_run.active = !m_drawSurface && PixelWidth > 0 && PixelHeight > 0;
  m_run.tolerance = 0.25 * std::min(PixelWidth, PixelHeight);
  m_run.longest = 4 * std::min(PixelWidth, PixelHeight);
}

void PlotChart::EndRun() {
  // EndRun must follow the trace's last record: the last end held back is only drawn by this
  // flush.
  FlushRun();
  m_run.active = false;
}

void PlotChart::FlushRun() {
  TraceRun& r = m_run;
  // The sleeve is cleared so that the next end held back starts a new one from the new last point
  // sent.
  r.bounded = false;
  if (!r.pending) return;
  r.pending = false;
  // Held ends come only from joining records of one layer and colour, so the run's layer and
  // colour are theirs.
  PutLine2(r.layer, r.lastX, r.lastY, r.pendX, r.pendY, r.color);
  r.lastX = r.pendX;
  r.lastY = r.pendY;
}

bool PlotChart::HoldBack(float x, float y) {
  TraceRun& r = m_run;
  // The distance is measured from the last point actually drawn, not from the previous record's
  // end.
  const double dx = x - r.lastX, dy = y - r.lastY, d = std::sqrt(dx * dx + dy * dy);
  // cross(a, b) > 0: b lies counter-clockwise of a.
  auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
  // Rejects an end whose direction from the last point sent lies clockwise of the clockwise bound
  // or counter-clockwise of the counter-clockwise bound.
  if (r.bounded && (cross(r.lx, r.ly, dx, dy) < 0 || cross(dx, dy, r.hx, r.hy) < 0)) return false;
  // A trace that turns back along its own line would lose its tip: the ends must move on. A
  // long chord of a gentle curve, though close to it, shows as a corner.
  if (r.pending && d < r.reach - r.tolerance) return false;
  // A held segment may not exceed longest, four of the smaller pixel sides.
  if (d > r.longest) return false;
  // reach is the farthest distance held in this sleeve; with the test above, a later end may fall
  // back from it by at most one tolerance.
  if (!r.pending || d > r.reach) r.reach = d;
  // An end within the tolerance of the last point sent leaves every direction open, so the sleeve
  // is not narrowed and may stay unbounded.
  if (d > r.tolerance) {
    // The directions from the last point sent that pass within the tolerance of this end.
    const double ux = dx / d, uy = dy / d, sn = r.tolerance / d, cs = std::sqrt(1 - sn * sn);
    const double lx = ux * cs + uy * sn, ly = uy * cs - ux * sn;  // turned clockwise
    const double hx = ux * cs - uy * sn, hy = uy * cs + ux * sn;  // turned counter-clockwise
    if (!r.bounded) {
      r.lx = lx, r.ly = ly, r.hx = hx, r.hy = hy;
      r.bounded = true;
    } else {
      // Each bound only moves inward, so the sleeve becomes the intersection of the cones of all
      // ends held back.
      if (cross(r.lx, r.ly, lx, ly) > 0) r.lx = lx, r.ly = ly;
      if (cross(hx, hy, r.hx, r.hy) > 0) r.hx = hx, r.hy = hy;
    }
  }
  // Only the newest end is kept; the earlier ones lie within the tolerance of the segment to it.
  r.pending = true;
  r.pendX = x;
  r.pendY = y;
  return true;
}

void PlotChart::SendSegment(int16_t layer, float x1, float y1, float x2, float y2, int32_t color, int32_t width,
                            bool quiet) {
  TraceRun& r = m_run;
  if (!r.active) {
    WithPen(*this, width, [&] { PutLine2(layer, x1, y1, x2, y2, color); });
    return;
  }
  // A record joins only when it starts exactly at the previous record's end, on the same layer, in
  // the same colour and with the trace's pen, because a held end is later drawn from the last
  // point sent in the run's colour with no pen change.
  const bool joins = r.havePrev && x1 == r.prevX && y1 == r.prevY && layer == r.layer && color == r.color && width <= 0;
  // The end is remembered whichever way the record is drawn, so the next record can test whether
  // it joins.
  r.havePrev = true;
  r.prevX = x2;
  r.prevY = y2;
  if (joins && quiet) {
    if (HoldBack(x2, y2)) return;
    // Out of the sleeve: the segment to the last end held back, then a new sleeve from there.
    FlushRun();
    // The second try measures from the end just drawn; it still fails when this end lies beyond
    // longest, and the record is then drawn below.
    if (HoldBack(x2, y2)) return;
  }
  // Draws any end held for the previous records first, so that a record that does not join follows
  // them in order.
  FlushRun();
  // Without a pending end the last point sent is this record's start when it joins.
  const float sx = joins ? r.lastX : x1, sy = joins ? r.lastY : y1;
  WithPen(*this, width, [&] { PutLine2(layer, sx, sy, x2, y2, color); });
  // The run takes this record's layer and colour, which later held ends share through the joins
  // test.
  r.layer = layer;
  r.color = color;
  r.lastX = x2;
  r.lastY = y2;
}

void PlotChart::TickAndLabel(const clsPlot& plot, const Segment& s, double x1, double y1, double x2, double y2) {
  // A tick is a circle at the end of each record whose index is a multiple of TickStep, e.g.
  // indices 0, 5, 10 for a step of 5; a step of 0 or less shows none.
  if (plot.ShowTicks && plot.TickStep > 0 && s.index % plot.TickStep == 0)
    DrawPointSymbol(x2, y2, s.color, plot.Layer, 1);
  if (!plot.ShowLabels || plot.LabelStep <= 0 || s.index % plot.LabelStep != 0) return;
  const double dx = x2 - x1;
  // The slope is in screen units; a run of under 0.001 counts as slope 1000 and takes the steep
  // branch.
  const double slope = std::fabs(dx) < 0.001 ? 1000 : (y2 - y1) / dx;
  double x = x2, y = y2;
  // For slopes from -1 to 1 the label moves along y only: 0 or less adds 0.3 character heights,
  // above 0 subtracts 1.1, e.g. slope 0.5 puts it at y minus 1.1 CharHeight. Steeper slopes move
  // it half a character right and half a character height toward smaller y.
  if (slope >= -1 && slope <= 1) {
    y += slope <= 0 ? 0.3 * CharHeight : -1.1 * CharHeight;
  } else {
    x += 0.5 * CharWidth;
    y -= 0.5 * CharHeight;
  }
  // A record without label text draws nothing here even when its index matches LabelStep.
  if (s.label) PutText(plot.Layer, F(x), F(y), *s.label, s.color, false, 0);
}

// True when the record draws anything besides its segment.
static bool Marks(const clsPlot& plot, int32_t index) {
  // Uses the same tick and label tests as TickAndLabel. A record that marks anything is sent with
  // quiet false, so its segment is drawn at once and its end is never held back.
  return plot.ShowPoints || (plot.ShowTicks && plot.TickStep > 0 && index % plot.TickStep == 0) ||
         (plot.ShowLabels && plot.LabelStep > 0 && index % plot.LabelStep == 0);
}

void PlotChart::RectSegment(const clsPlot& plot, const Segment& s) {
  double x1 = s.x1, y1 = s.y1, x2 = s.x2, y2 = s.y2;
  if (!Finite({x1, y1, x2, y2})) return;
  bool swapped = false;
  // The ends are put in increasing x for the x clip; swapped records when the record's own end now
  // sits in (x1, y1).
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
    swapped = true;
  }
  // XMin and XMax may come in either order; lo and hi are the visible range.
  double lo = plot.XMax >= plot.XMin ? plot.XMin : plot.XMax, hi = plot.XMax >= plot.XMin ? plot.XMax : plot.XMin;
  // A segment wholly outside returns before any division, so the interpolations below never divide
  // by zero: x1 < lo implies x2 >= lo > x1.
  if (x2 < lo || x1 > hi) return;
  if (x1 < lo) {
    // Example: ends (0, 0) and (10, 20) with lo 5 give y1 = 0 + 5 * 20 / 10 = 10 and x1 = 5.
    y1 = y1 + (lo - x1) * (y2 - y1) / (x2 - x1);
    x1 = lo;
  }
  if (x2 > hi) {
    y2 = y2 - (x2 - hi) * (y2 - y1) / (x2 - x1);
    x2 = hi;
  }
  // The ends are put in increasing y for the y clip; toggling swapped keeps track of the record's
  // end through both re-orderings.
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
    swapped = !swapped;
  }
  lo = plot.YMax >= plot.YMin ? plot.YMin : plot.YMax;
  hi = plot.YMax >= plot.YMin ? plot.YMax : plot.YMin;
  if (y2 < lo || y1 > hi) return;
  if (y1 < lo) {
    x1 = x1 + (lo - y1) * (x2 - x1) / (y2 - y1);
    y1 = lo;
  }
  if (y2 > hi) {
    x2 = x2 - (y2 - hi) * (x2 - x1) / (y2 - y1);
    y2 = hi;
  }
  const clsRectangle& a = m_graphRect;
  // x grows right from the graph's left edge and y grows up from its bottom, e.g. XMin 0, HScale
  // 2, Left 10 and x 5 give screen x 20.
  const float sx1 = F((x1 - plot.XMin) * plot.HScale + a.Left), sy1 = F(a.Bottom() - (y1 - plot.YMin) * plot.VScale);
  const float sx2 = F((x2 - plot.XMin) * plot.HScale + a.Left), sy2 = F(a.Bottom() - (y2 - plot.YMin) * plot.VScale);
  const int16_t layer = plot.Layer;
  if (ShowLines) {
    // A discrete record draws a step: across half the gap, up or down, then across. The run is
    // flushed and havePrev cleared so the next record cannot join to a point the run never drew
    // along.
    if (plot.PlotDiscrete) {
      FlushRun();
      m_run.havePrev = false;
      const float h = (sx2 - sx1) / 2;
      WithPen(*this, s.width, [&] {
        PutLine2(layer, sx1, sy1, sx1 + h, sy1, s.color);
        PutLine2(layer, sx1 + h, sy1, sx1 + h, sy2, s.color);
        PutLine2(layer, sx1 + h, sy2, sx2, sy2, s.color);
      });
    } else {
      const bool quiet = !Marks(plot, s.index);
      // The segment goes in the record's own direction, so its start can match the previous
      // record's end in the joins test.
      if (swapped) SendSegment(layer, sx2, sy2, sx1, sy1, s.color, s.width, quiet);
      else SendSegment(layer, sx1, sy1, sx2, sy2, s.color, s.width, quiet);
    }
  }
  if (plot.ShowPoints) {
    // The point symbol sits on the record's own end, which clipping may have moved.
    if (swapped) DrawPointSymbol(sx1, sy1, s.color, layer, 1);
    else DrawPointSymbol(sx2, sy2, s.color, layer, 1);
  }
  TickAndLabel(plot, s, sx1, sy1, sx2, sy2);
}

void PlotChart::PolarSegment(const clsPlot& plot, const Segment& s) {
  if (!Finite({s.x1, s.y1, s.x2, s.y2})) return;
  bool limited = false;
  // The H value sets the angle and the V value the radius; a V value below YMin would give a
  // negative radius, which is clamped to the centre and sets limited.
  auto map = [&](double xv, double yv, double& x, double& y) {
    const double a = (xv - plot.XMin) * plot.HScale;
    double r = (yv - plot.YMin) * plot.VScale;
    if (r < 0) {
      r = 0;
      limited = true;
    }
    const double theta = (a + m_angleOffset) * AngleSign;
    x = std::cos(theta) * r;
    y = std::sin(theta) * r;
  };
  double x1, y1, x2, y2;
  map(s.x1, s.y1, x1, y1);
  map(s.x2, s.y2, x2, y2);
  // For chart type 3 with a vertical axis, each end passes through the axis transform, if any,
  // then the chart transform, starting at depth 0.
  if (m_plotType == 3 && plot.VAxis) {
    // Orthographic: the depth is dropped.
    for (double* p : {&x1, &x2}) {
      double& x = *p;
      // Picks the y that belongs with the x being transformed.
      double& y = p == &x1 ? y1 : y2;
      double z = 0;
      if (plot.VAxis->Transform) plot.VAxis->Transform->Transform(x, y, z);
      m_chartTransform.Transform(x, y, z);
    }
  }
  // Chart y grows upward, so it is subtracted from CenterY.
  const float sx1 = F(CenterX + x1), sy1 = F(CenterY - y1), sx2 = F(CenterX + x2), sy2 = F(CenterY - y2);
  // A limited record is always quiet, and the return below leaves it with no symbol, tick or
  // label.
  if (ShowLines) SendSegment(plot.Layer, sx1, sy1, sx2, sy2, s.color, s.width, limited || !Marks(plot, s.index));
  if (limited) return;
  if (plot.ShowPoints) DrawPointSymbol(sx2, sy2, s.color, plot.Layer, 1);
  TickAndLabel(plot, s, sx1, sy1, sx2, sy2);
}

void PlotChart::SmithSegment(const clsPlot& plot, const Segment& s) {
  if (!Finite({s.x1, s.y1, s.x2, s.y2})) return;
  // HReScale holds 1/Zo: a reference impedance of 0 (or none) leaves the map undefined.
  const double inv = plot.HReScale;
  // A reference impedance of zero or a non-finite HReScale leaves the whole record undrawn.
  if (inv == 0 || !std::isfinite(inv)) return;
  double g[4];
  // Both ends are normalised, e.g. HReScale 0.02 (Zo 50) turns 100 into 2.
  const double ends[2][2] = {{s.x1 * inv, s.y1 * inv}, {s.x2 * inv, s.y2 * inv}};
  for (int i = 0; i < 2; ++i) {
    const double r = ends[i][0], x = ends[i][1];
    // The pole z = -1 has no reflection coefficient: the record is left out.
    if ((r + 1) * (r + 1) + x * x == 0) return;
    ImpedanceToGamma(r, x, g[2 * i], g[2 * i + 1]);
  }
  if (!Finite(g)) return;
  // Both screen axes scale by XRadius, so the chart's circles stay round.
  const float sx1 = F(plot.XRadius * g[0] + plot.XCenter), sy1 = F(plot.XRadius * g[1] + plot.YCenter);
  const float sx2 = F(plot.XRadius * g[2] + plot.XCenter), sy2 = F(plot.XRadius * g[3] + plot.YCenter);
  if (ShowLines) SendSegment(plot.Layer, sx1, sy1, sx2, sy2, s.color, s.width, !Marks(plot, s.index));
  if (plot.ShowPoints) DrawPointSymbol(sx2, sy2, s.color, plot.Layer, 1);
  TickAndLabel(plot, s, sx1, sy1, sx2, sy2);
}

void PlotChart::DrawPointSymbol(double x, double y, int32_t color, int16_t layer, int32_t style) {
  // Drawing of the trace continues after the symbol from the last point sent.
  FlushRun();
  const float saved = static_cast<float>(m_currentPenWidth);
  // Symbols use the grid pen; the saved width is put back so the trace goes on with its own.
  SetPenWidth(PenWidthGrid);
  // k scales symbols with the plot pen: PenWidthPlot 2 gives k 1, a circle of radius 3 pixels and
  // a box of 4 pixels either side; PenWidthPlot 8 gives k 2 and radius 6.
  const double k = std::sqrt(PenWidthPlot / 2.0);
  const double w = 4 * k * PixelWidth, h = 4 * k * PixelHeight;
  // Styles 1 and 3 draw a circle, 2 a box, 4 an opaque filled box, others nothing; the segment
  // drawers and ticks use 1, the level symbols in DrawTraces 4.
  switch (style) {
    case 1:
    case 3:
      PutCircle(layer, F(x), F(y), F(3 * k * PixelWidth), color);
      break;
    case 2:
      PutBox(layer, F(x - w), F(y - h), F(x + w), F(y + h), color);
      break;
    case 4:
      PutBoxFill(layer, F(x - w), F(y - h), F(x + w), F(y + h), color, 255);
      break;
    default:
      break;
  }
  SetPenWidth(saved);
}

// ---- markers and read-outs ----

void PlotChart::LayoutReadouts() {
  using modPlotFormat::FixedNumberText;
  const double m = m_markerFontSize;
  double maxWidth = 0;
  // The first pass sets texts and sizes for the markers of every plot, visible or not; maxWidth
  // covers them all.
  for (auto& pp : m_plots) {
    clsPlot& p = *pp;
    for (auto& mp : p.Markers()) {
      clsPlotMarker& mk = *mp;
      std::string text;
      if (!mk.Valid) {
        text = "---";
      } else if (m_plotType == 2) {
        // Smith read-outs show the parameter, then resistance and reactance with two decimals; a
        // negative reactance is printed as " - j" and its magnitude, e.g. -12.5 as " - j" followed
        // by 12.5.
        text = p.FormatHValue(mk.PVal, 10) + p.HDimension() + ": " + FixedNumberText(mk.XVal, 2) +
               (mk.YVal < 0 ? " - j" + FixedNumberText(-mk.YVal, 2) : " + j" + FixedNumberText(mk.YVal, 2));
      } else if ((m_plotType == 1 || m_plotType == 3) && p.Parametric) {
        text = p.FormatHValue(mk.PVal, 10) + p.HDimension() + ": " + FixedNumberText(mk.XVal, 2) + " / " +
               FixedNumberText(mk.YVal, 2);
      } else {
        text = p.FormatHValue(mk.XVal, 10) + p.HDimension() + ": " + p.FormatVValue(mk.YVal, 1000) + p.VDimension();
      }
      mk.ReadoutText = std::to_string(mk.Index);
      mk.ReadoutText2 = std::move(text);
      // The width leaves 1.7 times the index text's width before the value text, all scaled by the
      // marker font size m.
      mk.ReadoutWidth = F((TextWidth(mk.ReadoutText) * 1.7 + TextWidth(mk.ReadoutText2)) * m);
      mk.ReadoutHeight = F(TextHeight(mk.ReadoutText2) * m);
      mk.Color = p.Color;
      if (mk.ReadoutWidth > maxWidth) maxWidth = mk.ReadoutWidth;
    }
  }
  double x, y;
  // Rectangular charts put the column's right edge one pixel inside the graph and its top one
  // pixel down; the others ten pixels inside the axes box and three pixels down.
  if (m_plotType == 0) {
    x = m_graphRect.Left + m_graphRect.Width - PixelWidth - maxWidth;
    y = m_graphRect.Top + PixelHeight;
  } else {
    x = m_axesRect.Left + m_axesRect.Width - 10 * PixelWidth - maxWidth;
    y = m_axesRect.Top + 3 * PixelHeight;
  }
  // Only markers of visible plots take a row, stacked downward by their heights; markers of hidden
  // plots keep their earlier positions.
  for (auto& pp : m_plots) {
    if (!pp->Visible) continue;
    for (auto& mp : pp->Markers()) {
      clsPlotMarker& mk = *mp;
      mk.ReadoutLeft = F(x);
      mk.ReadoutLeft2 = F(x + TextWidth(mk.ReadoutText) * 1.7 * m);
      mk.ReadoutTop = F(y);
      y += mk.ReadoutHeight;
    }
  }
}

void PlotChart::DrawMarkerSymbol(const clsPlot& plot, const clsPlotMarker& mk) {
  // An invalid marker gets no symbol; its read-out still shows "---".
  if (!mk.Valid) return;
  double px = 0, py = 0;
  // A marker whose point has no place on this chart (the Smith pole, a reference impedance of 0)
  // shows no symbol; the redraw goes on.
  try {
    GetPlotPosition(plot, mk.XVal, mk.YVal, px, py);
  } catch (const Error&) {
    return;
  }
  if (!std::isfinite(px) || !std::isfinite(py)) return;
  // Marker width and height are in pixels and are turned into chart units by the pixel size.
  const double w = mk.Width, h = mk.Height, pw = PixelWidth, ph = PixelHeight;
  const int16_t layer = plot.Layer;
  switch (mk.Style) {
    case 1:
    case 3:
      // The circle's diameter is the marker width; the boxes reach w pixels across and h pixels up
      // and down from the point.
      PutCircle(layer, F(px), F(py), F(w * pw / 2), mk.Color);
      break;
    case 2:
      PutBox(layer, F(px - w * pw), F(py - h * ph), F(px + w * pw), F(py + h * ph), mk.Color);
      break;
    case 4:
      PutBoxFill(layer, F(px - w * pw), F(py - h * ph), F(px + w * pw), F(py + h * ph), mk.Color, 255);
      break;
    case 5:
    // Styles 5 and 6 draw a triangle in the axis-title colour with its tip on the point and its
    // base (h - TextHeight) pixels toward smaller y, then a box in the plot's colour holding the
    // marker's index in the background colour.
    case 6: {
      const double t = plot.TextHeight;
      const double baseY = py - (h - t) * ph;
      PutLine2(layer, F(px), F(py), F(px - w * pw / 2), F(baseY), ColorAxisTitle());
      PutLine2(layer, F(px), F(py), F(px + w * pw / 2), F(baseY), ColorAxisTitle());
      PutLine2(layer, F(px - w * pw / 2), F(baseY), F(px + w * pw / 2), F(baseY), ColorAxisTitle());
      const double bx = px - w * pw / 2, by = py - h * ph + ph;
      PutBoxFill(layer, F(bx), F(by), F(bx + w * pw + 2 * pw), F(by + t * ph - 2 * ph), plot.Color, 255);
      PutText(layer, F(bx), F(by - ph), mk.ReadoutText, ColorBackground(), true, m_font.Size);
      break;
    }
    default:
      break;
  }
}

void PlotChart::DrawReadout(const clsPlot& plot, const clsPlotMarker& mk) {
  const double l = mk.ReadoutLeft, t = mk.ReadoutTop, w = mk.ReadoutWidth, h = mk.ReadoutHeight;
  const double m = m_markerFontSize;
  const int16_t layer = plot.Layer;
  // A marker set Transparant gets no background box.
  if (!mk.Transparant) {
    // Above 100 per cent the background is simply invisible, never a negative opacity.
    const double transparency = m_markerTransparency > 100 ? 100 : m_markerTransparency;
    // Example: transparency 20 gives 255 - 51 = 204; 100 or more gives 0.
    const auto opacity = static_cast<uint8_t>(RoundHalfEven(255 - transparency * 255 / 100));
    PutBoxFill(layer, F(l), F(t), F(l + w), F(t + h), ColorBackground(), opacity);
  }
  // The band is 1.4 times the index text's width, of the 1.7 that LayoutReadouts leaves, and runs
  // from one pixel below the top to two above the bottom, so the index shows in the background
  // colour on the plot's colour.
  PutBoxFill(layer, F(l), F(t + PixelHeight), F(l + TextWidth(mk.ReadoutText) * 1.4 * m), F(t + h - 2 * PixelHeight),
             plot.Color, 255);
  // Both texts take the chart font size scaled by the marker font size.
  PutText(layer, F(l), F(t), mk.ReadoutText, ColorBackground(), true, F(m_font.Size * m));
  PutText(layer, mk.ReadoutLeft2, F(t), mk.ReadoutText2, ColorAxisValue(), false, F(m_font.Size * m));
}

// ---- redraw ----

void PlotChart::DrawTraces(const clsPlot& plot) {
  const std::span<const LineRecord> records = plot.Records();
  // A rectangular chart with no records stops here because the level symbols below read front()
  // and back().
  if (m_plotType == 0 && records.empty()) return;
  if (m_plotType < 0 || m_plotType > 3) return;
  // The plot's own pen width, or the chart default when it is 0 or less.
  SetPenWidth(plot.PenWidth > 0 ? plot.PenWidth : PenWidthPlot);
  BeginRun();
  try {
    for (const LineRecord& r : records) {
      const Segment s = SegmentOf(plot, r);
      if (m_plotType == 0) RectSegment(plot, s);
      else if (m_plotType == 2) SmithSegment(plot, s);
      else PolarSegment(plot, s);
    }
  } catch (...) {
    m_run.active = false;
    throw;
  }
  EndRun();
  if (m_plotType != 0) return;
  if (!plot.VAxis) throw Error::Runtime(RtErr::ObjectNotSet, "uctPlot.PlotAll");
  double x = 0, y = 0;
  // Orientation 0 puts a filled box on the graph's left edge at the level of the first record's
  // start, 1 on the right edge at the last record's end; other orientations and non-finite levels
  // get none.
  if (plot.VAxis->Orientation == 0) {
    GetPlotPosition(plot, records.front().X1, records.front().Y1, x, y);
    if (std::isfinite(y)) DrawPointSymbol(m_graphRect.Left, y, plot.Color, plot.Layer, 4);
  } else if (plot.VAxis->Orientation == 1) {
    GetPlotPosition(plot, records.back().X2, records.back().Y2, x, y);
    if (std::isfinite(y)) DrawPointSymbol(m_graphRect.Right(), y, plot.Color, plot.Layer, 4);
  }
}

void PlotChart::DrawPlots(int16_t layer) {
  // A negative layer selects every layer from 1 to m_maxLayer; otherwise only the plots,
  // background and axes of that layer are drawn.
  const bool all = layer < 0;
  auto mine = [all, layer](const clsPlot& p) { return all || p.Layer == layer; };
  // Readout layout comes first because DrawReadout uses the positions and widths it sets.
  LayoutReadouts();
  if (all)
    for (int16_t l = 1; l <= m_maxLayer; ++l) BeginLayer(l);
  else
    BeginLayer(layer);
  // With every layer chosen, the background plot is drawn only when its layer is above 0.
  if (m_backgroundPlot && (all ? m_backgroundPlot->Layer > 0 : m_backgroundPlot->Layer == layer))
    DrawBackgroundPlot(m_backgroundPlot);
  // On 3D charts each chosen plot's vertical axis is drawn before the traces.
  if (m_plotType == 3)
    for (auto& p : m_plots)
      if (mine(*p) && p->VAxis) PutAxis3D(*p->VAxis, p->Layer);
  // Traces come first with the plot pen, then marker symbols with the grid pen, then read-outs,
  // which are painted last.
  SetPenWidth(PenWidthPlot);
  for (auto& p : m_plots)
    if (p->Visible && mine(*p)) DrawTraces(*p);
  SetPenWidth(PenWidthGrid);
  for (auto& p : m_plots)
    if (p->Visible && mine(*p))
      for (auto& mk : p->Markers()) DrawMarkerSymbol(*p, *mk);
  for (auto& p : m_plots)
    if (p->Visible && mine(*p))
      for (auto& mk : p->Markers()) DrawReadout(*p, *mk);
  // Each layer begun above is finished.
  if (all)
    for (int16_t l = 1; l <= m_maxLayer; ++l) FinishLayer(l);
  else
    FinishLayer(layer);
}

void PlotChart::PlotAll() { DrawPlots(-1); }

void PlotChart::PlotLayer(int16_t layer) {
  // Layer -1 would mean every layer here; no plot can name it.
  if (layer < 0) return;
  DrawPlots(layer);
}

// ---- hit tests and coordinate conversion ----

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kThreePi = 9.42477796076937;
constexpr double kTwoPi = 6.28318530717958;

// Throws a DivisionByZero runtime error naming the source, so a zero scale or Zo raises an error
// in the conversions below.
double Divide(double num, double den, const char* source) {
  if (den == 0) throw Error::Runtime(RtErr::DivisionByZero, source);
  return num / den;
}

// Edges count as inside; the point is narrowed to float like the drawing coordinates.
bool InBox(double x, double y, float left, float top, float width, float height) {
  const float fx = F(x), fy = F(y);
  return fx >= left && fx <= left + width && fy >= top && fy <= top + height;
}

}  // namespace

bool PlotChart::GetPlotPosition(const clsPlot& pl, double xVal, double yVal, double& x, double& y) const {
  // Gives the screen point of a value pair with no clipping; returns false only for an unknown
  // chart type.
  switch (m_plotType) {
    case 0:
      x = m_graphRect.Left + (xVal - pl.XMin) * pl.HScale;
      y = m_graphRect.Bottom() - (yVal - pl.YMin) * pl.VScale;
      return true;
    case 1:
    case 3: {
      // The same angle and radius map as PolarSegment, but around the plot's XCenter and YCenter.
      const double theta = ((xVal - pl.XMin) * pl.HScale + m_angleOffset) * AngleSign;
      const double rho = (yVal - pl.YMin) * pl.VScale;
      double px = rho * std::cos(theta), py = rho * std::sin(theta);
      if (m_plotType == 3 && pl.VAxis) {
        double z = 0;
        if (pl.VAxis->Transform) pl.VAxis->Transform->Transform(px, py, z);
        m_chartTransform.Transform(px, py, z);
      }
      x = pl.XCenter + px;
      y = pl.YCenter - py;
      return true;
    }
    case 2: {
      const double zo = pl.Zo();
      // A Zo of 0 throws. Example: Zo 50 and (50, 0) give r 1, d 4, u 0, v 0, the centre; (0, 0)
      // gives u -1, the circle's left edge; z = -1 makes d zero and throws.
      const double r = Divide(xVal, zo, "uctPlot.GetPlotPosition"), xr = Divide(yVal, zo, "uctPlot.GetPlotPosition");
      const double d = (r + 1) * (r + 1) + xr * xr;
      const double u = Divide(r * r + xr * xr - 1, d, "uctPlot.GetPlotPosition");
      const double v = Divide(-2 * xr, d, "uctPlot.GetPlotPosition");
      x = pl.XRadius * u + pl.XCenter;
      y = pl.XRadius * v + pl.YCenter;
      return true;
    }
    default:
      return false;
  }
}

bool PlotChart::GetPlotValues(const clsPlot* plot, double x, double y, double& hVal, double& vVal) const {
  // Returns false and leaves the outputs untouched for a null plot or a point outside the graph
  // rectangle.
  if (!plot) return false;
  const clsRectangle& a = m_graphRect;
  const float fx = F(x), fy = F(y);
  if (!(fx >= a.Left && fx <= a.Left + a.Width && fy >= a.Top && fy <= a.Bottom())) return false;
  constexpr const char* kSource = "uctPlot.GetPlotValues";
  switch (m_plotType) {
    case 0:
      // The inverse of the rectangular map; a zero scale throws.
      hVal = Divide(x - a.Left, plot->HScale, kSource) + plot->XMin;
      vVal = Divide(a.Bottom() - y, plot->VScale, kSource) + plot->YMin;
      return true;
    case 1:
    case 3: {
      // The distance from the centre gives the V value. The angle comes from atan, with pi added
      // on the left half, so it lies between -pi/2 and 3pi/2; near-vertical points take pi/2 above
      // the centre and 3pi/2 below.
      const double dx = x - plot->XCenter, dy = plot->YCenter - y;
      const double rho = std::sqrt(dx * dx + dy * dy);
      const double v = Divide(rho, plot->VScale, kSource) + plot->YMin;
      double theta;
      if (std::fabs(dx) < 0.001) theta = dy < 0 ? kThreePi / 2 : kPi / 2;
      else theta = std::atan(dy / dx) + (dx < 0 ? kPi : 0);
      theta = Divide(theta, AngleSign, kSource) - m_angleOffset;
      // One turn is added when the angle falls below zero once the offset is removed; angles above
      // two pi are left as they are.
      if (theta < 0) theta += kTwoPi;
      hVal = Divide(theta, plot->HScale, kSource) + plot->XMin;
      vVal = v;
      return true;
    }
    case 2: {
      // The offsets from the centre are normalised by XRadius and tested against a square of side
      // 2, not the circle.
      if (plot->XRadius == 0 || plot->HReScale == 0) return false;
      const double u = (x - plot->XCenter) / plot->XRadius, v = (y - plot->YCenter) / plot->XRadius;
      if (std::fabs(u) > 1 || std::fabs(v) > 1) return false;
      const double d = (1 - u) * (1 - u) + v * v;
      // d is zero only at u = 1, v = 0, where no finite impedance exists.
      if (d == 0) return false;
      const double zo = 1 / plot->HReScale;
      // Example: the centre (u = v = 0) with HReScale 0.02 gives zo 50, h 50 and w 0.
      const double h = zo * (1 - u * u - v * v) / d, w = -2 * v * zo / d;
      if (!std::isfinite(h) || !std::isfinite(w)) return false;
      hVal = h;
      vVal = w;
      return true;
    }
    default:
      return false;
  }
}

bool PlotChart::GetPlotFromPoint(double x, double y, clsPlot::Ptr& plot, clsLine::Ptr& line, double& pVal,
                                 double& hVal, double& vVal) const {
  // Only record ends within four pixel widths of the point count.
  const double limit = 4 * PixelWidth;
  double best = 1E+99;
  const clsPlot::Ptr* found = nullptr;
  int32_t foundIndex = -1;
  for (const clsPlot::Ptr& p : m_plots) {
    if (!p->Visible) continue;
    const std::span<const LineRecord> records = p->Records();
    for (size_t i = 0; i < records.size(); ++i) {
      const LineRecord& r = records[i];
      double px = 0, py = 0;
      if (!GetPlotPosition(*p, r.X2, r.Y2, px, py)) continue;
      const double d = std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
      // The strict comparison keeps the earlier plot and record when two are equally near.
      if (d < limit && d < best) {
        best = d;
        pVal = r.P2;
        hVal = r.X2;
        vVal = r.Y2;
        found = &p;
        foundIndex = static_cast<int32_t>(i);
      }
    }
  }
  if (!found) return false;
  plot = *found;
  // The line is fetched by the index of the nearest record.
  line = plot->Line(foundIndex);
  return true;
}

int32_t PlotChart::GetChartItem(double x, double y, clsAxis::Ptr* axis, clsPlot::Ptr* plot, clsLine*,
                                clsPlotMarker::Ptr* marker) {
  // Only the out-pointers that are not null are written.
  auto hit = [&](const clsPlot::Ptr& p, const clsPlotMarker::Ptr& m) {
    if (plot) *plot = p;
    if (marker) *marker = m;
  };
  // Read-outs are tested first and win over everything (6), then markers inside the graph (5), the
  // graph itself (1), axis boxes within the chart (2), legend entries (3), and 0 for anything
  // else.
  for (auto& p : m_plots) {
    if (!p->Visible) continue;
    for (auto& m : p->Markers())
      if (m->InReadout(x, y)) {
        hit(p, m);
        return 6;
      }
  }
  const clsRectangle& a = m_graphRect;
  // A point inside the graph returns 1 even when no marker is hit, so axes and legend are only
  // tested outside it.
  if (InBox(x, y, a.Left, a.Top, a.Width, a.Height)) {
    for (auto& p : m_plots) {
      if (!p->Visible) continue;
      for (auto& m : p->Markers()) {
        double mx = 0, my = 0;
        GetPlotPosition(*p, m->XVal, m->YVal, mx, my);
        // The marker test takes the offset from the marker's point in pixels.
        if (m->InMarker((x - mx) / PixelWidth, (y - my) / PixelHeight)) {
          hit(p, m);
          return 5;
        }
      }
    }
    return 1;
  }
  const clsRectangle& c = ChartRect();
  if (InBox(x, y, c.Left, c.Top, c.Width, c.Height)) {
    for (auto& ax : m_axis)
      if (ax->Visible && InBox(x, y, ax->Left, ax->Top, ax->Width, ax->Height)) {
        if (axis) *axis = ax;
        return 2;
      }
  }
  const clsRectangle& l = m_legendRect;
  if (InBox(x, y, l.Left, l.Top, l.Width, l.Height)) {
    // Legend entries of hidden plots are tested too.
    for (auto& p : m_plots)
      if (InBox(x, y, p->LegendLeft, p->LegendTop, p->LegendWidth, p->LegendHeight)) {
        if (plot) *plot = p;
        return 3;
      }
  }
  return 0;
}
