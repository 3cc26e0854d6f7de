// Layer 0 of the chart: rectangular axes, ticks and borders, the rectangular, polar and Smith
// grids, the 3-D background and the 3-D axes.
#include <cmath>
#include <cstdio>

#include "platform/Numeric.h"
#include "plot/GridValues.h"
#include "plot/ui/PlotChart.h"

namespace {

// Angles in radians: a quarter turn, three quarters of a turn and a full turn, used as start and
// end angles for the Smith chart arcs.
constexpr double kQuarter = 1.570796326794895;
constexpr double kThreeQuarters = 4.712388980384685;
constexpr double kFullTurn = 6.28318530717958;

// Drawing calls take single precision, so every coordinate is computed in double and narrowed only
// at the call.
float F(double v) { return static_cast<float>(v); }

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so a two-byte character
// counts once; the double result is multiplied directly by CharWidth to estimate text widths.
double Chars(const std::string& s) {
  double n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// %.15g drops trailing zeros, so 1.4 prints as "1.4" and -6 as "-6".
std::string GeneralNumber(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// Doubles s while the spacing scale × s (in single precision) is below minimum; stops when the
// spacing is not positive or s no longer grows.
double DoubleUntil(double s, double scale, float minimum) {
  // Example: s=10, scale=2, minimum=45 gives 20<45 so s=20, then 40<45 so s=40, then 80 stops,
  // returning 40; the count cap and the finiteness test keep a zero or overflowing step from
  // looping forever.
  for (int i = 0; i < 2100 && F(scale * s) < minimum; ++i) {
    if (!(scale * s > 0) || !std::isfinite(s * 2)) break;
    s *= 2;
  }
  return s;
}

}  // namespace

// ---- rectangular axes, ticks and borders ----

void PlotChart::PutAxes() {
  const clsRectangle& g = m_graphRect;
  // Only plot type 0 gets rectangular axes; polar and Smith charts draw their own labels in the
  // grid methods.
  if (g.Width == 0 || g.Height == 0 || m_plotType != 0) return;
  std::string span;
  double spanX = 0, spanY = 0;
  for (auto& ap : m_axis) {
    const clsAxis& a = *ap;
    if (!a.Visible) continue;
    // A visible axis with an empty range or zero scale ends the whole method, so later axes, their
    // ticks and the center/span text are not drawn either.
    if (a.CurrentMin == a.CurrentMax || a.CurrentScale == 0) return;
    const std::string dim = a.Dimension();
    const std::string unit = dim.empty() ? std::string() : "[" + dim + "]";
    const double cs = a.CurrentScale;
    auto pos = [&a, cs](double v) { return (v - a.CurrentMin) * cs; };
    // Without divisions the axis is its line alone.
    const bool divided = a.MajorGrid != 0 && std::isfinite(a.MajorGrid);
    // MajorGrid is the number of divisions, so s is the label step in axis units: a range of
    // 0..100 with MajorGrid 10 gives s=10.
    double s = divided ? (a.CurrentMax - a.CurrentMin) / a.MajorGrid : 0;

    // Orientations 0 and 1 are vertical axes: 0 has its line at the right edge of its rectangle
    // with labels to the left of it, 1 has its line at the left edge with labels one character
    // inside.
    if (a.Orientation == 0 || a.Orientation == 1) {
      const double x = a.Orientation == 0 ? a.Left + a.Width : a.Left;
      const double xt = a.Left + CharWidth;
      const double y0 = g.Bottom() - CharHeight / 2;
      PutLine(0, F(x), g.Top, F(x), g.Bottom(), ColorGridlines());
      if (divided) {
        const double first = GridFirst(a.CurrentMin, a.GridOrigin, s);
        // The label step doubles until labels are at least 1.5 character heights apart; ticks
        // still use MajorGrid itself in PutTicks, so there can be more ticks than labels.
        s = DoubleUntil(s, cs, F(1.5 * CharHeight));
        // The extra s/10 lets a grid value that lands on CurrentMax survive rounding and still be
        // labelled.
        const GridRun run = GridValues(first, a.CurrentMax + s / 10, s);
        for (double v : run.Values) {
          const std::string t = a.FormatValue(v);
          const double tx = a.Orientation == 0 ? x - (Chars(t) + 1) * CharWidth : xt;
          PutText(0, F(tx), F(y0 - pos(v)), t, ColorAxisValue());
        }
        // The title goes 1.5 steps below run.After and the unit one further step down, so both sit
        // between label positions instead of on top of them.
        double v = run.After - 1.5 * s;
        const std::string& title = a.Title();
        if (!title.empty()) {
          const double tx = a.Orientation == 0 ? x - TextWidth("  " + title) : xt;
          PutText(0, F(tx), F(y0 - pos(v)), title, ColorAxisTitle(), true);
          v -= s;
        }
        if (!unit.empty()) {
          const double tx = a.Orientation == 0 ? x - TextWidth("  " + unit) : xt;
          PutText(0, F(tx), F(y0 - pos(v)), unit, ColorAxisTitle(), true);
        }
      }
    } else if (a.Orientation == 2 || a.Orientation == 3) {
      // The center/span text is built once, from the first visible orientation-3 axis, and is
      // drawn only after the loop.
      if (a.Orientation == 3 && span.empty() && ShowCenterSpan) {
        span = "Center " + a.FormatValue((a.CurrentMin + a.CurrentMax) / 2) + dim + " / Span " +
               a.FormatValue(a.CurrentMax - a.CurrentMin) + dim;
        spanX = g.Left + g.Width / 2.0 - Chars(span) * CharWidth / 2;
      }
      // Every orientation-3 axis overwrites spanY, so the last one fixes the row of the span text.
      if (a.Orientation == 3) spanY = a.Top + a.Height - CharHeight / 4;
      const double x0 = g.Left;
      // Orientation 2 has its line at the bottom of its rectangle with labels at its top;
      // orientation 3 has the line at the top and labels one character height above the bottom.
      const double lineY = a.Orientation == 2 ? a.Top + a.Height : a.Top;
      const double y = a.Orientation == 2 ? a.Top : a.Top + a.Height - CharHeight;
      PutLine(0, g.Left, F(lineY), g.Left + g.Width, F(lineY), ColorGridlines());
      if (divided) {
        // The widest label at the default step becomes the minimum pixel spacing, so horizontal
        // labels cannot overlap after DoubleUntil.
        float w = 0;
        for (double v : GridValues(GridFirst(a.CurrentMin, a.GridOrigin, s), a.CurrentMax + s / 10, s).Values)
          w = std::max(w, F(Chars(a.FormatValue(v)) * CharWidth));
        s = DoubleUntil(s, cs, w);
        const std::string& title = a.Title();
        const double tw = std::max(Chars(unit), Chars(title)) * CharWidth;
        auto label = [&](double v) {
          const std::string t = a.FormatValue(v);
          PutText(0, F(x0 + pos(v) - Chars(t) * CharWidth / 2), F(y), t, ColorAxisValue());
        };
        // Recomputed because DoubleUntil may have widened s, which moves the first aligned value.
        const double first = GridFirst(a.CurrentMin, a.GridOrigin, s);
        // If the free gap between neighbouring labels (spacing minus label width minus one
        // character) holds the wider of title and unit, they go inline between labels; otherwise
        // labels are dropped from the right end to make room.
        if (F(cs * s - w - CharWidth) >= tw) {
          const GridRun run = GridValues(first, a.CurrentMax + s / 10, s);
          for (double v : run.Values) label(v);
          double v = run.After - 1.5 * s;
          if (!unit.empty()) {
            PutText(0, F(x0 + pos(v) - TextWidth(unit) / 2), F(y), unit, ColorAxisTitle(), true);
            v -= s;
          }
          PutText(0, F(x0 + pos(v) - TextWidth(title) / 2), F(y), title, ColorAxisTitle(), true);
        } else {
          std::string text = title;
          if (!title.empty() && !unit.empty()) text = title + " " + unit;
          const double sw = Chars(text) * CharWidth;
          const double aEdge = x0 + pos(a.CurrentMax) - w / 2.0;
          double vEnd = a.CurrentMax, b = aEdge;
          // Steps vEnd back from CurrentMax until the gap between the right edge of vEnd's label
          // and the left edge of the CurrentMax label holds the text plus half a character.
          // Example: spacing 60, w=40, text 70 wide with CharWidth 8: one step gives a gap of 20,
          // two give 80 ≥ 74, so vEnd = CurrentMax − 2s.
          for (int i = 0; i < GridRun::MaxValues && F(CharWidth / 2 + sw) > F(aEdge - b); ++i) {
            vEnd -= s;
            b = x0 + pos(vEnd) + w / 2.0;
          }
          // Labels stop at vEnd, the CurrentMax label is added separately, and the title/unit text
          // is centred in the gap between them.
          for (double v : GridValues(first, vEnd + s / 10, s).Values) label(v);
          label(a.CurrentMax);
          PutText(0, F((aEdge + b) / 2 - sw / 2), F(y), text, ColorAxisTitle(), true);
        }
      }
    }
    if (divided) {
      // Minor ticks are drawn first so the major ticks are drawn over them where they coincide.
      PutTicks(a, a.MinorGrid, ColorMinorTick());
      PutTicks(a, a.MajorGrid, ColorMajorTick());
    }
  }
  if (!span.empty()) PutText(0, F(spanX), F(spanY), span, ColorAxisValue(), true);
}

void PlotChart::PutTicks(const clsAxis& a, double grid, int32_t color) {
  // grid is a division count like MajorGrid; tick positions are measured from the graph
  // rectangle's bottom or left edge, not from the axis rectangle.
  if (grid == 0 || !std::isfinite(grid) || a.CurrentMin == a.CurrentMax || m_plotType != 0) return;
  // Orientations outside 0–3 draw nothing, so the default case below handles only orientation 3.
  if (a.Orientation < 0 || a.Orientation > 3) return;
  const clsRectangle& g = m_graphRect;
  const double s = (a.CurrentMax - a.CurrentMin) / grid;
  const GridRun run = GridValues(GridFirst(a.CurrentMin, a.GridOrigin, s), a.CurrentMax + s / 10, s);
  for (double v : run.Values) {
    const double p = (v - a.CurrentMin) * a.CurrentScale;
    const float y = F(g.Bottom() - p), x = F(g.Left + p);
    switch (a.Orientation) {
      case 0: {
        // Vertical axes get ticks half a character wide (one pixel longer on orientation 1) and
        // horizontal axes a quarter character high, each on the side of the axis line where its
        // labels are.
        const float l = F(CharWidth / 2), ax = a.Left + a.Width;
        PutLine(0, ax - l, y, ax, y, color);
        break;
      }
      case 1: {
        const float l = F(CharWidth / 2 + PixelWidth);
        PutLine(0, a.Left, y, a.Left + l, y, color);
        break;
      }
      case 2: {
        const float l = F(CharHeight / 4), ay = a.Top + a.Height;
        PutLine(0, x, ay - l, x, ay, color);
        break;
      }
      default: {
        const float l = F(CharHeight / 4);
        PutLine(0, x, a.Top, x, a.Top + l, color);
        break;
      }
    }
  }
}

void PlotChart::PutGraphBorder() {
  const clsRectangle& g = m_graphRect;
  if (g.Width == 0 || g.Height == 0 || m_plotType != 0) return;
  // The box is one pixel wider and taller than the graph, so the right and bottom edges land just
  // outside the last grid line.
  PutBox(0, g.Left, g.Top, F(g.Left + g.Width + PixelWidth), F(g.Top + g.Height + PixelHeight), ColorMainGridlines());
}

void PlotChart::PutChartBorder() {
  const clsRectangle& c = ChartRect();
  const double px = PixelWidth, py = PixelHeight;
  // Each edge is rounded down to a whole pixel; right and bottom are summed in double before
  // rounding so float addition cannot shift them by a pixel.
  PutBox(0, F(std::floor(c.Left / px) * px), F(std::floor(c.Top / py) * py),
         F(std::floor((static_cast<double>(c.Left) + c.Width) / px) * px),
         F(std::floor((static_cast<double>(c.Top) + c.Height) / py) * py), ColorChartBorder());
}

// ---- grids ----

double PlotChart::TextWidth(const std::string& s) const { return m_measure ? m_measure->TextWidth(s) : 0; }
// Without a measuring object both text sizes are 0, so layouts still run but text offsets that
// depend on them collapse.
double PlotChart::TextHeight(const std::string& s) const { return m_measure ? m_measure->TextHeight(s) : 0; }

// For the vertical direction it takes the last qualifying orientation-0 axis, else the first
// orientation-1 axis; for the horizontal it takes the last orientation-3 axis, else the first
// orientation-2 axis. nullptr means that direction gets no grid lines.
clsAxis* PlotChart::GridAxis(bool vertical) const {
  auto qualifies = [](const clsAxis& a) { return a.Visible && a.CurrentMin != a.CurrentMax && a.MajorGrid != 0; };
  const int32_t fromLast = vertical ? 0 : 3, fromFirst = vertical ? 1 : 2;
  for (int32_t i = m_axis.Count(); i >= 1; --i) {
    clsAxis& a = *m_axis.Item(i);
    if (a.Orientation == fromLast && qualifies(a)) return &a;
  }
  for (int32_t i = 1; i <= m_axis.Count(); ++i) {
    clsAxis& a = *m_axis.Item(i);
    if (a.Orientation == fromFirst && qualifies(a)) return &a;
  }
  return nullptr;
}

void PlotChart::PutGrid() {
  const clsRectangle& g = m_graphRect;
  if (g.Width == 0 || g.Height == 0) return;
  // Plot type 0 draws PutRectGrid, 1 PutPolarGrid and 2 PutSmithGrid; other types draw no grid but
  // still get the layer-0 background plot.
  switch (m_plotType) {
    case 0:
      PutRectGrid();
      break;
    case 1:
      PutPolarGrid();
      break;
    case 2:
      PutSmithGrid();
      break;
    default:
      break;
  }
  // The background plot is drawn after the grid, so it appears over the grid lines.
  if (m_backgroundPlot && m_backgroundPlot->Layer == 0) DrawBackgroundPlot(m_backgroundPlot);
}

// The vertical axis supplies horizontal lines and the horizontal axis vertical ones; the
// GridOrigin line is drawn last in the main colour, and only when it falls inside the graph.
void PlotChart::PutRectGrid() {
  const clsRectangle& g = m_graphRect;
  if (const clsAxis* a = GridAxis(true)) {
    const double s = (a->CurrentMax - a->CurrentMin) / a->MajorGrid;
    for (double v : GridValues(GridFirst(a->CurrentMin, a->GridOrigin, s), a->CurrentMax + s / 10, s).Values) {
      const float y = F(g.Bottom() - (v - a->CurrentMin) * a->CurrentScale);
      PutLine(0, g.Left, y, g.Left + g.Width, y, ColorGridlines());
    }
    const float y0 = F(g.Bottom() - (a->GridOrigin - a->CurrentMin) * a->CurrentScale);
    if (y0 >= g.Top && y0 <= g.Bottom()) PutLine(0, g.Left, y0, g.Left + g.Width, y0, ColorMainGridlines());
  }
  if (const clsAxis* a = GridAxis(false)) {
    const double s = (a->CurrentMax - a->CurrentMin) / a->MajorGrid;
    for (double v : GridValues(GridFirst(a->CurrentMin, a->GridOrigin, s), a->CurrentMax + s / 10, s).Values) {
      const float x = F(g.Left + (v - a->CurrentMin) * a->CurrentScale);
      PutLine(0, x, g.Bottom(), x, g.Top, ColorGridlines());
    }
    const float x0 = F(g.Left + (a->GridOrigin - a->CurrentMin) * a->CurrentScale);
    if (x0 >= g.Left && x0 <= g.Left + g.Width) PutLine(0, x0, g.Bottom(), x0, g.Top, ColorMainGridlines());
  }
}

// The vertical axis supplies the rings and the horizontal axis the spokes; the outer circle is
// drawn last, over both.
void PlotChart::PutPolarGrid() {
  const double cx = CenterX, cy = CenterY, r = Radius, pw = PixelWidth, ph = PixelHeight, ch = CharHeight;
  if (const clsAxis* a = GridAxis(true)) {
    auto p = [a](double v) { return (v - a->CurrentMin) * a->CurrentScale; };
    const double s = (a->CurrentMax - a->CurrentMin) / a->MajorGrid;
    const GridRun run = GridValues(GridFirst(a->CurrentMin, a->GridOrigin, s), a->CurrentMax + s / 10, s);
    for (double v : run.Values) {
      const double rv = p(v);
      // A ring of radius 0 is still drawn but gets no labels; each other ring is labelled above
      // and below the centre.
      if (rv >= 0) PutCircle(0, F(cx), F(cy), F(rv), ColorGridlines());
      if (rv > 0) {
        const std::string t = a->FormatValue(v);
        PutText(0, F(cx + 2 * pw), F(cy - rv), t, ColorAxisValue());
        PutText(0, F(cx + 2 * pw), F(cy + rv - 1.1 * ch), t, ColorAxisValue());
      }
    }
    const double r0 = p(a->GridOrigin);
    if (r0 >= 0 && r0 <= r) PutCircle(0, F(cx), F(cy), F(r0), ColorMainGridlines());
    // Title and dimension are placed 1.5 and 2.5 steps below run.After along the upward radius, to
    // the left of the centre line.
    double v = run.After - 1.5 * s;
    double rv = p(v);
    if (rv > 0) PutText(0, F(cx - TextWidth(a->Title()) - 2 * pw), F(cy - rv), a->Title(), ColorAxisTitle(), true);
    v -= s;
    rv = p(v);
    const std::string dim = a->Dimension();
    if (rv > 0) PutText(0, F(cx - TextWidth(dim) - 2 * pw), F(cy - rv), dim, ColorAxisTitle());
  }
  if (const clsAxis* a = GridAxis(false)) {
    // The angle is the scaled value plus m_angleOffset, then multiplied by AngleSign, which can
    // reverse the direction of rotation.
    auto angle = [this, a](double v) { return ((v - a->CurrentMin) * a->CurrentScale + m_angleOffset) * AngleSign; };
    auto at = [cx, cy](double d, double an, double& x, double& y) {
      x = cx + d * std::cos(an);
      // y is subtracted, as everywhere in this file, so increasing angles go upward on screen.
      y = cy - d * std::sin(an);
    };
    auto place = [&](double v, const std::string& text, int32_t color, bool bold) {
      const double an = angle(v);
      const double tw = TextWidth(text) + 6 * pw, th = TextHeight(text) + 6 * ph;
      // The text box, padded by a few pixels, is centred just outside the rim in the spoke's
      // direction, then shifted from its centre toward its top-left for PutText.
      const double x = cx + (r + tw / 2) * std::cos(an), y = cy - (r + th / 2) * std::sin(an);
      PutText(0, F(x - (tw - 9 * pw) / 2), F(y - (th - 8 * ph) / 2), text, color, bold);
    };
    auto tick = [&](double v) {
      double x1, y1, x2, y2;
      at(r, angle(v), x1, y1);
      at(r + 4 * pw, angle(v), x2, y2);
      PutLine(0, F(x1), F(y1), F(x2), F(y2), ColorMainGridlines());
    };
    const double s = (a->CurrentMax - a->CurrentMin) / a->MajorGrid;
    // Unlike the radial rings, the upper limit is CurrentMax − s/10, so a value at CurrentMax gets
    // no spoke or label.
    const GridRun run = GridValues(GridFirst(a->CurrentMin, a->GridOrigin, s), a->CurrentMax - s / 10, s);
    for (double v : run.Values) {
      double x, y;
      at(r, angle(v), x, y);
      PutLine(0, F(cx), F(cy), F(x), F(y), ColorGridlines());
      tick(v);
      place(v, a->FormatValue(v), ColorAxisValue(), false);
    }
    // Here the title and dimension step forward (v += s), placing them at angles near the last
    // spokes.
    double v = run.After - 1.5 * s;
    place(v, a->Title(), ColorAxisTitle(), true);
    v += s;
    place(v, a->Dimension(), ColorAxisTitle(), true);
    double x, y;
    at(r, angle(a->GridOrigin), x, y);
    PutLine(0, F(cx), F(cy), F(x), F(y), ColorMainGridlines());
    // Minor divisions get only rim ticks, no spokes.
    if (a->MinorGrid > 0) {
      const double m = (a->CurrentMax - a->CurrentMin) / a->MinorGrid;
      for (double mv : GridValues(GridFirst(a->CurrentMin, a->GridOrigin, m), a->CurrentMax - m / 10, m).Values) tick(mv);
    }
  }
  PutCircle(0, F(cx), F(cy), F(r), ColorMainGridlines());
}

// Computes Γ = (z−1)/(z+1) for z = r + jx; gx is the real part and gy the negated imaginary part,
// matching the downward screen y. Example: r=3, x=0 gives den=16, gx=0.5, gy=0.
void PlotChart::ImpedanceToGamma(double r, double x, double& gx, double& gy) {
  const double den = (r + 1) * (r + 1) + x * x;
  gx = (r * r + x * x - 1) / den;
  gy = -2 * x / den;
}

// rz is the unit circle's radius on screen after vertical zoom; xc and yc are the centre of the
// unit circle. With both axis minimums at −1, xc = CenterX + rz − Radius, which is CenterX at zoom
// 1.
PlotChart::SmithFrame PlotChart::Smith() const {
  // A chart without its hidden axes takes the unzoomed window (-1) in that direction.
  const double bMin = m_axis.Exists("B") ? m_axis.Item("B")->CurrentMin : -1;
  const double lMin = m_axis.Exists("L") ? m_axis.Item("L")->CurrentMin : -1;
  SmithFrame f;
  f.rz = m_vZoom * Radius;
  f.xc = CenterX - bMin * f.rz - Radius;
  f.yc = CenterY + lMin * f.rz + Radius;
  return f;
}

void PlotChart::PutResistanceCircle(double r, int32_t color) {
  const SmithFrame f = Smith();
  // The offset simplifies to rz·r/(r+1), so the circle has centre r/(r+1) and radius 1/(r+1) in Γ
  // units; r=1 gives centre rz/2 right of xc and radius rz/2.
  const double offset = f.rz * (r / (r + 1) + 1 - 1 / (r + 1)) / 2;
  PutCircle(0, F(f.xc + offset), F(f.yc), F(f.rz / (1 + r)), color);
}

void PlotChart::PutConductanceCircle(double g, int32_t color) {
  const SmithFrame f = Smith();
  // The mirror image of the resistance circle, offset to the left of the centre.
  const double offset = f.rz * (g / (g + 1) + 1 - 1 / (g + 1)) / 2;
  PutCircle(0, F(f.xc - offset), F(f.yc), F(f.rz / (1 + g)), color);
}

void PlotChart::PutReactanceArc(double x, int32_t color) {
  const SmithFrame f = Smith();
  // The arc's centre is (1, 1/x) in Γ units, shown above the axis for positive x; it sweeps
  // 2·atan(x), so x=1 covers a quarter turn and large x approach half a turn.
  if (x > 0)
    PutArc(0, F(f.xc + f.rz), F(f.yc - f.rz / x), F(f.rz / x), color, F(kThreeQuarters - 2 * std::atan(x)),
           F(kThreeQuarters));
  else
    PutArc(0, F(f.xc + f.rz), F(f.yc + f.rz / -x), F(f.rz / -x), color, F(kQuarter), F(kQuarter - 2 * std::atan(x)));
}

void PlotChart::PutSusceptanceArc(double b, int32_t color) {
  const SmithFrame f = Smith();
  if (b > 0) {
    // Angles are kept within one turn: b=10 gives an end of about 7.655, which becomes about
    // 1.371.
    double end = kThreeQuarters + 2 * std::atan(b);
    if (end > kFullTurn) end -= kFullTurn;
    PutArc(0, F(f.xc - f.rz), F(f.yc - f.rz / b), F(f.rz / b), color, F(kThreeQuarters), F(end));
  } else {
    double start = kQuarter + 2 * std::atan(b);
    if (start < 0) start += kFullTurn;
    PutArc(0, F(f.xc - f.rz), F(f.yc + f.rz / -b), F(f.rz / -b), color, F(start), F(kQuarter));
  }
}

void PlotChart::PutImpedanceGrid(int32_t color) {
  // Steps 0.1..1.0 and 1..10 on both signs, so the value 1 is drawn by both calls.
  for (int v = 1; v <= 10; ++v) {
    PutResistanceCircle(v, color);
    PutResistanceCircle(v / 10.0, color);
    PutReactanceArc(v, color);
    PutReactanceArc(v / 10.0, color);
    PutReactanceArc(-v, color);
    PutReactanceArc(-v / 10.0, color);
  }
}

void PlotChart::PutAdmittanceGrid(int32_t color) {
  for (int v = 1; v <= 10; ++v) {
    PutConductanceCircle(v, color);
    PutConductanceCircle(v / 10.0, color);
    PutSusceptanceArc(v, color);
    PutSusceptanceArc(v / 10.0, color);
    PutSusceptanceArc(-v, color);
    PutSusceptanceArc(-v / 10.0, color);
  }
}

void PlotChart::PutSmithBorder(int32_t color) {
  const SmithFrame f = Smith();
  PutCircle(0, F(f.xc), F(f.yc), F(f.rz), color);
  // Half a pixel up, so the real-axis line sits centred on the circle's centre row.
  const float y = F(f.yc - PixelHeight / 2);
  PutLine(0, F(f.xc - f.rz), y, F(f.xc + f.rz), y, color);
}

void PlotChart::PutRhoCircle(double s, const std::string& label, int32_t color) {
  const SmithFrame f = Smith();
  double g1x, g1y, gsx, gsy;
  // z=1 maps to Γ=0, so the circle is centred on the chart centre; rho is the reflection magnitude
  // for a real load of s, e.g. s=3 gives rho=0.5.
  ImpedanceToGamma(1, 0, g1x, g1y);
  ImpedanceToGamma(s, 0, gsx, gsy);
  const double rho = gsx - g1x;
  PutCircle(0, F(f.xc + g1x * f.rz), F(f.yc + g1y * f.rz), F(f.rz * rho), color);
  PutText(0, F(f.xc + f.rz * rho), F(f.yc), label, ColorAxisValue());
}

void PlotChart::PutSWRCircle(double s, int32_t color) { PutRhoCircle(s, GeneralNumber(s), color); }

void PlotChart::PutReturnLossCircle(double db, int32_t color) {
  if (!(db < 0)) return;
  // m is the reflection magnitude for the loss in dB and (1+m)/(1−m) the matching SWR; −6 dB gives
  // m≈0.501 and SWR≈3.01. Only negative values are drawn, as m≥1 has no finite SWR.
  const double m = std::pow(10.0, db / 20);
  PutRhoCircle((m + 1) / (1 - m), GeneralNumber(db), color);
}

void PlotChart::PutSmithGrid() {
  // Drawing order sets stacking: admittance sub-grid first, then impedance lines, the
  // unit-resistance and ±1 reactance main lines, the border, and the RL and SWR circles on top.
  if (ShowAdmittance) {
    PutAdmittanceGrid(ColorSubGridlines());
    PutConductanceCircle(1, ColorGridlines());
    PutSusceptanceArc(1, ColorGridlines());
    PutSusceptanceArc(-1, ColorGridlines());
  }
  PutImpedanceGrid(ColorGridlines());
  PutResistanceCircle(1, ColorMainGridlines());
  PutReactanceArc(1, ColorMainGridlines());
  PutReactanceArc(-1, ColorMainGridlines());
  PutSmithBorder(ColorMainGridlines());
  if (ShowRLCircles)
    for (double db : {-6.0, -10.0, -15.0, -25.0}) PutReturnLossCircle(db, ColorMainGridlines());
  if (ShowSWRCircles)
    for (double s : {1.4, 2.0, 3.0, 5.0}) PutSWRCircle(s, ColorMainGridlines());
  if (ShowCenterSpan) {
    for (int32_t i = m_axis.Count(); i >= 1; --i) {
      const clsAxis& a = *m_axis.Item(i);
      // Unlike PutAxes, this uses Min/Max rather than CurrentMin/CurrentMax and takes the last
      // qualifying orientation-3 axis, centring the text one character height above the legend
      // rectangle.
      if (a.Orientation != 3 || !a.Visible || a.Max == a.Min || a.MajorGrid == 0) continue;
      const std::string dim = a.Dimension();
      const std::string text =
          "Center " + a.FormatValue((a.Min + a.Max) / 2) + dim + " / Span " + a.FormatValue(a.Max - a.Min) + dim;
      PutText(0, F((m_legendRect.Right() + m_legendRect.Left) / 2.0 - Chars(text) * CharWidth / 2),
              F(m_legendRect.Top - CharHeight), text, ColorAxisValue(), true);
      break;
    }
  }
}

// ---- 3-D background and axes ----

int32_t PlotChart::SchemeColor(int32_t colorId) const {
  // Any failure in the colour scheme lookup, or no scheme object, yields colour 0 instead of
  // stopping the drawing.
  try {
    return m_colorClass ? m_colorClass->PlotColor(colorId) : 0;
  } catch (...) {
    return 0;
  }
}

void PlotChart::DrawBackgroundPlot(const clsPlot::Ptr& plotPtr) {
  if (!plotPtr || !plotPtr->Visible) return;
  const clsPlot& plot = *plotPtr;
  const clsRectangle& g = m_graphRect;
  // r is half the graph's smaller side; below 10 units the plot is skipped.
  const double r = g.Width <= g.Height ? g.Width / 2.0 : g.Height / 2.0;
  if (r < 10) return;
  // Default box proportions a, c, b are replaced by picture sizes; a later picture overrides
  // values set by an earlier one.
  double a = r / 20, c = r / 10, b = r / 30;
  // Picture sizes are 0.01 mm; the control's units are twips.
  auto units = [](int32_t hm) { return hm * 1440.0 / 2540.0; };
  if (plot.picTop) {
    a = units(plot.picTop->Height());
    b = units(plot.picTop->Width());
  }
  if (plot.picFront) {
    a = units(plot.picFront->Width());
    c = units(plot.picFront->Height());
  }
  if (plot.picRight) {
    b = units(plot.picRight->Height());
    c = units(plot.picRight->Width());
  }
  // Normalises so the largest dimension becomes HScale/2.5, keeping the proportions between the
  // three.
  const double m = std::max(std::max(a, c), b);
  a = plot.HScale * a / (2.5 * m);
  c = plot.HScale * c / (2.5 * m);
  b = plot.HScale * b / (2.5 * m);
  auto divide = [](double num, double den) {
    // A zero HScale or VScale throws instead of producing infinite coordinates.
    if (den == 0) throw Error::Runtime(RtErr::DivisionByZero, "uctPlot.DrawBackgroundPlot");
    return num / den;
  };

  struct Face {
    const std::shared_ptr<StdPicture>* pic;
    double phi, theta, psi;
    double corners[3][3];
  };
  // Each face gives three corners (top-left, top-right, bottom-left) with its own rotation, as
  // PutPicturePlg maps a picture onto a parallelogram defined by three points.
  const Face faces[] = {
      {&plot.picTop, 0, 0, 0, {{-b / 2, a / 2, -c / 2}, {b / 2, a / 2, -c / 2}, {-b / 2, -a / 2, -c / 2}}},
      {&plot.picFront, 0, -kQuarter, kQuarter, {{-a / 2, c / 2, -b / 2}, {a / 2, c / 2, -b / 2}, {-a / 2, -c / 2, -b / 2}}},
      {&plot.picRight, kQuarter, 0, -kQuarter, {{-c / 2, b / 2, -a / 2}, {c / 2, b / 2, -a / 2}, {-c / 2, -b / 2, -a / 2}}},
  };
  clsTransform3D local;
  for (const Face& f : faces) {
    if (!*f.pic) continue;
    // Any face with a picture requires plot.Transform; the line drawing below treats it as
    // optional.
    if (!plot.Transform) throw Error::Runtime(RtErr::ObjectNotSet, "uctPlot.DrawBackgroundPlot");
    local.SetRotation(f.phi, f.theta, f.psi);
    double pt[3][3];
    for (int i = 0; i < 3; ++i) {
      pt[i][0] = f.corners[i][0] * divide(r, plot.HScale);
      pt[i][1] = f.corners[i][1] * divide(r, plot.VScale);
      pt[i][2] = f.corners[i][2] * divide(r, plot.VScale);
      // Each corner goes through the face rotation, then the plot's transform, then the chart's
      // transform, in that order.
      local.Transform(pt[i][0], pt[i][1], pt[i][2]);
      plot.Transform->Transform(pt[i][0], pt[i][1], pt[i][2]);
      m_chartTransform.Transform(pt[i][0], pt[i][1], pt[i][2]);
    }
    PutPicturePlg(plot.Layer, F(CenterX + pt[0][0]), F(CenterY - pt[0][1]), F(CenterX + pt[1][0]),
                  F(CenterY - pt[1][1]), F(CenterX + pt[2][0]), F(CenterY - pt[2][1]), (*f.pic)->Handle());
  }
  // With all three faces pictured, the line figure is not drawn.
  if (plot.picTop && plot.picFront && plot.picRight) return;

  SetPenWidth(PenWidthGrid);
  const int32_t n = plot.LineCount();
  for (int32_t i = 0; i < n; ++i) {
    const clsLine::Ptr l = plot.Line(i);
    if (!l) continue;
    double x1 = l->X1 * divide(r, plot.HScale), y1 = l->Y1 * divide(r, plot.VScale), z1 = l->P1 * divide(r, plot.VScale);
    double x2 = l->X2 * divide(r, plot.HScale), y2 = l->Y2 * divide(r, plot.VScale), z2 = l->P2 * divide(r, plot.VScale);
    if (plot.Transform) {
      plot.Transform->Transform(x1, y1, z1);
      plot.Transform->Transform(x2, y2, z2);
    }
    m_chartTransform.Transform(x1, y1, z1);
    m_chartTransform.Transform(x2, y2, z2);
    PutLine(plot.Layer, F(CenterX + x1), F(CenterY - y1), F(CenterX + x2), F(CenterY - y2), SchemeColor(l->Color));
  }
}

// The axis runs symmetrically from +len to −len along local y, mapped through the axis transform
// (if set) and the chart transform; the projected x and y are used and z is dropped.
void PlotChart::PutAxis3D(const clsAxis& axis, int16_t layer) {
  auto point = [this, &axis](double x, double y, double z, double& sx, double& sy) {
    if (axis.Transform) axis.Transform->Transform(x, y, z);
    m_chartTransform.Transform(x, y, z);
    sx = x;
    sy = y;
  };
  auto line = [&](double x1, double y1, double z1, double x2, double y2, double z2) {
    double ax, ay, bx, by;
    point(x1, y1, z1, ax, ay);
    point(x2, y2, z2, bx, by);
    PutLine(layer, F(CenterX + ax), F(CenterY - ay), F(CenterX + bx), F(CenterY - by), ColorMainGridlines());
  };
  const double cs = axis.CurrentScale;
  const double len = (axis.CurrentMax - axis.CurrentMin) * cs;
  const double pw2 = 2 * PixelWidth;
  line(0, len, 0, 0, -len, 0);
  const bool divided = axis.MajorGrid != 0 && std::isfinite(axis.MajorGrid);
  const double s = divided ? (axis.CurrentMax - axis.CurrentMin) / axis.MajorGrid : 0;
  if (divided) {
    for (double v : GridValues(GridFirst(axis.CurrentMin, axis.GridOrigin, s), axis.CurrentMax + s / 10, s).Values) {
      const double p = (v - axis.CurrentMin) * cs;
      // Each grid value gets two small crosses, in the x and z directions, at both +p and −p;
      // values below CurrentMin are skipped.
      if (p < 0) continue;
      line(pw2, p, 0, -pw2, p, 0);
      line(0, p, pw2, 0, p, -pw2);
      line(pw2, -p, 0, -pw2, -p, 0);
      line(0, -p, pw2, 0, -p, -pw2);
    }
  }
  if (!(len > 0)) return;
  // CurrentMax is labelled at both ends only if it lies beyond the first aligned value at twice
  // the step, which leaves out very short axes.
  if (divided && axis.CurrentMax > GridFirst(axis.CurrentMin, axis.GridOrigin, 2 * s)) {
    const std::string t = axis.FormatValue(axis.CurrentMax);
    for (double end : {len, -len}) {
      double x, y;
      point(0, end, 0, x, y);
      PutText(layer, F(CenterX + x + 4 * PixelWidth), F(CenterY - (y + CharHeight / 2)), t, ColorAxisValue());
    }
  }
  double x, y;
  // The title sits two character heights in from the positive end, nudged two pixels down, at 1.5
  // times the font size.
  point(0, len - 2 * CharHeight, 0, x, y);
  y -= pw2;
  PutText(layer, F(CenterX + x), F(CenterY - y), axis.Title(), ColorAxisTitle(), true, F(1.5 * m_font.Size));
}
