// The full two-port correction, the sink terms it needs, and the instrument's port calibration.
#include "calibration/MeasurementType.h"
#include "measurement/LengthCheck.h"
#include "measurement/clsVNADataSet.h"
#include "platform/Error.h"

namespace M = VNAMeasType;

namespace {

using P = clsIQData::Ptr;

constexpr const char* kSource = "clsVNADataSet";

P operator*(const P& a, const P& b) { return a->Multiply(*b); }
P operator/(const P& a, const P& b) { return a->Divide(*b); }
P operator+(const P& a, const P& b) { return a->Add(*b); }
P operator-(const P& a, const P& b) { return a->Subtract(*b); }

// A trace or term the step needs but that is missing ends the step.
template <class T>
T& Need(const std::shared_ptr<T>& p) {
  if (!p) throw Error::Runtime(RtErr::ObjectNotSet, kSource);
  return *p;
}

P RawOf(const clsVNAData::Ptr& d) { return d ? d->RIQData() : nullptr; }

}  // namespace

// ---------------------------------------------------------------- two-port correction

bool clsVNADataSet::Normalize2Port(bool Deembed) {
  clsVNAData::Ptr sf, sb, tf, tb;
  return Normalize2Port(sf, sb, tf, tb, Deembed);
}

bool clsVNADataSet::Normalize2Port(clsVNAData::Ptr& SfData, clsVNAData::Ptr& SbData, clsVNAData::Ptr& TfData,
                                   clsVNAData::Ptr& TbData, bool Deembed) {
  if (!m_twoPortMeasurement || !m_useCalibration || m_disableTwoPort) return false;
  if (!m_s11 || !m_s22 || !m_s12 || !m_s21) return false;
  if (!m_s11->CalibrationState(M::OpenShortLoad) || !m_s22->CalibrationState(M::OpenShortLoad)) return false;
  constexpr int32_t kThroughAndSink = M::Through | M::SinkImpedance;
  if (!m_s12->CalibrationState(kThroughAndSink) || !m_s21->CalibrationState(kThroughAndSink)) return false;
  if (!SfData) SfData = m_s11->ReturnData();
  if (!SbData) SbData = m_s22->ReturnData();
  if (!TfData) TfData = m_s21->ThroughData();
  if (!TbData) TbData = m_s12->ThroughData();
  if (!SfData || !SbData || !TfData || !TbData) return false;

  const clsVNACalibration* c11 = m_s11->Calibration.get();
  const clsVNACalibration* c22 = m_s22->Calibration.get();
  const clsVNACalibration* c12 = m_s12->Calibration.get();
  const clsVNACalibration* c21 = m_s21->Calibration.get();
  if (!c11 || !c22 || !c12 || !c21) return false;
  const P a1 = c11->Ba, b1 = c11->Bb, c1 = c11->Bc, s1 = c11->SS;
  const P a2 = c22->Ba, b2 = c22->Bb, c2 = c22->Bc, s2 = c22->SS;
  P X12, X21;
  if (Deembed) {
    X12 = m_s12->CalSinkImpedanceDeemb ? m_s12->CalSinkImpedanceDeemb->Sxx() : nullptr;
    X21 = m_s21->CalSinkImpedanceDeemb ? m_s21->CalSinkImpedanceDeemb->Sxx() : nullptr;
  } else {
    X12 = c12->SS;
    X21 = c21->SS;
  }

  P M11, M22, M21, M12;
  if (!IsPortCal) {
    M11 = SfData->RIQData() ? SfData->RIQData()->GetCopy() : nullptr;
    M22 = SbData->RIQData() ? SbData->RIQData()->GetCopy() : nullptr;
    M21 = TfData->NIQData();
    M12 = TbData->NIQData();
  } else {
    M11 = SfData->NIQData();
    M22 = SbData->NIQData();
    M21 = TfData->RIQData();
    M12 = TbData->RIQData();
  }
  if (!M11 || !M22 || !M21 || !M12 || M11->Size() < 1) return false;
  const int32_t n = M11->Size();
  // The sink terms were freed of the kit through's response on each path they crossed; the
  // through standard the tracking came from was measured with that response in its mismatch.
  const P k12 = SinkThroughFactor(*m_s12), k21 = SinkThroughFactor(*m_s21);
  for (const P& p : {M22, M21, M12, s1, s2, a1, b1, c1, a2, b2, c2, X12, X21})
    if (!p || p->Size() != n) return false;
  for (const P& p : {k12, k21})
    if (p && p->Size() != n) return false;

  P S11, S22, S21, S12;
  try {
    const P one = M11->One();
    const P D1 = ((c1 * c1) * M11 - a1 * c1) / (c1 - a1 * b1);
    const P D2 = ((c2 * c2) * M22 - a2 * c2) / (c2 - a2 * b2);
    const P T21 = M21 / (one - s1 * (k12 ? X12 * k12 : X12));
    const P T12 = M12 / (one - s2 * (k21 ? X21 * k21 : X21));
    const P N = (s1 * D1 + one) * (s2 * D2 + one) - ((X12 * X21) * T12) * T21;
    S11 = (D1 * (D2 * s2 + one) - (T12 * T21) * X12) / N;
    S22 = (D2 * (D1 * s1 + one) - (T12 * T21) * X21) / N;
    // Each transmission meets the match of the port it leaves from at the far end: X12 beside
    // port 2's source match, X21 beside port 1's.
    S21 = T21 * (one - D2 * (X12 - s2)) / N;
    S12 = T12 * (one - D1 * (X21 - s1)) / N;
    S11->RemoveSpikes(DeglitchFactor);
    S22->RemoveSpikes(DeglitchFactor);
  } catch (const Error&) {
    return false;
  }

  if (IsPortCal) {
    if (!(SfData->NormState & VNANorm::TwoPortRaw)) SfData->SetRIQData(S11);
    if (!(SbData->NormState & VNANorm::TwoPortRaw)) SbData->SetRIQData(S22);
    SfData->NormState |= VNANorm::TwoPortRaw;
    SbData->NormState |= VNANorm::TwoPortRaw;
    if (!(TfData->NormState & VNANorm::TwoPortRaw)) TfData->SetRIQData(S21);
    if (!(TbData->NormState & VNANorm::TwoPortRaw)) TbData->SetRIQData(S12);
    TfData->NormState |= VNANorm::TwoPortRaw;
    TbData->NormState |= VNANorm::TwoPortRaw;
  } else {
    if (!(SfData->NormState & VNANorm::TwoPortResult)) SfData->SetSxx(S11);
    if (!(SbData->NormState & VNANorm::TwoPortResult)) SbData->SetSxx(S22);
    SfData->NormState |= VNANorm::TwoPortResult;
    SbData->NormState |= VNANorm::TwoPortResult;
    if (!(TfData->NormState & VNANorm::TwoPortResult)) TfData->SetSxy(S21);
    if (!(TbData->NormState & VNANorm::TwoPortResult)) TbData->SetSxy(S12);
    TfData->NormState |= VNANorm::TwoPortResult;
    TbData->NormState |= VNANorm::TwoPortResult;
  }
  return true;
}

