/*
 * Mirrors the instrument's sweep parameters and sweeps and drives a sweep run. LoadParameters and
 * LoadSweeps request handle lists. Their replies, PutParameterList and PutSweepList, rebuild the
 * mirror with handles only and then request each entry. PutParameter and PutSweep count those
 * replies down in m_pendingParameters and m_pendingSweeps, and at zero raise
 * SweepParametersComplete or SweepsCompleteEvent. UploadSweep sends the fixed values, the swept
 * ranges and the tree; Run starts a pass, and sample packets are joined into traces in
 * m_partialTraces before they are raised as SweepTrace. Sweep sets are also saved to and read from
 * text blocks.
 */
#include "instrument/clsVNASweepManager.h"

#include "foundation/clsFile.h"
#include "foundation/modMain.h"
#include "foundation/modVNAFuncs.h"
#include "instrument/modVNAFuncs.h"
#include "platform/Error.h"
#include "platform/Numeric.h"

namespace {

constexpr const char* kSource = "clsVNASweepManager";

template <class T, class Pred>
std::shared_ptr<T> FindIn(const Collection<std::shared_ptr<T>>& list, Pred pred) {
  for (const auto& x : list)
    if (x && pred(*x)) return x;
  return nullptr;
}

// Reads the payload as consecutive big-endian 32-bit handles.
std::vector<int32_t> Handles(const std::vector<uint8_t>& data) {
  std::vector<int32_t> out;
  int32_t pos = 0;
  // A trailing incomplete handle is ignored.
  while (static_cast<size_t>(pos) + 4 <= data.size()) out.push_back(modVNAFuncs::GetLongBE(data, pos));
  return out;
}

std::vector<uint8_t> NameBytes(std::string_view name) {
  std::vector<uint8_t> out;
  modVNAFuncs::StringToBytes(out, name);
  return out;
}

// The items as they stand: a handler called inside a loop may change the collection.
template <class T>
std::vector<T> Snapshot(const Collection<T>& c) {
  std::vector<T> out;
  out.reserve(static_cast<size_t>(c.Count()));
  for (const auto& x : c) out.push_back(x);
  return out;
}

// Runs one step of a packet's handling; a failing step is logged and the handling goes on.
template <class F>
void Step(const char* what, F f) {
  // Only Error is caught, so any other exception still leaves the handler.
  try {
    f();
  } catch (const Error& e) {
    DebugPrint(std::string(">>> Sweep data: ") + what + ": " + e.Description);
  }
}

}  // namespace

// ---- Lookups and lists ----

SweepParameterPtr clsVNASweepManager::Parameter(std::string_view id) const {
  return FindIn(m_parameters, [&](const clsVNASweepParameter& p) { return p.Name == id; });
}
SweepParameterPtr clsVNASweepManager::Parameter(int32_t id) const {
  return FindIn(m_parameters, [&](const clsVNASweepParameter& p) { return p.Handle == id; });
}
SweepPtr clsVNASweepManager::Sweep(std::string_view id) const {
  return FindIn(m_sweeps, [&](const clsVNASweep& s) { return s.Name == id; });
}
SweepPtr clsVNASweepManager::Sweep(int32_t id) const {
  return FindIn(m_sweeps, [&](const clsVNASweep& s) { return s.Handle == id; });
}

void clsVNASweepManager::AddSweep(const SweepPtr& sweep) { m_sweeps.Add(sweep); }

void clsVNASweepManager::RemoveSweep(std::string_view name) {
  // The loop walks backwards so that removing item i does not shift items still to be checked;
  // every sweep with that name is removed.
  for (int32_t i = m_sweeps.Count(); i >= 1; --i)
    if (m_sweeps.Item(i) && m_sweeps.Item(i)->Name == name) m_sweeps.Remove(i);
}

SweepPtr clsVNASweepManager::FrequencySweep() const {
  auto s = Sweep(std::string_view("FrequencySweep"));
  return s ? s : Sweep(std::string_view("Frequency"));
}

// ---- Merging ----

