// The full two-port correction, the sink terms it needs, and the instrument's port calibration.
#include "calibration/MeasurementType.h"
#include "measurement/LengthCheck.h"
#include "measurement/clsVNADataSet.h"
#include "platform/Error.h"

#include <initializer_list>
#include <vector>

namespace M = VNAMeasType;

namespace {

using P = clsIQData::Ptr;

constexpr const char* kSource = "clsVNADataSet";

// Shorthand for whole-array arithmetic, used by SinkThroughFactor, CorrectSinkImpedance and the
// isolation formula of PortNormalizeTransmission.
P operator*(const P& a, const P& b) { return a->Multiply(*b); }
P operator/(const P& a, const P& b) { return a->Divide(*b); }
P operator-(const P& a, const P& b) { return a->Subtract(*b); }

// A trace or term the step needs but that is missing ends the step.
template <class T>
T& Need(const std::shared_ptr<T>& p) {
  // Throws ObjectNotSet; every caller sits inside a try, so the whole step is abandoned.
  if (!p) throw Error::Runtime(RtErr::ObjectNotSet, kSource);
  return *p;
}

// Yields null for a missing trace so that callers can test it with Need.
P RawOf(const clsVNAData::Ptr& d) { return d ? d->RIQData() : nullptr; }

// One complex point.
struct Cx {
  double r, i;
};
inline Cx Add(Cx x, Cx y) { return {x.r + y.r, x.i + y.i}; }
inline Cx Sub(Cx x, Cx y) { return {x.r - y.r, x.i - y.i}; }
// Complex product: (x.r·y.r − x.i·y.i) + (x.r·y.i + x.i·y.r)i.
inline Cx Mul(Cx x, Cx y) { return {x.r * y.r - x.i * y.i, y.r * x.i + y.i * x.r}; }
// 1/y, and 0 for a y of zero magnitude, so that x·Inv(y) is the arrays' division.
inline Cx Inv(Cx y) {
  // For example, y = 3+4i gives m = 25 and a result of 0.12 − 0.16i.
  const double m = y.r * y.r + y.i * y.i;
  const double t = m > 0 ? 1 / m : 0;
  return {y.r * t, -y.i * t};
}

// Exactly n points in both parts.
bool Points(const P& p, int32_t n) {
  return p && p->Size() == n && p->QRef().size() == static_cast<size_t>(n);
}

P Fresh() { return std::make_shared<clsIQData>(); }

// The inputs of the two-port correction in the order M11, M22, M21, M12, a1, b1, c1, s1, a2, b2,
// c2, s2, X12, X21 and the optional through factors k12, k21; the outputs S11, S22, S21, S12.
// One pass over the points in the grouping of the formulas; each divisor is inverted once
// (a divisor of zero magnitude gives 0, as in the arrays' division).
void TwoPortPoints(int32_t n, std::initializer_list<P> inputs, std::initializer_list<P> outputs) {
  // Slot k holds the k-th input of the list. A null input leaves an empty slot, which is read only
  // for k12 and k21 through the have flags. Normalize2Port checks the other fourteen with Points
  // beforehand.
  const P* in = inputs.begin();
  struct Src {
    const double *i = nullptr, *q = nullptr;
    Cx at(size_t k) const { return {i[k], q[k]}; }
  };
  // Sixteen slots, one for each possible input.
  Src s[16];
  for (size_t k = 0; k < inputs.size(); ++k)
    if (in[k]) s[k] = {in[k]->IRef().data(), in[k]->QRef().data()};
  std::vector<double> oi[4], oq[4];
  for (auto& v : oi) v.resize(static_cast<size_t>(n));
  for (auto& v : oq) v.resize(static_cast<size_t>(n));
  // The four outputs are separate vectors, so the restrict pointers cannot alias.
  double* __restrict o0i = oi[0].data();
  double* __restrict o0q = oq[0].data();
  double* __restrict o1i = oi[1].data();
  double* __restrict o1q = oq[1].data();
  double* __restrict o2i = oi[2].data();
  double* __restrict o2q = oq[2].data();
  double* __restrict o3i = oi[3].data();
  double* __restrict o3q = oq[3].data();
  const Cx one{1, 0};
  const bool haveK12 = s[14].i != nullptr, haveK21 = s[15].i != nullptr;
  for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
    const Cx M11 = s[0].at(k), M22 = s[1].at(k), M21 = s[2].at(k), M12 = s[3].at(k);
    const Cx a1 = s[4].at(k), b1 = s[5].at(k), c1 = s[6].at(k), s1 = s[7].at(k);
    const Cx a2 = s[8].at(k), b2 = s[9].at(k), c2 = s[10].at(k), s2 = s[11].at(k);
    const Cx X12 = s[12].at(k), X21 = s[13].at(k);
    // The through factors scale the sink terms only where those terms meet the source match in T21
    // and T12. N and the outputs keep the plain X12 and X21.
    const Cx X12t = haveK12 ? Mul(X12, s[14].at(k)) : X12, X21t = haveK21 ? Mul(X21, s[15].at(k)) : X21;
    // D1 = (c1²·M11 − a1·c1)/(c1 − a1·b1) is the port-1 reflection corrected with port 1's terms;
    // D2 is the same for port 2.
    const Cx D1 = Mul(Sub(Mul(Mul(c1, c1), M11), Mul(a1, c1)), Inv(Sub(c1, Mul(a1, b1))));
    const Cx D2 = Mul(Sub(Mul(Mul(c2, c2), M22), Mul(a2, c2)), Inv(Sub(c2, Mul(a2, b2))));
    // T21 = M21/(1 − s1·X12t) and T12 = M12/(1 − s2·X21t).
    const Cx T21 = Mul(M21, Inv(Sub(one, Mul(s1, X12t))));
    const Cx T12 = Mul(M12, Inv(Sub(one, Mul(s2, X21t))));
    // The common divisor N = (s1·D1+1)(s2·D2+1) − X12·X21·T12·T21 is inverted once and used for
    // all four results.
    const Cx N = Sub(Mul(Add(Mul(s1, D1), one), Add(Mul(s2, D2), one)), Mul(Mul(Mul(X12, X21), T12), T21));
    const Cx iN = Inv(N);
    const Cx TT = Mul(T12, T21);
    const Cx r[4] = {
        Mul(Sub(Mul(D1, Add(Mul(D2, s2), one)), Mul(TT, X12)), iN),
        Mul(Sub(Mul(D2, Add(Mul(D1, s1), one)), Mul(TT, X21)), iN),
        // Each transmission meets the match of the port it leaves from at the far end: X12
        // beside port 2's source match, X21 beside port 1's.
        Mul(Mul(T21, Sub(one, Mul(D2, Sub(X12, s2)))), iN),
        Mul(Mul(T12, Sub(one, Mul(D1, Sub(X21, s1)))), iN),
    };
    o0i[k] = r[0].r;
    o0q[k] = r[0].i;
    o1i[k] = r[1].r;
    o1q[k] = r[1].i;
    o2i[k] = r[2].r;
    o2q[k] = r[2].i;
    o3i[k] = r[3].r;
    o3q[k] = r[3].i;
  }
  // The outputs are filled in the order S11, S22, S21, S12, and the vectors are moved into them.
  const P* out = outputs.begin();
  for (size_t j = 0; j < 4; ++j) {
    out[j]->SetIValues(std::move(oi[j]));
    out[j]->SetQValues(std::move(oq[j]));
  }
}

}  // namespace