// ---------------------------------------------------------------- sink terms

clsVNACalSet::Ptr clsVNADataSet::ReflectionSetOf(const clsVNACalSet& CalSet) const {
  if (CalSet.MeasurePort == 1) return GetCalSet("P1-P1");
  if (CalSet.MeasurePort == 2) return GetCalSet("P2-P2");
  return nullptr;
}

clsIQData::Ptr clsVNADataSet::SinkThroughFactor(const clsVNACalSet& CalSet) const {
  const clsVNACalKit::Ptr kit = CalSet.CalKit();
  if (!kit) return nullptr;
  const clsVNACalElement::Ptr through = kit->Element("Through");
  if (!through || !through->Data) return nullptr;
  // Out and back: once for each through path the data set holds.
  P factor;
  for (const char* key : {"P1-P2", "P2-P1"})
    if (GetCalSet(key)) factor = factor ? factor * through->Data : through->Data->GetCopy();
  return factor;
}

void clsVNADataSet::CalibrateSinkImpedance(clsVNACalSet& CalSet) {
  const clsVNACalSet::Ptr R = ReflectionSetOf(CalSet);
  const clsVNAData::Ptr sink = CalSet.CalSinkImpedance();
  if (!R || !sink || !R->Calibration) return;
  const clsVNAData::Ptr S = sink->GetCopy();
  // The result is the port's correction alone, not a reading the standard kept.
  S->SetSxx(nullptr);
  R->Calibration->Normalize(S.get(), 1);
  clsVNACalibration& cal = *CalSet.Calibration;
  cal.SS = S->Sxx();
  cal.Zo = S->Zo();
  cal.FData = S->FData();
  cal.CalibrationType |= M::SinkImpedance;
}

