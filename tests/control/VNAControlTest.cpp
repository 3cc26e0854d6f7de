/*
 * Drives clsVNAControl through ControlFixture's recorded channel and event loop, checking what the
 * control reports in the fixture's statuses, progress, requested, hooks and the loaded calibration
 * objects. Most tests follow the same path: the link comes up, an identity record arrives, a 500
 * ms timer starts, and twenty named files are read one at a time. Link drops, disconnects, version
 * checks, the bootloader, damaged files, unasked reads and the self-test are run against that
 * path. FullStore and LoadProgress build the files served and the progress sequence expected. The
 * PortCalWrite fixture decodes the sent messages to recover each written file.
 */
#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

#include "control/clsVNAControl.h"
#include "control/clsVNAPublic.h"
#include "control/modVNACom.h"
#include "foundation/clsOptions.h"
#include "instrument/clsVNACommand.h"
#include "link/clsTransport.h"
#include "platform/Error.h"
#include "tests/control/ControlFixture.h"
#include "tools/simrecords/SimCalFiles.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Progress = std::tuple<int32_t, int32_t, int32_t>;

// A small port-calibration grid: 11 points from 1 MHz to 11 MHz.
const simrecords::SimCalGrid kGrid{1e6, 11e6, 11};

// Builds a port calibration file over kGrid with all 11 points set to the same complex value;
// calType and parameter are passed through to the encoder unchanged.
Bytes PortFile(int32_t calType, int32_t parameter, std::complex<double> value) {
  return simrecords::EncodePortCalFile(calType, parameter, kGrid,
                                       std::vector<std::complex<double>>(kGrid.points, value));
}

// All 20 files of the load, each port file holding one constant reading.
std::map<std::string, Bytes> FullStore(int32_t power = -10000) {
  // Two detector tables plus 9 letters for each of 2 ports gives the 20 files of the load, keyed
  // by the names the instrument is asked for.
  std::map<std::string, Bytes> s;
  s["DETIQA.CAL"] = simrecords::NeutralDetectorTable();
  s["DETIQB.CAL"] = simrecords::NeutralDetectorTable();
  const struct {
    char letter;
    int32_t type;
  } letters[] = {{'A', 3}, {'B', 4}, {'C', 5}, {'D', 6}, {'E', 7}, {'F', 8}, {'G', 6}, {'H', 7}, {'I', 8}};
  for (int port : {1, 2})
    for (const auto& l : letters) {
      // The reading follows the type: 3 holds 1.0, 4 holds -1.0, 6 holds 0.9, and every other type
      // holds 0.01.
      const std::complex<double> v = l.type == 3 ? 1.0 : l.type == 4 ? -1.0 : l.type == 6 ? 0.9 : 0.01;
      // Types 3 to 5 carry the calibration power as their parameter and higher types carry 420,
      // which the load reports as the port delay. For example, PCALA1.CAL gets type 3 with power,
      // and PCALD2.CAL gets type 6 with 420.
      s[std::string("PCAL") + l.letter + std::to_string(port) + ".CAL"] = PortFile(l.type, l.type <= 5 ? power : 420, v);
    }
  return s;
}

// Expected progress of a full load, 41 tuples in all: the middle field climbs from 1 to 20 while
// the third stays 0, then the third climbs from 1 to 20 with the middle held at 20, and (0,0,0)
// closes the sequence.
std::vector<Progress> LoadProgress() {
  std::vector<Progress> p;
  for (int n = 1; n <= 20; ++n) p.emplace_back(0, n, 0);
  for (int k = 1; k <= 20; ++k) p.emplace_back(0, 20, k);
  p.emplace_back(0, 0, 0);
  return p;
}

// Adds nothing to ControlFixture; it only gives the tests their own name.
class Control : public ControlFixture {};

// ---- status ----