// ---------------------------------------------------------------- two-port correction

bool clsVNADataSet::Normalize2Port(bool Deembed) {
  // Null pointers make the full overload take the sets' own return and through data.
  clsVNAData::Ptr sf, sb, tf, tb;
  return Normalize2Port(sf, sb, tf, tb, Deembed);
}

bool clsVNADataSet::Normalize2Port(clsVNAData::Ptr& SfData, clsVNAData::Ptr& SbData, clsVNAData::Ptr& TfData,
                                   clsVNAData::Ptr& TbData, bool Deembed) {
  // Returns false with nothing written when any condition fails; none of these counts as an error.
  if (!m_twoPortMeasurement || !m_useCalibration || m_disableTwoPort) return false;
  if (!m_s11 || !m_s22 || !m_s12 || !m_s21) return false;
  if (!m_s11->CalibrationState(M::OpenShortLoad) || !m_s22->CalibrationState(M::OpenShortLoad)) return false;
  constexpr int32_t kThroughAndSink = M::Through | M::SinkImpedance;
  if (!m_s12->CalibrationState(kThroughAndSink) || !m_s21->CalibrationState(kThroughAndSink)) return false;
  // Traces the caller left null come from the sets: forward reflection from S11, backward from
  // S22, forward through from S21, backward from S12. The references are written back to the
  // caller.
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
  // Deembed takes the sink terms from the de-embedded sink standards' Sxx; otherwise it takes the
  // transmission sets' SS.
  if (Deembed) {
    X12 = m_s12->CalSinkImpedanceDeemb ? m_s12->CalSinkImpedanceDeemb->Sxx() : nullptr;
    X21 = m_s21->CalSinkImpedanceDeemb ? m_s21->CalSinkImpedanceDeemb->Sxx() : nullptr;
  } else {
    X12 = c12->SS;
    X21 = c21->SS;
  }

  P M11, M22, M21, M12;
  // Which stored array is read for reflection and for transmission swaps when this data set is a
  // port calibration.
  if (!IsPortCal) {
    M11 = SfData->RIQData();
    M22 = SbData->RIQData();
    M21 = TfData->NIQData();
    M12 = TbData->NIQData();
  } else {
    M11 = SfData->NIQData();
    M22 = SbData->NIQData();
    M21 = TfData->RIQData();
    M12 = TbData->RIQData();
  }
  if (!M11 || !M22 || !M21 || !M12 || M11->Size() < 1) return false;
  // The point count comes from M11; every other array must match it.
  const int32_t n = M11->Size();
  // The sink terms were freed of the kit through's response on each path they crossed; the
  // through standard the tracking came from was measured with that response in its mismatch.
  const P k12 = SinkThroughFactor(*m_s12), k21 = SinkThroughFactor(*m_s21);
  // All fourteen arrays must have exactly n points. A factor that exists must match as well.
  for (const P& p : {M11, M22, M21, M12, s1, s2, a1, b1, c1, a2, b2, c2, X12, X21})
    if (!Points(p, n)) return false;
  for (const P& p : {k12, k21})
    if (p && !Points(p, n)) return false;

  const P S11 = Fresh(), S22 = Fresh(), S21 = Fresh(), S12 = Fresh();
  TwoPortPoints(n, {M11, M22, M21, M12, a1, b1, c1, s1, a2, b2, c2, s2, X12, X21, k12, k21}, {S11, S22, S21, S12});
  // Only the reflections are deglitched.
  S11->RemoveSpikes(DeglitchFactor);
  S22->RemoveSpikes(DeglitchFactor);

  // A port calibration overwrites its traces' raw arrays; a measurement writes their results. Each
  // trace is written only if its mark is not yet set, so a repeated pass keeps the first values.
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
  // Ports other than 1 and 2 have no reflection set.
  if (CalSet.MeasurePort == 1) return GetCalSet("P1-P1");
  if (CalSet.MeasurePort == 2) return GetCalSet("P2-P2");
  return nullptr;
}

