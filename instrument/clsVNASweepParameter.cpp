/*
 * Implements one sweep parameter of the instrument, which is either fixed at a current value,
 * swept linearly from start to stop in a number of steps, or swept through an explicit value list.
 * The low bits of RawSweepType pick among these and the object's state is held in m_list and
 * m_steps. Integer values convert to and from normalised and display units by kind, which feeds
 * the label and settings strings. The same fields travel as a big-endian binary record
 * (GetParameterData / PutParameterData) and as a text block (SaveToFile / ReadFromFile).
 * Notifications go through RaiseChange, which NoEvents silences. Both readers add name-derived
 * flags before their final notification.
 */
#include "instrument/clsVNASweepParameter.h"

#include <algorithm>

#include "foundation/modMain.h"
#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "foundation/modVNAFuncs.h"
#include "instrument/modVNAFuncs.h"
#include "platform/Error.h"
#include "platform/Numeric.h"
#include "platform/Text.h"

namespace {

constexpr const char* kBlockTag = "VNASweepParameter";
constexpr const char* kSource = "clsVNASweepParameter";

// Raised by StepValue when the index lies outside 0 to the step count.
Error InvalidIndex() { return Error::Object(0, "SweepParameter", "Invalid Value Idex"); }

}  // namespace

// The new object is filled through CopyFrom, so it gets every value field, the list and the flags,
// but not NextParameter or ChildParameter.
std::shared_ptr<clsVNASweepParameter> clsVNASweepParameter::GetCopy() const {
  auto p = std::make_shared<clsVNASweepParameter>();
  p->CopyFrom(this);
  return p;
}

// Every copied field is compared before anything is overwritten, so one Change fires only when
// something differed and NoEvents is off. The chain pointers and NoEvents are not copied.
void clsVNASweepParameter::CopyFrom(const clsVNASweepParameter* val) {
  if (!val || val == this) return;
  bool changed = Name != val->Name || Handle != val->Handle || ParameterType != val->ParameterType ||
                 RawSweepType != val->RawSweepType || MinValue != val->MinValue || MaxValue != val->MaxValue ||
                 m_startValue != val->m_startValue || m_stopValue != val->m_stopValue ||
                 m_currentValue != val->m_currentValue || m_steps != val->m_steps ||
                 MinHoldoffTimeUs != val->MinHoldoffTimeUs || CustomHoldoffTimeUs != val->CustomHoldoffTimeUs ||
                 m_flags != val->m_flags || m_list != val->m_list;
  Name = val->Name;
  Handle = val->Handle;
  ParameterType = val->ParameterType;
  RawSweepType = val->RawSweepType;
  MinValue = val->MinValue;
  MaxValue = val->MaxValue;
  m_startValue = val->m_startValue;
  m_stopValue = val->m_stopValue;
  m_currentValue = val->m_currentValue;
  m_steps = val->m_steps;
  MinHoldoffTimeUs = val->MinHoldoffTimeUs;
  CustomHoldoffTimeUs = val->CustomHoldoffTimeUs;
  m_flags = val->m_flags;
  m_list = val->m_list;
  if (changed) RaiseChange();
}

// Walks to the end of the chain and hangs val itself there, not a copy. If val is already on the
// chain, including this object, nothing changes.
void clsVNASweepParameter::AddNext(const std::shared_ptr<clsVNASweepParameter>& val) {
  if (!val) return;
  // A parameter met twice would close the chain into a ring.
  clsVNASweepParameter* p = this;
  for (;;) {
    if (p == val.get()) return;
    if (!p->NextParameter) break;
    p = p->NextParameter.get();
  }
  p->NextParameter = val;
}

void clsVNASweepParameter::AddChild(const std::shared_ptr<clsVNASweepParameter>& val) {
  if (!val) return;
  clsVNASweepParameter* p = this;
  for (;;) {
    if (p == val.get()) return;
    // The walk also stops at a parameter that is its own child, so that self-link is replaced by
    // val instead of looping forever.
    if (!p->ChildParameter || p->ChildParameter.get() == p) break;
    p = p->ChildParameter.get();
  }
  p->ChildParameter = val;
}

