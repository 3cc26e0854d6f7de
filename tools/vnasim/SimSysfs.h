#pragma once

#include <string>

// A device tree that shows the simulator as a USB instrument on a serial port, for trying the
// program without hardware: <folder>/sys holds sysfs as the kernel lays out an ACM port
// (class/tty/ttyACM0 and its USB device with vendor, product, revision and serial), and
// <folder>/dev/ttyACM0 leads to the simulator's pseudo-terminal. The program scans it when
// TORVAN_SYSFS_ROOT and TORVAN_DEV_ROOT name the two folders.
struct SimSysfsDevice {
  std::string node = "ttyACM0";
  std::string vid = "ffff";
  std::string pid = "0021";
  std::string rev = "0102";
  std::string serial = "SIM-0001";
  std::string manufacturer = "Dovex";
  std::string product = "Zarit";
};

// Writes the tree into folder (created when missing; an older tree of the same node is replaced)
// with the device node leading to terminalPath. False with the reason in error when it fails.
bool WriteSimSysfs(const std::string& folder, const SimSysfsDevice& device, const std::string& terminalPath,
                   std::string& error);
