// Running sweeps on the command layer over a recorded channel: the runs' preconditions and start
// commands, detector passes, suspend / halt / resume, stop and the wait for it, watched
// parameters, and the sweep-data road from traces to data sets and events.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "calibration/MeasurementType.h"
#include "measurement/PortCalDataSet.h"
#include "measurement/clsVNAMeasurement.h"
#include "platform/EventLoop.h"
#include "tests/instrument/FakeChannel.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/ScopedOptions.h"
#include "tools/simrecords/SimRecords.h"
#include "tools/simrecords/SimSweeps.h"

using Strings = std::vector<std::string>;
namespace MT = VNAMeasType;

namespace {

// Type codes and handles written into each parameter record; the handle is what the generator-port
// upload counter later matches in a sent packet's p1.
constexpr int32_t kFreqType = 0x101, kPowerType = 0x102, kRateType = 0x107, kPortType = 0x106;
constexpr int32_t hFreq = 16, hPower = 17, hRate = 18, hPort = 24;

// Made from the instrument's own record, as the sweep manager would (the flags follow the name).
SweepParameterPtr Par(const std::string& name, int32_t type, int32_t handle, int32_t start, int32_t stop,
                      int32_t steps) {
  // Builds the record, encodes it and has the parameter parse it through PutParameterData, so each
  // parameter takes the same decoding path as instrument data; the ±1e9 limits leave room for
  // every start and stop used here, and the current value starts at the start value.
  simrecords::SimParameter r;
  r.name = name;
  r.type = type;
  r.handle = handle;
  r.minValue = -1000000000;
  r.maxValue = 1000000000;
  r.startValue = start;
  r.stopValue = stop;
  r.steps = steps;
  r.currentValue = start;
  auto p = std::make_shared<clsVNASweepParameter>();
  p->PutParameterData(simrecords::EncodeParameter(r));
  return p;
}
// Raw units of 10 Hz.
SweepParameterPtr Freq(int32_t start, int32_t stop, int32_t steps) {
  // With 10 Hz units, Freq(100000, 200000, 4) spans 1 MHz to 2 MHz in 4 steps, which gives 5
  // points.
  return Par("VNA_FREQUENCY", kFreqType, hFreq, start, stop, steps);
}
// Power(1) gives two power levels, so a sweep of Power(1) over Freq(…, 4) delivers 2 steps of 5
// points each.
SweepParameterPtr Power(int32_t steps) { return Par("GEN_POWER", kPowerType, hPower, -10000, 0, steps); }
// A fixed rate with no steps; one test later sets it to 48000 to mark the calibration stale.
SweepParameterPtr Rate() { return Par("DET_SAMPLERATE", kRateType, hRate, 96000, 96000, 0); }
// Runs from 0 to 1 in one step, which gives two generator ports.
SweepParameterPtr GenPort() { return Par("VNA_GENPORT", kPortType, hPort, 0, 1, 1); }

// Levels become child parameters in the order given, with the outer level first; fixed parameters
// go to the fixed list. The name "S" is what detector traces are delivered to and what the start
// commands list after "S-M".
SweepPtr MakeSweep(const std::vector<SweepParameterPtr>& levels, const std::vector<SweepParameterPtr>& fixed) {
  auto s = std::make_shared<clsVNASweep>();
  s->Name = "S";
  for (const auto& p : levels) s->AddChildParameter(p);
  for (const auto& p : fixed) s->AddToFixedParameterList(p);
  return s;
}

// One recorded start or stop packet: action, channel, p1, the packet's p2 kept as calMode, and the
// names payload with NUL separators shown as '|'.
struct RunCmd {
  int32_t action, channel, param1, calMode;
  std::string names;
  bool operator==(const RunCmd& o) const {
    return action == o.action && channel == o.channel && param1 == o.param1 && calMode == o.calMode &&
           names == o.names;
  }
};
// Prints the action in hex so that failure output can be read against the hex literals in the
// expectations.
std::ostream& operator<<(std::ostream& os, const RunCmd& r) {
  return os << "{" << std::hex << r.action << std::dec << ", ch " << r.channel << ", p1 " << r.param1 << ", mode "
            << r.calMode << ", " << r.names << "}";
}

class MeasurementRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Connects the command layer to the fake channel; every later run check depends on Connected()
    // being true.
    command->InitChannel(channel);
    ASSERT_TRUE(command->Connected());
    auto& list = command->VNASweepManager()->ParameterList();
    // Registers the four parameters with the command layer's sweep manager, including a 200-step
    // frequency.
    for (const auto& p : {Freq(10, 100000000, 200), Power(0), Rate(), GenPort()}) list.Add(p);
    // Both ports are marked capable; older-firmware detector calibration sends one amplitude pass
    // per capable port.
    command->VNAPort(0)->Capabilities = 1;
    command->VNAPort(1)->Capabilities = 1;
    sentSub = command->SendPacketEvent.Subscribe([this](int32_t cmd, int32_t action, int32_t ch, int32_t p1,
                                                        int32_t p2, int32_t, const std::vector<uint8_t>& data) {
      // Only command 0x120 packets are recorded, so uploads and other traffic stay out of runs.
      if (cmd != 0x120) return;
      std::string names(data.begin(), data.end());
      // Turns "S-M\0S\0" into "S-M|S|", which is the form the expectations compare against.
      for (char& c : names)
        if (c == 0) c = '|';
      runs.push_back({action, ch, p1, p2, names});
    });
    // The previous values were saved in fw100 and power by the member initializers, which run
    // before SetUp. Clearing both flags makes each test start on the older-firmware path, and
    // TearDown restores the saved values.
    FwAtLeast1_00 = false;
    PortCalHasPower = false;
  }
  void TearDown() override {
    FwAtLeast1_00 = fw100;
    PortCalHasPower = power;
  }

  // A measurement of test case tc over the sweep, its notifications recorded.
  void Make(int16_t tc, const SweepPtr& sweep) {
    // Each call replaces the previous measurement, so a test can build a second one with another
    // test case.
    m = std::make_unique<clsVNAMeasurement>(command);
    m->MeasureSetup()->SetTestCase(tc);
    m->AssignSweep(sweep);
    // Cleared before subscribing, so only notifications from this measurement are recorded.
    said.clear();
    runs.clear();
    subs.push_back(m->MeasureStateEvent.Subscribe([this](int32_t s) { said.push_back("State" + std::to_string(s)); }));
    updates = m->UpdateData.Subscribe([this](int16_t ci, int16_t nc, int16_t t, int16_t nt) {
      said.push_back("Update(" + std::to_string(ci) + "," + std::to_string(nc) + "," + std::to_string(t) + "," +
                     std::to_string(nt) + ")");
    });
    dirty = m->DirtyEvent.Subscribe([this](bool) { said.push_back("Dirty"); });
    // Leaves the measurement idle with fresh detector references, so a run starts its sweep
    // directly.
    Calibrate();
  }
  // Detector references in every setup, as the passes of older firmware deliver them, so that
  // runs start without a detector calibration first.
  void Calibrate() {
    const int32_t setups = m->MeasureSetups().Count();
    // Points are steps plus one, so Freq(…, 10) gives 11 points per trace.
    const int32_t points = m->Sweep()->SweepParam()->Steps() + 1;
    // With older firmware this sends three passes: an offset pass on channel 3, then amplitude
    // passes on channels 1 and 2.
    m->StartDetectorCalibration(3);
    auto pass = [&](int32_t ch, int32_t mode, int32_t level) {
      // Channel 3 carries both receivers, 4 words per point; a single receiver carries 2. This
      // matches Trace's default layout.
      const int32_t words = ch == 3 ? 4 : 2;
      // One trace per setup, numbered as step k of `setups`, so each setup receives its
      // references.
      for (int32_t k = 0; k < setups; ++k)
        Deliver("S", Trace(k, setups, points, ch, mode, std::vector<int32_t>(static_cast<size_t>(points * words), level)));
    };
    // The passes come in the order the commands were sent: an offset level of 100, then full-scale
    // amplitude on each receiver.
    pass(3, 2, 100);
    pass(1, 3, 1 << 24);
    pass(2, 3, 1 << 24);
    // State 0 with the calibration no longer stale shows that every pass was counted.
    ASSERT_EQ(m->MeasureState(), 0);
    ASSERT_FALSE(m->CalibrationStale);
    said.clear();
    runs.clear();
  }
  // Looks up the command layer's own sweep of that name; traces are delivered against that sweep,
  // not against the SweepPtr the test built.
  SweepPtr Mirror(const std::string& name) const { return command->VNASweepManager()->Sweep(name); }

  // A complete trace; samples default to zeros of the channel's layout.
  static TracePtr Trace(int32_t step, int32_t nrSteps, int32_t points, int32_t ch, int32_t mode,
                        std::vector<int32_t> samples = {}, int32_t wordsPerPoint = 0) {
    SweepData::Packet p;
    p.HasSampleBlock = true;
    p.NrPoints = points;
    // Bit 0 adds 2 words and bit 1 adds 2, so channel 3 gives 4, channel 1 or 2 gives 2 and
    // channel 0 gives 0.
    if (wordsPerPoint == 0) wordsPerPoint = ((ch & 1) ? 2 : 0) + ((ch & 2) ? 2 : 0);
    if (samples.empty()) samples.assign(static_cast<size_t>(points * wordsPerPoint), 0);
    // The count comes from the vector actually supplied, so a short vector produces a packet whose
    // sample count does not match its points.
    p.NrSamples = static_cast<int32_t>(samples.size());
    p.Samples = std::move(samples);
    p.NrSteps = nrSteps;
    p.CurrentStep = step;
    auto t = std::make_shared<clsVNATrace>();
    t->Assign(std::move(p));
    t->Action = 0x400;
    // Channel and calibration mode are the fields the measurement uses to decide which pass or
    // step a trace belongs to.
    t->SweepChannel = ch;
    t->SweepCalMode = mode;
    return t;
  }
  // Hands the trace to the command layer as if the instrument had sent it.
  void Deliver(const std::string& sweep, const TracePtr& t) { command->SweepTrace(Mirror(sweep), t); }
  // Every step of a pass of the named sweep.
  void Pass(const std::string& sweep, int32_t steps, int32_t points, int32_t ch, int32_t mode) {
    // Steps k = 0 … steps-1, each carrying the same total step count.
    for (int32_t k = 0; k < steps; ++k) Deliver(sweep, Trace(k, steps, points, ch, mode));
  }
  bool Logged(const std::string& text) const {
    // Matches a substring of any logged debug line.
    for (const auto& l : hooks.debugLines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  PlainEventLoop loop;
  ScopedEventLoop scope{loop};
  FakeHooks hooks;
  ScopedOptions options{true};
  // Read at construction, before SetUp clears the globals, so TearDown can restore them.
  bool fw100 = FwAtLeast1_00, power = PortCalHasPower;
  std::shared_ptr<FakeChannel> channel = std::make_shared<FakeChannel>();
  std::shared_ptr<clsVNACommand> command = std::make_shared<clsVNACommand>(loop);
  std::unique_ptr<clsVNAMeasurement> m;
  std::vector<RunCmd> runs;
  Strings said;
  // Keeping the subscription object keeps the packet recorder attached.
  VNAPacketEvent::Subscription sentSub;
  // Grows by one on each Make, so state subscriptions from earlier calls are kept as well.
  std::vector<Event<int32_t>::Subscription> subs;
  Event<int16_t, int16_t, int16_t, int16_t>::Subscription updates;
  Event<bool>::Subscription dirty;
};

// ---- the runs ----

TEST_F(MeasurementRun, RunsNeedAConnectedIdleUnsuspendedMeasurementAndACommandLayer) {
  Make(0, MakeSweep({Freq(100000, 200000, 10)}, {GenPort()}));
  // A busy state, a suspend and a lost connection each make the run a no-op: no start command is
  // recorded.
  m->SetMeasureState(1);
  m->RunSweepOnce();
  m->SetMeasureState(0);
  m->SuspendState = 1;
  m->RunSweepOnce();
  m->SuspendState = 0;
  channel->connected = false;
  m->RunSweepOnce();
  m->RunCalibration(1);
  EXPECT_TRUE(runs.empty());
  channel->connected = true;

  // A measurement without a command layer: each run or stop call raises ObjectNotSet and the state
  // stays 0.
  clsVNAMeasurement lone;
  lone.MeasureSetup()->SetTestCase(0);
  lone.AssignSweep(MakeSweep({Freq(100000, 200000, 10)}, {GenPort()}));
  for (auto run : {+[](clsVNAMeasurement& x) { x.RunSweepOnce(); }, +[](clsVNAMeasurement& x) { x.RunSweep(); },
                   +[](clsVNAMeasurement& x) { x.StopSweep(false); },
                   +[](clsVNAMeasurement& x) { x.StartDetectorCalibration(3); }})
    EXPECT_EQ(ErrorOf([&] { run(lone); }), RtErr::ObjectNotSet);
  EXPECT_EQ(lone.MeasureState(), 0);
}

TEST_F(MeasurementRun, StartCommandsNameThePortSweepThenTheSweepWithChannel3Or19) {
  Make(0, MakeSweep({Freq(100000, 200000, 10)}, {GenPort()}));
  // A single run sends action 0x400 on channel 3, with the port sweep named before the sweep, and
  // enters state 1.
  m->RunSweepOnce();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], (RunCmd{0x400, 3, 0, 0, "S-M|S|"}));
  EXPECT_EQ(m->MeasureState(), 1);
  EXPECT_EQ(m->ActiveMeasureSet, m->MeasureSetup()->MeasureSet());
  // The generator-port level holds the active set's list of ports.
  EXPECT_EQ(m->GenPortParameter()->SweepType(), clsVNASweepParameter::kSweepList);
  // The list holds one generator port per cycle, so Steps is Cycles - 1.
  EXPECT_EQ(m->GenPortParameter()->SweepValueList(), m->ActiveMeasureSet->GenCycleList());
  EXPECT_EQ(m->GenPortParameter()->Steps(), m->ActiveMeasureSet->Cycles - 1);

  // An incoming signal only: no generator in the first cycle.
  Make(12, MakeSweep({Freq(100000, 200000, 10)}, {GenPort()}));
  ASSERT_EQ(m->MeasureSetup()->MeasureSet()->MeasureCycle(0).GeneratorPort, 0);
  // A continuous run sends action 0x800 on channel 19 when the first cycle has no generator, and
  // enters state 2.
  m->RunSweep();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], (RunCmd{0x800, 19, 0, 0, "S-M|S|"}));
  EXPECT_EQ(m->MeasureState(), 2);
  EXPECT_EQ(m->FullMeasureState(), 2);
}