TEST_F(Control, StatusTextsAndTheStatusPropertyRaiseOnlyOnChange) {
  // Values 0 to 6 have texts; 7 and -1 fall outside and give an empty string.
  const std::pair<int32_t, const char*> texts[] = {{0, "Disconnected"}, {1, "Initializing"}, {2, "Loading"},
                                                   {3, "Load Finished"}, {4, "Idle"},         {5, "Calibrating"},
                                                   {6, "Measuring"},    {7, ""},             {-1, ""}};
  for (const auto& [value, text] : texts) EXPECT_EQ(clsVNAControl::SystemStatusText(value), text) << value;

  // The fixture starts at status 0, so setting 0 is no change and raises no event.
  control.SetSystemStatus(0);
  EXPECT_TRUE(statuses.empty());
  EXPECT_TRUE(hooks.debugLines.empty()) << "the same value writes nothing to the debug log";
  // Setting 5 twice raises one event, because only a change is reported and logged.
  control.SetSystemStatus(5);
  control.SetSystemStatus(5);
  EXPECT_EQ(statuses, std::vector<int32_t>{5});
  EXPECT_TRUE(Logged("SystemStatus: Calibrating"));
}

// ---- connecting ----

TEST_F(Control, ConnectAskingForALinkThatCannotBeMadeEndsAtZeroWithTheError) {
  // The command layer on a recorded channel has no transport to open.
  try {
    // The recorded channel has no transport, so Connect throws ObjectNotSet after raising status
    // 1. The status then falls back to 0.
    control.Connect();
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, RtErr::ObjectNotSet);
  }
  EXPECT_EQ(statuses, (std::vector<int32_t>{1, 0}));
  // Connected, Connect changes nothing.
  command.Connect(true);
  // With the link already up, a second Connect raises no status at all.
  statuses.clear();
  control.Connect();
  EXPECT_TRUE(statuses.empty());
}

// A device path that does not exist leaves the control at status 1 with one beep and no
// connection. Only Disconnect brings it back to 0.
TEST_F(Control, APortThatCannotBeOpenedStaysInitializingWithABeep) {
  auto transport = std::make_shared<clsTransport>(loop);
  transport->SetDevicePath("/nonexistent/ttyACM9");
  auto linked = std::make_shared<clsVNACommand>(loop);
  linked->InitTransport(transport);
  clsVNAControl c(loop);
  c.SetVNACommand(linked);
  std::vector<int32_t> seen;
  auto sub = c.SystemStatusEvent.Subscribe([&](int32_t s) { seen.push_back(s); });
  c.Connect();
  EXPECT_EQ(seen, std::vector<int32_t>{1});
  EXPECT_EQ(hooks.beeps, 1);
  EXPECT_FALSE(c.Connected());
  c.Disconnect();
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 0}));
  // Detaches the linked command before c and linked leave scope.
  c.SetVNACommand(nullptr);
}

// SetVNAConnected(true) waits on the loop for the idle status and throws the VNAPublic error once
// about 10 s have passed.
TEST_F(Control, ThePublicConnectWaitsTenSecondsForIdleAndThenReportsIt) {
  auto transport = std::make_shared<clsTransport>(loop);
  transport->SetDevicePath("/nonexistent/ttyACM9");
  auto linked = std::make_shared<clsVNACommand>(loop);
  linked->InitTransport(transport);
  auto c = std::make_shared<clsVNAControl>(loop);
  c->SetVNACommand(linked);
  // MainVNAControl is swapped for c only while pub is constructed, and restored right after, so
  // pub uses c while the global stays as it was.
  const auto saved = MainVNAControl;
  MainVNAControl = c;
  clsVNAPublic pub(nullptr, loop);
  MainVNAControl = saved;
  EXPECT_FALSE(pub.VNAConnected());
  const int64_t start = loop.NowMs();
  try {
    pub.SetVNAConnected(true);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, ObjectErrorBase);
    EXPECT_EQ(e.Source, "VNAPublic");
    EXPECT_EQ(e.Description, "Can not connect to VNA");
  }
  // Elapsed loop time must lie between 10000 and 10100 ms, which bounds the wait to ten seconds
  // plus under a tenth of a second.
  EXPECT_GT(loop.NowMs() - start, 10000);
  EXPECT_LT(loop.NowMs() - start, 10100);
  EXPECT_EQ(c->SystemStatus(), 1) << "the attempt goes on in the control";
  // A second call while initializing does nothing.
  pub.SetVNAConnected(true);
  // The status is still 1, so the repeated call returns at once and the clock does not pass 10100
  // ms.
  EXPECT_LT(loop.NowMs() - start, 10100);
  pub.SetVNAConnected(false);
  EXPECT_EQ(c->SystemStatus(), 0);
  c->SetVNACommand(nullptr);
}

