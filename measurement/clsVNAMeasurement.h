#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calibration/clsVNACalKitManager.h"
#include "foundation/TreeSink.h"
#include "instrument/clsVNA.h"
#include "instrument/clsVNACommand.h"
#include "instrument/clsVNASweep.h"
#include "instrument/clsVNATrace.h"
#include "measurement/clsVNAMeasureSetup.h"
#include "platform/Collection.h"
#include "platform/Event.h"

class clsFile;
class IListView;
class axroParameters;
class axroTraceSet;
class clsTouchStone;
class IDisplayChannel;

// One measurement of a session item: the user's sweep and the port sweep the instrument runs
// (the generator port added as a level directly above the innermost one), the instrument
// settings (clsVNA), a master measure setup and one trace setup per trace of the sweep (copies of
// the master with their own data sets and frequency grids), the calibration switches, the measure
// state, and the "VNAMeasurement" block. Structural changes are refused while a sweep or
// calibration runs (MeasureState not 0). One thread; not copyable (its objects' notifications
// are bound to it).
class clsVNAMeasurement {
 public:
  using Ptr = std::shared_ptr<clsVNAMeasurement>;
  using SetupCollection = Collection<clsVNAMeasureSetup::Ptr>;

  // An empty measurement: a new clsVNA (on the program's command layer), a new master setup, no
  // sweep, no trace setups; UsePortCalibration True. Command is the command layer it follows.
  explicit clsVNAMeasurement(std::shared_ptr<clsVNACommand> Command = nullptr);
  ~clsVNAMeasurement();
  clsVNAMeasurement(const clsVNAMeasurement&) = delete;
  clsVNAMeasurement& operator=(const clsVNAMeasurement&) = delete;

  // ---- notifications, in declaration order ----
  // Every assignment of Dirty, also of the value already held.
  Event<bool> DirtyEvent;
  Event<> SetupChanged;
  Event<> SettingsChanged;
  // The trace layout changed.
  Event<> DisplayChanged;
  // CalibrationIndex, NrCalibrations, Trace, NrTraces.
  Event<int16_t, int16_t, int16_t, int16_t> UpdateData;
  // FullMeasureState after every change of the measure state.
  Event<int32_t> MeasureStateEvent;
  Event<int32_t, int32_t> SweepProgress;
  // Declared for the owner's sake; never raised.
  Event<> CalibrationChanged;
  Event<> GeneratorIdleChanged;

  // ---- fields ----
  // True after SetupPortCalibration gave every trace the instrument's port calibration.
  bool HasPortCalibration = false;
  // Measure set of the running sweep.
  clsVNAMeasureSet::Ptr ActiveMeasureSet;
  // Run control: purpose of the running sweep (0 none, 1 calibration, 2 IQ calibration, 3 IQ
  // isolation calibration, 4 measurement), suspension (0 running, 1 suspended, 2 halted), the
  // state a halt interrupted, the nesting depth of suspend requests, the traces queued meanwhile
  // (oldest first), the detector channels whose offset / amplitude pass is pending (bit 1 port
  // 1, bit 2 port 2), and the stale mark of the detector calibration.
  int32_t RunMode = 0;
  int32_t SuspendState = 0;
  int32_t HaltedState = 0;
  int32_t SuspendCount = 0;
  std::vector<TracePtr> SuspendedTraces;
  int32_t PendingOffsetChannels = 0;
  int32_t PendingAmplitudeChannels = 0;
  bool CalibrationStale = false;

  // The nine watched parameters of Sweep by name (swept or fixed), none where it lacks them.
  SweepParameterPtr clsParamFrequency;     // "VNA_FREQUENCY"
  SweepParameterPtr clsParamPower;         // "GEN_POWER"
  SweepParameterPtr clsParamBiasVoltage;   // "BIAS_VOLTAGE"
  SweepParameterPtr clsParamBiasCurrent;   // "BIAS_CURRENT"
  SweepParameterPtr clsParamSampleRate;    // "DET_SAMPLERATE"
  SweepParameterPtr clsParamBandwidth;     // "DET_BANDWIDTH"
  SweepParameterPtr clsParamAttenuation1;  // "DET_ATTENUATION1"
  SweepParameterPtr clsParamAttenuation2;  // "DET_ATTENUATION2"
  SweepParameterPtr clsParameterGenPort;   // "VNA_GENPORT"