// Notifies even when nothing changed; sweep type and list are left alone.
void clsVNASweepParameter::SetSweepValues(const std::string& name, int32_t startValue, int32_t stopValue,
                                          int32_t steps, int32_t holdoffTimeUs) {
  Name = name;
  m_startValue = startValue;
  m_stopValue = stopValue;
  m_steps = steps;
  CustomHoldoffTimeUs = holdoffTimeUs;
  RaiseChange();
}

// Flips only kSampleTimeBit and raises no notification.
void clsVNASweepParameter::SetSampleTime(bool v) {
  if (v) RawSweepType |= kSampleTimeBit;
  else RawSweepType &= ~kSampleTimeBit;
}

// Clears the whole low byte but stores only the low four bits of v. For example, raw 0x1234 with v
// 0x13 gives 0x1200 | 0x3 = 0x1203. No notification is raised.
void clsVNASweepParameter::SetSweepType(int32_t v) {
  RawSweepType = static_cast<int32_t>((static_cast<uint32_t>(RawSweepType) & 0xFFFFFF00u) | (v & 15));
}

// Replaces the bits under mask with those of v, for example mask 0x30, raw 0x12, v 0x20 gives
// 0x22. It calls Change directly, so it notifies even while NoEvents is set, but only on an actual
// change.
void clsVNASweepParameter::SetTriggerField(int32_t mask, int32_t v) {
  int32_t next = (RawSweepType & ~mask) | (v & mask);
  if (next == RawSweepType) return;
  RawSweepType = next;
  Change();
}

// This setter and the three below notify only when the stored value really changes.
void clsVNASweepParameter::SetStartValue(int32_t v) {
  if (v == m_startValue) return;
  m_startValue = v;
  RaiseChange();
}

void clsVNASweepParameter::SetStopValue(int32_t v) {
  if (v == m_stopValue) return;
  m_stopValue = v;
  RaiseChange();
}

void clsVNASweepParameter::SetCurrentValue(int32_t v) {
  if (v == m_currentValue) return;
  m_currentValue = v;
  RaiseChange();
}

void clsVNASweepParameter::SetSteps(int32_t v) {
  if (v == m_steps) return;
  m_steps = v;
  RaiseChange();
}

void clsVNASweepParameter::SetSweepValueList(const std::vector<int32_t>& list) {
  // Two empty lists count as different, so setting an empty list always notifies.
  if (!list.empty() && list == m_list) return;
  m_list = list;
  RaiseChange();
}

// For a list sweep, the first entry, or 0 for an empty list; ActualStopValue does the same with
// the last entry.
int32_t clsVNASweepParameter::ActualStartValue() const {
  if (!IsList()) return m_startValue;
  return m_list.empty() ? 0 : m_list.front();
}

int32_t clsVNASweepParameter::ActualStopValue() const {
  if (!IsList()) return m_stopValue;
  return m_list.empty() ? 0 : m_list.back();
}

// Linear sweeps interpolate: start 100, stop 200, steps 4, index 1 gives 100 / 4 * 1 + 100 = 125,
// and index 4 gives the stop value. Zero steps always yields the start value.
int32_t clsVNASweepParameter::StepValue(int32_t index) const {
  if (!IsList()) {
    if (index < 0 || index > m_steps) throw InvalidIndex();
    if (m_steps == 0 || index == 0) return m_startValue;
    int32_t span = SubI32(m_stopValue, m_startValue);
    return CLng(static_cast<double>(span) / m_steps * index + m_startValue);
  }
  // List sweeps index m_list directly, bounded by ListSteps rather than m_steps.
  if (index < 0 || index > ListSteps()) throw InvalidIndex();
  if (index == 0 || ListSteps() == 0) return m_list.front();
  return m_list[static_cast<size_t>(index)];
}