TEST_F(MeasurementRun, HoldOffFromTheSweepTimeOrCopiedFromTheSweepForCalibrations) {
  // 100 steps give 101 points, which the hold-off division uses.
  SweepPtr sweep = MakeSweep({Freq(100000, 200000, 100)}, {GenPort()});
  sweep->SweepTimeMs = 200;
  sweep->SweepParam()->CustomHoldoffTimeUs = 77;
  Make(3, sweep);
  m->RunSweepOnce();
  // 200000 µs over 101 points: 1980.2.
  EXPECT_EQ(m->PortSweep()->SweepParam()->CustomHoldoffTimeUs, 1980);
  // Forces idle without waiting for data, so that the next run is accepted.
  m->SetMeasureState(0);
  // A calibration run copies the sweep's own custom hold-off of 77 µs, uses calibration set 2 and
  // sets RunMode to 1.
  m->RunCalibration(2);
  EXPECT_EQ(m->PortSweep()->SweepParam()->CustomHoldoffTimeUs, 77);
  EXPECT_EQ(m->CalibrationIndex(), 2);
  EXPECT_EQ(m->ActiveMeasureSet, m->MeasureSetup()->CalMeasureSets().Item(2));
  EXPECT_EQ(m->RunMode, 1);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1], (RunCmd{0x400, 3, 0, 0, "S-M|S|"}));
}

