// The measurement's sweep-data road: every trace of a sweep it started becomes two clsVNAData
// (one per receiver), routed into the calibration sets of its setup and cycle, or stored as a
// detector reference; the setup's data set is corrected once its last cycle is in.
#include <string>

#include "foundation/modMain.h"
#include "measurement/clsVNAMeasurement.h"
#include "platform/DateTime.h"

namespace {

// Source name carried by every error built in this file and by the log entry HandleTrace writes.
constexpr const char* kSource = "clsVNAMeasurement.clsVNACommand_SweepTrace";
constexpr int32_t kNotice = 0x1000;
constexpr int32_t kNoticeEnded = 0x4000;
// Samples are divided by this, so the largest int32 maps to 1.0; for example, a sample of
// 1073741824 becomes about 0.5.
constexpr double kFullScale = 2147483647.0;
// Further sample pairs per point that the measurement skips.
constexpr int32_t kExtraPairs[] = {0x100, 0x200, 0x400, 0x1000};

// Error number 0 with the reason appended; thrown from the handlers below and caught and logged by
// HandleTrace.
Error BadTrace(const std::string& what) { return Error::Object(0, kSource, "Trace dropped: " + what); }

// 32-bit words per point of a trace of these channel bits.
int32_t WordsPerPoint(int32_t channel) {
  // Each set bit among 1, 2 and the four extra bits adds one I/Q pair of two words; for example,
  // channel 3 | 0x100 gives 6 words per point.
  int32_t words = 0;
  if (channel & 1) words += 2;
  if (channel & 2) words += 2;
  for (int32_t bit : kExtraPairs)
    if (channel & bit) words += 2;
  return words;
}

// A null parameter is never a frequency; only the low byte of ParameterType is tested against 1.
bool IsFrequency(const SweepParameterPtr& p) { return p && (p->ParameterType & 0xFF) == 1; }

}  // namespace

// A sweep is owned when the sweep manager's current object under the port sweep's or the main
// sweep's name is this very pointer; a same-named sweep held elsewhere does not count.
bool clsVNAMeasurement::OwnsSweep(const SweepPtr& Sweep) const {
  if (!m_command) return false;
  // A notice of a sweep nobody knows can only end a run; an idle measurement has none to end.
  if (!Sweep) return m_measureState != 0;
  const auto& sm = m_command->VNASweepManager();
  if (!sm) return false;
  return (m_portSweep && sm->Sweep(m_portSweep->Name) == Sweep) || (m_sweep && sm->Sweep(m_sweep->Name) == Sweep);
}

// While SuspendState is 1, traces are queued in SuspendedTraces instead of handled; a null trace,
// which would end the run, is dropped rather than queued.
void clsVNAMeasurement::clsVNACommand_SweepTrace(const SweepPtr& Sweep, const TracePtr& Trace) {
  if (!OwnsSweep(Sweep)) return;
  if (SuspendState == 1) {
    if (Trace) SuspendedTraces.push_back(Trace);
    return;
  }
  HandleTrace(Sweep, Trace);
}

// The checks run in this order: a null trace or an ending notice stops the run, other notices are
// ignored, data while idle stops the sweep, and only then is the trace converted. Any exception
// from conversion or routing is logged here, so it never reaches the sender.
void clsVNAMeasurement::HandleTrace(const SweepPtr& Sweep, const TracePtr& Trace) {
  try {
    if (!Trace) {
      if (m_measureState != 0) SetMeasureState(0);
      return;
    }
    if (Trace->Action & kNotice) {
      if (Trace->Action >= kNoticeEnded && m_measureState != 0) SetMeasureState(0);
      return;
    }
    if (m_measureState == 0) {
      DebugPrint("Sweep Data in Idle state");
      // Sample data while idle means a sweep is still running that the measurement no longer
      // expects.
      StopSweep(true);
      return;
    }
    if (!ActiveMeasureSet) return;
    const int32_t mode = Trace->SweepCalMode;
    // Mode 0 is routed as measurement data and modes 2 to 6 as detector references; mode 1 and any
    // other value are dropped unconverted.
    if (mode != 0 && (mode < 2 || mode > 6)) return;
    // Both objects are always built, but a receiver whose channel bit is clear leaves its object
    // empty.
    auto data1 = std::make_shared<clsVNAData>(), data2 = std::make_shared<clsVNAData>();
    TraceToData(Sweep, *Trace, *data1, *data2);
    if (mode == 0) HandleMeasurementTrace(Trace, data1, data2);
    else HandleDetectorTrace(Trace, data1, data2);
  } catch (...) {
    const Error e = CurrentError(kSource);
    LogErrorReport(e.Number, e.Description, kSource);
  }
}

