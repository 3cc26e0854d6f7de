// Sweep data of a 10,001-point, 4-trace sweep, as the instrument streams it (each trace in parts of
// at most 32,000 payload bytes, two channels of I and Q a point), parsed and assembled into traces.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "instrument/clsVNAProtocol.h"
#include "instrument/clsVNASweepManager.h"
#include "tools/simrecords/SimSweeps.h"

namespace {

// Ten thousand and one points per trace and four traces, so one pass carries 40,004 points split
// into parts.
constexpr int32_t kPoints = 10001;
constexpr int32_t kTraces = 4;

// One pass, kept twice in the same order: payloads feed the parser and manager benches, and
// messages feed the codec bench, one message per payload.
struct Run {
  std::vector<std::vector<uint8_t>> payloads;  // sweep-data payloads of one pass
  std::vector<std::vector<uint8_t>> messages;  // the same as whole command messages
  int32_t sweepHandle = 0;
};

// Built on the first call as a function-local static and kept for the program's life, so no timed
// loop pays for the simulation.
const Run& Pass() {
  static const Run run = [] {
    simrecords::SimInstrument sim;
    simrecords::SimParameter* f = sim.FindParameter("VNA_FREQUENCY");
    // steps is one less than the count of values: 10,000 steps give 10,001 frequency points, and 3
    // power steps give the four traces.
    f->steps = kPoints - 1;
    simrecords::SimParameter* p = sim.FindParameter("GEN_POWER");
    p->startValue = -30000;
    p->stopValue = 0;
    p->steps = kTraces - 1;
    // GEN_POWER is the outer parameter and VNA_FREQUENCY the inner one, so each power level yields
    // one trace of all frequency points.
    simrecords::SimSweep s{0x50, "Bench", {{p->handle}, {f->handle}}};
    Run r;
    r.sweepHandle = s.handle;
    for (const auto& t : sim.Pass(s))
      for (auto& payload : simrecords::EncodeTraceParts(t, sim.maxPayload)) {
        // The message is encoded from the payload before the payload is moved away; swapping these
        // two lines would encode an emptied vector.
        r.messages.push_back(simrecords::EncodeReply(0x120, 0x400, 1, static_cast<uint32_t>(s.handle), 0, payload));
        r.payloads.push_back(std::move(payload));
      }
    return r;
  }();
  return run;
}

// Same shape as the simulated sweep, with the handle taken from the pass so the manager finds it:
// outer parameter of 3 steps, inner of 10,000.
SweepPtr HostSweep(int32_t handle) {
  auto s = std::make_shared<clsVNASweep>();
  s->Handle = handle;
  s->Name = "Bench";
  auto outer = std::make_shared<clsVNASweepParameter>();
  outer->Handle = 17;
  outer->SetSteps(kTraces - 1);
  auto inner = std::make_shared<clsVNASweepParameter>();
  inner->Handle = 16;
  inner->SetSteps(kPoints - 1);
  s->AddChildParameter(outer);
  s->AddChildParameter(inner);
  return s;
}

void BM_ParseSweepData(benchmark::State& state) {
  const Run& run = Pass();
  int64_t points = 0;
  for (auto _ : state) {
    for (const auto& payload : run.payloads) {
      SweepData::Packet p = SweepData::Parse(payload);
      points += p.NrPoints;
      benchmark::DoNotOptimize(p.Samples.data());
    }
  }
  state.SetItemsProcessed(points);
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
}

void BM_AssembleSweep(benchmark::State& state) {
  const Run& run = Pass();
  clsVNASweepManager mgr;
  SweepPtr sweep = HostSweep(run.sweepHandle);
  mgr.AddSweep(sweep);
  int64_t points = 0;
  // points grows only when the manager emits a finished trace, not per part.
  mgr.SweepTrace.Connect([&](const SweepPtr&, const TracePtr& t) { points += t->NrPoints; });
  for (auto _ : state) {
    for (const auto& payload : run.payloads)
      mgr.HandleSweepData(0x120, 0x400, 1, run.sweepHandle, 0, static_cast<int32_t>(payload.size()), payload);
  }
  // Checked once, after all passes, against the four traces.
  if (sweep->Traces().Count() != kTraces) state.SkipWithError("traces were not assembled");
  state.SetItemsProcessed(points);
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
}

// The same through the command codec: whole messages decoded, then assembled.
class NullChannel : public IVNAChannel {
 public:
  // Reports itself connected and drops everything sent, so any reply the protocol sends costs
  // nothing.
  bool Connected() const override { return true; }
  void SendData(const std::vector<uint8_t>&, int32_t, bool) override {}
};

void BM_DecodeAndAssembleSweep(benchmark::State& state) {
  const Run& run = Pass();
  clsVNASweepManager mgr;
  SweepPtr sweep = HostSweep(run.sweepHandle);
  mgr.AddSweep(sweep);
  auto channel = std::make_shared<NullChannel>();
  clsVNAProtocol protocol;
  protocol.SetSocket(channel);
  // Decoded packets reach the manager with the arguments BM_AssembleSweep passes directly, so the
  // gap between the two benches is the codec's cost.
  protocol.PacketReceived.Connect([&](int32_t c, int32_t a, int32_t ch, int32_t p1, int32_t p2, int32_t len,
                                      const std::vector<uint8_t>& d) { mgr.HandleSweepData(c, a, ch, p1, p2, len, d); });
  int64_t points = 0;
  mgr.SweepTrace.Connect([&](const SweepPtr&, const TracePtr& t) { points += t->NrPoints; });
  for (auto _ : state)
    for (const auto& m : run.messages) channel->DataPacket(400, m, static_cast<int32_t>(m.size()));
  if (sweep->Traces().Count() != kTraces) state.SkipWithError("traces were not assembled");
  state.SetItemsProcessed(points);
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_ParseSweepData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssembleSweep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndAssembleSweep)->Unit(benchmark::kMillisecond);
