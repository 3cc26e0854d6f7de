// The chart's plot layers on a Smith chart with a 1400 x 900 chart area: four sweeps of 10,001
// points on layer 1 and four markers on layer 2, drawn with the default pens and composed onto
// the drawing box's image. Targets in Release: PlotAll under 8 ms, PlotLayer of the marker layer
// under 3 ms, GetPlotFromPoint over the four traces under 1 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <memory>

#include <QApplication>

#include "drawing/cGDIpToken.h"
#include "platform/PropertyBag.h"
#include "plot/ui/uctPlot.h"

namespace {

constexpr int kPoints = 10001, kTraces = 4;

void App() {
  static QApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  (void)app;
  ProgramGdipToken();
}

// A chart set up once: the sweeps are reflection spirals of two to three turns, as a resonant
// load on a length of line shows them, converted to impedance in ohms.
struct SmithBench {
  std::unique_ptr<uctPlot> plot;
  SmithBench() {
    App();
    plot = std::make_unique<uctPlot>();
    uctPlot& p = *plot;
    p.ReadProperties(PropertyBag());
    p.ShowHScrollbar = false;
    p.ShowVScrollbar = false;
    p.IncUpdating();
    p.SetPlotType(2);
    p.AddLayer();
    p.AddLayer();
    static const int32_t colours[kTraces] = {0x0000C0, 0x00A000, 0xC00000, 0x808000};
    for (int t = 0; t < kTraces; ++t) {
      auto trace = p.AddPlot("B", "L", "S" + std::to_string(t + 1), colours[t], "S" + std::to_string(t + 1), 1);
      trace->SetZo(50);
      for (int i = 0; i < kPoints; ++i) {
        const double f = double(i) / (kPoints - 1);
        const double mag = 0.35 + 0.5 * f + 0.04 * t;
        const std::complex<double> g = std::polar(mag, -2 * 3.14159265358979 * (2 + 0.25 * t) * f);
        const std::complex<double> z = 50.0 * (1.0 + g) / (1.0 - g);
        const auto r = static_cast<float>(z.real()), x = static_cast<float>(z.imag());
        const auto fr = static_cast<float>(1e6 + 1e9 * f);
        if (i == 0) trace->AddPLine(r, x, r, x, fr, fr);
        else trace->AddPPoint(r, x, fr);
      }
    }
    auto markers = p.AddPlot("B", "L", "Markers", 0x404040, "M", 2);
    markers->SetZo(50);
    for (int m = 0; m < 4; ++m) {
      auto mk = markers->AddMarker(1e8 * (m + 1), 20.0 + 25 * m, 10.0 * m - 15, 1 + m);
      mk->Valid = true;
    }
    p.DecUpdating();
    p.resize(1400, 900);
    p.show();
    QApplication::processEvents();
    p.ReDraw();
  }
};

SmithBench& Bench() {
  static SmithBench b;
  return b;
}

void BM_PlotAll(benchmark::State& state) {
  uctPlot& p = *Bench().plot;
  for (auto _ : state) {
    p.PlotAll();
    benchmark::DoNotOptimize(p.Devices.Screen().get());
  }
}
BENCHMARK(BM_PlotAll)->Unit(benchmark::kMillisecond);

void BM_PlotLayerMarkers(benchmark::State& state) {
  uctPlot& p = *Bench().plot;
  for (auto _ : state) {
    p.PlotLayer(2);
    benchmark::DoNotOptimize(p.Devices.Screen().get());
  }
}
BENCHMARK(BM_PlotLayerMarkers)->Unit(benchmark::kMillisecond);

void BM_GetPlotFromPoint(benchmark::State& state) {
  uctPlot& p = *Bench().plot;
  const clsPlot& first = *p.Plots().Item(1);
  double x = 0, y = 0;
  p.GetPlotPosition(first, first.Records()[5000].X2, first.Records()[5000].Y2, x, y);
  for (auto _ : state) {
    clsPlot::Ptr plot;
    clsLine::Ptr line;
    double pv = 0, hv = 0, vv = 0;
    benchmark::DoNotOptimize(p.GetPlotFromPoint(x + 7, y, plot, line, pv, hv, vv));
  }
}
BENCHMARK(BM_GetPlotFromPoint)->Unit(benchmark::kMicrosecond);

}  // namespace