TEST_F(MeasurementRun, IQRunsAndTheGeneratorPortParameter) {
  SweepPtr sweep = MakeSweep({Freq(100000, 200000, 4)}, {GenPort()});
  Make(3, sweep);
  // Test case 3 alternates between two generator ports.
  EXPECT_EQ(m->NrCycles(), 2);
  // The IQ run sets RunMode 2 and sends only the measurement start.
  m->RunIQCalibration();
  EXPECT_EQ(m->RunMode, 2);
  EXPECT_EQ(runs, (std::vector<RunCmd>{{0x400, 3, 0, 0, "S-M|S|"}}));
  m->SetMeasureState(0);
  runs.clear();
  // The isolation run always renews the detectors first, then sweeps.
  m->RunIQIsolationCalibration();
  EXPECT_EQ(m->RunMode, 3);
  EXPECT_EQ(m->MeasureState(), 5);
  // State 5 marks the detector renewal that runs before the sweep; the three detector passes
  // precede the measurement start.
  EXPECT_EQ(runs, (std::vector<RunCmd>{{0x400, 3, 0, 2, "S|"}, {0x400, 1, 0, 3, "S|"}, {0x400, 2, 0, 3, "S|"},
                                       {0x400, 3, 0, 0, "S-M|S|"}}));
  m->SetMeasureState(0);

  // A change of the generator port is sent at once and told; it rebuilds nothing.
  int32_t idle = 0, uploads = 0;
  auto idleSub = m->GeneratorIdleChanged.Subscribe([&] { ++idle; });
  auto sent = command->SendPacketEvent.Subscribe(
      [&](int32_t cmd, int32_t, int32_t, int32_t p1, int32_t, int32_t, const std::vector<uint8_t>&) {
        // Counts uploads of the generator-port parameter, command 0x105 with its handle.
        if (cmd == 0x105 && p1 == hPort) ++uploads;
      });
  const clsVNADataSet::Ptr data = m->MeasureSetups().Item(1)->DataSet();
  // Changing the current value sends one upload and one idle notice, and keeps the same data set
  // object.
  sweep->FixedParameter("VNA_GENPORT")->SetCurrentValue(1);
  EXPECT_EQ(idle, 1);
  EXPECT_EQ(uploads, 1);
  EXPECT_EQ(m->MeasureSetups().Item(1)->DataSet(), data);
}

