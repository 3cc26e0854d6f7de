// Feeds the instrument control arbitrary calibration files as the instrument's answers to its load
// at connect, then more files outside the load. Only the loading may change what it holds: each
// file is taken or skipped, the load reaches "Idle" once every queued file was answered, and a
// detector calibration held is never an empty one.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "calibration/clsVNACalData.h"
#include "calibration/clsVNADetectorCalibration.h"
#include "control/clsVNAControl.h"
#include "instrument/clsVNACommand.h"
#include "measurement/PortCalDataSet.h"
#include "measurement/clsVNADataSet.h"
#include "platform/EventLoop.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

class Channel : public IVNAChannel {
 public:
  bool Connected() const override { return true; }
  void SendData(const std::vector<uint8_t>&, int32_t, bool) override {}
};

}  // namespace

// The input is a list of files: a name byte (0 and 1 the detector tables, 2..19 the port files in
// the load's order, 20 the generator table, others the next queued name), a 16-bit little-endian
// length, then that many bytes (or what is left).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PlainEventLoop loop;
  ScopedEventLoop scope(loop);
  auto channel = std::make_shared<Channel>();
  auto command = std::make_shared<clsVNACommand>(loop);
  command->InitChannel(channel);
  clsVNAControl control(loop);
  control.SetAutoLoad(true);
  control.SetVNACommand(command);
  command->Connect(true);
  clsVNASystem& sys = *command->VNASystem();
  sys.FwMajor = 1;
  sys.FwMinor = 10;
  sys.FwMinHostMajor = 1;
  command->SystemChange();
  loop.RunFor(500);
  Check(control.FileQueue().has_value());

  const auto& names = clsVNAControl::LoadFileNames();
  size_t pos = 0;
  int answered = 0;
  while (pos < size) {
    const uint8_t which = data[pos++];
    size_t n = 0;
    if (pos + 2 <= size) {
      n = static_cast<size_t>(data[pos] | (data[pos + 1] << 8));
      pos += 2;
    }
    n = std::min(n, size - pos);
    const std::vector<uint8_t> file(data + pos, data + pos + n);
    pos += n;
    std::string name;
    if (which < names.size()) name = names[which];
    else if (which == 20) name = "GENPWR.CAL";
    else if (control.FileQueue() && !control.FileQueue()->empty()) name = control.FileQueue()->front();
    else name = names[which % names.size()];
    const bool wasQueued = control.FileQueue() && !control.FileQueue()->empty() && control.FileQueue()->front() == name;
    command->FileIO(name, 1, static_cast<int32_t>(n), 0, static_cast<int32_t>(n), file);
    if (wasQueued) ++answered;
    loop.RunFor(0);
  }
  if (answered >= 20) Check(control.SystemStatus() == 4 && !control.FileQueue());
  else Check(control.SystemStatus() == 2);
  Check(!DetCalA || !DetCalA->IQBins().empty());
  Check(!DetCalB || !DetCalB->IQBins().empty());
  command->Connect(false);
  Check(control.SystemStatus() == 0 && !DetCalA && !DetCalB && !GeneratorPowerCal && !PortCalDataSet);
  control.SetVNACommand(nullptr);
  return 0;
}
