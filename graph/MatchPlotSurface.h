#pragma once

#include <cstdint>
#include <string>

#include "drawing/IPlotSurface.h"
#include "graph/IMatchSurface.h"

// A chart's plot surface (clsGdiPlot) as the matching-network control's drawing surface: every
// primitive goes to the member of the same name unchanged. The plot surface outlives the adapter.
class MatchPlotSurface : public IMatchSurface {
 public:
  explicit MatchPlotSurface(IPlotSurface& surface) : m_surface(surface) {}

  void PutLine(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) override {
    m_surface.PutLine(layer, x1, y1, x2, y2, color);
  }
  void PutBox(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) override {
    m_surface.PutBox(layer, x1, y1, x2, y2, color);
  }
  void PutBoxFill(int16_t layer, float x1, float y1, float x2, float y2, int32_t color, uint8_t opacity) override {
    m_surface.PutBoxFill(layer, x1, y1, x2, y2, color, opacity);
  }
  void PutCircle(int16_t layer, float x, float y, float radius, int32_t color) override {
    m_surface.PutCircle(layer, x, y, radius, color);
  }
  void PutArc(int16_t layer, float x, float y, float radius, int32_t color, float angleStart,
              float angleEnd) override {
    m_surface.PutArc(layer, x, y, radius, color, angleStart, angleEnd);
  }
  void PutText(int16_t layer, float x, float y, const std::string& s, int32_t color, bool bold,
               float size) override {
    m_surface.PutText(layer, x, y, s, color, bold, size);
  }

 private:
  IPlotSurface& m_surface;
};
