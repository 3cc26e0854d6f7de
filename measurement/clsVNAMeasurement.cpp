// The measurement's fields, properties with their side effects, measure state, the
// "VNAMeasurement" block, copies and the diagnostic tree.
#include "measurement/clsVNAMeasurement.h"

#include "calibration/BlockKeys.h"
#include "foundation/clsFile.h"
#include "foundation/modVNAFuncs.h"
#include "measurement/BlockRead.h"
#include "platform/Numeric.h"

namespace {
// Block word for both ends: SaveToFile writes it, and ReadBody matches "VNAMeasurement " and
// "!VNAMeasurement" with the same spelling.
constexpr const char* kTag = "VNAMeasurement";
// Source name carried by ReadBody's errors, both for a bad flag word and for an end of file before
// the closing line.
constexpr const char* kSource = "clsVNAMeasurement.ReadFromFile";
}  // namespace

// Subscribes at once, so Dirty from the new clsVNA and Update from the new master reach this
// object from construction on.
clsVNAMeasurement::clsVNAMeasurement(std::shared_ptr<clsVNACommand> Command)
    : m_command(std::move(Command)),
      m_vna(std::make_shared<clsVNA>()),
      m_master(std::make_shared<clsVNAMeasureSetup>()) {
  Subscribe();
}

clsVNAMeasurement::~clsVNAMeasurement() = default;

void clsVNAMeasurement::Subscribe() {
  // Each subscription member is assigned anew, so calling Subscribe again after SetVNACommand or
  // TakeOver binds the handlers to the objects held at that moment.
  m_vnaDirty = m_vna->Dirty.Subscribe([this](bool flag) { clsVNA_Dirty(flag); });
  m_masterUpdate = m_master->Update.Subscribe([this] { clsMeasureSetupMaster_Update(); });
  // Without a command layer the progress slot gets an empty Subscription, so no sweep progress is
  // forwarded.
  m_commandProgress = m_command ? m_command->SweepProgress.Subscribe([this](int32_t received, int32_t total) {
    clsVNACommand_SweepProgress(received, total);
  })
                                : Event<int32_t, int32_t>::Subscription();
  SubscribeRun();
}

// ---- handlers of the held objects ----

void clsVNAMeasurement::clsVNA_Dirty(bool Flag) {
  // Only a change to dirty is passed on; the instrument settings becoming clean raise nothing
  // here.
  if (Flag) SettingsChanged();
}

void clsVNAMeasurement::clsMeasureSetupMaster_Update() {
  // The changed master reaches the traces through the sweep's let (ignored while running).
  AssignSweep(m_sweep);
  // Dirty is set and SetupChanged raised even when AssignSweep returned early because a run is in
  // progress.
  SetupChanged();
  SetDirty(true);
}

void clsVNAMeasurement::clsVNACommand_SweepProgress(int32_t PointsReceived, int32_t PointsTotal) {
  SweepProgress(PointsReceived, PointsTotal);
}

// Announces the full range, for example (0, 4, 0, 2) for four calibration steps on two traces.
void clsVNAMeasurement::RaiseUpdateData() { UpdateData(0, m_nrCalibrations, 0, m_nrTraces); }

// ---- properties ----

void clsVNAMeasurement::SetDirty(bool Val) {
  m_dirty = Val;
  // DirtyEvent fires on every call, also when Val equals the flag already held.
  DirtyEvent(Val);
}

void clsVNAMeasurement::SetVNACommand(std::shared_ptr<clsVNACommand> Val) {
  m_command = std::move(Val);
  // A null Val leaves the progress subscription empty from now on.
  Subscribe();
}

void clsVNAMeasurement::AssignSweep(SweepPtr Val) {
  // While a sweep or calibration runs, the new sweep is dropped without notice and nothing below
  // runs.
  if (m_measureState != 0) return;
  SetSweep(Val);
  InitSweepParameters(m_sweep);
  // The old calibration and data belong to the previous sweep's grid; the reset is allowed here
  // because the state is 0.
  ResetCalibrationAndData();
  // The user's sweep goes to the instrument, not the port sweep; no sweep, no upload.
  if (m_command && m_sweep && m_command->Connected()) m_command->VNASweepManager()->UploadSweep(m_sweep);
  SettingsChanged();
  RaiseUpdateData();
  SetDirty(true);
}

