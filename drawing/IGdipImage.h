#pragma once

#include <cstdint>
#include <memory>

// What the pens, brushes and renderer read of an image object: its image handle (a bitmap of the
// handle table), size in pixels, image attributes, rotation in degrees, and a private copy.
class IGdipImage {
 public:
  virtual ~IGdipImage() = default;
  virtual int32_t Handle() const = 0;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual int32_t ImageAttributesHandle() const = 0;
  virtual double Rotation() const = 0;
  // A new image object with a copy of the picture, scaled to width x height (0 keeps the size);
  // nullptr when it cannot be made.
  virtual std::shared_ptr<IGdipImage> CloneImage(int32_t width, int32_t height, bool withImageAttributes) = 0;
};
