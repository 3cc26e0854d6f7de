/*
 * Builds a series of sample charts, each in its own window, and passes every window to the saver
 * under a fixed name. Each grab creates a chart at a set size, reads default properties and calls
 * IncUpdating before adding axes, plots, records and markers, so nothing is drawn half set up;
 * Show then calls DecUpdating, shows the window, redraws and processes events before saving. The
 * trace grabs fill records through AddRecord and place markers through Mark, which exercises the
 * drawing of traces, symbols, ticks, labels and read-outs for rectangular, polar, Smith and 3D
 * charts.
 */
#include "plot/ui/PlotGrabs.h"

#include <cmath>
#include <complex>
#include <cstdio>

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
  // The window is declared before the chart, so it exists when the chart is built with it as its
  // Qt parent, which deletes the chart along with the window.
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
  // Settings made while updates are held take effect at the single DecUpdating below.
  p.IncUpdating();
  p.SetTitle("Scroll and zoom");
  p.AddAxis("Frequency", 0, 100, 3, "F");
  p.AddAxis("Gain", -40, 40, 0, "G");
  p.SetHZoomValue(2);
  p.SetVZoomValue(4);
  p.DecUpdating();
  c.Show();
  // The redraw comes after the window is shown, and events are processed once more so that the
  // saver gets the painted chart.
  p.ReDraw();
  QApplication::processEvents();
  save(&c.window, "uctPlot-Scrollbars");
}

// Title, legend entries and a toolbar of two buttons, as every chart grab shows them.
void Decorate(uctPlot& p, const std::string& title, const std::string& h, const std::string& v) {
  // The two plots take the axes named by h and v.
  p.SetTitle(title);
  p.ShowToolbar = true;
  p.AddButton("Mkr", "Marker", 1);
  p.AddButton("Zoom", "Zoom", 0);
  p.AddPlot(h, v, "S11", 0x0000C0, "S11");
  p.AddPlot(h, v, "S21", 0xC00000, "S21");
}

void Show(ChartWindow& c, const GrabSaver& save, const char* name) {
  // Balances the IncUpdating that each grab calls before its settings.
  c.plot->DecUpdating();
  c.Show();
  c.plot->ReDraw();
  QApplication::processEvents();
  save(&c.window, name);
}

// The next record of a trace: the first one starts its line at itself.
void AddRecord(clsPlot& trace, bool first, double x, double y, double p,
               const std::optional<std::string>& label = std::nullopt) {
  const auto fx = static_cast<float>(x), fy = static_cast<float>(y), fp = static_cast<float>(p);
  // The first record is a zero-length line at its own point, so that each later AddPPoint record
  // continues from the previous end; -1 is passed for every record.
  if (first) trace.AddPLine(fx, fy, fx, fy, fp, fp, -1, label);
  else trace.AddPPoint(fx, fy, fp, -1, label);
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
  Show(c, save, "uctPlot-Rect");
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
  Show(c, save, "uctPlot-Polar");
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
  Show(c, save, "uctPlot-Smith");
}

// A face picture of one colour with a frame, size in 0.01 mm.
std::shared_ptr<StdPicture> Face(QColor colour, const QString& text) {
  // The frame drawn from 0 to 95 and 0 to 63 lies on the image's outermost pixels; 2540 and 1693
  // keep its 96 to 64 ratio (2540 * 64 / 96 is about 1693).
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
  // The background plot gets its own transform and three face pictures.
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
  // Finishing layer 0 after the redraw shows the axis drawn just above.
  p.FinishLayer(0);
  QApplication::processEvents();
  save(&c.window, "uctPlot-3D");
}


// ---- charts with traces, symbols, ticks, labels and markers ----

constexpr double kTurn = 6.28318530717958;

std::string Label(double v, const char* unit) {
  char buf[32];
  // %g keeps the number short, e.g. 1.25 with " GHz" gives "1.25 GHz"; snprintf cuts anything past
  // 31 characters.
  std::snprintf(buf, sizeof buf, "%g%s", v, unit);
  return buf;
}

// Markers on the records nearest the parameters, seated as the hosts seat them.
void Mark(clsPlot& trace, std::initializer_list<std::pair<double, int32_t>> marks) {
  for (const auto& [pVal, style] : marks) {
    // Takes the record that GetLineFromPVal returns for the parameter and skips the mark when
    // there is none; the marker takes that record's end values, and FixupMarkers runs once after
    // all are added.
    const clsLine::Ptr line = trace.GetLineFromPVal(static_cast<float>(pVal));
    if (!line) continue;
    trace.AddMarker(line->P2, line->X2, line->Y2, style, line.get());
  }
  trace.FixupMarkers();
}