void clsVNAMeasurement::SetDualCalkit(bool Val) {
  // An unchanged value returns before touching the master, so nothing is rebuilt or raised.
  if (Val == m_dualCalkit) return;
  m_master->SetDualCalkit(Val);
  m_dualCalkit = Val;
  // The count is read after the master took the new flag, so RebuildSetups and UpdateData see the
  // new number of calibration steps.
  m_nrCalibrations = static_cast<int16_t>(m_master->CalMeasureSets().Count());
  RebuildSetups();
  SettingsChanged();
  RaiseUpdateData();
}

void clsVNAMeasurement::SetUseCalibration(bool Val) {
  m_useCalibration = Val;
  // Only stored and handed to each trace's data set; no event and no Dirty.
  for (auto& s : m_setups) s->DataSet()->SetUseCalibration(Val);
}

void clsVNAMeasurement::SetUsePortCalibration(bool Val) {
  m_usePortCalibration = Val;
  for (auto& s : m_setups) s->DataSet()->SetUsePortCalibration(Val);
}

// ---- measure state ----

void clsVNAMeasurement::SetMeasureState(int32_t State) {
  m_measureState = State;
  // Going idle also clears the run purpose and any pending detector passes, so the next run starts
  // without them.
  if (State == 0) {
    RunMode = 0;
    PendingOffsetChannels = 0;
    PendingAmplitudeChannels = 0;
  }
  // The event carries FullMeasureState, so a halted measurement reports 2 whatever State was
  // stored.
  MeasureStateEvent(FullMeasureState());
}

std::string clsVNAMeasurement::MeasureStateName(int32_t State) {
  static const char* const names[] = {"None",       "SweepOnce",  "Sweeping",   "SweepStop",
                                      "DetCalOnly", "DetCalOnce", "DetCalSweep"};
  // The range check keeps the table from being indexed out of bounds; for example, 4 gives
  // "DetCalOnly" and 7 or -1 gives "?".
  return State >= 0 && State <= 6 ? names[State] : "?";
}

// ---- persistence ----

void clsVNAMeasurement::SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions) {
  modVNAFuncs::WriteBlockStart(File, kTag, Name);
  modVNAFuncs::WriteBool(File, "DualCalkit", m_dualCalkit);
  modVNAFuncs::WriteBool(File, "UseCalibration", m_useCalibration);
  modVNAFuncs::WriteBool(File, "UsePortCalibration", m_usePortCalibration);
  // The fixed name "MasterSetup" is what ReadBody's case 5 uses to tell the master from the trace
  // setups written as "SetupItem".
  if (m_master) m_master->SaveToFile(File, "MasterSetup", SaveOptions);
  if (m_vna) m_vna->SaveToFile(File, "", SaveOptions);
  // The sweep is written before the trace setups: on reading, a sweep block clears the trace
  // setups, and the "SetupItem" blocks after it refill them.
  if (m_sweep) m_sweep->SaveToFile(File, m_sweep->Name, SaveOptions);
  for (const auto& s : m_setups) s->SaveToFile(File, "SetupItem", SaveOptions);
  modVNAFuncs::WriteBlockEnd(File, kTag);
  // Saving marks the measurement clean, which raises DirtyEvent(false).
  SetDirty(false);
}

