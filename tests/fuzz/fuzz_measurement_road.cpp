// Feeds sweep-data packets and suspend requests through the sweep manager into a measurement
// running test case 3 (two cycles) on a recorded command channel. The input is a list of
// records: kind (bits 0-2 the calibration mode, bit 3 a continuous run, bit 4 a stop notice and
// bit 5 its "run ended" flag, bits 6-7 a suspend request before the packet: 1 suspend, 2 resume,
// 3 reset), channel bits (bits 0-1 the receivers, bit 2 one further pair, bit 3 no generator),
// a 16-bit big-endian length and the payload. Nothing may escape the road, and the run state
// stays within its values.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "instrument/clsVNACommand.h"
#include "instrument/clsVNASweep.h"
#include "instrument/clsVNASweepManager.h"
#include "measurement/clsVNAMeasurement.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"

namespace {

class SilentChannel : public IVNAChannel {
 public:
  bool Connected() const override { return true; }
  void SendData(const std::vector<uint8_t>&, int32_t, bool) override {}
};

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

template <class F>
void Try(F f) {
  try {
    f();
  } catch (const Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PlainEventLoop loop;
  ScopedEventLoop scope(loop);
  auto command = std::make_shared<clsVNACommand>(loop);
  command->InitChannel(std::make_shared<SilentChannel>());
  const auto& sm = command->VNASweepManager();
  sm->ParameterList().Add(Par("VNA_FREQUENCY", 0x101, 16, 100000, 200000, 10));
  sm->ParameterList().Add(Par("VNA_GENPORT", 0x106, 24, 0, 1, 1));
  for (int16_t i = 0; i < 2; ++i) command->VNAPort(i)->Capabilities = 1;

  auto sweep = std::make_shared<clsVNASweep>();
  sweep->Name = "S";
  sweep->AddChildParameter(Par("VNA_FREQUENCY", 0x101, 16, 100000, 200000, 10));
  sweep->AddToFixedParameterList(Par("VNA_GENPORT", 0x106, 24, 0, 1, 1));
  clsVNAMeasurement m(command);
  m.MeasureSetup()->SetTestCase(3);
  m.AssignSweep(sweep);
  m.RunSweepOnce();
  // The instrument's handles of the two sweeps the run uploaded.
  if (auto s = sm->Sweep(std::string_view("S"))) s->Handle = 0x40;
  if (auto s = sm->Sweep(std::string_view("S-M"))) s->Handle = 0x41;

  size_t at = 0;
  while (at + 4 <= size) {
    const uint8_t kind = data[at], bits = data[at + 1];
    const size_t length = std::min<size_t>((size_t{data[at + 2]} << 8) | data[at + 3], size - at - 4);
    const std::vector<uint8_t> payload(data + at + 4, data + at + 4 + length);
    at += 4 + length;
    switch (kind >> 6) {
      case 1: command->SuspendSweep(); break;
      case 2: command->ResumeSweep(); break;
      case 3: command->ResetSuspend(); break;
      default: break;
    }
    const int32_t channel = (bits & 3) | ((bits & 4) ? 0x100 : 0) | ((bits & 8) ? 16 : 0);
    int32_t action = (kind & 8) ? 0x800 : 0x400;
    if (kind & 16) action = 0x1000 | ((kind & 32) ? 0x4000 : 0);
    const int32_t handle = payload.size() >= 4 ? static_cast<int32_t>((uint32_t{payload[0]} << 24) |
                                                                       (uint32_t{payload[1]} << 16) |
                                                                       (uint32_t{payload[2]} << 8) | payload[3])
                                               : 0x41;
    Try([&] {
      sm->HandleSweepData(0x120, action, channel, handle, kind & 7, static_cast<int32_t>(payload.size()), payload);
    });
    if (m.MeasureState() < 0 || m.MeasureState() > 6) std::abort();
    if (m.SuspendState < 0 || m.SuspendState > 2) std::abort();
    if ((m.PendingOffsetChannels & ~3) != 0 || (m.PendingAmplitudeChannels & ~3) != 0) std::abort();
    if (m.SuspendState != 1 && !m.SuspendedTraces.empty()) std::abort();
  }
  return 0;
}
