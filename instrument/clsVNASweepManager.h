#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/clsVNAIdleSample.h"
#include "instrument/clsVNAProtocol.h"
#include "instrument/clsVNASweep.h"
#include "instrument/clsVNASweepParameter.h"
#include "instrument/clsVNATrace.h"
#include "platform/Collection.h"
#include "platform/Event.h"

class clsFile;

// A sweep set: the instrument's parameters and the sweep definitions. The command layer owns the
// manager that mirrors the instrument; further managers hold sets read from the sweep set file.
// The manager never touches the link: every request leaves as SendPacket, and the command layer
// hands each reply back to PutParameterList (0x102), PutSweep (0x104), PutParameter (0x105),
// PutSweepList (0x10D), HandleSweepData (0x120) or HandleIdleSample (0x121). Lookups and the
// list accessors hand out the objects themselves, not copies.
class clsVNASweepManager {
 public:
  // Commands of the instrument's sweep group.
  static constexpr int32_t kCmdParameterList = 0x102;
  static constexpr int32_t kCmdSweep = 0x104;
  static constexpr int32_t kCmdParameter = 0x105;
  static constexpr int32_t kCmdSweepList = 0x10D;
  static constexpr int32_t kCmdSweepRun = 0x120;
  static constexpr int32_t kCmdIdleSample = 0x121;
  // Actions of the sweep run command and its data.
  static constexpr int32_t kRunOnce = 0x400;
  static constexpr int32_t kRunContinuous = 0x800;
  static constexpr int32_t kStop = 0x1000;

  clsVNASweepManager() = default;
  clsVNASweepManager(const clsVNASweepManager&) = delete;
  clsVNASweepManager& operator=(const clsVNASweepManager&) = delete;

  std::string Name = "SweepSet1";

  // Records still awaited; each refresh sets its counter to the number of requests it sends, and
  // a reply nobody waits for leaves a counter at 0.
  int32_t PendingParameters() const { return m_pendingParameters; }
  int32_t PendingSweeps() const { return m_pendingSweeps; }
  bool SweepsComplete() const { return m_pendingSweeps < 1; }
  bool ParametersComplete() const { return m_pendingParameters < 1; }
  bool UpdateComplete() const { return ParametersComplete() && SweepsComplete(); }
  bool SupportsTrigger() const { return m_supportsTrigger; }
  void SetSupportsTrigger(bool v) { m_supportsTrigger = v; }

  // The "VNASweepSet" block (version 1.1): every parameter block under its name, every sweep block
  // under its name. saveOptions goes on to the nested blocks.
  void SaveToFile(clsFile& file, const std::string& name, int32_t saveOptions = 0) const;
  // Reads up to "!VNASweepSet", with or without its header line, appending to the lists; then
  // repairs every sweep's fixed list. Returns the header's block name. A later file version raises
  // object error 0 from "Sweeps"; a file that ends first raises "Unexpected End of File" and keeps
  // what was read.
  std::string ReadFromFile(clsFile& file);

  // Merges: sweeps by name (copied over), parameters by name (missing ones added; present ones
  // take the kind, minimum hold-off and limits, keeping their own sweep values).
  void UpdateSweeps(const clsVNASweepManager* sm);
  void UpdateParameters(const clsVNASweepManager* sm);
  // The sweep's parameters take the set's kinds, minimum hold-offs and limits, by name.
  void UpdateSweepLimits(const SweepPtr& sweep);
  // par takes the set's minimum hold-off and limits (not the kind), by name.
  void UpdateParameterLimits(const SweepParameterPtr& par);
  // Drops the sweep's fixed parameters that are not settable, adds a fixed copy of every settable
  // set parameter the sweep lacks, and refreshes kinds and limits from the set.
  void FixupSweepParameterList(const SweepPtr& sweep);

  Collection<SweepParameterPtr>& ParameterList() { return m_parameters; }
  const Collection<SweepParameterPtr>& ParameterList() const { return m_parameters; }
  Collection<SweepPtr>& SweepList() { return m_sweeps; }
  const Collection<SweepPtr>& SweepList() const { return m_sweeps; }

  // By name (exact) or by handle; the first match in list order, none without one.
  SweepParameterPtr Parameter(std::string_view id) const;
  SweepParameterPtr Parameter(int32_t id) const;
  SweepPtr Sweep(std::string_view id) const;
  SweepPtr Sweep(int32_t id) const;
  void AddSweep(const SweepPtr& sweep);
  // Removes every sweep of that name.
  void RemoveSweep(std::string_view name);
  // "FrequencySweep", else "Frequency", else none.
  SweepPtr FrequencySweep() const;

