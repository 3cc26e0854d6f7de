/*
 * Copies an instrument sweep parameter into the snapshot's fields and writes them back.
 * AttachParameter builds the scaled list before it touches any member, so a failing call leaves
 * the snapshot unchanged. Update mutes the parameter's events, converts every value through Raw,
 * writes them all, then unmutes and notifies once.
 */
#include "automation/axroParameter.h"

#include "platform/Error.h"
#include "platform/Numeric.h"

namespace {

// Source name given to errors raised while converting values for Update.
constexpr const char* kUpdate = "axroParameter.Update";

// value / multiplier rounded half to even; Overflow outside 32 bits and for a value that is not finite.
int32_t Raw(double value, double multiplier) {
  try {
    return CLng(value / multiplier);
  } catch (...) {
    // Any conversion failure is rethrown under Update's source name.
    throw CurrentError(kUpdate);
  }
}

}  // namespace

void axroParameter::AttachParameter(const SweepParameterPtr& p) {
  if (!p) throw Error::Runtime(RtErr::ObjectNotSet, "axroParameter.AttachParameter");
  const int32_t sweepType = p->SweepType();
  std::vector<double> list;
  if (sweepType == clsVNASweepParameter::kSweepList) {
    const std::vector<int32_t> raw = p->SweepValueList();
    if (raw.empty()) throw Error::Runtime(RtErr::SubscriptOutOfRange, "axroParameter.AttachParameter");
    const double m = p->NormMultiplier();
    list.reserve(raw.size());
    // Each raw integer is scaled to normalised units, e.g. 2500 with multiplier 1000 gives
    // 2500000.
    for (int32_t v : raw) list.push_back(v * m);
  }
  // Members are assigned only here, after the only check that can throw has passed.
  m_parameter = p;
  m_name = p->Name;
  m_dimension = p->UnitString();
  m_minValue = p->NormMinValue();
  m_maxValue = p->NormMaxValue();
  m_currentValue = p->NormCurrentValue();
  m_startValue = p->NormStartValue();
  m_stopValue = p->NormStopValue();
  m_steps = p->Steps();
  m_isSweep = !p->IsFixed();
  m_sweepType = sweepType;
  m_list = std::move(list);
}

void axroParameter::Update() {
  if (!m_parameter) return;
  clsVNASweepParameter& p = *m_parameter;
  const double m = p.NormMultiplier();
  // Muted so that each setter below does not notify on its own.
  p.NoEvents = true;
  int32_t current = 0, start = 0, stop = 0;
  const bool list = m_sweepType == clsVNASweepParameter::kSweepList;
  std::vector<int32_t> raw;
  try {
    current = Raw(m_currentValue, m);
    start = Raw(m_startValue, m);
    stop = Raw(m_stopValue, m);
    if (list) {
      if (m_list.empty()) throw Error::Runtime(RtErr::SubscriptOutOfRange, kUpdate);
      raw.reserve(m_list.size());
      for (double v : m_list) raw.push_back(Raw(v, m));
    }
  } catch (...) {
    // Events are restored before rethrowing, so a failed Update does not leave the parameter
    // silenced.
    p.NoEvents = false;
    throw;
  }

  // Everything converted: the writes below cannot fail, so the parameter changes completely or
  // not at all, and its owner hears of it once.
  p.SetCurrentValue(current);
  p.SetStartValue(start);
  p.SetStopValue(stop);
  p.SetSweepType(m_sweepType);
  if (list) p.SetSweepValueList(raw);
  p.SetSteps(m_steps);
  p.NoEvents = false;
  // Raised only after NoEvents is cleared, so the owner hears of the change once.
  p.RaiseChange();
  p.UpdateControl();
}