// Follows one connection from link-up to idle. The link coming up moves the status to 2 and clears
// the debug log. An identity record with a firmware part arms the timer. When the timer fires,
// each file is requested only after the previous reply.
TEST_F(Control, LinkUpIdentifiesLoadsTwentyFilesInOrderAndEndsIdle) {
  store = FullStore();
  // A line that is already in the log shows whether the new connection clears it.
  hooks.debugLines.push_back("old line");
  command.Connect(true);
  EXPECT_EQ(std::count(hooks.debugLines.begin(), hooks.debugLines.end(), "old line"), 0)
      << "a new connection clears the debug log";
  EXPECT_EQ(statuses, std::vector<int32_t>{2});
  EXPECT_EQ(control.ProductInfo(), "Connecting");
  EXPECT_TRUE(control.Connected());
  // An identity without a firmware record sets the product text but leaves the timer unarmed.
  Identity(0, 0, 0);  // no firmware record yet: the product text only
  EXPECT_FALSE(control.ConnectTimerArmed());
  Identity(1, 10, 5);
  EXPECT_EQ(control.ProductInfo(), "Dovex-Zarit");
  EXPECT_EQ(products.back(), "Dovex-Zarit");
  ASSERT_TRUE(control.ConnectTimerArmed());

  // Another identity record starts the 500 ms over.
  loop.RunFor(300);
  // A second identity 300 ms in restarts the timer, so 499 ms later nothing has been requested.
  // The first read comes at exactly 500 ms.
  Identity(1, 10, 5);
  loop.RunFor(499);
  EXPECT_TRUE(Requests().empty());
  loop.RunFor(1);
  ASSERT_EQ(Requests(), std::vector<std::string>{"DETIQA.CAL"}) << "one read at a time";
  EXPECT_FALSE(control.ConnectTimerArmed());
  // Serve answers each request from store until the queue is gone, so the requested names must
  // match LoadFileNames in order.
  Serve();
  EXPECT_EQ(requested, clsVNAControl::LoadFileNames());
  EXPECT_EQ(progress, LoadProgress());
  EXPECT_EQ(statuses, (std::vector<int32_t>{2, 3, 4}));
  EXPECT_FALSE(control.FileQueue().has_value());

  ASSERT_TRUE(DetCalA && DetCalB);
  EXPECT_EQ(DetCalA->IQBins().size(), 1u);
  EXPECT_FALSE(GeneratorPowerCal) << "the generator table is not part of the load";
  ASSERT_TRUE(PortCalDataSet);
  EXPECT_TRUE(PortCalDataSet->IsPortCal);
  std::vector<std::string> keys;
  for (const auto& set : PortCalDataSet->CalSets()) keys.push_back(set->Key);
  // Six cal sets, P1 and P2 each against P1 to P3, are built from the port files.
  EXPECT_EQ(keys, (std::vector<std::string>{"P1-P1", "P1-P2", "P1-P3", "P2-P1", "P2-P2", "P2-P3"}));
  ASSERT_TRUE(PortCalDataSet->CalS11() && PortCalDataSet->CalS21() && PortCalDataSet->CalS23());
  ASSERT_TRUE(PortCalDataSet->CalS11()->CalOpen());
  EXPECT_EQ(PortCalDataSet->CalS11()->CalOpen()->NrSamples(), 11);
  EXPECT_EQ(PortCalDataSet->CalS11()->CalOpen()->NormState & 1, 1) << "the detector correction is in the file";
  // The open standard comes from a type 3 file holding 1.0 at every point, so point 4 reads 1.0.
  EXPECT_NEAR(PortCalDataSet->CalS11()->CalOpen()->IRData()[4], 1.0, 1e-7);
  ASSERT_TRUE(PortCalDataSet->CalS21()->CalThrough());
  // The through comes from a type 6 file holding 0.9.
  EXPECT_NEAR(PortCalDataSet->CalS21()->CalThrough()->IRData()[0], 0.9, 1e-6);
  EXPECT_TRUE(PortCalDataSet->CalS23()->CalSinkImpedance());
  // The power comes from the type 3 to 5 files (-10000), and the delay comes from the others
  // (420).
  EXPECT_DOUBLE_EQ(PortCalDataSet->PortCalibrationPower, -10000.0);
  EXPECT_EQ(PortCalDataSet->PortDelayTimeps, 420);
  EXPECT_TRUE(PortCalHasPower);
  EXPECT_TRUE(FwAtLeast1_00);
  EXPECT_TRUE(FwAtLeast1_00_127);
  EXPECT_TRUE(hooks.boxes.empty());
}

