/*
 * Builds under one folder a sysfs-style tree for one USB serial device, plus a dev link to the
 * terminal. It resolves the folder to an absolute root, removes what an earlier run left for the
 * same node, creates the directories and writes the attribute files. It then links the pieces,
 * stopping at the first link that fails.
 */
#include "tools/vnasim/SimSysfs.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

void Attr(const fs::path& dir, const char* name, const std::string& value) {
  // Each file holds the value followed by a newline.
  std::ofstream(dir / name, std::ios::binary) << value << "\n";
}

}  // namespace

bool WriteSimSysfs(const std::string& folder, const SimSysfsDevice& device, const std::string& terminalPath,
                   std::string& error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Symlink targets below are built from this absolute path, so they resolve whatever the current
  // directory is.
  const fs::path root = fs::canonical(folder, ec);
  if (ec) {
    error = folder + ": " + ec.message();
    return false;
  }
  const fs::path sys = root / "sys", dev = root / "dev";
  const fs::path usb = sys / "devices/pci0000:00/usb1/1-1";
  const fs::path iface = usb / "1-1:1.0";
  const fs::path tty = iface / "tty" / device.node;
  // A tree of an earlier run points at a terminal that is gone.
  fs::remove_all(usb, ec);
  fs::remove(sys / "class/tty" / device.node, ec);
  fs::remove(dev / device.node, ec);
  // Removal errors are ignored, since on a first run these entries do not exist.
  ec.clear();
  for (const fs::path& d : {sys / "class/tty", sys / "bus/usb/drivers/cdc_acm", tty, dev}) fs::create_directories(d, ec);
  if (ec) {
    error = root.string() + ": " + ec.message();
    return false;
  }
  Attr(usb, "idVendor", device.vid);
  Attr(usb, "idProduct", device.pid);
  Attr(usb, "bcdDevice", device.rev);
  Attr(usb, "serial", device.serial);
  Attr(usb, "manufacturer", device.manufacturer);
  Attr(usb, "product", device.product);
  Attr(usb, "busnum", "1");
  Attr(usb, "devnum", "2");
  Attr(iface, "bInterfaceClass", "02");
  Attr(iface, "bInterfaceSubClass", "02");
  Attr(iface, "bInterfaceProtocol", "01");
  // Each link is made only when the one before succeeded, so error reports the first failure.
  fs::create_directory_symlink(sys / "bus/usb", iface / "subsystem", ec);
  if (!ec) fs::create_directory_symlink(sys / "bus/usb/drivers/cdc_acm", iface / "driver", ec);
  if (!ec) fs::create_directory_symlink(iface, tty / "device", ec);
  if (!ec) fs::create_directory_symlink(tty, sys / "class/tty" / device.node, ec);
  if (!ec) fs::create_symlink(terminalPath, dev / device.node, ec);
  if (ec) {
    error = root.string() + ": " + ec.message();
    return false;
  }
  return true;
}