void clsVNASweepManager::UpdateParameters(const clsVNASweepManager* sm) {
  if (!sm) return;
  // Parameters match by Name. A known parameter takes only the type, hold-off and limits, so its
  // handle and values stay, and new ones are added as copies. Every sweep is then fixed up against
  // the merged set.
  for (const auto& p : sm->m_parameters) {
    if (auto mine = Parameter(p->Name)) {
      mine->ParameterType = p->ParameterType;
      mine->MinHoldoffTimeUs = p->MinHoldoffTimeUs;
      mine->MinValue = p->MinValue;
      mine->MaxValue = p->MaxValue;
    } else {
      m_parameters.Add(p->GetCopy());
    }
  }
  for (const auto& s : m_sweeps) FixupSweepParameterList(s);
}

void clsVNASweepManager::UpdateSweeps(const clsVNASweepManager* sm) {
  if (!sm) return;
  for (const auto& s : sm->m_sweeps) {
    // Sweeps match by Name, and each source sweep replaces the contents of its match or of a new
    // sweep.
    auto mine = Sweep(s->Name);
    if (!mine) {
      mine = std::make_shared<clsVNASweep>();
      AddSweep(mine);
    }
    mine->CopyFrom(s.get());
  }
}

void clsVNASweepManager::UpdateSweepLimits(const SweepPtr& sweep) {
  if (!sweep) return;
  for (const auto& p : m_parameters) {
    // AnyParameter looks in both of the sweep's lists; parameters the set does not know keep their
    // values.
    if (auto q = sweep->AnyParameter(p->Name)) {
      q->ParameterType = p->ParameterType;
      q->MinHoldoffTimeUs = p->MinHoldoffTimeUs;
      q->MinValue = p->MinValue;
      q->MaxValue = p->MaxValue;
    }
  }
}

void clsVNASweepManager::UpdateParameterLimits(const SweepParameterPtr& par) {
  if (!par) return;
  auto p = Parameter(par->Name);
  if (!p) return;
  // Unlike UpdateSweepLimits, this does not copy ParameterType.
  par->MinHoldoffTimeUs = p->MinHoldoffTimeUs;
  par->MinValue = p->MinValue;
  par->MaxValue = p->MaxValue;
}

void clsVNASweepManager::FixupSweepParameterList(const SweepPtr& sweep) {
  if (!sweep) return;
  // Unsettable entries are collected first and removed afterwards, so the fixed list is not
  // changed while it is being iterated.
  std::vector<SweepParameterPtr> unsettable;
  for (const auto& f : sweep->FixedParameters)
    if (!(f->ParameterType & clsVNASweepParameter::kSettable)) unsettable.push_back(f);
  for (const auto& f : unsettable) sweep->RemoveFromFixedParameterList(f);
  // Each settable parameter of the set that the sweep lacks by name, whether swept or fixed, is
  // added as a fixed copy.
  for (const auto& p : m_parameters)
    if ((p->ParameterType & clsVNASweepParameter::kSettable) && !sweep->AnyParameter(p->Name))
      sweep->AddToFixedParameterList(p->GetCopy());
  UpdateSweepLimits(sweep);
}

void clsVNASweepManager::UpdateSweepFromSet(const SweepPtr& sweep) {
  // Matching is by Handle, and every swept parameter the set knows takes all of the set's values.
  for (const auto& p : sweep->Parameters)
    if (auto mine = Parameter(p->Handle)) p->CopyFrom(mine);
}

// ---- Requests ----

void clsVNASweepManager::Send(int32_t command, int32_t action, int32_t channel, int32_t param1, int32_t param2,
                              const std::vector<uint8_t>& data) {
  // Length is the payload size, so the whole of data is sent.
  SendPacket(command, action, channel, param1, param2, static_cast<int32_t>(data.size()), data);
}

void clsVNASweepManager::LoadParameters() {
  // The flag is reset here and set again by PutParameter when a read-back shows a trigger
  // parameter.
  m_supportsTrigger = false;
  Send(kCmdParameterList, 1, 0, 0, 0, {});
}

void clsVNASweepManager::RefreshSweepParameters() {
  // The counter is set before the requests go out. Each PutParameter reply counts it down, and the
  // last reply raises SweepParametersComplete.
  m_pendingParameters = m_parameters.Count();
  std::vector<SweepParameterPtr> list = Snapshot(m_parameters);
  for (const auto& p : list) {
    // A parameter with a handle is requested by that handle, and one without a handle by its name
    // in the payload.
    if (p->Handle != 0) Send(kCmdParameter, 0x21, 0, p->Handle, 0, {});
    else Send(kCmdParameter, 0x21, 0, 0, 0, NameBytes(p->Name));
  }
}

