/*
 * Checks the text that modVNAInfo builds from a device description. FillVNAInfo writes label and
 * value rows into a FakeListView and returns the caption for the info frame, which depends on
 * whether the device is in its bootloader. Separate helpers turn a device type, a port mask and
 * version numbers into text, and choose which buttons are enabled and whether a port change is
 * needed.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "instrument/clsVNASystem.h"
#include "shell/modVNAInfo.h"
#include "tests/support/FakeListView.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// The list is 1-based and each row is read from columns 1 (label) and 2 (value).
Rows RowsOf(const FakeListView& list) {
  Rows r;
  for (int32_t i = 1; i <= list.ItemCount(); ++i) r.emplace_back(list.CellText(i, 1), list.CellText(i, 2));
  return r;
}

// A device in application mode. The CPU serial words include 0 and -1, so the Device ID shows both
// zero padding and all 32 bits.
clsVNASystem Application() {
  clsVNASystem s;
  s.Vendor = "Dovex";
  s.Product = "Zarit";
  s.DeviceType = 0x21;
  s.Serial = "Z-0042";
  s.HardwareVersion = 0x1A2;
  s.FwMajor = 1;
  s.FwMinor = 8;
  s.FwBuild = 0;
  s.CpldMajor = 2;
  s.CpldMinor = 11;
  s.CpldBuild = 45;
  s.FwMinHostMajor = 3;
  s.FwMinHostMinor = 4;
  s.HwoPORT_A = 0b101;
  s.HwoBIAS_A = 0;
  s.SetCpuSerial(0, 0x1234ABCD);
  s.SetCpuSerial(1, 0);
  s.SetCpuSerial(2, -1);
  s.SetCpuSerial(3, 0xF);
  return s;
}

// Each number keeps its own format: the hardware version is hex ("1A2"), versions pad minor to two
// digits and build to three ("1.08.000"), and the port mask 0b101 gives "1 x 3". The Device ID is
// four 8-digit hex words joined by dashes: 4 x 8 + 3 = 35 characters.
TEST(VNAInfo, TheRowsOfAnApplication) {
  FakeListView list;
  EXPECT_EQ(modVNAInfo::FillVNAInfo(list, Application()), "VNA Info");
  const Rows expected = {
      {"Vendor", "Dovex"},
      {"Product", "Zarit"},
      {"Device type", "VNA"},
      {"Serial number", "Z-0042"},
      {"Hardware version", "1A2"},
      {"Firmware version", "1.08.000"},
      {"CPLD version", "2.11.045"},
      {"Min host version", "3.04"},
      {"Ports", "1 x 3"},
      {"Bias option", "Not installed"},
      {"Device ID", "1234ABCD-00000000-FFFFFFFF-0000000F"},
  };
  EXPECT_EQ(RowsOf(list), expected);
  EXPECT_EQ(list.CellText(11, 2).size(), 35u);
}

// A firmware major of 129 gives the bootloader caption, eight rows, and a "Bootloader version" of
// 1.03.007. With both flags true, ButtonsFor turns off the hardware test but keeps copying
// available.
TEST(VNAInfo, TheBootloaderShowsOnlyItsRows) {
  clsVNASystem s = Application();
  s.FwMajor = 129;
  s.FwMinor = 3;
  s.FwBuild = 7;
  s.HwoBIAS_A = 1;
  FakeListView list;
  EXPECT_EQ(modVNAInfo::FillVNAInfo(list, s), "VNA Info (bootloader)");
  const Rows rows = RowsOf(list);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[5], (std::pair<std::string, std::string>{"Bootloader version", "1.03.007"}));
  EXPECT_EQ(rows[6], (std::pair<std::string, std::string>{"Min host version", "3.04"}));
  EXPECT_EQ(rows[7].first, "Device ID");
  EXPECT_FALSE(modVNAInfo::ButtonsFor(true, true).HardwareTest);
  EXPECT_TRUE(modVNAInfo::ButtonsFor(true, true).CopyInfo);
}

// Unknown device types show "?" and unpadded hex ("?0", "?AB"). Bit 0 of the port mask stands for
// port 1, and a clear bit shows "x". Version widths are minimums, so 12.123.1234 is not cut. Any
// nonzero bias value reads "Installed" in row 10.
TEST(VNAInfo, ValueTexts) {
  EXPECT_EQ(modVNAInfo::DeviceTypeText(0x21), "VNA");
  EXPECT_EQ(modVNAInfo::DeviceTypeText(0x31), "Quv");
  EXPECT_EQ(modVNAInfo::DeviceTypeText(0x25), "?25");
  EXPECT_EQ(modVNAInfo::DeviceTypeText(0xAB), "?AB");
  EXPECT_EQ(modVNAInfo::DeviceTypeText(0), "?0");
  EXPECT_EQ(modVNAInfo::PortsText(0), "x x x");
  EXPECT_EQ(modVNAInfo::PortsText(0b111), "1 2 3");
  EXPECT_EQ(modVNAInfo::PortsText(0b010), "x 2 x");
  EXPECT_EQ(modVNAInfo::VersionText(1, 8, 0), "1.08.000");
  EXPECT_EQ(modVNAInfo::VersionText(12, 123, 1234), "12.123.1234");
  clsVNASystem s;
  s.HwoBIAS_A = 4;
  FakeListView list;
  modVNAInfo::FillVNAInfo(list, s);
  EXPECT_EQ(list.CellText(10, 2), "Installed");
}

// Refreshing with no command layer clears earlier rows and returns the plain caption, and no
// command layer enables neither button.
TEST(VNAInfo, NotConnectedAndNoCommandLayer) {
  FakeListView list;
  modVNAInfo::AddInfoItem(list, "stale", "row");
  EXPECT_EQ(modVNAInfo::RefreshVNAInfo(list, nullptr), "VNA Info");
  EXPECT_EQ(list.ItemCount(), 0);
  const auto none = modVNAInfo::UpdateVNAButtons(nullptr);
  EXPECT_FALSE(none.HardwareTest);
  EXPECT_FALSE(none.CopyInfo);
  EXPECT_TRUE(modVNAInfo::ButtonsFor(true, false).HardwareTest);
  EXPECT_FALSE(modVNAInfo::ButtonsFor(false, false).CopyInfo);
}

// A change is needed only when the first flag is set and the two ports differ.
TEST(VNAInfo, ThePortChangesOnlyForAnotherChosenPort) {
  EXPECT_FALSE(modVNAInfo::PortChangeNeeded(false, 5, 3));
  EXPECT_FALSE(modVNAInfo::PortChangeNeeded(true, 3, 3));
  EXPECT_TRUE(modVNAInfo::PortChangeNeeded(true, 5, 3));
}

}  // namespace
