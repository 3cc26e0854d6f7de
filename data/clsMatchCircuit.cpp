/*
 * Sizes and applies a matching network of up to three elements (first shunt, series, second shunt)
 * to impedances at given frequencies, and saves and reads it as a "MatchCircuit" block. Element
 * values are signed: a positive value is an inductance in henry, a negative one a negated
 * capacitance in farad. MatchType holds one hex digit per position (1 for L, 2 for C, 0 for none);
 * SetMatch turns a type and two impedances into element values, and GetMatches picks the types
 * worth trying and keeps those SetMatch could size.
 */
#include "data/clsMatchCircuit.h"

#include <cmath>
#include <functional>

#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "foundation/modVNAFuncs.h"
#include "platform/Error.h"
#include "platform/Numeric.h"
#include "platform/Text.h"

namespace {

constexpr const char* kSource = "clsMatchCircuit";
constexpr const char* kTag = "MatchCircuit";
constexpr double kTwoPi = 6.28318530717958;

[[noreturn]] void DivisionByZero() { throw Error::Runtime(RtErr::DivisionByZero, kSource); }

// Series reactance in ohm of an element value at angular frequency w.
double SeriesReactance(double v, double w) {
  // A negative value gives a negative reactance; for example -1e-12 (1 pF) at w = 2π·1e9 gives d =
  // -6.28e-3 and -159.2 ohm. A zero w with a negative value raises Division by zero.
  if (v > 0) return w * v;
  const double d = w * v;
  if (d == 0) DivisionByZero();
  return 1.0 / d;
}

// Shunt susceptance in siemens of an element value at angular frequency w.
double ShuntSusceptance(double v, double w) {
  // For shunt elements a negative value gives a positive susceptance, so both signs keep the same
  // L and C meaning as the series element.
  if (v < 0) return -w * v;
  const double d = -w * v;
  if (d == 0) DivisionByZero();
  return 1.0 / d;
}

// z in parallel with a susceptance b; the reciprocal of 0 is 0.
clsIQ Parallel(const clsIQ& z, double b) {
  const clsIQ one(1, 0);
  return one.Divide(one.Divide(z).Add(clsIQ(0, b)));
}

// The element value of a reactance: an inductance for x >= 0, a negated capacitance otherwise.
bool ElementValue(double x, double w, double& value) {
  if (w == 0 || !std::isfinite(x)) return false;
  // Negative reactances come back negative: x = -159.2 at w = 2π·1e9 gives -1e-12, a 1 pF
  // capacitor.
  value = x >= 0 ? x / w : 1.0 / (w * x);
  return std::isfinite(value);
}

}  // namespace

// ---------------------------------------------------------------- block

void clsMatchCircuit::SaveToFile(clsFile& file, std::string_view name, int32_t /*saveOptions*/) const {
  modVNAFuncs::WriteBlockStart(file, kTag, name);
  modVNAFuncs::WriteInt(file, "MatchType", MatchType);
  modVNAFuncs::WriteReal(file, "Shunt1Value", Shunt1Value);
  modVNAFuncs::WriteReal(file, "SeriesValue", SeriesValue);
  modVNAFuncs::WriteReal(file, "Shunt2Value", Shunt2Value);
  modVNAFuncs::WriteReal(file, "MatchFrequency", MatchFrequency);
  modVNAFuncs::WriteReal(file, "FrequencyScale", FrequencyScale);
  modVNAFuncs::WriteText(file, "FrequencyUnit", FrequencyUnit);
  modVNAFuncs::WriteBlockEnd(file, kTag);
}

std::string clsMatchCircuit::ReadFromFile(clsFile& file) {
  // Parsing goes into a copy, so a failing number conversion or end of file leaves this object
  // unchanged.
  clsMatchCircuit fresh;
  fresh.CopyFrom(*this);
  std::string name;
  for (;;) {
    if (file.EndOfFile()) throw modVNAFuncs::UnexpectedEndOfFile(kSource);
    const std::string line = file.ReadLine();
    // The closing line must be tested before the keys. Keys are found anywhere in the line and
    // need their trailing space; the name is the second word of the opening line, and it stays
    // empty without one.
    if (line.find("!MatchCircuit") != std::string::npos) break;
    const std::vector<std::string> w = Split(line, " ");
    const bool second = w.size() > 1;
    auto has = [&](const char* key) { return line.find(key) != std::string::npos; };
    if (has("MatchCircuit ")) {
      if (second) name = w[1];
    } else if (has("MatchType ")) {
      if (second) fresh.MatchType = CLng(StrToDbl(w[1]));
    } else if (has("Shunt1Value ")) {
      if (second) fresh.Shunt1Value = StrToDbl(w[1]);
    } else if (has("SeriesValue ")) {
      if (second) fresh.SeriesValue = StrToDbl(w[1]);
    } else if (has("Shunt2Value ")) {
      if (second) fresh.Shunt2Value = StrToDbl(w[1]);
    } else if (has("MatchFrequency ")) {
      if (second) fresh.MatchFrequency = StrToDbl(w[1]);
    } else if (has("FrequencyScale ")) {
      if (second) fresh.FrequencyScale = StrToDbl(w[1]);
    } else if (has("FrequencyUnit ")) {
      if (second) fresh.FrequencyUnit = w[1];
    } else {
      // Any other line starts a block of its own, which is passed over whole.
      modVNAFuncs::SkipFileBlock(file, line);
    }
  }
  CopyFrom(fresh);
  return name;
}

