#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// Fields of the calibration file images the program keeps in the instrument's file store:
// little-endian whatever the host's byte order, floats IEEE 754 single precision. Readers take a
// position the caller has checked to lie inside the image.
namespace LittleEndian {

inline uint32_t GetU32(const std::vector<uint8_t>& d, size_t p) {
  return static_cast<uint32_t>(d[p]) | static_cast<uint32_t>(d[p + 1]) << 8 | static_cast<uint32_t>(d[p + 2]) << 16 |
         static_cast<uint32_t>(d[p + 3]) << 24;
}
inline int16_t GetI16(const std::vector<uint8_t>& d, size_t p) {
  return static_cast<int16_t>(static_cast<uint16_t>(d[p] | d[p + 1] << 8));
}
inline int32_t GetI32(const std::vector<uint8_t>& d, size_t p) { return static_cast<int32_t>(GetU32(d, p)); }
inline float GetF32(const std::vector<uint8_t>& d, size_t p) {
  const uint32_t u = GetU32(d, p);
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

inline void PutU32(std::vector<uint8_t>& d, uint32_t v) {
  for (int k = 0; k < 4; ++k) d.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
inline void PutI16(std::vector<uint8_t>& d, int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  d.push_back(static_cast<uint8_t>(u));
  d.push_back(static_cast<uint8_t>(u >> 8));
}
inline void PutI32(std::vector<uint8_t>& d, int32_t v) { PutU32(d, static_cast<uint32_t>(v)); }
inline void PutF32(std::vector<uint8_t>& d, float v) {
  uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  PutU32(d, u);
}

}  // namespace LittleEndian
