// The calibration set's items by kind, its error-term views, its states and its resets.
#include "calibration/clsVNACalSet.h"

#include "instrument/modVNA.h"
#include "instrument/modVNAFuncs.h"

namespace M = VNAMeasType;

clsVNACalSet::clsVNACalSet()
    : DetCal(std::make_shared<clsVNADetectorCalibration>()), Calibration(std::make_shared<clsVNACalibration>()) {}

// ---------------------------------------------------------------- names and states

std::string clsVNACalSet::SName() const {
  // Reflection is tested first and uses the generator port twice: port 1 gives "S11". Transmission
  // or signal puts the measure port first: measure port 2 with generator port 1 gives "S21". No
  // matching bit gives "".
  if (MeasurementType & M::Reflection)
    return "S" + std::to_string(GeneratorPort) + std::to_string(GeneratorPort);
  if (MeasurementType & (M::Transmission | M::Signal))
    return "S" + std::to_string(MeasurePort) + std::to_string(GeneratorPort);
  return {};
}

std::string clsVNACalSet::aTypeString() const { return modVNA::CalFlagsString(MeasurementType); }

clsVNACalKit::Ptr clsVNACalSet::CalKit() const { return Calibration ? Calibration->CalKit : nullptr; }

void clsVNACalSet::SetCalKit(clsVNACalKit::Ptr kit) {
  // A missing calibration object is created, so the kit is never dropped for lack of one.
  if (!Calibration) Calibration = std::make_shared<clsVNACalibration>();
  Calibration->CalKit = std::move(kit);
}

bool clsVNACalSet::CalibrationState(int32_t MeasureType) const {
  // With 0, the mask is MeasurementType and the per-item checks are skipped; only the reflection,
  // transmission and signal bits lead to further checks. With any other value, each bit set in it
  // needs its stored trace.
  bool r = true;
  const int32_t mask = MeasureType == 0 ? MeasurementType : MeasureType;
  if (MeasureType != 0) {
    const struct {
      int32_t bit;
      const clsVNAData::Ptr& item;
    } needs[] = {{M::IQIsolation, m_calIQIsolation}, {M::IQ, m_calIQ},           {M::Open, m_calOpen},
                 {M::Short, m_calShort},             {M::Load, m_calLoad},       {M::Through, m_calThrough},
                 {M::Isolation, m_calIsolation},     {M::SinkImpedance, m_calSinkImpedance}};
    for (const auto& n : needs)
      if ((mask & n.bit) && !n.item) r = false;
    // A calibrated source needs all three reflection standards stored.
    if ((mask & M::CalibratedSource) && (!m_calOpen || !m_calShort || !m_calLoad)) r = false;
  }
  // Each measurement kind is checked again with a fixed non-zero mask, so those recursive calls do
  // run the item checks.
  if (mask & M::Reflection) r = r && CalibrationState(M::OpenShortLoad);
  if (mask & M::Transmission) r = r && CalibrationState(M::Through);
  if (mask & M::Signal) r = r && CalibrationState(M::SignalCalibration);
  return r;
}

bool clsVNACalSet::MeasurementState() const {
  // A kind not set in MeasurementType needs no data, so a type of 0 is always ready.
  if ((MeasurementType & M::Reflection) && !m_returnData) return false;
  if ((MeasurementType & M::Transmission) && !m_throughData) return false;
  if ((MeasurementType & M::Signal) && !m_signalData) return false;
  return true;
}

// ---------------------------------------------------------------- items by kind

clsVNAData::Ptr clsVNACalSet::CalDeepIsolation() const { return DetCal ? DetCal->DeepIsolationData : nullptr; }
clsVNAData::Ptr clsVNACalSet::CalOffset() const { return DetCal ? DetCal->OffsetData : nullptr; }
clsVNAData::Ptr clsVNACalSet::CalAmpRef() const { return DetCal ? DetCal->AmpRefData : nullptr; }

// Error-term kinds and SinkImpedance return a view freshly built by TermView, not the stored sink
// trace. Offset, Amplitude and DeepIsolation come from the detector calibration; any other kind
// gives none.
clsVNAData::Ptr clsVNACalSet::Data(int32_t MeasureType) const {
  switch (MeasureType) {
    case M::Reflection: return m_returnData;
    case M::Transmission: return m_throughData;
    case M::Isolation: return m_calIsolation;
    case M::SinkImpedance: return TermView(M::SinkImpedance);
    case M::Open: return m_calOpen;
    case M::Short: return m_calShort;
    case M::Load: return m_calLoad;
    case M::Through: return m_calThrough;
    case M::Offset: return CalOffset();
    case M::Amplitude: return CalAmpRef();
    case M::IQ: return m_calIQ;
    case M::DeepIsolation: return CalDeepIsolation();
    case M::IQIsolation: return m_calIQIsolation;
    case M::ThroughPath: return m_calThroughPath;
    case M::Signal: return m_signalData;
    case M::SignalCalibration: return m_calSignal;
    case M::SourceCurrent:
    case M::SourceMatch:
    case M::LoadMatch:
    case M::CalibratedSource:
    case M::Directivity:
    case M::ReflectionTracking:
    case M::BridgeTerm: return TermView(MeasureType);
    default: return nullptr;
  }
}