// ---- detector calibration ----

TEST_F(MeasurementRun, NewFirmwareRunsOneCombinedSweepInTwoPassesOverEveryStep) {
  Make(3, MakeSweep({Power(1), Freq(100000, 200000, 4)}, {GenPort()}));
  // Set after Make, so the setup calibration still took the older path.
  FwAtLeast1_00 = true;
  PortCalHasPower = true;
  m->SetCalibrationStale();
  // New firmware sends one combined command: channel 3, mode 6.
  m->StartDetectorCalibration(1);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], (RunCmd{0x400, 3, 0, 6, "S|"}));
  EXPECT_EQ(m->MeasureState(), 4);
  EXPECT_EQ(m->PendingAmplitudeChannels, 3);
  // After the first pass over both steps, one amplitude channel is done and the calibration is
  // still stale.
  Pass("S", 2, 5, 3, 6);
  EXPECT_EQ(m->MeasureState(), 4);
  EXPECT_EQ(m->PendingAmplitudeChannels, 2);
  EXPECT_TRUE(m->CalibrationStale);
  Deliver("S", Trace(0, 2, 5, 3, 6));
  EXPECT_EQ(m->MeasureState(), 4);
  // State 0 is reached only at the last step of the second pass.
  Deliver("S", Trace(1, 2, 5, 3, 6));
  EXPECT_EQ(m->MeasureState(), 0);
  EXPECT_FALSE(m->CalibrationStale);
  // Both passes stored offset and amplitude of both receivers in every setup.
  for (const auto& s : m->MeasureSetups())
    for (const auto& set : s->DataSet()->CalSets()) {
      EXPECT_TRUE(set->CalOffset()) << set->Key;
      EXPECT_TRUE(set->CalAmpRef()) << set->Key;
    }
  // Detector references do not mark the measurement dirty.
  EXPECT_EQ(std::count(said.begin(), said.end(), "Dirty"), 0);
}

