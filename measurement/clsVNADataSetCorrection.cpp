// The data set's error correction: the arrival of standards and data in the sets, the
// completion of the error terms, the correction of the measured data and the renormalisations.
#include "calibration/MeasurementType.h"
#include "foundation/modMain.h"
#include "measurement/UpdatingScope.h"
#include "measurement/clsVNADataSet.h"
#include "measurement/LengthCheck.h"

namespace M = VNAMeasType;

namespace {

// What every set says after a renormalisation: all standards, or all measured kinds.
constexpr int32_t kCalibrationKinds = 0x28000FC;
constexpr int32_t kMeasurementKinds = 0x1000003;

// Builds the key of the path from the set's generator port to its measure port, measure port
// first: MeasurePort 2 with GeneratorPort 1 gives "P2-P1".
std::string PathKey(const clsVNACalSet& set) {
  return "P" + std::to_string(set.MeasurePort) + "-P" + std::to_string(set.GeneratorPort);
}

}  // namespace

// ---------------------------------------------------------------- arrivals

void clsVNADataSet::HandleReflectionChange(const clsVNACalSet::Ptr& CalSet, int32_t DataType) {
  // Nothing happens without a set, when this data set is itself a port calibration, or while the
  // set reports that it is updating.
  if (!CalSet || IsPortCal || CalSet->Updating()) return;
  // The sink standard is a transmission set's: a reflection set takes no notice of it.
  if (DataType == M::SinkImpedance) return;
  try {
    // A kind that the set does not hold is still announced, but nothing is normalised.
    const clsVNAData::Ptr D = CalSet->Data(DataType);
    if (!D) {
      Announce(*CalSet, DataType);
      return;
    }
    // The trace takes the set's Zo before any normalisation refers it to that impedance.
    D->SetZo(CalSet->Zo);
    // The reflection's port is the generator's; a set received elsewhere is a transmission path.
    auto portCorrect = [&] {
      // A same-port set is referred to the port calibration's set with the same key. A cross-port
      // set uses the path key and the raw, not de-embedded, through and isolation of the port
      // calibration.
      if (CalSet->MeasurePort == CalSet->GeneratorPort)
        PortNormalizeReflection(CalSet->Key, *D);
      else
        PortNormalizeTransmission(PathKey(*CalSet), *D, false);
    };
    switch (DataType) {
      case M::Reflection: portCorrect(); break;
      case M::Open:
      case M::Short:
      case M::Load: {
        // Each standard is port-normalised as it arrives. The terms are rebuilt only once all
        // three exist, so during a replay of Open, Short and Load the terms computed on the first
        // two arrivals are overwritten when Load comes in.
        portCorrect();
        const clsVNAData::Ptr o = CalSet->CalOpen(), s = CalSet->CalShort(), l = CalSet->CalLoad();
        // All three standards must have the same number of points. On a mismatch the arrival is
        // still announced, but CalibrateSxx is skipped and the reflection terms keep their
        // previous values.
        if (o && s && l &&
            (!LengthCheck::Same(*CalSet, "CalOpen", o->RIQData(), "CalShort", s->RIQData()) ||
             !LengthCheck::Same(*CalSet, "CalOpen", o->RIQData(), "CalLoad", l->RIQData()))) {
          Announce(*CalSet, DataType);
          return;
        }
        // Builds the reflection terms at the set's Zo from the three port-normalised standards.
        CalSet->Calibration->CalibrateSxx(CalSet->Zo, o.get(), s.get(), l.get());
        Announce(*CalSet, DataType);
        break;
      }
      default: Announce(*CalSet, DataType); break;
    }
  } catch (const Error&) {
    // A trace the port calibration cannot take ends its arrival; nothing is announced.
  }
}