// With an empty store every request is still made and answered, so the 20 steps and the status
// sequence stay the same while no object is created. The cases run as follows: 1.10.5 sets both
// flags, 1.0.100 reaches only 1.00, and 1.0.127 reaches both.
TEST_F(Control, WithNoFileTheSameSequenceRunsAndThePowerFlagFollowsTheFirmware) {
  struct Case {
    int32_t minor, build;
    bool at100, at127;
  };
  for (const Case c : {Case{10, 5, true, true}, Case{0, 100, true, false}, Case{0, 127, true, true}}) {
    SCOPED_TRACE(c.build);
    statuses.clear();
    progress.clear();
    requested.clear();
    // The power flag is preset to the opposite of its expected value, to show that the connection
    // sets it from the firmware.
    PortCalHasPower = !c.at127;
    ConnectAndIdentify(1, c.minor, c.build);
    RunLoad();
    EXPECT_EQ(requested.size(), 20u);
    EXPECT_EQ(progress, LoadProgress());
    EXPECT_EQ(statuses, (std::vector<int32_t>{2, 3, 4}));
    EXPECT_FALSE(DetCalA || DetCalB || GeneratorPowerCal || PortCalDataSet);
    EXPECT_EQ(FwAtLeast1_00, c.at100);
    EXPECT_EQ(FwAtLeast1_00_127, c.at127);
    EXPECT_EQ(PortCalHasPower, c.at127);
    // Dropping the link lets the next case start a fresh connection.
    command.Connect(false);
  }
}

// An open-standard file with power 0 clears the power flag, while -10000 sets it and becomes the
// set's calibration power.
TEST_F(Control, TheCalibrationPowerOfTheOpenFileSetsThePowerFlag) {
  for (const int32_t power : {-10000, 0}) {
    SCOPED_TRACE(power);
    store = FullStore(power);
    ConnectAndIdentify();
    RunLoad();
    ASSERT_TRUE(PortCalDataSet);
    EXPECT_EQ(PortCalHasPower, power != 0);
    if (power != 0) {
      EXPECT_DOUBLE_EQ(PortCalDataSet->PortCalibrationPower, -10000.0);
    }
    command.Connect(false);
  }
}

// After three replies the two detector tables and the port set exist and 17 names are still
// queued.
TEST_F(Control, ALinkDropWhileLoadingEndsTheLoadAndReleasesTheObjects) {
  store = FullStore();
  ConnectAndIdentify();
  loop.RunFor(500);
  // Three files arrive (one reply each), then the link goes.
  Serve(3);
  ASSERT_TRUE(DetCalA && DetCalB && PortCalDataSet);
  ASSERT_EQ(control.FileQueue()->size(), 17u);
  progress.clear();
  statuses.clear();
  command.Connect(false);
  // The drop sends a single (0,0,0) progress, raises status 4 then 0, releases every loaded
  // object, and empties the product text and the queue.
  EXPECT_EQ(progress, std::vector<Progress>{Progress(0, 0, 0)});
  EXPECT_EQ(statuses, (std::vector<int32_t>{4, 0}));
  EXPECT_FALSE(DetCalA || DetCalB || GeneratorPowerCal || PortCalDataSet);
  EXPECT_EQ(control.ProductInfo(), "");
  EXPECT_FALSE(control.FileQueue().has_value());
}