// The step counter runs over setups times cycles, step = setupIndex * cycles + cycle. For example,
// with 3 cycles, step 7 is setup index 2 (Item 3, since m_setups is 1-based) in cycle 1.
void clsVNAMeasurement::HandleMeasurementTrace(const TracePtr& Trace, const clsVNAData::Ptr& Data1,
                                               const clsVNAData::Ptr& Data2) {
  const int32_t cycles = ActiveMeasureSet->Cycles;
  // Checked before the division below; Cycles of zero or less aborts the trace.
  if (cycles <= 0) throw Error::Runtime(RtErr::DivisionByZero, kSource);
  const int32_t step = Trace->CurrentStep;
  if (step < 0 || step >= Trace->NrSteps) throw BadTrace("step " + std::to_string(step) + " of " + std::to_string(Trace->NrSteps));
  const int32_t setupIndex = step / cycles;
  const int16_t cycle = static_cast<int16_t>(step % cycles);
  if (setupIndex >= m_setups.Count())
    throw BadTrace("setup " + std::to_string(setupIndex + 1) + " of " + std::to_string(m_setups.Count()));
  const clsVNAMeasureSetup::Ptr setup = m_setups.Item(setupIndex + 1);
  const clsVNAMeasureSet::Ptr set =
      m_calibrationIndex <= 0 ? setup->MeasureSet() : setup->CalMeasureSets().Item(m_calibrationIndex);
  if (!set) throw Error::Runtime(RtErr::ObjectNotSet, kSource);
  const bool lastStep = step >= Trace->NrSteps - 1;
  const bool lastCycle = cycle >= cycles - 1;

  // SuspendState 2 is a replay after a halt: nothing is stored, but the last-step state change
  // below still happens.
  if (SuspendState != 2) {
    switch (RunMode) {
      case 2: set->HandleIQData(cycle, Data1, Data2); break;
      case 3: set->HandleIQIsolationData(cycle, Data1, Data2); break;
      default: set->HandleData(cycle, Data1, Data2); break;
    }
  }
  // Only the trace of the final step moves the state: states 1 and 3 go idle, state 2 recalibrates
  // if stale, and others are left as they are.
  if (lastStep) {
    switch (m_measureState) {
      case 1:
      case 3: SetMeasureState(0); break;
      case 2: RecalibrateIfStale(); break;
      default: break;
    }
  }
  if (SuspendState == 2) return;
  // Normalization runs once per setup, after its last cycle's data is in; UpdateData gets the
  // 1-based setup number.
  if (lastCycle) {
    if (m_calibrationIndex <= 0) setup->DataSet()->NormalizeMeasurement();
    else setup->DataSet()->NormalizeCalibration();
    UpdateData(m_calibrationIndex, m_nrCalibrations, static_cast<int16_t>(setupIndex + 1), m_nrTraces);
  }
  // Reached only when data was stored, so a replay never marks the measurement dirty.
  SetDirty(true);
}

