/*
 * Draws the button faces and caption glyphs with QPainter, wraps each image as a StdPicture sized
 * in 0.01 mm, and collects them under names in ImageLists. Each public getter builds its list
 * once, in a function-local static, and returns that same shared list on every later call. Faces
 * and Symbols do the building, and PictureFromImage turns each QImage into a bitmap-backed
 * picture.
 */
#include "widgets/ui/ControlImages.h"

#include <cmath>

#include <QLinearGradient>
#include <QPainter>

#include "drawing/StdPicture.h"
#include "drawing/modGdi.h"
#include "widgets/ImageList.h"

namespace ControlImages {
namespace {

// A bevelled face: light above and left, dark below and right when up; the other way and a
// little darker when pressed.
QImage Face(int w, int h, bool pressed, const QColor& tint) {
  // The image is not cleared first, because the gradient rectangle below covers every pixel.
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  QLinearGradient body(0, 0, 0, h);
  // A pressed face is darker at the top than at the bottom, so the gradient runs the other way
  // from an up face; darker(115) divides the brightness by 1.15.
  const QColor top = pressed ? tint.darker(115) : tint.lighter(112);
  const QColor bottom = pressed ? tint.darker(102) : tint.darker(108);
  body.setColorAt(0, top);
  body.setColorAt(1, bottom);
  p.fillRect(0, 0, w, h, body);
  const QColor light(255, 255, 255), dark(64, 64, 64), shadow(128, 128, 128);
  p.setPen(pressed ? dark : light);
  p.drawLine(0, 0, w - 1, 0);
  p.drawLine(0, 0, 0, h - 1);
  p.setPen(pressed ? light : dark);
  p.drawLine(0, h - 1, w - 1, h - 1);
  p.drawLine(w - 1, 0, w - 1, h - 1);
  // The inner ring draws a second bevel step one pixel in, with its light and dark sides swapped
  // between up and pressed, as in the outer ring.
  p.setPen(pressed ? shadow : tint.lighter(130));
  p.drawLine(1, 1, w - 2, 1);
  p.drawLine(1, 1, 1, h - 2);
  p.setPen(pressed ? tint.lighter(120) : shadow);
  p.drawLine(1, h - 2, w - 2, h - 2);
  p.drawLine(w - 2, 1, w - 2, h - 2);
  return image;
}

// Draws the glyph named by which into a 12 x 12 transparent image; a name that matches none of the
// branches gives a fully transparent image.
QImage Symbol(const char* which) {
  constexpr int n = 12;
  QImage image(n, n, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  const QColor ink(0, 0, 0);
  const std::string key(which);
  if (key == "CaptionClose" || key == "CaptionClose2") {
    // CaptionClose2 is a single antialiased cross with a 2-pixel pen; CaptionClose repeats each
    // stroke one pixel to the right, giving a 2-pixel-wide aliased cross.
    p.setRenderHint(QPainter::Antialiasing, key == "CaptionClose2");
    p.setPen(QPen(ink, key == "CaptionClose2" ? 2.0 : 1.0));
    p.drawLine(2, 2, 9, 9);
    p.drawLine(2, 9, 9, 2);
    if (key == "CaptionClose") {
      p.drawLine(3, 2, 10, 9);
      p.drawLine(3, 9, 10, 2);
    }
  } else if (key == "CaptionMaximize") {
    p.setPen(ink);
    p.drawRect(1, 1, 9, 8);
    p.drawLine(1, 2, 10, 2);
  } else if (key == "CaptionRestore") {
    p.setPen(ink);
    p.drawRect(3, 1, 7, 6);
    p.drawLine(3, 2, 10, 2);
    p.fillRect(1, 4, 7, 6, Qt::transparent);
    p.drawRect(1, 4, 6, 6);
    p.drawLine(1, 5, 7, 5);
  } else if (key == "CaptionMinimize") {
    p.fillRect(2, 8, 7, 2, ink);
  }
  return image;
}

// Every face has the list's size, w x h; the tinted sets add six entries, a Normal and a Pressed
// face for each of the suffixes A, B and C.
std::shared_ptr<ImageList> Faces(int w, int h, bool tinted) {
  auto list = std::make_shared<ImageList>(w, h);
  const QColor face(0xE1, 0xE1, 0xE1);
  list->Add("Button Normal", PictureFromImage(Face(w, h, false, face)));
  list->Add("Button Pressed", PictureFromImage(Face(w, h, true, face)));
  if (tinted) {
    const struct {
      const char* suffix;
      QColor tint;
    } sets[] = {{" A", QColor(0xD6, 0xE4, 0xF5)}, {" B", QColor(0xDC, 0xF0, 0xD8)}, {" C", QColor(0xF6, 0xE7, 0xCC)}};
    for (const auto& s : sets) {
      list->Add(std::string("Button Normal") + s.suffix, PictureFromImage(Face(w, h, false, s.tint)));
      list->Add(std::string("Button Pressed") + s.suffix, PictureFromImage(Face(w, h, true, s.tint)));
    }
  }
  return list;
}

std::shared_ptr<ImageList> Symbols(std::initializer_list<const char*> keys) {
  auto list = std::make_shared<ImageList>(12, 12);
  for (const char* k : keys) list->Add(k, PictureFromImage(Symbol(k)));
  return list;
}

}  // namespace

// kHiMetricPerPixel is 2540 / 96, about 26.46, so a 32-pixel width becomes lround(846.7) = 847.
std::shared_ptr<StdPicture> PictureFromImage(const QImage& image) {
  constexpr double kHiMetricPerPixel = 2540.0 / 96.0;
  return std::make_shared<StdPicture>(gdi::CreateBitmapFromImage(image),
                                      static_cast<int32_t>(std::lround(image.width() * kHiMetricPerPixel)),
                                      static_cast<int32_t>(std::lround(image.height() * kHiMetricPerPixel)));
}

std::shared_ptr<const ImageList> ButtonFaces() {
  // Built on the first call only; every later call returns the same list.
  static const std::shared_ptr<const ImageList> list = Faces(32, 20, true);
  return list;
}

std::shared_ptr<const ImageList> ButtonFacesSmall() {
  static const std::shared_ptr<const ImageList> list = Faces(36, 16, false);
  return list;
}

std::shared_ptr<const ImageList> CaptionSymbols2() {
  static const std::shared_ptr<const ImageList> list = Symbols({"CaptionClose", "CaptionMaximize"});
  return list;
}

std::shared_ptr<const ImageList> CaptionSymbols() {
  static const std::shared_ptr<const ImageList> list =
      Symbols({"CaptionClose", "CaptionClose2", "CaptionMaximize", "CaptionRestore", "CaptionMinimize"});
  return list;
}

}  // namespace ControlImages