// A link drop and Disconnect both disarm the timer, so no file is requested even 2 s later.
TEST_F(Control, TheConnectTimerIsDisarmedByADropAndByDisconnect) {
  ConnectAndIdentify();
  ASSERT_TRUE(control.ConnectTimerArmed());
  command.Connect(false);
  EXPECT_FALSE(control.ConnectTimerArmed());
  loop.RunFor(2000);
  EXPECT_TRUE(Requests().empty()) << "no load on a closed link";

  ConnectAndIdentify();
  ASSERT_TRUE(control.ConnectTimerArmed());
  statuses.clear();
  control.Disconnect();
  EXPECT_FALSE(control.ConnectTimerArmed());
  EXPECT_EQ(statuses, std::vector<int32_t>{0});
  loop.RunFor(2000);
  EXPECT_TRUE(Requests().empty());
  // Disconnect while disconnected: status 0 again, nothing raised.
  command.Connect(false);
  // Disconnecting while already disconnected raises no status event.
  statuses.clear();
  control.Disconnect();
  EXPECT_TRUE(statuses.empty());
}

TEST_F(Control, AHostTooOldIsRefusedWithTheVersionAndDisconnected) {
  struct Case {
    int32_t hostMajor, hostMinor, fwMajor, fwMinor;
    const char* refused;  // the version named, or none
  };
  // A host below the firmware's major.minor is refused: 1.4 against 1.5 names "1.05", and 1.99 or
  // 1.0 against 2.0 names "2.00". An equal or higher host is accepted.
  const Case cases[] = {{1, 4, 1, 5, "1.05"}, {1, 5, 1, 5, nullptr}, {2, 0, 1, 5, nullptr},
                        {1, 99, 2, 0, "2.00"}, {1, 0, 2, 0, "2.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hostMajor) + "." + std::to_string(c.hostMinor));
    hooks.boxes.clear();
    control.HostMajor = c.hostMajor;
    control.HostMinor = c.hostMinor;
    command.Connect(true);
    statuses.clear();
    Identity(1, 10, 5, c.fwMajor, c.fwMinor);
    // The refusal box shows only when the loop runs; after it the control disconnects, raising
    // status 0 and disarming the timer.
    loop.RunFor(0);
    if (c.refused) {
      ASSERT_EQ(hooks.boxes.size(), 1u);
      EXPECT_EQ(hooks.boxes[0].prompt,
                std::string("Error 80040000 in : \r\nThis device requires host version: ") + c.refused);
      EXPECT_EQ(statuses, std::vector<int32_t>{0}) << "the report, then the disconnect";
      EXPECT_FALSE(control.ConnectTimerArmed());
    } else {
      EXPECT_TRUE(hooks.boxes.empty());
      EXPECT_TRUE(control.ConnectTimerArmed());
      EXPECT_TRUE(statuses.empty());
    }
    command.Connect(false);
  }
}

// Firmware below 1.08.000 gets a box outside the link's tick, and the timer is armed only after
// the box. Each new identity with old firmware shows it again.
TEST_F(Control, OldFirmwareIsAdvisedOncePerIdentityRunAndTheLoadStillStarts) {
  ConnectAndIdentify(1, 7, 3);
  EXPECT_TRUE(hooks.boxes.empty()) << "no box inside the link's tick";
  EXPECT_FALSE(control.ConnectTimerArmed()) << "the steps behind the box wait for it";
  loop.RunFor(0);
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_EQ(hooks.boxes[0].prompt,
            "It is strongly recommended to upgrade the VNA firmware to version 1.08.000 or later");
  EXPECT_EQ(hooks.boxes[0].buttons, MsgBox::OKOnly | MsgBox::Exclamation);
  EXPECT_TRUE(control.ConnectTimerArmed());
  Identity(1, 7, 3);
  loop.RunFor(0);
  EXPECT_EQ(hooks.boxes.size(), 2u);
  Identity(1, 8, 0);
  loop.RunFor(0);
  EXPECT_EQ(hooks.boxes.size(), 2u) << "1.08.000 is new enough";
}

// Product id 0x81 adds the bootloader mark and never arms the timer. The parameter list is still
// relayed as ParametersLoaded, and the status stays 2.
TEST_F(Control, TheBootloaderIsMarkedAndNeverLoads) {
  AppOptions->BootLoaderFastMode = true;
  command.Connect(true);
  Identity(0x81, 2, 0);
  EXPECT_EQ(control.ProductInfo(), "Dovex-Zarit (BootL.)");
  EXPECT_TRUE(Logged("Using Fast TX"));
  EXPECT_FALSE(control.ConnectTimerArmed());
  bool loaded = false;
  auto sub = control.ParametersLoaded.Subscribe([&] { loaded = true; });
  command.SweepsParameterListLoaded();
  EXPECT_TRUE(loaded);
  loop.RunFor(2000);
  EXPECT_EQ(control.SystemStatus(), 2) << "Loading for as long as the bootloader runs";
  EXPECT_TRUE(hooks.boxes.empty());
}

// With AutoLoad off no timer is armed, and the parameter list takes the status straight from 2 to
// 4.
TEST_F(Control, WithoutAutoLoadTheParameterListEndsTheConnection) {
  control.SetAutoLoad(false);
  ConnectAndIdentify();
  EXPECT_FALSE(control.ConnectTimerArmed());
  command.SweepsParameterListLoaded();
  EXPECT_EQ(statuses, (std::vector<int32_t>{2, 4}));
}

TEST_F(Control, ReadsOutsideTheLoadStoreWhatTheyCarryAndNeverRepeatItsEnd) {
  store = FullStore();
  ConnectAndIdentify();
  RunLoad();
  ASSERT_EQ(control.SystemStatus(), 4);
  const auto detA = DetCalA;
  statuses.clear();
  progress.clear();

  // A generator power table read by the detector calibration tool.
  clsVNACalData power;
  // A generator power table with one bin from 100000 to 200000 holding -250, so a lookup at 150000
  // lands in that bin.
  power.SetCalibrationType(clsVNACalData::TypeGeneratorPower);
  power.SetFormat(1);
  power.SetChannels(4);
  auto bin = std::make_shared<clsVNACalBin>();
  bin->BinStart = 100000;
  bin->BinEnd = 200000;
  bin->SetValue(-250);
  power.CalBins->Add(bin);
  Unasked("GENPWR.CAL", power.GetData());
  ASSERT_TRUE(GeneratorPowerCal);
  EXPECT_EQ(GeneratorPowerCal->Bin(150000)->Value(0), -250);

  // The detector table read again while idle: replaced, and the load's end is not repeated.
  Unasked("DETIQA.CAL", simrecords::NeutralDetectorTable());
  // Reading a detector table while idle replaces the stored object without raising status or
  // progress.
  EXPECT_NE(DetCalA, detA);
  ASSERT_TRUE(DetCalA);
  // A write's acknowledgement and a read for a lower-case name change nothing.
  const auto open = PortCalDataSet->CalS11()->CalOpen();
  Unasked("PCALA1.CAL", {}, static_cast<int32_t>(0xFFFF8006u));
  Unasked("pcala1.cal", PortFile(3, -10000, 0.5));
  EXPECT_EQ(PortCalDataSet->CalS11()->CalOpen(), open);
  // An unknown name is ignored. None of these reads raises a status, a progress tuple or a box.
  Unasked("OTHER.BIN", Bytes(100, 1));
  EXPECT_TRUE(statuses.empty());
  EXPECT_TRUE(progress.empty());
  EXPECT_TRUE(hooks.boxes.empty());
}

// Each refused file is logged by name and left out. The load still sends all 41 progress tuples
// and ends idle.
TEST_F(Control, DamagedFilesAreLoggedAndSkippedAndTheLoadGoesOn) {
  store = FullStore();
  store["DETIQB.CAL"] = Bytes{2, 0, 0, 0, 1, 0, 0, 0};  // version 2
  store["PCALB1.CAL"] = Bytes(57, 9);                   // no image at all
  store["PCALC1.CAL"] = PortFile(5, -10000, 0.0);
  store["PCALC1.CAL"].resize(60);  // cut short
  ConnectAndIdentify();
  RunLoad();
  EXPECT_EQ(statuses, (std::vector<int32_t>{2, 3, 4}));
  EXPECT_EQ(progress, LoadProgress());
  EXPECT_TRUE(DetCalA);
  EXPECT_FALSE(DetCalB);
  ASSERT_TRUE(PortCalDataSet);
  EXPECT_TRUE(PortCalDataSet->CalS11()->CalOpen());
  // The short and load standards are missing because PCALB1.CAL and PCALC1.CAL were refused.
  EXPECT_FALSE(PortCalDataSet->CalS11()->CalShort());
  EXPECT_FALSE(PortCalDataSet->CalS11()->CalLoad());
  EXPECT_TRUE(Logged("DETIQB.CAL is not loaded"));
  EXPECT_TRUE(Logged("PCALB1.CAL is not loaded"));
  EXPECT_TRUE(Logged("PCALC1.CAL is not loaded"));
  EXPECT_TRUE(hooks.boxes.empty());

  // A refused table read back later keeps the good one.
  const auto good = DetCalA;
  // This version 1 image is refused, so DetCalA keeps the earlier table with its single bin.
  Unasked("DETIQA.CAL", Bytes{1, 0, 0, 0, 5, 0, 0, 0});
  EXPECT_EQ(DetCalA, good);
  ASSERT_EQ(DetCalA->IQBins().size(), 1u);
}

TEST_F(Control, ASecondLoadStartsWithAnEmptyQueue) {
  ConnectAndIdentify();
  loop.RunFor(500);
  Serve();  // no files: over at once
  // The instrument identifies itself again while the status is still 2 after a reconnect.
  command.Connect(false);
  // After the drop a new identity starts a second load.
  ConnectAndIdentify();
  progress.clear();
  loop.RunFor(500);
  ASSERT_TRUE(control.FileQueue().has_value());
  // The queue holds 20 names again rather than adding to an earlier queue.
  EXPECT_EQ(control.FileQueue()->size(), 20u);
  EXPECT_EQ(std::get<1>(progress.back()), 20);
}

TEST_F(Control, TheSelfTestIsShownThenTheInstrumentRestarts) {
  // Result 2 with no text gives the pass box. The box waits for the loop to run, and the
  // instrument is then restarted by one command whose param1 is 0.
  command.SelfTest(1, 2, "");
  EXPECT_TRUE(hooks.boxes.empty());
  loop.RunFor(0);
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_EQ(hooks.boxes[0].prompt, "VNA hardware passed");
  EXPECT_EQ(hooks.boxes[0].title, "VNA Hardware test");
  const auto sent = SentCommands();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 0x13), 1) << "restarted in normal mode";
  EXPECT_EQ(Sent(channel->sent.size() - 1).header.param1, 0u);
  EXPECT_GE(hooks.beeps, 1);

  // A zero result lists the given text under a blank line in an error box.
  command.SelfTest(1, 0, "Port 2 detector");
  loop.RunFor(0);
  ASSERT_EQ(hooks.boxes.size(), 2u);
  EXPECT_EQ(hooks.boxes[1].prompt, "VNA hardware errors:\r\n\r\nPort 2 detector");

  std::vector<std::string> relayed;
  // SelfTest2 is relayed as given and shows no box.
  auto sub = control.SelfTest2.Subscribe([&](int32_t l, int32_t r, const std::string& t) {
    relayed.push_back(std::to_string(l) + "," + std::to_string(r) + "," + t);
  });
  command.SelfTest2(3, 2, "ok");
  EXPECT_EQ(relayed, std::vector<std::string>{"3,2,ok"});
  EXPECT_EQ(hooks.boxes.size(), 2u);
}

