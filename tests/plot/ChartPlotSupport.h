#pragma once

#include <memory>

#include "tests/plot/ChartTestSupport.h"

// A recording surface that also keeps the pen widths set, in order with the drawing calls.
struct PenSurface : CallSurface {
  void SetPenWidth(float v) override {
    penWidth = v;
    Add("pen", {v}, 0);
  }
};

// A chart on a recording surface with one plot on layer 1 and its scales set by hand.
//  Rectangular (type 0): window 0 ... 10 both ways, `scale` twips a unit, data area left 1000,
//    top 500, 1000 x 1000: x' = 1000 + scale x, y' = 1500 - scale y.
//  Polar and 3-D (1, 3): 1 degree per horizontal unit, 100 twips per vertical unit from 0, centre
//    (2000, 2000).
//  Smith (2): Zo 50, centre (2000, 2000), unit radius 1000.
struct PlotTypeChart : ChartFixture {
  std::shared_ptr<PenSurface> s = std::make_shared<PenSurface>();
  clsPlot::Ptr plot;
  int32_t type;
  double scale;
  explicit PlotTypeChart(int32_t plotType, double unit = 100, bool distinctColours = false) : type(plotType), scale(unit) {
    if (distinctColours) {
      // Every plot element its own colour (0x100 + element).
      auto scheme = std::make_shared<clsVNAColorScheme>();
      scheme->SetPlotColorScheme(5);
      for (int32_t e = 0; e < 12; ++e) scheme->SetCustomPlotColor(clsVNAColorScheme::PC_Background + e, 0x100 + e);
      chart.SetColorClass(scheme);
    }
    chart.PenWidthGrid = 1;
    chart.PenWidthPlot = 2;
    chart.SetPlotType(type);
    chart.AddLayer();
    chart.GraphRect() = clsRectangle{1000, 1000, 500, 1000};
    chart.CenterX = chart.CenterY = 2000;
    if (type != 2) {
      chart.AddAxis("", 0, type == 0 ? 10 : 360, 3, "X");
      chart.AddAxis("", 0, 10, 0, "Y");
    }
    plot = AddPlot("T", 0x0000C0);
    chart.SetDrawSurface(s);
    s->calls.clear();
  }
  // A plot on the chart's axes (vKey: the vertical one); the chart's own scaling of every plot
  // is replaced by the hand-set scales.
  clsPlot::Ptr AddPlot(const std::string& title, int32_t color, const std::string& vKey = "Y") {
    clsPlot::Ptr p = type == 2 ? chart.AddPlot("B", "L", title, color, title, 1)
                               : chart.AddPlot("X", vKey, title, color, title, 1);
    if (type == 2) p->SetZo(50);
    for (auto& q : chart.Plots()) Scale(*q);
    return p;
  }
  void Scale(clsPlot& p) const {
    if (type == 2) {
      p.XCenter = p.YCenter = 2000;
      p.XRadius = 1000;
      return;
    }
    p.XMin = 0;
    p.XMax = type == 0 ? 10 : 360;
    p.HScale = type == 0 ? scale : 6.28318530717958 / 360;
    p.YMin = 0;
    p.YMax = 10;
    p.VScale = scale;
    p.XCenter = p.YCenter = 2000;
  }
};

struct RectChart : PlotTypeChart {
  explicit RectChart(double unit = 100) : PlotTypeChart(0, unit) {}
};
