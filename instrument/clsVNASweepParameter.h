#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Event.h"

class clsFile;

// One setting of the instrument that a sweep holds fixed or steps through. Values are 32-bit
// integers in a fixed raw unit per kind (frequency 10 Hz, power and attenuation 0.001 dB, bias
// mV and µA, sample rate and bandwidth Hz, time ps, rotation 0.001 degree); the Norm members
// convert to SI units, the Label members to display units. Sweep definitions link parameters into
// levels (NextParameter) and nested levels (ChildParameter); the links are owned by the sweep.
class clsVNASweepParameter {
 public:
  // Low byte of ParameterType.
  enum Kind : int32_t {
    kFrequency = 1,
    kPower = 2,
    kAttenuation = 3,
    kBiasVoltage = 4,
    kBiasCurrent = 5,
    kPort = 6,
    kSampleRate = 7,
    kBandwidth = 8,
    kTime = 9,
    kRotation = 16,
    kTrigger = 32,
  };
  // ParameterType bit: the parameter may be held fixed in a sweep.
  static constexpr int32_t kSettable = 0x100;
  // SweepType codes.
  static constexpr int32_t kSweepLinear = 0;
  static constexpr int32_t kSweepList = 2;
  // RawSweepType bit that makes the manager send a fixed value with action 0x41 rather than 0x43.
  static constexpr int32_t kFixedValueAction41 = 0x200;
  static constexpr int32_t kSampleTimeBit = 0x400;
  // Size of the instrument's parameter record in bytes.
  static constexpr int32_t kRecordSize = 80;

  clsVNASweepParameter() = default;
  clsVNASweepParameter(const clsVNASweepParameter&) = delete;
  clsVNASweepParameter& operator=(const clsVNASweepParameter&) = delete;

  // A new parameter filled by CopyFrom of this one (no links, not fixed).
  std::shared_ptr<clsVNASweepParameter> GetCopy() const;

  // The "VNASweepParameter" text block under the tag name; saveOptions has no effect.
  void SaveToFile(clsFile& file, const std::string& name, int32_t saveOptions = 0) const;
  // Reads the block after its header line, up to "!VNASweepParameter"; returns the tag of a header
  // line met inside the block, else "". The hold-off times come back 0 and CurrentValue is clamped
  // into the limits.
  std::string ReadFromFile(clsFile& file);

  // Takes over every value field, the list and flags; raises Change when anything differed. The
  // fixed flag, NoEvents, CurrentStep and the links are not copied. None does nothing.
  void CopyFrom(const clsVNASweepParameter* val);
  void CopyFrom(const std::shared_ptr<clsVNASweepParameter>& val) { CopyFrom(val.get()); }
  // Appends val at the end of the NextParameter chain starting here; a parameter already in that
  // chain is not linked again.
  void AddNext(const std::shared_ptr<clsVNASweepParameter>& val);
  // Makes val the ChildParameter of the last parameter reached along ChildParameter from here; a
  // parameter already on that path is not linked again.
  void AddChild(const std::shared_ptr<clsVNASweepParameter>& val);
  // Stores the values without comparing, then RaiseChange.
  void SetSweepValues(const std::string& name, int32_t startValue, int32_t stopValue, int32_t steps,
                      int32_t holdoffTimeUs = 0);

  int32_t flags() const { return m_flags; }
  bool IsFixed() const { return (m_flags & 1) != 0 || m_isFixed; }
  void SetIsFixed(bool v) { m_isFixed = v; }
  bool NoEvents = false;

  std::shared_ptr<clsVNASweepParameter> NextParameter;
  std::shared_ptr<clsVNASweepParameter> ChildParameter;

  std::string Name;
  int32_t Handle = 0;
  int32_t ParameterType = 0;
  int32_t RawSweepType = 0;
  int32_t MinValue = 0;
  int32_t MaxValue = 0;
  int32_t CurrentStep = 0;
  int32_t MinHoldoffTimeUs = 0;
  int32_t CustomHoldoffTimeUs = 0;

  bool SampleTime() const { return (RawSweepType & kSampleTimeBit) != 0; }
  void SetSampleTime(bool v);
  int32_t SweepType() const { return RawSweepType & 15; }
  // Keeps the bits above 7, clears bits 4..7; no event.
  void SetSweepType(int32_t v);
  // Fields of RawSweepType kept in place (not shifted); a change raises Change even with NoEvents.
  int32_t TriggerSource() const { return RawSweepType & 0xF0000; }
  void SetTriggerSource(int32_t v) { SetTriggerField(0xF0000, v); }
  int32_t TriggerLevel() const { return RawSweepType & 0x300000; }
  void SetTriggerLevel(int32_t v) { SetTriggerField(0x300000, v); }
  int32_t TriggerDwell() const { return RawSweepType & 0x3000000; }
  void SetTriggerDwell(int32_t v) { SetTriggerField(0x3000000, v); }
  int32_t TriggerCount() const { return m_steps; }
  void SetTriggerCount(int32_t v) { SetSteps(v); }

