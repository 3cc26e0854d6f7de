/*
 * Finds serial ports by reading the sysfs tty class under a configurable root and fills one
 * PortDevice for each node that has a device behind it. DescribePort resolves the node's device
 * link and walks up to find a USB interface and device. It then lets DescribeUsb or DescribeOther
 * set the ids, and adds the class, device path and friendly name. Port numbers map node families
 * to fixed ranges, and the roots live in one function-local static that SetDeviceRoots and
 * ScopedDeviceRoots replace.
 */
#include "platform/PortEnumerator.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <tuple>

#include "platform/Text.h"

namespace fs = std::filesystem;

namespace {

// Trying the program without hardware: the environment may point discovery at a prepared tree
// (the simulator writes one); unset or empty variables keep the real roots.
DeviceRoots RootsFromEnvironment() {
  DeviceRoots roots;
  // Each variable replaces its root only when set and non-empty; both are read once, on the first
  // call to Roots.
  if (const char* sys = std::getenv("TORVAN_SYSFS_ROOT"); sys && *sys) roots.Sys = sys;
  if (const char* dev = std::getenv("TORVAN_DEV_ROOT"); dev && *dev) roots.Dev = dev;
  return roots;
}

DeviceRoots& Roots() {
  static DeviceRoots roots = RootsFromEnvironment();
  return roots;
}

struct NodeFamily {
  std::string_view prefix;
  int32_t base;
};
// Each family covers 100 numbers: ttyUSB3 is 104 and ttyS0 is 201.
constexpr NodeFamily kFamilies[] = {{"ttyACM", 1}, {"ttyUSB", 101}, {"ttyS", 201}};
constexpr int32_t kFamilySize = 100;

// One sysfs attribute, trailing line end and blanks removed; "" when absent.
std::string Attribute(const fs::path& dir, const char* name) {
  std::ifstream in(dir / name, std::ios::binary);
  if (!in) return {};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\0'))
    text.pop_back();
  return text;
}

// The name of the folder a sysfs link such as "subsystem" or "driver" points to.
std::string LinkName(const fs::path& dir, const char* name) {
  std::error_code ec;
  // canonical resolves the whole link chain; any failure, such as a missing link, gives an empty
  // name.
  fs::path target = fs::canonical(dir / name, ec);
  return ec ? std::string() : target.filename().string();
}

bool Within(const fs::path& p, const fs::path& root) {
  // Component-wise prefix test: /sys/devices/x is within /sys, but /sysfs is not, because "sysfs"
  // and "sys" differ as components.
  auto r = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  return r.first == root.end();
}

void DescribeUsb(const fs::path& usbDevice, const fs::path& usbInterface, const std::string& driver,
                 PortDevice& port) {
  auto& props = port.Properties;
  std::string vid = Attribute(usbDevice, "idVendor");
  std::string pid = Attribute(usbDevice, "idProduct");
  std::string rev = Attribute(usbDevice, "bcdDevice");
  std::string serial = Attribute(usbDevice, "serial");
  std::string product = Attribute(usbDevice, "product");

  // The ids keep the letter case sysfs gives them (lower case), as device ids may come.
  std::string ids = "USB\\VID_" + vid + "&PID_" + pid;
  // E.g. vendor 1a2b, product 3c4d and revision 0100 give "USB\VID_1a2b&PID_3c4d&REV_0100"; the
  // instance id appends the serial instead of the revision.
  props[DeviceProperty::HardwareId] = rev.empty() ? ids : ids + "&REV_" + rev;
  port.InstanceId = serial.empty() ? ids : ids + "\\" + serial;
  if (!usbInterface.empty()) {
    props[DeviceProperty::CompatibleIds] = "USB\\Class_" + Attribute(usbInterface, "bInterfaceClass") +
                                           "&SubClass_" + Attribute(usbInterface, "bInterfaceSubClass") +
                                           "&Prot_" + Attribute(usbInterface, "bInterfaceProtocol");
  }
  props[DeviceProperty::DeviceDesc] = product.empty() ? "USB Serial Device" : product;
  props[DeviceProperty::Service] = driver;
  props[DeviceProperty::Manufacturer] = Attribute(usbDevice, "manufacturer");
  props[DeviceProperty::LocationInformation] = usbDevice.filename().string();
  props[DeviceProperty::BusNumber] = Attribute(usbDevice, "busnum");
  props[DeviceProperty::EnumeratorName] = "USB";
  props[DeviceProperty::Address] = Attribute(usbDevice, "devnum");
}

void DescribeOther(const fs::path& device, const std::string& subsystem, const std::string& driver,
                   PortDevice& port) {
  auto& props = port.Properties;
  // Ports the firmware describes carry a plug-and-play id ("PNP0501").
  std::string pnpId = Attribute(device, "id");
  // Ports of the pnp subsystem are listed under ACPI; others use the subsystem name passed through
  // UCase.
  std::string enumerator = subsystem == "pnp" ? "ACPI" : UCase(subsystem);
  // The last part falls back from the firmware id to the driver name and then to the node name.
  std::string id = enumerator + "\\" + (pnpId.empty() ? UCase(driver.empty() ? port.Node : driver) : pnpId);
  props[DeviceProperty::HardwareId] = id;
  port.InstanceId = id + "\\" + device.filename().string();
  props[DeviceProperty::DeviceDesc] = "Communications Port";
  props[DeviceProperty::Service] = driver;
  props[DeviceProperty::EnumeratorName] = enumerator;
}

// Fills one record; false for a node without a device behind it.
bool DescribePort(const fs::path& sysRoot, const fs::path& ttyDir, const DeviceRoots& roots, PortDevice& port) {
  std::error_code ec;
  if (!fs::exists(ttyDir / "device", ec)) return false;
  // The serial core lists every possible UART; type 0 means none answered at that address.
  if (Attribute(ttyDir, "type") == "0") return false;
  fs::path device = fs::canonical(ttyDir / "device", ec);
  if (ec) return false;

  port.Node = ttyDir.filename().string();
  port.DevicePath = roots.Dev + "/" + port.Node;
  port.PortNumber = PortNumberOfNode(port.Node);

  // A USB port sits below its interface (ttyACM) or a converter port below it (ttyUSB); the USB
  // device with the ids is the first folder upwards that has idVendor.
  fs::path usbDevice, usbInterface;
  fs::path p = device;
  // The walk stops after five levels or on leaving the canonical sys root, so it never searches
  // above the root.
  for (int level = 0; level < 5 && Within(p, sysRoot) && p != sysRoot; ++level) {
    if (usbInterface.empty() && fs::exists(p / "bInterfaceClass", ec)) usbInterface = p;
    if (fs::exists(p / "idVendor", ec)) {
      usbDevice = p;
      break;
    }
    p = p.parent_path();
  }
  std::string driver = LinkName(device, "driver");
  if (!usbDevice.empty()) DescribeUsb(usbDevice, usbInterface, driver, port);
  else DescribeOther(device, LinkName(device, "subsystem"), driver, port);

  auto& props = port.Properties;
  props[DeviceProperty::Class] = "Ports";
  props[DeviceProperty::ClassGuid] = std::string(PortsClassGuid);
  props[DeviceProperty::PhysicalDeviceObjectName] = port.DevicePath;
  // E.g. "Communications Port" for ttyS0 becomes "Communications Port (COM201)"; a node outside
  // the families keeps the bare description.
  const std::string& desc = props[DeviceProperty::DeviceDesc];
  props[DeviceProperty::FriendlyName] =
      port.PortNumber > 0 ? desc + " (COM" + std::to_string(port.PortNumber) + ")" : desc;
  return true;
}

}  // namespace