TEST_F(MeasurementRun, OldFirmwareRunsAnOffsetPassAndOneAmplitudePassPerCapablePort) {
  Make(3, MakeSweep({Freq(100000, 200000, 4)}, {GenPort()}));
  // With the second port incapable, the offset and amplitude passes each cover channel 1 only.
  command->VNAPort(1)->Capabilities = 0;
  m->StartDetectorCalibration(3);
  EXPECT_EQ(runs, (std::vector<RunCmd>{{0x400, 1, 0, 2, "S|"}, {0x400, 1, 0, 3, "S|"}}));
  EXPECT_EQ(m->PendingOffsetChannels, 1);
  EXPECT_EQ(m->PendingAmplitudeChannels, 1);
  // The offset trace clears the pending offset count, but the state stays 4 until the amplitude
  // pass arrives.
  Deliver("S", Trace(0, 1, 5, 1, 2));
  EXPECT_EQ(m->MeasureState(), 4);
  EXPECT_EQ(m->PendingOffsetChannels, 0);
  Deliver("S", Trace(0, 1, 5, 1, 3));
  EXPECT_EQ(m->MeasureState(), 0);

  // Both ports capable: the state changes at the last step of the last amplitude pass only.
  command->VNAPort(1)->Capabilities = 1;
  runs.clear();
  m->StartDetectorCalibration(3);
  EXPECT_EQ(runs, (std::vector<RunCmd>{{0x400, 3, 0, 2, "S|"}, {0x400, 1, 0, 3, "S|"}, {0x400, 2, 0, 3, "S|"}}));
  Deliver("S", Trace(0, 1, 5, 3, 2));
  Deliver("S", Trace(0, 1, 5, 1, 3));
  EXPECT_EQ(m->MeasureState(), 4);
  Deliver("S", Trace(0, 1, 5, 2, 3));
  EXPECT_EQ(m->MeasureState(), 0);
}

TEST_F(MeasurementRun, AStaleCalibrationIsRenewedBeforeTheSweepAndARateChangeKeepsTheData) {
  SweepPtr sweep = MakeSweep({Freq(100000, 200000, 4)}, {GenPort(), Rate()});
  Make(0, sweep);
  const clsVNADataSet::Ptr data = m->MeasureSetups().Item(1)->DataSet();
  int32_t settings = 0;
  auto sub = m->SettingsChanged.Subscribe([&] { ++settings; });
  // Same step count: kept, marked stale.
  sweep->FixedParameter("DET_SAMPLERATE")->SetCurrentValue(48000);
  EXPECT_TRUE(m->CalibrationStale);
  EXPECT_EQ(m->MeasureSetups().Item(1)->DataSet(), data);
  EXPECT_EQ(settings, 1);
  runs.clear();
  said.clear();
  m->RunSweepOnce();
  // A stale calibration makes the single run send three detector commands before the measurement
  // start.
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0], (RunCmd{0x400, 3, 0, 2, "S|"}));
  EXPECT_EQ(runs[3], (RunCmd{0x400, 3, 0, 0, "S-M|S|"}));
  EXPECT_EQ(m->MeasureState(), 5);
  Deliver("S", Trace(0, 1, 5, 3, 2));
  Deliver("S", Trace(0, 1, 5, 1, 3));
  Deliver("S", Trace(0, 1, 5, 2, 3));
  // State 1 after the last detector trace shows the measurement continuing with its sweep.
  EXPECT_EQ(m->MeasureState(), 1);
  // One measurement trace on the port sweep ends the single run.
  Deliver("S-M", Trace(0, 1, 5, 3, 0));
  EXPECT_EQ(m->MeasureState(), 0);
  EXPECT_EQ((Strings{said.begin(), said.begin() + 2}), (Strings{"State4", "State5"}));

  // A frequency change rebuilds the setups.
  sweep->SweepParam()->SetStopValue(300000);
  EXPECT_NE(m->MeasureSetups().Item(1)->DataSet(), data);
}

// ---- suspend, halt, stop ----

