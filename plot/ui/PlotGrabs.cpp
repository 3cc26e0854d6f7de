#include "plot/ui/PlotGrabs.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "drawing/StdPicture.h"
#include "drawing/modGdi.h"
#include "platform/PropertyBag.h"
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
  p.ReadProperties(PropertyBag());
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

// Title, legend entries and a toolbar of two buttons, as every chart grab shows them.
void Decorate(uctPlot& p, const std::string& title, const std::string& h, const std::string& v) {
  p.SetTitle(title);
  p.ShowToolbar = true;
  p.AddButton("Mkr", "Marker", 1);
  p.AddButton("Zoom", "Zoom", 0);
  p.AddPlot(h, v, "S11", 0x0000C0, "S11");
  p.AddPlot(h, v, "S21", 0xC00000, "S21");
}

void GrabRect(const GrabSaver& save) {
  ChartWindow c(560, 380);
  uctPlot& p = *c.plot;
  p.ReadProperties(PropertyBag());
  p.IncUpdating();
  p.ShowCenterSpan = true;
  auto f = p.AddAxis("Frequency", 1e9, 2e9, 3, "F");
  f->SetDimension("Hz");
  f->SetAutoUnit(true);
  auto g = p.AddAxis("Gain", -40, 10, 0, "G");
  g->MajorGrid = 5;
  g->MinorGrid = 10;
  g->SetDimension("dB");
  auto ph = p.AddAxis("Phase", -180, 180, 1, "P");
  ph->MajorGrid = 8;
  ph->MinorGrid = 16;
  ph->SetDimension("Deg");
  Decorate(p, "Transmission", "F", "G");
  p.DecUpdating();
  c.Show();
  p.ReDraw();
  QApplication::processEvents();
  save(&c.window, "uctPlot-Rect");
}

void GrabPolar(const GrabSaver& save) {
  ChartWindow c(480, 460);
  uctPlot& p = *c.plot;
  p.ReadProperties(PropertyBag());
  p.IncUpdating();
  p.SetPlotType(1);
  auto a = p.AddAxis("Phase", 0, 360, 3, "A");
  a->MajorGrid = 12;
  a->MinorGrid = 36;
  a->SetDimension("Deg");
  auto r = p.AddAxis("Gain", -40, 0, 0, "R");
  r->MajorGrid = 4;
  r->MinorGrid = 8;
  r->SetDimension("dB");
  Decorate(p, "Antenna pattern", "A", "R");
  p.DecUpdating();
  c.Show();
  p.ReDraw();
  QApplication::processEvents();
  save(&c.window, "uctPlot-Polar");
}

void GrabSmith(const GrabSaver& save) {
  ChartWindow c(480, 460);
  uctPlot& p = *c.plot;
  p.ReadProperties(PropertyBag());
  p.IncUpdating();
  p.SetPlotType(2);
  p.ShowAdmittance = true;
  p.ShowSWRCircles = true;
  p.ShowRLCircles = true;
  Decorate(p, "Reflection", "B", "L");
  p.DecUpdating();
  c.Show();
  p.ReDraw();
  QApplication::processEvents();
  save(&c.window, "uctPlot-Smith");
}

// A face picture of one colour with a frame, size in 0.01 mm.
std::shared_ptr<StdPicture> Face(QColor colour, const QString& text) {
  QImage image(96, 64, QImage::Format_RGB32);
  image.fill(colour);
  QPainter painter(&image);
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, 95, 63);
  painter.drawText(image.rect(), Qt::AlignCenter, text);
  painter.end();
  return std::make_shared<StdPicture>(gdi::CreateBitmapFromImage(image), 2540, 1693);
}

void Grab3D(const GrabSaver& save) {
  ChartWindow c(480, 460);
  uctPlot& p = *c.plot;
  p.ReadProperties(PropertyBag());
  p.IncUpdating();
  p.SetPlotType(3);
  auto a = p.AddAxis("Phi", 0, 360, 3, "A");
  a->MajorGrid = 8;
  auto r = p.AddAxis("Gain", 0, 10, 0, "R");
  r->MajorGrid = 10;
  r->SetDimension("dB");
  Decorate(p, "Radiation", "A", "R");
  auto box = std::make_shared<clsPlot>();
  box->Transform = std::make_shared<clsTransform3D>();
  box->picTop = Face(QColor(200, 220, 255), "Top");
  box->picFront = Face(QColor(255, 220, 200), "Front");
  box->picRight = Face(QColor(210, 255, 210), "Right");
  p.SetBackgroundPlot(box);
  p.SetRotation(0.6, 0.6, 0);  // seen from a corner: three faces
  p.DecUpdating();
  c.Show();
  p.ReDraw();
  // The plot layers' drawing brings the plots' own vertical axes; shown here on layer 0.
  p.PutAxis3D(*r, 0);
  p.FinishLayer(0);
  QApplication::processEvents();
  save(&c.window, "uctPlot-3D");
}

}  // namespace

void GrabPlot(const GrabSaver& save) {
  GrabScrollbars(save);
  GrabRect(save);
  GrabPolar(save);
  GrabSmith(save);
  Grab3D(save);
}
