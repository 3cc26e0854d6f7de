#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The serial ports of the machine as sysfs shows them, described the way the device setup
// records of the original platform were: numbered properties (hardware id, friendly name with
// "(COMn)", manufacturer, ...) and an instance id that ends in the USB serial number.
//
// Port numbers: the COM number n of a port stands for one device node, so that the number kept in
// settings and dialogs names the same device from one start to the next:
//   ttyACMk -> COM(k + 1), ttyUSBk -> COM(k + 101), ttySk -> COM(k + 201), for k from 0 to 99;
// other nodes have no number (0). Every port record carries its device path beside the number.

// Where discovery looks: the sysfs root and the device-node root. Tests point both at a fake tree;
// at the start they come from TORVAN_SYSFS_ROOT and TORVAN_DEV_ROOT when those are set.
struct DeviceRoots {
  std::string Sys = "/sys";
  std::string Dev = "/dev";
};
const DeviceRoots& CurrentDeviceRoots();
void SetDeviceRoots(const DeviceRoots& roots);

// Installs device roots for the lifetime of a scope (tests).
class ScopedDeviceRoots {
 public:
  explicit ScopedDeviceRoots(const DeviceRoots& roots);
  ~ScopedDeviceRoots();
  ScopedDeviceRoots(const ScopedDeviceRoots&) = delete;
  ScopedDeviceRoots& operator=(const ScopedDeviceRoots&) = delete;

 private:
  DeviceRoots m_previous;
};

// COM number of a device node name ("ttyACM0" -> 1); 0 when the name has none.
int32_t PortNumberOfNode(std::string_view name);
// Device node name of a COM number (5 -> "ttyACM4"); "" when the number names none.
std::string NodeOfPortNumber(int32_t portNumber);
// Path of the node of a COM number under the current device root; "" when the number names none.
std::string PortDevicePath(int32_t portNumber);

// The setup class of serial and parallel ports, in registry form.
constexpr std::string_view PortsClassGuid = "{4D36E978-E325-11CE-BFC1-08002BE10318}";

// Property ids of a port record (the numbering of the original's device registry properties).
namespace DeviceProperty {
constexpr int DeviceDesc = 0;
constexpr int HardwareId = 1;
constexpr int CompatibleIds = 2;
constexpr int Service = 4;
constexpr int Class = 7;
constexpr int ClassGuid = 8;
constexpr int Manufacturer = 11;
constexpr int FriendlyName = 12;
constexpr int LocationInformation = 13;
constexpr int PhysicalDeviceObjectName = 14;
constexpr int BusNumber = 21;
constexpr int EnumeratorName = 22;
constexpr int Address = 28;
constexpr int Count = 31;
}  // namespace DeviceProperty

struct PortDevice {
  std::string Node;        // "ttyACM0"
  std::string DevicePath;  // device root + "/ttyACM0"
  int32_t PortNumber = 0;
  // "USB\VID_ffff&PID_0021\0012AB" (no serial part when the device has none).
  std::string InstanceId;
  // By property id; "" where the device has no such property.
  std::array<std::string, DeviceProperty::Count> Properties;
};

// Lists the ports under <Sys>/class/tty that have a device behind them, ordered by port number
// and name. False when that folder cannot be read.
bool EnumeratePorts(const DeviceRoots& roots, std::vector<PortDevice>& ports);
