#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "drawing/StdPicture.h"
#include "platform/Collection.h"

// Pictures of one size under keys (letter case ignored), as the controls take their faces,
// arrows and symbols from them.
class ImageList {
 public:
  // The number and source of the error a key that the list does not hold raises.
  static constexpr int32_t ElementNotFound = 35601;

  // The size of every image, in pixels.
  ImageList(int32_t imageWidth, int32_t imageHeight) : m_width(imageWidth), m_height(imageHeight) {}

  int32_t ImageWidth() const { return m_width; }
  int32_t ImageHeight() const { return m_height; }
  int32_t Count() const { return m_images.Count(); }
  bool Exists(std::string_view key) const { return m_images.Exists(key); }

  // A key already present raises 457.
  void Add(std::string_view key, std::shared_ptr<StdPicture> picture);
  // The picture under key; a key the list does not hold raises ElementNotFound "Element not found"
  // (source "ImageList.ListImages").
  std::shared_ptr<StdPicture> Picture(std::string_view key) const;

 private:
  int32_t m_width, m_height;
  Collection<std::shared_ptr<StdPicture>> m_images;
};