const DeviceRoots& CurrentDeviceRoots() { return Roots(); }
void SetDeviceRoots(const DeviceRoots& roots) { Roots() = roots; }

ScopedDeviceRoots::ScopedDeviceRoots(const DeviceRoots& roots) : m_previous(Roots()) { Roots() = roots; }
ScopedDeviceRoots::~ScopedDeviceRoots() { Roots() = m_previous; }

int32_t PortNumberOfNode(std::string_view name) {
  for (const NodeFamily& f : kFamilies) {
    if (name.size() <= f.prefix.size() || name.substr(0, f.prefix.size()) != f.prefix) continue;
    std::string_view digits = name.substr(f.prefix.size());
    // At most two digits and no leading zero, so ttyS00 or ttyUSB100 give 0 rather than colliding
    // with another number.
    if (digits.size() > 2 || (digits.size() == 2 && digits[0] == '0')) return 0;
    int32_t k = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return 0;
      k = k * 10 + (c - '0');
    }
    return f.base + k;
  }
  return 0;
}

std::string NodeOfPortNumber(int32_t portNumber) {
  for (const NodeFamily& f : kFamilies)
    if (portNumber >= f.base && portNumber < f.base + kFamilySize)
      return std::string(f.prefix) + std::to_string(portNumber - f.base);
  return {};
}

std::string PortDevicePath(int32_t portNumber) {
  std::string node = NodeOfPortNumber(portNumber);
  // Uses the current dev root; a number outside every family gives an empty path, not a bare root.
  return node.empty() ? std::string() : Roots().Dev + "/" + node;
}

bool EnumeratePorts(const DeviceRoots& roots, std::vector<PortDevice>& ports) {
  ports.clear();
  std::error_code ec;
  // The sys root is made canonical so Within can compare it with the canonical device paths.
  fs::path sysRoot = fs::canonical(roots.Sys, ec);
  if (ec) return false;
  fs::directory_iterator it(sysRoot / "class" / "tty", ec);
  if (ec) return false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    // An iteration error ends the scan but keeps the ports already found, and the call still
    // returns true.
    if (ec) break;
    PortDevice port;
    if (DescribePort(sysRoot, it->path(), roots, port)) ports.push_back(std::move(port));
  }
  std::sort(ports.begin(), ports.end(), [](const PortDevice& a, const PortDevice& b) {
    // Numbered ports come first by number and unnumbered ones after them by node name, since false
    // sorts before true.
    return std::make_tuple(a.PortNumber == 0, a.PortNumber, a.Node) <
           std::make_tuple(b.PortNumber == 0, b.PortNumber, b.Node);
  });
  return true;
}
