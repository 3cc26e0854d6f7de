// The measurement's run control: the five runs, the detector-calibration passes, stop and the
// wait for it, suspend / halt / resume, the watched parameters and the command layer's
// notifications.
#include "foundation/modMain.h"
#include "measurement/PortCalDataSet.h"
#include "measurement/clsVNAMeasurement.h"
#include "platform/EventLoop.h"
#include "platform/Numeric.h"

namespace {

// Prefix for Error sources; the method name is appended to it.
constexpr const char* kClass = "clsVNAMeasurement.";

// Follows ChildParameter links to the deepest parameter. A null start stays null.
SweepParameterPtr Innermost(SweepParameterPtr p) {
  while (p && p->ChildParameter) p = p->ChildParameter;
  return p;
}

// Runs each step of a resume even when one before it failed.
template <class F>
void Tolerant(F&& step) {
  // Every exception is swallowed, not only Error. A failing step is neither reported nor allowed
  // to stop the next step.
  try {
    step();
  } catch (...) {
  }
}

}  // namespace

// Old subscriptions are reset first so that events are never delivered twice. With no command
// object, the measurement ends with no subscriptions.
void clsVNAMeasurement::SubscribeRun() {
  m_commandConnect.Reset();
  m_commandSuspend.Reset();
  m_commandTrace.Reset();
  if (!m_command) return;
  m_commandConnect = m_command->Connect.Subscribe([this](bool up) { clsVNACommand_Connect(up); });
  m_commandSuspend = m_command->Suspend.Subscribe([this](int32_t s) { clsVNACommand_Suspend(s); });
  m_commandTrace = m_command->SweepTrace.Subscribe(
      [this](const SweepPtr& sweep, const TracePtr& trace) { clsVNACommand_SweepTrace(sweep, trace); });
}

void clsVNAMeasurement::SubscribeParameters() {
  // Rebuilt on each InitSweepParameters call, so the list holds subscriptions only for the
  // currently bound parameters.
  m_parameterChanges.clear();
  const SweepParameterPtr watched[] = {clsParamFrequency,  clsParamPower,        clsParamBiasVoltage,
                                       clsParamBiasCurrent, clsParamSampleRate,  clsParamBandwidth,
                                       clsParamAttenuation1, clsParamAttenuation2};
  for (const SweepParameterPtr& p : watched) {
    if (!p) continue;
    // The handler holds the parameter only weakly. A change arriving after the parameter is gone
    // is ignored.
    std::weak_ptr<clsVNASweepParameter> weak = p;
    m_parameterChanges.push_back(p->Change.Subscribe([this, weak] {
      if (SweepParameterPtr param = weak.lock()) ParameterChanged(param);
    }));
  }
  if (clsParameterGenPort)
    m_parameterChanges.push_back(clsParameterGenPort->Change.Subscribe([this] { clsParameterGenPort_Change(); }));
}

// ---- the runs ----

bool clsVNAMeasurement::CanRun(const SweepPtr& Needed, const char* Source) const {
  // A missing command object raises an error. A disconnected instrument, a state other than idle
  // (0), a missing sweep or an active suspend just return false.
  if (!m_command) throw Error::Runtime(RtErr::ObjectNotSet, std::string(kClass) + Source);
  return m_command->Connected() && m_measureState == 0 && Needed && SuspendState == 0;
}

int32_t clsVNAMeasurement::MeasureChannel() const {
  // Returns the channel code passed to the sweep manager: 19 when the active measure set has
  // cycles and its first cycle generates on port 0, otherwise 3.
  return ActiveMeasureSet && ActiveMeasureSet->Cycles > 0 && ActiveMeasureSet->MeasureCycle(0).GeneratorPort == 0
             ? 19
             : 3;
}

void clsVNAMeasurement::RunSweepOnce() {
  if (!CanRun(m_portSweep, "RunSweepOnce")) return;
  const auto& sm = m_command->VNASweepManager();
  m_vna->UpdateChannelFunctions();
  SetupAllIQCalibrations();
  // This runs while the state is still 0, so a stale calibration starts detector calibration and
  // sets state 4. The next SetMeasureState then turns that into 5 (single sweep) or 6 (continuous
  // sweep).
  RecalibrateIfStale();
  m_calibrationIndex = 0;
  ActiveMeasureSet = m_master->MeasureSet();
  SetupGenPortList();
  SetHoldoffFromSweepTime();
  RunMode = 4;
  SetMeasureState(m_measureState == 4 ? 5 : 1);
  RefreshPortSweep();
  // The refresh copies the user's hold-off back over the one just derived from the sweep time.
  SetHoldoffFromSweepTime();
  sm->UploadSweep(m_portSweep);
  // Measurement runs use MeasureChannel, while calibration runs always pass channel 3.
  sm->RunSweepOnce(m_portSweep, MeasureChannel(), 0, m_sweep);
}