std::string clsVNAMeasurement::ReadFromFile(clsFile& File) {
  // Read aside, starting from what this measurement holds (a block may leave parts out), and
  // taken over only when the closing line is reached.
  clsVNAMeasurement fresh(m_command);
  // The master's Update is cut before the copy, so copying into the fresh master does not run
  // AssignSweep on fresh; Subscribe below binds it again.
  fresh.m_masterUpdate.Reset();
  fresh.m_master->CopyFrom(*m_master);
  fresh.m_vna->CopyFrom(m_vna.get());
  fresh.m_vna->VNACalMode = m_vna->VNACalMode;
  fresh.Subscribe();
  fresh.m_dualCalkit = m_dualCalkit;
  // Pointers are shared with this measurement, not copied: a "SetupItem" read without a new sweep
  // is appended to fresh's own collection after these setups, for example two held plus one read
  // gives three.
  fresh.m_sweep = m_sweep;
  fresh.m_portSweep = m_portSweep;
  fresh.m_genPortParameter = m_genPortParameter;
  fresh.m_setups = m_setups;
  fresh.m_nrTraces = m_nrTraces;
  fresh.m_nrCalibrations = m_nrCalibrations;
  bool readSweep = false;
  // If ReadBody throws, fresh is destroyed before TakeOver, so this measurement is left as it was.
  const std::string name = fresh.ReadBody(File, readSweep);
  TakeOver(fresh);
  // DisplayChanged only when a sweep block was read, because only then did the trace layout
  // change.
  if (readSweep) DisplayChanged();
  SetupChanged();
  SettingsChanged();
  RaiseUpdateData();
  // Clean last, after the notifications, so the loaded measurement ends with Dirty false.
  SetDirty(false);
  return name;
}

std::string clsVNAMeasurement::ReadBody(clsFile& File, bool& ReadSweep) {
  std::string name;
  m_useCalibration = true;
  m_usePortCalibration = true;
  // Wraps the conversion of a flag, so a word that is not a flag raises an error that names the
  // line.
  auto flag = [&](const std::string& line, const std::string& word) {
    try {
      return CBool(word);
    } catch (const Error& e) {
      throw BlockRead::OnLine(e, kSource, line);
    }
  };
  for (;;) {
    if (File.EndOfFile()) throw modVNAFuncs::UnexpectedEndOfFile(kSource);
    const std::string line = File.ReadLine();
    const std::vector<std::string> w = modVNAFuncs::Words(line);
    // The second word of the line: the block name, a flag value, or the setup's name after
    // "VNAMeasureSetup ".
    const std::string word = BlockRead::WordAt(w, 1);
    // A line matching none of these keys is handed to SkipFileBlock, so unknown blocks are passed
    // over.
    switch (BlockKeys::Match(line, {"VNAMeasurement ", "DualCalkit ", "UseCalibration ", "UsePortCalibration ",
                                    "VNASweepDef ", "VNAMeasureSetup ", "VNA ", "!VNAMeasurement"})) {
      case 0:
        // A bare opening line leaves the name empty.
        if (w.size() > 1) name = word;
        break;
      case 1: {
        const bool v = flag(line, word);
        m_dualCalkit = v;
        // The master takes the flag as well; unlike SetDualCalkit, no trace setups are rebuilt
        // here.
        m_master->SetDualCalkit(v);
        break;
      }
      case 2: m_useCalibration = flag(line, word); break;
      case 3: m_usePortCalibration = flag(line, word); break;
      case 4: {
        // A new sweep object, so the sweep still shared with the old measurement is not
        // overwritten.
        auto sweep = std::make_shared<clsVNASweep>();
        sweep->ReadFromFile(File);
        SetSweep(sweep);
        InitSweepParameters(m_sweep);
        // The trace setups come from the "SetupItem" blocks that follow.
        m_setups = SetupCollection();
        ReadSweep = true;
        break;
      }
      case 5:
        // Only the name "MasterSetup" updates the master in place; any other name is a trace
        // setup, appended in file order.
        if (word == "MasterSetup") {
          m_master->ReadFromFile(File);
        } else {
          auto s = std::make_shared<clsVNAMeasureSetup>();
          s->ReadFromFile(File);
          m_setups.Add(s);
        }
        break;
      case 6: m_vna->ReadFromFile(File); break;
      case 7: return name;
      default: modVNAFuncs::SkipFileBlock(File, line); break;
    }
  }
}

