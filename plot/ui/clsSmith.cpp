/*
 * Draws a Smith chart grid on a chart's layer 0 from a centre and radius kept as multiples of 15.
 * It draws resistance circles and reactance arcs at 0.1 to 1 and 1 to 10, with the value 1 in the
 * highlight colour. Then it adds the real axis, the outer circle and seven impedance marks.
 */
#include "plot/ui/clsSmith.h"

#include <cmath>

#include "plot/ui/PlotChart.h"

namespace {
constexpr double kQuarter = 1.570796326794895;
constexpr double kThreeQuarters = 4.712388980384685;
// Rounds down: 100 becomes 90, and -1 becomes -15.
double Snap15(double v) { return std::floor(v / 15) * 15; }
float F(double v) { return static_cast<float>(v); }
}  // namespace

void clsSmith::SetXCenter(double value) { m_xCenter = Snap15(value); }
void clsSmith::SetYCenter(double value) { m_yCenter = Snap15(value); }
void clsSmith::SetRadius(double value) { m_radius = Snap15(value); }

void clsSmith::DrawSmithGrid(PlotChart& pl) const {
  for (int r = 1; r <= 10; ++r) {
    DrawResistanceCircle(pl, r);
    DrawResistanceCircle(pl, r / 10.0);
    DrawReactanceArc(pl, r);
    DrawReactanceArc(pl, r / 10.0);
    DrawReactanceArc(pl, -r);
    DrawReactanceArc(pl, -r / 10.0);
  }
  pl.PutLine(0, F(m_xCenter - m_radius), F(m_yCenter), F(m_xCenter + m_radius), F(m_yCenter), GridHiColor);
  pl.PutCircle(0, F(m_xCenter), F(m_yCenter), F(m_radius), GridHiColor);
  const double marks[][2] = {{0, 0}, {100000, 0}, {1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}};
  for (const auto& m : marks) DrawImpedanceMark(pl, m[0], m[1], 65535);
}

// Resistance r gives radius R/(r+1), centred R·r/(r+1) right of centre; r = 1 with R = 900 spans
// from the centre to the right edge.
void clsSmith::DrawResistanceCircle(PlotChart& pl, double r) const {
  pl.PutCircle(0, F(m_xCenter + m_radius * r / (r + 1)), F(m_yCenter), F(m_radius / (r + 1)),
               r == 1 ? GridHiColor : GridColor);
}

void clsSmith::DrawReactanceArc(PlotChart& pl, double x) const {
  const int32_t color = std::fabs(x) == 1 ? GridHiColor : GridColor;
  const float cx = F(m_xCenter + m_radius), cy = F(m_yCenter - m_radius / x);
  if (x > 0)
    pl.PutArc(0, cx, cy, F(m_radius / x), color, F(kThreeQuarters - 2 * std::atan(x)), F(kThreeQuarters));
  else
    pl.PutArc(0, cx, cy, F(-m_radius / x), color, F(kQuarter), F(kQuarter - 2 * std::atan(x)));
}

void clsSmith::DrawImpedanceMark(PlotChart& pl, double r, double x, int32_t color) const {
  // Maps r + jx to the reflection coefficient; (0, 0) lands on the left edge and (1, 0) on the
  // centre.
  const double d = (r + 1) * (r + 1) + x * x;
  const double u = (r * r + x * x - 1) / d, v = 2 * x / d;
  pl.PutCircle(0, F(m_xCenter + m_radius * u), F(m_yCenter - m_radius * v), 30, color);
}
