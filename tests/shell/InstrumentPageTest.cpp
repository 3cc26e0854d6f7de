/*
 * Tests the instrument page of the options dialog against a simulated VNA reached through the link
 * stack fixture. SetUp points the ini file into a temporary directory, connects, and pumps until
 * the control reports status 4. Run arms a handler for the modal dialog before calling GetOptions,
 * so each test's lambda runs while the dialog is shown and must close it with Cancel. The
 * fixture's command record and message box hooks let the tests check what was sent to the
 * simulated instrument and what the user was told.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QPushButton>
#include <QTreeWidget>

#include "control/clsVNAControl.h"
#include "control/modVNACom.h"
#include "foundation/modListView.h"
#include "foundation/modMain.h"
#include "foundation/ui/QtListView.h"
#include "shell/ui/frmOptions.h"
#include "tests/control/LinkStackFixture.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Reads columns 0 and 1 of every top-level row as name/value pairs, in list order.
Rows RowsOf(const QTreeWidget* list) {
  Rows r;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    r.emplace_back(list->topLevelItem(i)->text(0).toStdString(), list->topLevelItem(i)->text(1).toStdString());
  return r;
}

// The options dialog over the program's link stack, connected to the simulated instrument and
// loaded to Idle by the connection state machine.
class InstrumentPage : public LinkStackFixture {
 protected:
  InstrumentPage() { KeepControl = true; }
  void SetUp() override {
    QtTestApp();
    // The ini file is swapped before the fixture's SetUp and restored only after its TearDown, so
    // the whole link stack sees the temporary file.
    savedIni = IniFileName;
    IniFileName = ini.File("Torvan.ini");
    LinkStackFixture::SetUp();
    MainVNAControl->Connect();
    // The wait for status 4 gives up after 30000, failing SetUp if the connection never settles.
    ASSERT_TRUE(Pump([&] { return MainVNAControl->SystemStatus() == 4; }, 30000));
    hooks.boxes.clear();  // the firmware upgrade advice of the simulator's old firmware
  }
  void TearDown() override {
    LinkStackFixture::TearDown();
    IniFileName = savedIni;
  }
  // Runs fn on the shown dialog (the link is pumped inside it as needed), then GetOptions' result.
  bool Run(frmOptions& form, std::function<void(frmOptions*)> fn) {
    // Must be armed before GetOptions, which does not return until the dialog is closed from
    // inside fn.
    WhenModal<frmOptions>(std::move(fn));
    return form.GetOptions(*AppOptions);
  }
  // Looks through every command the simulated VNA has received, in any order.
  bool Received(uint16_t command) const {
    const auto& r = commands.Vna.received;
    return std::any_of(r.begin(), r.end(), [&](const simrecords::Header& h) { return h.command == command; });
  }

  TempDir ini;
  std::string savedIni;
};

// The rows, caption and button states are captured while the dialog is open, and then it is
// cancelled.
TEST_F(InstrumentPage, TheRowsAreTheInstrumentsRecords) {
  frmOptions form;
  Rows rows;
  std::string caption, buttons;
  Run(form, [&](frmOptions* f) {
    rows = RowsOf(f->lvwVNAInfo);
    caption = f->fraVNA->title().toStdString();
    buttons = std::string(f->cmdVNAHardwareTest->isEnabled() ? "1" : "0") + (f->cmdCopyVNAInfo->isEnabled() ? "1" : "0");
    f->cmdCancel->click();
  });
  // The simulator's records: hardware 2, type 33, firmware 1.1.12 (minimum host 1.0), CPLD 1.2.261,
  // ports 1 and 2, bias A fitted, processor serial A1 B2 C3 D4.
  const Rows expected = {
      {"Vendor", "Dovex"},
      {"Product", "Zarit"},
      {"Device type", "VNA"},
      {"Serial number", "SIM-0001"},
      {"Hardware version", "2"},
      {"Firmware version", "1.01.012"},
      {"CPLD version", "1.02.261"},
      {"Min host version", "1.00"},
      {"Ports", "1 2 x"},
      {"Bias option", "Installed"},
      {"Device ID", "000000A1-000000B2-000000C3-000000D4"},
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(caption, "VNA Info");
  // "11" means the hardware test and copy buttons are both enabled.
  EXPECT_EQ(buttons, "11");
}

TEST_F(InstrumentPage, TestVNASendsTheSelfTestAndTheAnswerRestartsTheInstrument) {
  frmOptions form;
  std::vector<std::string> seen;
  std::vector<simrecords::Header> sent;
  Run(form, [&](frmOptions* f) {
    const size_t before = commands.Vna.received.size();
    f->cmdVNAHardwareTest->click();
    seen.push_back(Pump([&] { return Received(0x13); }) ? "rebooted" : "no reboot");
    // Slicing from before keeps only the commands sent after the test button was clicked.
    sent.assign(commands.Vna.received.begin() + static_cast<std::ptrdiff_t>(before), commands.Vna.received.end());
    // The instrument restarts: the link goes and the page says so.
    seen.push_back(Pump([&] { return !command->Connected(); }) ? "disconnected" : "connected");
    QApplication::processEvents();
    const Rows rows = RowsOf(f->lvwVNAInfo);
    // Once the link drops, the list collapses to one row saying the VNA is not connected.
    seen.push_back(rows.size() == 1 ? rows[0].first + "/" + rows[0].second : "rows " + std::to_string(rows.size()));
    seen.push_back(std::string(f->cmdVNAHardwareTest->isEnabled() ? "1" : "0") +
                   (f->cmdCopyVNAInfo->isEnabled() ? "1" : "0"));
    f->cmdCancel->click();
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"rebooted", "disconnected", "VNA/Not connected", "00"}));
  ASSERT_GE(sent.size(), 2u);
  const auto test = std::find_if(sent.begin(), sent.end(), [](const auto& h) { return h.command == 0x11; });
  ASSERT_NE(test, sent.end());
  // The self-test command 0x11 goes out with action 3, param1 1 and no payload.
  EXPECT_EQ(std::vector<uint32_t>({test->action, test->channel, test->param1, test->param2, test->length}),
            (std::vector<uint32_t>{3, 0, 1, 0, 0}));
  const auto reboot = std::find_if(sent.begin(), sent.end(), [](const auto& h) { return h.command == 0x13; });
  ASSERT_NE(reboot, sent.end());
  // The reboot comes after the self-test in send order.
  EXPECT_GT(reboot, test);
  EXPECT_EQ(std::vector<uint32_t>({reboot->action, reboot->channel, reboot->param1}), (std::vector<uint32_t>{2, 0, 0}));
  // Exactly one message box: the result of the test, since SetUp cleared the earlier advice.
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_EQ(hooks.boxes[0].prompt, "VNA hardware passed");
  EXPECT_EQ(hooks.boxes[0].title, "VNA Hardware test");
}

// The reboot button must be visible, and its reboot command carries param1 0.
TEST_F(InstrumentPage, RebootInDebugModeRestartsTheInstrumentIntoItsApplication) {
  frmOptions form;
  bool shown = false;
  Run(form, [&](frmOptions* f) {
    shown = !f->cmdReboot->isHidden();
    f->cmdReboot->click();
    Pump([&] { return Received(0x13); });
    f->cmdCancel->click();
  });
  EXPECT_TRUE(shown);
  const auto& r = commands.Vna.received;
  const auto reboot = std::find_if(r.begin(), r.end(), [](const auto& h) { return h.command == 0x13; });
  ASSERT_NE(reboot, r.end());
  EXPECT_EQ(reboot->param1, 0u);
}

TEST_F(InstrumentPage, ConnectionKeepsTheLinkForTheSamePortAndDropsItForAnother) {
  // The current port is read before the dialog so the selector's offered value can be compared
  // with it.
  const int16_t port = GetComportNumber();
  frmOptions form;
  int32_t offered = -1;
  form.SelectComport = [&](int32_t& p) {
    offered = p;
    return true;
  };
  std::vector<std::string> seen;
  // The first click keeps the same port and the state stays 4; the second picks port 7, which
  // drops the link to status 0.
  Run(form, [&](frmOptions* f) {
    f->cmdShowConnection->click();
    seen.push_back(std::to_string(MainVNAControl->SystemStatus()) + " " + std::to_string(GetComportNumber()));
    f->SelectComport = [](int32_t& p) {
      p = 7;
      return true;
    };
    f->cmdShowConnection->click();
    seen.push_back(std::to_string(MainVNAControl->SystemStatus()) + " " + std::to_string(GetComportNumber()));
    f->cmdCancel->click();
  });
  EXPECT_EQ(offered, port);
  EXPECT_EQ(seen, (std::vector<std::string>{"4 " + std::to_string(port), "0 7"}));
  // A cancelled dialog changes nothing.
  frmOptions again;
  // Returning false cancels, so the 3 written into p is ignored and the port stays 7 from the
  // previous run.
  again.SelectComport = [](int32_t& p) {
    p = 3;
    return false;
  };
  Run(again, [](frmOptions* f) {
    f->cmdShowConnection->click();
    f->cmdCancel->click();
  });
  EXPECT_EQ(GetComportNumber(), 7);
}

TEST_F(InstrumentPage, CopyInfoPutsTheListsTextOnTheClipboard) {
  // The clipboard is preset so that a copy that did nothing would show up as "old".
  QApplication::clipboard()->setText("old");
  frmOptions form;
  std::string expected;
  Run(form, [&](frmOptions* f) {
    QtListView list(f->lvwVNAInfo);
    // The expected text is built from the same list while the dialog is open, before the copy
    // button is clicked.
    expected = ListViewToText(list, false);
    f->cmdCopyVNAInfo->click();
    f->cmdCancel->click();
  });
  const std::string text = QApplication::clipboard()->text().toStdString();
  EXPECT_EQ(text, expected);
  // The text starts with the "Item" header, the serial number's value sits on the same CRLF-ended
  // line as its name, and the last line ends with CRLF too.
  EXPECT_EQ(text.rfind("Item", 0), 0u);
  EXPECT_NE(text.find("Serial number"), std::string::npos);
  const size_t serial = text.find("Serial number");
  ASSERT_NE(serial, std::string::npos);
  EXPECT_LT(text.find("SIM-0001", serial), text.find("\r\n", serial));
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

}  // namespace
