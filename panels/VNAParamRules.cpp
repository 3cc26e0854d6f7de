/*
 * Holds the sweep parameter editor's rules that need no widgets. It provides field captions and
 * read-only flags, how each parameter kind is shown, the text after Steps, the quiet switches
 * between list and linear sweeps when Start is typed, 32-bit conversion of field numbers, and
 * which fields each view places and where.
 */
#include "panels/VNAParamRules.h"

#include <limits>

#include "foundation/modHelpers.h"
#include "instrument/clsVNASweepParameter.h"
#include "platform/Numeric.h"

namespace VNAParam {

const char* FieldCaption(int16_t index) {
  static const char* const kCaptions[kFieldCount] = {"ID",   "Type",  "Min",     "Max",   "Start", "Stop",
                                                     "Value", "Steps", "Holdoff", "Dwell", "SwType"};
  // Any index outside 0 to 10 gets an empty caption.
  return index >= 0 && index < kFieldCount ? kCaptions[index] : "";
}

bool FieldReadOnly(int16_t index) {
  return index == kID || index == kType || index == kMin || index == kMax || index == kHoldoff;
}

KindDisplay KindDisplayFor(int32_t parameterType) {
  // Only the low byte, the kind, picks the display; the higher bits are ignored.
  switch (parameterType & 0xFF) {
    case clsVNASweepParameter::kFrequency: return {7, ""};
    case clsVNASweepParameter::kPower: return {9, ""};
    case clsVNASweepParameter::kAttenuation: return {8, ""};
    case clsVNASweepParameter::kBiasVoltage: return {3, "mV"};
    case clsVNASweepParameter::kBiasCurrent: return {3, "uA"};
    case clsVNASweepParameter::kSampleRate:
    case clsVNASweepParameter::kBandwidth: return {3, "Hz"};
    case clsVNASweepParameter::kTime: return {3, "ps"};
    case clsVNASweepParameter::kRotation: return {3, "mDeg"};
    default: return {3, ""};  // none, port, trigger and kinds not known
  }
}

std::string StepsUnit(const clsVNASweepParameter* par, int32_t editorSweepType) {
  // A Steps of 0 returns early, so the division below never divides by zero.
  if (!par || par->Steps() == 0) return {};
  if (editorSweepType & kListBit) return "List";
  // Example: Start 0 and Stop 10 in label units with 3 steps gives 3.333333..., which becomes
  // "3.333333/" after rounding to 6 decimals.
  const double step = (par->LabelValue(par->StopValue()) - par->LabelValue(par->StartValue())) / par->Steps();
  std::string text = DblToStr(RoundHalfEven(step * 1e6) / 1e6);
  // The number is written with "." and then switched to the locale's decimal separator.
  if (DecimalSeparator != ".") text = ReplaceText(text, ".", DecimalSeparator);
  return text + "/";
}

bool BeginLinearStart(clsVNASweepParameter& par) {
  if (!(par.SweepType() & kListBit)) return false;
  // The caller's NoEvents state is restored afterwards, so an already quiet parameter stays quiet.
  const bool quiet = par.NoEvents;
  par.NoEvents = true;
  par.SetSweepType(par.SweepType() & ~kListBit);
  par.SetStartValue(std::numeric_limits<int32_t>::min());
  par.NoEvents = quiet;
  return true;
}

void BeginListStart(clsVNASweepParameter& par) {
  // A parameter that is already a list is left as it is, list included.
  if (par.IsList()) return;
  const bool quiet = par.NoEvents;
  par.NoEvents = true;
  par.SetSweepType(par.SweepType() | kListBit);
  par.SetSweepValueList({});
  par.NoEvents = quiet;
}

int32_t ToLong(double value) { return CLng(value); }

std::vector<int32_t> ToLongs(const std::vector<double>& values) {
  std::vector<int32_t> out;
  out.reserve(values.size());
  for (double v : values) out.push_back(CLng(v));
  return out;
}

ViewPlan PlanView(int32_t showOption, bool debugMode) {
  ViewPlan p;
  switch (showOption) {
    // ShowOption 0: limits, value and the sweep range.
    case 0: p.placed = {kMin, kMax, kValue, kStart, kStop, kSteps}; break;
    case 1: p.placed = {kValue, kMin, kMax}; break;
    case 2:
      // The swept view takes the editor's FrameBorder; the diagnostic mode adds Dwell.
      p.border = -1;
      p.placed = {kStart, kStop, kSteps};
      if (debugMode) p.placed.push_back(kDwell);
      break;
    // View 3 places all eleven fields.
    case 3: p.placed = {kMin, kMax, kValue, kStart, kStop, kSteps, kHoldoff, kDwell, kID, kType, kSwType}; break;
    case 4:
      p.border = 0;
      p.placed = {kValue};
      break;
    // An unknown ShowOption keeps the default border and places nothing.
    default: p.known = false; break;
  }
  return p;
}

std::vector<FieldPlace> PlaceFields(const std::vector<int16_t>& order, float fieldWidth, float fieldHeight,
                                    float areaHeight) {
  std::vector<FieldPlace> out;
  float left = 0, top = 0;
  for (int16_t f : order) {
    out.push_back({f, left, top});
    top += fieldHeight;
    // A 15 twip margin is kept at the bottom. With a field height of 300 and an area of 1000,
    // fields go at tops 0, 300 and 600; then 900 + 300 > 985, so the fourth field starts a new
    // column at top 0.
    if (top + fieldHeight > areaHeight - 15) {
      top = 0;
      left += fieldWidth;
    }
  }
  return out;
}

}  // namespace VNAParam