void clsVNADataSet::HandleTransmissionChange(const clsVNACalSet::Ptr& CalSet, int32_t DataType) {
  if (!CalSet || IsPortCal || CalSet->Updating()) return;
  try {
    // The sink standard has its own accessor; every other kind is read through Data.
    const clsVNAData::Ptr D = DataType == M::SinkImpedance ? CalSet->CalSinkImpedance() : CalSet->Data(DataType);
    if (!D) {
      Announce(*CalSet, DataType);
      return;
    }
    D->SetZo(CalSet->Zo);
    // Unlike the reflection handler, this one announces none of the four named kinds.
    // NormalizeCalibration announces the standards and NormalizeMeasurement announces the measured
    // transmission.
    switch (DataType) {
      // The measured trace uses the port calibration's de-embedded through and isolation only
      // while calibration is on. Otherwise it uses the raw ones, and only if that port set has an
      // isolation standard.
      case M::Transmission: PortNormalizeTransmission(CalSet->Key, *D, m_useCalibration); break;
      case M::Isolation:
      // Standards always go through the de-embedded port standards.
      case M::Through: PortNormalizeTransmission(CalSet->Key, *D, true); break;
      case M::SinkImpedance:
        // A reflection at the set's own port, seen across the through.
        if (CalSet->MeasurePort == 1) PortNormalizeReflection("P1-P1", *D);
        else if (CalSet->MeasurePort == 2) PortNormalizeReflection("P2-P2", *D);
        // A measure port other than 1 or 2 leaves the sink standard as it arrived.
        break;
      default: Announce(*CalSet, DataType); break;
    }
  } catch (const Error&) {
  }
}

void clsVNADataSet::HandleSignalChange(const clsVNACalSet::Ptr& CalSet, int32_t DataType) {
  if (!CalSet || IsPortCal || CalSet->Updating()) return;
  try {
    const clsVNAData::Ptr D = CalSet->Data(DataType);
    if (!D) {
      Announce(*CalSet, DataType);
      return;
    }
    D->SetZo(CalSet->Zo);
    switch (DataType) {
      // A measured signal is neither normalised nor announced here; NormalizeMeasurement gives it
      // its Sxy and announces it.
      case M::Signal: break;
      case M::SignalCalibration:
        // The signal standard is divided point by point by the port calibration's signal standard.
        PortNormalizeSignal(CalSet->Key, *D);
        Announce(*CalSet, DataType);
        break;
      default: Announce(*CalSet, DataType); break;
    }
  } catch (const Error&) {
  }
}

// ---------------------------------------------------------------- set-up

void clsVNADataSet::SetupCalSets() {
  // The shortcuts must be current first, because the replay in RenormalizeCalibration and the
  // two-port pass both read m_s11, m_s12 and the other shortcuts.
  UpdateCalSetShortcuts();
  RenormalizeCalibration();
  if (m_twoPortMeasurement) {
    try {
      // Uses the sets' own sink terms rather than the de-embedded ones. A failure is swallowed so
      // that set-up still completes.
      Normalize2Port(false);
    } catch (const Error&) {
    }
  }
}

// ---------------------------------------------------------------- the standards

