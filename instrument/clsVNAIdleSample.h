#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "data/clsIQ.h"
#include "platform/Collection.h"

// One idle sample of the instrument, decoded from a reply to command 0x121. The channel mask says
// which value groups the payload carries; values whose bit is clear stay 0. Filled once, then
// only read.
class clsVNAIdleSample {
 public:
  // Bits of the channel mask that carry values, in payload order.
  static constexpr int32_t kChannel1 = 0x1;
  static constexpr int32_t kChannel2 = 0x2;
  static constexpr int32_t kTemperature = 0x100;
  static constexpr int32_t kRFDetector = 0x200;
  static constexpr int32_t kBias = 0x400;
  static constexpr int32_t kRotation = 0x1000;
  // A raw receiver word divided by this gives -10.0 .. +10.0 over the full 32-bit range.
  static constexpr double kIQScale = 214748364.7;

  int32_t Channel() const { return m_channel; }
  // The value of parameter id; an id not in the list raises Invalid procedure call (5).
  int32_t ParameterValue(int32_t id) const;
  // The whole parameter list, keyed "K" + decimal identifier, in payload order.
  const Collection<int32_t>& ParameterValues() const { return m_parameters; }
  // Receiver channel 1 (0) or 2 (1), scaled. Every Index below other than 0 or 1 raises
  // Subscript out of range (9).
  const clsIQ& IQValue(int16_t index) const;
  int32_t Channel1(int16_t index) const;  // raw words: 0 I, 1 Q
  int32_t Channel2(int16_t index) const;
  int32_t Temp(int16_t index) const;
  int32_t Bias(int16_t index) const;
  int32_t RFDet(int16_t index) const;
  int32_t Rot(int16_t index) const;

  // Channel 2 relative to channel 1: the difference of the levels in dB, and of the phases in
  // degrees brought into -180..180.
  double ChannelDiffDB() const;
  double ChannelDiffPhi180() const;

  // Fills the sample from a reply: the parameter list up to its end marker (identifier 0 and one
  // ignored word), then the groups of the mask. Param1 and Param2 are not used. A payload that
  // ends early raises Subscript out of range, an identifier given twice raises 457; the sample
  // then keeps its previous content.
  void PutIdleSample(int32_t channel, int32_t param1, int32_t param2, const std::vector<uint8_t>& data);

 private:
  using Pair = std::array<int32_t, 2>;
  static int32_t At(const Pair& p, int16_t index, const char* source);

  int32_t m_channel = 0;
  Collection<int32_t> m_parameters;
  std::array<clsIQ, 2> m_iq{};
  Pair m_channel1{}, m_channel2{}, m_temp{}, m_bias{}, m_rfDet{}, m_rot{};
};