// Title, a toolbar of two buttons, one plot layer.
void Frame(uctPlot& p, const std::string& title) {
  p.SetTitle(title);
  p.ShowToolbar = true;
  p.AddButton("Mkr", "Marker", 1);
  p.AddButton("Zoom", "Zoom", 0);
  p.AddLayer();
  // Transparency 20 gives the read-out backgrounds an opacity of 204 in DrawReadout.
  p.SetMarkerTransparency(20);
}

void GrabRectTraces(const GrabSaver& save) {
  ChartWindow c(640, 420);
  uctPlot& p = *c.plot;
  p.ReadProperties(PropertyBag());
  p.IncUpdating();
  auto f = p.AddAxis("Frequency", 1e9, 2e9, 3, "F");
  f->SetDimension("Hz");
  f->SetAutoUnit(true);
  auto g = p.AddAxis("Gain", -40, 10, 0, "G");
  g->MajorGrid = 5;
  g->MinorGrid = 10;
  g->SetDimension("dB");
  auto ph = p.AddAxis("Phase", -180, 180, 1, "P");
  ph->MajorGrid = 8;
  ph->SetDimension("Deg");
  Frame(p, "Band-pass filter");
  auto s21 = p.AddPlot("F", "G", "S21", 0xC00000, "S21", 1);
  auto s11 = p.AddPlot("F", "G", "S11", 0x0000C0, "S11", 1);
  auto phase = p.AddPlot("F", "P", "Phase", 0x008000, "Phase", 1);
  s21->ShowPoints = true;
  s11->ShowTicks = true;
  s11->TickStep = 5;
  s21->ShowLabels = true;
  s21->LabelStep = 10;
  // 41 records 25 MHz apart from 1 to 2 GHz; u runs from about -3.33 to 3.33, so the gain is -3 dB
  // at 1.5 GHz and about -69.7 dB at both ends, below the axis minimum of -40, where RectSegment
  // clips it.
  for (int i = 0; i <= 40; ++i) {
    const double fr = 1e9 + 2.5e7 * i, u = (fr - 1.5e9) / 1.5e8;
    const double gain = -3 - 6 * u * u, refl = -25 + 20 * std::tanh(u * u);
    // The phase is wrapped into 0 to 360 and then shifted to -180 to 180: 1 GHz gives 0 and 1.25
    // GHz gives -180.
    double phi = std::fmod(-720 * (fr - 1e9) / 1e9 + 180, 360);
    if (phi < 0) phi += 360;
    // Labels fall on i = 0, 10, 20, 30 and 40, that is 1, 1.25, 1.5, 1.75 and 2 GHz, matching
    // LabelStep 10.
    const std::optional<std::string> label = i % 10 == 0 ? std::optional(Label(fr / 1e9, " GHz")) : std::nullopt;
    AddRecord(*s21, i == 0, fr, gain, fr, label);
    AddRecord(*s11, i == 0, fr, refl, fr);
    AddRecord(*phase, i == 0, fr, phi - 180, fr);
  }
  Mark(*s21, {{1.3e9, 1}, {1.5e9, 2}, {1.7e9, 5}});
  Mark(*s11, {{1.4e9, 3}, {1.55e9, 4}, {1.85e9, 6}});
  Show(c, save, "uctPlot-Rect-Traces");
}