void clsVNASweepManager::LoadSweeps() { Send(kCmdSweepList, 1, 0, 0, 0, {}); }

void clsVNASweepManager::RefreshSweeps() {
  m_pendingSweeps = m_sweeps.Count();
  std::vector<SweepPtr> list = Snapshot(m_sweeps);
  for (const auto& s : list) {
    if (s->Handle != 0) Send(kCmdSweep, 1, 0, s->Handle, 0, {});
    else Send(kCmdSweep, 1, 0, 0, 0, NameBytes(s->Name));
  }
}

void clsVNASweepManager::SendParameterSweep(const std::string& name, int32_t handle, int32_t startValue,
                                            int32_t stopValue, int32_t steps, int32_t customHoldoffTime) {
  // A scratch parameter carries the range only to encode it, so the mirror in m_parameters is not
  // changed.
  clsVNASweepParameter p;
  p.SetStartValue(startValue);
  p.SetStopValue(stopValue);
  p.SetSteps(steps);
  p.CustomHoldoffTimeUs = customHoldoffTime;
  std::vector<uint8_t> data;
  p.GetParameterData(data, name);
  Send(kCmdParameter, 0x23, 0, handle, 0, data);
}

void clsVNASweepManager::SetParameterSweep(std::string_view parameter, int32_t startValue, int32_t stopValue,
                                           int32_t steps, int32_t customHoldoffTime) {
  // This sends the name with handle 0; the handle overload below sends an empty name with the
  // handle.
  SendParameterSweep(std::string(parameter), 0, startValue, stopValue, steps, customHoldoffTime);
}

void clsVNASweepManager::SetParameterSweep(int32_t parameter, int32_t startValue, int32_t stopValue, int32_t steps,
                                           int32_t customHoldoffTime) {
  SendParameterSweep({}, parameter, startValue, stopValue, steps, customHoldoffTime);
}

void clsVNASweepManager::UploadParameter(const SweepParameterPtr& param) {
  if (!param) return;
  std::vector<uint8_t> data;
  param->GetParameterData(data);
  Send(kCmdParameter, 0x63, 0, param->Handle, 0, data);
}

namespace {
void SendValue(clsVNASweepManager& m, const SweepParameterPtr& p, int32_t value) {
  if (!p) return;
  p->SetCurrentValue(value);
  std::vector<uint8_t> data;
  p->GetParameterData(data);
  // SetValue for an id not in m_parameters sends nothing, because p is then null.
  m.SendPacket(clsVNASweepManager::kCmdParameter, 0x43, 0, p->Handle, 0, static_cast<int32_t>(data.size()), data);
}
}  // namespace

void clsVNASweepManager::SetValue(std::string_view paramId, int32_t value) { SendValue(*this, Parameter(paramId), value); }
void clsVNASweepManager::SetValue(int32_t paramId, int32_t value) { SendValue(*this, Parameter(paramId), value); }