// ---- writing a port calibration ----

// A trace of n points with raw readings v + k·step at point k, 1 MHz apart from 1 MHz.
clsVNAData::Ptr Trace(int32_t n, std::complex<double> v) {
  auto t = std::make_shared<clsVNAData>();
  std::vector<double> f, i, q;
  for (int32_t k = 0; k < n; ++k) {
    f.push_back(1e6 * (k + 1));
    i.push_back(v.real() + 0.001 * k);
    q.push_back(v.imag() - 0.002 * k);
  }
  t->SetFData(f);
  t->SetIRData(i);
  t->SetQRData(q);
  t->NormState = 1;
  return t;
}

std::shared_ptr<clsVNADataSet> ReflectionOnly(int32_t points) {
  // One reflection set P1-P1, with port 1 both measured and driven, holding open 0.9, short -0.8
  // and load 0.05.
  auto ds = std::make_shared<clsVNADataSet>();
  auto s11 = ds->AddCalSet("P1-P1");
  s11->MeasurementType = 1;
  s11->MeasurePort = 1;
  s11->GeneratorPort = 1;
  ds->SetupCalSets();
  s11->SetCalOpen(Trace(points, 0.9));
  s11->SetCalShort(Trace(points, -0.8));
  s11->SetCalLoad(Trace(points, 0.05));
  return ds;
}