void clsVNADataSet::CorrectSinkImpedance(clsVNACalSet& CalSet) {
  clsVNACalibration& cal = *CalSet.Calibration;
  P X = cal.SS;
  if (!X) return;
  const clsVNACalKit::Ptr kit = CalSet.CalKit();
  const clsVNACalElement::Ptr through = kit ? kit->Element("Through") : nullptr;
  if (through && through->Data) {
    for (const char* key : {"P1-P2", "P2-P1"}) {
      if (!GetCalSet(key)) continue;
      if (!LengthCheck::Same(CalSet, "the sink term", X, "the kit's through", through->Data)) break;
      X = X / through->Data;
    }
  }
  cal.SS = X;
  const clsVNACalSet::Ptr R = ReflectionSetOf(CalSet);
  if (R && R->Calibration && CalSet.CalSinkImpedance())
    CalSet.CalSinkImpedance()->SetNIQData(R->Calibration->DenormalizeSxx(X.get()));
}

void clsVNADataSet::RestoreSinkImpedance(clsVNACalSet& CalSet) {
  const clsVNAData::Ptr sink = CalSet.CalSinkImpedance();
  if (!sink) return;
  if (!sink->Zo()) sink->SetZo(CalSet.Zo);
  clsVNACalibration& cal = *CalSet.Calibration;
  if (sink->NormState & VNANorm::KitCorrected) {
    // The standard holds the finished term.
    cal.SS = sink->RIQData() ? sink->RIQData()->GetCopy() : nullptr;
  } else if (const clsVNACalSet::Ptr R = ReflectionSetOf(CalSet); R && R->Calibration) {
    const clsVNAData::Ptr S = sink->GetCopy();
    S->SetSxx(nullptr);
    R->Calibration->Normalize(S.get(), 1);
    cal.SS = S->Sxx();
  }
  cal.Zo = sink->Zo();
  cal.FData = sink->FData();
  cal.CalibrationType |= M::SinkImpedance;
}

// ---------------------------------------------------------------- the instrument's port calibration

void clsVNADataSet::InitPortCal() {
  if (!IsPortCal) return;
  try {
    if (PortDelayTimeps == 0) PortDelayTimeps = 420;
    if (PortCalibrationPower == 0) {
      PortCalibrationPower = -10000;
      // Without a power the throughs were stored with the leakage taken off; it goes back in.
      for (const clsVNACalSet::Ptr& set : {m_s12, m_s21}) {
        clsVNAData& through = Need(Need(set).CalThrough());
        const clsVNAData& isolation = Need(set->CalIsolation());
        through.SetRIQData(Need(through.RIQData()).Add(Need(isolation.RIQData())));
      }
    }
    const double T = PortDelayTimeps / 1e12;
    for (const clsVNACalSet::Ptr& set : m_calSets) {
      if (!set) continue;
      auto deembedded = [T](const clsVNAData::Ptr& standard) -> clsVNAData::Ptr {
        if (!standard) return nullptr;
        const clsVNAData::Ptr copy = standard->GetCopy();
        Need(copy->RIQData()).Deembed(1, T, copy->FData());
        return copy;
      };
      if (set->CalThrough()) set->CalThroughDeemb = deembedded(set->CalThrough());
      if (set->CalIsolation()) set->CalIsolationDeemb = deembedded(set->CalIsolation());
      set->Calibration->CalibrateSxx(set->Zo, set->CalOpen().get(), set->CalShort().get(), set->CalLoad().get());
    }
    for (const clsVNACalSet::Ptr& set : m_calSets) {
      if (!set || !set->CalSinkImpedance()) continue;
      CalibrateSinkImpedance(*set);
      const clsVNAData::Ptr sink = set->CalSinkImpedance();
      const clsVNAData::Ptr copy = sink->GetCopy();
      // Seen across the through and back: twice the delay.
      const P term = Need(set->Calibration->SS).GetCopy();
      term->Deembed(1, 2 * T, sink->FData());
      copy->SetSxx(term);
      set->CalSinkImpedanceDeemb = copy;
    }
  } catch (const Error&) {
  }
}