void clsVNASweepManager::UploadSweep(const SweepPtr& swp) {
  if (!swp) throw Error::Runtime(RtErr::ObjectNotSet, kSource);
  // The flat list is rebuilt from the tree first, so only parameters placed in the tree are
  // uploaded as swept.
  swp->CreateFlatList();

  // A mirrored sweep of that name only takes the values of parameters it already has by handle; a
  // sweep with an unknown name is mirrored as a full copy.
  if (auto mine = Sweep(swp->Name)) {
    for (const auto& p : swp->Parameters)
      if (auto q = mine->AnyParameter(p->Handle)) q->CopyFrom(p);
  } else {
    auto copy = std::make_shared<clsVNASweep>();
    copy->CopyFrom(swp.get());
    m_sweeps.Add(copy);
  }

  std::vector<uint8_t> data;
  std::vector<SweepParameterPtr> fixed = Snapshot(swp->FixedParameters);
  // Fixed values go first. Only settable ones are sent, skipping names containing TRIGGER or
  // TBL_ROTATION and the name VNA_GENPORT, and only those the set lists by name; the set also
  // supplies the handle written back into the sweep's parameter.
  for (const auto& f : fixed) {
    if (!(f->ParameterType & clsVNASweepParameter::kSettable)) continue;
    if (f->Name.find("TRIGGER") != std::string::npos || f->Name.find("TBL_ROTATION") != std::string::npos) continue;
    if (f->Name == "VNA_GENPORT") continue;
    auto s = Parameter(f->Name);
    if (!s) continue;
    f->Handle = s->Handle;
    f->GetParameterData(data);
    int32_t action = (f->RawSweepType & clsVNASweepParameter::kFixedValueAction41) ? 0x41 : 0x43;
    Send(kCmdParameter, action, 0, f->Handle, 0, data);
  }

  std::vector<SweepParameterPtr> swept = Snapshot(swp->Parameters);
  for (const auto& p : swept) {
    auto s = Parameter(p->Name);
    // A swept parameter the set does not list stops the upload with an error, after the fixed
    // values have already been sent.
    if (!s) throw Error::Object(0, kSource, "Parameter '" + p->Name + "' not found.");
    p->Handle = s->Handle;
    p->GetParameterData(data);
    Send(kCmdParameter, 0x23, 0, p->Handle, 0, data);
  }

  // The tree goes last, after every parameter it names has been sent, with the sweep's name in
  // front of the handles.
  swp->GetSweepData(data, true);
  Send(kCmdSweep, 3, 0, 0, 0, data);
}

void clsVNASweepManager::Run(int32_t action, const SweepPtr& sweep, int32_t channel, int32_t calMode,
                             const SweepPtr& calSweep) {
  if (!sweep) throw Error::Runtime(RtErr::ObjectNotSet, kSource);
  std::vector<uint8_t> data = NameBytes(sweep->Name);
  if (calSweep) {
    std::vector<uint8_t> second = NameBytes(calSweep->Name);
    data.insert(data.end(), second.begin(), second.end());
  }
  Send(kCmdSweepRun, action, channel, 0, calMode, data);
  // Without a swept parameter there is no point count to announce.
  auto inner = sweep->SweepParam();
  // Example: 3 traces of an inner level with Steps 99 announce 3 × 100 = 300 points.
  int32_t total = inner ? MulI32(sweep->NumberOfTraces(), AddI32(inner->Steps(), 1)) : 0;
  SweepProgress(0, total);
}

void clsVNASweepManager::RunSweep(const SweepPtr& sweep, int32_t channel, int32_t calMode, const SweepPtr& calSweep) {
  Run(kRunContinuous, sweep, channel, calMode, calSweep);
}

void clsVNASweepManager::RunSweepOnce(const SweepPtr& sweep, int32_t channel, int32_t calMode,
                                      const SweepPtr& calSweep) {
  Run(kRunOnce, sweep, channel, calMode, calSweep);
}

void clsVNASweepManager::StopSweep(bool abort) { Send(kCmdSweepRun, kStop, 0, abort ? 1 : 0, 0, {}); }

// ---- Replies ----

void clsVNASweepManager::PutParameterList(const std::vector<uint8_t>& data) {
  // A new list replaces the mirror, and its parameters start with handles only. The counter is
  // cleared before RefreshSweepParameters sets it to the new count.
  m_pendingParameters = 0;
  m_parameters.Clear();
  for (int32_t h : Handles(data)) {
    auto p = std::make_shared<clsVNASweepParameter>();
    p->Handle = h;
    m_parameters.Add(p);
  }
  RefreshSweepParameters();
}

void clsVNASweepManager::PutParameter(const std::vector<uint8_t>& data) {
  clsVNASweepParameter scratch;
  bool read = true;
  try {
    // The reply is read into a scratch object, so a failing read changes no mirrored parameter.
    scratch.PutParameterData(data);
  } catch (const Error&) {
    read = false;  // counts as received all the same
  }
  if (read) {
    // A reply whose handle is not mirrored is ignored but still counted.
    if (auto p = Parameter(scratch.Handle)) {
      p->CopyFrom(&scratch);
      if ((p->ParameterType & 0xFF) == clsVNASweepParameter::kTrigger) m_supportsTrigger = true;
    }
  }
  // A read-back nobody waits for leaves the counter at 0.
  if (m_pendingParameters < 1) return;
  // Example: with 3 pending, the third reply brings the count to 0 and runs the fix-up and the
  // completion event once.
  if (--m_pendingParameters > 0) return;
  std::vector<SweepPtr> sweeps = Snapshot(m_sweeps);
  for (const auto& s : sweeps) FixupSweepParameterList(s);
  SweepParametersComplete();
}