// ---------------------------------------------------------------- model

void clsMatchCircuit::CopyFrom(const clsMatchCircuit& val) {
  MatchType = val.MatchType;
  Shunt1Value = val.Shunt1Value;
  SeriesValue = val.SeriesValue;
  Shunt2Value = val.Shunt2Value;
  MatchFrequency = val.MatchFrequency;
  FrequencyScale = val.FrequencyScale;
  FrequencyUnit = val.FrequencyUnit;
}

std::string clsMatchCircuit::MatchName() const {
  switch (MatchType) {
    case 0x011: return "LL-";
    case 0x012: return "CL-";
    case 0x021: return "LC-";
    case 0x022: return "CC-";
    case 0x110: return "-LL";
    case 0x120: return "-CL";
    case 0x210: return "-LC";
    case 0x220: return "-CC";
    default: return "";
  }
}

int32_t clsMatchCircuit::ComponentType(int16_t componentPosition) const {
  // Positions 0 to 7 address the digits from lowest; MatchType 0x120 at position 1 gives 2, and a
  // position outside 0 to 7 gives 0.
  const int shift = 4 * componentPosition;
  if (shift < 0 || shift > 28) return 0;
  return (MatchType >> shift) & 0xF;
}

void clsMatchCircuit::MatchComplex(const std::vector<double>& fd, std::vector<clsIQ>& data) const {
  // Points are changed in place in the order shunt, series, shunt. A data array shorter than fd
  // raises Subscript out of range at the first missing point, after the earlier points have been
  // changed.
  const int16_t n = NarrowI16(static_cast<int64_t>(fd.size()));
  for (int16_t i = 0; i < n; ++i) {
    if (static_cast<size_t>(i) >= data.size()) throw Error::Runtime(RtErr::SubscriptOutOfRange, kSource);
    const double w = kTwoPi * fd[static_cast<size_t>(i)];
    clsIQ& z = data[static_cast<size_t>(i)];
    if (Shunt1Value != 0) z = Parallel(z, ShuntSusceptance(Shunt1Value, w));
    if (SeriesValue != 0) z.QVal += SeriesReactance(SeriesValue, w);
    if (Shunt2Value != 0) z = Parallel(z, ShuntSusceptance(Shunt2Value, w));
  }
}

void clsMatchCircuit::MatchData(const std::vector<double>& fd, std::vector<double>& data1,
                                std::vector<double>& data2) const {
  const int16_t n = NarrowI16(static_cast<int64_t>(fd.size()));
  auto at = [](std::vector<double>& v, size_t i) -> double& {
    if (i >= v.size()) throw Error::Runtime(RtErr::SubscriptOutOfRange, kSource);
    return v[i];
  };
  // Each step on its own: one that fails at a point is left out and the next one runs.
  auto step = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const Error&) {
    }
  };
  clsIQ z;
  for (int16_t k = 0; k < n; ++k) {
    const size_t i = static_cast<size_t>(k);
    const double w = kTwoPi * fd[i];
    step([&] { z = clsIQ(at(data1, i), at(data2, i)); });
    if (Shunt1Value != 0) step([&] { z = Parallel(z, ShuntSusceptance(Shunt1Value, w)); });
    if (SeriesValue != 0) step([&] { z.QVal += SeriesReactance(SeriesValue, w); });
    if (Shunt2Value != 0) step([&] { z = Parallel(z, ShuntSusceptance(Shunt2Value, w)); });
    step([&] { at(data1, i) = z.IVal; });
    step([&] { at(data2, i) = z.QVal; });
  }
}

// ---------------------------------------------------------------- design

