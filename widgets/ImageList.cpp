/*
 * Keeps keyed pictures in a Collection. A lookup checks Exists first, so a missing key raises this
 * list's own error.
 */
#include "widgets/ImageList.h"

#include "platform/Error.h"

void ImageList::Add(std::string_view key, std::shared_ptr<StdPicture> picture) {
  m_images.Add(std::move(picture), key);
}

std::shared_ptr<StdPicture> ImageList::Picture(std::string_view key) const {
  if (!m_images.Exists(key)) throw Error(ElementNotFound, "ImageList.ListImages", "Element not found");
  return m_images.Item(key);
}