void clsVNASweepManager::PutSweepList(const std::vector<uint8_t>& data) {
  m_pendingSweeps = 0;
  m_sweeps.Clear();
  for (int32_t h : Handles(data)) {
    auto s = std::make_shared<clsVNASweep>();
    s->Handle = h;
    m_sweeps.Add(s);
  }
  RefreshSweeps();
}

void clsVNASweepManager::PutSweep(const std::vector<uint8_t>& data) {
  auto fresh = std::make_shared<clsVNASweep>();
  // The record is first read into a fresh sweep only to learn its handle and name.
  fresh->PutSweepData(data);
  SweepPtr target = Sweep(fresh->Handle);
  // A sweep uploaded under a new name is mirrored before the instrument has given it a handle;
  // its record takes that mirror instead of adding the sweep a second time.
  if (!target && !fresh->Name.empty())
    if (auto named = Sweep(fresh->Name); named && named->Handle == 0) target = named;
  // A matching mirror reads the record itself and keeps its fixed list and traces; an unknown
  // sweep is added as the fresh object.
  if (target) target->PutSweepData(data);
  else m_sweeps.Add(target = fresh);
  // The record's swept parameters carry only handles, so they take their values from the mirrored
  // parameter set.
  UpdateSweepFromSet(target);
  if (m_pendingSweeps < 1) return;
  if (--m_pendingSweeps == 0) SweepsCompleteEvent();
}

void clsVNASweepManager::HandleSweepData(int32_t, int32_t action, int32_t channel, int32_t param1, int32_t param2,
                                         int32_t, const std::vector<uint8_t>& data) {
  auto t = std::make_shared<clsVNATrace>();
  t->SweepHandle = param1;
  t->SweepCalMode = param2;
  t->SweepChannel = channel;
  t->Action = action;
  // Sample packets carry a run action. A stop action instead clears the sweep's traces and all
  // partial traces, raises SweepTrace with the bare trace and resets progress, even when no sweep
  // has that handle.
  if (action & (kRunOnce | kRunContinuous)) {
    SweepDataPacket(t, data);
  } else if (action & kStop) {
    SweepPtr s = Sweep(param1);
    if (s) s->ClearTraces();
    m_partialTraces.Clear();
    SweepTrace(s, t);
    SweepProgress(0, 0);
  }
}

