// The data set's collection of calibration sets, its shortcuts and their notifications, the
// queries and bulk operations over all sets, and its diagnostic tree.
#include "measurement/clsVNADataSet.h"

#include <cmath>

#include "calibration/MeasurementType.h"
#include "measurement/UpdatingScope.h"

namespace M = VNAMeasType;

namespace {
// Colour of the "DataSet" tree node; in the stated byte order only the blue byte is set.
constexpr uint32_t kBlue = 0xFF0000;  // 0xBBGGRR
}  // namespace

// ---------------------------------------------------------------- sets and shortcuts

clsVNACalSet::Ptr clsVNADataSet::CalSet(int32_t Index) const {
  // Positions are 1-based; anything outside 1..Count returns null.
  if (Index < 1 || Index > m_calSets.Count()) return nullptr;
  return m_calSets.Item(Index);
}

clsVNACalSet::Ptr clsVNADataSet::CalSet(std::string_view Key) const { return GetCalSet(Key); }

clsVNACalSet::Ptr clsVNADataSet::GetCalSet(std::string_view Key) const {
  // A missing key yields null; Item is reached only for a key known to exist.
  if (!m_calSets.Exists(Key)) return nullptr;
  return m_calSets.Item(Key);
}

clsVNACalSet::Ptr clsVNADataSet::AddCalSet(std::string_view Key) {
  // An existing set is returned as is, so two calls with the same key add one set.
  if (clsVNACalSet::Ptr found = GetCalSet(Key)) return found;
  auto set = std::make_shared<clsVNACalSet>();
  set->Key = std::string(Key);
  // Appended last, so its position is the new Count.
  m_calSets.Add(set, Key);
  return set;
}

void clsVNADataSet::ClearShortcuts() {
  // Both subscriptions of every slot are reset before the shortcuts are cleared, so no old handler
  // stays wired when the shortcuts are reassigned.
  for (Subscriptions* s : {&m_sub10, &m_sub20, &m_sub11, &m_sub22, &m_sub21, &m_sub12, &m_sub13, &m_sub23, &m_sub33}) {
    s->change.Reset();
    s->action.Reset();
  }
  m_s10 = m_s20 = m_s11 = m_s22 = m_s21 = m_s12 = m_s13 = m_s23 = m_s33 = nullptr;
}

void clsVNADataSet::Subscribe(clsVNACalSet::Ptr& shortcut, Subscriptions& subs, const clsVNACalSet::Ptr& set,
                              Handler handler) {
  shortcut = set;
  // The handlers hold the set weakly: the set holds the subscription's handler.
  std::weak_ptr<clsVNACalSet> weak = set;
  // Each notification locks the set again; once the set is gone the handler does nothing. The
  // member pointer picks the reaction for the set's role.
  subs.change = set->DataChange.Subscribe([this, weak, handler](int32_t DataType) {
    if (clsVNACalSet::Ptr s = weak.lock()) (this->*handler)(s, DataType);
  });
  // Actions are relayed under the set's SName without being inspected.
  subs.action = set->DataChannelAction.Subscribe([this, weak](int32_t Action, const std::any& Param) {
    if (clsVNACalSet::Ptr s = weak.lock()) RelayAction(s, Action, Param);
  });
}

void clsVNADataSet::UpdateCalSetShortcuts() {
  ClearShortcuts();
  struct Slot {
    const char* name;
    clsVNACalSet::Ptr* shortcut;
  };
  // Shortcuts are matched by SName, not by collection key: a set keyed "P1-P1" reaches m_s11 only
  // when its SName is "S11".
  const Slot slots[] = {{"S10", &m_s10}, {"S20", &m_s20}, {"S11", &m_s11}, {"S22", &m_s22}, {"S21", &m_s21},
                        {"S12", &m_s12}, {"S13", &m_s13}, {"S23", &m_s23}, {"S33", &m_s33}};
  // A later set of the same name takes the shortcut over.
  for (const clsVNACalSet::Ptr& set : m_calSets) {
    if (!set) continue;
    const std::string name = set->SName();
    for (const Slot& s : slots)
      if (name == s.name) *s.shortcut = set;
  }
  // Wired in a second pass, so each shortcut is subscribed once, to the last set of that name.
  const std::pair<clsVNACalSet::Ptr*, Subscriptions*> wiring[] = {
      {&m_s10, &m_sub10}, {&m_s20, &m_sub20}, {&m_s11, &m_sub11}, {&m_s22, &m_sub22}, {&m_s21, &m_sub21},
      {&m_s12, &m_sub12}, {&m_s13, &m_sub13}, {&m_s23, &m_sub23}, {&m_s33, &m_sub33}};
  for (const auto& [shortcut, subs] : wiring) {
    if (!*shortcut) continue;
    const clsVNACalSet::Ptr set = *shortcut;
    Handler h = &clsVNADataSet::HandleTransmissionChange;
    // S10 and S20 get the signal handler, S11, S22 and S33 the reflection handler, and S21, S12,
    // S13 and S23 keep the transmission handler.
    if (shortcut == &m_s10 || shortcut == &m_s20) h = &clsVNADataSet::HandleSignalChange;
    else if (shortcut == &m_s11 || shortcut == &m_s22 || shortcut == &m_s33) h = &clsVNADataSet::HandleReflectionChange;
    Subscribe(*shortcut, *subs, set, h);
  }
  // Only the four port-1/port-2 shortcuts count; S33, S13 and S23 do not affect it.
  m_twoPortMeasurement = m_s11 && m_s22 && m_s12 && m_s21;
}

