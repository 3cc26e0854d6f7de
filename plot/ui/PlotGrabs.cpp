#include "plot/ui/PlotGrabs.h"

#include <QApplication>
#include <QWidget>

#include "plot/ui/uctPlot.h"

namespace {

// A window holding one chart that fills it.
struct ChartWindow {
  QWidget window;
  uctPlot* plot;
  ChartWindow(int w, int h) : plot(new uctPlot(&window)) {
    window.resize(w, h);
    plot->setGeometry(0, 0, w, h);
  }
  void Show() {
    window.show();
    QApplication::processEvents();
  }
};

void GrabScrollbars(const GrabSaver& save) {
  ChartWindow c(480, 320);
  uctPlot& p = *c.plot;
  p.InitProperties();
  p.IncUpdating();
  p.SetTitle("Scroll and zoom");
  p.AddAxis("Frequency", 0, 100, 3, "F");
  p.AddAxis("Gain", -40, 40, 0, "G");
  p.SetHZoomValue(2);
  p.SetVZoomValue(4);
  p.DecUpdating();
  c.Show();
  p.ReDraw();
  QApplication::processEvents();
  save(&c.window, "uctPlot-Scrollbars");
}

}  // namespace

void GrabPlot(const GrabSaver& save) { GrabScrollbars(save); }
