/*
 * Drives the de-embedding box. A measurement and a 1-based calibration-set index choose a set,
 * which is read from the first set-up and written at that same index in every set-up.
 * SetCalSetIndex fills or clears the field texts and button states. KeyPress and FocusLost apply
 * an edited field through ApplyEntry, and the reference buttons and Reset go through SetReference
 * or ResetClick. Each of these raises DeembedChanged with m_busy set, so key presses that arrive
 * while the host handles the event pass through untouched. AppliedDeembedding reports the factor a
 * set's de-embedding already multiplied into a result, so that a new reference can be taken
 * without it.
 */
#include "caltools/DeembedPanel.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "caltools/CalKitEditorText.h"
#include "foundation/AppHooks.h"
#include "foundation/modHelpers.h"
#include "foundation/modMain.h"
#include "platform/Error.h"
#include "platform/Numeric.h"

namespace {

// Sets a flag for a scope and clears it on every way out, an error included.
class BusyScope {
 public:
  explicit BusyScope(bool& flag) : m_flag(flag) { m_flag = true; }
  // Resets to false rather than to the earlier value, so FillPanel and ClearPanel, which can run
  // while Busy is already set, save and restore it by hand instead.
  ~BusyScope() { m_flag = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& m_flag;
};

// The report's source is the control name followed by the failing handler's name.
void Report(const std::string& handler) {
  const Error e = CurrentError("uctVNACalSet." + handler);
  ShowErrorReport(e.Number, e.Description, e.Source);
}

// Without installed application hooks a refused entry is silent.
void SystemBeep() {
  if (IAppHooks* hooks = AppHooks()) hooks->Beep();
}

// Round half to even to three decimals.
double Round3(double v) { return RoundHalfEven(v * 1000) / 1000; }

}  // namespace

// Gives none unless NormState carries the de-embedded flag and the result has the wanted
// S-parameter. Type 1 builds a fresh factor from amplitude and delay at the result's frequencies.
// Types 2 and 3 give the stored return reference only for reflection, and type 4 gives the through
// reference only for transmission.
clsIQData::Ptr AppliedDeembedding(const clsVNACalSet& Set, const clsVNAData& Result, bool Transmission) {
  if (!(Result.NormState & VNANorm::Deembedded)) return nullptr;
  const clsIQData::Ptr x = Transmission ? Result.Sxy() : Result.Sxx();
  if (!x) return nullptr;
  switch (Set.DeembedType) {
    case 1: {
      // Starting from x->One() gives the factor the result's points before Deembed applies
      // amplitude and delay.
      clsIQData::Ptr factor = x->One();
      factor->Deembed(Set.DeembedAmp, Set.DeembedTime, Result.FData());
      return factor;
    }
    case 2:
    case 3:
      return Transmission ? nullptr : Set.DeembedReturn;
    case 4:
      return Transmission ? Set.DeembedThrough : nullptr;
    default:
      return nullptr;
  }
}

// The global separator is copied here, so later changes to the global do not reach an existing
// panel.
DeembedPanel::DeembedPanel() : DecimalSeparator(::DecimalSeparator) {}

// The selection is dropped, so a new measurement never inherits an old index and the host must
// assign CalSetIndex again.
void DeembedPanel::SetVNAMeasurement(clsVNAMeasurement::Ptr Measurement) {
  m_measurement = std::move(Measurement);
  m_calSetIndex = 0;
  ClearPanel();
}

// Checks the index against this set-up's own count, so for example index 3 in a set-up holding two
// sets gives none, and the writers skip that set-up.
clsVNACalSet::Ptr DeembedPanel::SelectedSet(const clsVNAMeasureSetup& s) const {
  if (m_calSetIndex < 1) return nullptr;
  const clsVNADataSet::Ptr ds = s.DataSet();
  if (!ds || m_calSetIndex > ds->CalSets().Count()) return nullptr;
  return ds->CalSets().Item(m_calSetIndex);
}

clsVNACalSet::Ptr DeembedPanel::SelectedSet() const {
  // Reading looks only at set-up 1, since the collections are 1-based. An empty list or a null
  // first entry means nothing is selected.
  if (!m_measurement || m_measurement->MeasureSetups().Empty()) return nullptr;
  const clsVNAMeasureSetup::Ptr& first = m_measurement->MeasureSetups().Item(1);
  return first ? SelectedSet(*first) : nullptr;
}

// The value is stored first, so a call without a measurement keeps it. With a measurement it is
// checked against the first set-up: 5 with three sets reads back 0 and the panel is cleared.
void DeembedPanel::SetCalSetIndex(int16_t Value) {
  m_calSetIndex = Value;
  if (!m_measurement) {
    ClearPanel();
    return;
  }
  int32_t count = 0;
  const auto& setups = m_measurement->MeasureSetups();
  // count stays 0 when the first set-up or its data set is missing, which sends every value to the
  // clearing branch.
  if (!setups.Empty() && setups.Item(1) && setups.Item(1)->DataSet())
    count = setups.Item(1)->DataSet()->CalSets().Count();
  if (Value >= 1 && Value <= count) {
    FillPanel();
  } else {
    m_calSetIndex = 0;
    ClearPanel();
  }
}

// Busy is restored to its value on entry, so a fill made while Busy is set leaves it set.
void DeembedPanel::FillPanel() {
  const bool saved = m_busy;
  m_busy = true;
  // A value that has no text leaves its field empty rather than showing another set's text.
  try {
    txtDeembedTime = TimeText();
  } catch (...) {
    txtDeembedTime.clear();
  }
  try {
    txtDeembedAmp = AmpText();
  } catch (...) {
    txtDeembedAmp.clear();
  }
  m_busy = saved;
  // Open and short need return data and through needs through data. Reset is enabled whenever the
  // panel is filled, and without a set the label keeps its previous text.
  cmdDeembedSetOpenEnabled = cmdDeembedSetShortEnabled = cmdDeembedSetThroughEnabled = false;
  const clsVNACalSet::Ptr set = SelectedSet();
  if (set) {
    cmdDeembedSetOpenEnabled = cmdDeembedSetShortEnabled = set->ReturnData() != nullptr;
    cmdDeembedSetThroughEnabled = set->ThroughData() != nullptr;
  }
  cmdDeembedResetEnabled = true;
  if (set) lblCalSet = set->SName();
}

// Saves and restores Busy just as FillPanel does.
void DeembedPanel::ClearPanel() {
  const bool saved = m_busy;
  m_busy = true;
  txtDeembedTime.clear();
  txtDeembedAmp.clear();
  m_busy = saved;
  lblCalSet = "---";
  cmdDeembedSetOpenEnabled = cmdDeembedSetShortEnabled = cmdDeembedSetThroughEnabled = cmdDeembedResetEnabled = false;
}

double DeembedPanel::SelectedDeembedTime() const {
  const clsVNACalSet::Ptr set = SelectedSet();
  return set ? set->DeembedTime : 0;
}

double DeembedPanel::SelectedDeembedAmp() const {
  const clsVNACalSet::Ptr set = SelectedSet();
  return set ? set->DeembedAmp : 0;
}

// Writes every set-up's set at the selected index and switches it to type 1, leaving open, short
// or through mode. With index 0 or no measurement the call does nothing.
void DeembedPanel::SetSelectedDeembedTime(double Value) {
  if (m_calSetIndex == 0 || !m_measurement) return;
  for (const clsVNAMeasureSetup::Ptr& s : m_measurement->MeasureSetups())
    if (const clsVNACalSet::Ptr set = s ? SelectedSet(*s) : nullptr) {
      set->DeembedTime = Value;
      set->DeembedType = 1;
    }
}

// Same rule as the delay setter, for the linear factor.
void DeembedPanel::SetSelectedDeembedAmp(double Value) {
  if (m_calSetIndex == 0 || !m_measurement) return;
  for (const clsVNAMeasureSetup::Ptr& s : m_measurement->MeasureSetups())
    if (const clsVNACalSet::Ptr set = s ? SelectedSet(*s) : nullptr) {
      set->DeembedAmp = Value;
      set->DeembedType = 1;
    }
}

// Seconds go to whole picoseconds, rounded half to even: 100e-12 gives "100" and 2.5e-12 gives
// "2". A non-finite value throws, and FillPanel turns that into an empty field.
std::string DeembedPanel::TimeText() const {
  if (!SelectedSet()) return {};
  double ps = RoundHalfEven(SelectedDeembedTime() * 1e12);
  if (!std::isfinite(ps)) throw Error::Runtime(RtErr::InvalidCall, "uctVNACalSet.TimeText");
  if (ps == 0) ps = 0;  // no "-0"
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", ps);
  return buf;
}

// 20·log10 of the factor, rounded to three decimals: 10^(-3/20) ≈ 0.7079 gives "-3". A zero,
// negative or non-finite factor has no dB value and throws.
std::string DeembedPanel::AmpText() const {
  if (!SelectedSet()) return {};
  const double a = SelectedDeembedAmp();
  if (!(a > 0) || !std::isfinite(a)) throw Error::Runtime(RtErr::InvalidCall, "uctVNACalSet.AmpText");
  double dB = Round3(20 * std::log(a) / std::log(10.0));
  // A factor just under 1 can round to -0 dB; this makes the text "0".
  if (dB == 0) dB = 0;
  return CalKitText::LocaleNumberText(dB, DecimalSeparator);
}

// Enter is consumed even when applying it fails, and Busy is forced false before the report.
// Escape rewrites the field from the set's present value and still passes the key on.
int32_t DeembedPanel::KeyPress(Field F, int32_t KeyAscii) {
  if (m_busy) return KeyAscii;
  const char* name = F == Field::Time ? "txtDeembedTime_KeyPress" : "txtDeembedAmp_KeyPress";
  if (KeyAscii == kEnter) {
    try {
      ApplyEntry(F);
    } catch (...) {
      m_busy = false;
      Report(name);
    }
    return 0;
  }
  if (KeyAscii == kEscape) {
    try {
      Text(F) = CurrentText(F);
    } catch (...) {
      Report(name);
    }
  }
  return KeyAscii;
}

// Parses with the panel's separator, and unparseable text is put back and beeped. Time is typed in
// ps and amplitude in dB.
void DeembedPanel::ApplyEntry(Field F) {
  double x = 0;
  if (!CalKitText::ParseLocaleNumber(Text(F), DecimalSeparator, x)) {
    Text(F) = CurrentText(F);
    SystemBeep();
    return;
  }
  // Nothing selected: there is nothing to change, the field stays as the cleared panel shows it.
  if (!SelectedSet()) {
    Text(F).clear();
    return;
  }
  // Time 2.5 rounds to 2 and becomes 2e-12 s; amplitude -3.0004 rounds to -3 and becomes about
  // 0.7079.
  const double v = F == Field::Time ? RoundHalfEven(x) / 1e12 : std::pow(10.0, Round3(x) / 20);
  // A factor that overflows or underflows cannot be held or shown again.
  if (!std::isfinite(v) || (F == Field::Amp && v == 0)) {
    Text(F) = CurrentText(F);
    SystemBeep();
    return;
  }
  const double current = F == Field::Time ? SelectedDeembedTime() : SelectedDeembedAmp();
  // An unchanged value only normalises the text, for example "100.4" back to "100", and raises no
  // event, so the host does not renormalise.
  if (v == current) {
    Text(F) = CurrentText(F);
    return;
  }
  // Busy covers the writes and the event, and BusyScope clears it even when a handler throws.
  BusyScope busy(m_busy);
  if (F == Field::Time)
    SetSelectedDeembedTime(v);
  else
    SetSelectedDeembedAmp(v);
  RaiseDeembedChanged();
}

// These kind codes become the sets' DeembedType.
void DeembedPanel::SetOpenClick() { SetReference(2, "cmdDeembedSetOpen_Click"); }
void DeembedPanel::SetShortClick() { SetReference(3, "cmdDeembedSetShort_Click"); }
void DeembedPanel::SetThroughClick() { SetReference(4, "cmdDeembedSetThrough_Click"); }

// The reference is the applied factor (or 1) divided by the raw S-parameter, and short negates the
// numerator. For example, a short measured as -0.5 with nothing applied gives -1 / -0.5 = 2.
void DeembedPanel::SetReference(int32_t Kind, const char* Handler) {
  if (m_calSetIndex == 0 || !m_measurement) return;
  try {
    const bool through = Kind == 4;
    // Every set-up's reference is worked out before any is stored, so a failure changes none.
    std::vector<std::pair<clsVNACalSet::Ptr, clsIQData::Ptr>> refs;
    for (const clsVNAMeasureSetup::Ptr& s : m_measurement->MeasureSetups()) {
      const clsVNACalSet::Ptr set = s ? SelectedSet(*s) : nullptr;
      if (!set) continue;
      const clsVNAData::Ptr data = through ? set->ThroughData() : set->ReturnData();
      const clsIQData::Ptr result = !data ? nullptr : through ? data->Sxy() : data->Sxx();
      if (!result) continue;
      // The reference is taken from the result without the de-embedding it already carries.
      clsIQData::Ptr numerator = AppliedDeembedding(*set, *data, through);
      if (!numerator) numerator = result->One();
      if (Kind == 3) numerator = numerator->Neg();
      refs.emplace_back(set, numerator->Divide(*result));
    }
    // Each set gets its reference and its type only after every division has succeeded.
    for (auto& [set, ref] : refs) {
      if (through)
        set->DeembedThrough = ref;
      else
        set->DeembedReturn = ref;
      set->DeembedType = Kind;
    }
    // When no set-up has data for this kind, nothing changed and no event is raised.
    if (refs.empty()) return;
    BusyScope busy(m_busy);
    RaiseDeembedChanged();
  } catch (...) {
    m_busy = false;
    Report(Handler);
  }
}

// Unlike SetReference, raises the event even when no set-up had a selected set.
void DeembedPanel::ResetClick() {
  if (m_calSetIndex == 0 || !m_measurement) return;
  try {
    for (const clsVNAMeasureSetup::Ptr& s : m_measurement->MeasureSetups())
      if (const clsVNACalSet::Ptr set = s ? SelectedSet(*s) : nullptr) set->ResetDeembedding();
    BusyScope busy(m_busy);
    RaiseDeembedChanged();
  } catch (...) {
    m_busy = false;
    Report("cmdDeembedReset_Click");
  }
}

// Every caller sets Busy before this.
void DeembedPanel::RaiseDeembedChanged() { DeembedChanged(); }
