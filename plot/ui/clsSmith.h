#pragma once

#include <cstdint>

class PlotChart;

// A self-contained Smith grid drawer on layer 0 of a chart: resistance circles, reactance arcs,
// the real axis, the outer circle and marks at seven impedances. Centre and radius are the
// chart's units, stored rounded down to multiples of 15. The chart draws its own Smith grid;
// nothing in the program makes one of these.
class clsSmith {
 public:
  int32_t GridColor = 0;
  int32_t GridHiColor = 0;

  double XCenter() const { return m_xCenter; }
  void SetXCenter(double value);
  double YCenter() const { return m_yCenter; }
  void SetYCenter(double value);
  double Radius() const { return m_radius; }
  void SetRadius(double value);

  void DrawSmithGrid(PlotChart& pl) const;

 private:
  void DrawResistanceCircle(PlotChart& pl, double r) const;
  void DrawReactanceArc(PlotChart& pl, double x) const;
  void DrawImpedanceMark(PlotChart& pl, double r, double x, int32_t color) const;

  double m_xCenter = 0, m_yCenter = 0, m_radius = 0;
};
