#pragma once

#include <cstdint>
#include <string>

#include "calibration/clsVNACalSet.h"
#include "measurement/clsVNAMeasurement.h"
#include "platform/Event.h"

// What the "Deembed" box of the measurement panel decides, without its controls: the selected
// calibration set (read from the first set-up, written at the same position in every set-up), the
// delay and attenuation fields with their entry rules, the three reference buttons and Reset. The
// control copies the user's typing into the field texts and mirrors the state back after every
// call; nothing here refreshes itself after a change, the host does that by assigning CalSetIndex
// again once it has renormalised.
class DeembedPanel {
 public:
  enum class Field { Time, Amp };
  static constexpr int32_t kEnter = 13;
  static constexpr int32_t kEscape = 27;

  DeembedPanel();

  // Keeps the measurement (none allowed), selects nothing and clears the panel.
  void SetVNAMeasurement(clsVNAMeasurement::Ptr Measurement);
  const clsVNAMeasurement::Ptr& VNAMeasurement() const { return m_measurement; }

  // 1-based position of the selected set in a set-up's CalSets; 0 none. A value outside 1..the
  // first set-up's count reads back 0 with the panel cleared; without a measurement the value is
  // kept and the panel cleared.
  int16_t CalSetIndex() const { return m_calSetIndex; }
  void SetCalSetIndex(int16_t Value);

  // The selected set's delay (s) and factor (linear) in the first set-up; 0 when none is
  // selected. The setters write every set-up's selected set and switch it to type 1.
  double SelectedDeembedTime() const;
  void SetSelectedDeembedTime(double Value);
  double SelectedDeembedAmp() const;
  void SetSelectedDeembedAmp(double Value);

  // The texts the fields show for the present values: ps rounded half to even ("0"), dB rounded
  // to three decimals half to even with the decimal separator; empty when no set is selected. A
  // factor of 0 or below has no dB text and raises Invalid procedure call (5).
  std::string TimeText() const;
  std::string AmpText() const;

  // Empty fields, "---", every button disabled.
  void ClearPanel();

  // A key in a field: the key code to pass on, 0 when consumed (Enter). Enter applies the field's
  // text; Escape restores it; keys are passed on unchanged while Busy.
  int32_t KeyPress(Field F, int32_t KeyAscii);
  // Leaving a field acts as Enter.
  void FocusLost(Field F) { KeyPress(F, kEnter); }
  // The reference buttons and Reset, on the selected set of every set-up.
  void SetOpenClick();
  void SetShortClick();
  void SetThroughClick();
  void ResetClick();

  // Raised after every change the panel made to the calibration sets.
  Event<> DeembedChanged;

  // What the controls show.
  std::string txtDeembedTime, txtDeembedAmp;
  std::string lblCalSet = "---";
  bool cmdDeembedSetOpenEnabled = false, cmdDeembedSetShortEnabled = false, cmdDeembedSetThroughEnabled = false,
       cmdDeembedResetEnabled = false;
  bool Busy() const { return m_busy; }
  // The decimal separator of the fields ("." or ","); the user's by default.
  std::string DecimalSeparator;

 private:
  // The selected set of the first set-up (reading) / of set-up s (writing); none when there is none.
  clsVNACalSet::Ptr SelectedSet() const;
  clsVNACalSet::Ptr SelectedSet(const clsVNAMeasureSetup& s) const;
  void FillPanel();
  std::string& Text(Field F) { return F == Field::Time ? txtDeembedTime : txtDeembedAmp; }
  std::string CurrentText(Field F) const { return F == Field::Time ? TimeText() : AmpText(); }
  void ApplyEntry(Field F);
  // Kind 2 open, 3 short, 4 through.
  void SetReference(int32_t Kind, const char* Handler);
  void RaiseDeembedChanged();

  clsVNAMeasurement::Ptr m_measurement;
  int16_t m_calSetIndex = 0;
  bool m_busy = false;
};

// What a set's de-embedding did to a result that carries it (NormState bit 0x40): the factor per
// point by which the result was multiplied, none when the result carries none (factor 1).
// Reflection: the reflection reference for types 2 and 3; transmission: the through reference for
// type 4; either: DeembedAmp * e^(j 2 pi f DeembedTime) for type 1.
clsIQData::Ptr AppliedDeembedding(const clsVNACalSet& Set, const clsVNAData& Result, bool Transmission);
