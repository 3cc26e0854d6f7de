// One 10,001-point two-port setup down the sweep-data road: a measurement of test case 3,
// calibrated through the road on the simulator model's standards, takes the two traces of one
// sweep (generator on port 1, then port 2): receiver data, routing into the calibration sets,
// the full correction and its notifications.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <vector>

#include "instrument/clsVNACommand.h"
#include "measurement/PortCalDataSet.h"
#include "measurement/clsVNAMeasurement.h"
#include "platform/EventLoop.h"
#include "tools/simrecords/SimDut.h"

namespace {

constexpr int32_t kPoints = 10001;

// Runs during static initialization, before any benchmark; the bool only gives the call a place to
// run. The trim threshold becomes 64 MiB and the mmap threshold 32 MiB.
const bool kProgramAllocator = [] {
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  return true;
}();

// Connected, with every send dropped, so commands the measurement issues go nowhere.
class SilentChannel : public IVNAChannel {
 public:
  bool Connected() const override { return true; }
  void SendData(const std::vector<uint8_t>&, int32_t, bool) override {}
};

// The ±1e9 limits are set before start, stop and steps, and are wide enough for every value passed
// here.
SweepParameterPtr Par(const char* name, int32_t type, int32_t handle, int32_t start, int32_t stop, int32_t steps) {
  auto p = std::make_shared<clsVNASweepParameter>();
  p->Name = name;
  p->ParameterType = type;
  p->Handle = handle;
  p->MinValue = -1000000000;
  p->MaxValue = 1000000000;
  p->SetStartValue(start);
  p->SetStopValue(stop);
  p->SetSteps(steps);
  return p;
}

struct Road {
  // Declaration order matters: loop exists before scope and command use it, and on destruction m
  // and command go before scope and loop.
  PlainEventLoop loop;
  ScopedEventLoop scope{loop};
  std::shared_ptr<clsVNACommand> command = std::make_shared<clsVNACommand>(loop);
  std::unique_ptr<clsVNAMeasurement> m;
  simrecords::SimMeasurement sim;
  std::vector<double> hz;

  Road() {
    FwAtLeast1_00 = false;
    command->InitChannel(std::make_shared<SilentChannel>());
    const auto& sm = command->VNASweepManager();
    sm->ParameterList().Add(Par("VNA_FREQUENCY", 0x101, 16, 100000, 100000000, kPoints - 1));
    sm->ParameterList().Add(Par("VNA_GENPORT", 0x106, 24, 0, 1, 1));
    for (int16_t i = 0; i < 2; ++i) command->VNAPort(i)->Capabilities = 1;
    auto sweep = std::make_shared<clsVNASweep>();
    sweep->Name = "S";
    sweep->AddChildParameter(Par("VNA_FREQUENCY", 0x101, 16, 100000, 100000000, kPoints - 1));
    sweep->AddToFixedParameterList(Par("VNA_GENPORT", 0x106, 24, 0, 1, 1));
    m = std::make_unique<clsVNAMeasurement>(command);
    m->MeasureSetup()->SetTestCase(3);
    m->SetUseCalibration(true);
    m->AssignSweep(sweep);
    // An even grid from 1 MHz to 1 GHz: the step is (1e9 − 1e6) / 10,000 = 99,900 Hz, so k =
    // 10,000 lands on 1e9.
    for (int32_t k = 0; k < kPoints; ++k) hz.push_back(1e6 + (1e9 - 1e6) * k / (kPoints - 1));

    // Detector references, then the eight standards.
    m->StartDetectorCalibration(3);
    Deliver("S", Trace(0, 1, 3, 2, -1));
    Deliver("S", Trace(0, 1, 1, 3, -1));
    Deliver("S", Trace(0, 1, 2, 3, -1));
    using K = simrecords::SimDut::Kind;
    const K standards[] = {K::Open, K::Short, K::Load, K::Open, K::Short, K::Load, K::Load, K::Through};
    // standards has eight entries indexed by i − 1, so NrCalibrations must not exceed eight. The
    // kind is set before Pass because Trace reads it through sim.
    for (int16_t i = 1; i <= m->NrCalibrations(); ++i) {
      sim.dut.kind = standards[i - 1];
      m->RunCalibration(i);
      Pass();
    }
    sim.dut.kind = K::Resonator;
    m->RunSweepOnce();
    // Steps 0 and 1 of 2, with the generator on ports 0 and 1, built once so the timed loop
    // measures delivery, not synthesis.
    measurement = {Trace(0, 2, 3, 0, 0), Trace(1, 2, 3, 0, 1)};
  }
  // A complete trace of channel bits and mode at step of steps, the generator on genPort.
  TracePtr Trace(int32_t step, int32_t steps, int32_t channel, int32_t mode, int32_t genPort) const {
    SweepData::Packet p;
    p.HasSampleBlock = true;
    p.NrPoints = kPoints;
    const int32_t words = simrecords::SimMeasurement::WordsPerPoint(channel);
    // There are words samples per point, placed at k × words, so NrSamples ends as kPoints ×
    // words.
    p.Samples.resize(static_cast<size_t>(kPoints) * static_cast<size_t>(words));
    for (int32_t k = 0; k < kPoints; ++k)
      sim.ReceiverPoint(hz[static_cast<size_t>(k)], genPort, channel, mode, 0,
                        p.Samples.data() + static_cast<size_t>(k) * static_cast<size_t>(words));
    p.NrSamples = static_cast<int32_t>(p.Samples.size());
    p.NrSteps = steps;
    p.CurrentStep = step;
    auto t = std::make_shared<clsVNATrace>();
    t->Assign(std::move(p));
    t->Action = 0x400;
    t->SweepChannel = channel;
    t->SweepCalMode = mode;
    return t;
  }
  // Emits the command's SweepTrace as if the trace had arrived from the instrument, for the sweep
  // found by name.
  void Deliver(const char* sweep, const TracePtr& t) { command->SweepTrace(command->VNASweepManager()->Sweep(std::string_view(sweep)), t); }
  // Every cycle of the active set, each with its generator port.
  void Pass() {
    // GenCycleList is indexed by cycle, so it must hold at least Cycles entries.
    const int32_t cycles = m->ActiveMeasureSet->Cycles;
    const std::vector<int32_t> ports = m->ActiveMeasureSet->GenCycleList();
    for (int32_t c = 0; c < cycles; ++c) Deliver("S-M", Trace(c, cycles, 3, 0, ports[static_cast<size_t>(c)]));
  }
  std::vector<TracePtr> measurement;
};

void BM_TwoPortSetupDownTheRoad(benchmark::State& state) {
  Road road;
  int32_t updates = 0;
  auto sub = road.m->UpdateData.Subscribe([&](int16_t, int16_t, int16_t, int16_t) { ++updates; });
  for (auto _ : state) {
    // State and run mode are reset before each pair, so every iteration runs the whole correction
    // again.
    road.m->SetMeasureState(1);
    road.m->RunMode = 4;
    road.Deliver("S-M", road.measurement[0]);
    road.Deliver("S-M", road.measurement[1]);
  }
  const auto s21 = road.m->MeasureSetups().Item(1)->DataSet()->CalS21()->ThroughData();
  // Exactly one UpdateData per iteration is expected, and the S21 through data must hold Sxy at
  // the end.
  if (updates != static_cast<int32_t>(state.iterations()) || !s21 || !s21->Sxy()) state.SkipWithError("no result");
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_TwoPortSetupDownTheRoad)->Unit(benchmark::kMillisecond);

}  // namespace