void clsVNAMeasurement::RunSweep() {
  if (!CanRun(m_portSweep, "RunSweep")) return;
  const auto& sm = m_command->VNASweepManager();
  m_vna->UpdateChannelFunctions();
  SetupAllIQCalibrations();
  RecalibrateIfStale();
  m_calibrationIndex = 0;
  ActiveMeasureSet = m_master->MeasureSet();
  SetupGenPortList();
  SetHoldoffFromSweepTime();
  RunMode = 4;
  SetMeasureState(m_measureState == 4 ? 6 : 2);
  // A continuous run also uploads the user sweep, which RunSweepOnce does not.
  if (m_sweep) sm->UploadSweep(m_sweep);
  RefreshPortSweep();
  SetHoldoffFromSweepTime();
  sm->UploadSweep(m_portSweep);
  sm->RunSweep(m_portSweep, MeasureChannel(), 0, m_sweep);
}

void clsVNAMeasurement::RunCalibration(int16_t CalIndex) {
  if (!CanRun(m_portSweep, "RunCalibration")) return;
  const auto& sm = m_command->VNASweepManager();
  m_vna->UpdateChannelFunctions();
  SetupAllIQCalibrations();
  RecalibrateIfStale();
  m_calibrationIndex = CalIndex;
  // CalIndex selects one of the master's calibration measure sets (1-based). The hold-off is
  // copied from the user sweep rather than derived from the sweep time.
  ActiveMeasureSet = m_master->CalMeasureSets().Item(CalIndex);
  SetupGenPortList();
  CopyHoldoffFromSweep();
  RunMode = 1;
  SetMeasureState(m_measureState == 4 ? 5 : 1);
  RefreshPortSweep();
  sm->UploadSweep(m_portSweep);
  sm->RunSweepOnce(m_portSweep, 3, 0, m_sweep);
}

void clsVNAMeasurement::RunIQCalibration() {
  // The IQ calibrations require the user sweep rather than the port sweep. They also skip
  // SetupAllIQCalibrations.
  if (!CanRun(m_sweep, "RunIQCalibration")) return;
  const auto& sm = m_command->VNASweepManager();
  m_vna->UpdateChannelFunctions();
  RecalibrateIfStale();
  m_calibrationIndex = 0;
  ActiveMeasureSet = m_master->MeasureSet();
  SetupGenPortList();
  CopyHoldoffFromSweep();
  RunMode = 2;
  SetMeasureState(m_measureState == 4 ? 5 : 1);
  RefreshPortSweep();
  sm->UploadSweep(m_portSweep);
  sm->RunSweepOnce(m_portSweep, 3, 0, m_sweep);
}

void clsVNAMeasurement::RunIQIsolationCalibration() {
  if (!CanRun(m_sweep, "RunIQIsolationCalibration")) return;
  const auto& sm = m_command->VNASweepManager();
  m_vna->UpdateChannelFunctions();
  RecalibrateIfStale();
  m_calibrationIndex = 0;
  ActiveMeasureSet = m_master->MeasureSet();
  SetupGenPortList();
  CopyHoldoffFromSweep();
  RunMode = 3;
  sm->UploadSweep(m_sweep);
  RefreshPortSweep();
  sm->UploadSweep(m_portSweep);
  StartDetectorCalibrationSweeps(3);
  // State 5 replaces the 4 set by StartDetectorCalibrationSweeps just above.
  SetMeasureState(5);
  sm->RunSweepOnce(m_portSweep, 3, 0, m_sweep);
}

// ---- detector calibration ----

void clsVNAMeasurement::StartDetectorCalibration(int32_t Channel) {
  if (!m_command) throw Error::Runtime(RtErr::ObjectNotSet, std::string(kClass) + "StartDetectorCalibration");
  m_command->VNASweepManager()->UploadSweep(m_sweep);
  StartDetectorCalibrationSweeps(Channel);
}