// Detector items and error-term kinds have no setter here and are ignored.
void clsVNACalSet::SetData(int32_t MeasureType, clsVNAData::Ptr v) {
  switch (MeasureType) {
    case M::Reflection: SetReturnData(std::move(v)); break;
    case M::Transmission: SetThroughData(std::move(v)); break;
    case M::Isolation: SetCalIsolation(std::move(v)); break;
    case M::SinkImpedance: SetCalSinkImpedance(std::move(v)); break;
    case M::Open: SetCalOpen(std::move(v)); break;
    case M::Short: SetCalShort(std::move(v)); break;
    case M::Load: SetCalLoad(std::move(v)); break;
    case M::Through: SetCalThrough(std::move(v)); break;
    case M::IQ: SetCalIQ(std::move(v)); break;
    case M::IQIsolation: SetCalIQIsolation(std::move(v)); break;
    case M::ThroughPath: SetCalThroughPath(std::move(v)); break;
    case M::Signal: SetSignalData(std::move(v)); break;
    case M::SignalCalibration: SetCalSignal(std::move(v)); break;
    default: break;
  }
}

// The measurement setters raise DataChange even when the trace is cleared. Entry steps run only on
// a non-null trace.
void clsVNACalSet::SetReturnData(clsVNAData::Ptr v) {
  m_returnData = v;
  if (v) ApplyEntrySteps(M::Reflection, *v);
  DataChange(M::Reflection);
}

void clsVNACalSet::SetThroughData(clsVNAData::Ptr v) {
  m_throughData = v;
  if (v) ApplyEntrySteps(M::Transmission, *v);
  DataChange(M::Transmission);
}

void clsVNACalSet::SetCalSinkImpedance(clsVNAData::Ptr v) {
  m_calSinkImpedance = v;
  if (v) ApplyEntrySteps(M::SinkImpedance, *v);
  DataChange(M::SinkImpedance);
}

void clsVNACalSet::SetSignalData(clsVNAData::Ptr v) {
  m_signalData = v;
  if (v) ApplyEntrySteps(M::Signal, *v);
  DataChange(M::Signal);
}

void clsVNACalSet::StoreStandard(clsVNAData::Ptr& member, clsVNAData::Ptr v, int32_t kind) {
  // Clearing a standard with null raises no event.
  member = v;
  // An event only when the trace is new to the detector corrections.
  if (v && ApplyEntrySteps(kind, *v)) DataChange(kind);
}

void clsVNACalSet::SetCalOpen(clsVNAData::Ptr v) { StoreStandard(m_calOpen, std::move(v), M::Open); }
void clsVNACalSet::SetCalShort(clsVNAData::Ptr v) { StoreStandard(m_calShort, std::move(v), M::Short); }
void clsVNACalSet::SetCalLoad(clsVNAData::Ptr v) { StoreStandard(m_calLoad, std::move(v), M::Load); }
void clsVNACalSet::SetCalThrough(clsVNAData::Ptr v) { StoreStandard(m_calThrough, std::move(v), M::Through); }
void clsVNACalSet::SetCalIsolation(clsVNAData::Ptr v) { StoreStandard(m_calIsolation, std::move(v), M::Isolation); }

// A null clears the IQ isolation silently. Otherwise DataChange fires whatever ApplyEntrySteps
// returns.
void clsVNACalSet::SetCalIQIsolation(clsVNAData::Ptr v) {
  m_calIQIsolation = v;
  if (!v) return;
  ApplyEntrySteps(M::IQIsolation, *v);
  DataChange(M::IQIsolation);
}

void clsVNACalSet::SetCalIQ(clsVNAData::Ptr v) {
  m_calIQ = v;
  if (!v) return;
  ApplyEntrySteps(M::IQ, *v);
  DataChange(M::IQ);
}

// The through path and signal calibration get no entry steps and always raise DataChange,
// including when cleared.
void clsVNACalSet::SetCalThroughPath(clsVNAData::Ptr v) {
  m_calThroughPath = std::move(v);
  DataChange(M::ThroughPath);
}

void clsVNACalSet::SetCalSignal(clsVNAData::Ptr v) {
  m_calSignal = std::move(v);
  DataChange(M::SignalCalibration);
}

