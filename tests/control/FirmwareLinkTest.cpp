/*
 * Runs clsFirmwareManager against the simulated instrument of LinkStackFixture. Open connects and
 * loads the manager; each test then clicks its buttons and pumps the fake event loop until the
 * manager is idle. Answers to input and message boxes are queued in hooks beforehand, and the
 * shown prompts are checked afterwards in hooks.boxes. The tests cover listing, saving, viewing
 * and deleting remote files, sending files and firmware with the single reboot that follows, the
 * device-type question, timeouts, a dropped link and writing the serial number in the bootloader.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control/clsFirmwareManager.h"
#include "calibration/clsVNACalData.h"
#include "link/clsFileProtocolAscii.h"
#include "tests/control/LinkStackFixture.h"
#include "tests/support/TempDir.h"

namespace {

// Records every ShowViewer call in order, so the tests can check which files were shown and with
// what text.
class Viewer : public clsFirmwareManager::IView {
 public:
  void ShowViewer(const std::string& name, const std::string& text) override { shown.push_back({name, text}); }
  std::vector<std::pair<std::string, std::string>> shown;
};

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The file manager over the simulated instrument: both channels, the fake clock.
class FirmwareLink : public LinkStackFixture {
 protected:
  // Load needs the command and transport layers that ConnectAndLoad sets up, and the tests wait
  // for FileSysReady before issuing any file command.
  void Open() {
    ASSERT_TRUE(ConnectAndLoad());
    fm.Load(command, transport, &view);
    ASSERT_TRUE(Pump([&] { return fm.FileSysReady(); }));
  }
  void TearDown() override {
    fm.Unload();
    LinkStackFixture::TearDown();
  }
  // Idle means that no remote operation runs and that both the fetch queue and the send queue are
  // empty.
  bool Idle() {
    return Pump([&] { return fm.RemoteOperationState() == 0 && fm.FilesTodo() == 0 && fm.SendFilesTodo() == 0; });
  }
  void Dir() {
    fm.cmdRemoteDir_Click();
    // The listing counts as finished once the operation state is back to 0 and the statistics text
    // has been filled.
    ASSERT_TRUE(Pump([&] { return fm.RemoteOperationState() == 0 && !fm.FileStats.empty(); }));
  }
  // Returns the index of the remote row with that key, or -1 when no row has it.
  int Row(const std::string& key) {
    for (size_t i = 0; i < fm.RemoteRows().size(); ++i)
      if (fm.RemoteRows()[i].Key == key) return static_cast<int>(i);
    return -1;
  }
  // Unticks every row first, so only the given keys stay checked. An absent key makes at() throw
  // std::out_of_range, because -1 turns into the largest size_t.
  void Tick(const std::vector<std::string>& keys) {
    for (auto& r : fm.RemoteRows()) r.Checked = false;
    for (const auto& k : keys) fm.RemoteRows().at(Row(k)).Checked = true;
  }
  // Counts the commands the simulated instrument received with code 0x13 and param1 equal to mode.
  // The tests read mode 0 after a firmware send and mode 1 after the bootloader reboot button.
  int Reboots(uint32_t mode) const {
    int n = 0;
    for (const auto& h : commands.Vna.received)
      if (h.command == 0x13 && h.param1 == mode) ++n;
    return n;
  }
  // Builds an 80-byte header with the image type in byte 49 and the device type in bytes 68-69,
  // high byte first, followed by imageBytes of varying filler. Device 33 matches the simulated
  // instrument, and the device-type test uses 49 to trigger the question.
  std::string Image(uint16_t type, uint16_t device, size_t imageBytes) {
    std::string b(80, '\0');
    b[48] = 0;
    b[49] = static_cast<char>(type);
    b[68] = static_cast<char>(device >> 8);
    b[69] = static_cast<char>(device & 0xFF);
    for (size_t i = 0; i < imageBytes; ++i) b += static_cast<char>(i * 7 + 1);
    return b;
  }

  TempDir dir;
  Viewer view;
  clsFirmwareManager fm;
};

TEST_F(FirmwareLink, DirListsTheStoreWithItsStatistics) {
  store.Files.clear();
  store.Put("A.TXT", SimPattern(1000, 1));
  store.Put("B.CAL", SimPattern(2000, 2));
  store.Put("C.VFW", SimPattern(1500, 3));
  // Capacity is the used bytes plus the free space the statistics should report: 1000 + 2000 +
  // 1500 = 4500 used leaves 100,000 free.
  store.Capacity = 4500 + 100000;
  Open();
  Dir();
  ASSERT_EQ(fm.RemoteRows().size(), 3u);
  const auto& b = fm.RemoteRows()[Row("B.CAL")];
  EXPECT_EQ(b.Base, "B");
  EXPECT_EQ(b.Ext, "CAL");
  EXPECT_EQ(b.Bytes, "2,000");
  EXPECT_EQ(b.Date, "2024/03/15");
  EXPECT_EQ(b.Time, "12:30:42");
  // Icons follow the extension: CAL shows Properties, VFW shows Image and anything else shows
  // DOCUMENT.
  EXPECT_EQ(b.Icon, "Properties");
  EXPECT_EQ(fm.RemoteRows()[Row("C.VFW")].Icon, "Image");
  EXPECT_EQ(fm.RemoteRows()[Row("A.TXT")].Icon, "DOCUMENT");
  EXPECT_EQ(fm.FileStats, "3 Files; 4,500 Bytes\r\n100,000 bytes free");
  // The busy cursor that is on during a request is cleared when the listing completes.
  EXPECT_FALSE(hooks.busyCursor);
}

TEST_F(FirmwareLink, SaveWritesTickedFilesIntoTheFolderOnly) {
  store.Files.clear();
  store.Put("A.TXT", SimPattern(1000, 1));
  store.Put("BIG.CAL", SimPattern(70000, 2));
  store.Put("SKIP.TXT", SimPattern(10, 3));
  Open();
  Dir();
  // The stale local BIG.CAL must be replaced by the instrument's 70,000 bytes, not kept.
  dir.Write("BIG.CAL", "old content");
  Tick({"A.TXT", "BIG.CAL"});

  hooks.inputs.push_back("");  // an empty answer saves nothing
  fm.cmdReadFromRemote_Click();
  EXPECT_EQ(fm.RemoteOperationState(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.File("A.TXT")));

  hooks.inputs.push_back(dir.Path());
  fm.cmdReadFromRemote_Click();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Bytes(TempDir::Read(dir.File("A.TXT"))), SimPattern(1000, 1));
  EXPECT_EQ(Bytes(TempDir::Read(dir.File("BIG.CAL"))), SimPattern(70000, 2));
  EXPECT_FALSE(std::filesystem::exists(dir.File("SKIP.TXT")));
  // The folder answer becomes SavePath, and each saved row is marked with colour 255 and has its
  // tick cleared.
  EXPECT_EQ(fm.SavePath, dir.Path());
  EXPECT_EQ(fm.RemoteRows()[Row("A.TXT")].Colour, 255);
  EXPECT_FALSE(fm.RemoteRows()[Row("A.TXT")].Checked);
  EXPECT_TRUE(hooks.boxes.empty()) << hooks.boxes[0].prompt;
}

TEST_F(FirmwareLink, ListedNamesWithFolderPartsAreNeverWrittenOutsideTheFolder) {
  Open();
  const std::string inner = dir.Path() + "/save";
  std::filesystem::create_directory(inner);
  // A listing the instrument could send: the rows as they would arrive.
  clsFileProtocolAscii* p = fm.Protocol();
  // The fields after the name are the listing values; 4A21 and 6000 are the FAT date and time that
  // decode to 2017/01/01 12:00:00.
  p->FileFound.Raise("../x", "10", "4A21", "6000", "20");
  p->FileFound.Raise("a/b", "10", "4A21", "6000", "20");
  p->FileFound.Raise("..", "10", "4A21", "6000", "20");
  for (auto& r : fm.RemoteRows()) r.Checked = true;
  hooks.inputs.push_back(inner);
  fm.cmdReadFromRemote_Click();
  ASSERT_TRUE(Idle());
  // Neither the parent folder nor the chosen one receives anything. Each unsafe name produces one
  // message box quoting it, and its tick stays set because nothing was saved.
  EXPECT_FALSE(std::filesystem::exists(dir.File("x")));
  EXPECT_TRUE(std::filesystem::is_empty(inner));
  ASSERT_EQ(hooks.boxes.size(), 3u);
  EXPECT_NE(hooks.boxes[0].prompt.find("\"../x\""), std::string::npos) << hooks.boxes[0].prompt;
  EXPECT_NE(hooks.boxes[1].prompt.find("\"a/b\""), std::string::npos);
  for (const auto& r : fm.RemoteRows()) EXPECT_TRUE(r.Checked) << r.Key;
}

TEST_F(FirmwareLink, ViewShowsTheCalibrationDumpAndDeleteAsks) {
  store.Files.clear();
  store.Put("NOTE.TXT", Bytes("hello instrument"));
  store.Put("EMPTY.TXT", {});
  Open();
  Dir();
  Tick({"NOTE.TXT", "EMPTY.TXT"});
  fm.cmdViewRemoteFile_Click();
  ASSERT_TRUE(Idle());
  ASSERT_EQ(view.shown.size(), 1u);  // the empty file is skipped
  EXPECT_EQ(view.shown[0].first, "NOTE.TXT");
  EXPECT_EQ(view.shown[0].second, "hello instrument");

  Tick({"NOTE.TXT"});
  // The first delete is declined, so NOTE.TXT must still be in the store; the second one confirms,
  // removes the file and marks its row.
  hooks.answers.push_back(MsgBox::ResultNo);
  fm.cmdDeleteFromRemote_Click();
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(store.Has("NOTE.TXT"));
  hooks.answers.push_back(MsgBox::ResultYes);
  fm.cmdDeleteFromRemote_Click();
  ASSERT_TRUE(Idle());
  EXPECT_FALSE(store.Has("NOTE.TXT"));
  EXPECT_EQ(fm.RemoteRows()[Row("NOTE.TXT")].Colour, 255);
  EXPECT_EQ(hooks.boxes.back().prompt, "Are you sure to delete?");
}

TEST_F(FirmwareLink, ViewOfACalibrationFileShowsItsDump) {
  store.Files.clear();
  store.AddCalibrationFiles(commands.Vna.measurement);
  Open();
  Dir();
  ASSERT_GE(Row("DETIQA.CAL"), 0);
  // The double-click handler takes a one-based row number, hence the +1.
  fm.lvwVNAFiles_DblClick(Row("DETIQA.CAL") + 1);
  ASSERT_TRUE(Idle());
  ASSERT_EQ(view.shown.size(), 1u);
  clsVNACalData expected;
  expected.PutData(store.Content("DETIQA.CAL"));
  // The viewer gets the text dump that clsVNACalData builds from the raw file, not the bytes
  // themselves.
  EXPECT_EQ(view.shown[0].second, expected.GetText());
  EXPECT_FALSE(view.shown[0].second.empty());
}

TEST_F(FirmwareLink, SendFilesStoresBothRowsAndFirmwareRebootsOnce) {
  store.Files.clear();
  Open();
  std::string app = dir.Write("app.vfw", Image(2, 33, 5000));
  std::string cal = dir.Write("PORT1.CAL", std::string(3000, 'k'));
  // The image is stored under its assigned instrument name VF001.VFW, and the calibration file
  // under its own name.
  fm.AddFiles({app, cal});
  fm.cmdSendFiles_Click();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(store.Content("VF001.VFW"), Bytes(TempDir::Read(app)));
  EXPECT_EQ(store.Content("PORT1.CAL"), Bytes(TempDir::Read(cal)));
  EXPECT_TRUE(fm.UploadRows()[0].Blue && fm.UploadRows()[1].Blue);
  // Sending files alone requests no reboot, even after a timer tick.
  fm.tmrTimeOut_Timer();
  EXPECT_EQ(Reboots(0), 0);

  fm.OverwriteRemote = true;
  // Sending as firmware leaves a pending reboot, which the next timer tick carries out with mode
  // 0; later ticks must not repeat it.
  fm.cmdSendFirmware_Click();
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(fm.RebootPending());
  fm.tmrTimeOut_Timer();
  ASSERT_TRUE(Pump([&] { return Reboots(0) == 1; }));
  fm.tmrTimeOut_Timer();
  EXPECT_EQ(Reboots(0), 1);
}

TEST_F(FirmwareLink, RefusedWriteAndEmptyTicksNeverReboot) {
  store.Files.clear();
  Open();
  std::string app = dir.Write("app.vfw", Image(2, 33, 100));
  fm.AddFiles({app});
  // An existing VF001.VFW with OverwriteRemote off makes the instrument refuse the write, and that
  // must clear both the reboot request and its pending state.
  store.Put("VF001.VFW", {1, 2, 3});
  fm.OverwriteRemote = false;  // the instrument refuses to replace its file
  fm.cmdSendFirmware_Click();
  ASSERT_TRUE(Pump([&] { return !hooks.boxes.empty(); }));
  ASSERT_TRUE(Idle());
  EXPECT_FALSE(fm.RebootAfterSend());
  EXPECT_FALSE(fm.RebootPending());
  fm.tmrTimeOut_Timer();

  // Nothing ticked: nothing is sent and no request lingers for a later run.
  fm.UploadRows()[0].Checked = false;
  fm.cmdSendFirmware_Click();
  EXPECT_FALSE(fm.RebootAfterSend());
  fm.UploadRows()[0].Checked = true;
  fm.OverwriteRemote = true;
  fm.cmdSendFiles_Click();
  ASSERT_TRUE(Idle());
  fm.tmrTimeOut_Timer();
  // Extra pumps give any leftover reboot request every chance to fire before the count is checked.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Pump([] { return true; }));
  EXPECT_EQ(Reboots(0), 0);

  // A local file gone at its turn stops the run with a report.
  std::filesystem::remove(app);
  size_t before = hooks.boxes.size();
  // The missing file is reported with one box at once, without pumping, and the send queue is
  // emptied rather than left waiting.
  fm.cmdSendFirmware_Click();
  EXPECT_EQ(hooks.boxes.size(), before + 1);
  EXPECT_FALSE(fm.RebootAfterSend() || fm.RebootPending());
  EXPECT_EQ(fm.SendFilesTodo(), 0);
}

TEST_F(FirmwareLink, AnotherDeviceTypeAsksFirst) {
  store.Files.clear();
  Open();
  fm.AddFiles({dir.Write("quv.vfw", Image(2, 49, 50))});
  hooks.answers.push_back(MsgBox::ResultNo);
  fm.cmdSendFiles_Click();
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_EQ(hooks.boxes[0].prompt,
            "The firmware file is for device type 49, the instrument is type 33. Send it anyway?");
  // DefaultButton2 makes No the default answer, so accepting the default does not send a
  // mismatched image.
  EXPECT_TRUE(hooks.boxes[0].buttons & MsgBox::DefaultButton2);
  ASSERT_TRUE(Idle());
  EXPECT_FALSE(store.Has("VF001.VFW"));
  hooks.answers.push_back(MsgBox::ResultYes);
  fm.cmdSendFiles_Click();
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(store.Has("VF001.VFW"));
}

TEST_F(FirmwareLink, ASilentStoreTimesOutAndTheNextCommandStarts) {
  store.Files.clear();
  Open();
  store.Silent = true;
  fm.cmdRemoteDir_Click();
  // A non-zero operation state and the busy cursor show that the request is still outstanding.
  EXPECT_EQ(fm.RemoteOperationState(), 2);
  EXPECT_TRUE(hooks.busyCursor);
  // The wait is bounded at 26 timer ticks and stops at the first box, so a missing timeout fails
  // the test instead of hanging it.
  for (int i = 0; i < 26 && hooks.boxes.empty(); ++i) fm.tmrTimeOut_Timer();
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_EQ(hooks.boxes[0].prompt.rfind("Timeout ", 0), 0u) << hooks.boxes[0].prompt;
  EXPECT_NE(hooks.boxes[0].prompt.find(" ms"), std::string::npos);
  EXPECT_EQ(hooks.boxes[0].buttons & MsgBox::Critical, MsgBox::Critical);
  EXPECT_EQ(fm.RemoteOperationState(), 0);
  EXPECT_FALSE(hooks.busyCursor);
  store.Silent = false;
  store.Put("ONE.TXT", SimPattern(10, 1));
  // After the timeout, the manager accepts the next command straight away.
  Dir();
  EXPECT_FALSE(fm.FileStats.empty());
}

TEST_F(FirmwareLink, ADroppedLinkClearsTheFileSystem) {
  Open();
  sim.Vanish();
  // Losing the instrument clears FileSysReady, after which a directory click starts nothing.
  ASSERT_TRUE(Pump([&] { return !fm.FileSysReady(); }));
  fm.cmdRemoteDir_Click();
  EXPECT_EQ(fm.RemoteOperationState(), 0);
}

class FirmwareBoot : public FirmwareLink {
 protected:
  void SetUp() override {
    // A major version with the top bit set makes the simulated instrument report its bootloader.
    // It is set before the base SetUp runs so that the fixture is built with it.
    commands.Vna.firmware.major = 0x80 | 2;
    FirmwareLink::SetUp();
  }
};

TEST_F(FirmwareBoot, SetSerialInTheBootloaderSendsTheText) {
  Open();
  EXPECT_EQ(fm.Info().Caption, "VNA Info (bootloader)");
  EXPECT_TRUE(fm.CurrentEnabling().SetSerial);
  // A 33-character serial is refused with a single box, and the instrument keeps its serial.
  hooks.inputs.push_back(std::string(33, 'A'));
  fm.cmdSetSerial_Click();
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_EQ(commands.Vna.serial, "SIM-0001");

  hooks.inputs.push_back("NEW-42");
  // Cancel at the confirmation leaves the serial alone; OK sends the text, which arrives through
  // the event loop.
  hooks.answers.push_back(MsgBox::ResultCancel);
  fm.cmdSetSerial_Click();
  EXPECT_EQ(hooks.boxes.back().prompt, "Are you sure to write Serial number:\r\n\r\nNEW-42");
  hooks.inputs.push_back("NEW-42");
  hooks.answers.push_back(MsgBox::ResultOK);
  fm.cmdSetSerial_Click();
  ASSERT_TRUE(Pump([&] { return commands.Vna.serial == "NEW-42"; }));

  // The bootloader reboot button is counted by Reboots(1).
  fm.cmdRebootBoot_Click();
  ASSERT_TRUE(Pump([&] { return Reboots(1) == 1; }));
}

}  // namespace
