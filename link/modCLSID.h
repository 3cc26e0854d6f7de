#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "link/clsClsId.h"
#include "platform/Collection.h"

// A class identifier: one 32-bit, two 16-bit and eight 8-bit parts.
struct Guid {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  std::array<uint8_t, 8> Data4{};

  bool operator==(const Guid&) const = default;
};

// The device setup classes by name ("DEVCLASS_PORTS", ...), built on first use and kept for the
// program's run.
namespace modCLSID {

Collection<std::shared_ptr<clsClsId>>& DeviceClasses();
// Creates the table anew with its 61 entries.
void InitDeviceClasses();
void AddDeviceClass(const std::string& name, uint32_t l, uint16_t w1, uint16_t w2, uint8_t b1, uint8_t b2,
                    uint8_t b3, uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7, uint8_t b8);
// The GUID of a registry-form text ("{4D36E978-E325-11CE-BFC1-08002BE10318}", any letter case);
// the all-zero GUID when the text does not parse.
Guid GuidFromString(std::string_view text);
// Registry form, upper-case.
std::string GuidToString(const Guid& guid);

}  // namespace modCLSID