// ---------------------------------------------------------------- error-term views

clsVNAData::Ptr clsVNACalSet::TermView(int32_t kind) const {
  const bool sink = kind == M::SinkImpedance;
  // Reflection terms take their grid from the stored open trace and the sink view from the sink
  // trace. Without that trace, a calibration, or the matching CalibrationType bit, there is no
  // view.
  const clsVNAData::Ptr& basis = sink ? m_calSinkImpedance : m_calOpen;
  if (!basis || !Calibration) return nullptr;
  const clsVNACalibration& c = *Calibration;
  if (sink ? !(c.CalibrationType & M::SinkImpedance) : !(c.CalibrationType & M::OpenShortLoad)) return nullptr;

  // The term, as a new array; a view whose terms were never given has no trace.
  clsIQData::Ptr term;
  switch (kind) {
    // Stored terms are copied, so changing the view's arrays cannot reach the calibration.
    case M::SourceCurrent: term = c.Isrc ? c.Isrc->GetCopy() : nullptr; break;
    case M::SourceMatch: term = c.Z1 ? c.Z1->GetCopy() : nullptr; break;
    case M::LoadMatch: term = c.Z2 ? c.Z2->GetCopy() : nullptr; break;
    case M::SinkImpedance:
    case M::CalibratedSource: term = c.SS ? c.SS->GetCopy() : nullptr; break;
    case M::Directivity:
      if (c.Ba && c.Bc) term = c.Ba->Divide(*c.Bc);
      break;
    case M::ReflectionTracking:
      // Computed per point as 1/Bc − Ba·Bb/Bc², using One() for the 1 of each point.
      if (c.Ba && c.Bb && c.Bc) term = c.Bc->One()->Divide(*c.Bc)->Subtract(*c.Ba->Multiply(*c.Bb)->Divide(*c.Bc->Multiply(*c.Bc)));
      break;
    case M::BridgeTerm: term = c.Bc ? c.Bc->GetCopy() : nullptr; break;
    default: break;
  }
  if (!term) return nullptr;

  auto r = std::make_shared<clsVNAData>();
  // The view takes FData and the frequencies from its basis trace.
  r->SetFData(basis->FData());
  r->SetFrequency(basis->Frequency());
  // Raw I/Q is rebuilt from the impedance trace; an empty Zu leaves the raw data unset.
  auto rawFromZu = [&r] {
    std::vector<double> i, q;
    const std::vector<clsIQ> zu = r->Zu();
    if (zu.empty()) return;
    modVNAFuncs::SplitIQ(i, q, zu);
    r->SetIRData(std::move(i));
    r->SetQRData(std::move(q));
  };
  // Source current goes straight into raw I/Q. Calibrated source and sink are S-parameters under
  // the calibration's Zo. Other terms are impedances under the set's own Zo.
  if (kind == M::SourceCurrent) {
    std::vector<double> i, q;
    modVNAFuncs::SplitIQ(i, q, term->Values());
    r->SetIRData(std::move(i));
    r->SetQRData(std::move(q));
  } else if (kind == M::CalibratedSource || sink) {
    r->SetZo(c.Zo);
    r->SetSxx(term);
    rawFromZu();
  } else {
    r->SetZu(term->Values(), Zo);
    rawFromZu();
  }
  return r;
}

// ---------------------------------------------------------------- restoring and resetting

void clsVNACalSet::RestoreRaw(const clsVNAData::Ptr& item, int32_t kind, bool NoRawRaw) {
  // A missing item is left alone.
  if (!item) return;
  // Without an untouched copy, or when NoRawRaw asks for it, only the kit correction is undone.
  // The normalisation state keeps just the four listed flags.
  if (!item->RRIQData() || NoRawRaw) {
    // Undoing a kit correction needs no terms: any calibration object does it.
    clsVNACalibration().RestorePreCalKit(*item);
    item->NormState &= VNANorm::Detector | VNANorm::Isolation | VNANorm::Port | VNANorm::TwoPortRaw;
    // The normalised data is dropped unless the remaining state is exactly Port.
    if (item->NormState != VNANorm::Port) item->SetNIQData(nullptr);
    return;
  }
  // The untouched copy has had no correction at all: it starts over, detector steps included.
  // Those steps never subtract an isolation, so an isolation mark from an older file stays.
  const int32_t isolation = item->NormState & VNANorm::Isolation;
  // A copy is restored, so the entry steps applied next cannot alter the untouched trace.
  item->SetRIQData(item->RRIQData()->GetCopy());
  item->NormState = 0;
  item->SetNIQData(nullptr);
  item->SetSxx(nullptr);
  ApplyEntrySteps(kind, *item);
  item->NormState |= isolation;
}