TEST_F(MeasurementRun, NestedSuspendsQueueTracesUntilTheOutermostResume) {
  Make(0, MakeSweep({Power(1), Freq(100000, 200000, 4)}, {GenPort()}));
  m->RunSweepOnce();
  // Suspends nest: the count reaches 2 and the traces are held.
  command->SuspendSweep();
  command->SuspendSweep();
  EXPECT_EQ(m->SuspendCount, 2);
  said.clear();
  Deliver("S-M", Trace(0, 2, 5, 3, 0));
  Deliver("S-M", Trace(1, 2, 5, 3, 0));
  // The inner resume neither releases the traces nor sends notifications.
  command->ResumeSweep();
  EXPECT_EQ(m->SuspendState, 1);
  EXPECT_TRUE(said.empty());
  EXPECT_EQ(m->SuspendedTraces.size(), 2u);
  // The outer resume replays both traces in order. The last one reports State0 before its Update,
  // and each trace is followed by Dirty.
  command->ResumeSweep();
  EXPECT_EQ(m->SuspendState, 0);
  EXPECT_TRUE(m->SuspendedTraces.empty());
  const std::string nc = std::to_string(m->NrCalibrations());
  EXPECT_EQ(said, (Strings{"Update(0," + nc + ",1,2)", "Dirty", "State0", "Update(0," + nc + ",2,2)", "Dirty"}));
}

TEST_F(MeasurementRun, AHaltedContinuousSweepStopsWaitsAtMostFiveSecondsAndSweepsOnAfterTheResume) {
  Make(0, MakeSweep({Freq(100000, 200000, 4)}, {GenPort()}));
  m->RunSweep();
  runs.clear();
  bool waiting = false;
  // Samples WaitingForStop every 1000 ms of loop time while HaltSweep spins the loop, which shows
  // that a wait was in progress.
  const auto probe = loop.StartTimer(1000, [&] { waiting = waiting || m->WaitingForStop(); });
  const int64_t t0 = loop.NowMs();
  command->HaltSweep();
  // Nothing arrives: the wait gives up at 5 s of loop time.
  EXPECT_GE(loop.NowMs() - t0, 5000);
  EXPECT_LT(loop.NowMs() - t0, 6000);
  loop.StopTimer(probe);
  EXPECT_TRUE(waiting);
  EXPECT_FALSE(m->WaitingForStop());
  // Halting sends one stop command with p1 set to 1. The continuous mode survives in
  // FullMeasureState while MeasureState reads 0.
  EXPECT_EQ(runs, (std::vector<RunCmd>{{0x1000, 0, 1, 0, ""}}));
  EXPECT_EQ(m->SuspendState, 2);
  EXPECT_EQ(m->FullMeasureState(), 2);
  EXPECT_EQ(m->MeasureState(), 0);
  // Resuming restarts the continuous sweep (0x800), which goes back to state 2.
  command->ResumeSweep();
  EXPECT_EQ(m->SuspendState, 0);
  EXPECT_EQ(m->HaltedState, 0);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].action, 0x800);
  EXPECT_EQ(m->MeasureState(), 2);

  // A stop notice of the instrument ends the wait at once.
  runs.clear();
  const int64_t t1 = loop.NowMs();
  // Posted so that the 0x5000 notice arrives only once HaltSweep is spinning the loop.
  loop.Post([&] {
    auto notice = std::make_shared<clsVNATrace>();
    notice->Action = 0x5000;
    Deliver("S-M", notice);
  });
  // A stop request sets state 3, meaning stopping.
  m->StopSweep(false);
  EXPECT_EQ(m->MeasureState(), 3);
  command->HaltSweep();
  // The notice ends the wait well before 5 s and leaves the state at 0.
  EXPECT_LT(loop.NowMs() - t1, 100);
  EXPECT_EQ(m->MeasureState(), 0);
}

TEST_F(MeasurementRun, AHaltedSingleSweepEndsAndIsNotTurnedIntoAContinuousOne) {
  Make(0, MakeSweep({Freq(100000, 200000, 4)}, {GenPort()}));
  m->RunSweepOnce();
  command->SuspendSweep();
  Deliver("S-M", Trace(0, 1, 5, 3, 0));
  said.clear();
  runs.clear();
  command->HaltSweep();
  // The queued trace ended the sweep (its data discarded); the instrument is told to stop.
  // The replayed trace's state reads 2 while halted.
  EXPECT_EQ(said, (Strings{"State2"}));
  EXPECT_EQ(m->SuspendState, 2);
  // The discarded trace left no return data in the setup.
  EXPECT_EQ(m->MeasureSetups().Item(1)->DataSet()->CalSets().Item(1)->ReturnData(), nullptr);
  // Suspend and halt nest: two resumes.
  command->ResumeSweep();
  EXPECT_EQ(m->SuspendState, 2);
  command->ResumeSweep();
  EXPECT_EQ(m->SuspendState, 0);
  EXPECT_EQ(m->MeasureState(), 0);
  // After the halt, a single run is never restarted as a continuous sweep.
  for (const RunCmd& r : runs) EXPECT_NE(r.action, 0x800) << r;
  // Reset while suspended: everything back to 0.
  m->RunSweepOnce();
  command->SuspendSweep();
  command->ResetSuspend();
  EXPECT_EQ(m->SuspendState, 0);
  EXPECT_EQ(m->MeasureState(), 0);
}

