/*
 * Turns the idle-sampling view's check boxes and interval text into one start-or-stop packet, and
 * turns a received sample into label texts. Apply builds the mask with RequestMask and the
 * interval with IntervalMs before it sends anything. Format reads the sample's own channel mask,
 * so the labels follow what the sample carries rather than which boxes are ticked.
 */
#include "instrument/modIdleSampling.h"

#include <cmath>
#include <cstdio>

#include "foundation/modHelpers.h"
#include "instrument/clsVNACommand.h"
#include "instrument/clsVNAIdleSample.h"
#include "platform/Error.h"
#include "platform/Numeric.h"

namespace modIdleSampling {

namespace {

// Rounds to one decimal and folds a negative zero such as -0.04 into "0.0". It then swaps the
// point for DecimalSeparator, or keeps "." when DecimalSeparator is empty.
std::string OneDecimal(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", v);
  std::string s = text;
  if (s == "-0.0") s = "0.0";
  const size_t dot = s.find('.');
  if (dot != std::string::npos) s.replace(dot, 1, DecimalSeparator.empty() ? "." : DecimalSeparator);
  return s;
}

std::string Whole(double v) { return std::to_string(static_cast<long long>(std::lround(v))); }

std::string Pair(int32_t a, int32_t b) { return std::to_string(a) + "/" + std::to_string(b); }

}  // namespace

int32_t RequestMask(const Checks& c) {
  return (c.Channel1 ? 0x1 : 0) | (c.Channel2 ? 0x2 : 0) | (c.Quv ? 0x20 : 0) | (c.Temp ? 0x100 : 0) |
         (c.RFDet ? 0x200 : 0) | (c.Bias ? 0x400 : 0) | (c.Rot ? 0x1000 : 0);
}

// Only an Error from the conversion is caught; any other exception passes on to the caller.
int32_t IntervalMs(const std::string& text) {
  try {
    return CLng(std::string_view(text));
  } catch (const Error&) {
    return 0;
  }
}

bool Apply(clsVNACommand* command, const Checks& checks, const std::string& interval) {
  if (!command || !command->Connected()) return false;
  command->SendPacket(kCommand, checks.Sampling ? kStart : kStop, RequestMask(checks), IntervalMs(interval), 0, 0, {});
  return true;
}

Labels Format(const clsVNAIdleSample& s) {
  Labels l;
  const int32_t mask = s.Channel();
  auto level = [&](int16_t i) { return OneDecimal(s.IQValue(i).AmpDB()) + "/" + Whole(s.IQValue(i).Phi180()); };
  if (mask & clsVNAIdleSample::kChannel1) l.CH1 = level(0);
  if (mask & clsVNAIdleSample::kChannel2) l.CH2 = level(1);
  // The difference label needs both channel bits; a sample with only one of them leaves it empty.
  if ((mask & clsVNAIdleSample::kChannel1) && (mask & clsVNAIdleSample::kChannel2))
    l.ChannelDiff = OneDecimal(s.ChannelDiffDB()) + "/" + Whole(s.ChannelDiffPhi180());
  if (mask & clsVNAIdleSample::kTemperature) l.Temp = Pair(s.Temp(0), s.Temp(1));
  if (mask & clsVNAIdleSample::kRFDetector) l.RFDet = Pair(s.RFDet(0), s.RFDet(1));
  if (mask & clsVNAIdleSample::kBias) l.Bias = Pair(s.Bias(0), s.Bias(1));
  if (mask & clsVNAIdleSample::kRotation) l.Rot = Pair(s.Rot(0), s.Rot(1));
  return l;
}

}  // namespace modIdleSampling