  // Setters raise Change (through RaiseChange) only when the value differs.
  int32_t StartValue() const { return m_startValue; }
  void SetStartValue(int32_t v);
  int32_t StopValue() const { return m_stopValue; }
  void SetStopValue(int32_t v);
  int32_t CurrentValue() const { return m_currentValue; }
  void SetCurrentValue(int32_t v);
  // Linear: the sweep has Steps + 1 points. List: the index of the last list value.
  int32_t Steps() const { return m_steps; }
  void SetSteps(int32_t v);
  int32_t RawSteps() const { return m_steps; }

  bool IsList() const { return (RawSweepType & 2) != 0; }
  // Number of list values minus one; -1 for an empty list.
  int32_t ListSteps() const { return static_cast<int32_t>(m_list.size()) - 1; }
  std::vector<int32_t> SweepValueList() const { return m_list; }
  // Stores a copy and raises Change unless the lists are equal and not empty; Steps is untouched.
  void SetSweepValueList(const std::vector<int32_t>& list);

  int32_t ActualSteps() const { return IsList() ? ListSteps() : m_steps; }
  int32_t ActualStartValue() const;
  int32_t ActualStopValue() const;

  // The raw value at step index; outside 0..Steps (linear) or 0..ListSteps (list) raises object
  // error 0 "Invalid Value Idex"; a start-to-stop difference beyond 32 bits raises Overflow.
  int32_t StepValue(int32_t index) const;
  // Fixed: CurrentValue twice. Linear: StartValue and StopValue as they are. List: the smallest and
  // largest of values 0..Steps (Steps beyond the list raises Subscript out of range; no values
  // gives 0 and 0).
  void GetRange(int32_t& minVal, int32_t& maxVal) const;

  // "VNA_FREQUENCY" gives "Frequency": the text after the first "_", capitalised.
  std::string FriendlyName() const;
  // SI size of one raw unit (10 for frequency: 10 Hz).
  double NormMultiplier() const;
  std::string TypeString() const;
  std::string UnitString() const;
  // SI size of one display unit as reported (bias voltage reports 0.001 like bias current).
  double LabelScale() const;
  // Raw value to display units (1 GHz of frequency gives 1000).
  double LabelValue(double value) const;
  // LabelValue as general-number text with the user's decimal separator.
  std::string LabelString(double value) const;
  std::string LabelUnitString() const;
  // The parameter's settings as one line: "1 > 1000 MHz 100 steps (9.99/)".
  std::string SettingsString() const;

  double NormMinValue() const { return MinValue * NormMultiplier(); }
  double NormMaxValue() const { return MaxValue * NormMultiplier(); }
  double NormStartValue() const { return ActualStartValue() * NormMultiplier(); }
  // SI value / NormMultiplier rounded half to even; beyond 32 bits raises Overflow, value kept.
  void SetNormStartValue(double v);
  double NormStopValue() const { return ActualStopValue() * NormMultiplier(); }
  void SetNormStopValue(double v);
  double NormCurrentValue() const { return m_currentValue * NormMultiplier(); }
  void SetNormCurrentValue(double v);
  // Entries 0..Steps of the list in SI units; Steps beyond the list raises Subscript out of range.
  std::vector<double> NormSweepValueList() const;
  // Steps = last index of the array; the list rebuilt from it in raw units; no event.
  void SetNormSweepValueList(const std::vector<double>& values);
  void GetNormRange(double& minVal, double& maxVal) const;
  double NormStepValue(int32_t index) const { return StepValue(index) * NormMultiplier(); }

  // Raise their events unless NoEvents.
  void UpdateControl();
  void RaiseChange();

  // The instrument's message: the name and a 0 byte when name is not empty, the 80-byte record
  // (name field all zero), then the list values when SweepType is 2 (the record's Steps is then
  // the list's last index).
  void GetParameterData(std::vector<uint8_t>& data, const std::string& name = {}) const;
  // Fills the parameter from a received record at offset 0 (list values follow it when the
  // sweep-type word is exactly 2) and raises Change. A message shorter than the record or with a
  // size field other than 80 raises object error 0 "Invalid Parameter Size" and leaves every field
  // but the emptied list as it was.
  void PutParameterData(const std::vector<uint8_t>& data);

  // A value changed.
  Event<> Change;
  // Bound editors refresh their fields.
  Event<> UpdateControlEvent;

 private:
  void SetTriggerField(int32_t mask, int32_t v);
  void SetFlagsFromName();
  int32_t Kind() const { return ParameterType & 0xFF; }

  int32_t m_startValue = 0;
  int32_t m_stopValue = 0;
  int32_t m_currentValue = 0;
  int32_t m_steps = 0;
  std::vector<int32_t> m_list;
  int32_t m_flags = 0;
  bool m_isFixed = false;
};

using SweepParameterPtr = std::shared_ptr<clsVNASweepParameter>;
