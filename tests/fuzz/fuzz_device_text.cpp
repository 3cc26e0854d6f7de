// Feeds arbitrary text to the parsing of device discovery: device ids, friendly names, GUID
// texts and node names, and, as the attribute files of a fake sysfs tree, to the port listing.
// The input's lines are, in order: idVendor, idProduct, bcdDevice, serial, product,
// manufacturer. Nothing may escape but Error; what the listing builds must parse again.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "link/modCLSID.h"
#include "link/modDeviceEnumeration.h"
#include "platform/Error.h"
#include "platform/PortEnumerator.h"

namespace {

namespace fs = std::filesystem;

void Parse(const std::string& text) {
  std::string p1, p2, p3, p4, p5;
  modDeviceEnumeration::ParseDeviceId(text, p1, p2, p3, p4, p5);
  modDeviceEnumeration::PortNumberFromName(text);
  modCLSID::GuidToString(modCLSID::GuidFromString(text));
  const int32_t n = PortNumberOfNode(text);
  if (n != 0 && PortNumberOfNode(NodeOfPortNumber(n)) != n) std::abort();
}

void Put(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  try {
    Parse(input);
  } catch (const Error&) {
  }

  std::vector<std::string> lines;
  for (size_t at = 0; lines.size() < 6;) {
    const size_t nl = input.find('\n', at);
    lines.push_back(input.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  lines.resize(6);

  char folder[] = "/tmp/torvan-fuzz-sysfs-XXXXXX";
  if (!mkdtemp(folder)) return 0;
  const fs::path root = folder;
  std::error_code ec;
  const fs::path usb = root / "sys/devices/pci0000:00/usb1/1-1";
  const fs::path iface = usb / "1-1:1.0";
  fs::create_directories(iface / "tty/ttyACM0", ec);
  fs::create_directories(root / "sys/class/tty", ec);
  fs::create_directories(root / "dev", ec);
  const char* names[] = {"idVendor", "idProduct", "bcdDevice", "serial", "product", "manufacturer"};
  for (size_t k = 0; k < 6; ++k) Put(usb / names[k], lines[k]);
  Put(iface / "bInterfaceClass", "02");
  fs::create_directory_symlink(iface / "tty/ttyACM0", root / "sys/class/tty/ttyACM0", ec);
  fs::create_directory_symlink(iface, iface / "tty/ttyACM0/device", ec);

  std::vector<PortDevice> ports;
  try {
    EnumeratePorts(DeviceRoots{(root / "sys").string(), (root / "dev").string()}, ports);
    for (const PortDevice& p : ports) {
      Parse(p.InstanceId);
      for (const std::string& property : p.Properties) Parse(property);
    }
  } catch (const Error&) {
  }
  fs::remove_all(root, ec);
  return 0;
}
