/*
 * Tests ListVnaPorts over a fake tree of seven ports: five USB ports of vendor ffff with four
 * product ids, a USB port of another vendor, and a mainboard PNP port. Names turns each result
 * into its COM number and device name for comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/modVnaPorts.h"
#include "platform/Error.h"
#include "platform/PortEnumerator.h"
#include "tests/link/FakeSysfs.h"

namespace {

using modVnaPorts::ListVnaPorts;

std::vector<std::string> Names(const clsDeviceEnumeration& e) {
  std::vector<std::string> names;
  // COM numbers are the node number plus one, so ttyACM1 shows as COM2.
  for (const auto& d : e) names.push_back("COM" + std::to_string(d->PortNumber) + ": " + d->DeviceName());
  return names;
}

class VnaPorts : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.AddUsbPort("ttyACM5", {"ffff", "0021", "0100", "Z2", "", ""});
    tree.AddUsbPort("ttyACM0", {"ffff", "5100", "0100", "H1", "", ""});
    tree.AddUsbPort("ttyACM3", {"ffff", "0031", "0100", "M1", "", ""});
    tree.AddUsbPort("ttyACM1", {"ffff", "0021", "0100", "Z1", "", ""});
    tree.AddUsbPort("ttyACM7", {"ffff", "5101", "0100", "F1", "", ""});
    tree.AddUsbPort("ttyUSB0", {"0403", "0021", "0600", "X", "FTDI", ""}, true);
    tree.AddPnpPort("ttyS0", "PNP0501");
  }
  FakeSysfs tree;
  ScopedDeviceRoots roots{tree.Roots()};
};

TEST_F(VnaPorts, ProductIdsGiveGroupsInTheirOrder) {
  auto ports = ListVnaPorts(std::vector<std::string>{"0021", "5101", "5100", "0031"});
  // Ports are grouped by the ids in the order given, and each group is ordered by port number, so
  // Z1 on COM2 comes before Z2 on COM6.
  EXPECT_EQ(Names(*ports), (std::vector<std::string>{
                               "COM2: Dovex - Zarit - Z1",
                               "COM6: Dovex - Zarit - Z2",
                               "COM8: Dovex - Tenuf - F1",
                               "COM1: Dovex - Tenuh - H1",
                               "COM4: Dovex - Mobek - M1",
                           }));
  // Without 0031 the Mobek port drops out, leaving four, and an empty id list finds none.
  EXPECT_EQ(ListVnaPorts(std::vector<std::string>{"0021", "5101", "5100"})->Count(), 4);
  EXPECT_EQ(ListVnaPorts(std::vector<std::string>{})->Count(), 0);
}

TEST_F(VnaPorts, OneIdOrNone) {
  EXPECT_EQ(Names(*ListVnaPorts("5101")), std::vector<std::string>{"COM8: Dovex - Tenuf - F1"});
  // Every port of the instruments' vendor, none of another maker and no port without USB ids.
  auto all = ListVnaPorts();
  // With no argument every port of vendor ffff is listed, with the vendor id read back in upper
  // case.
  EXPECT_EQ(all->Count(), 5);
  for (const auto& d : *all) EXPECT_EQ(d->Vid, "FFFF");
}

TEST_F(VnaPorts, AnUnreadableDeviceListReachesTheCaller) {
  // A sys root that does not exist makes the listing throw instead of returning an empty list.
  ScopedDeviceRoots none(DeviceRoots{tree.Sys().string() + "/missing", tree.Dev().string()});
  EXPECT_THROW(ListVnaPorts(std::vector<std::string>{"0021"}), Error);
}

}  // namespace
