/*
 * Test doubles for the match-circuit drawing code. RecordingSurface turns each IMatchSurface
 * primitive into a Drawn record appended to calls, with query helpers over that list.
 * RecordingCanvas adds the own-canvas calls (clear, font, fixed text metrics) and records its
 * primitives the same way. FakeTuner keeps scroll-bar state in public fields and calls changed
 * when the value moves. Every record passes through Add, so setting throwOn makes that primitive
 * fail.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "graph/IMatchSurface.h"

// One recorded primitive: its name, layer, numbers in call order (coordinates, radius, angles),
// colour, and for texts the text, bold and size; for fills the opacity.
struct Drawn {
  std::string op;
  int16_t layer = 0;
  // For arcs the angles come after the radius in n, even though the colour precedes them in the
  // call.
  std::vector<float> n;
  int32_t color = 0;
  std::string text;
  bool bold = false;
  float size = 0;
  // A value of -1 marks a record that is not a fill.
  int opacity = -1;
};

inline Drawn MakeDrawn(std::string op, int16_t layer, std::vector<float> n, int32_t color) {
  Drawn d;
  d.op = std::move(op);
  d.layer = layer;
  d.n = std::move(n);
  d.color = color;
  return d;
}

// A drawing surface that records what it is asked to draw; throwOn names a primitive that fails.
class RecordingSurface : public IMatchSurface {
 public:
  std::vector<Drawn> calls;
  // Empty by default; every op name is non-empty, so then nothing throws.
  std::string throwOn;

  void PutLine(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) override {
    Add(MakeDrawn("PutLine", layer, {x1, y1, x2, y2}, color));
  }
  void PutBox(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) override {
    Add(MakeDrawn("PutBox", layer, {x1, y1, x2, y2}, color));
  }
  void PutBoxFill(int16_t layer, float x1, float y1, float x2, float y2, int32_t color, uint8_t opacity) override {
    Drawn d = MakeDrawn("PutBoxFill", layer, {x1, y1, x2, y2}, color);
    d.opacity = opacity;
    Add(d);
  }
  void PutCircle(int16_t layer, float x, float y, float radius, int32_t color) override {
    Add(MakeDrawn("PutCircle", layer, {x, y, radius}, color));
  }
  void PutArc(int16_t layer, float x, float y, float radius, int32_t color, float a, float b) override {
    Add(MakeDrawn("PutArc", layer, {x, y, radius, a, b}, color));
  }
  void PutText(int16_t layer, float x, float y, const std::string& s, int32_t color, bool bold, float size) override {
    Drawn d = MakeDrawn("PutText", layer, {x, y}, color);
    d.text = s;
    d.bold = bold;
    d.size = size;
    Add(d);
  }

  std::vector<Drawn> Of(const std::string& op) const {
    std::vector<Drawn> out;
    for (const Drawn& d : calls)
      if (d.op == op) out.push_back(d);
    return out;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Drawn& d : Of("PutText")) out.push_back(d.text);
    return out;
  }
  // The pointer refers into calls and is invalid once calls grows or is cleared.
  const Drawn* Text(const std::string& s) const {
    for (const Drawn& d : calls)
      if (d.op == "PutText" && d.text == s) return &d;
    return nullptr;
  }
  bool HasLine(float x1, float y1, float x2, float y2) const {
    for (const Drawn& d : calls)
      if (d.op == "PutLine" && d.n == std::vector<float>{x1, y1, x2, y2}) return true;
    return false;
  }

 protected:
  void Add(const Drawn& d) {
    // Throws before recording, so the failing primitive never appears in calls.
    if (d.op == throwOn) throw std::runtime_error("surface failed");
    calls.push_back(d);
  }
};

// The own canvas with fixed metrics: 90 twips a character, 180 twips a line.
class RecordingCanvas : public RecordingSurface, public IMatchCanvas {
 public:
  StdFont font;
  // Counts SetFont calls.
  int fontSets = 0;

  void Clear(int32_t color) override { Add(MakeDrawn("Clear", 0, {}, color)); }
  void SetFont(const StdFont& f) override {
    font = f;
    ++fontSets;
  }
  // Each character is 90 twips wide, so "VNA" measures 270 twips.
  float TextWidth(const std::string& s) override { return 90.0f * static_cast<float>(s.size()); }
  float TextHeight(const std::string&) override { return 180; }

  // Forwards to RecordingSurface, so primitives drawn on the canvas land in the same calls list as
  // those drawn on a plain surface.
  void PutLine(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) override {
    RecordingSurface::PutLine(layer, x1, y1, x2, y2, color);
  }
  void PutBox(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) override {
    RecordingSurface::PutBox(layer, x1, y1, x2, y2, color);
  }
  void PutBoxFill(int16_t layer, float x1, float y1, float x2, float y2, int32_t color, uint8_t opacity) override {
    RecordingSurface::PutBoxFill(layer, x1, y1, x2, y2, color, opacity);
  }
  void PutCircle(int16_t layer, float x, float y, float radius, int32_t color) override {
    RecordingSurface::PutCircle(layer, x, y, radius, color);
  }
  void PutArc(int16_t layer, float x, float y, float radius, int32_t color, float a, float b) override {
    RecordingSurface::PutArc(layer, x, y, radius, color, a, b);
  }
  void PutText(int16_t layer, float x, float y, const std::string& s, int32_t color, bool bold, float size) override {
    RecordingSurface::PutText(layer, x, y, s, color, bold, size);
  }
};

// A tuner that behaves as the scroll bar does: steps below 1 become 1, and a value that changes
// notifies (whether or not the bar is enabled: the control decides).
class FakeTuner : public IMatchTuner {
 public:
  // These defaults let tests detect a tuner that was never programmed.
  int32_t min = 0, max = 100, value = 0, small = 1, large = 10;
  bool enabled = true, visible = true;
  std::vector<float> place;
  std::function<void()> changed;

  int32_t Min() const override { return min; }
  void SetMin(int32_t v) override { min = v; }
  int32_t Max() const override { return max; }
  void SetMax(int32_t v) override { max = v; }
  int32_t Value() const override { return value; }
  void SetValue(int32_t v) override {
    // Setting the same value again does not notify.
    if (v == value) return;
    value = v;
    if (changed) changed();
  }
  // Steps below 1 are stored as 1.
  void SetSmallChange(int32_t v) override { small = v < 1 ? 1 : v; }
  void SetLargeChange(int32_t v) override { large = v < 1 ? 1 : v; }
  bool Enabled() const override { return enabled; }
  void SetEnabled(bool v) override { enabled = v; }
  bool Visible() const override { return visible; }
  void SetVisible(bool v) override { visible = v; }
  void Move(float left, float top, float width, float height) override { place = {left, top, width, height}; }
};