void clsVNADataSet::NormalizeCalibration() {
  // Does nothing until every present set passes CalibrationState(0).
  for (const clsVNACalSet::Ptr& set : m_calSets)
    if (set && !set->CalibrationState(0)) return;

  if (PortCalibrationData && m_usePortCalibration && m_twoPortMeasurement) {
    // The isolation pass works on copies of the sink standards, so that the through pass below
    // still finds them unmarked.
    clsVNAData::Ptr sf = m_s12->CalSinkImpedance() ? m_s12->CalSinkImpedance()->GetCopy() : nullptr;
    clsVNAData::Ptr sb = m_s21->CalSinkImpedance() ? m_s21->CalSinkImpedance()->GetCopy() : nullptr;
    // The forward isolation comes from S21 and the backward one from S12. The true argument makes
    // the port calibration use its de-embedded sink terms.
    clsVNAData::Ptr tf = m_s21->CalIsolation(), tb = m_s12->CalIsolation();
    PortCalibrationData->Normalize2Port(sf, sb, tf, tb, true);
    // The second pass feeds in the original sink standards together with the throughs.
    sf = m_s12->CalSinkImpedance();
    sb = m_s21->CalSinkImpedance();
    tf = m_s21->CalThrough();
    tb = m_s12->CalThrough();
    PortCalibrationData->Normalize2Port(sf, sb, tf, tb, true);
  }

  for (const clsVNACalSet::Ptr& set : m_calSets) {
    if (!set) continue;
    clsVNACalibration& cal = *set->Calibration;
    // The isolation standard is taken off the data by NormalizeMeasurement itself.
    if (const clsVNAData::Ptr through = set->CalThrough()) cal.CalibrateSxy(through.get(), nullptr);
    if (const clsVNAData::Ptr sink = set->CalSinkImpedance()) {
      // The order matters. The standard first gets back its pre-kit values. CalibrateSinkImpedance
      // then derives SS through the reflection terms of its port. Finally CorrectSinkImpedance
      // divides out the kit through and writes the standard's NIQData.
      cal.RestorePreCalKit(*sink);
      CalibrateSinkImpedance(*set);
      CorrectSinkImpedance(*set);
      // A saved data set carries the finished term in the standard.
      if (cal.SS) cal.StoreCalKitCorrection(*sink, cal.SS->GetCopy());
      Announce(*set, M::SinkImpedance);
    }
    // Isolation and through are announced only if the set holds them, after all of this set's
    // terms are in place.
    if (set->CalIsolation()) Announce(*set, M::Isolation);
    if (set->CalThrough()) Announce(*set, M::Through);
  }
}

// ---------------------------------------------------------------- the measured data

bool clsVNADataSet::NormalizeSetMeasurement(clsVNACalSet& set) {
  // Returns false only when a length check fails; NormalizeMeasurement then leaves the set out of
  // every later step.
  const clsVNAData::Ptr ret = set.ReturnData(), thr = set.ThroughData(), sig = set.SignalData();
  // Without calibration no mark is set, so each call repeats the pass. The reflection is copied
  // into Sxx and the transmission and signal raw values become their deglitched Sxy.
  if (!m_useCalibration) {
    if (ret && ret->RIQData()) {
      ret->SetSxx(ret->RIQData()->GetCopy());
      ret->SetZo(set.Zo);
    }
    for (const clsVNAData::Ptr& d : {thr, sig}) {
      if (!d || !d->RIQData()) continue;
      d->SetSxy(d->RIQData());
      d->Sxy()->RemoveSpikes(DeglitchFactor);
    }
    return true;
  }

  // Traces and terms of different lengths are never combined: the set keeps its former results.
  const clsVNACalibration& cal = *set.Calibration;
  // A reflection that is already marked is not rechecked; only Ba is compared with the raw trace.
  if (ret && !(ret->NormState & VNANorm::ErrorTerms) &&
      !LengthCheck::Same(set, "ReturnData", ret->RIQData(), "the reflection terms", cal.Ba))
    return false;
  const clsVNAData::Ptr through = set.CalThrough(), isolation = set.CalIsolation();
  // The through checks run only when a through standard exists. Without one, the transmission
  // trace is left uncorrected by this pass.
  if (thr && !(thr->NormState & VNANorm::ErrorTerms) && through) {
    if (!LengthCheck::Same(set, "ThroughData", thr->RIQData(), "CalThrough", through->RIQData())) return false;
    if (isolation && !LengthCheck::Same(set, "ThroughData", thr->RIQData(), "CalIsolation", isolation->RIQData()))
      return false;
  }

  // Each trace is corrected once; restoring its raw values clears the mark.
  if (ret && !(ret->NormState & VNANorm::ErrorTerms)) {
    cal.Normalize(ret.get(), 1);
    ret->NormState |= VNANorm::ErrorTerms;
  }
  if (thr && !(thr->NormState & VNANorm::ErrorTerms) && through && thr->RIQData() && through->RIQData()) {
    const clsIQData::Ptr R = thr->RIQData(), C = through->RIQData();
    clsIQData::Ptr S;
    if (isolation && isolation->RIQData()) {
      const clsIQData::Ptr I = SmoothData(*isolation->RIQData());
      S = R->Subtract(*I)->Divide(*C->Subtract(*I));
    } else {
      S = R->Divide(*C);
    }
    S->RemoveSpikes(DeglitchFactor);
    thr->SetSxy(S);
    thr->NormState |= VNANorm::ErrorTerms;
  }
  // There is no signal error term: the raw values become the Sxy and the trace is marked so it is
  // not redone.
  if (sig && !(sig->NormState & VNANorm::ErrorTerms) && sig->RIQData()) {
    sig->SetSxy(sig->RIQData());
    sig->NormState |= VNANorm::ErrorTerms;
  }
  return true;
}

