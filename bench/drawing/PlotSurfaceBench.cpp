// Four traces of 10,001 joined PutLine2 segments at pen width 2 on a 1400 x 900 surface: drawn
// straight onto the layer-0 bitmap, and recorded into a layer's picture and played onto one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include <QGuiApplication>

#include "drawing/cGDIpToken.h"
#include "drawing/clsEmf.h"
#include "drawing/clsGdiPlot.h"
#include "drawing/modGdi.h"

namespace {

constexpr int kW = 1400, kH = 900, kPoints = 10001, kTraces = 4;

void App() {
  // Built once. The platform is forced to offscreen before construction, so no display is needed.
  // argc and argv are static because QGuiApplication keeps referring to them.
  static QGuiApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  ProgramGdipToken();
}

// The traces' points, made once outside the timed loops.
const std::vector<std::vector<float>>& TracePoints() {
  // x goes from 0 up to 1399.86 at the last point. y is 450 plus a 300-pixel sine, shifted by t
  // for each trace, plus a 20-pixel ripple, so it stays between 130 and 770.
  static const auto points = [] {
    std::vector<std::vector<float>> out(kTraces);
    for (int t = 0; t < kTraces; ++t)
      for (int i = 0; i < kPoints; ++i) {
        out[t].push_back(static_cast<float>(double(i) * kW / kPoints));
        out[t].push_back(static_cast<float>(kH / 2.0 + (kH / 3.0) * std::sin(i / 300.0 + t) + 20 * std::sin(i / 7.0)));
      }
    return out;
  }();
  return points;
}

void Traces(clsGdiPlot& plot) {
  static const int32_t colours[kTraces] = {0x0000FF, 0x00A000, 0xFF0000, 0x808000};
  for (int t = 0; t < kTraces; ++t) {
    const std::vector<float>& p = TracePoints()[static_cast<size_t>(t)];
    // Points are stored as x, y pairs, so starting at 2 and stepping by 2 joins each point to the
    // one before. That gives 10,000 segments per trace, with one Update after all four traces.
    for (size_t i = 2; i < p.size(); i += 2) plot.PutLine2(0, p[i - 2], p[i - 1], p[i], p[i + 1], colours[t]);
  }
  plot.Update(0);
}

struct Layer0 {
  // App runs first so that Qt exists before any drawing object is made. The previous object is
  // kept so the destructor can select it back before deleting the bitmap and DC.
  Layer0() {
    App();
    dc = gdi::CreateCompatibleDC(0);
    bmp = gdi::CreateCompatibleBitmap(dc, kW, kH);
    old = gdi::SelectObject(dc, bmp);
  }
  ~Layer0() {
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(bmp);
    gdi::DeleteDC(dc);
  }
  int32_t dc, bmp, old;
};

void BM_DirectLayer0(benchmark::State& state) {
  Layer0 layer;
  clsGdiPlot plot;
  // Device and plot space are set up once, outside the loop, so only the four traces are timed.
  plot.InitDevice(layer.dc, kW, kH, kW, kH);
  plot.InitPlotspace(0, 0, 0, 0xFFFFFF, StdFont());
  plot.SetPenWidth(2);
  for (auto _ : state) Traces(plot);
  plot.ReleaseDevice();
}
BENCHMARK(BM_DirectLayer0)->Unit(benchmark::kMillisecond);

void BM_RecordAndReplay(benchmark::State& state) {
  Layer0 layer;
  for (auto _ : state) {
    // Every pass creates, records and plays back a new picture, so all three are timed together.
    // The plot is released before recording stops, and playback comes after StopRecording.
    clsEmf emf;
    emf.Create(kW, kH, "", "", 2);
    clsGdiPlot plot;
    plot.InitGraphicDevice(emf.hGraphics(), kW, kH, kW, kH);
    plot.InitPlotspace(0, 0, 0, 0xFFFFFF, StdFont());
    plot.SetPenWidth(2);
    Traces(plot);
    plot.ReleaseDevice();
    emf.StopRecording();
    emf.DrawToDC(layer.dc);
  }
}
BENCHMARK(BM_RecordAndReplay)->Unit(benchmark::kMillisecond);

}  // namespace
