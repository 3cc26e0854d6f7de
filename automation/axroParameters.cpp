#include "automation/axroParameters.h"

#include <cmath>
#include <string>

#include "platform/Error.h"
#include "platform/Numeric.h"

namespace {

// Detector settings stay out of the client's lists: the instrument chooses them.
bool Taken(const clsVNASweepParameter& p) {
  return (p.ParameterType & clsVNASweepParameter::kSettable) != 0 && p.Name != "DET_BANDWIDTH" &&
         p.Name != "DET_SAMPLERATE";
}

// The value of level parameter q at step s of its level, in normalised units.
double StepValue(const clsVNASweepParameter& q, int32_t s) {
  if (q.SweepType() == clsVNASweepParameter::kSweepList) {
    // A list level really takes its list values; a line between first and last would show
    // values the instrument never set.
    const std::vector<int32_t> list = q.SweepValueList();
    if (s < 0 || static_cast<size_t>(s) >= list.size())
      throw Error::Runtime(RtErr::SubscriptOutOfRange, "axroParameters.LoadFromSweep");
    return list[static_cast<size_t>(s)] * q.NormMultiplier();
  }
  const double start = q.NormStartValue();
  if (q.Steps() == 0) return start;
  return start + (q.NormStopValue() - start) * s / q.Steps();
}

}  // namespace

void axroParameters::Add(const SweepParameterPtr& p) {
  auto item = std::make_shared<axroParameter>();
  item->AttachParameter(p);
  axroCollection::Add(item, p->Name);
}

int32_t axroParameters::TraceCount(const clsVNASweepParameter* p) {
  if (!p) return 0;
  int32_t n = 1;
  try {
    for (const clsVNASweepParameter* l = p; l->ChildParameter; l = l->ChildParameter.get())
      n = MulI32(n, AddI32(l->Steps(), 1));
  } catch (...) {
    throw CurrentError("axroParameters.TraceCount");
  }
  return n;
}

void axroParameters::LoadFromSweep(const clsVNASweep& sweep, int32_t traceNumber) {
  for (const SweepParameterPtr& p : sweep.FixedParameters)
    if (p && Taken(*p)) Add(p);
  for (const SweepParameterPtr& p : sweep.Parameters)
    if (p && Taken(*p)) Add(p);
  if (traceNumber <= 0) return;

  // The outermost level varies slowest: peel off one level's step after the other.
  const clsVNASweepParameter* level = sweep.FirstParam.get();
  int32_t n = TraceCount(level);
  if (n <= 1) return;
  int32_t i = traceNumber - 1;
  for (; level; level = level->ChildParameter.get()) {
    i %= n;
    n = TraceCount(level->ChildParameter);
    if (n < 1) return;
    const int32_t s = i / n;
    for (const clsVNASweepParameter* q = level; q; q = q->NextParameter.get()) {
      if (!Exists(q->Name)) continue;
      const axroParameter::Ptr item = Item(q->Name);
      item->SetIsSweep(false);
      item->SetCurrentValue(StepValue(*q, s));
    }
  }
}