// The restores raise no events. The through path is dropped, and a new calibration replaces the
// old one but keeps the kit.
void clsVNACalSet::RestoreRawCalibration(bool NoRawRaw) {
  RestoreRaw(m_calIQIsolation, M::IQIsolation, NoRawRaw);
  RestoreRaw(m_calIQ, M::IQ, NoRawRaw);
  RestoreRaw(m_calOpen, M::Open, NoRawRaw);
  RestoreRaw(m_calShort, M::Short, NoRawRaw);
  RestoreRaw(m_calLoad, M::Load, NoRawRaw);
  RestoreRaw(m_calThrough, M::Through, NoRawRaw);
  RestoreRaw(m_calSinkImpedance, M::SinkImpedance, NoRawRaw);
  RestoreRaw(m_calIsolation, M::Isolation, NoRawRaw);
  RestoreRaw(m_calSignal, M::SignalCalibration, NoRawRaw);
  m_calThroughPath = nullptr;
  auto fresh = std::make_shared<clsVNACalibration>();
  fresh->CalKit = CalKit();
  Calibration = fresh;
}

void clsVNACalSet::RestoreRawMeasurement(bool NoRawRaw) {
  // Only the three measurement traces are restored; the calibration and its standards stay as they
  // are.
  RestoreRaw(m_returnData, M::Reflection, NoRawRaw);
  RestoreRaw(m_throughData, M::Transmission, NoRawRaw);
  RestoreRaw(m_signalData, M::Signal, NoRawRaw);
}

void clsVNACalSet::ResetDeembedding() {
  // DeembedAmp returns to 1, not 0.
  DeembedType = 0;
  DeembedReturn = nullptr;
  DeembedThrough = nullptr;
  DeembedTime = 0;
  DeembedAmp = 1;
}

void clsVNACalSet::ResetData() {
  // The event names only the kinds that held a trace; when all were empty, no event is raised.
  int32_t mask = 0;
  if (m_returnData) mask |= M::Reflection;
  if (m_throughData) mask |= M::Transmission;
  if (m_signalData) mask |= M::Signal;
  m_returnData = m_throughData = m_signalData = nullptr;
  if (mask != 0) DataChange(mask);
}

// Deep isolation data survives here, unlike in ResetDetectorCalibration, and no event is raised.
void clsVNACalSet::ClearCalibration() {
  if (DetCal) {
    DetCal->OffsetData = nullptr;
    DetCal->AmpRefData = nullptr;
    // The correction made from the reference goes with it.
    DetCal->AmpCalData = nullptr;
  }
  auto fresh = std::make_shared<clsVNACalibration>();
  fresh->CalKit = CalKit();
  Calibration = fresh;
  m_calIQIsolation = m_calIQ = m_calOpen = m_calShort = m_calLoad = m_calThrough = m_calSinkImpedance =
      m_calIsolation = m_calSignal = m_calThroughPath = nullptr;
}

void clsVNACalSet::ResetCalibration() {
  // The mask is built before ClearCalibration nulls the items. Deep isolation is not counted
  // because it is kept.
  int32_t mask = 0;
  if (CalOffset()) mask |= M::Offset;
  if (CalAmpRef()) mask |= M::Amplitude;
  const struct {
    int32_t bit;
    const clsVNAData::Ptr& item;
  } items[] = {{M::IQIsolation, m_calIQIsolation}, {M::IQ, m_calIQ},
               {M::Open, m_calOpen},               {M::Short, m_calShort},
               {M::Load, m_calLoad},               {M::Through, m_calThrough},
               {M::SinkImpedance, m_calSinkImpedance}, {M::Isolation, m_calIsolation},
               {M::SignalCalibration, m_calSignal},    {M::ThroughPath, m_calThroughPath}};
  for (const auto& i : items)
    if (i.item) mask |= i.bit;
  ClearCalibration();
  if (mask != 0) DataChange(mask);
}

void clsVNACalSet::ResetCalibrationAndData() {
  // Clears the calibration and the measurements without a DataChange; DataChannelAction is called
  // with code 1 instead.
  ClearCalibration();
  m_returnData = m_throughData = m_signalData = nullptr;
  DataChannelAction(1, std::any(int16_t{0}));
}

void clsVNACalSet::CloseCalibration() { DataChannelAction(4, std::any(int16_t{0})); }

void clsVNACalSet::ResetDetectorCalibration() {
  // Clears all four detector traces and leaves the standards and the calibration object untouched.
  if (!DetCal) return;
  DetCal->DeepIsolationData = nullptr;
  DetCal->OffsetData = nullptr;
  DetCal->AmpRefData = nullptr;
  DetCal->AmpCalData = nullptr;
}