  // ---- properties ----
  bool Dirty() const { return m_dirty; }
  void SetDirty(bool Val);
  const std::shared_ptr<clsVNACommand>& VNACommand() const { return m_command; }
  // Follows this command layer from now on (none: no instrument).
  void SetVNACommand(std::shared_ptr<clsVNACommand> Val);
  const clsVNAMeasureSetup::Ptr& MeasureSetup() const { return m_master; }
  SetupCollection& MeasureSetups() { return m_setups; }
  const SetupCollection& MeasureSetups() const { return m_setups; }
  const SweepPtr& Sweep() const { return m_sweep; }
  // The Sweep property's let: ignored while the measure state is not 0; else SetSweep, the nine
  // parameters bound, calibration and data reset, the sweep uploaded while connected (not when
  // none), SettingsChanged, UpdateData, Dirty.
  void AssignSweep(SweepPtr Val);
  const SweepPtr& PortSweep() const { return m_portSweep; }
  const SweepParameterPtr& GenPortParameter() const { return m_genPortParameter; }
  // 2 while halted, else MeasureState.
  int32_t FullMeasureState() const { return SuspendState == 2 ? 2 : m_measureState; }
  int32_t MeasureState() const { return m_measureState; }
  int16_t NrTraces() const { return m_nrTraces; }
  int16_t NrCalibrations() const { return m_nrCalibrations; }
  int16_t CalibrationIndex() const { return m_calibrationIndex; }
  bool WaitingForStop() const { return m_waitingForStop; }
  bool DualCalkit() const { return m_dualCalkit; }
  // On a change: the master setup's steps rebuilt, the trace setups rebuilt keeping their data
  // sets when the count stays, SettingsChanged, UpdateData.
  void SetDualCalkit(bool Val);
  bool UseCalibration() const { return m_useCalibration; }
  // Stored and given to every trace's data set; no notification.
  void SetUseCalibration(bool Val);
  bool UsePortCalibration() const { return m_usePortCalibration; }
  void SetUsePortCalibration(bool Val);
  const std::shared_ptr<clsVNA>& VNA() const { return m_vna; }

  // ---- measure state (run control) ----
  // Stores State (0 also clears RunMode and the pending channels) and raises MeasureStateEvent.
  void SetMeasureState(int32_t State);
  // "None", "SweepOnce", "Sweeping", "SweepStop", "DetCalOnly", "DetCalOnce", "DetCalSweep", "?".
  static std::string MeasureStateName(int32_t State);

