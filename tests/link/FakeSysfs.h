#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/PortEnumerator.h"
#include "tests/support/TempDir.h"

// A sysfs-like tree in a temporary folder, laid out as the kernel lays out its serial ports:
// <root>/sys/class/tty/<node> links to the node's folder under sys/devices, whose "device" link
// leads to the USB interface (ACM ports), to a converter port below the interface (ttyUSB), or
// to a firmware-described device (ttyS). <root>/dev holds the device nodes.
class FakeSysfs {
 public:
  struct Usb {
    std::string vid, pid, rev, serial, manufacturer, product;
  };

  FakeSysfs() {
    namespace fs = std::filesystem;
    fs::create_directories(Sys() / "class" / "tty");
    fs::create_directories(Dev());
    for (const char* bus : {"bus/usb/drivers/cdc_acm", "bus/usb-serial/drivers/ftdi_sio", "bus/pnp/drivers/serial",
                            "bus/platform/drivers/serial8250"})
      fs::create_directories(Sys() / bus);
  }

  DeviceRoots Roots() const { return DeviceRoots{Sys().string(), Dev().string()}; }
  std::filesystem::path Sys() const { return std::filesystem::path(m_dir.Path()) / "sys"; }
  std::filesystem::path Dev() const { return std::filesystem::path(m_dir.Path()) / "dev"; }

  // A USB port; with converter true it sits below a converter port as ttyUSB nodes do.
  void AddUsbPort(const std::string& node, const Usb& usb, bool converter = false) {
    namespace fs = std::filesystem;
    std::string name = "1-" + std::to_string(++m_usbDevices);
    fs::path device = Sys() / "devices/pci0000:00/usb1" / name;
    fs::path iface = device / (name + ":1.0");
    fs::create_directories(iface);
    Attr(device, "idVendor", usb.vid);
    Attr(device, "idProduct", usb.pid);
    Attr(device, "bcdDevice", usb.rev);
    Attr(device, "serial", usb.serial);
    Attr(device, "manufacturer", usb.manufacturer);
    Attr(device, "product", usb.product);
    Attr(device, "busnum", "1");
    Attr(device, "devnum", std::to_string(m_usbDevices + 1));
    Attr(iface, "bInterfaceClass", "02");
    Attr(iface, "bInterfaceSubClass", "02");
    Attr(iface, "bInterfaceProtocol", "01");
    fs::create_directory_symlink(Sys() / "bus/usb", iface / "subsystem");
    fs::path port = iface;
    if (converter) {
      port = iface / node;
      fs::create_directories(port);
      fs::create_directory_symlink(Sys() / "bus/usb-serial", port / "subsystem");
      fs::create_directory_symlink(Sys() / "bus/usb-serial/drivers/ftdi_sio", port / "driver");
    } else {
      fs::create_directory_symlink(Sys() / "bus/usb/drivers/cdc_acm", iface / "driver");
    }
    AddNode(node, port);
  }

  // A port the firmware describes by a plug-and-play id, such as a mainboard's COM1.
  void AddPnpPort(const std::string& node, const std::string& pnpId) {
    namespace fs = std::filesystem;
    fs::path device = Sys() / "devices/pnp0" / ("00:0" + std::to_string(++m_pnpDevices));
    fs::create_directories(device);
    Attr(device, "id", pnpId);
    fs::create_directory_symlink(Sys() / "bus/pnp", device / "subsystem");
    fs::create_directory_symlink(Sys() / "bus/pnp/drivers/serial", device / "driver");
    AddNode(node, device, "4");
  }

  // A UART address the serial core lists but where no chip answered.
  void AddAbsentUart(const std::string& node) {
    namespace fs = std::filesystem;
    fs::path device = Sys() / "devices/platform/serial8250";
    fs::create_directories(device);
    AddNode(node, device, "0");
  }

  // A terminal with no device behind it (a virtual console).
  void AddVirtualTty(const std::string& node) {
    namespace fs = std::filesystem;
    fs::path dir = Sys() / "devices/virtual/tty" / node;
    fs::create_directories(dir);
    fs::create_directory_symlink(dir, Sys() / "class/tty" / node);
  }

  // Makes <dev>/<node> a link to target (a pseudo-terminal in the tests).
  void LinkNode(const std::string& node, const std::string& target) {
    std::filesystem::create_symlink(target, Dev() / node);
  }

 private:
  static void Attr(const std::filesystem::path& dir, const char* name, const std::string& value) {
    if (value.empty()) return;
    std::ofstream((dir / name).string(), std::ios::binary) << value << "\n";
  }

  void AddNode(const std::string& node, const std::filesystem::path& device, const std::string& type = {}) {
    namespace fs = std::filesystem;
    fs::path dir = device / "tty" / node;
    fs::create_directories(dir);
    fs::create_directory_symlink(device, dir / "device");
    Attr(dir, "type", type);
    fs::create_directory_symlink(dir, Sys() / "class/tty" / node);
  }

  TempDir m_dir;
  int m_usbDevices = 0;
  int m_pnpDevices = 0;
};
