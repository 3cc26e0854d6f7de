/*
 * Turns an instrument's records into rows of a two-column list and decides the page's caption and
 * the state of its buttons. RefreshVNAInfo empties the list and, only when the command layer is
 * connected and has a system record, hands that record to FillVNAInfo. FillVNAInfo formats each
 * value through the text helpers and switches to the bootloader caption when the record reports
 * one. UpdateVNAButtons reads the same Connected and VNASystem answers and passes them as two
 * flags to ButtonsFor.
 */
#include "shell/modVNAInfo.h"

#include <cstdio>

#include "foundation/modHelpers.h"
#include "foundation/modListView.h"
#include "instrument/clsVNACommand.h"
#include "instrument/clsVNASystem.h"

namespace modVNAInfo {

namespace {
// Zero-pads to at least digits places through the * width argument; a wider value prints in full,
// e.g. Padded(5, 3) gives "005" and Padded(1234, 3) gives "1234".
std::string Padded(int32_t value, int digits) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%0*d", digits, value);
  return buf;
}
}  // namespace

int32_t AddInfoItem(IListView& list, const std::string& caption, const std::string& value) {
  const int32_t item = list.AddItem(caption);
  list.SetSubItem(item, 1, value);
  return item;
}

// Only codes 0x21 and 0x31 have names; any other code shows "?" followed by HexStr of the code.
std::string DeviceTypeText(int32_t deviceType) {
  if (deviceType == 0x21) return "VNA";
  if (deviceType == 0x31) return "Quv";
  return "?" + HexStr(deviceType, 0);
}

std::string VersionText(int32_t major, int32_t minor, int32_t build) {
  return std::to_string(major) + "." + Padded(minor, 2) + "." + Padded(build, 3);
}

// Walks bits 0..2 in order: a set bit i shows the digit i+1 and a clear one "x", separated by
// spaces. For example, 3 (binary 011) gives "1 2 x". Higher bits are ignored.
std::string PortsText(int32_t portBits) {
  std::string s;
  for (int i = 0; i < 3; ++i) {
    if (i) s += ' ';
    s += (portBits & (1 << i)) ? static_cast<char>('1' + i) : 'x';
  }
  return s;
}

std::string DeviceIdText(const clsVNASystem& system) {
  std::string s;
  for (int32_t i = 0; i < 4; ++i) {
    if (i) s += '-';
    s += HexStr(system.CpuSerial(i), 8);
  }
  return s;
}

std::string FillVNAInfo(IListView& list, const clsVNASystem& s) {
  std::string caption = kFrameCaption;
  AddInfoItem(list, "Vendor", s.Vendor);
  AddInfoItem(list, "Product", s.Product);
  AddInfoItem(list, "Device type", DeviceTypeText(s.DeviceType));
  AddInfoItem(list, "Serial number", s.Serial);
  AddInfoItem(list, "Hardware version", HexStr(s.HardwareVersion, 0));
  // Built before the branch because both branches show the same row; major 1 and minor 0 give
  // "1.00".
  const std::string minHost = std::to_string(s.FwMinHostMajor) + "." + Padded(s.FwMinHostMinor, 2);
  if (s.IsBootloader()) {
    caption = kBootloaderCaption;
    // In bootloader mode only the low seven bits of the major number are shown, so 0x81 reads as
    // 1.
    AddInfoItem(list, "Bootloader version", VersionText(s.FwMajor & 0x7F, s.FwMinor, s.FwBuild));
    AddInfoItem(list, "Min host version", minHost);
  } else {
    AddInfoItem(list, "Firmware version", VersionText(s.FwMajor, s.FwMinor, s.FwBuild));
    AddInfoItem(list, "CPLD version", VersionText(s.CpldMajor, s.CpldMinor, s.CpldBuild));
    AddInfoItem(list, "Min host version", minHost);
    AddInfoItem(list, "Ports", PortsText(s.HwoPORT_A));
    AddInfoItem(list, "Bias option", s.HwoBIAS_A != 0 ? "Installed" : "Not installed");
  }
  AddInfoItem(list, "Device ID", DeviceIdText(s));
  return caption;
}

std::string RefreshVNAInfo(IListView& list, const clsVNACommand* command) {
  list.ClearItems();
  // Without a command layer the list stays empty and the plain caption is returned.
  if (!command) return kFrameCaption;
  // A connected layer without a system record counts as not connected, so FillVNAInfo never
  // receives a null system.
  if (!command->Connected() || !command->VNASystem()) {
    AddInfoItem(list, "VNA", "Not connected");
    return kFrameCaption;
  }
  return FillVNAInfo(list, *command->VNASystem());
}

VNAButtons ButtonsFor(bool connected, bool bootloader) {
  VNAButtons b;
  b.CopyInfo = connected;
  b.HardwareTest = connected && !bootloader;
  return b;
}

VNAButtons UpdateVNAButtons(const clsVNACommand* command) {
  const bool connected = command && command->Connected();
  // The bootloader flag is read only when connected and a record exists, so the short-circuit
  // keeps a null VNASystem from being dereferenced.
  const bool bootloader = connected && command->VNASystem() && command->VNASystem()->IsBootloader();
  return ButtonsFor(connected, bootloader);
}

}  // namespace modVNAInfo