void clsVNAMeasurement::TakeOver(clsVNAMeasurement& Other) {
  Other.m_vnaDirty.Reset();
  Other.m_masterUpdate.Reset();
  // Other's handlers are cut, so nothing it held calls back into it while its contents are taken
  // over.
  Other.m_commandProgress.Reset();
  // The instrument settings and the master setup stay the objects the owner may hold; the
  // master's copy is not a change of the master (its Update would rebuild the traces just read).
  m_masterUpdate.Reset();
  m_master->CopyFrom(*Other.m_master);
  m_vna->CopyFrom(Other.m_vna.get());
  m_setups = std::move(Other.m_setups);
  m_sweep = std::move(Other.m_sweep);
  m_portSweep = std::move(Other.m_portSweep);
  m_genPortParameter = std::move(Other.m_genPortParameter);
  m_nrTraces = Other.m_nrTraces;
  m_nrCalibrations = Other.m_nrCalibrations;
  m_dualCalkit = Other.m_dualCalkit;
  m_useCalibration = Other.m_useCalibration;
  m_usePortCalibration = Other.m_usePortCalibration;
  // Rebinds the master's Update that was cut above, together with the other handlers.
  Subscribe();
  // The nine parameters are bound again on this object for the sweep just taken over.
  InitSweepParameters(m_sweep);
}

void clsVNAMeasurement::CopyFrom(const clsVNAMeasurement& Val) {
  // A self-copy returns early; otherwise clearing m_setups below would also empty the source's
  // list before the loop.
  if (&Val == this) return;
  m_dualCalkit = Val.m_dualCalkit;
  m_master->CopyFrom(*Val.m_master);
  m_vna->CopyFrom(Val.m_vna.get());
  // Without a source sweep, the sweep and the trace setups held stay, and the source's setup
  // copies are appended; for example, two held plus three copied gives five.
  if (Val.m_sweep) {
    // A copy, so the two measurements do not share one sweep.
    SetSweep(Val.m_sweep->GetCopy());
    InitSweepParameters(m_sweep);
    // SetSweep built setups from the master; they are dropped so the source's copies take their
    // place.
    m_setups = SetupCollection();
  }
  for (const auto& s : Val.m_setups) m_setups.Add(s->GetCopy());
  SetupChanged();
  SettingsChanged();
  RaiseUpdateData();
  SetDirty(false);
}

ITreeSink::Node clsVNAMeasurement::AddToTree(ITreeSink& Nodes, ITreeSink::Node& P) const {
  const ITreeSink::Node top = Nodes.AddChild(P, "Measurement");
  // P moves down only when it named a parent; with NoNode the caller's P stays NoNode.
  if (P != ITreeSink::NoNode) P = top;
  Nodes.SetForeColor(top, BlockRead::kBlue);
  const ITreeSink::Node traces = Nodes.AddChild(top, "Nr Traces: " + std::to_string(m_nrTraces));
  // The running set, the master and the trace setups all hang off this node, which is also the one
  // returned.
  const ITreeSink::Node anchor = Nodes.AddChild(traces, "Nr Calibrations: " + std::to_string(m_nrCalibrations));
  if (ActiveMeasureSet) Nodes.AppendText(ActiveMeasureSet->AddToTree(Nodes, anchor), "(Current)");
  if (m_master) {
    const ITreeSink::Node n = m_master->AddToTree(Nodes, anchor);
    Nodes.AppendText(n, " (Ref)");
    Nodes.SetExpanded(n, false);
  }
  int32_t i = 1;
  for (const auto& s : m_setups) {
    const ITreeSink::Node n = s->AddToTree(Nodes, anchor);
    Nodes.AppendText(n, " (Trace" + std::to_string(i) + ": " + s->TraceName() + ")");
    // Only the first trace setup stays expanded; with three, Trace2 and Trace3 are collapsed.
    if (i > 1) Nodes.SetExpanded(n, false);
    ++i;
  }
  Nodes.SetExpanded(anchor, true);
  return anchor;
}
