/*
 * Implements IWidgetCanvas by appending one Call per drawing request to calls instead of drawing
 * anything, so tests can check the order, coordinates, colours and text a control produced.
 * TextWidth and TextHeight answer from charWidth and lineHeight, so label layout comes out at
 * exact, predictable numbers. Of and Texts filter the finished log by op.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "drawing/StdPicture.h"
#include "widgets/IWidgetCanvas.h"

// A canvas that keeps every call, for tests that check what a control draws. Text is measured as
// charWidth units a character and lineHeight units high.
class RecordingCanvas : public IWidgetCanvas {
 public:
  // One logged request. Fields an op does not use keep their zero, empty or null defaults.
  struct Call {
    std::string op;  // "Clear", "Line", "Box", "FilledBox", "Picture", "Text"
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t color = 0;
    // Set only by Box, so tests can tell an outlined box from a filled one.
    std::optional<int32_t> fill;
    // Points at the caller's picture, so it is valid only while that picture lives.
    const StdPicture* picture = nullptr;
    std::string text;
  };

  // Tests may change these before drawing; charWidth 10 makes a seven-character string 70 units
  // wide.
  float charWidth = 90;
  float lineHeight = 195;
  std::vector<Call> calls;

  void Clear(int32_t color) override { calls.push_back({"Clear", 0, 0, 0, 0, color, {}, nullptr, {}}); }
  void Line(float x1, float y1, float x2, float y2, int32_t color) override {
    calls.push_back({"Line", x1, y1, x2, y2, color, {}, nullptr, {}});
  }
  void Box(float x1, float y1, float x2, float y2, int32_t color, std::optional<int32_t> fill) override {
    calls.push_back({"Box", x1, y1, x2, y2, color, fill, nullptr, {}});
  }
  void FilledBox(float x1, float y1, float x2, float y2, int32_t color) override {
    calls.push_back({"FilledBox", x1, y1, x2, y2, color, {}, nullptr, {}});
  }
  void Picture(const StdPicture& picture, float x, float y, float w, float h) override {
    // The far corner is stored as x + w, y + h, so x2 - x1 gives the drawn width.
    calls.push_back({"Picture", x, y, x + w, y + h, 0, {}, &picture, {}});
  }
  void Text(std::string_view text, float x, float y, int32_t color) override {
    calls.push_back({"Text", x, y, 0, 0, color, {}, nullptr, std::string(text)});
  }
  // Counts the string's chars: "abc" at the default 90 is 270.
  float TextWidth(std::string_view text) override { return charWidth * static_cast<float>(text.size()); }
  float TextHeight(std::string_view) override { return lineHeight; }

  // Copies in call order, so indexes match the order of drawing.
  std::vector<Call> Of(const std::string& op) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.op == op) out.push_back(c);
    return out;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Call& c : calls)
      if (c.op == "Text") out.push_back(c.text);
    return out;
  }
};

// ORs the top bit into n and reinterprets the result as signed, so every result is negative; tests
// compare drawn colours with these values.
constexpr int32_t Sys(uint32_t n) { return static_cast<int32_t>(0x80000000u | n); }
