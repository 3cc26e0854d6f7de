// The measurement's operations on all traces: connectors and kits, the instrument's port
// calibration, read-outs of the first trace, resets, renormalisation and the two-port switch.
#include <optional>
#include <vector>

#include "foundation/AppHooks.h"
#include "measurement/PortCalDataSet.h"
#include "measurement/clsVNAMeasurement.h"

namespace {

// Yields a list only when FList holds a std::vector<double>; an empty any or any other content
// counts as no list.
std::optional<std::vector<double>> ListOf(const std::any& FList) {
  if (const auto* v = std::any_cast<std::vector<double>>(&FList)) return *v;
  return std::nullopt;
}

// Restores the normal cursor on every way out.
class BusyCursor {
 public:
  // Without installed hooks the cursor is left alone, both here and in the destructor.
  BusyCursor() {
    if (IAppHooks* h = AppHooks()) h->SetBusyCursor(true);
  }
  ~BusyCursor() {
    if (IAppHooks* h = AppHooks()) h->SetBusyCursor(false);
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

void clsVNAMeasurement::UpdatePortConnectors() {
  for (auto& s : m_setups) {
    // Pairs ports 1 to 3 of each trace setup with the master's same port.
    const std::pair<std::shared_ptr<clsVNAMeasureSetupPort>, std::shared_ptr<clsVNAMeasureSetupPort>> ports[] = {
        {s->MeasureP1(), m_master->MeasureP1()},
        {s->MeasureP2(), m_master->MeasureP2()},
        {s->MeasureP3(), m_master->MeasureP3()}};
    for (const auto& [trace, master] : ports) {
      trace->SetPortConnector(master->PortConnector());
      trace->SetPortGender(master->PortGender());
    }
  }
  // Kits are chosen again once the connectors and genders have changed.
  UpdatePortCalKits();
}

bool clsVNAMeasurement::ConfigureCalElements(clsVNACalKitManager* CalKitManager) {
  double fmin = 0, fmax = 0;
  // Without a frequency parameter the range stays 0 to 0.
  if (clsParamFrequency) clsParamFrequency->GetNormRange(fmin, fmax);
  return m_master->ConfigureCalElements(CalKitManager, fmin, fmax);
}

void clsVNAMeasurement::UpdatePortCalKits() {
  // Every kit is cleared first, so when the grids cannot be set up below, the traces are left with
  // no kits rather than old ones.
  for (auto& s : m_setups)
    for (auto& cs : s->CalSets()) cs->SetCalKit(nullptr);
  if (!SetupTraceFrequencies()) return;
  for (const auto& m : m_master->CalSets()) {
    const clsVNACalKit::Ptr kit = m->CalKit();
    // A master set without a kit leaves the matching trace sets cleared.
    if (!kit) continue;
    for (auto& s : m_setups)
      s->CalSets().Item(m->Key)->SetCalKit(kit->GetInterpolation(s->FStart, s->FStop, s->FSteps, ListOf(s->FList)));
  }
}

bool clsVNAMeasurement::SetupPortCalibration() {
  if (!PortCalDataSet || !SetupTraceFrequencies()) {
    ResetPortCalibration();
    return false;
  }
  // Every trace gets its own interpolation, or none of them keeps one.
  std::vector<clsVNADataSet::Ptr> cals;
  for (const auto& s : m_setups) {
    clsVNADataSet::Ptr cal =
        PortCalDataSet->GetInterpolation(s->FStart, s->FStop, static_cast<double>(s->FSteps), ListOf(s->FList));
    if (!cal) {
      // Nothing has been assigned in this call yet; the reset also drops port calibration data
      // left by an earlier call.
      ResetPortCalibration();
      return false;
    }
    cals.push_back(std::move(cal));
  }
  // The collection is 1-based and the vector 0-based: trace i takes cals[i-1].
  for (int32_t i = 1; i <= m_setups.Count(); ++i)
    m_setups.Item(i)->DataSet()->PortCalibrationData = cals[static_cast<size_t>(i - 1)];
  HasPortCalibration = true;
  return true;
}

void clsVNAMeasurement::ResetPortCalibration() {
  for (auto& s : m_setups) s->DataSet()->PortCalibrationData = nullptr;
  HasPortCalibration = false;
}

void clsVNAMeasurement::ListCalSetBrief(IListView* Lvw) const {
  // Only the first trace setup is listed; with none, the view is not touched.
  if (m_setups.Count() > 0) m_setups.Item(1)->ListCalSetBrief(Lvw);
}

void clsVNAMeasurement::ListMeasurementBrief(IListView* Lvw, bool NoDeembed) const {
  if (m_setups.Count() > 0) m_setups.Item(1)->ListMeasurementBrief(Lvw, NoDeembed);
}

bool clsVNAMeasurement::TwoPortMeasurement() const {
  return m_setups.Count() > 0 && m_setups.Item(1)->DataSet()->TwoPortMeasurement();
}

std::string clsVNAMeasurement::MeasurementString() const {
  return m_setups.Count() > 0 ? m_setups.Item(1)->DataSet()->MeasurementString() : std::string();
}

bool clsVNAMeasurement::CalibrationState(int32_t MeasureType) const {
  for (const auto& s : m_setups)
    if (!s->DataSet()->CalibrationState(MeasureType)) return false;
  return true;
}

void clsVNAMeasurement::CloseMeasureSetups() {
  // Ignored while running, with no event and no Dirty.
  if (m_measureState != 0) return;
  for (auto& s : m_setups) s->DataSet()->CloseCalibration();
  RaiseUpdateData();
  SetDirty(true);
}

void clsVNAMeasurement::ResetCalibration() {
  // Unlike the other resets, this one leaves Dirty untouched.
  if (m_measureState != 0) return;
  ResetDetectorCalibration();
  for (auto& s : m_setups) s->DataSet()->ResetCalibration();
  RaiseUpdateData();
}

void clsVNAMeasurement::ResetCalibrationAndData() {
  if (m_measureState != 0) return;
  ResetDetectorCalibration();
  for (auto& s : m_setups) s->DataSet()->ResetCalibrationAndData();
  RaiseUpdateData();
  SetDirty(true);
}

void clsVNAMeasurement::ResetData() {
  if (m_measureState != 0) return;
  for (auto& s : m_setups) s->DataSet()->ResetData();
  RaiseUpdateData();
  SetDirty(true);
}

void clsVNAMeasurement::ResetDetectorCalibration() {
  // The pending channels are cleared in any state; the trace data sets only while idle.
  PendingOffsetChannels = 0;
  PendingAmplitudeChannels = 0;
  if (m_measureState != 0) return;
  for (auto& s : m_setups) s->DataSet()->ResetDetectorCalibration();
}

void clsVNAMeasurement::Renormalize() {
  // The destructor restores the cursor even when RenormalizeAll throws.
  BusyCursor busy;
  for (auto& s : m_setups) s->DataSet()->RenormalizeAll();
  RaiseUpdateData();
}

void clsVNAMeasurement::DisableTwoPortCalibration() {
  // Only the two-port switch and SettingsChanged; no UpdateData and no Dirty.
  for (auto& s : m_setups) s->DataSet()->SetDisableTwoPort(true);
  SettingsChanged();
}

void clsVNAMeasurement::EnableTwoPortCalibration() {
  for (auto& s : m_setups) s->DataSet()->SetDisableTwoPort(false);
  SettingsChanged();
}
