// The corrections a trace receives when it enters a calibration set (the set's detector
// calibration, once per trace) and the de-embedding of the corrected results (once per trace).
#include "calibration/clsVNACalSet.h"

namespace M = VNAMeasType;

namespace {

bool Marked(const clsVNAData& t) { return (t.NormState & VNANorm::Detector) != 0; }
void Mark(clsVNAData& t) { t.NormState |= VNANorm::Detector; }

// The IQ calibration sweep is measured with the isolation sweep's leakage in it.
void SubtractIQIsolation(clsVNAData& trace, const clsVNAData* isolation) {
  if (!isolation) return;
  const clsIQData::Ptr m = trace.RIQData(), i = isolation->RIQData();
  if (!m || !i) return;
  trace.SetRIQData(m->Subtract(*i));
}

}  // namespace

// ---------------------------------------------------------------- detector steps

void clsVNACalSet::ApplyDetectorCalReturn(clsVNAData& trace) {
  if (Marked(trace)) return;
  if (DetCal) {
    DetCal->CalibrateDeepIsolation(trace);
    DetCal->CalibrateOffset(trace);
    DetCal->CalibrateIQ(trace);
    DetCal->CalibrateAmpPhase(trace);
  }
  Mark(trace);
}

// The transmission items pass the same steps.
void clsVNACalSet::ApplyDetectorCalThrough(clsVNAData& trace) { ApplyDetectorCalReturn(trace); }

bool clsVNACalSet::ApplyEntrySteps(int32_t kind, clsVNAData& trace) {
  if (Marked(trace)) return false;
  switch (kind) {
    case M::Reflection:
    case M::SinkImpedance:
    case M::Open:
    case M::Short:
    case M::Load: ApplyDetectorCalReturn(trace); return true;
    case M::Transmission:
    case M::Through:
    case M::Isolation: ApplyDetectorCalThrough(trace); return true;
    case M::Signal:
      // Signal levels take no detector correction; the mark says they have been seen.
      Mark(trace);
      return true;
    case M::IQIsolation:
    case M::IQ:
      // IQ sweeps are what the IQ table is made from: amplitude only, no IQ step.
      if (DetCal) {
        DetCal->CalibrateDeepIsolation(trace);
        DetCal->CalibrateOffset(trace);
        DetCal->CalibrateAmp(trace);
      }
      if (kind == M::IQ) SubtractIQIsolation(trace, m_calIQIsolation.get());
      Mark(trace);
      return true;
    default: return false;
  }
}

void clsVNACalSet::SetupIQCalibrations() {
  const clsVNADetectorCalibration::Ptr* global = MeasurePort == 1 ? &DetCalA : MeasurePort == 2 ? &DetCalB : nullptr;
  if (!global) return;
  std::vector<uint8_t> table;
  if (*global) (*global)->GetIQCalibrationTable(table);
  if (!DetCal) DetCal = std::make_shared<clsVNADetectorCalibration>();
  DetCal->SetIQCalibrationTable(table);
}

// ---------------------------------------------------------------- detector references

void clsVNACalSet::SetCalOffset(clsVNAData::Ptr v) {
  if (!DetCal) DetCal = std::make_shared<clsVNADetectorCalibration>();
  DetCal->OffsetData = v;
  if (!v) return;
  if (!Marked(*v)) {
    DetCal->CalibrateDeepIsolation(*v);
    Mark(*v);
  }
  // An amplitude reference that arrived before any offset waited for it.
  const clsVNAData::Ptr ref = DetCal->AmpRefData;
  if (ref && !Marked(*ref)) {
    DetCal->CalibrateDeepIsolation(*ref);
    DetCal->CalibrateOffset(*ref);
    DetCal->CalibrateIQ(*ref);
    Mark(*ref);
    DetCal->CalculateAmpCal();
    DataChange(M::Amplitude);
  }
  DataChange(M::Offset);
}

void clsVNACalSet::SetAmpRef(const clsVNAData::Ptr& v, bool withIQ) {
  if (!DetCal) DetCal = std::make_shared<clsVNADetectorCalibration>();
  if (!v) {
    DetCal->AmpRefData = nullptr;
    return;
  }
  // The set keeps its own copy: the caller's trace is never corrected.
  const clsVNAData::Ptr c = v->GetCopy();
  DetCal->AmpRefData = c;
  if (!DetCal->OffsetData) {
    if (Marked(*c)) DetCal->CalculateAmpCal();
  } else {
    if (!Marked(*c)) {
      DetCal->CalibrateDeepIsolation(*c);
      DetCal->CalibrateOffset(*c);
      if (withIQ) DetCal->CalibrateIQ(*c);
      Mark(*c);
    }
    DetCal->CalculateAmpCal();
  }
  DataChange(M::Amplitude);
}

void clsVNACalSet::SetCalAmpRef(const clsVNAData::Ptr& v) { SetAmpRef(v, true); }
void clsVNACalSet::SetCalAmpRefIQ(const clsVNAData::Ptr& v) { SetAmpRef(v, false); }

// ---------------------------------------------------------------- de-embedding

void clsVNACalSet::DoDeembedReturn(clsVNAData* Data) const {
  if (!Data || !Data->Sxx() || (Data->NormState & VNANorm::Deembedded)) return;
  switch (DeembedType) {
    case 1:
      if (DeembedAmp == 1 && DeembedTime == 0) return;
      Data->Sxx()->Deembed(DeembedAmp, DeembedTime, Data->FData());
      break;
    case 2:
    case 3:
      if (!DeembedReturn) return;
      Data->SetSxx(Data->Sxx()->Multiply(*DeembedReturn));
      break;
    default: return;
  }
  Data->NormState |= VNANorm::Deembedded;
}

void clsVNACalSet::DoDeembedThrough(clsVNAData* Data) const {
  if (!Data || !Data->Sxy() || (Data->NormState & VNANorm::Deembedded)) return;
  switch (DeembedType) {
    case 1:
      if (DeembedAmp == 1 && DeembedTime == 0) return;
      Data->Sxy()->Deembed(DeembedAmp, DeembedTime, Data->FData());
      break;
    case 4:
      if (!DeembedThrough) return;
      Data->SetNIQData(Data->Sxy()->Multiply(*DeembedThrough));
      break;
    default: return;
  }
  Data->NormState |= VNANorm::Deembedded;
}