  // ---- persistence, copies, tree ----
  // The "VNAMeasurement" block: the flags, the master setup as "MasterSetup", the "VNA" block, the
  // sweep under its own name, every trace setup as "SetupItem"; then Dirty False.
  void SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions);
  // Reads up to "!VNAMeasurement" into a fresh measurement on the same command layer and takes
  // it over (the instrument settings and the master setup keep their objects); missing Use*
  // lines read True. A value that is not a flag, a nested reader's error or the end of the file
  // before the closing line raise, leaving this measurement as it was. Returns the block's name
  // when its opening line was read here.
  std::string ReadFromFile(clsFile& File);
  // DualCalkit, master setup, instrument settings, a copy of the sweep and of every trace setup;
  // not the Use* switches nor the run state. Dirty False.
  void CopyFrom(const clsVNAMeasurement& Val);
  // The chain "Measurement", "Nr Traces: n", "Nr Calibrations: n" (P none: at the top level,
  // else under P, and P becomes the new node); the running set, the master setup and the trace
  // setups under the last; returns that node.
  ITreeSink::Node AddToTree(ITreeSink& Nodes, ITreeSink::Node& P) const;

  // ---- sweep binding, trace setups and grids ----
  // Binds the nine parameters to Val's (none drops them), then the instrument settings'.
  void InitSweepParameters(const SweepPtr& Val);
  // Keeps Val itself, builds the port sweep and the trace setups, DisplayChanged, Dirty; none
  // clears everything derived from a sweep.
  void SetSweep(const SweepPtr& Val);
  void ClearSweep();
  void BuildPortSweep(const SweepPtr& Val);
  // Copies the sweep's parameter values (by handle) into the port sweep, the generator port
  // excepted.
  void RefreshPortSweep();
  // The port sweep's swept parameter of Param's name takes Param's values; the traces renamed.
  void UpdatePortSweepParameter(const SweepParameterPtr& Param);
  // New trace setups from the master setup, one per trace, named by the trace label.
  void BuildSetups();
  // As BuildSetups; when the trace count stays, each new setup takes the old one's data set.
  void RebuildSetups();
  void RenameTraces();
  // Writes every trace setup's grid (FStart, FStop in Hz, FSteps, FList). False, every grid
  // cleared, without a sweep or innermost level, or when a setup got no grid (no VNA_FREQUENCY).
  bool SetupTraceFrequencies();
  void ClearTraceFrequencies();

  // ---- port calibration, kits and operations on all traces ----
  // Connectors and genders of all three ports from the master setup into every trace setup,
  // then UpdatePortCalKits.
  void UpdatePortConnectors();
  // The master setup chooses its kit elements over the frequency parameter's range (0 to 0
  // without one).
  bool ConfigureCalElements(clsVNACalKitManager* CalKitManager);
  // Every trace's calibration sets take the master's kits interpolated onto the trace's grid
  // (no kits without a grid).
  void UpdatePortCalKits();
  // Every trace's data set takes PortCalDataSet interpolated onto its grid; False (and reset)
  // without a port calibration, without grids, or when a grid gives no interpolation.
  bool SetupPortCalibration();
  void ResetPortCalibration();
  // The first trace setup's lists and read-outs; untouched / False / "" without one.
  void ListCalSetBrief(IListView* Lvw) const;
  void ListMeasurementBrief(IListView* Lvw, bool NoDeembed) const;
  bool TwoPortMeasurement() const;
  std::string MeasurementString() const;
  // True unless a trace's data set reports False for MeasureType.
  bool CalibrationState(int32_t MeasureType = 0) const;
  // Each only while idle: every trace's data set closed / reset; UpdateData; Dirty as the
  // operation says (ResetCalibration leaves it). ResetDetectorCalibration clears the pending
  // channels also while not idle.
  void CloseMeasureSetups();
  void ResetCalibration();
  void ResetCalibrationAndData();
  void ResetData();
  void ResetDetectorCalibration();
  // Recomputes every trace's corrected data under the busy cursor; UpdateData.
  void Renormalize();
  void DisableTwoPortCalibration();
  void EnableTwoPortCalibration();

  // ---- automation snapshots, display channels, Touchstone import ----
  // The sweep's parameters as a new snapshot (empty without a sweep).
  std::shared_ptr<axroParameters> GetParameters() const;
  // The first trace setup's calibration steps; with no trace setup Subscript out of range (9).
  axroCalibrations::Ptr GetCalibrations() const;
  // A new snapshot: the sweep's parameters, and per trace setup (numbered from 1) the
  // parameters as they stand in that trace and one channel per calibration set, named by its
  // SName, holding copies of the set's data.
  std::shared_ptr<axroTraceSet> GetTraceSet() const;
  // A new channel from the installed factory with a new key and device mode 1. ParamIndex > 0
  // binds it (InitDisplayChannel, live) and gives its graph the defaults of the shown set's
  // kind: reflection (2), else transmission (3), else level (4).
  std::shared_ptr<IDisplayChannel> NewDisplayChannel(int16_t ParamIndex);
  // Binds DC to the sweep and every trace's data set (copies when NotLive); a tree-of-values
  // graph is bound to this measurement alone. False when a trace's set at DC's ParamIndex is
  // missing or does not fit the graph's data type; such traces raise nothing.
  bool InitDisplayChannel(IDisplayChannel& DC, bool NotLive);
  // Whether measurement-type bits fit a graph data type (1 calibration, 2 reflection,
  // 3 transmission, 4 level).
  static bool DataTypeMatches(int32_t MeasurementType, int32_t GraphDataType);
  // Makes this measurement hold a Touchstone file's data as measured data: NewSweep's swept
  // parameter set to the file's frequencies, one trace setup (test case 3 for four sets, 0 for
  // one) with the sets in S11, S21, S12, S22, DualCalkit and Dirty False. False, with Message
  // saying why and nothing changed, for no data, another set count, sets of unequal length,
  // frequencies not increasing or outside the parameter's raw range (0 to 0x7FFFFFFF units),
  // and, while connected, frequencies outside the instrument's own limits of that parameter.
  bool CreateFromTouchTone(const clsTouchStone* TTData, const SweepPtr& NewSweep, std::string* Message = nullptr);
  // ---- running sweeps ----
  // The five runs. Each does nothing unless the command layer is connected, the measure state is
  // 0, the run's sweep is present (PortSweep; Sweep for the two IQ runs) and nothing is
  // suspended; without a command layer each raises Object not set. A stale detector calibration
  // is renewed first (state 5 or 6 instead of 1 or 2). CalIndex is 1-based.
  void RunSweepOnce();
  void RunSweep();
  void RunCalibration(int16_t CalIndex);
  void RunIQCalibration();
  void RunIQIsolationCalibration();
  // Uploads Sweep and starts the detector passes for the channel bits (1 port 1, 2 port 2) the
  // instrument's ports can take; state 4.
  void StartDetectorCalibration(int32_t Channel);
  // Connected: tells the instrument to stop (state 3 unless idle); else state 0.
  void StopSweep(bool Abort);
  // Nested suspend requests: traces queue while suspended; a halt stops a continuous sweep and
  // the outermost resume restarts it.
  void SuspendSweep();
  void HaltSweep();
  void ResumeSweep();
  void ResetSuspend();
  void SetCalibrationStale() { CalibrationStale = true; }
  // Cycles of the master setup's measure set; 1 when there is none.
  int32_t NrCycles() const;
  // The longest wait for a sweep to end (s of loop time) before the state is forced to 0.
  static constexpr double kStopWaitSeconds = 5.0;
  // Port temperature change (degrees) past which the detector calibration is renewed.
  static constexpr double kMaxTemperatureDrift = 0.2;

 private:
  void SubscribeRun();
  void SubscribeParameters();
  void clsVNACommand_Connect(bool Connected);
  void clsVNACommand_Suspend(int32_t State);
  void clsVNACommand_SweepTrace(const SweepPtr& Sweep, const TracePtr& Trace);
  void clsParameterGenPort_Change();
  // Whether a run may start: connected, idle, not suspended, the sweep present; raises without
  // a command layer.
  bool CanRun(const SweepPtr& Needed, const char* Source) const;
  // 3, plus 16 when the active set's first cycle drives no generator.
  int32_t MeasureChannel() const;
  void StartDetectorCalibrationSweeps(int32_t Mode);
  bool CheckCalibrationStale() const;
  void RecalibrateIfStale();
  void SetupGenPortList();
  void SetHoldoffFromSweepTime();
  void CopyHoldoffFromSweep();
  void SetupAllIQCalibrations();
  void WaitForStop();
  void ParameterChanged(const SweepParameterPtr& Param);
  // Takes the queued traces oldest first down the road and drops the list.
  void ReplaySuspendedTraces();
  // Whether the sweep is one this measurement started (its PortSweep or Sweep as the sweep
  // manager holds them).
  bool OwnsSweep(const SweepPtr& Sweep) const;
  void HandleTrace(const SweepPtr& Sweep, const TracePtr& Trace);
  void HandleMeasurementTrace(const TracePtr& Trace, const clsVNAData::Ptr& Data1, const clsVNAData::Ptr& Data2);
  void HandleDetectorTrace(const TracePtr& Trace, const clsVNAData::Ptr& Data1, const clsVNAData::Ptr& Data2);
  // Fills Data1 (channel bit 1) and Data2 (bit 2) from the trace; raises when its samples do not
  // hold NrPoints points of the words its channel bits ask for.
  void TraceToData(const SweepPtr& Sweep, const clsVNATrace& Trace, clsVNAData& Data1, clsVNAData& Data2) const;
  void SetTraceDeepIsolationCalibration(int16_t Setup, int32_t Port, const clsVNAData::Ptr& Data);
  void SetTraceOffsetCalibration(int16_t Setup, int32_t Port, const clsVNAData::Ptr& Data);
  void SetTraceAmplitudeCalibration(int16_t Setup, int32_t Port, const clsVNAData::Ptr& Data);
  void SetTraceAmplitudeIQCalibration(int16_t Setup, int32_t Port, const clsVNAData::Ptr& Data);

  Event<bool>::Subscription m_commandConnect;
  Event<int32_t>::Subscription m_commandSuspend;
  Event<const SweepPtr&, const TracePtr&>::Subscription m_commandTrace;
  std::vector<Event<>::Subscription> m_parameterChanges;
  bool m_replaying = false;

 private:
  void Subscribe();
  void clsVNA_Dirty(bool Flag);
  void clsMeasureSetupMaster_Update();
  void clsVNACommand_SweepProgress(int32_t PointsReceived, int32_t PointsTotal);
  void RaiseUpdateData();
  // The body of ReadFromFile, on this (fresh) measurement; false when it read no sweep.
  std::string ReadBody(clsFile& File, bool& ReadSweep);
  void TakeOver(clsVNAMeasurement& Other);
  void AddTraceSetups(const SweepParameterPtr& P, const std::string& L);
  void RenameTraceSetups(const SweepParameterPtr& P, const std::string& L, int32_t& Index);
  void AssignTraceFrequencies(const SweepParameterPtr& P, double F, int32_t& Index, std::vector<bool>& Got);
  void AssignGrid(int32_t Index, double FStart, double FStop, int32_t FSteps, std::any FList,
                  std::vector<bool>& Got);

  std::shared_ptr<clsVNACommand> m_command;
  std::shared_ptr<clsVNA> m_vna;
  clsVNAMeasureSetup::Ptr m_master;
  SetupCollection m_setups;
  SweepPtr m_sweep;
  SweepPtr m_portSweep;
  SweepParameterPtr m_genPortParameter;
  int16_t m_nrTraces = 0;
  int16_t m_nrCalibrations = 0;
  int16_t m_calibrationIndex = 0;
  int32_t m_measureState = 0;
  bool m_waitingForStop = false;
  bool m_dualCalkit = false;
  bool m_useCalibration = false;
  bool m_usePortCalibration = true;
  bool m_dirty = false;

  Event<bool>::Subscription m_vnaDirty;
  Event<>::Subscription m_masterUpdate;
  Event<int32_t, int32_t>::Subscription m_commandProgress;
};