TEST_F(MeasurementRun, StopByStateAndWithoutConnection) {
  Make(0, MakeSweep({Freq(100000, 200000, 4)}, {GenPort()}));
  // Stopping while idle sends nothing and stays at 0.
  m->StopSweep(false);
  EXPECT_EQ(m->MeasureState(), 0);
  m->RunSweepOnce();
  runs.clear();
  m->StopSweep(false);
  m->StopSweep(false);
  // Two stop calls send p1 0 and then p1 1; the state stays 3 until a trace arrives.
  EXPECT_EQ(runs, (std::vector<RunCmd>{{0x1000, 0, 0, 0, ""}, {0x1000, 0, 1, 0, ""}}));
  EXPECT_EQ(m->MeasureState(), 3);
  Deliver("S-M", Trace(0, 1, 5, 3, 0));
  EXPECT_EQ(m->MeasureState(), 0);
  m->RunSweepOnce();
  channel->connected = false;
  // Without a connection, the stop goes straight to 0.
  m->StopSweep(false);
  EXPECT_EQ(m->MeasureState(), 0);
  // A new connection clears state and progress.
  channel->connected = true;
  std::vector<int32_t> progress;
  auto sub = m->SweepProgress.Subscribe([&](int32_t a, int32_t b) { progress = {a, b}; });
  m->SetMeasureState(2);
  // A new connection resets the state and reports progress as 0 of 0.
  command->Connect(true);
  EXPECT_EQ(m->MeasureState(), 0);
  EXPECT_EQ(progress, (std::vector<int32_t>{0, 0}));
}

// ---- the sweep-data road ----

TEST_F(MeasurementRun, TwoSetupsOfThreeCyclesAreCorrectedAfterTheirLastCycles) {
  Make(10, MakeSweep({Power(1), Freq(100000, 200000, 4)}, {GenPort()}));
  ASSERT_EQ(m->MeasureSetup()->MeasureSet()->Cycles, 3);
  ASSERT_EQ(m->MeasureSetups().Count(), 2);
  m->RunSweepOnce();
  said.clear();
  // Two setups of 3 cycles make 6 traces, numbered across both setups.
  for (int32_t k = 0; k < 6; ++k) Deliver("S-M", Trace(k, 6, 5, 3, 0));
  const std::string nc = std::to_string(m->NrCalibrations());
  // Every trace marks Dirty. An Update follows each setup's third cycle, the third and sixth
  // traces, and State0 comes before the last Update.
  EXPECT_EQ(said, (Strings{"Dirty", "Dirty", "Update(0," + nc + ",1,2)", "Dirty", "Dirty", "Dirty", "State0",
                           "Update(0," + nc + ",2,2)", "Dirty"}));
  EXPECT_TRUE(m->Dirty());
}

TEST_F(MeasurementRun, ACalibrationSweepFillsItsStepAndCarriesItsIndex) {
  Make(3, MakeSweep({Freq(100000, 200000, 4)}, {GenPort()}));
  m->RunCalibration(2);
  said.clear();
  const int32_t cycles = m->ActiveMeasureSet->Cycles;
  for (int32_t k = 0; k < cycles; ++k) Deliver("S-M", Trace(k, cycles, 5, 3, 0));
  ASSERT_GE(said.size(), 2u);
  // Calibration index 2 of the 8, in setup 1 of 1.
  EXPECT_EQ(said[said.size() - 2], "Update(2,8,1,1)");
  EXPECT_EQ(m->MeasureState(), 0);
  // Step 2 is port 1's short: the trace setup's own step 2 took it, nothing else.
  const clsVNAMeasureSetup& setup = *m->MeasureSetups().Item(1);
  const clsVNAMeasurePort& path = setup.CalMeasureSets().Item(2)->MeasureCycle(0).MeasureP1;
  ASSERT_EQ(path.MeasurementType, MT::Short);
  ASSERT_TRUE(path.CalSet);
  EXPECT_TRUE(path.CalSet->CalShort());
  EXPECT_FALSE(path.CalSet->CalOpen());
  EXPECT_FALSE(path.CalSet->ReturnData());
}

