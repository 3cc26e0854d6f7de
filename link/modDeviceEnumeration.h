#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Helpers of device discovery: property names and the parsing of device ids and friendly names.
namespace modDeviceEnumeration {

// Display name of a device property id ("Device Desc", "Hardware ID", ... "Name"); ids above 12
// as "0x" and at least two upper-case hexadecimal digits ("0x0D").
std::string DevicePropertyName(int32_t propertyId);

// Takes a device id apart. Upper-cased; "\\" and "?\" removed; "\", "&", "#" and "_" separate the
// parts. part1 = part 2, part2 = part 4; when part 5 is "REV", part3 = part 6, otherwise part4 =
// part 5 and part5 = part 6 when there is one. False when a part is missing: the outputs set
// before it keep their values, the others are "".
// USB\VID_FFFF&PID_0021&REV_0100 gives FFFF, 0021, 0100; USB\VID_FFFF&PID_0021\0012AB gives
// FFFF, 0021 and 0012AB as part4.
bool ParseDeviceId(std::string_view id, std::string& part1, std::string& part2, std::string& part3,
                   std::string& part4, std::string& part5);

// The COM number of a friendly name such as "USB Serial Device (COM12)"; 0 when it names none.
int32_t PortNumberFromName(std::string_view friendlyName);

}  // namespace modDeviceEnumeration