bool clsMatchCircuit::SetMatch(const clsIQ& zFrom, const clsIQ& zTo, double frequency, double frequencyScale,
                               std::string_view frequencyUnit) {
  // Frequency, scale and unit are stored before sizing, so they stay changed on a false return; in
  // the shunt-first types Shunt1Value also stays set when the series value fails.
  MatchFrequency = frequency;
  FrequencyScale = frequencyScale;
  FrequencyUnit = frequencyUnit;
  const double w = kTwoPi * frequency;
  const double rf = zFrom.IVal, xf = zFrom.QVal, rt = zTo.IVal, xt = zTo.QVal;
  const clsIQ one(1, 0);
  switch (MatchType) {
    case 0x011:
    case 0x012:
    case 0x021:
    case 0x022: {
      // The shunt element across zFrom brings its resistance to rt; the series element then
      // supplies the rest of the target's reactance.
      const double s = ComponentType(1) == 2 ? 1.0 : -1.0;
      if (rf == 0) return false;
      // The point rt + j·x1 has the conductance of zFrom, since rt² + x1² = rt(rf² + xf²)/rf. For
      // example zFrom 100 and zTo 50 give arg 5000 - 2500 = 2500 and x1 = ±50; with s = +1 the
      // shunt becomes 1/(0.01 - j0.01 - 0.01) = j100 (an inductor) and the series reactance -50 (a
      // capacitor).
      const double arg = rt * (rf * rf + xf * xf) / rf - rt * rt;
      if (!(arg >= 0)) return false;
      const double x1 = s * std::sqrt(arg);
      const clsIQ zShunt = one.Divide(one.Divide(clsIQ(rt, x1)).Subtract(one.Divide(zFrom)));
      double shunt = 0, series = 0;
      if (!ElementValue(zShunt.QVal, w, shunt)) return false;
      Shunt1Value = shunt;
      if (!ElementValue(xt - x1, w, series)) return false;
      SeriesValue = series;
      Shunt2Value = 0;
      return true;
    }
    case 0x110:
    case 0x120:
    case 0x210:
    case 0x220: {
      // The series element moves zFrom onto the circle of the target's conductance; the shunt
      // element then cancels the remaining susceptance. Designing against the target admittance
      // reaches a complex target as well; for a real one it is the plain R_F·R_T form.
      Shunt1Value = 0;
      const double s = ComponentType(2) == 2 ? 1.0 : -1.0;
      double arg;
      if (xt == 0) {
        // With a real target this is rf(rt - rf): zFrom 50 and zTo 100 give 2500, x2 = ±50. With
        // x2 = +50 the shunt is 1/(0.01 - (0.01 - j0.01)) = -j100, a capacitor.
        arg = rf * rt - rf * rf;
      } else {
        if (rt == 0) return false;
        arg = rf * (rt * rt + xt * xt) / rt - rf * rf;
      }
      if (!(arg >= 0)) return false;
      const double x2 = s * std::sqrt(arg);
      double series = 0, shunt = 0;
      if (!ElementValue(x2 - xf, w, series)) return false;
      SeriesValue = series;
      const clsIQ zShunt = one.Divide(one.Divide(zTo).Subtract(one.Divide(clsIQ(rf, x2))));
      if (!ElementValue(zShunt.QVal, w, shunt)) return false;
      Shunt2Value = shunt;
      return true;
    }
    default:
      // Types without a design leave the element values as they are and still count as sized.
      return true;
  }
}

clsMatchCircuit::Matches clsMatchCircuit::GetMatches(const clsIQ& zFrom, const clsIQ& zTo, double frequency,
                                                     double frequencyScale, std::string_view frequencyUnit) const {
  Matches result;
  // Equal impedances need no network: the list stays empty.
  if (zFrom.IsEqual(zTo)) return result;
  const clsIQ one(1, 0);
  std::vector<int32_t> candidates;
  // A larger source resistance leads to shunt-first types, and a larger source conductance leads
  // to series-first ones. Otherwise the sign of the source reactance chooses a set of four types.
  if (zFrom.IVal > zTo.IVal)
    candidates = {0x012, 0x021};
  else if (one.Divide(zFrom).IVal > one.Divide(zTo).IVal)
    candidates = {0x210, 0x120};
  else if (zFrom.QVal > 0)
    candidates = {0x120, 0x012, 0x022, 0x220};
  else
    candidates = {0x210, 0x021, 0x011, 0x110};
  for (int32_t type : candidates) {
    // Each type is sized on its own fresh object and added in the order listed, only where
    // SetMatch returns true.
    auto m = std::make_shared<clsMatchCircuit>();
    m->MatchType = type;
    if (m->SetMatch(zFrom, zTo, frequency, frequencyScale, frequencyUnit)) result.Add(m);
  }
  return result;
}