// A linear range is start and stop as stored, so min exceeds max when the sweep runs downward.
void clsVNASweepParameter::GetRange(int32_t& minVal, int32_t& maxVal) const {
  if (IsFixed()) {
    minVal = maxVal = m_currentValue;
    return;
  }
  if (SweepType() != kSweepList) {
    minVal = m_startValue;
    maxVal = m_stopValue;
    return;
  }
  // Only the first m_steps + 1 list entries count. For list {5, 1, 9, 3} with steps 2, the scan
  // covers 5, 1, 9 and yields 1..9. Negative steps gives 0..0.
  if (m_steps > ListSteps()) throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsVNASweepParameter.GetRange");
  if (m_steps < 0) {
    minVal = maxVal = 0;
    return;
  }
  auto last = m_list.begin() + m_steps + 1;
  minVal = *std::min_element(m_list.begin(), last);
  maxVal = *std::max_element(m_list.begin(), last);
}

// Uses the text after the first underscore, with the first letter upper case and the rest lower
// case: "DET_BANDWIDTH" gives "Bandwidth" and "A_B_C" gives "B_c". A name without an underscore is
// recased whole, and a trailing underscore yields "_".
std::string clsVNASweepParameter::FriendlyName() const {
  if (Name.empty()) return {};
  size_t p = Name.find('_');
  if (p == std::string::npos) return UCase(Name.substr(0, 1)) + LCase(Name.substr(1));
  if (p + 1 == Name.size()) return "_";
  return UCase(Name.substr(p + 1, 1)) + LCase(Name.substr(p + 2));
}

// Factor from the stored integer to the normalised value. A raw frequency of 100000 times 10 gives
// 1000000. The Norm setters divide by the same factor.
double clsVNASweepParameter::NormMultiplier() const {
  switch (Kind()) {
    case kFrequency: return 10;
    case kPower:
    case kAttenuation:
    case kBiasVoltage:
    case kRotation: return 0.001;
    case kBiasCurrent: return 1e-6;
    case kTime: return 1e-12;
    default: return 1;
  }
}

std::string clsVNASweepParameter::TypeString() const {
  switch (Kind()) {
    case kFrequency: return "F";
    case kPower: return "Power";
    case kAttenuation: return "Att";
    case kBiasVoltage:
    case kBiasCurrent: return "Bias";
    case kPort: return "Port";
    case kSampleRate: return "Rate";
    case kBandwidth: return "BW";
    case kTime: return "T";
    case kRotation: return "Rot";
    case kTrigger: return "Trg";
    default: return "?";
  }
}

std::string clsVNASweepParameter::UnitString() const {
  switch (Kind()) {
    case kFrequency:
    case kSampleRate:
    case kBandwidth: return "Hz";
    case kPower: return "dBm";
    case kAttenuation: return "dB";
    case kBiasVoltage: return "V";
    case kBiasCurrent: return "A";
    case kPort:
    case kTrigger: return "";
    case kTime: return "ps";
    case kRotation: return "Deg";
    default: return "?";
  }
}

double clsVNASweepParameter::LabelScale() const {
  switch (Kind()) {
    case kFrequency: return 1e6;
    case kBiasVoltage:
    case kBiasCurrent: return 0.001;  // bias voltage reports the current's scale, as callers expect
    case kSampleRate: return 1000;
    case kTime: return 1e-12;
    default: return 1;
  }
}

// Turns a raw value into the units of LabelUnitString. A raw frequency of 100000000 / 100000 gives
// 1000 (MHz), and a raw bias current of 5000 / 1000 gives 5 (mA).
double clsVNASweepParameter::LabelValue(double value) const {
  switch (Kind()) {
    case kFrequency: return value / 100000;
    case kPower:
    case kAttenuation:
    case kBiasVoltage:
    case kBiasCurrent:
    case kSampleRate:
    case kRotation: return value / 1000;
    default: return value;
  }
}

// Any "." in the number text is swapped for DecimalSeparator only when that separator differs.
std::string clsVNASweepParameter::LabelString(double value) const {
  std::string s = DblToStr(LabelValue(value));
  if (DecimalSeparator != ".") s = ReplaceText(s, ".", DecimalSeparator);
  return s;
}