// Multiplies the kit through once for each path the data set holds. Both P1-P2 and P2-P1 give
// through², one path gives a copy of through, and none gives null.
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
  // Without the port's reflection set, its terms or the standard, SS keeps its previous value.
  if (!R || !sink || !R->Calibration) return;
  // A sink standard whose length differs from Ba leaves SS unchanged.
  if (!LengthCheck::Same(CalSet, "CalSinkImpedance", sink->RIQData(), "the reflection terms", R->Calibration->Ba)) return;
  const clsVNAData::Ptr S = sink->GetCopy();
  // The result is the port's correction alone, not a reading the standard kept.
  S->SetSxx(nullptr);
  // The copy is corrected with the reflection terms of the port it is measured at.
  R->Calibration->Normalize(S.get(), 1);
  clsVNACalibration& cal = *CalSet.Calibration;
  cal.SS = S->Sxx();
  cal.Zo = S->Zo();
  cal.FData = S->FData();
  // Records that the set now has a sink term.
  cal.CalibrationType |= M::SinkImpedance;
}

// Divides the kit through out once for each path present, the same count SinkThroughFactor
// multiplies by. For example, both paths give SS/through². A length mismatch ends the loop before
// any division.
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

// Rebuilds SS from a stored sink standard when a current block is read. A KitCorrected standard
// already holds the finished term. Otherwise the standard is normalised as in
// CalibrateSinkImpedance. If neither applies, SS keeps its value, but Zo, FData and the type flag
// are still set.
void clsVNADataSet::RestoreSinkImpedance(clsVNACalSet& CalSet) {
  const clsVNAData::Ptr sink = CalSet.CalSinkImpedance();
  if (!sink) return;
  // A standard without a Zo takes the set's.
  if (!sink->Zo()) sink->SetZo(CalSet.Zo);
  clsVNACalibration& cal = *CalSet.Calibration;
  if (sink->NormState & VNANorm::KitCorrected) {
    // The standard holds the finished term.
    cal.SS = sink->RIQData() ? sink->RIQData()->GetCopy() : nullptr;
  } else if (const clsVNACalSet::Ptr R = ReflectionSetOf(CalSet);
             R && R->Calibration &&
             LengthCheck::Same(CalSet, "CalSinkImpedance", sink->RIQData(), "the reflection terms", R->Calibration->Ba)) {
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
  // Only a port calibration data set is initialised. Any missing trace ends the whole step
  // silently, and later sets stay as they were.
  if (!IsPortCal) return;
  try {
    // A zero delay counts as unset and becomes 420 ps.
    if (PortDelayTimeps == 0) PortDelayTimeps = 420;
    if (PortCalibrationPower == 0) {
      // Setting the power marks the leakage as restored, so a second call does not add the
      // isolation again.
      PortCalibrationPower = -10000;
      // Without a power the throughs were stored with the leakage taken off; it goes back in.
      for (const clsVNACalSet::Ptr& set : {m_s12, m_s21}) {
        clsVNAData& through = Need(Need(set).CalThrough());
        const clsVNAData& isolation = Need(set->CalIsolation());
        through.SetRIQData(Need(through.RIQData()).Add(Need(isolation.RIQData())));
      }
    }
    // T is in seconds: 420 ps gives 4.2e-10 s.
    const double T = PortDelayTimeps / 1e12;
    for (const clsVNACalSet::Ptr& set : m_calSets) {
      if (!set) continue;
      // The de-embedded versions are copies; the stored standards stay as measured.
      auto deembedded = [T](const clsVNAData::Ptr& standard) -> clsVNAData::Ptr {
        if (!standard) return nullptr;
        const clsVNAData::Ptr copy = standard->GetCopy();
        Need(copy->RIQData()).Deembed(1, T, copy->FData());
        return copy;
      };
      if (set->CalThrough()) set->CalThroughDeemb = deembedded(set->CalThrough());
      if (set->CalIsolation()) set->CalIsolationDeemb = deembedded(set->CalIsolation());
      // Sets without open, short or load standards hand null pointers to CalibrateSxx.
      set->Calibration->CalibrateSxx(set->Zo, set->CalOpen().get(), set->CalShort().get(), set->CalLoad().get());
    }
    // This is a second loop because CalibrateSinkImpedance reads the reflection sets' terms, which
    // the first loop has finished for every set.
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
  // Applies only while a port calibration is attached and wanted, and only once per trace, since
  // the Port mark blocks a second pass.
  return PortCalibrationData && m_usePortCalibration && !(Data.NormState & VNANorm::Port);
}

const clsVNACalSet& clsVNADataSet::PortCalSet(std::string_view Key) const {
  const clsVNACalSet::Ptr p = PortCalibrationData->CalSet(Key);
  // A missing port set or calibration throws, which ends the arrival in the handler.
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
  // Sxx is cleared so that Normalize computes it from the raw values.
  Data.SetSxx(nullptr);
  cal.Normalize(&Data, 1);
  const P corrected = Data.Sxx();
  Need(corrected);
  // The raw reflection stays beside the port-plane value for the two-port pass.
  Data.SetNIQData(Data.RIQData());
  Data.SetRIQData(corrected);
  // Sxx is cleared again so that later correction starts from the port-plane values now held in
  // RIQData.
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
  // Without de-embedding, the isolation and through are used only if the port set has an isolation
  // standard; otherwise the trace is only marked. With de-embedding, both de-embedded standards
  // are required.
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
    // For example, R = 0.3, I = 0.1 and C = 0.5 give 0.2/0.4 = 0.5.
    Data.SetRIQData((R - I) / (C - I));
  }
  // The mark is set even when no division was made.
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
  // For example, R = 0.2 over S = 0.4 gives 0.5 at that point.
  Data.SetRIQData(R / S);
  Data.NormState |= VNANorm::Port;
}
