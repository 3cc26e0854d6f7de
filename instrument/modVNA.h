#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Compact labels for measurement-type bit words and underscore identifiers.
namespace modVNA {

// One letter group per set bit, in bit order: 0x1 R, 0x2 G, 0x4 I, 0x8 Z, 0x10 O, 0x20 S, 0x40 L,
// 0x80 T, 0x40000 Zs, 0x1000000 Si; other bits add nothing.
std::string CalFlagsString(int32_t flags);
// The first character and the one after every "_" that is not the last: "GEN_VCO_POWER" gives GVP.
std::string ShortName(std::string_view name);

}  // namespace modVNA
