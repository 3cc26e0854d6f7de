// The "VNADataSet" block, copies and resampling of a data set.
#include "calibration/MeasurementType.h"
#include "foundation/clsFile.h"
#include "foundation/modVNAFuncs.h"
#include "measurement/UpdatingScope.h"
#include "measurement/clsVNADataSet.h"
#include "platform/Numeric.h"

namespace M = VNAMeasType;

namespace {

constexpr const char* kTag = "VNADataSet";
constexpr const char* kSource = "clsVNADataSet.ReadFromFile";
constexpr int32_t kVersion = 1;

bool Contains(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

// Only the first of two sets under one key is kept.
void AddOnce(clsVNADataSet::CalSetCollection& sets, const clsVNACalSet::Ptr& set) {
  if (!set->Key.empty() && sets.Exists(set->Key)) return;
  sets.Add(set, set->Key);
}

}  // namespace

// ---------------------------------------------------------------- the block

void clsVNADataSet::SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions) const {
  modVNAFuncs::WriteBlockStart(File, kTag, Name);
  modVNAFuncs::WriteInt(File, "DataSetVersion", kVersion);
  for (const clsVNACalSet::Ptr& set : m_calSets)
    if (set) set->SaveToFile(File, set->Key, SaveOptions);
  modVNAFuncs::WriteBlockEnd(File, kTag);
}

std::string clsVNADataSet::ReadFromFile(clsFile& File) {
  // The sets are read aside and taken over only once the closing line is reached, so a block
  // that breaks off or fails leaves this data set as it was.
  CalSetCollection sets;
  std::string name;
  int32_t version = 0;
  {
    UpdatingScope updating(m_updating);
    for (bool closed = false; !closed;) {
      if (File.EndOfFile()) throw modVNAFuncs::UnexpectedEndOfFile(kTag);
      const std::string line = File.ReadLine();
      try {
        if (Contains(line, "VNADataSet ")) {
          const std::vector<std::string> w = modVNAFuncs::Words(line);
          if (w.size() > 1) name = w[1];
        } else if (Contains(line, "VNACalSet ")) {
          auto set = std::make_shared<clsVNACalSet>();
          set->ReadFromFile(File);
          AddOnce(sets, set);
        } else if (Contains(line, "DataSetVersion ")) {
          const std::vector<std::string> w = modVNAFuncs::Words(line);
          version = CLng(std::string_view(w.size() > 1 ? w[1] : std::string()));
        } else if (Contains(line, "!VNADataSet")) {
          closed = true;
        } else {
          modVNAFuncs::SkipFileBlock(File, line);
        }
      } catch (const Error& e) {
        throw Error(e.Number, kSource, e.Description + " (reading \"" + line + "\")");
      }
    }

    ClearShortcuts();
    m_calSets = std::move(sets);
    IsPortCal = false;

    // From here on each step that fails is passed over and the next one runs.
    // A reflection set that carries the sink-impedance standard hands it to the transmission
    // set of its port, whose term it is.
    for (const clsVNACalSet::Ptr& set : m_calSets) {
      try {
        if (!set || !(set->MeasurementType & M::SinkImpedance) || !(set->MeasurementType & M::OpenShortLoad))
          continue;
        const clsVNACalSet::Ptr target = GetCalSet(set->MeasurePort == 1 ? "P1-P2" : "P2-P1");
        if (!target || target == set) continue;
        // A set without the standard has nothing to hand over; the target keeps its own.
        if (const clsVNAData::Ptr sink = set->CalSinkImpedance()) target->SetCalSinkImpedance(sink);
        target->MeasurementType |= M::SinkImpedance;
        set->SetCalSinkImpedance(nullptr);
        set->MeasurementType &= ~M::SinkImpedance;
      } catch (const Error&) {
      }
    }
  }
  try {
    UpdateCalSetShortcuts();
  } catch (const Error&) {
  }
  if (version < kVersion) {
    // Older blocks hold standards and data as measured: everything is worked out again.
    try {
      RenormalizeAll();
    } catch (const Error&) {
    }
  } else {
    for (const clsVNACalSet::Ptr& set : m_calSets) {
      try {
        if (set && (set->MeasurementType & M::SinkImpedance) && set->CalSinkImpedance()) RestoreSinkImpedance(*set);
      } catch (const Error&) {
      }
    }
  }
  return name;
}

// ---------------------------------------------------------------- copies and resampling

void clsVNADataSet::CopyFrom(const clsVNADataSet* Val) {
  if (!Val || Val == this) return;
  {
    UpdatingScope updating(m_updating);
    ClearShortcuts();
    m_calSets.Clear();
    for (const clsVNACalSet::Ptr& theirs : Val->m_calSets) {
      if (!theirs) continue;
      auto set = std::make_shared<clsVNACalSet>();
      set->CopyFrom(theirs.get());
      AddOnce(m_calSets, set);
    }
    m_disableTwoPort = Val->m_disableTwoPort;
    m_useCalibration = Val->m_useCalibration;
    m_usePortCalibration = Val->m_usePortCalibration;
    IsPortCal = Val->IsPortCal;
    PortDelayTimeps = Val->PortDelayTimeps;
    PortCalibrationPower = Val->PortCalibrationPower;
  }
  UpdateCalSetShortcuts();
}

void clsVNADataSet::InterpolateFrom(const clsVNADataSet* Val, double FStart, double FStop, double FSteps,
                                    const std::optional<DoubleArray>& ValueList) {
  if (!Val || Val == this) return;
  {
    UpdatingScope updating(m_updating);
    ClearShortcuts();
    m_calSets.Clear();
    for (const clsVNACalSet::Ptr& theirs : Val->m_calSets) {
      if (!theirs) continue;
      const clsVNACalSet::Ptr set = theirs->GetInterpolation(FStart, FStop, FSteps, ValueList);
      // A set without error terms ends the resampling: the sets so far stay, nothing else is taken.
      if (!set) return;
      AddOnce(m_calSets, set);
    }
    m_disableTwoPort = Val->m_disableTwoPort;
    m_useCalibration = Val->m_useCalibration;
    m_usePortCalibration = Val->m_usePortCalibration;
    IsPortCal = Val->IsPortCal;
    PortDelayTimeps = Val->PortDelayTimeps;
    PortCalibrationPower = Val->PortCalibrationPower;
  }
  UpdateCalSetShortcuts();
}

clsVNADataSet::Ptr clsVNADataSet::GetCopy() const {
  auto r = std::make_shared<clsVNADataSet>();
  r->CopyFrom(this);
  return r;
}

clsVNADataSet::Ptr clsVNADataSet::GetInterpolation(double FStart, double FStop, double FSteps,
                                                   const std::optional<DoubleArray>& ValueList) const {
  auto r = std::make_shared<clsVNADataSet>();
  r->InterpolateFrom(this, FStart, FStop, FSteps, ValueList);
  if (r->m_calSets.Count() < 1) return nullptr;
  return r;
}