void clsVNADataSet::NormalizeMeasurement() {
  // All sets must be calibrated only while calibration is on; the raw pass-through needs no terms.
  if (m_useCalibration)
    for (const clsVNACalSet::Ptr& set : m_calSets)
      if (set && !set->CalibrationState(0)) return;

  if (PortCalibrationData && m_usePortCalibration && m_twoPortMeasurement) {
    // Refers the raw reflections and throughs to the port plane. m_useCalibration is passed as the
    // Deembed choice, so the de-embedded sink terms are used only while calibration is on.
    clsVNAData::Ptr sf = m_s11->ReturnData(), sb = m_s22->ReturnData(), tf = m_s21->ThroughData(),
                    tb = m_s12->ThroughData();
    PortCalibrationData->Normalize2Port(sf, sb, tf, tb, m_useCalibration);
  }

  // Sets that failed a length check are kept out of de-embedding and announcement.
  std::vector<const clsVNACalSet*> corrected;
  for (const clsVNACalSet::Ptr& set : m_calSets)
    if (set && NormalizeSetMeasurement(*set)) corrected.push_back(set.get());
  auto isCorrected = [&corrected](const clsVNACalSet* s) {
    return s && std::find(corrected.begin(), corrected.end(), s) != corrected.end();
  };

  bool twoPort = false;
  // The full correction needs all four paths done above.
  if (m_twoPortMeasurement && isCorrected(m_s11.get()) && isCorrected(m_s22.get()) && isCorrected(m_s21.get()) &&
      isCorrected(m_s12.get()))
    twoPort = Normalize2Port(false);

  // T is in seconds: a delay of 420 ps gives 4.2e-10 s, and each through is de-embedded by −T over
  // its own frequencies.
  if (!twoPort && PortCalibrationData && !m_useCalibration) {
    // The port calibration's throughs were de-embedded: the raw transmissions get the delay back.
    const double T = PortCalibrationData->PortDelayTimeps / 1e12;
    for (const clsVNACalSet* set : corrected) {
      const clsVNAData::Ptr thr = set->ThroughData();
      if (thr && thr->Sxy()) thr->Sxy()->Deembed(1, -T, thr->FData());
    }
  }

  // Each set's own de-embedding runs only after the error, two-port and delay corrections.
  for (const clsVNACalSet* set : corrected) {
    set->DoDeembedReturn(set->ReturnData().get());
    set->DoDeembedThrough(set->ThroughData().get());
  }

  for (const clsVNACalSet* set : corrected) {
    if (set->ReturnData()) Announce(*set, M::Reflection);
    if (set->ThroughData()) Announce(*set, M::Transmission);
    if (set->SignalData()) Announce(*set, M::Signal);
  }
}

// ---------------------------------------------------------------- renormalising

