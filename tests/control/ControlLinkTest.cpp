/*
 * Runs the program's whole link stack and control against the simulator. The tests connect and
 * load the instrument's calibration files, use the loaded port calibration to correct a swept
 * resonator, write a port calibration back to the instrument and reload it, and drive the public
 * class's frequency and connection settings. The fixture records each status change with its time,
 * the load's progress, the first read request of each file and the first write piece of each file.
 * Its tests compare these records against expected sequences.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <string>
#include <tuple>
#include <vector>

#include "calibration/clsVNACalData.h"
#include "calibration/clsVNADetectorCalibration.h"
#include "control/clsVNAControl.h"
#include "control/clsVNAPublic.h"
#include "control/modVNACom.h"
#include "instrument/clsVNACommand.h"
#include "instrument/clsVNASweep.h"
#include "measurement/PortCalDataSet.h"
#include "measurement/clsVNADataSet.h"
#include "tests/control/ControlFixture.h"
#include "tests/control/LinkStackFixture.h"
#include "tools/simrecords/SimCalFiles.h"

namespace {

using Bytes = std::vector<uint8_t>;
using C = std::complex<double>;
using Progress = std::tuple<int32_t, int32_t, int32_t>;

// The program's link stack with its control, finding the simulator through the fake sysfs tree;
// the simulator's store holds its calibration files.
class ControlLink : public LinkStackFixture {
 protected:
  // Set in the constructor so that it is already in place when LinkStackFixture::SetUp runs.
  ControlLink() { KeepControl = true; }
  void SetUp() override {
    LinkStackFixture::SetUp();
    control = MainVNAControl;
    subs.push_back(control->SystemStatusEvent.Subscribe([this](int32_t s) {
      statuses.push_back(s);
      // Times of the status changes, used to measure the gap between the identity and the first
      // file read.
      statusAtMs.push_back(loop.NowMs());
    }));
    progressSub = control->Progress.Subscribe(
        [this](int32_t min, int32_t max, int32_t value) { progress.emplace_back(min, max, value); });
    sendSub = command->SendPacketEvent.Subscribe(
        [this](int32_t c, int32_t a, int32_t, int32_t, int32_t, int32_t, const Bytes& d) {
          // Only packets with command 0x16 are recorded; among them action 6 counts as a write and
          // action 1 as a read.
          if (c != 0x16) return;
          const std::string name(d.begin(), std::find(d.begin(), d.end(), uint8_t{0}));
          // A file's first write piece creates or replaces it.
          if (a == 6) writes.push_back(name);
          if (a != 1) return;
          // The first request of each file (a file of several pieces asks again at an offset).
          if (reads.empty() || reads.back() != name) {
            reads.push_back(name);
            readAtMs.push_back(loop.NowMs());
          }
        });
  }
  void TearDown() override {
    // The order is the subscriptions first, then the control, then the base stack.
    subs.clear();
    progressSub.Reset();
    sendSub.Reset();
    control.reset();
    LinkStackFixture::TearDown();
  }
  bool ConnectToIdle() {
    control->Connect();
    // Waits up to 30000 ms for status 4, which these tests treat as idle.
    return Pump([&] { return control->SystemStatus() == 4; }, 30000);
  }

  ScopedControlGlobals globals;
  std::shared_ptr<clsVNAControl> control;
  std::vector<int32_t> statuses;
  std::vector<int64_t> statusAtMs, readAtMs;
  std::vector<std::string> reads, writes;
  std::vector<Progress> progress;
  std::vector<Event<int32_t>::Subscription> subs;
  Event<int32_t, int32_t, int32_t>::Subscription progressSub;
  VNAPacketEvent::Subscription sendSub;
};

// The progress expected for a load: the maximum grows from 1 to 20 with value 0, the value then
// runs from 1 to 20 of 20, and (0, 0, 0) ends it.
std::vector<Progress> LoadProgress() {
  std::vector<Progress> p;
  for (int n = 1; n <= 20; ++n) p.emplace_back(0, n, 0);
  for (int k = 1; k <= 20; ++k) p.emplace_back(0, 20, k);
  p.emplace_back(0, 0, 0);
  return p;
}

TEST_F(ControlLink, ConnectsLoadsTheInstrumentsCalibrationFilesAndEndsIdle) {
  store.AddCalibrationFiles(commands.Vna.measurement);
  ASSERT_EQ(GetComportNumber(), 1);
  ASSERT_TRUE(ConnectToIdle());
  EXPECT_EQ(statuses, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(reads, clsVNAControl::LoadFileNames());
  ASSERT_FALSE(readAtMs.empty());
  // statusAtMs[1] is the time of status 2, and the first read must come at least 500 ms after it.
  EXPECT_GE(readAtMs.front() - statusAtMs[1], 500) << "the load starts 500 ms after the identity";
  EXPECT_EQ(progress, LoadProgress());
  EXPECT_EQ(control->ProductInfo(), "Dovex-Zarit");
  // The simulator's firmware 1.01.12 is advised to be upgraded; nothing else is shown.
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_NE(hooks.boxes[0].prompt.find("upgrade the VNA firmware"), std::string::npos);

  ASSERT_TRUE(DetCalA && DetCalB);
  EXPECT_EQ(DetCalA->IQBins().size(), 1u);
  ASSERT_TRUE(PortCalDataSet);
  // Counts the standards present over six data kinds; six sets with three standards each give 18.
  int32_t standards = 0;
  for (const auto& set : PortCalDataSet->CalSets())
    for (int32_t kind : {4, 8, 16, 32, 64, 128})
      if (set->Data(kind)) ++standards;
  EXPECT_EQ(PortCalDataSet->CalSets().Count(), 6);
  EXPECT_EQ(standards, 18);
  EXPECT_DOUBLE_EQ(PortCalDataSet->PortCalibrationPower, -10000.0);
  EXPECT_EQ(PortCalDataSet->PortDelayTimeps, 420);
  EXPECT_TRUE(PortCalHasPower);
  EXPECT_TRUE(FwAtLeast1_00);
  EXPECT_TRUE(FwAtLeast1_00_127);
  ASSERT_TRUE(PortCalDataSet->CalS12()->CalThroughDeemb) << "prepared by InitPortCal";

  // The instrument goes: the objects go with it.
  statuses.clear();
  sim.Vanish();
  ASSERT_TRUE(Pump([&] { return control->SystemStatus() == 0; }));
  // The control was already idle, so the drop to 0 is the only status reported.
  EXPECT_EQ(statuses, std::vector<int32_t>{0}) << "already idle: 0 alone";
  EXPECT_FALSE(DetCalA || DetCalB || PortCalDataSet);
}

// The raw reading of one receiver: its wave over the incident wave.
C Ratio(const int32_t* point, int pair) {
  // Each point holds complex pairs of ints: pair 0 is the incident wave, and pair k sits at 2k and
  // 2k+1. Example: Ratio(point, 1) = (point[2] + j·point[3]) / (point[0] + j·point[1]).
  const C a(point[0], point[1]);
  return C(point[2 * pair], point[2 * pair + 1]) / a;
}

clsVNAData::Ptr RawTrace(const std::vector<double>& f, const std::vector<C>& values) {
  auto t = std::make_shared<clsVNAData>();
  std::vector<double> i, q;
  for (const C& v : values) {
    i.push_back(v.real());
    q.push_back(v.imag());
  }
  t->SetFData(f);
  t->SetIRData(i);
  t->SetQRData(q);
  t->NormState = 1;
  return t;
}

TEST_F(ControlLink, WithMatchedReceiversThePortCalibrationGivesTheDevicesTrueParameters) {
  commands.Vna.measurement.terms.ZeroLoadMatch();
  auto& dut = commands.Vna.measurement.dut;
  dut.kind = simrecords::SimDut::Kind::Resonator;
  dut.resonanceHz = 400e6;
  dut.q = 20;
  dut.seriesOhms = 8;
  store.AddCalibrationFiles(commands.Vna.measurement);
  ASSERT_TRUE(ConnectToIdle());
  ASSERT_TRUE(PortCalDataSet);

  // The port calibration's grid, swept once with port 1 and once with port 2 driving.
  auto manager = command->VNASweepManager();
  auto sweep = std::make_shared<clsVNASweep>();
  sweep->Name = "PortSweep";
  auto f = manager->Parameter(std::string_view("VNA_FREQUENCY"))->GetCopy();
  f->SetStartValue(100000);
  f->SetStopValue(100000000);
  // The frequency is in units of 10 Hz, as the last test shows, so this is 1 MHz to 1 GHz in 1000
  // steps, which is 1001 points.
  f->SetSteps(1000);
  sweep->AddChildParameter(f);
  auto g = manager->Parameter(std::string_view("VNA_GENPORT"))->GetCopy();
  g->SetStartValue(0);
  g->SetStopValue(1);
  g->SetSteps(1);
  // The generator port steps from 0 to 1 as the parent, so the frequency sweep runs twice and
  // gives two traces. traces[0] is taken as the sweep with port 1 driving and traces[1] as the one
  // with port 2 driving.
  sweep->AddParentParameter(g);
  std::vector<TracePtr> traces;
  command->SweepTrace.Connect([&](const SweepPtr&, const TracePtr& t) {
    // Empty traces are skipped so that the count of 2 means two swept traces.
    if (t && t->NrPoints > 0) traces.push_back(t);
  });
  manager->UploadSweep(sweep);
  manager->RunSweepOnce(sweep);
  ASSERT_TRUE(Pump([&] { return traces.size() == 2; }, 30000));

  const simrecords::SimCalGrid grid;
  std::vector<double> freqs;
  std::vector<C> m11, m21, m12, m22;
  for (int32_t p = 0; p < grid.points; ++p) {
    freqs.push_back(grid.At(p));
    // Six ints per point: the incident wave and the two receivers.
    const int32_t* fwd = traces[0]->Samples().data() + 6 * p;
    const int32_t* rev = traces[1]->Samples().data() + 6 * p;
    // Receivers 1 and 2 of the forward sweep give m11 and m21; the same receivers of the reverse
    // sweep give m12 and m22.
    m11.push_back(Ratio(fwd, 1));
    m21.push_back(Ratio(fwd, 2));
    m12.push_back(Ratio(rev, 1));
    m22.push_back(Ratio(rev, 2));
  }

  // A measurement of all four paths without a calibration of its own, referred to the
  // instrument's port planes.
  clsVNADataSet ds;
  const struct {
    const char* key;
    int32_t type;
    int16_t measure, generator;
  } sets[] = {{"P1-P1", 1, 1, 1}, {"P2-P1", 2, 2, 1}, {"P1-P2", 2, 1, 2}, {"P2-P2", 1, 2, 2}};
  for (const auto& s : sets) {
    auto set = ds.AddCalSet(s.key);
    set->MeasurementType = s.type;
    set->MeasurePort = s.measure;
    set->GeneratorPort = s.generator;
  }
  ds.SetupCalSets();
  ds.SetUseCalibration(false);
  ds.PortCalibrationData = PortCalDataSet;
  ds.CalS11()->SetReturnData(RawTrace(freqs, m11));
  ds.CalS21()->SetThroughData(RawTrace(freqs, m21));
  ds.CalS12()->SetThroughData(RawTrace(freqs, m12));
  ds.CalS22()->SetReturnData(RawTrace(freqs, m22));
  ds.NormalizeMeasurement();

  const auto s11 = ds.CalS11()->ReturnData()->Sxx(), s22 = ds.CalS22()->ReturnData()->Sxx();
  const auto s21 = ds.CalS21()->ThroughData()->Sxy(), s12 = ds.CalS12()->ThroughData()->Sxy();
  ASSERT_TRUE(s11 && s22 && s21 && s12);
  ASSERT_EQ(s11->Size(), grid.points);
  double worst = 0;
  for (int32_t p = 0; p < grid.points; ++p) {
    const double hz = freqs[static_cast<size_t>(p)];
    const auto at = [p](const clsIQData::Ptr& d) { return C(d->IValue(p), d->QValue(p)); };
    worst = std::max({worst, std::abs(at(s11) - dut.S11(hz)), std::abs(at(s21) - dut.S21(hz)),
                      std::abs(at(s12) - dut.S12(hz)), std::abs(at(s22) - dut.S22(hz))});
  }
  // The tolerance holds at every point for all four parameters together.
  EXPECT_LT(worst, 1e-5);
  // Raw, the errors are plain: the correction did the work.
  EXPECT_GT(std::abs(m11[500] - dut.S11(freqs[500])), 0.01);
}

TEST_F(ControlLink, APortCalibrationWrittenToTheInstrumentLoadsBackTheSame) {
  store.AddCalibrationFiles(commands.Vna.measurement);
  // Kept so that the rewritten bytes can be compared with what the instrument had.
  const auto original = store.Files;
  ASSERT_TRUE(ConnectToIdle());
  ASSERT_TRUE(PortCalDataSet);
  const auto loaded = PortCalDataSet;

  // The instrument's files go, and the program writes them back from what it loaded.
  for (const auto& name : clsVNAControl::WriteFileNames()) store.Files.erase(name);
  progress.clear();
  control->WritePortCalData(loaded, 420, -10000);
  EXPECT_TRUE(hooks.boxes.size() == 1) << "no report beyond the firmware advice";
  // Done once every written file is back to its original size.
  ASSERT_TRUE(Pump([&] {
    for (const auto& name : clsVNAControl::WriteFileNames())
      if (store.Content(name).size() != original.at(name).data.size()) return false;
    return true;
  }));
  EXPECT_EQ(writes, (std::vector<std::string>{"PCALA1.CAL", "PCALB1.CAL", "PCALC1.CAL", "PCALD1.CAL", "PCALE1.CAL",
                                               "PCALF1.CAL", "PCALA2.CAL", "PCALB2.CAL", "PCALC2.CAL", "PCALD2.CAL",
                                               "PCALE2.CAL", "PCALF2.CAL", "PCALG1.CAL", "PCALH1.CAL", "PCALI1.CAL",
                                               "PCALG2.CAL", "PCALH2.CAL", "PCALI2.CAL"}));
  ASSERT_EQ(progress.size(), 20u);
  // Entry 18 reports all 18 files written, and (0, 0, 0) closes the progress.
  EXPECT_EQ(progress[18], Progress(0, 18, 18));
  EXPECT_EQ(progress.back(), Progress(0, 0, 0));
  const char* sets[] = {"P1-P1", "P1-P2", "P2-P2", "P2-P1", "P1-P3", "P2-P3"};
  for (size_t i = 0; i < 18; ++i) {
    const std::string& name = clsVNAControl::WriteFileNames()[i];
    // The host's own image of the standard, and the very bytes the instrument had.
    const auto set = loaded->CalSet(std::string_view(sets[i / 3]));
    const int32_t kinds[] = {16, 32, 64, 128, 4, 8};
    const bool reflection = i / 3 == 0 || i / 3 == 2;
    // i / 3 picks the set and i % 3 the standard within it. Example: i = 4 is P1-P2, a
    // transmission set, kind kinds[4] = 4, with 420 as the last argument; i = 7 is P2-P2, kind
    // kinds[1] = 32, with -10000.
    const int32_t kind = kinds[(reflection ? 0 : 3) + i % 3];
    clsVNACalData own;
    // The sink kind reads as the set's sink view; the file holds the standard itself.
    own.PutVNAData(kind == 8 ? *set->CalSinkImpedance() : *set->Data(kind), 1, reflection ? 3 + static_cast<int32_t>(i % 3) : 6 + static_cast<int32_t>(i % 3),
                   reflection ? -10000 : 420);
    EXPECT_EQ(store.Content(name), own.GetData()) << name;
    EXPECT_EQ(store.Content(name), original.at(name).data) << name;
  }

  // Reconnected, the same standards load.
  control->Disconnect();
  ASSERT_TRUE(Pump([&] { return !command->Connected(); }));
  Reappear();
  ASSERT_TRUE(ConnectToIdle());
  ASSERT_TRUE(PortCalDataSet);
  // The reload builds a new data set object, not the one loaded earlier.
  ASSERT_NE(PortCalDataSet, loaded);
  for (const char* key : sets)
    for (int32_t kind : {4, 8, 16, 32, 64, 128}) {
      const auto before = loaded->CalSet(std::string_view(key))->Data(kind);
      const auto after = PortCalDataSet->CalSet(std::string_view(key))->Data(kind);
      // Standards that were absent before the write are not expected after the reload.
      if (!before) continue;
      ASSERT_TRUE(after) << key << " " << kind;
      EXPECT_EQ(after->IRData(), before->IRData()) << key << " " << kind;
      EXPECT_EQ(after->QRData(), before->QRData()) << key << " " << kind;
    }

  // A data set that lacks one standard writes nothing.
  auto partial = PortCalDataSet->GetCopy();
  partial->CalS21()->SetCalIsolation(nullptr);
  const auto before = store.Files;
  hooks.boxes.clear();
  control->WritePortCalData(partial, 420, -10000);
  // The condition is never true, so this simply runs the link for 200 ms to let any writes happen.
  Pump([&] { return false; }, 200);
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_NE(hooks.boxes[0].prompt.find("The isolation standard of the set S21 is missing"), std::string::npos)
      << hooks.boxes[0].prompt;
  // Every file is left exactly as it was.
  for (const auto& [name, file] : before) EXPECT_EQ(store.Content(name), file.data) << name;
}

TEST_F(ControlLink, ThePublicClassSetsTheFrequencyInTenHertzUnits) {
  ASSERT_TRUE(ConnectToIdle());
  int refreshed = 0;
  clsVNAPublic pub([&] { ++refreshed; }, loop);
  EXPECT_TRUE(pub.VNAConnected());
  const auto* f = commands.Vna.sweeps.FindParameter("VNA_FREQUENCY");
  // The raw values are tenths of the hertz figure, and the halves go to the even number. Example:
  // 25 Hz gives 2.5, which becomes 2, and 35 Hz gives 3.5, which becomes 4; 123456789 Hz gives
  // 12345679.
  for (const auto& [hz, raw] : {std::pair<double, int32_t>{1000, 100}, {25, 2}, {35, 4}, {123456789, 12345679}}) {
    pub.SetFrequencyHz(hz);
    EXPECT_EQ(command->VNASweepManager()->Parameter(std::string_view("VNA_FREQUENCY"))->CurrentValue(), raw) << hz;
    // The simulator holds the raw value, but never less than its parameter's minimum.
    ASSERT_TRUE(Pump([&, raw = raw] { return f->currentValue == std::max(raw, f->minValue); })) << hz;
  }
  EXPECT_EQ(refreshed, 1) << "the panel refreshes on the first call only";
  pub.SetFrequencyHz(1e6, "NO_SUCH_PARAMETER");  // nothing
  // Statuses 2 and 3 read as not connected, while 4, 5 and 6 read as connected.
  for (int32_t status : {2, 3})
    EXPECT_FALSE((control->SetSystemStatus(status), pub.VNAConnected())) << status;
  for (int32_t status : {4, 5, 6})
    EXPECT_TRUE((control->SetSystemStatus(status), pub.VNAConnected())) << status;
  control->SetSystemStatus(2);
  pub.SetVNAConnected(true);  // loading: nothing
  EXPECT_EQ(control->SystemStatus(), 2);
  // Clearing the flag brings the status down to 0.
  pub.SetVNAConnected(false);
  EXPECT_EQ(control->SystemStatus(), 0);
}

}  // namespace