void clsVNASweepManager::SweepDataPacket(const TracePtr& part, const std::vector<uint8_t>& data) {
  SweepData::Packet packet = SweepData::Parse(data);
  if (!packet.Ok()) {
    DebugPrint(">>> Sweep data dropped: " + packet.message);
    return;
  }
  // Points without their samples would complete a trace, or a pass, that holds no measurement.
  if (packet.HeaderOnly()) {
    DebugPrint(">>> Sweep data dropped: a sample block of " + std::to_string(packet.NrPoints) +
               " points without its samples");
    return;
  }
  part->Assign(std::move(packet));
  TracePtr t = part;

  // A packet with fewer points than its trace is a part. Parts are gathered per sweep handle and
  // trace handle until the trace is complete.
  if (t->NrPoints < t->TracePoints()) {
    std::string key = "Trace:" + std::to_string(t->SweepHandle) + "-" + std::to_string(t->TraceHandle());
    // The first part seen under a key starts the gathering, whatever its start point.
    if (!m_partialTraces.Exists(key)) {
      m_partialTraces.Add(t, key);
    } else {
      TracePtr p = m_partialTraces.Item(key);
      // The next part must start where the gathered points end. Example: parts gathered from point
      // 0 with 50 points need a next part starting at 50.
      int64_t next = int64_t{p->CurrentPoint} + p->NrPoints;
      if (t->CurrentPoint == next) {
        try {
          p->AddTrace(*t);
        } catch (const Error& e) {
          DebugPrint(">>> Sweep data dropped: " + e.Description);
          return;
        }
        // From here on the gathered trace stands for the packet, and it leaves the gathering once
        // it reaches TracePoints.
        t = p;
        if (p->NrPoints >= p->TracePoints()) m_partialTraces.Remove(key);
      } else if (t->CurrentPoint == p->CurrentPoint) {
        // The trace starts over: the parts gathered so far will never be completed.
        DebugPrint(">>> Sweep data: incomplete trace " + key + " dropped at " + std::to_string(p->NrPoints) +
                   " of " + std::to_string(p->TracePoints()) + " points");
        m_partialTraces.Remove(key);
        m_partialTraces.Add(t, key);
      } else {
        DebugPrint(">>> Sweep data dropped: part of " + key + " at point " + std::to_string(t->CurrentPoint) +
                   ", expected " + std::to_string(next));
        // Any other start point drops only this part, and the gathered parts wait for the expected
        // one.
        return;
      }
    }
  }

  SweepPtr s = Sweep(t->SweepHandle);
  if (!s) return;
  Step("progress", [&] {
    // Step 0 counts only its own points; otherwise the completed traces times the trace length are
    // added. Example: 2 traces of 100 points done and 40 points received gives 240.
    int32_t received = t->CurrentStep == 0 ? t->NrPoints
                                           : AddI32(MulI32(s->Traces().Count(), t->TracePoints()), t->NrPoints);
    int32_t total = MulI32(s->NumberOfTraces(), t->TracePoints());
    SweepProgress(received, total);
  });
  // Progress is reported for partial traces too, but only complete traces go on to the sweep's
  // traces.
  if (t->NrPoints < t->TracePoints()) return;
  Step("trace", [&] {
    SweepPtr target = Sweep(t->SweepHandle);
    if (target) {
      // Step 0 starts a new pass, so the previous pass's traces are dropped first.
      if (t->CurrentStep == 0) target->ClearTraces();
      target->Traces().Add(t);
    }
    SweepTrace(target, t);
  });
}

void clsVNASweepManager::HandleIdleSample(int32_t, int32_t, int32_t channel, int32_t param1, int32_t param2, int32_t,
                                          const std::vector<uint8_t>& data) {
  auto sample = std::make_shared<clsVNAIdleSample>();
  sample->PutIdleSample(channel, param1, param2, data);
  IdleSample(sample);
}

// ---- The sweep set file ----

void clsVNASweepManager::SaveToFile(clsFile& file, const std::string& name, int32_t saveOptions) const {
  using namespace modVNAFuncs;
  WriteBlockStart(file, "VNASweepSet", name);
  WriteVersion(file);
  // Parameters are written before sweeps, each block under its own name.
  for (const auto& p : m_parameters) p->SaveToFile(file, p->Name, saveOptions);
  for (const auto& s : m_sweeps) s->SaveToFile(file, s->Name, saveOptions);
  WriteBlockEnd(file, "VNASweepSet");
}

std::string clsVNASweepManager::ReadFromFile(clsFile& file) {
  using namespace modVNAFuncs;
  std::string result;
  for (;;) {
    // A file that ends before the !VNASweepSet line raises an error.
    if (file.EndOfFile()) throw UnexpectedEndOfFile("Sweeps");
    std::string line = file.ReadLine();
    std::string first = FirstWord(line);
    if (line.find("VNASweepSet ") != std::string::npos) {
      result = RestOfLine(line);
    } else if (line.find("FileVersion ") != std::string::npos) {
      if (Words(line).size() > 1) CheckFileVersion(line, "Sweeps");
    } else if (first == "Name") {
      Name = RestOfLine(line);
    } else if (first.find("VNASweepParameter") != std::string::npos) {
      auto p = std::make_shared<clsVNASweepParameter>();
      p->ReadFromFile(file);
      // Parameters and sweeps read from the file are added to the existing ones, not merged by
      // name or handle.
      m_parameters.Add(p);
    } else if (first.find("VNASweepDef") != std::string::npos) {
      auto s = std::make_shared<clsVNASweep>();
      s->ReadFromFile(file);
      m_sweeps.Add(s);
    } else if (first == "!VNASweepSet") {
      // Each sweep's fixed list is fitted only at the end tag, once all parameters of the set are
      // known.
      for (const auto& s : m_sweeps) FixupSweepParameterList(s);
      return result;
    } else {
      SkipFileBlock(file, line);
    }
  }
}