void clsVNADataSet::RenormalizeCalibration() {
  // A port calibration data set is never replayed this way.
  if (IsPortCal) return;
  {
    // The scope holds m_updating for the whole replay. It ends at the closing brace, so listeners
    // are told only afterwards.
    UpdatingScope updating(m_updating);
    // With a port calibration wanted but not attached the standards keep their port-plane values.
    const bool noRawRaw = m_usePortCalibration && !PortCalibrationData;
    // Every set goes back to its raw standards so that the replay starts from them.
    for (const clsVNACalSet::Ptr& set : m_calSets)
      if (set) set->RestoreRawCalibration(noRawRaw);
    // Replays each standard as if it had just arrived. Reflection sets get Open, Short and Load,
    // with Load last so the final terms use all three normalised standards. Signal sets get their
    // signal standard. Transmission sets get isolation, sink and through.
    const std::pair<clsVNACalSet::Ptr, Handler> replay[] = {
        {m_s11, &clsVNADataSet::HandleReflectionChange}, {m_s22, &clsVNADataSet::HandleReflectionChange},
        {m_s33, &clsVNADataSet::HandleReflectionChange}, {m_s10, &clsVNADataSet::HandleSignalChange},
        {m_s12, &clsVNADataSet::HandleTransmissionChange}, {m_s13, &clsVNADataSet::HandleTransmissionChange},
        {m_s20, &clsVNADataSet::HandleSignalChange},       {m_s21, &clsVNADataSet::HandleTransmissionChange},
        {m_s23, &clsVNADataSet::HandleTransmissionChange}};
    for (const auto& [set, handler] : replay) {
      if (!set) continue;
      if (handler == &clsVNADataSet::HandleReflectionChange) {
        for (int32_t kind : {M::Open, M::Short, M::Load}) (this->*handler)(set, kind);
      } else if (handler == &clsVNADataSet::HandleSignalChange) {
        (this->*handler)(set, M::SignalCalibration);
      } else {
        for (int32_t kind : {M::Isolation, M::SinkImpedance, M::Through}) (this->*handler)(set, kind);
      }
    }
    // The work that spans several sets follows once every standard is port-normalised.
    NormalizeCalibration();
  }
  RaiseCalibrationChanged();
}

void clsVNADataSet::RenormalizeMeasurement() {
  if (IsPortCal) return;
  {
    UpdatingScope updating(m_updating);
    // The same replay scheme as RenormalizeCalibration, applied to the measured traces;
    // NormalizeMeasurement then does the correction itself.
    const bool noRawRaw = m_usePortCalibration && !PortCalibrationData;
    for (const clsVNACalSet::Ptr& set : m_calSets)
      if (set) set->RestoreRawMeasurement(noRawRaw);
    const std::pair<clsVNACalSet::Ptr, int32_t> replay[] = {
        {m_s11, M::Reflection},   {m_s22, M::Reflection},   {m_s33, M::Reflection},
        {m_s12, M::Transmission}, {m_s13, M::Transmission}, {m_s21, M::Transmission},
        {m_s23, M::Transmission}, {m_s10, M::Signal},       {m_s20, M::Signal}};
    for (const auto& [set, kind] : replay) {
      if (!set) continue;
      if (kind == M::Reflection) HandleReflectionChange(set, kind);
      else if (kind == M::Transmission) HandleTransmissionChange(set, kind);
      else HandleSignalChange(set, kind);
    }
    NormalizeMeasurement();
  }
  RaiseMeasurementChanged();
}

// Calibration comes first, because the measurement pass reads the freshly rebuilt terms.
void clsVNADataSet::RenormalizeAll() {
  RenormalizeCalibration();
  RenormalizeMeasurement();
}

void clsVNADataSet::RaiseCalibrationChanged() {
  // Every present set receives action 6 with the calibration mask; RaiseMeasurementChanged sends
  // the measured mask in the same way.
  for (const clsVNACalSet::Ptr& set : m_calSets)
    if (set) DataChannelAction(set->SName(), 6, std::any(kCalibrationKinds));
}

void clsVNADataSet::RaiseMeasurementChanged() {
  for (const clsVNACalSet::Ptr& set : m_calSets)
    if (set) DataChannelAction(set->SName(), 6, std::any(kMeasurementKinds));
}