void GrabPolarTraces(const GrabSaver& save, bool threeD) {
  ChartWindow c(520, 500);
  uctPlot& p = *c.plot;
  p.ReadProperties(PropertyBag());
  p.IncUpdating();
  p.SetPlotType(threeD ? 3 : 1);
  auto a = p.AddAxis("Phase", 0, 360, 3, "A");
  a->MajorGrid = 12;
  a->MinorGrid = 36;
  a->SetDimension("Deg");
  auto r = p.AddAxis("Gain", -30, 0, 0, "R");
  r->MajorGrid = 6;
  r->SetDimension("dB");
  Frame(p, threeD ? "Radiation, turned" : "Antenna pattern");
  auto e = p.AddPlot("A", "R", "E-plane", 0x0000C0, "E", 1);
  auto h = p.AddPlot("A", "R", "H-plane", 0xC00000, "H", 1);
  // With Parametric off, LayoutReadouts gives this trace's read-outs the horizontal value and the
  // vertical value instead of the parameter form.
  e->Parametric = false;
  e->ShowPoints = true;
  h->ShowTicks = true;
  h->TickStep = 6;
  h->ShowLabels = true;
  h->LabelStep = 18;
  // 73 records every 5 degrees, from 0 to 360.
  for (int i = 0; i <= 72; ++i) {
    const double deg = 5.0 * i, rad = deg * kTurn / 360;
    // At 0 degrees the E gain is 20 * log10(1.03), about 0.26 dB; at 90 degrees 20 * log10(0.03)
    // is about -30.5 and is held at -30.
    const double ge = std::max(-30.0, 20 * std::log10(std::fabs(std::cos(rad)) + 0.03));
    const double gh = -3 - 3 * std::sin(2 * rad) * std::sin(2 * rad) - 2 * (1 - std::cos(rad));
    // 360 degrees is where 0 is: one label there.
    const std::optional<std::string> label =
        i % 18 == 0 && i < 72 ? std::optional(Label(deg, "\xC2\xB0")) : std::nullopt;
    AddRecord(*e, i == 0, deg, ge, deg);
    AddRecord(*h, i == 0, deg, gh, deg, label);
  }
  Mark(*e, {{0, 1}, {40, 2}, {180, 5}});
  Mark(*h, {{100, 3}, {225, 4}, {300, 6}});
  if (threeD) {
    // For chart type 3, PolarSegment and GetPlotPosition pass points through the vertical axis's
    // transform, then the chart's.
    r->Transform = std::make_shared<clsTransform3D>();
    p.SetRotation(0.9, 0.25, 0);
  }
  Show(c, save, threeD ? "uctPlot-3D-Traces" : "uctPlot-Polar-Traces");
}

void GrabSmithTraces(const GrabSaver& save) {
  ChartWindow c(520, 500);
  uctPlot& p = *c.plot;
  p.ReadProperties(PropertyBag());
  p.IncUpdating();
  p.SetPlotType(2);
  p.ShowSWRCircles = true;
  auto f = p.AddAxis("Frequency", 1e8, 1e9, 3, "F", false);
  f->SetDimension("Hz");
  f->SetAutoUnit(true);
  Frame(p, "Antenna match");
  auto ant = p.AddPlot("F", "L", "S11", 0x0000C0, "S11", 1);
  auto tuned = p.AddPlot("F", "L", "Tuned", 0x008000, "T", 1);
  // The horizontal axis gives the marker read-outs their frequency; the Smith map reads Zo.
  for (auto& t : {ant, tuned}) t->SetZo(50);
  ant->ShowPoints = true;
  tuned->ShowTicks = true;
  tuned->TickStep = 10;
  tuned->ShowLabels = true;
  tuned->LabelStep = 20;
  for (int i = 0; i <= 60; ++i) {
    // 61 records 15 MHz apart, from 100 MHz to 1 GHz.
    const double fr = 1e8 + 1.5e7 * i, u = double(i) / 60;
    const std::complex<double> g1 = std::polar(0.75 - 0.3 * u, -kTurn * 1.3 * u + 1);
    const std::complex<double> g2 = std::polar(0.5 - 0.35 * std::sin(u * 3.14159265358979), -kTurn * 0.9 * u);
    // Each reflection becomes an impedance by z = 50(1 + g)/(1 - g); magnitudes below 1 keep 1 - g
    // from being zero, and g1's magnitude falls from 0.75 to 0.45.
    const std::complex<double> z1 = 50.0 * (1.0 + g1) / (1.0 - g1), z2 = 50.0 * (1.0 + g2) / (1.0 - g2);
    // Labels fall on i = 0, 20, 40 and 60, that is 100, 400, 700 and 1000 MHz.
    const std::optional<std::string> label = i % 20 == 0 ? std::optional(Label(fr / 1e6, " MHz")) : std::nullopt;
    AddRecord(*ant, i == 0, z1.real(), z1.imag(), fr);
    AddRecord(*tuned, i == 0, z2.real(), z2.imag(), fr, label);
  }
  Mark(*ant, {{2.5e8, 1}, {5e8, 2}, {8e8, 5}});
  Mark(*tuned, {{3e8, 3}, {6e8, 4}, {9e8, 6}});
  Show(c, save, "uctPlot-Smith-Traces");
}

}  // namespace

void GrabPlot(const GrabSaver& save) {
  // The grabs run in this order, and the polar trace grab runs twice, flat and then turned on a 3D
  // chart, each saved under its own name.
  GrabScrollbars(save);
  GrabRect(save);
  GrabPolar(save);
  GrabSmith(save);
  Grab3D(save);
  GrabRectTraces(save);
  GrabPolarTraces(save, false);
  GrabSmithTraces(save);
  GrabPolarTraces(save, true);
}