void clsVNAMeasurement::StartDetectorCalibrationSweeps(int32_t Mode) {
  const auto& sm = m_command->VNASweepManager();
  ResetDetectorCalibration();
  m_calibrationIndex = 0;
  ActiveMeasureSet = m_master->MeasureSet();
  // Channel bit 1 maps to port 0 and bit 2 to port 1. A port counts only if it exists and bit 1 of
  // its Capabilities is set.
  auto capable = [&](int16_t port) {
    const std::shared_ptr<clsVNAPort> p = m_command->VNAPort(port);
    return p && (p->Capabilities & 1) != 0;
  };
  // Example: Mode 3 with port 1 not capable becomes 1, so only channel 1 is calibrated on older
  // firmware.
  if (!capable(0)) Mode &= ~1;
  if (!capable(1)) Mode &= ~2;
  if (FwAtLeast1_00) {
    // One combined sweep of both receivers in two passes, whatever the channels asked for.
    sm->RunSweepOnce(m_sweep, 3, PortCalHasPower ? 6 : 5);
    // Both channels are marked pending whatever Mode allowed.
    PendingAmplitudeChannels = 3;
  } else {
    // One offset pass runs over the masked channels, then one amplitude pass per remaining channel
    // bit. Example: Mode 2 gives an offset pass and an amplitude pass on channel 2, with
    // PendingOffsetChannels set to 2.
    sm->RunSweepOnce(m_sweep, Mode, 2);
    PendingOffsetChannels = Mode;
    for (int32_t bit : {1, 2}) {
      if (!(Mode & bit)) continue;
      sm->RunSweepOnce(m_sweep, bit, 3);
      PendingAmplitudeChannels |= bit;
    }
  }
  // State 4 marks a running detector calibration; the run methods test for it.
  SetMeasureState(4);
}

bool clsVNAMeasurement::CheckCalibrationStale() const {
  // The flag set by ParameterChanged forces staleness. Otherwise, each setup's data set compares
  // the two current detector temperatures against kMaxTemperatureDrift.
  if (CalibrationStale) return true;
  if (!m_command) return false;
  const double t1 = m_command->Temperature(0), t2 = m_command->Temperature(1);
  for (const auto& s : m_setups)
    if (s->DataSet()->IsCalibrationStale(t1, t2, kMaxTemperatureDrift)) return true;
  return false;
}

void clsVNAMeasurement::RecalibrateIfStale() {
  // A single run under way (state 1) is left alone. States other than 0 and 2 do nothing here.
  if (m_measureState == 1 || !m_sweep || !CheckCalibrationStale()) return;
  const auto& sm = m_command->VNASweepManager();
  if (m_measureState == 0) {
    sm->UploadSweep(m_sweep);
    StartDetectorCalibrationSweeps(3);
  } else if (m_measureState == 2) {
    // End of a pass of a continuous sweep: stop, calibrate, and sweep on after the calibration.
    sm->StopSweep(false);
    StartDetectorCalibrationSweeps(3);
    // The continuous sweep is queued straight after the calibration, and the state becomes 6.
    sm->RunSweep(m_portSweep, 3, 0, m_sweep);
    SetMeasureState(6);
  }
}

void clsVNAMeasurement::SetTraceDeepIsolationCalibration(int16_t Setup, int32_t Port, const clsVNAData::Ptr& Data) {
  // These four setters pass detector-calibration results to one setup's data set, chosen by its
  // 1-based index.
  m_setups.Item(Setup)->DataSet()->SetDeepIsolationCalibration(Port, Data);
}

void clsVNAMeasurement::SetTraceOffsetCalibration(int16_t Setup, int32_t Port, const clsVNAData::Ptr& Data) {
  m_setups.Item(Setup)->DataSet()->SetOffsetCalibration(Port, Data);
}

void clsVNAMeasurement::SetTraceAmplitudeCalibration(int16_t Setup, int32_t Port, const clsVNAData::Ptr& Data) {
  m_setups.Item(Setup)->DataSet()->SetAmplitudeCalibration(Port, Data);
}

void clsVNAMeasurement::SetTraceAmplitudeIQCalibration(int16_t Setup, int32_t Port, const clsVNAData::Ptr& Data) {
  m_setups.Item(Setup)->DataSet()->SetAmplitudeIQCalibration(Port, Data);
}

// ---- run set-up ----

void clsVNAMeasurement::SetupGenPortList() {
  if (!m_genPortParameter || !ActiveMeasureSet) return;
  m_genPortParameter->SetSweepType(clsVNASweepParameter::kSweepList);
  m_genPortParameter->SetSweepValueList(ActiveMeasureSet->GenCycleList());
  // The generator-port parameter becomes a list sweep over the active set's cycles. Steps is
  // Cycles−1, so 3 cycles give 3 list values.
  m_genPortParameter->SetSteps(ActiveMeasureSet->Cycles - 1);
}