// Each step here is one setup, not setup-times-cycles. PendingOffsetChannels and
// PendingAmplitudeChannels hold bits 1 and 2 for the receivers still awaited, and each mode clears
// the bits it has received. Only when the mode's masks are empty does the state advance and
// CalibrationStale reset.
void clsVNAMeasurement::HandleDetectorTrace(const TracePtr& Trace, const clsVNAData::Ptr& Data1,
                                            const clsVNAData::Ptr& Data2) {
  const int32_t step = Trace->CurrentStep;
  if (step < 0 || step >= Trace->NrSteps || step >= m_setups.Count())
    throw BadTrace("detector step " + std::to_string(step) + " of " + std::to_string(m_setups.Count()) + " setups");
  const int16_t setup = static_cast<int16_t>(step + 1);
  const int32_t channel = Trace->SweepChannel;
  const bool lastStep = step >= Trace->NrSteps - 1;
  // Replayed after a halt: only the state and the pending sets move.
  const bool store = SuspendState != 2;
  const bool iq = RunMode == 2 || RunMode == 3;
  auto amplitude = [&](int32_t port, const clsVNAData::Ptr& data) {
    if (!store) return;
    if (iq) SetTraceAmplitudeIQCalibration(setup, port, data);
    else SetTraceAmplitudeCalibration(setup, port, data);
  };
  auto offset = [&](int32_t port, const clsVNAData::Ptr& data) {
    if (store) SetTraceOffsetCalibration(setup, port, data);
  };
  bool complete = false;
  switch (Trace->SweepCalMode) {
    case 2:
      if (channel & 1) offset(1, Data1);
      if (channel & 2) offset(2, Data2);
      // An offset reference completes the calibration only if no amplitude reference is still
      // pending either.
      PendingOffsetChannels &= ~(channel & 3);
      complete = PendingOffsetChannels == 0 && PendingAmplitudeChannels == 0;
      break;
    case 3:
      if (channel & 1) amplitude(1, Data1);
      if (channel & 2) amplitude(2, Data2);
      PendingAmplitudeChannels &= ~(channel & 3);
      complete = PendingAmplitudeChannels == 0;
      break;
    case 4:
      if (store && (channel & 1)) SetTraceDeepIsolationCalibration(setup, 1, Data1);
      if (store && (channel & 2)) SetTraceDeepIsolationCalibration(setup, 2, Data2);
      // A deep isolation trace completes on its own and touches neither pending mask.
      complete = true;
      break;
    default:  // 5, 6: port 1 drives in the first pass, port 2 in the second
      if (PendingAmplitudeChannels & 1) {
        if (channel & 2) offset(2, Data2);
        if (channel & 1) amplitude(1, Data1);
      } else if (PendingAmplitudeChannels & 2) {
        if (channel & 1) offset(1, Data1);
        if (channel & 2) amplitude(2, Data2);
      }
      // Each pass clears its bit only on its final step. For example, masks of 3 become 2 after
      // the first pass and 0 after the second, so both full passes are needed.
      if (lastStep) {
        if (PendingAmplitudeChannels & 1) PendingAmplitudeChannels &= ~1;
        else PendingAmplitudeChannels &= ~2;
      }
      complete = PendingAmplitudeChannels == 0;
      break;
  }
  // An incomplete calibration leaves both the measure state and CalibrationStale untouched.
  if (!complete) return;
  // On completion, states 3 and 4 go idle, 5 returns to 1, and 6 returns to 2.
  if (lastStep) {
    switch (m_measureState) {
      case 3:
      case 4: SetMeasureState(0); break;
      case 5: SetMeasureState(1); break;
      case 6: SetMeasureState(2); break;
      default: break;
    }
  }
  CalibrationStale = false;
}

