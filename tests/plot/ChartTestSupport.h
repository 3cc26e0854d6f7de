#pragma once

#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "plot/ui/PlotChart.h"
#include "widgets/ScrollbarCore.h"

// The chart's children as plain cores, and a log of its four zoom and scroll events.
struct PlainChildren : IPlotChildren {
  PlainEventLoop loop;
  ScrollbarCore hZoom{loop}, vZoom{loop}, hScroll{loop}, vScroll{loop};
  std::string hLabel, vLabel;
  ScrollbarCore& HZoomBar() override { return hZoom; }
  ScrollbarCore& VZoomBar() override { return vZoom; }
  ScrollbarCore& HScrollBar() override { return hScroll; }
  ScrollbarCore& VScrollBar() override { return vScroll; }
  void SetZoomLabel(bool horizontal, const std::string& text) override { (horizontal ? hLabel : vLabel) = text; }
};

// A surface that writes each call it gets into a shared log, prefixed with its name.
struct LogSurface : IPlotSurface {
  std::vector<std::string>& log;
  std::string name;
  float penWidth = 0;
  int32_t back = 0;
  LogSurface(std::vector<std::string>& l, std::string n) : log(l), name(std::move(n)) {}
  void Note(const std::string& s) { log.push_back(name + " " + s); }
  static std::string N(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }
  float PenWidth() const override { return penWidth; }
  void SetPenWidth(float v) override {
    penWidth = v;
    Note("pen " + N(v));
  }
  int32_t BackColor() const override { return back; }
  void SetBackColor(int32_t v) override { back = v; }
  int32_t hDC() const override { return 0; }
  void ClearScreen(int16_t l) override { Note("clear " + N(l)); }
  void Refresh() override {}
  void Update(int16_t l) override { Note("update " + N(l)); }
  bool InitDevice(int32_t, float, float, float, float) override { return true; }
  bool InitGraphicDevice(int32_t, float, float, float, float) override { return true; }
  void InitPlotspace(int32_t, float w, float h, int32_t, const StdFont&) override { Note("space " + N(w) + "x" + N(h)); }
  void SetPlotspace(float, float, float, float) override {}
  void MovePlotRel(float, float) override {}
  void PutText(int16_t l, float, float, const std::string& s, int32_t color, bool, float) override {
    Note("text " + N(l) + " " + s + " " + std::to_string(color));
  }
  void GetTextExtent(float&, float&, const std::string&, bool, float) override {}
  void PutLine2(int16_t l, float, float, float, float, int32_t) override { Note("line2 " + N(l)); }
  void PutLine(int16_t l, float, float, float, float, int32_t) override { Note("line " + N(l)); }
  void PutBox(int16_t l, float, float, float, float, int32_t) override { Note("box " + N(l)); }
  void PutBoxFill(int16_t l, float, float, float, float, int32_t, uint8_t o) override {
    Note("fill " + N(l) + " " + N(o));
  }
  void PutCircle(int16_t l, float, float, float, int32_t) override { Note("circle " + N(l)); }
  void PutArc(int16_t l, float, float, float, int32_t, float, float) override { Note("arc " + N(l)); }
  void PutEllipse(int16_t l, float, float, float, float, int32_t) override { Note("ellipse " + N(l)); }
  void PutPicture(int16_t l, float, float, int32_t) override { Note("picture " + N(l)); }
  void PutPicturePlg(int16_t l, float, float, float, float, float, float, int32_t) override { Note("plg " + N(l)); }
  void ReleaseDevice() override { Note("release"); }
};

// Devices that log what the chart asks of them and hand out logging surfaces ("L0", "L1", ...).
struct LogDevices : IPlotDevices {
  std::vector<std::string> log;
  std::shared_ptr<IPlotSurface> MakeChartLayer(int32_t pw, int32_t ph, float, float) override {
    log.push_back("bitmap " + std::to_string(pw) + "x" + std::to_string(ph));
    return std::make_shared<LogSurface>(log, "L0");
  }
  std::shared_ptr<IPlotSurface> StartRecording(int16_t layer, int32_t, int32_t, float, float) override {
    log.push_back("record " + std::to_string(layer));
    return std::make_shared<LogSurface>(log, "L" + std::to_string(layer));
  }
  void StopRecording(int16_t layer) override { log.push_back("stop " + std::to_string(layer)); }
  void DropLayers() override { log.push_back("drop"); }
  void PlaceDrawingBox(const clsRectangle&) override {}
  void ClearDrawingBox() override { log.push_back("box clear"); }
  void Compose(int16_t maxLayer) override { log.push_back("compose " + std::to_string(maxLayer)); }
  void RefreshDrawingBox() override { log.push_back("refresh"); }
  int32_t DrawingBoxDC() const override { return 77; }
  void DoEvents() override { log.push_back("doevents"); }
};

struct ChartFixture {
  PlainChildren kids;
  LogDevices devices;
  PlotChart chart{kids, &devices};
  std::vector<std::string> log;
  std::vector<Event<double&>::Subscription> subs;

  ChartFixture() {
    auto note = [this](const char* name) {
      return [this, name](double& v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s %g", name, v);
        log.push_back(buf);
      };
    };
    subs.push_back(chart.HZoomValueChanged.Subscribe(note("HZoom")));
    subs.push_back(chart.HScrollValueChanged.Subscribe(note("HScroll")));
    subs.push_back(chart.VZoomValueChanged.Subscribe(note("VZoom")));
    subs.push_back(chart.VScrollValueChanged.Subscribe(note("VScroll")));
  }
};