void clsVNAMeasurement::SetHoldoffFromSweepTime() {
  if (!m_portSweep || m_portSweep->SweepTimeMs == 0) return;
  const SweepParameterPtr inner = Innermost(m_portSweep->FirstParam);
  if (!inner) return;
  // Spreads the sweep time evenly over the innermost points. Example: 100 ms with 99 steps (100
  // points) gives 100 × 1000 / 100 = 1000 µs per point.
  const double us = static_cast<double>(m_portSweep->SweepTimeMs) * 1000.0 / (static_cast<double>(inner->Steps()) + 1);
  inner->CustomHoldoffTimeUs = NarrowI32(static_cast<int64_t>(RoundHalfEven(us)));
}

void clsVNAMeasurement::CopyHoldoffFromSweep() {
  // Used by calibration runs so that they keep the user's own hold-off.
  if (!m_portSweep || !m_sweep) return;
  const SweepParameterPtr to = Innermost(m_portSweep->FirstParam), from = Innermost(m_sweep->FirstParam);
  if (to && from) to->CustomHoldoffTimeUs = from->CustomHoldoffTimeUs;
}

void clsVNAMeasurement::SetupAllIQCalibrations() {
  for (auto& s : m_setups) s->DataSet()->SetupIQCalibrations();
}

int32_t clsVNAMeasurement::NrCycles() const {
  const clsVNAMeasureSet::Ptr set = m_master ? m_master->MeasureSet() : nullptr;
  // Without a master or measure set, one cycle is assumed.
  return set ? set->Cycles : 1;
}

// ---- stop and the wait for it ----

void clsVNAMeasurement::StopSweep(bool Abort) {
  if (!m_command) throw Error::Runtime(RtErr::ObjectNotSet, std::string(kClass) + "StopSweep");
  // When disconnected, nothing is sent and the state simply becomes idle.
  if (!m_command->Connected()) {
    SetMeasureState(0);
    return;
  }
  const auto& sm = m_command->VNASweepManager();
  switch (m_measureState) {
    case 0: sm->StopSweep(Abort); break;
    // A second stop while already stopping (state 3) always aborts.
    case 3: sm->StopSweep(true); break;
    default:
      sm->StopSweep(Abort);
      // Any running state enters state 3; WaitForStop then waits for the state to return to 0.
      SetMeasureState(3);
      break;
  }
}

void clsVNAMeasurement::WaitForStop() {
  // A wait already running (a stop requested from inside it) is the one that waits.
  if (m_waitingForStop) return;
  IEventLoop& loop = EventLoop();
  // The wait is bounded. It pumps the event loop until the state reaches 0 or kStopWaitSeconds
  // pass, then forces state 0.
  const double deadline = loop.Seconds() + kStopWaitSeconds;
  m_waitingForStop = true;
  try {
    while (m_measureState != 0 && loop.Seconds() < deadline) loop.DoEvents();
  } catch (...) {
    // The flag is cleared before rethrowing so that later waits are not skipped.
    m_waitingForStop = false;
    throw;
  }
  m_waitingForStop = false;
  if (m_measureState != 0) SetMeasureState(0);
}

// ---- suspend, halt, resume ----

void clsVNAMeasurement::clsVNACommand_Suspend(int32_t State) {
  // State codes from the command layer: 0 resume, 1 suspend, 2 halt, 3 reset. Any other code is
  // ignored.
  switch (State) {
    case 0: ResumeSweep(); break;
    case 1: SuspendSweep(); break;
    case 2: HaltSweep(); break;
    case 3: ResetSuspend(); break;
    default: break;
  }
}

void clsVNAMeasurement::SuspendSweep() {
  // SuspendState 0 means none, 1 suspended and 2 halted. Nested requests are counted, and each
  // needs its own resume.
  switch (SuspendState) {
    case 0:
      if (m_measureState == 0) return;
      // A sweep that is already stopping is not suspended; the call just waits for the stop.
      if (m_measureState == 3) {
        WaitForStop();
        return;
      }
      SuspendedTraces.clear();
      SuspendState = 1;
      SuspendCount = 1;
      break;
    case 1: ++SuspendCount; break;
    // A suspend request while halted counts as one more halt.
    case 2: HaltSweep(); break;
    default: break;
  }
}