// P ends as the innermost parameter of the chain and F as its last frequency-type parameter.
// Failing that, F is the sweep's fixed VNA_FREQUENCY, then the sweep manager's.
void clsVNAMeasurement::TraceToData(const SweepPtr& Sweep, const clsVNATrace& Trace, clsVNAData& Data1,
                                    clsVNAData& Data2) const {
  if (!Sweep || !Sweep->FirstParam) throw BadTrace("its sweep has no parameters");
  SweepParameterPtr P = Sweep->FirstParam, F;
  for (SweepParameterPtr q = P; q; q = q->ChildParameter) {
    if (IsFrequency(q)) F = q;
    P = q;
  }
  if (!F) F = Sweep->FixedParameter("VNA_FREQUENCY");
  if (!F && m_command && m_command->VNASweepManager()) F = m_command->VNASweepManager()->Parameter("VNA_FREQUENCY");

  const int32_t channel = Trace.SweepChannel;
  const int32_t words = WordsPerPoint(channel);
  const int32_t n = Trace.NrPoints;
  const std::vector<int32_t>& samples = Trace.Samples();
  // The buffer must hold exactly points times words per point, and at least one receiver bit must
  // be set; otherwise the trace is dropped.
  if (n <= 0 || (channel & 3) == 0 || samples.size() != static_cast<size_t>(n) * static_cast<size_t>(words))
    throw BadTrace(std::to_string(samples.size()) + " samples for " + std::to_string(n) + " points of channel " +
                   std::to_string(channel));

  // The point axis in SI units; an innermost sweep of type 1 is taken as linear.
  std::vector<double> x(static_cast<size_t>(n));
  // A list sweep takes its first n normalized values; any further list entries are ignored.
  if (P->SweepType() == clsVNASweepParameter::kSweepList) {
    const std::vector<double> list = P->NormSweepValueList();
    if (list.size() < static_cast<size_t>(n))
      throw BadTrace(std::to_string(n) + " points for a list of " + std::to_string(list.size()));
    for (int32_t i = 0; i < n; ++i) x[static_cast<size_t>(i)] = list[static_cast<size_t>(i)];
  } else {
    // A linear sweep of Steps() steps has Steps()+1 points, spaced evenly. For example, start 1e6,
    // stop 3e6 and n 3 give 1e6, 2e6 and 3e6.
    if (P->Steps() + 1 != n)
      throw BadTrace(std::to_string(n) + " points for a sweep of " + std::to_string(P->Steps() + 1));
    const double start = P->NormStartValue();
    double step = n > 1 ? (P->NormStopValue() - start) / (n - 1) : 0;
    // Kept as the instrument's own axis had it: a sweep of no width counts up from its start.
    if (step == 0) step = start;
    x[0] = start;
    for (int32_t i = 1; i < n; ++i) x[static_cast<size_t>(i)] = x[static_cast<size_t>(i) - 1] + step;
  }

  bool hasFrequency = false;
  double frequency = 0;
  // An outer frequency is stamped only when F is not the point axis itself; when F is P, x already
  // holds the frequencies.
  if (F != P && F) {
    hasFrequency = true;
    const int32_t cycles = ActiveMeasureSet && ActiveMeasureSet->Cycles > 0 ? ActiveMeasureSet->Cycles : 1;
    // Same split as HandleMeasurementTrace: with 2 cycles, step 5 is outer index 2.
    const int32_t k = Trace.CurrentStep / cycles;
    if (F->SweepType() == clsVNASweepParameter::kSweepList) {
      // Trace k of an outer list takes the k-th value of that list.
      const std::vector<int32_t> raw = F->SweepValueList();
      // Raw list values are scaled by NormMultiplier; an index outside the list falls back to the
      // start value.
      frequency = k >= 0 && static_cast<size_t>(k) < raw.size() ? raw[static_cast<size_t>(k)] * F->NormMultiplier()
                                                                 : F->NormStartValue();
    } else if (F->Steps() > 0) {
      // Linear interpolation over the outer steps; for example, start 1e9, stop 2e9, 4 steps and k
      // 1 give 1.25e9.
      frequency = F->NormStartValue() + (F->NormStopValue() - F->NormStartValue()) * k / F->Steps();
    } else {
      frequency = F->NormStartValue();
    }
  }

  // Both receivers share one timestamp.
  const DateValue now = NowDate();
  int32_t at = 0;
  // Reads the I/Q pair at word offset at within each point's block of words, then moves at on by 2
  // for the next receiver. For example, channel 3 with 4 words reads words 0,1 for port 1 and 2,3
  // for port 2. Words of the extra pairs are skipped.
  auto fill = [&](clsVNAData& d, int32_t port) {
    std::vector<double> i(static_cast<size_t>(n)), q(static_cast<size_t>(n));
    const int32_t* s = samples.data() + at;
    for (int32_t p = 0; p < n; ++p, s += words) {
      i[static_cast<size_t>(p)] = s[0] / kFullScale;
      q[static_cast<size_t>(p)] = s[1] / kFullScale;
    }
    at += 2;
    if (hasFrequency) d.SetFrequency(frequency);
    d.TimeStamp = now;
    // Temperature is read by receiver index 0 or 1, and is 0 when there is no command object.
    d.Temperature = m_command ? m_command->Temperature(port) : 0;
    d.SetFData(x);
    d.SetIRData(std::move(i));
    d.SetQRData(std::move(q));
  };
  if (channel & 1) fill(Data1, 0);
  // With only bit 2 set, Data2 reads from offset 0, because at was never advanced.
  if (channel & 2) fill(Data2, 1);
}
