// A full 10,001-point sweep from the simulator program through the whole stack over a
// pseudo-terminal: serial port, frame receiver, transport, channel, command codec, command layer,
// sweep manager, trace. The simulator runs as a process of its own, so the CPU time measured here
// is the host's alone. Counters:
//   points_per_cpu_s   sweep points taken per second of the host's CPU time
//   cpu_us_per_point   host CPU per point
//   link_ms            time the sweep's bytes would take on the instrument's line at 256000 baud
//   cpu_share_of_link  host CPU per point as a share of that line time (below 1: the host keeps up)
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "instrument/clsVNACommand.h"
#include "instrument/clsVNASweep.h"
#include "link/clsTransport.h"
#include "platform/EventLoop.h"
#include "tests/support/ChildProcess.h"


namespace {

constexpr int32_t kPoints = 10001;
constexpr double kBaud = 256000.0;
constexpr double kBitsPerByte = 10.0;  // start bit, 8 data bits, stop bit

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The simulator program and the host's stack connected to it, made once.
struct Link {
  ChildProcess sim{{VNASIM_PATH, "--dut", "resonator"}};
  PlainEventLoop loop{PlainEventLoop::Clock::Real};
  std::shared_ptr<clsTransport> transport;
  std::shared_ptr<clsVNACommand> command;
  SweepPtr sweep;
  std::vector<TracePtr> traces;
  std::string error;

  Link() {
    ScopedEventLoop scope(loop);
    if (sim.pid <= 0) {
      error = "the simulator did not start";
      return;
    }
    std::string line = sim.Read(true, 5000);
    if (line.find('\n') == std::string::npos) {
      error = "the simulator did not start";
      return;
    }
    transport = std::make_shared<clsTransport>(loop);
    transport->SetDevicePath(line.substr(0, line.find('\n')));
    command = std::make_shared<clsVNACommand>(loop);
    command->InitTransport(transport);
    command->SweepTrace.Connect([this](const SweepPtr&, const TracePtr& t) { traces.push_back(t); });
    if (!transport->Connect() ||
        !loop.RunUntil([&] { return command->Connected() && !command->LoadingVNA(); }, 10000)) {
      error = "no connection to the simulator";
      return;
    }
    auto manager = command->VNASweepManager();
    sweep = std::make_shared<clsVNASweep>();
    sweep->Name = "Bench10001";
    auto f = manager->Parameter(std::string_view("VNA_FREQUENCY"))->GetCopy();
    f->SetStartValue(f->MinValue);
    f->SetStopValue(f->MaxValue);
    f->SetSteps(kPoints - 1);
    sweep->AddChildParameter(f);
    manager->UploadSweep(sweep);
    if (!loop.RunUntil([&] { auto s = manager->Sweep(sweep->Name); return s && s->Handle != 0; }, 10000))
      error = "the sweep upload was not answered";
  }
  ~Link() {
    {
      ScopedEventLoop scope(loop);
      command.reset();
      transport.reset();
    }
    sim.Stop(5000);
  }
};

void BM_FullSweepThroughTheStack(benchmark::State& state) {
  static Link link;
  if (!link.error.empty()) {
    state.SkipWithError(link.error.c_str());
    return;
  }
  ScopedEventLoop scope(link.loop);
  double cpu = 0, linkSeconds = 0;
  int64_t points = 0;
  for (auto _ : state) {
    link.traces.clear();
    const uint64_t bytesBefore = link.transport->ComIO().BytesRead();
    const double cpuBefore = CpuSeconds();
    link.command->VNASweepManager()->RunSweepOnce(link.sweep);
    if (!link.loop.RunUntil([&] { return !link.traces.empty(); }, 30000)) {
      state.SkipWithError("the sweep did not arrive");
      return;
    }
    cpu += CpuSeconds() - cpuBefore;
    linkSeconds += static_cast<double>(link.transport->ComIO().BytesRead() - bytesBefore) * kBitsPerByte / kBaud;
    points += link.traces.front()->NrPoints;
  }
  state.counters["points_per_cpu_s"] = static_cast<double>(points) / cpu;
  state.counters["cpu_us_per_point"] = cpu * 1e6 / static_cast<double>(points);
  state.counters["link_ms"] = linkSeconds * 1e3 / static_cast<double>(state.iterations());
  state.counters["cpu_share_of_link"] = cpu / linkSeconds;
  state.SetItemsProcessed(points);
}
BENCHMARK(BM_FullSweepThroughTheStack)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
