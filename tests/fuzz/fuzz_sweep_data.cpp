// Feeds arbitrary bytes to the sweep-data parser, then as sweep data of a known sweep into the
// manager (whole, repeated and split in two, so that parts meet), then as a stop notice; and to
// the sweep and parameter record readers. Only Error may escape the routines, the parser never
// reads past the bytes, a failed parse never carries samples, and no delivered or stored trace
// lacks the samples it counts.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "instrument/clsVNASweep.h"
#include "instrument/clsVNASweepManager.h"
#include "instrument/clsVNASweepParameter.h"
#include "instrument/clsVNATrace.h"
#include "platform/Error.h"

namespace {

template <class F>
void Try(F f) {
  try {
    f();
  } catch (const Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SweepData::Packet p = SweepData::Parse(data, size);
  if (p.consumed > size) std::abort();
  if (!p.Ok() && !p.Samples.empty()) std::abort();
  // A block that ends at its header carries no samples; any other carries all it announces.
  if (p.Ok() && !p.HeaderOnly() && p.Samples.size() != static_cast<size_t>(std::max(p.NrSamples, 0))) std::abort();

  std::vector<uint8_t> bytes(data, data + size);
  clsVNASweepManager mgr;
  auto sweep = std::make_shared<clsVNASweep>();
  sweep->Handle = p.SweepHandle;
  auto outer = std::make_shared<clsVNASweepParameter>();
  outer->Handle = 16;
  outer->SetSteps(3);
  auto inner = std::make_shared<clsVNASweepParameter>();
  inner->Handle = 17;
  inner->SetSteps(100);
  sweep->AddChildParameter(outer);
  sweep->AddChildParameter(inner);
  mgr.AddSweep(sweep);
  int64_t seen = 0;
  mgr.SweepTrace.Connect([&](const SweepPtr&, const TracePtr& t) {
    if (t && static_cast<size_t>(t->NrSamples()) != t->Samples().size()) std::abort();
    ++seen;
  });
  const int32_t n = static_cast<int32_t>(size);
  for (int32_t action : {0x400, 0x800, 0x400}) Try([&] { mgr.HandleSweepData(0x120, action, 1, 0, 0, n, bytes); });
  size_t half = size / 2;
  std::vector<uint8_t> a(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(half));
  std::vector<uint8_t> b(bytes.begin() + static_cast<std::ptrdiff_t>(half), bytes.end());
  Try([&] { mgr.HandleSweepData(0x120, 0x400, 1, 0, 0, static_cast<int32_t>(a.size()), a); });
  Try([&] { mgr.HandleSweepData(0x120, 0x400, 1, 0, 0, static_cast<int32_t>(b.size()), b); });
  for (const auto& t : sweep->Traces())
    if (static_cast<size_t>(t->NrSamples()) != t->Samples().size()) std::abort();
  Try([&] { mgr.HandleSweepData(0x120, 0x1000, 0, p.SweepHandle, 0, 0, {}); });
  if (mgr.PartialTraces().Count() != 0 || sweep->Traces().Count() != 0) std::abort();

  clsVNATrace t;
  Try([&] { t.PutTraceData(bytes); });
  clsVNASweep s;
  Try([&] { s.PutSweepData(bytes); });
  std::vector<uint8_t> out;
  Try([&] { s.GetSweepData(out, true); });
  Try([&] { s.NumberOfTraces(); });
  clsVNASweepParameter par;
  Try([&] { par.PutParameterData(bytes); });
  par.GetParameterData(out, "X");
  Try([&] { par.SettingsString(); });
  return 0;
}