  // Loading and refreshing: requests only; the replies do the rest.
  void LoadParameters();
  void RefreshSweepParameters();
  void LoadSweeps();
  void RefreshSweeps();

  // Sends the sweep settings of one parameter (by name or handle); the set's objects stay as they are.
  void SetParameterSweep(std::string_view parameter, int32_t startValue, int32_t stopValue, int32_t steps,
                         int32_t customHoldoffTime = 0);
  void SetParameterSweep(int32_t parameter, int32_t startValue, int32_t stopValue, int32_t steps,
                         int32_t customHoldoffTime = 0);
  // Sends the whole record of param; none does nothing.
  void UploadParameter(const SweepParameterPtr& param);
  // Sets the fixed value of the set's parameter and sends it; an unknown id does nothing.
  void SetValue(std::string_view paramId, int32_t value);
  void SetValue(int32_t paramId, int32_t value);
  // Sends the fixed values, the swept parameters' settings, then the sweep record, giving swp's
  // parameters the set's handles by name. A swept parameter the set lacks raises object error 0
  // "Parameter '<name>' not found." from "clsVNASweepManager"; what went out before stays sent.
  void UploadSweep(const SweepPtr& swp);
  // Starts continuous sweeping / one sweep and announces the run's total points.
  void RunSweep(const SweepPtr& sweep, int32_t channel = 0, int32_t calMode = 0, const SweepPtr& calSweep = nullptr);
  void RunSweepOnce(const SweepPtr& sweep, int32_t channel = 0, int32_t calMode = 0,
                    const SweepPtr& calSweep = nullptr);
  void StopSweep(bool abort);

  // Replies, with their payloads.
  void PutParameterList(const std::vector<uint8_t>& data);
  void PutParameter(const std::vector<uint8_t>& data);
  void PutSweepList(const std::vector<uint8_t>& data);
  // Applies a sweep record to the sweep of its handle (or to a mirror of that name still without a
  // handle), else appends it. A record that cannot be read raises before anything changes.
  void PutSweep(const std::vector<uint8_t>& data);
  // Sweep data and the stop notice. A payload that cannot be read, a sample block that ends at
  // its header, and a trace part that does not continue the part before it, are dropped with a line in the debug log; neither reaches the
  // sweep's traces or the listeners.
  void HandleSweepData(int32_t command, int32_t action, int32_t channel, int32_t param1, int32_t param2,
                       int32_t length, const std::vector<uint8_t>& data);
  void HandleIdleSample(int32_t command, int32_t action, int32_t channel, int32_t param1, int32_t param2,
                        int32_t length, const std::vector<uint8_t>& data);

  // Traces whose points have not all arrived, keyed "Trace:<sweep handle>-<trace handle>".
  const Collection<TracePtr>& PartialTraces() const { return m_partialTraces; }
  // Forgets the trace parts gathered so far (the link they came on is gone; no part that follows
  // belongs to them). Raises nothing.
  void DropPartialTraces() { m_partialTraces.Clear(); }

  // A request for the command layer: Command, Action, Channel, Param1, Param2, Length, Data.
  VNAPacketEvent SendPacket;
  // Points received and points of the whole run.
  Event<int32_t, int32_t> SweepProgress;
  // A complete trace of the sweep (none for a stop notice of an unknown sweep).
  Event<const SweepPtr&, const TracePtr&> SweepTrace;
  // The last awaited parameter record / sweep record arrived.
  Event<> SweepParametersComplete;
  Event<> SweepsCompleteEvent;
  Event<const std::shared_ptr<clsVNAIdleSample>&> IdleSample;

 private:
  void Send(int32_t command, int32_t action, int32_t channel, int32_t param1, int32_t param2,
            const std::vector<uint8_t>& data);
  void Run(int32_t action, const SweepPtr& sweep, int32_t channel, int32_t calMode, const SweepPtr& calSweep);
  void SendParameterSweep(const std::string& name, int32_t handle, int32_t startValue, int32_t stopValue,
                          int32_t steps, int32_t customHoldoffTime);
  void UpdateSweepFromSet(const SweepPtr& sweep);
  void SweepDataPacket(const TracePtr& trace, const std::vector<uint8_t>& data);

  Collection<SweepParameterPtr> m_parameters;
  Collection<SweepPtr> m_sweeps;
  Collection<TracePtr> m_partialTraces;
  bool m_supportsTrigger = false;
  int32_t m_pendingParameters = 0;
  int32_t m_pendingSweeps = 0;
};
