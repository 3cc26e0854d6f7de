#pragma once

#include <cstdint>
#include <string>

class clsVNACommand;
class clsVNAIdleSample;

// What the idle-sampling view decides, apart from its widgets: the request it sends from its
// check boxes and interval field, and the texts of its value labels for one sample.
namespace modIdleSampling {

constexpr int32_t kCommand = 0x121;
constexpr int32_t kStart = 0x800;
constexpr int32_t kStop = 0x1000;

// The ticked boxes of the view.
struct Checks {
  bool Sampling = false;  // "Sampling on"
  bool Channel1 = false, Channel2 = false, Quv = false, Temp = false, RFDet = false, Bias = false, Rot = false;
};

// Bits of the ticked boxes: CH1 0x1, CH2 0x2, Quv 0x20, Temp 0x100, RFdet 0x200, Bias 0x400,
// Rot 0x1000.
int32_t RequestMask(const Checks& checks);
// The interval field as a 32-bit number of ms; 0 when it holds no number.
int32_t IntervalMs(const std::string& text);

// Sends the request (start with Sampling ticked, else stop) and returns true; returns false and
// sends nothing when there is no command object or it is not connected (the view then unticks
// "Sampling on").
bool Apply(clsVNACommand* command, const Checks& checks, const std::string& interval);

// The value labels for one sample, following the sample's mask; a label whose values the sample
// lacks is empty. Levels in dB with one decimal and phases in whole degrees ("-23.4/45"), the
// decimal in the user's form; the other values as integers ("31500/32250").
struct Labels {
  std::string CH1, CH2, ChannelDiff, Temp, RFDet, Bias, Rot;
};
Labels Format(const clsVNAIdleSample& sample);

}  // namespace modIdleSampling
