#pragma once

#include <cstdint>
#include <string>

class IListView;
class clsVNACommand;
class clsVNASystem;

// The options dialog's instrument page without its window: the information rows of the connected
// instrument, the state of its buttons and the port decision of "Connection".
namespace modVNAInfo {

constexpr const char* kFrameCaption = "VNA Info";
constexpr const char* kBootloaderCaption = "VNA Info (bootloader)";

// Adds a row with caption in column 1 and value in column 2; returns its 1-based index.
int32_t AddInfoItem(IListView& list, const std::string& caption, const std::string& value);

// The rows of an instrument, as the list shows them: the identity, then the boot loader's or the
// application's versions and options, then the processor's serial. Returns the page's caption.
std::string FillVNAInfo(IListView& list, const clsVNASystem& system);

// Empties the list and fills it from command: nothing without a command layer, the single row
// "VNA" / "Not connected" while it is not connected, else FillVNAInfo of its system. Returns the
// page's caption.
std::string RefreshVNAInfo(IListView& list, const clsVNACommand* command);

// The text of a row's value, each from the instrument's records.
std::string DeviceTypeText(int32_t deviceType);
// "1.08.000": major, minor with two digits, build with three.
std::string VersionText(int32_t major, int32_t minor, int32_t build);
// "1 x 3": the port marks of bits 0..2.
std::string PortsText(int32_t portBits);
// The four processor serial words as eight hexadecimal digits each, joined by "-".
std::string DeviceIdText(const clsVNASystem& system);

struct VNAButtons {
  bool HardwareTest = false;
  bool CopyInfo = false;
};
// "Test VNA" while an application runs on a connected instrument; "Copy Info" while connected.
VNAButtons UpdateVNAButtons(const clsVNACommand* command);
VNAButtons ButtonsFor(bool connected, bool bootloader);

// After the connection dialog: whether the link must be dropped and the port set, that is when the
// user chose a port and it differs from the one in use.
constexpr bool PortChangeNeeded(bool chosen, int32_t chosenPort, int32_t currentPort) {
  return chosen && chosenPort != currentPort;
}

}  // namespace modVNAInfo