void clsVNAMeasurement::HaltSweep() {
  if (!m_command) return;
  switch (SuspendState) {
    case 0:
      switch (m_measureState) {
        // Single runs and calibrations (states 1, 4 and 5) are aborted without entering the halted
        // state, so a resume does not restart them.
        case 1:
        case 4:
        case 5:
          m_command->VNASweepManager()->StopSweep(true);
          WaitForStop();
          break;
        case 3: WaitForStop(); break;
        case 2:
        case 6:
          // Continuous sweeps (states 2 and 6) are remembered in HaltedState so that ResumeSweep
          // can restart them.
          HaltedState = m_measureState;
          SuspendState = 2;
          StopSweep(true);
          WaitForStop();
          SuspendCount = 1;
          break;
        default: break;
      }
      break;
    case 1:
      HaltedState = m_measureState;
      SuspendState = 2;
      // Traces queued during the suspension are handled before the sweep stops.
      ReplaySuspendedTraces();
      StopSweep(true);
      WaitForStop();
      ++SuspendCount;
      break;
    case 2: ++SuspendCount; break;
    default: break;
  }
}

void clsVNAMeasurement::ResumeSweep() {
  if (!m_command) return;
  if (SuspendState == 1) {
    // Only the last matching resume ends a suspension. Example: after two suspends, the first
    // resume lowers the count from 2 to 1 and the second resume ends it.
    if (SuspendCount < 2) {
      SuspendState = 0;
      SuspendCount = 0;
      Tolerant([&] { ReplaySuspendedTraces(); });
    } else {
      --SuspendCount;
    }
  } else if (SuspendState == 2) {
    if (SuspendCount <= 1) {
      SuspendState = 0;
      SuspendCount = 0;
      // Only a continuous sweep goes on; a halted single sweep or calibration stays ended.
      if (HaltedState == 2 || HaltedState == 6) Tolerant([&] { RunSweep(); });
      else if (m_measureState != 0) Tolerant([&] { SetMeasureState(0); });
      HaltedState = 0;
    } else {
      --SuspendCount;
    }
  }
}

void clsVNAMeasurement::ResetSuspend() {
  if (SuspendState == 0) return;
  SuspendState = 0;
  HaltedState = 0;
  SuspendCount = 0;
  SuspendedTraces.clear();
  SetMeasureState(0);
}

void clsVNAMeasurement::ReplaySuspendedTraces() {
  // Clearing after the move leaves the member definitely empty. Traces queued while replaying land
  // in the fresh list.
  std::vector<TracePtr> queued = std::move(SuspendedTraces);
  SuspendedTraces.clear();
  const auto& sm = m_command->VNASweepManager();
  for (const TracePtr& t : queued) HandleTrace(t ? sm->Sweep(t->SweepHandle) : nullptr, t);
}

// ---- watched parameters ----

void clsVNAMeasurement::ParameterChanged(const SweepParameterPtr& Param) {
  // Every change is bracketed by HaltSweep and ResumeSweep, on the error path too, so the suspend
  // count stays balanced.
  HaltSweep();
  try {
    const SweepParameterPtr PP = m_portSweep ? m_portSweep->AnyParameter(Param->Name) : nullptr;
    if (PP) {
      auto rebuild = [&] {
        SetSweep(m_sweep);
        ResetCalibrationAndData();
      };
      auto keep = [&] {
        UpdatePortSweepParameter(Param);
        SettingsChanged();
        if (m_portSweep->Parameter(Param->Name)) DisplayChanged();
        SetDirty(true);
      };
      // With flag bit 2, an unchanged step count updates the port sweep in place, and bit 32 marks
      // the calibration stale. A changed step count rebuilds the sweep and drops calibration and
      // data.
      if (Param->flags() & 2) {
        if (Param->Steps() != PP->Steps()) {
          rebuild();
        } else {
          keep();
          if (Param->flags() & 32) CalibrationStale = true;
        }
      } else if ((Param->ParameterType & 0xFF) == 1 || !PortCalHasPower || Param->Steps() != PP->Steps()) {
        rebuild();
      } else {
        keep();
        CalibrationStale = true;
      }
    }
    // The parameter is uploaded even when the port sweep does not contain it.
    if (m_command) m_command->VNASweepManager()->UploadParameter(Param);
  } catch (...) {
    // The error is captured under this method's name, then the sweep is resumed before the error
    // is rethrown.
    const Error e = CurrentError(std::string(kClass) + "ParameterChanged");
    ResumeSweep();
    throw e;
  }
  ResumeSweep();
}

void clsVNAMeasurement::clsParameterGenPort_Change() {
  if (m_command) m_command->VNASweepManager()->UploadParameter(clsParameterGenPort);
  GeneratorIdleChanged();
}

// ---- the command layer ----

void clsVNAMeasurement::clsVNACommand_Connect(bool Connected) {
  // Connecting or disconnecting both make the state idle. A new connection also clears the
  // detector calibration and any suspend, and progress restarts at 0.
  SetMeasureState(0);
  if (Connected) {
    ResetDetectorCalibration();
    ResetSuspend();
  }
  SweepProgress(0, 0);
}