class PortCalWrite : public ControlFixture {
 protected:
  // The files written: name and image, as the instrument received them.
  std::vector<std::pair<std::string, Bytes>> Written() const {
    // Keeps sent messages with command 0x16 and action 6 or 2. Each payload is split at its first
    // zero byte into a file name and the image after it.
    std::vector<std::pair<std::string, Bytes>> out;
    for (size_t i = 0; i < channel->sent.size(); ++i) {
      const auto m = Sent(i);
      if (m.header.command != 0x16 || (m.header.action != 6 && m.header.action != 2)) continue;
      const auto zero = std::find(m.payload.begin(), m.payload.end(), uint8_t{0});
      out.emplace_back(std::string(m.payload.begin(), zero), Bytes(zero + 1, m.payload.end()));
    }
    return out;
  }
};

// Three files are written, and each equals the image that PutVNAData builds from the same standard
// with type 3, 4 or 5 and the given power.
TEST_F(PortCalWrite, AReflectionSetWritesItsThreeFilesWithTheHostsOwnImages) {
  command.Connect(true);
  auto ds = ReflectionOnly(5);
  const int64_t start = loop.NowMs();
  control.WritePortCalData(ds, 420, -10000);
  const auto files = Written();
  ASSERT_EQ(files.size(), 3u);
  const char* names[] = {"PCALA1.CAL", "PCALB1.CAL", "PCALC1.CAL"};
  const clsVNAData::Ptr standards[] = {ds->CalS11()->CalOpen(), ds->CalS11()->CalShort(), ds->CalS11()->CalLoad()};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(files[i].first, names[i]);
    clsVNACalData own;
    own.PutVNAData(*standards[i], 1, static_cast<int32_t>(3 + i), -10000);
    EXPECT_EQ(files[i].second, own.GetData()) << names[i];
  }
  // One second is spent after each file, so three files take at least 3000 ms.
  EXPECT_GE(loop.NowMs() - start, 3000) << "1.0 s after each file";
  // The progress total is 18 even though only three files are written, and (0,0,0) ends the write.
  std::vector<Progress> expected{{0, 18, 0}, {0, 18, 1}, {0, 18, 2}, {0, 18, 3}, {0, 0, 0}};
  EXPECT_EQ(progress, expected);
  EXPECT_FALSE(hooks.busyCursor);
  EXPECT_TRUE(hooks.boxes.empty());
  // The status stays at the 2 raised by the connect.
  EXPECT_TRUE(statuses == std::vector<int32_t>{2}) << "writing leaves the status alone";
}