std::string clsVNASweepParameter::LabelUnitString() const {
  switch (Kind()) {
    case kFrequency: return "MHz";
    case kPower: return "dBm";
    case kAttenuation: return "dB";
    case kBiasVoltage: return "V";
    case kBiasCurrent: return "mA";
    case kSampleRate: return "kHz";
    case kBandwidth: return "Hz";
    case kTime: return "ps";
    case kRotation: return "Deg";
    default: return "";
  }
}

// Fixed parameters show the current value. Linear ones show start, stop, unit and steps, plus the
// span per step when steps is at least 1, which also avoids dividing by zero. Lists show the first
// entry, or "?" when empty, and ListSteps.
std::string clsVNASweepParameter::SettingsString() const {
  std::string unit = LabelUnitString();
  if (IsFixed()) return LabelString(m_currentValue) + " " + unit;
  if (!IsList()) {
    std::string s = LabelString(m_startValue) + " > " + LabelString(m_stopValue) + " " + unit + " " +
                    std::to_string(m_steps) + " steps";
    if (m_steps >= 1)
      s += " (" + LabelString(static_cast<double>(SubI32(m_stopValue, m_startValue)) / m_steps) + "/)";
    return s;
  }
  std::string first = m_list.empty() ? std::string("?") : LabelString(m_list.front());
  return first + " " + unit + " ... / " + std::to_string(ListSteps());
}

// Each Norm setter divides by NormMultiplier and goes through the notifying setter.
void clsVNASweepParameter::SetNormStartValue(double v) { SetStartValue(CLng(v / NormMultiplier())); }
void clsVNASweepParameter::SetNormStopValue(double v) { SetStopValue(CLng(v / NormMultiplier())); }
void clsVNASweepParameter::SetNormCurrentValue(double v) { SetCurrentValue(CLng(v / NormMultiplier())); }

// Scales the first m_steps + 1 list entries and raises when steps exceed ListSteps. Negative steps
// yields an empty result.
std::vector<double> clsVNASweepParameter::NormSweepValueList() const {
  if (m_steps > ListSteps())
    throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsVNASweepParameter.NormSweepValueList");
  std::vector<double> out;
  double m = NormMultiplier();
  for (int32_t i = 0; i <= m_steps; ++i) out.push_back(m_list[static_cast<size_t>(i)] * m);
  return out;
}

// Sets m_steps to the count minus one, so -1 for no values. It changes neither the sweep type nor
// anything the listeners hear.
void clsVNASweepParameter::SetNormSweepValueList(const std::vector<double>& values) {
  std::vector<int32_t> list;
  list.reserve(values.size());
  double m = NormMultiplier();
  for (double v : values) list.push_back(CLng(v / m));
  m_steps = static_cast<int32_t>(values.size()) - 1;
  m_list = std::move(list);
}

// Raises in the same cases as GetRange.
void clsVNASweepParameter::GetNormRange(double& minVal, double& maxVal) const {
  int32_t lo = 0, hi = 0;
  GetRange(lo, hi);
  minVal = lo * NormMultiplier();
  maxVal = hi * NormMultiplier();
}

void clsVNASweepParameter::UpdateControl() {
  if (!NoEvents) UpdateControlEvent();
}

void clsVNASweepParameter::RaiseChange() {
  if (!NoEvents) Change();
}

// Only ORs bits in and never clears them, and a name not listed leaves the flags as they are. Bit
// 0x1 is added for the sample rate and bandwidth only while debug mode is off.
void clsVNASweepParameter::SetFlagsFromName() {
  bool debug = DebugModeOn();
  if (Name == "DET_SAMPLERATE") m_flags |= 0x36 | (debug ? 0 : 0x1);
  else if (Name == "DET_BANDWIDTH") m_flags |= 0x16 | (debug ? 0 : 0x1);
  else if (Name == "VNA_GENPORT") m_flags |= 0x4;
  else if (Name == "DET_ATTENUATION1" || Name == "DET_ATTENUATION2") m_flags |= 0x8;
  else if (Name == "BIAS_VOLTAGE" || Name == "BIAS_CURRENT") m_flags |= 0x2;
  else if (Name == "TRIGGER_1") m_flags |= 0x1E;
}

// ---- The instrument's record ----

