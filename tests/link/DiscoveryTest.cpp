/*
 * Tests serial-port discovery on a fake sysfs tree: the parsing of hardware and instance ids, port
 * numbers from friendly names, the device-class table and its GUID text, and
 * clsDeviceEnumeration's listing, filtering, lookup and opening of a found port. The fixture
 * builds seven nodes, of which five are ports, and ScopedDeviceRoots points both enumeration and
 * clsComIO at the tree for the fixture's life. Port numbers follow the node names: ttyACMn becomes
 * n+1, ttyUSB0 becomes 101 and ttyS0 becomes 201. EnumDevices refills the list on each call, which
 * lets one test run several filters in turn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/clsComIO.h"
#include "link/clsDeviceEnumeration.h"
#include "link/modCLSID.h"
#include "link/modDeviceEnumeration.h"
#include "platform/Error.h"
#include "platform/PortEnumerator.h"
#include "tests/link/FakeSysfs.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

using modDeviceEnumeration::DevicePropertyName;
using modDeviceEnumeration::ParseDeviceId;
using modDeviceEnumeration::PortNumberFromName;

// The class id of DEVCLASS_PORTS, as the class-table test shows; given to EnumDevices, it asks for
// serial ports.
const std::string kPorts = "{4D36E978-E325-11CE-BFC1-08002BE10318}";

TEST(DeviceIds, PartsOfHardwareAndInstanceIds) {
  struct Case {
    const char* id;
    bool ok;
    const char *p1, *p2, *p3, *p4, *p5;
  };
  // Hex ids come out upper-cased even from lower-case input. An instance part after the second
  // separator fills p4. When it holds '&', its first two fields fill p4 and p5, e.g. "5&2C0A&0&2"
  // gives "5" and "2C0A". The device-path form uses '#' and puts the trailing GUID text in p5.
  // Without a revision or an instance part the result is false, even though VID and PID were
  // filled.
  const Case cases[] = {
      {"USB\\VID_FFFF&PID_0021&REV_0100", true, "FFFF", "0021", "0100", "", ""},
      {"usb\\vid_ffff&pid_5100&rev_0200", true, "FFFF", "5100", "0200", "", ""},
      {"USB\\VID_FFFF&PID_0021\\0012AB", true, "FFFF", "0021", "", "0012AB", ""},
      {"USB\\VID_FFFF&PID_0021\\5&2C0A&0&2", true, "FFFF", "0021", "", "5", "2C0A"},
      {"\\\\?\\USB#VID_FFFF&PID_0031#A1B2#{GUID}", true, "FFFF", "0031", "", "A1B2", "{GUID}"},
      {"USB\\VID_FFFF&PID_0021", false, "FFFF", "0021", "", "", ""},
      {"USB\\VID_FFFF&PID_0021&REV", false, "FFFF", "0021", "", "", ""},
      {"USB\\VID_FFFF", false, "FFFF", "", "", "", ""},
      {"ACPI\\PNP0501", false, "", "", "", "", ""},
      {"", false, "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    // Each output starts as "x", so the checks show that every part is overwritten, with an empty
    // string where the id has no such part, on failure too.
    std::string p1 = "x", p2 = "x", p3 = "x", p4 = "x", p5 = "x";
    EXPECT_EQ(ParseDeviceId(c.id, p1, p2, p3, p4, p5), c.ok) << c.id;
    EXPECT_EQ(p1, c.p1) << c.id;
    EXPECT_EQ(p2, c.p2) << c.id;
    EXPECT_EQ(p3, c.p3) << c.id;
    EXPECT_EQ(p4, c.p4) << c.id;
    EXPECT_EQ(p5, c.p5) << c.id;
  }
}

TEST(DeviceIds, PortNumbersFromFriendlyNamesAndPropertyNames) {
  // The number is read from the digits after "(COM". It is 0 when the marker is missing or is
  // followed by no digits.
  EXPECT_EQ(PortNumberFromName("USB Serial Device (COM12)"), 12);
  EXPECT_EQ(PortNumberFromName("Communications Port (COM1)"), 1);
  EXPECT_EQ(PortNumberFromName("USB Serial Device"), 0);
  EXPECT_EQ(PortNumberFromName("Port (COMx)"), 0);
  EXPECT_EQ(PortNumberFromName("Port (com5)"), 0);  // the marker is case-sensitive

  // Indexes 0 to 12 have names; any other index is spelled as two hex digits, e.g. 30 gives
  // "0x1E".
  EXPECT_EQ(DevicePropertyName(0), "Device Desc");
  EXPECT_EQ(DevicePropertyName(11), "Manufactor");
  EXPECT_EQ(DevicePropertyName(12), "Name");
  EXPECT_EQ(DevicePropertyName(13), "0x0D");
  EXPECT_EQ(DevicePropertyName(30), "0x1E");
}

TEST(DeviceClasses, TableAndGuidText) {
  auto& classes = modCLSID::DeviceClasses();
  // Items are counted from 1. Lookup by name ignores case, as "devclass_usb" shows.
  EXPECT_EQ(classes.Count(), 61);
  EXPECT_EQ(classes.Item(1)->Name, "DEVCLASS_1394");
  EXPECT_EQ(classes.Item(61)->Name, "DEVCLASS_WPD");
  EXPECT_EQ(classes.Item("DEVCLASS_PORTS")->ClsIdString, kPorts);
  EXPECT_EQ(classes.Item("devclass_usb")->ClsIdString, "{36FC9E60-C465-11CF-8056-444553540000}");

  // Lower-case input is accepted, and GuidToString writes it back in upper case, so the round trip
  // gives kPorts.
  Guid g = modCLSID::GuidFromString("{4d36e978-e325-11ce-bfc1-08002be10318}");
  EXPECT_EQ(g.Data1, 0x4D36E978u);
  EXPECT_EQ(g.Data4[7], 0x18);
  EXPECT_EQ(modCLSID::GuidToString(g), kPorts);
  // Missing braces, a non-hex digit or a misplaced dash each give a default Guid.
  for (const char* bad : {"", "4D36E978-E325-11CE-BFC1-08002BE10318", "{4D36E978-E325-11CE-BFC1-08002BE1031G}",
                          "{4D36E978-E325-11CE-BFC108002BE10318-}"})
    EXPECT_EQ(modCLSID::GuidFromString(bad), Guid{}) << bad;
}

// Four instrument ports, a converter of another maker, a mainboard port, and nodes that are no
// ports (an absent UART, a virtual console).
class Discovery : public ::testing::Test {
 protected:
  void SetUp() override {
    // Ids come in either case, and empty fields leave their attribute file out. Only the last USB
    // port sits below a converter, like a ttyUSB node.
    tree.AddUsbPort("ttyACM2", {"ffff", "5100", "0100", "0012AB", "Dovex", "Tenuh VNA"});
    tree.AddUsbPort("ttyACM11", {"ffff", "0021", "", "", "", ""});
    tree.AddUsbPort("ttyACM0", {"FFFF", "0031", "", "77", "", ""});
    tree.AddUsbPort("ttyUSB0", {"0403", "6001", "0600", "FT1", "FTDI", "FT232R USB UART"}, true);
    tree.AddPnpPort("ttyS0", "PNP0501");
    // The absent UART and the virtual console are nodes but not ports, so each listing of every
    // port has five entries.
    tree.AddAbsentUart("ttyS1");
    tree.AddVirtualTty("tty0");
  }
  std::vector<int32_t> Ports(const clsDeviceEnumeration& e) const {
    std::vector<int32_t> ports;
    // Port numbers in the order the enumeration holds them.
    for (const auto& d : e) ports.push_back(d->PortNumber);
    return ports;
  }

  // tree must be declared before roots, because roots is initialised from tree.Roots().
  FakeSysfs tree;
  ScopedDeviceRoots roots{tree.Roots()};
  clsDeviceEnumeration devices;
};

TEST_F(Discovery, ListsThePortsWithACOMNumberInPortOrder) {
  devices.EnumDevices(DeviceListFlags::Present, kPorts);
  // The list is sorted by port number, not by node name or the order of creation.
  EXPECT_EQ(Ports(devices), (std::vector<int32_t>{1, 3, 12, 101, 201}));

  const clsDeviceInfo& tenuh = *devices.Item(2);
  EXPECT_EQ(tenuh.Vid, "FFFF");  // sysfs spells ids in lower case
  EXPECT_EQ(tenuh.Pid, "5100");
  EXPECT_EQ(tenuh.Rev, "0100");
  EXPECT_EQ(tenuh.Serial, "0012AB");
  EXPECT_EQ(tenuh.Vendor, "Dovex");
  // ProductName comes from the product id, not the product attribute. Zarit below has no product
  // attribute yet still gets a name.
  EXPECT_EQ(tenuh.ProductName, "Tenuh");
  EXPECT_EQ(tenuh.DeviceName(), "Dovex - Tenuh - 0012AB");
  EXPECT_EQ(tenuh.DeviceNameShort(), "Tenuh - 0012AB");
  // The friendly name is the product attribute plus the port, or "USB Serial Device" when there is
  // none, as for Zarit.
  EXPECT_EQ(tenuh.FriendlyName, "Tenuh VNA (COM3)");
  EXPECT_EQ(tenuh.DevicePath, tree.Dev().string() + "/ttyACM2");
  EXPECT_EQ(tenuh.Class, "Ports");
  EXPECT_EQ(tenuh.Bus, "USB");
  EXPECT_EQ(tenuh.Service, "cdc_acm");
  // Properties run from 0 to 30, the same range DevicePropertyName spells. Property 1 keeps the
  // ids as sysfs spells them, while Vid is upper-cased.
  EXPECT_EQ(tenuh.Properties().Count(), 31);
  EXPECT_EQ(tenuh.Property(1), "USB\\VID_ffff&PID_5100&REV_0100");
  EXPECT_EQ(tenuh.Property(12), tenuh.Property("Name"));
  EXPECT_EQ(tenuh.Property(13), tenuh.Property("0x0D"));
  EXPECT_EQ(tenuh.Property(8), kPorts);

  // No serial number and no revision: those fields stay empty.
  const clsDeviceInfo& zarit = *devices.Item(3);
  EXPECT_EQ(zarit.ProductName, "Zarit");
  EXPECT_EQ(zarit.FriendlyName, "USB Serial Device (COM12)");
  EXPECT_EQ(zarit.Serial, "");
  EXPECT_EQ(zarit.Rev, "");
  // A serial number without a revision.
  const clsDeviceInfo& mobek = *devices.Item(1);
  EXPECT_EQ(mobek.ProductName, "Mobek");
  EXPECT_EQ(mobek.Serial, "77");
  EXPECT_EQ(mobek.Rev, "");
  EXPECT_EQ(mobek.Property("Hardware ID"), "USB\\VID_FFFF&PID_0031");

  // Another maker's converter: vendor and product from its own properties.
  const clsDeviceInfo& ftdi = *devices.Item(4);
  EXPECT_EQ(ftdi.Vid, "0403");
  EXPECT_EQ(ftdi.Vendor, "FTDI");
  // The USB device folder name "1-4" (the fourth USB port added) stands in for a product name when
  // the vendor is not FFFF.
  EXPECT_EQ(ftdi.ProductName, "1-4");
  EXPECT_EQ(ftdi.Service, "ftdi_sio");

  // A port without USB ids.
  const clsDeviceInfo& com1 = *devices.Item(5);
  EXPECT_EQ(com1.Vid, "");
  EXPECT_EQ(com1.Pid, "");
  EXPECT_EQ(com1.Property("Hardware ID"), "ACPI\\PNP0501");
  EXPECT_EQ(com1.FriendlyName, "Communications Port (COM201)");
}

TEST_F(Discovery, VendorAndProductFilters) {
  // The vendor filter ignores case, and product ids that match nothing are ignored. An empty
  // vendor list matches nothing, while nullopt leaves vendors unfiltered.
  devices.EnumDevices(DeviceListFlags::Present, kPorts, std::vector<std::string>{"ffff"});
  EXPECT_EQ(Ports(devices), (std::vector<int32_t>{1, 3, 12}));
  devices.EnumDevices(DeviceListFlags::Present, kPorts, std::vector<std::string>{"FFFF"},
                      std::vector<std::string>{"0021", "5101", "5100"});
  EXPECT_EQ(Ports(devices), (std::vector<int32_t>{3, 12}));
  devices.EnumDevices(DeviceListFlags::Present, kPorts, std::vector<std::string>{});
  EXPECT_EQ(devices.Count(), 0);
  devices.EnumDevices(DeviceListFlags::Present, kPorts, std::nullopt, std::vector<std::string>{"6001"});
  EXPECT_EQ(Ports(devices), (std::vector<int32_t>{101}));
}

TEST_F(Discovery, TheClassDecidesUnlessAllClassesAreAsked) {
  // No port belongs to the USB class. With AllClasses, a class string that cannot be parsed still
  // lists nothing; only leaving the class out lists all five ports.
  devices.EnumDevices(DeviceListFlags::Present, "{36FC9E60-C465-11CF-8056-444553540000}");
  EXPECT_EQ(devices.Count(), 0);
  devices.EnumDevices(DeviceListFlags::Present | DeviceListFlags::AllClasses, "not a class");
  EXPECT_EQ(devices.Count(), 0);
  devices.EnumDevices(DeviceListFlags::Present | DeviceListFlags::AllClasses);
  EXPECT_EQ(devices.Count(), 5);
}

TEST_F(Discovery, FindsDevicesByNameIgnoringCase) {
  devices.EnumDevices(DeviceListFlags::Present, kPorts);
  // The match is against DeviceName and ignores case; one differing character gives nullptr.
  auto found = devices.ItemByName("dovex - TENUH - 0012ab");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->PortNumber, 3);
  EXPECT_EQ(devices.ItemByName("Dovex - Tenuh - 0012AC"), nullptr);

  // Keys added with Add are also matched without case. After one add and two removals, 5 + 1 − 1 −
  // 1 leaves 4.
  devices.Add(found, "mine");
  EXPECT_EQ(devices.Item("MINE"), found);
  devices.Remove("mine");
  devices.Remove(1);
  EXPECT_EQ(devices.Count(), 4);
}

TEST_F(Discovery, AnUnreadableDeviceListIsAnInvalidHandle) {
  devices.EnumDevices(DeviceListFlags::Present, kPorts);  // filled first, so the failure must empty it
  ASSERT_EQ(devices.Count(), 5);
  // With the sys root pointing at a folder that does not exist, the device list cannot be read at
  // all.
  ScopedDeviceRoots none(DeviceRoots{tree.Sys().string() + "/missing", tree.Dev().string()});
  try {
    devices.EnumDevices(DeviceListFlags::Present, kPorts);
    FAIL() << "no error raised";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, static_cast<int32_t>(0x80040000u));
    EXPECT_EQ(e.Description, "Invalid Handle");
  }
  EXPECT_EQ(devices.Count(), 0);
}

TEST_F(Discovery, TheFoundPortOpensItsDeviceNode) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  grantpt(master);
  unlockpt(master);
  char name[128];
  ptsname_r(master, name, sizeof name);
  // The node found as COM3 now leads to a pseudo-terminal. Opening port 3 reaches it through
  // dev/ttyACM2, and the bytes written show up on the master.
  tree.LinkNode("ttyACM2", name);

  devices.EnumDevices(DeviceListFlags::Present, kPorts, std::vector<std::string>{"FFFF"},
                      std::vector<std::string>{"5100"});
  ASSERT_EQ(devices.Count(), 1);
  clsComIO io;
  EXPECT_EQ(io.CommOpen(static_cast<int16_t>(devices.Item(1)->PortNumber), io.PortSettings()), 0);
  EXPECT_EQ(io.CommWrite("hi"), 2);
  char buf[2] = {};
  // The master was left blocking, so this read waits until the two bytes arrive.
  EXPECT_EQ(read(master, buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "hi");
  io.CommClose();
  close(master);
}

}  // namespace