void clsVNADataSet::RelayAction(const clsVNACalSet::Ptr& set, int32_t Action, const std::any& Param) {
  DataChannelAction(set->SName(), Action, Param);
}

void clsVNADataSet::Announce(const clsVNACalSet& CalSet, int32_t kind) {
  if (m_updating) return;
  // Suppressed while m_updating is set, so work done under an UpdatingScope raises nothing here.
  DataChannelAction(CalSet.SName(), 6, std::any(kind));
}

// ---------------------------------------------------------------- queries

bool clsVNADataSet::CalibrationState(int32_t MeasureType) const {
  // Null entries are skipped; with no sets the result is True.
  for (const clsVNACalSet::Ptr& set : m_calSets)
    if (set && !set->CalibrationState(MeasureType)) return false;
  return true;
}

std::string clsVNADataSet::MeasurementString() const {
  std::string r;
  for (const clsVNACalSet::Ptr& set : m_calSets) {
    if (!set) continue;
    // A blank goes only between names; with no sets the string is empty.
    if (!r.empty()) r += ' ';
    r += set->SName();
  }
  return r;
}

bool clsVNADataSet::IsCalibrationStale(double TempP1, double TempP2, double MaxTempDiff) const {
  for (const clsVNACalSet::Ptr& set : m_calSets) {
    if (!set) continue;
    // Level sets take no detector references.
    if ((set->MeasurementType & ~M::Signal) == 0) continue;
    const clsVNAData::Ptr offset = set->CalOffset(), amp = set->CalAmpRef();
    // A missing reference is stale whatever the temperatures.
    if (!offset || !amp) return true;
    // A measure port other than 1 or 2 has no current temperature, so only the presence of its
    // references is checked.
    const double* now = set->MeasurePort == 1 ? &TempP1 : set->MeasurePort == 2 ? &TempP2 : nullptr;
    if (!now) continue;
    // E.g. offset taken at 35.0 with 36.5 now and MaxTempDiff 1: the difference 1.5 exceeds 1, so
    // the calibration is stale. A difference of exactly MaxTempDiff passes.
    if (std::fabs(offset->Temperature - *now) > MaxTempDiff) return true;
    if (std::fabs(amp->Temperature - *now) > MaxTempDiff) return true;
  }
  return false;
}

// ---------------------------------------------------------------- bulk operations

void clsVNADataSet::ResetCalibration() {
  // Each bulk operation forwards to every non-null set in collection order; with no sets nothing
  // happens.
  for (const clsVNACalSet::Ptr& set : m_calSets)
    if (set) set->ResetCalibration();
}

void clsVNADataSet::ResetCalibrationAndData() {
  for (const clsVNACalSet::Ptr& set : m_calSets)
    if (set) set->ResetCalibrationAndData();
}

void clsVNADataSet::ResetData() {
  for (const clsVNACalSet::Ptr& set : m_calSets)
    if (set) set->ResetData();
}

void clsVNADataSet::CloseCalibration() {
  for (const clsVNACalSet::Ptr& set : m_calSets)
    if (set) set->CloseCalibration();
}

void clsVNADataSet::ResetDetectorCalibration() {
  for (const clsVNACalSet::Ptr& set : m_calSets)
    if (set) set->ResetDetectorCalibration();
}

void clsVNADataSet::SetupIQCalibrations() {
  for (const clsVNACalSet::Ptr& set : m_calSets)
    if (set) set->SetupIQCalibrations();
}

void clsVNADataSet::SetDeepIsolationCalibration(int32_t Port, const clsVNAData::Ptr& Data) {
  for (const clsVNACalSet::Ptr& set : m_calSets)
    if (set && set->MeasurePort == Port) set->SetCalDeepIsolation(Data);
}

void clsVNADataSet::SetOffsetCalibration(int32_t Port, const clsVNAData::Ptr& Data) {
  for (const clsVNACalSet::Ptr& set : m_calSets)
    if (set && set->MeasurePort == Port) set->SetCalOffset(Data);
}

void clsVNADataSet::SetAmplitudeCalibration(int32_t Port, const clsVNAData::Ptr& Data) {
  for (const clsVNACalSet::Ptr& set : m_calSets)
    if (set && set->MeasurePort == Port) set->SetCalAmpRef(Data);
}

void clsVNADataSet::SetAmplitudeIQCalibration(int32_t Port, const clsVNAData::Ptr& Data) {
  for (const clsVNACalSet::Ptr& set : m_calSets)
    if (set && set->MeasurePort == Port) set->SetCalAmpRefIQ(Data);
}

// ---------------------------------------------------------------- tree and smoothing

ITreeSink::Node clsVNADataSet::AddToTree(ITreeSink& Nodes, ITreeSink::Node P) const {
  const ITreeSink::Node n = Nodes.AddChild(P, "DataSet");
  Nodes.SetForeColor(n, kBlue);
  // Shows the state left by the last UpdateCalSetShortcuts.
  Nodes.AddChild(n, std::string("TwoPort = ") + (m_twoPortMeasurement ? "True" : "False"));
  for (const clsVNACalSet::Ptr& set : m_calSets)
    if (set) Nodes.SetExpanded(set->AddToTree(Nodes, n), true);
  Nodes.SetExpanded(n, true);
  return n;
}

clsIQData::Ptr clsVNADataSet::SmoothData(const clsIQData& Data) {
  const double n = static_cast<double>(Data.Size());
  // 1 - 1/(1 + n/1400) equals n/(n + 1400): 0 for an empty trace, 0.5 at 1400 points, about 0.78
  // at 5000, and approaching 1 for longer traces.
  return Data.Smooth(1 - 1 / (1 + n / 1400));
}
