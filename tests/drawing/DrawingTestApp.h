#pragma once

#include <cstdlib>
#include <memory>

#include <QColor>
#include <QGuiApplication>
#include <QImage>

#include "drawing/cGDIpToken.h"
#include "drawing/modGdi.h"
#include "foundation/modMain.h"

// The one GUI application of the drawing tests, on the offscreen platform; it lives until the
// process ends.
inline QGuiApplication& DrawingTestApp() {
  static QGuiApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "torvan-drawing-test";
    static char* argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  return *app;
}

// The program's token for a test: started on the test application.
inline std::shared_ptr<cGDIpToken> TestToken() {
  DrawingTestApp();
  return ProgramGdipToken();
}

// A memory device context with a w x h bitmap filled white; both deleted with it.
struct MemoryDc {
  MemoryDc(int w, int h) {
    DrawingTestApp();
    dc = gdi::CreateCompatibleDC(0);
    bitmap = gdi::CreateCompatibleBitmap(dc, w, h);
    old = gdi::SelectObject(dc, bitmap);
    const_cast<QImage*>(gdi::BitmapImage(bitmap))->fill(Qt::white);
  }
  ~MemoryDc() {
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(bitmap);
    gdi::DeleteDC(dc);
  }
  const QImage& Image() const { return *gdi::BitmapImage(bitmap); }
  QColor Pixel(int x, int y) const { return Image().pixelColor(x, y); }
  // Whether the pixel is clearly not white.
  bool Inked(int x, int y) const { return Pixel(x, y).lightness() < 200; }
  // Whether a pixel within one of (x, y) is inked (line ends cover their end pixel in part).
  bool InkedNear(int x, int y) const {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (Image().rect().contains(x + dx, y + dy) && Inked(x + dx, y + dy)) return true;
    return false;
  }
  int32_t dc = 0, bitmap = 0, old = 0;
};
