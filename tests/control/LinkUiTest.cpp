/*
 * Drives the port-choice dialog and the idle-sampling control the way a user would, against a fake
 * sysfs tree and a fake channel, and checks what each lists, returns, stores and sends. The dialog
 * tests share a fixture that points the settings file into a temporary folder and restores the old
 * name afterwards, so ini reads and writes touch only that folder. Each WhenModal is set up before
 * the SelectComport call whose modal dialog it acts on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "control/modVnaPorts.h"
#include "foundation/modMain.h"
#include "foundation/modSettings.h"
#include "instrument/clsVNACommand.h"
#include "instrument/ui/uctIdleSampling.h"
#include "link/ui/frmCom.h"
#include "platform/PortEnumerator.h"
#include "tests/instrument/FakeChannel.h"
#include "tests/link/FakeSysfs.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedOptions.h"
#include "tests/support/TempDir.h"
#include "tools/simrecords/SimRecords.h"

namespace {

using Bytes = std::vector<uint8_t>;

class PortDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    QtTestApp();
    savedIni = IniFileName;
    IniFileName = dir.File("Torvan.ini");
    // Two ports carry product 0021 and one carries 0031; outside debug mode only the first two are
    // listed, as the first test shows.
    tree.AddUsbPort("ttyACM2", {"ffff", "0021", "0100", "Z3", "", ""});
    tree.AddUsbPort("ttyACM4", {"ffff", "0021", "0100", "Z5", "", ""});
    tree.AddUsbPort("ttyACM6", {"ffff", "0031", "0100", "M7", "", ""});
  }
  void TearDown() override { IniFileName = savedIni; }

  // Wraps the program's VNA port listing; tests that need an empty or failing list pass their own
  // lambda instead.
  static frmCom::PortLister Lister() {
    return [](const std::vector<std::string>& ids) { return modVnaPorts::ListVnaPorts(ids); };
  }

  TempDir dir;
  std::string savedIni;
  FakeHooks hooks;
  ScopedOptions options{false};
  FakeSysfs tree;
  ScopedDeviceRoots roots{tree.Roots()};
};

TEST_F(PortDialog, ChoosesAnInstrumentAndRemembersThePortItOpenedWith) {
  frmCom dialog(Lister());
  QStringList entries;
  int preselected = 99;
  WhenModal<frmCom>([&](frmCom* f) {
    for (int i = 0; i < f->cmbComport->count(); ++i) entries << f->cmbComport->itemText(i);
    preselected = f->cmbComport->currentIndex();
    f->cmbComport->setCurrentIndex(1);
    f->cmdOk->click();
  });
  // Port 7 matches no listed entry, so nothing comes preselected (index -1); picking index 1
  // returns COM5's number 5, while the ini still holds the 7 the dialog opened with.
  int32_t port = 7;
  EXPECT_TRUE(dialog.SelectComport(port));
  EXPECT_EQ(port, 5);
  EXPECT_EQ(entries, (QStringList{"COM3: Dovex - Zarit - Z3", "COM5: Dovex - Zarit - Z5"}));
  EXPECT_EQ(preselected, -1);
  EXPECT_EQ(GetIniSetting(kAppTitle, "Comport", "PortNumber"), "7");
  EXPECT_FALSE(dialog.Loaded());
  EXPECT_EQ(dialog.windowTitle(), "Comport");

  // The close box is Cancel; the port stays.
  WhenModal<frmCom>([&](frmCom* f) { f->close(); });
  EXPECT_FALSE(dialog.SelectComport(port));
  EXPECT_EQ(port, 5);

  // The instrument in use comes preselected; in debug mode the second family is listed too.
  options->DebugMode = true;
  // Port now holds 5, which is COM5 at index 1, so that entry is preselected; debug mode adds the
  // 0031 device as a third entry.
  WhenModal<frmCom>([&](frmCom* f) {
    preselected = f->cmbComport->currentIndex();
    entries.clear();
    for (int i = 0; i < f->cmbComport->count(); ++i) entries << f->cmbComport->itemText(i);
    f->cmdOk->click();
  });
  EXPECT_TRUE(dialog.SelectComport(port));
  EXPECT_EQ(preselected, 1);
  EXPECT_EQ(entries.size(), 3);
  EXPECT_EQ(port, 5);
}

TEST_F(PortDialog, NothingAttachedNothingChosen) {
  frmCom dialog([](const std::vector<std::string>&) { return std::make_shared<clsDeviceEnumeration>(); });
  WhenModal<frmCom>([&](frmCom* f) {
    EXPECT_EQ(f->cmbComport->count(), 0);
    f->cmdOk->click();
  });
  int32_t port = 3;
  // The port is an in-out value that keeps its 3 when nothing is chosen.
  EXPECT_FALSE(dialog.SelectComport(port));
  EXPECT_EQ(port, 3);
  // A device list that cannot be read is reported; the dialog then gives nothing.
  frmCom broken([](const std::vector<std::string>&) -> std::shared_ptr<clsDeviceEnumeration> {
    throw Error::Object(0, "clsDeviceEnumeration.EnumDevices", "Invalid Handle");
  });
  // The lister's Error is caught inside SelectComport and shown as one message box carrying its
  // description; the dialog never reaches its loaded state.
  EXPECT_FALSE(broken.SelectComport(port));
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_NE(hooks.boxes[0].prompt.find("Invalid Handle"), std::string::npos);
  EXPECT_FALSE(broken.Loaded());
}

// The command object sits on a fake channel whose connected flag and sent list stand for the link,
// and the control reads its boxes from that object.
TEST(IdleSamplingControl, SendsAsTheBoxesSayAndShowsTheSamples) {
  QtTestApp();
  FakeHooks hooks;
  auto channel = std::make_shared<FakeChannel>();
  auto command = std::make_shared<clsVNACommand>();
  command->InitChannel(channel);
  uctIdleSampling view;
  view.ReadProperties(command);
  EXPECT_EQ(view.txtInterval->text(), "500");
  EXPECT_TRUE(view.lblCH1->text().isEmpty());

  // Disconnected: a click sends nothing and "Sampling on" ends unticked.
  channel->connected = false;
  // The temperature tick stays and is used by the next start, while the sampling tick is undone
  // because nothing went out.
  view.chkTemp->click();
  view.chkIdleSampling->click();
  EXPECT_FALSE(view.chkIdleSampling->isChecked());
  EXPECT_TRUE(view.chkTemp->isChecked());
  EXPECT_TRUE(channel->sent.empty());

  channel->connected = true;
  view.txtInterval->setText("250");
  view.chkChannel1->click();
  view.chkIdleSampling->click();
  // Turning sampling on sends a stop (action 0x1000) before the start (action 0x800), both with
  // the typed interval 250 as param1 and the channel word 0x101 from the ticked channel 1 and
  // temperature boxes.
  ASSERT_EQ(channel->sent.size(), 2u);
  auto stop = simrecords::DecodeMessage(channel->sent[0])->header;
  auto start = simrecords::DecodeMessage(channel->sent[1])->header;
  EXPECT_EQ(std::make_tuple(stop.command, stop.action, stop.channel, stop.param1),
            std::make_tuple(uint16_t{0x121}, uint16_t{0x1000}, uint16_t{0x101}, 250u));
  EXPECT_EQ(std::make_tuple(start.action, start.channel, start.param1),
            std::make_tuple(uint16_t{0x800}, uint16_t{0x101}, 250u));

  // A sample fills the labels of its own mask, whatever the boxes say.
  simrecords::IdleSample s;
  // Only channel 1 (0x1) and bias (0x400) are in the mask, so the temperature and
  // channel-difference labels stay empty although the temperature box is ticked.
  s.mask = 0x1 | 0x400;
  s.ch1 = {21474836, 0};  // a tenth of the full scale: -20 dB
  s.bias = {5000, 20000};
  channel->Deliver(simrecords::EncodeReply(0x121, 0x800, 0x401, 0, 0, simrecords::EncodeIdlePayload(s)));
  EXPECT_EQ(view.lblCH1->text(), "-20.0/0");
  EXPECT_EQ(view.lblBias->text(), "5000/20000");
  EXPECT_TRUE(view.lblTemp->text().isEmpty());
  EXPECT_TRUE(view.lblChannelDiff->text().isEmpty());

  // The link drops: "Sampling on" goes off without a word to the instrument.
  channel->connected = false;
  // Signalling the drop through the channel unticks the box without sending, so the sent count
  // stays at the two earlier packets.
  channel->Connect(0);
  EXPECT_FALSE(view.chkIdleSampling->isChecked());
  EXPECT_EQ(channel->sent.size(), 2u);
  EXPECT_TRUE(hooks.boxes.empty());

  // Loaded by its container, the control takes the program's command object.
  SetProgramVnaCommand(command);
  uctIdleSampling hosted;
  hosted.ReadProperties();
  EXPECT_EQ(hosted.Command(), command);
  // The program-wide command object is cleared again so later tests start without it.
  SetProgramVnaCommand(nullptr);
}

}  // namespace