// ---------------------------------------------------------------- port normalisation of arriving traces

bool clsVNADataSet::PortCalibrationApplies(const clsVNAData& Data) const {
  return PortCalibrationData && m_usePortCalibration && !(Data.NormState & VNANorm::Port);
}

const clsVNACalSet& clsVNADataSet::PortCalSet(std::string_view Key) const {
  const clsVNACalSet::Ptr p = PortCalibrationData->CalSet(Key);
  if (!p || !p->Calibration) throw Error::Runtime(RtErr::ObjectNotSet, kSource);
  return *p;
}

void clsVNADataSet::PortNormalizeReflection(std::string_view Key, clsVNAData& Data) {
  if (!PortCalibrationApplies(Data)) return;
  const clsVNACalSet& p = PortCalSet(Key);
  const clsVNACalibration& cal = *p.Calibration;
  // Without the port's reflection terms there is nothing to refer the trace to.
  if ((cal.CalibrationType & M::OpenShortLoad) != M::OpenShortLoad) throw Error::Runtime(RtErr::ObjectNotSet, kSource);
  cal.RestorePreCalKit(Data);
  if (!LengthCheck::Same(p, "the port calibration's terms", cal.Ba, Data.Name.empty() ? "the trace" : Data.Name.c_str(),
                         Data.RIQData()))
    throw Error::Runtime(RtErr::SubscriptOutOfRange, kSource);
  Need(Data.RIQData());
  Data.SetSxx(nullptr);
  cal.Normalize(&Data, 1);
  const P corrected = Data.Sxx();
  Need(corrected);
  // The raw reflection stays beside the port-plane value for the two-port pass.
  Data.SetNIQData(Data.RIQData());
  Data.SetRIQData(corrected);
  Data.SetSxx(nullptr);
  Data.NormState |= VNANorm::Port;
}

void clsVNADataSet::PortNormalizeTransmission(std::string_view Key, clsVNAData& Data, bool UseDeembedded) {
  if (!PortCalibrationApplies(Data)) return;
  const clsVNACalSet& p = PortCalSet(Key);
  p.Calibration->RestorePreCalKit(Data);
  const P R = Data.RIQData();
  Need(R);
  const char* name = Data.Name.empty() ? "the trace" : Data.Name.c_str();
  P I, C;
  if (!UseDeembedded) {
    if (p.CalIsolation()) {
      I = SmoothData(Need(RawOf(p.CalIsolation())));
      C = RawOf(p.CalThrough());
      Need(C);
    }
  } else {
    I = RawOf(p.CalIsolationDeemb);
    C = RawOf(p.CalThroughDeemb);
    Need(I);
    Need(C);
  }
  if (I) {
    if (!LengthCheck::Same(p, "the port calibration's through", C, name, R) ||
        !LengthCheck::Same(p, "the port calibration's isolation", I, name, R))
      throw Error::Runtime(RtErr::SubscriptOutOfRange, kSource);
    Data.SetRIQData((R - I) / (C - I));
  }
  Data.NormState |= VNANorm::Port;
}

void clsVNADataSet::PortNormalizeSignal(std::string_view Key, clsVNAData& Data) {
  if (!PortCalibrationApplies(Data)) return;
  const clsVNACalSet& p = PortCalSet(Key);
  const P R = Data.RIQData(), S = RawOf(p.CalSignal());
  Need(R);
  Need(S);
  if (!LengthCheck::Same(p, "the port calibration's signal", S, "the trace", R))
    throw Error::Runtime(RtErr::SubscriptOutOfRange, kSource);
  Data.SetRIQData(R / S);
  Data.NormState |= VNANorm::Port;
}