TEST_F(PortCalWrite, NothingIsWrittenWhenAStandardIsMissingOrTooLongOrTheLinkIsDown) {
  struct Case {
    const char* what;
    std::function<std::shared_ptr<clsVNADataSet>()> make;
    bool connected;
    const char* message;
  };
  // Each case ends with one box naming the reason, no file sent, no busy cursor, and only the
  // closing (0,0,0) progress.
  const Case cases[] = {
      {"not connected", [] { return ReflectionOnly(5); }, false, "The instrument is not connected"},
      {"no short",
       [] {
         auto ds = ReflectionOnly(5);
         ds->CalS11()->SetCalShort(nullptr);
         return ds;
       },
       true, "The short standard of the set S11 is missing"},
      {"too long", [] { return ReflectionOnly(4093); }, true, "has 4093 points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hooks.boxes.clear();
    progress.clear();
    channel->connected = c.connected;
    channel->sent.clear();
    control.WritePortCalData(c.make(), 420, -10000);
    EXPECT_TRUE(Written().empty());
    ASSERT_EQ(hooks.boxes.size(), 1u);
    EXPECT_NE(hooks.boxes[0].prompt.find(c.message), std::string::npos) << hooks.boxes[0].prompt;
    EXPECT_FALSE(hooks.busyCursor);
    EXPECT_EQ(progress, std::vector<Progress>{Progress(0, 0, 0)});
  }
}

}  // namespace
