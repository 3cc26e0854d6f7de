#pragma once

#include <cstdint>

#include <QColor>

// Colours of the core are 0x00BBGGRR (red in the lowest byte); Qt's are QColor.
inline QColor ToQColor(int32_t bgr) {
  const uint32_t u = static_cast<uint32_t>(bgr);
  return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF));
}

inline int32_t FromQColor(const QColor& c) {
  return static_cast<int32_t>(static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
                              static_cast<uint32_t>(c.blue()) << 16);
}
