/*
 * Test doubles that let a PlotChart run without windows. PlainChildren stands in for its child
 * controls: scrollbars on a PlainEventLoop, part places kept in a map, and tool buttons held in a
 * vector. FixedMeasure sizes text by character and line counts. LogSurface writes each drawing
 * call as text into a log it holds by reference; CallSurface keeps the primitives as structured
 * calls. LogDevices hands out LogSurfaces that write into the devices' own log, and ChartFixture
 * builds the chart from these parts and logs its four zoom and scroll events.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "plot/ui/PlotChart.h"
#include "widgets/ButtonCore.h"
#include "widgets/ScrollbarCore.h"

// The chart's children as plain cores, and a log of its four zoom and scroll events.
struct PlainChildren : IPlotChildren {
  PlainEventLoop loop;
  // The bars take the loop, which is declared above them and so is constructed first.
  ScrollbarCore hZoom{loop}, vZoom{loop}, hScroll{loop}, vScroll{loop};
  std::string hLabel, vLabel;
  ScrollbarCore& HZoomBar() override { return hZoom; }
  ScrollbarCore& VZoomBar() override { return vZoom; }
  ScrollbarCore& HScrollBar() override { return hScroll; }
  ScrollbarCore& VScrollBar() override { return vScroll; }
  void SetZoomLabel(bool horizontal, const std::string& text) override { (horizontal ? hLabel : vLabel) = text; }

  // Designed sizes in twips: bars 255 thick, zoom bars 900 long, labels 450 x 255, corner 255.
  std::map<PlotPart, PartPlace> places{
      {PlotPart::HScroll, {0, 0, 3000, 255}},   {PlotPart::HZoom, {0, 0, 900, 255}},
      {PlotPart::VScroll, {0, 0, 255, 3000}},   {PlotPart::VZoom, {0, 0, 255, 900}},
      {PlotPart::HLabel, {0, 0, 450, 255}},     {PlotPart::VLabel, {0, 0, 255, 255}},
      {PlotPart::ClearScrolling, {0, 0, 255, 255}}};
  std::map<PlotPart, bool> shown;
  // at() throws for a part that is not in the map; all seven parts the map starts with can be
  // read.
  PartPlace Place(PlotPart part) const override { return places.at(part); }
  void Move(PlotPart part, const PartPlace& place) override { places[part] = place; }
  void Show(PlotPart part, bool visible) override { shown[part] = visible; }

  struct ToolButton {
    std::unique_ptr<ButtonCore> core = std::make_unique<ButtonCore>();
    PartPlace place{0, 0, 480, 300};
    bool shown = false;
  };
  // Button n lives at buttons[n - 1].
  std::vector<ToolButton> buttons;
  std::vector<int16_t> removed;
  // Height of the next button made.
  double nextHeight = 300;
  // Resizing to index makes button index the last element, e.g. CreateButton(3) with two buttons
  // appends one at buttons[2]; only that newest button gets nextHeight.
  ButtonCore& CreateButton(int16_t index) override {
    buttons.resize(static_cast<size_t>(index));
    buttons.back().place.Height = nextHeight;
    return *buttons.back().core;
  }
  // Truncating to index - 1 elements drops that button and any above it.
  void RemoveButton(int16_t index) override {
    removed.push_back(index);
    buttons.resize(static_cast<size_t>(index - 1));
  }
  PartPlace ButtonPlace(int16_t index) const override { return buttons.at(static_cast<size_t>(index - 1)).place; }
  void MoveButton(int16_t index, double left, double top) override {
    auto& p = buttons.at(static_cast<size_t>(index - 1)).place;
    p.Left = left;
    p.Top = top;
  }
  void ShowButton(int16_t index) override { buttons.at(static_cast<size_t>(index - 1)).shown = true; }
};

// Every character 105 twips wide (7 px), every line 195 twips high (13 px).
struct FixedMeasure : ITextMeasure {
  static constexpr double kCharWidth = 105, kLineHeight = 195;
  double TextWidth(const std::string& s) const override {
    // widest is the widest finished line; n counts characters on the current line.
    double widest = 0, n = 0;
    for (char c : s) {
      // Skipping '\r' makes a CRLF break measure like a LF break.
      if (c == '\r') continue;
      if (c == '\n') {
        widest = std::max(widest, n);
        n = 0;
        continue;
      }
      // Only bytes that are not UTF-8 continuation bytes (10xxxxxx) are counted, so "é" (two
      // bytes) counts as one character, 105 twips.
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    // "ab\ncde" gives widest 2 and n 3, so 3 x 105 = 315.
    return std::max(widest, n) * kCharWidth;
  }
  double TextHeight(const std::string& s) const override {
    // One line more than the newlines, so an empty string is still 195 twips high.
    double lines = 1;
    for (char c : s)
      if (c == '\n') ++lines;
    return lines * kLineHeight;
  }
};

// A surface that writes each call it gets into a shared log, prefixed with its name.
struct LogSurface : IPlotSurface {
  // Held by reference, so the vector's owner must outlive the surface.
  std::vector<std::string>& log;
  std::string name;
  float penWidth = 0;
  int32_t back = 0;
  LogSurface(std::vector<std::string>& l, std::string n) : log(l), name(std::move(n)) {}
  void Note(const std::string& s) { log.push_back(name + " " + s); }
  // %g prints 2 as "2" and 0.5 as "0.5", which keeps log entries short.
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
  // Device setup always reports success and logs nothing.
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

// A surface that keeps every primitive call with its arguments, for checking what was drawn where.
struct CallSurface : LogSurface {
  struct Call {
    std::string op;
    std::vector<float> a;
    std::string text;
    int32_t color = 0;
    bool bold = false;
    float size = 0;
  };
  // Receives the text log for the calls not overridden here, such as pen, clear, update and
  // release; the primitives overridden below go into calls instead.
  std::vector<std::string> sink;
  std::vector<Call> calls;
  CallSurface() : LogSurface(sink, "S") {}
  // Coordinates go into a in the order the primitive takes them.
  void Add(std::string op, std::vector<float> a, int32_t color, std::string text = {}, bool bold = false,
           float size = 0) {
    calls.push_back({std::move(op), std::move(a), std::move(text), color, bold, size});
  }
  // Returns copies of the matching calls, in the order they were made.
  std::vector<Call> Of(const std::string& op) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.op == op) out.push_back(c);
    return out;
  }
  void PutText(int16_t, float x, float y, const std::string& s, int32_t color, bool bold, float size) override {
    Add("text", {x, y}, color, s, bold, size);
  }
  void PutLine(int16_t, float x1, float y1, float x2, float y2, int32_t color) override {
    Add("line", {x1, y1, x2, y2}, color);
  }
  void PutLine2(int16_t, float x1, float y1, float x2, float y2, int32_t color) override {
    Add("line2", {x1, y1, x2, y2}, color);
  }
  void PutBox(int16_t, float x1, float y1, float x2, float y2, int32_t color) override {
    Add("box", {x1, y1, x2, y2}, color);
  }
  void PutBoxFill(int16_t, float x1, float y1, float x2, float y2, int32_t color, uint8_t o) override {
    // The opacity is kept as a fifth coordinate.
    Add("fill", {x1, y1, x2, y2, static_cast<float>(o)}, color);
  }
  void PutCircle(int16_t, float x, float y, float r, int32_t color) override { Add("circle", {x, y, r}, color); }
  void PutArc(int16_t, float x, float y, float r, int32_t color, float a, float b) override {
    Add("arc", {x, y, r, a, b}, color);
  }
  // The last argument is kept in the color field.
  void PutPicturePlg(int16_t, float a, float b, float c, float d, float e, float f, int32_t h) override {
    Add("plg", {a, b, c, d, e, f}, h);
  }
};

// Devices that log what the chart asks of them and hand out logging surfaces ("L0", "L1", ...).
struct LogDevices : IPlotDevices {
  std::vector<std::string> log;
  // The layer's surface writes into this same log as "L0", so device and surface entries
  // interleave in call order.
  std::shared_ptr<IPlotSurface> MakeChartLayer(int32_t pw, int32_t ph, float, float) override {
    log.push_back("bitmap " + std::to_string(pw) + "x" + std::to_string(ph));
    return std::make_shared<LogSurface>(log, "L0");
  }
  // Each call returns a fresh surface named after its layer, e.g. layer 2 logs "record 2" and then
  // draws as "L2".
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
  FixedMeasure measure;
  // kids, devices and measure are declared above chart, so they are constructed before the chart
  // receives them.
  PlotChart chart{kids, &devices, &measure};
  std::vector<std::string> log;
  // The subscriptions are kept here, so the handlers stay subscribed for the fixture's lifetime.
  std::vector<Event<double&>::Subscription> subs;

  ChartFixture() {
    // Each handler appends the event name and its value, e.g. "HZoom 2.5".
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