TEST_F(MeasurementRun, IgnoredModesIdleDataAndOtherMeasurementsSweeps) {
  Make(0, MakeSweep({Freq(100000, 200000, 4)}, {GenPort()}));
  m->RunSweepOnce();
  said.clear();
  // Calibration modes 1 and 7 are ignored during a measurement run: no notifications and no state
  // change.
  Deliver("S-M", Trace(0, 1, 5, 3, 1));
  Deliver("S-M", Trace(0, 1, 5, 3, 7));
  EXPECT_TRUE(said.empty());
  EXPECT_EQ(m->MeasureState(), 1);
  m->SetMeasureState(0);
  runs.clear();
  // Data arriving while idle is logged and answered with a stop command (p1 1).
  Deliver("S-M", Trace(0, 1, 5, 3, 0));
  EXPECT_TRUE(Logged("Sweep Data in Idle state"));
  EXPECT_EQ(runs, (std::vector<RunCmd>{{0x1000, 0, 1, 0, ""}}));

  // A sweep of another measurement: not this one's business, even while idle.
  auto other = std::make_shared<clsVNASweep>();
  other->Name = "Other";
  other->AddChildParameter(Freq(100000, 200000, 4));
  // A sweep of another name, registered with the command layer; its traces are not routed here.
  command->VNASweepManager()->AddSweep(other);
  runs.clear();
  Deliver("Other", Trace(0, 1, 5, 3, 0));
  EXPECT_TRUE(runs.empty());
}

TEST_F(MeasurementRun, TraceLayoutAxisTemperatureAndScaling) {
  // 1 GHz to 1 GHz in 3 points: the axis counts up from the start.
  Make(1, MakeSweep({Freq(100000000, 100000000, 2)}, {GenPort()}));
  // The instrument reports port 2 at 31.25 degrees.
  channel->Deliver(simrecords::EncodeReply(0x0304, 1, 2, 31250, 0));
  ASSERT_EQ(command->Temperature(1), 31.25);
  // An older-firmware detector calibration on port 2 only; state 4 means detector passes are
  // running.
  m->StartDetectorCalibration(2);
  ASSERT_EQ(m->MeasureState(), 4);
  // Port 2 and a further pair per point: the port's I and Q come first.
  const std::vector<int32_t> samples = {2147483647, -1073741824, 5, 6, 0, 1, 7, 8, -2147483647, 2, 9, 9};
  Deliver("S", Trace(0, 1, 3, 2 | 0x100, 2, samples, 4));
  const clsVNACalSet::Ptr set = m->MeasureSetups().Item(1)->DataSet()->CalSets().Item(1);
  // The first calibration set measures port 2, so it took this trace.
  ASSERT_EQ(set->MeasurePort, 2);
  const clsVNAData::Ptr d = set->CalOffset();
  ASSERT_TRUE(d);
  // The start of 1 GHz is added once per point, giving 1, 2 and 3 GHz.
  EXPECT_EQ(d->FData(), (std::vector<double>{1e9, 2e9, 3e9}));
  EXPECT_EQ(d->IRData(), (std::vector<double>{1.0, 0.0, -1.0}));
  EXPECT_EQ(d->QRData(), (std::vector<double>{-1073741824 / 2147483647.0, 1 / 2147483647.0, 2 / 2147483647.0}));
  // The temperature comes from the command layer's reading for port 2.
  EXPECT_EQ(d->Temperature, 31.25);
  EXPECT_EQ(d->Frequency(), 0);
}

TEST_F(MeasurementRun, TracesThatDoNotFitAreLoggedAndDroppedLeavingTheState) {
  Make(3, MakeSweep({Freq(100000, 200000, 4)}, {GenPort()}));
  m->RunSweepOnce();
  said.clear();
  // Kept to show that the bad traces change no pass counts.
  const int32_t pending = m->PendingAmplitudeChannels;
  const TracePtr bad[] = {
      Trace(0, 2, 5, 3, 0, std::vector<int32_t>(19, 0)),  // one word short
      Trace(0, 2, 4, 3, 0),                               // points the sweep lacks
      Trace(4, 4, 5, 3, 0),                               // a step past the sweep
      Trace(2, 4, 5, 3, 0),                               // a setup the measurement lacks
      Trace(0, 2, 5, 0, 0, std::vector<int32_t>(20, 0)),  // no receiver
  };
  // Each trace is rejected on its own. The error is logged, with no notification, state change or
  // pass counted.
  for (const TracePtr& t : bad) Deliver("S-M", t);
  EXPECT_TRUE(said.empty());
  EXPECT_EQ(m->MeasureState(), 1);
  EXPECT_EQ(m->PendingAmplitudeChannels, pending);
  EXPECT_TRUE(Logged("clsVNAMeasurement.clsVNACommand_SweepTrace"));
  // No cycles: every measurement trace ends in the error handler.
  m->ActiveMeasureSet->Cycles = 0;
  hooks.debugLines.clear();
  // With zero cycles even a well-formed trace is logged as an error, and the run stays in state 1.
  Deliver("S-M", Trace(0, 2, 5, 3, 0));
  EXPECT_TRUE(Logged("clsVNAMeasurement.clsVNACommand_SweepTrace"));
  EXPECT_EQ(m->MeasureState(), 1);
}

}  // namespace
