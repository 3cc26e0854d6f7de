/*
 * Tests the module-level link helpers over a fake sysfs tree. InitVnaLink creates the global
 * transport, command and control and scans for instruments by USB ids. ScanVnaDevices picks a port
 * number by serial, and the sweep wrappers pass through to the command layer. Each test gets its
 * own event loop, hooks, options and device roots.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/clsVNAControl.h"
#include "control/modVNACom.h"
#include "instrument/clsVNACommand.h"
#include "link/clsTransport.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/PortEnumerator.h"
#include "tests/link/FakeSysfs.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/ScopedOptions.h"

namespace {

class VnaCom : public ::testing::Test {
 protected:
  // Releasing the global link here makes each test start without one.
  void TearDown() override { ReleaseVnaLink(); }

  PlainEventLoop loop;
  ScopedEventLoop scope{loop};
  FakeHooks hooks;
  ScopedOptions options{false};
  FakeSysfs tree;
  ScopedDeviceRoots roots{tree.Roots()};
};

TEST_F(VnaCom, WithoutAnInstrumentTheLinkStartsOnNoPort) {
  // A mainboard PNP port finds no instrument, so the port number stays 0 and the control stays
  // disconnected.
  tree.AddPnpPort("ttyS0", "PNP0501");  // a mainboard port is no instrument
  InitVnaLink();
  ASSERT_TRUE(MainTransport && MainVNACommand && MainVNAControl);
  EXPECT_EQ(MainVNAControl->VNACommand(), MainVNACommand);
  EXPECT_TRUE(MainVNAControl->AutoLoad());
  EXPECT_EQ(ProgramVnaCommand(), MainVNACommand);
  EXPECT_EQ(VNADevices.Count(), 0);
  EXPECT_EQ(GetComportNumber(), 0);
  EXPECT_EQ(ScanVnaDevices(""), 0);
  EXPECT_FALSE(MainTransport->Connected());
  EXPECT_EQ(MainVNAControl->SystemStatus(), 0);
}

TEST_F(VnaCom, TwoInstrumentsAreFoundInOrderAndChosenByTheirExactSerial) {
  tree.AddUsbPort("ttyACM4", {"ffff", "0021", "0102", "ZA-100", "Dovex", "Zarit"});
  tree.AddUsbPort("ttyACM6", {"ffff", "5101", "0210", "ZB-200", "Dovex", "Zarit 3"});
  InitVnaLink();
  // The port number is the node's number plus one, so ttyACM4 becomes 5 and ttyACM6 becomes 7.
  EXPECT_EQ(GetComportNumber(), 5) << "the first found becomes the transport's port";
  EXPECT_EQ(MainTransport->DevicePath(), (tree.Dev() / "ttyACM4").string()) << "the node beside the number";
  const struct {
    const char* serial;
    int16_t port;
  } cases[] = {{"", 5}, {"ZA-100", 5}, {"ZB-200", 7}, {"zb-200", 0}, {"ZB-20", 0}, {"none", 0}};
  // An empty serial picks the first instrument. Other serials must match exactly, including case,
  // or the result is 0.
  for (const auto& c : cases) {
    EXPECT_EQ(ScanVnaDevices(c.serial), c.port) << c.serial;
    ASSERT_EQ(VNADevices.Count(), 2) << "the list holds both whatever the serial";
  }
  const clsVNASystem& second = *VNADevices.Item(2);
  EXPECT_EQ(second.Vendor, "Dovex");
  EXPECT_EQ(second.Product, "Tenuf") << "the family of product id 5101";
  EXPECT_EQ(second.Serial, "ZB-200");
  // The revision "0210" reads as the whole number 210.
  EXPECT_EQ(second.HardwareVersion, 210);
  EXPECT_EQ(second.ComportNumber, 7);
  EXPECT_EQ(VnaDevicePath(7), (tree.Dev() / "ttyACM6").string());

  SetComportNumber(7);
  EXPECT_EQ(GetComportNumber(), 7);
  EXPECT_EQ(MainTransport->DevicePath(), (tree.Dev() / "ttyACM6").string());
  SetComportNumber(12);  // a port the scan did not see opens the node of its number
  EXPECT_EQ(MainTransport->DevicePath(), "");
  // 70000 does not fit the 16-bit port number, so reading it throws Overflow.
  MainTransport->SetComportNumber(70000);
  EXPECT_THROW(GetComportNumber(), Error);
  try {
    GetComportNumber();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, RtErr::Overflow);
  }
}

// Product 0031 is listed only in debug mode, vendor 1234 never is, and "01A2" is not a whole
// number, so it reads as 0.
TEST_F(VnaCom, TheDebugInstrumentIsFoundOnlyInDebugModeAndABadRevisionReadsZero) {
  tree.AddUsbPort("ttyACM2", {"ffff", "0031", "01A2", "M-1", "Dovex", "Quv"});
  tree.AddUsbPort("ttyACM0", {"ffff", "0021", "01A2", "Z-1", "Dovex", "Zarit"});
  tree.AddUsbPort("ttyACM1", {"1234", "0021", "0100", "X-1", "Other", "Modem"});
  InitVnaLink();
  ASSERT_EQ(VNADevices.Count(), 1);
  EXPECT_EQ(VNADevices.Item(1)->Serial, "Z-1");
  EXPECT_EQ(VNADevices.Item(1)->HardwareVersion, 0) << "a revision that is no whole number";
  AppOptions->DebugMode = true;
  EXPECT_EQ(ScanVnaDevices("M-1"), 3);
  ASSERT_EQ(VNADevices.Count(), 2);
  EXPECT_EQ(VNADevices.Item(1)->Serial, "Z-1") << "grouped by product id in the list's order";
  EXPECT_EQ(VNADevices.Item(2)->Serial, "M-1");
}

TEST_F(VnaCom, TheSweepWrappersReachTheCommandLayerOnceThereIsOne) {
  VnaSuspendSweep();  // before the link: nothing
  VnaHaltSweep();
  VnaResumeSweep();
  // Before InitVnaLink the wrappers do nothing, and SetComportNumber leaves the number at 0.
  SetComportNumber(3);
  EXPECT_EQ(GetComportNumber(), 0);
  InitVnaLink();
  std::vector<int32_t> states;
  auto sub = MainVNACommand->Suspend.Subscribe([&](int32_t s) { states.push_back(s); });
  VnaSuspendSweep();
  VnaHaltSweep();
  VnaResumeSweep();
  // Suspend, halt and resume reach the command layer as states 1, 2 and 0.
  EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 0}));
}

}  // namespace
