/*
 * Checks the choice of instrument serial port against a fake sysfs tree that holds three USB
 * serial devices: two of product 0021 and one of 0031. The test covers the product lists with and
 * without debug mode, the entries listed with their port names, the preselection of the port the
 * list was opened with, and which choices change the caller's port number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/modVnaPorts.h"
#include "link/ComportChoice.h"
#include "platform/Error.h"
#include "platform/PortEnumerator.h"
#include "tests/link/FakeSysfs.h"

namespace {

class Comports : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.AddUsbPort("ttyACM4", {"ffff", "0021", "0100", "Z5", "", ""});
    tree.AddUsbPort("ttyACM2", {"ffff", "0021", "0100", "Z3", "", ""});
    tree.AddUsbPort("ttyACM6", {"ffff", "0031", "0100", "M7", "", ""});
  }
  FakeSysfs tree;
  // The port enumeration reads the fake tree for as long as the fixture lives.
  ScopedDeviceRoots roots{tree.Roots()};
};

TEST_F(Comports, ListsTheInstrumentsAndReturnsTheOneChosen) {
  EXPECT_EQ(VnaProductIds(false), (std::vector<std::string>{"0021", "5101", "5100"}));
  EXPECT_EQ(VnaProductIds(true), (std::vector<std::string>{"0021", "5101", "5100", "0031"}));

  ComportChoice choice;
  choice.Fill(modVnaPorts::ListVnaPorts(VnaProductIds(false)), 7);
  // ttyACM2 lists as COM3 and comes before ttyACM4, even though ttyACM4 was added first.
  EXPECT_EQ(choice.Entries(), (std::vector<std::string>{"COM3: Dovex - Zarit - Z3", "COM5: Dovex - Zarit - Z5"}));
  // Port 7 matches no entry, so nothing is preselected.
  EXPECT_EQ(choice.Preselected(), -1) << "nothing on the port opened with";
  int32_t port = 7;
  // A cancelled choice, or an index outside 0..1, returns false and leaves port at 7.
  EXPECT_FALSE(choice.Choose(false, 1, port));
  EXPECT_FALSE(choice.Choose(true, -1, port));
  EXPECT_FALSE(choice.Choose(true, 2, port));
  EXPECT_EQ(port, 7);
  EXPECT_TRUE(choice.Choose(true, 1, port));
  EXPECT_EQ(port, 5);

  // In debug mode the second family is listed behind the first.
  choice.Fill(modVnaPorts::ListVnaPorts(VnaProductIds(true)), 5);
  ASSERT_EQ(choice.Entries().size(), 3u);
  EXPECT_EQ(choice.Entries()[2], "COM7: Dovex - Mobek - M7");
  EXPECT_EQ(choice.Preselected(), 1);
  EXPECT_EQ(choice.OpenedWith(), 5);

  // Nothing attached: nothing listed, nothing returned.
  choice.Fill(nullptr, 3);
  EXPECT_TRUE(choice.Entries().empty());
  EXPECT_FALSE(choice.Choose(true, 0, port));
  // A port number of 70000 is rejected with Error even when nothing is listed.
  EXPECT_THROW(choice.Fill(nullptr, 70000), Error);
}

}  // namespace
