/*
 * Backs the chart's drawing with Qt images. Layer 0 is a bitmap selected into a memory device
 * context. Higher layers are metafile recordings that StopRecording rasterises into transparent
 * per-layer images. Compose copies the bitmap onto the screen image and paints those images over
 * it. MakeChartLayer sets the pixel size that both the rasters and Compose use. The two callbacks
 * let the host move and repaint the drawing box.
 */
#include "plot/ui/QtPlotDevices.h"

#include <cmath>

#include <QPainter>

#include "drawing/modGdi.h"
#include "platform/EventLoop.h"
#include "widgets/ui/QtWidgetCanvas.h"

QtPlotDevices::QtPlotDevices(std::function<void(const QRect&)> place, std::function<void()> refresh)
    : m_place(std::move(place)), m_refresh(std::move(refresh)) {
  // A 1x1 white screen gives DrawingBoxDC and Compose a target before the first PlaceDrawingBox.
  m_memoryDC = gdi::CreateCompatibleDC(0);
  m_screen = std::make_shared<QImage>(1, 1, QImage::Format_RGB32);
  m_screen->fill(Qt::white);
  m_screenDC = gdi::CreateImageDC(m_screen);
}

QtPlotDevices::~QtPlotDevices() {
  DropLayers();
  if (m_screenDC) gdi::DeleteDC(m_screenDC);
  if (m_memoryDC) gdi::DeleteDC(m_memoryDC);
}

void QtPlotDevices::DropBitmap() {
  if (m_oldBitmap) {
    // The earlier bitmap is selected back first, so the one being deleted is no longer held by the
    // context.
    gdi::SelectObject(m_memoryDC, m_oldBitmap);
    m_oldBitmap = 0;
  }
  if (m_bitmap) {
    gdi::DeleteObject(m_bitmap);
    m_bitmap = 0;
  }
}

std::shared_ptr<IPlotSurface> QtPlotDevices::MakeChartLayer(int32_t pw, int32_t ph, float uw, float uh) {
  DropBitmap();
  m_pw = pw;
  m_ph = ph;
  m_bitmap = gdi::CreateCompatibleBitmap(m_memoryDC, pw, ph);
  m_oldBitmap = gdi::SelectObject(m_memoryDC, m_bitmap);
  auto surface = std::make_shared<clsGdiPlot>();
  surface->InitDevice(m_memoryDC, static_cast<float>(pw), static_cast<float>(ph), uw, uh);
  if (m_layers.empty()) m_layers.emplace_back();  // layer 0's placeholder recorder, never recording
  return surface;
}

std::shared_ptr<IPlotSurface> QtPlotDevices::StartRecording(int16_t layer, int32_t pw, int32_t ph, float uw,
                                                            float uh) {
  // Grows the list as needed; recording layer 3 into an empty list creates slots 0 to 3.
  if (static_cast<size_t>(layer) >= m_layers.size()) m_layers.resize(static_cast<size_t>(layer) + 1);
  Layer& l = m_layers[static_cast<size_t>(layer)];
  l.emf->Create(pw, ph, {}, {}, 2);
  // Compose skips the layer until StopRecording rasterises it.
  l.fresh = false;
  auto surface = std::make_shared<clsGdiPlot>();
  surface->InitGraphicDevice(l.emf->hGraphics(), static_cast<float>(pw), static_cast<float>(ph), uw, uh);
  return surface;
}

void QtPlotDevices::StopRecording(int16_t layer) {
  // Layer 0 is the bitmap and has nothing to rasterise; unknown layers are ignored.
  if (layer < 1 || static_cast<size_t>(layer) >= m_layers.size()) return;
  Layer& l = m_layers[static_cast<size_t>(layer)];
  if (!l.emf->StopRecording()) return;
  // Rasterised once here; every later compose reuses the image until the layer records anew.
  // The image's memory is kept from one recording to the next: fresh pages of a new image of
  // the chart's size cost more than the drawing itself.
  const int w = std::max(1, m_pw), h = std::max(1, m_ph);
  if (!l.canvas || l.canvas->width() != w || l.canvas->height() != h)
    l.canvas = std::make_shared<QImage>(w, h, QImage::Format_ARGB32_Premultiplied);
  // Cleared to transparent so lower layers show through where the new recording draws nothing.
  l.canvas->fill(Qt::transparent);
  const int32_t dc = gdi::CreateImageDC(l.canvas);
  if (dc) {
    l.emf->DrawToDC(dc);
    gdi::DeleteDC(dc);
  }
  l.fresh = true;
  ++m_rasterised;
}

void QtPlotDevices::DropLayers() {
  for (Layer& l : m_layers) l.emf->Destroy();
  m_layers.clear();
  DropBitmap();
}

void QtPlotDevices::PlaceDrawingBox(const clsRectangle& area) {
  // Twips are converted to pixels and rounded; at 15 twips per pixel, an area 3000 twips wide is
  // 200 pixels.
  const int x = static_cast<int>(std::lround(area.Left / TwipsPerPixelX));
  const int y = static_cast<int>(std::lround(area.Top / TwipsPerPixelY));
  const int w = std::max(1, static_cast<int>(std::lround(area.Width / TwipsPerPixelX)));
  const int h = std::max(1, static_cast<int>(std::lround(area.Height / TwipsPerPixelY)));
  // The image and its context are rebuilt only on a size change, so a pure move keeps the drawing.
  if (m_screen->width() != w || m_screen->height() != h) {
    if (m_screenDC) gdi::DeleteDC(m_screenDC);
    m_screen = std::make_shared<QImage>(w, h, QImage::Format_RGB32);
    m_screen->fill(QtWidgetCanvas::ToColor(BoxBackColor));
    m_screenDC = gdi::CreateImageDC(m_screen);
  }
  if (m_place) m_place(QRect(x, y, w, h));
}

void QtPlotDevices::ClearDrawingBox() { m_screen->fill(QtWidgetCanvas::ToColor(BoxBackColor)); }

void QtPlotDevices::Compose(int16_t maxLayer) {
  gdi::BitBlt(m_screenDC, 0, 0, m_pw, m_ph, m_memoryDC, 0, 0);
  QPainter p(m_screen.get());
  // Painted from layer 1 upward, so higher layers cover lower ones.
  for (int16_t layer = 1; layer <= maxLayer && static_cast<size_t>(layer) < m_layers.size(); ++layer) {
    const Layer& l = m_layers[static_cast<size_t>(layer)];
    if (l.fresh && l.canvas) p.drawImage(0, 0, *l.canvas);
  }
}

void QtPlotDevices::RefreshDrawingBox() {
  if (m_refresh) m_refresh();
}

void QtPlotDevices::DoEvents() { EventLoop().DoEvents(); }
