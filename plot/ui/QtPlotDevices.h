#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QImage>

#include "drawing/clsEmf.h"
#include "drawing/clsGdiPlot.h"
#include "plot/ui/PlotChart.h"

// The chart's drawing devices on the back-ends: layer 0 a bitmap in a memory device context with
// a plot surface on it, every higher layer a metafile recording with a surface on its graphics, and
// the screen image that the drawing box shows. A finished recording is rasterised once into a
// cached image; composing copies the bitmap and lays the cached images over it, so redrawing one
// layer never replays the others.
class QtPlotDevices : public IPlotDevices {
 public:
  // place moves the drawing box (pixels); refresh repaints it.
  QtPlotDevices(std::function<void(const QRect&)> place, std::function<void()> refresh);
  ~QtPlotDevices() override;
  QtPlotDevices(const QtPlotDevices&) = delete;
  QtPlotDevices& operator=(const QtPlotDevices&) = delete;

  std::shared_ptr<IPlotSurface> MakeChartLayer(int32_t pw, int32_t ph, float uw, float uh) override;
  std::shared_ptr<IPlotSurface> StartRecording(int16_t layer, int32_t pw, int32_t ph, float uw, float uh) override;
  void StopRecording(int16_t layer) override;
  void DropLayers() override;
  void PlaceDrawingBox(const clsRectangle& area) override;
  void ClearDrawingBox() override;
  void Compose(int16_t maxLayer) override;
  void RefreshDrawingBox() override;
  int32_t DrawingBoxDC() const override { return m_screenDC; }
  void DoEvents() override;

  // Twips per pixel of the screen the box is on.
  double TwipsPerPixelX = 15, TwipsPerPixelY = 15;
  // The colour a cleared box shows (0xBBGGRR).
  int32_t BoxBackColor = 0xFFFFFF;
  // What the drawing box shows.
  const std::shared_ptr<QImage>& Screen() const { return m_screen; }
  // Times a recording was rasterised (each finished recording once).
  int32_t Rasterised() const { return m_rasterised; }

 private:
  struct Layer {
    std::unique_ptr<clsEmf> emf = std::make_unique<clsEmf>();
    // The finished recording as an image, kept for the next recording's raster.
    std::shared_ptr<QImage> canvas;
    bool fresh = false;
  };
  void DropBitmap();

  std::function<void(const QRect&)> m_place;
  std::function<void()> m_refresh;
  int32_t m_memoryDC = 0;
  int32_t m_bitmap = 0, m_oldBitmap = 0;
  int32_t m_pw = 1, m_ph = 1;
  std::vector<Layer> m_layers;
  std::shared_ptr<QImage> m_screen;
  int32_t m_screenDC = 0;
  int32_t m_rasterised = 0;
};