void clsVNASweepParameter::GetParameterData(std::vector<uint8_t>& data, const std::string& name) const {
  using namespace modVNAFuncs;
  // List entries go out only when the sweep type is the list type, and then the steps field
  // carries the entry count minus one.
  bool list = SweepType() == kSweepList;
  size_t count = list ? m_list.size() : 0;
  std::string wireName = name.empty() ? std::string() : TextToWire(name);
  // Room for the name prefix, the wire text plus one byte, goes in front of the record when a name
  // is given.
  size_t front = name.empty() ? 0 : wireName.size() + 1;
  std::vector<uint8_t> out(front + kRecordSize + 4 * count, 0);
  int32_t pos = 0;
  if (!name.empty()) PutStringBytes(out, pos, name);
  // The record opens with its own size. The name field takes bytes 4 to 35, the handle 36, the
  // type 40 and the sweep type 44, the offset PutParameterData peeks at.
  PutLongBE(out, pos, kRecordSize);
  pos += 32;  // the name field goes out all zero
  // Eleven fields in the exact order PutParameterData reads them back.
  for (int32_t v : {Handle, ParameterType, RawSweepType, MinValue, MaxValue, m_startValue, m_stopValue,
                    list ? static_cast<int32_t>(count) - 1 : m_steps, m_currentValue, MinHoldoffTimeUs,
                    CustomHoldoffTimeUs})
    PutLongBE(out, pos, v);
  for (size_t i = 0; i < count; ++i) PutLongBE(out, pos, m_list[i]);
  data = std::move(out);
}

void clsVNASweepParameter::PutParameterData(const std::vector<uint8_t>& data) {
  using namespace modVNAFuncs;
  // The list is emptied before any check, so a rejected record leaves the other fields as they
  // were but the list empty.
  m_list.clear();
  if (data.size() < static_cast<size_t>(kRecordSize)) throw Error::Object(0, kSource, "Invalid Parameter Size");
  int32_t pos = 0;
  if (GetLongBE(data, pos) != kRecordSize) throw Error::Object(0, kSource, "Invalid Parameter Size");
  // The list count is a 16-bit counter on both sides.
  size_t n = (data.size() - kRecordSize) / 4;
  int32_t rawSweepType = 0;
  {
    // The sweep type is peeked at offset 44 without moving pos, so the overflow check raises
    // before any field changes.
    int32_t p = 44;
    rawSweepType = GetLongBE(data, p);
  }
  if (rawSweepType == kSweepList && n > 32768) throw Error::Runtime(RtErr::Overflow, kSource);
  Name = GetFixedText(data, pos, 32);
  Handle = GetLongBE(data, pos);
  ParameterType = GetLongBE(data, pos);
  RawSweepType = GetLongBE(data, pos);
  MinValue = GetLongBE(data, pos);
  MaxValue = GetLongBE(data, pos);
  m_startValue = GetLongBE(data, pos);
  m_stopValue = GetLongBE(data, pos);
  m_steps = GetLongBE(data, pos);
  m_currentValue = GetLongBE(data, pos);
  MinHoldoffTimeUs = GetLongBE(data, pos);
  CustomHoldoffTimeUs = GetLongBE(data, pos);
  // The list is read only when the whole raw sweep type equals kSweepList. Otherwise trailing
  // bytes are ignored.
  if (RawSweepType == kSweepList && n > 0) {
    m_list.reserve(n);  // n is bounded by the bytes that arrived
    for (size_t i = 0; i < n; ++i) m_list.push_back(GetLongBE(data, pos));
  }
  // Name-derived flags are added to what the record carried, then listeners are told
  // unconditionally.
  SetFlagsFromName();
  RaiseChange();
}

// ---- The text block ----

