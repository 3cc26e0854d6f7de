/*
 * Helpers that turn raw device data into text and numbers: a property id into its display name, a
 * device id into its vendor, product, revision or serial parts, and a port's friendly name into
 * its COM number. Each function works only on its arguments and keeps no state.
 */
#include "link/modDeviceEnumeration.h"

#include <vector>

#include "foundation/modHelpers.h"
#include "platform/Error.h"
#include "platform/Numeric.h"
#include "platform/Text.h"

namespace modDeviceEnumeration {

std::string DevicePropertyName(int32_t propertyId) {
  switch (propertyId) {
    case 0: return "Device Desc";
    case 1: return "Hardware ID";
    case 2: return "Compat IDs";
    case 3: return "Nt Dev Paths";
    case 4: return "Service";
    case 5: return "Configuration";
    case 6: return "Config Vector";
    case 7: return "Class";
    case 8: return "Class Guid";
    case 9: return "Driver";
    case 10: return "Config flags";
    case 11: return "Manufactor";
    case 12: return "Name";
    // Ids 0 to 12 have fixed names; any other id, negative ones included, is shown in hexadecimal.
    default: return "0x" + HexStr(propertyId, 2);
  }
}

bool ParseDeviceId(std::string_view id, std::string& part1, std::string& part2, std::string& part3,
                   std::string& part4, std::string& part5) {
  // The outputs are cleared first, so a call that stops early never leaves values from an earlier
  // call.
  part1.clear();
  part2.clear();
  part3.clear();
  part4.clear();
  part5.clear();
  std::string text = UCase(id);
  // Removing the two-backslash and "?\" prefixes lets a device path parse like a plain id:
  // "\\?\USB#VID_FFFF&PID_0021#0012AB#..." becomes "USB#VID_FFFF&PID_0021#0012AB#...", whose parts
  // 2, 4 and 5 are FFFF, 0021 and 0012AB.
  text = ReplaceText(text, "\\\\", "");
  text = ReplaceText(text, "?\\", "");
  for (char& c : text)
    if (c == '\\' || c == '&' || c == '#' || c == '_') c = '\t';
  const std::vector<std::string> parts = Split(text, "\t");
  auto has = [&](size_t i) { return i < parts.size(); };
  if (!has(2)) return false;
  part1 = parts[2];
  if (!has(4)) return false;
  part2 = parts[4];
  if (!has(5)) return false;
  if (parts[5] == "REV") {
    if (!has(6)) return false;
    part3 = parts[6];
  } else {
    part4 = parts[5];
    if (has(6)) part5 = parts[6];
  }
  return true;
}

int32_t PortNumberFromName(std::string_view friendlyName) {
  // "USB Serial Device (COM12)" becomes "USB Serial Device \t12\t", so part 1 is "12" and the
  // result is 12.
  std::string text = ReplaceText(friendlyName, "(COM", "\t");
  text = ReplaceText(text, ")", "\t");
  const std::vector<std::string> parts = Split(text, "\t");
  // Without "(COM" or ")" there is no second part, and the result is 0.
  if (parts.size() < 2) return 0;
  try {
    return CLng(parts[1]);
  } catch (const Error&) {
    return 0;
  }
}

}  // namespace modDeviceEnumeration