void clsVNASweepParameter::SaveToFile(clsFile& file, const std::string& name, int32_t) const {
  using namespace modVNAFuncs;
  // Only SweepType() is written, not the upper bits of RawSweepType, and MinHoldoffTimeUs is not
  // written at all.
  WriteBlockStart(file, kBlockTag, name);
  WriteText(file, "Name", Name);
  WriteInt(file, "Handle", Handle);
  WriteInt(file, "Type", ParameterType);
  WriteInt(file, "SweepType", SweepType());
  WriteInt(file, "MinValue", MinValue);
  WriteInt(file, "MaxValue", MaxValue);
  WriteInt(file, "StartValue", m_startValue);
  WriteInt(file, "StopValue", m_stopValue);
  WriteInt(file, "CurrentValue", m_currentValue);
  WriteInt(file, "Steps", m_steps);
  WriteInt(file, "HoldOff", CustomHoldoffTimeUs);
  if (!m_list.empty()) {
    // The count written is ListSteps(), and the reader takes count + 1 value lines after it.
    WriteInt(file, "SweepValueList", ListSteps());
    for (int32_t v : m_list) WriteLine(file, std::to_string(v));
  }
  WriteBlockEnd(file, kBlockTag);
}

std::string clsVNASweepParameter::ReadFromFile(clsFile& file) {
  using namespace modVNAFuncs;
  const char* source = "clsVNASweepParameter.ReadFromFile";
  std::string result;
  // Only the sweep type's low byte and the list are reset. Fields whose keys are absent keep their
  // earlier values.
  SetSweepType(0);
  m_list.clear();
  for (;;) {
    // Reaching the end of the file or a blank line before "!VNASweepParameter" raises a subscript
    // error.
    if (file.EndOfFile()) throw Error::Runtime(RtErr::SubscriptOutOfRange, source);
    std::string line = file.ReadLine();
    std::vector<std::string> f = Words(line);
    if (f.empty()) throw Error::Runtime(RtErr::SubscriptOutOfRange, source);
    // A header line anywhere in the block supplies the returned block name.
    if (line.find("VNASweepParameter ") != std::string::npos) {
      result = RestOfLine(line);
      continue;
    }
    const std::string& key = f[0];
    auto value = [&]() -> const std::string& {
      if (f.size() < 2) throw Error::Runtime(RtErr::SubscriptOutOfRange, source);
      return f[1];
    };
    if (key == "Name") {
      // A Name line without a value leaves Name unchanged.
      if (line.find(' ') != std::string::npos) Name = RestOfLine(line);
    } else if (key == "Handle") Handle = CLng(value());
    else if (key == "Type") ParameterType = CLng(value());
    else if (key == "SweepType") RawSweepType = CLng(value());
    else if (key == "MinValue") MinValue = CLng(value());
    else if (key == "MaxValue") MaxValue = CLng(value());
    else if (key == "StartValue") m_startValue = CLng(value());
    else if (key == "StopValue") m_stopValue = CLng(value());
    else if (key == "CurrentValue") m_currentValue = CLng(value());
    else if (key == "Steps") m_steps = CLng(value());
    else if (key == "MinHoldOff") {
      // The value is still converted, so a malformed one raises, but the hold-off is then set to 0
      // whatever it said.
      CLng(value());
      MinHoldoffTimeUs = 0;
    } else if (key == "HoldOff") {
      CLng(value());
      CustomHoldoffTimeUs = 0;
    } else if (key == "SweepValueList") {
      int32_t n = CInt(value());
      // The list grows line by line: a count never sizes it before its values are there.
      for (int32_t i = 0; i <= n; ++i) {
        // Running out of lines or meeting a blank line inside the list raises "Unexpected End of
        // File".
        if (file.EndOfFile()) throw UnexpectedEndOfFile(kSource);
        std::string v = file.ReadLine();
        if (v.empty()) throw UnexpectedEndOfFile(kSource);
        m_list.push_back(CLng(v));
      }
    } else if (key == "!VNASweepParameter") {
      break;
    } else {
      // An unknown key is handed to SkipFileBlock with its line.
      SkipFileBlock(file, line);
    }
  }
  SetFlagsFromName();
  // Clamps the current value into MinValue..MaxValue.
  if (m_currentValue < MinValue) m_currentValue = MinValue;
  else if (m_currentValue > MaxValue) m_currentValue = MaxValue;
  // Applied after the clamp, so this value can end up outside the limits.
  if (Name == "DET_SAMPLERATE") m_currentValue = 96000;
  RaiseChange();
  return result;
}
