/*
 * Decodes and exposes one idle sample. PutIdleSample reads big-endian words in order: id/value
 * pairs up to id 0, then one pair for each mask bit set, in the order kChannel1, kChannel2,
 * kTemperature, kRFDetector, kBias, kRotation. The accessors return the stored pairs and check
 * that the index is 0 or 1.
 */
#include "instrument/clsVNAIdleSample.h"

#include <string>

#include "instrument/modVNAFuncs.h"
#include "platform/Error.h"

using modVNAFuncs::GetLongBE;

// The key is built the same way PutIdleSample adds it, so id 7 looks up "K7".
int32_t clsVNAIdleSample::ParameterValue(int32_t id) const { return m_parameters.Item("K" + std::to_string(id)); }

const clsIQ& clsVNAIdleSample::IQValue(int16_t index) const {
  if (index < 0 || index > 1) throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsVNAIdleSample.IQValue");
  return m_iq[static_cast<size_t>(index)];
}

int32_t clsVNAIdleSample::At(const Pair& p, int16_t index, const char* source) {
  if (index < 0 || index > 1) throw Error::Runtime(RtErr::SubscriptOutOfRange, source);
  return p[static_cast<size_t>(index)];
}

int32_t clsVNAIdleSample::Channel1(int16_t index) const { return At(m_channel1, index, "clsVNAIdleSample.Channel1"); }
int32_t clsVNAIdleSample::Channel2(int16_t index) const { return At(m_channel2, index, "clsVNAIdleSample.Channel2"); }
int32_t clsVNAIdleSample::Temp(int16_t index) const { return At(m_temp, index, "clsVNAIdleSample.Temp"); }
int32_t clsVNAIdleSample::Bias(int16_t index) const { return At(m_bias, index, "clsVNAIdleSample.Bias"); }
int32_t clsVNAIdleSample::RFDet(int16_t index) const { return At(m_rfDet, index, "clsVNAIdleSample.RFDet"); }
int32_t clsVNAIdleSample::Rot(int16_t index) const { return At(m_rot, index, "clsVNAIdleSample.Rot"); }

double clsVNAIdleSample::ChannelDiffDB() const { return m_iq[1].AmpDB() - m_iq[0].AmpDB(); }

double clsVNAIdleSample::ChannelDiffPhi180() const {
  double d = m_iq[1].Phi180() - m_iq[0].Phi180();
  // Wraps the difference back into range: 170 minus -170 gives 340, which becomes -20.
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

void clsVNAIdleSample::PutIdleSample(int32_t channel, int32_t, int32_t, const std::vector<uint8_t>& data) {
  // Decoded into a fresh sample, taken over only when the whole payload was read.
  clsVNAIdleSample s;
  s.m_channel = channel;
  int32_t pos = 0;
  for (;;) {
    // Both words are read before id is tested, so the end marker also consumes its value word.
    int32_t id = GetLongBE(data, pos);
    int32_t value = GetLongBE(data, pos);
    if (id == 0) break;
    s.m_parameters.Add(value, "K" + std::to_string(id));
  }
  // A group whose bit is clear consumes no words, so every later group moves forward in the
  // payload.
  auto readPair = [&](int32_t bit, Pair& p) {
    if ((channel & bit) == 0) return false;
    p[0] = GetLongBE(data, pos);
    p[1] = GetLongBE(data, pos);
    return true;
  };
  // Only the two receiver channels get scaled IQ values; a raw word of 214748364 becomes about
  // 1.0.
  if (readPair(kChannel1, s.m_channel1)) s.m_iq[0] = clsIQ(s.m_channel1[0] / kIQScale, s.m_channel1[1] / kIQScale);
  if (readPair(kChannel2, s.m_channel2)) s.m_iq[1] = clsIQ(s.m_channel2[0] / kIQScale, s.m_channel2[1] / kIQScale);
  readPair(kTemperature, s.m_temp);
  readPair(kRFDetector, s.m_rfDet);
  readPair(kBias, s.m_bias);
  readPair(kRotation, s.m_rot);
  *this = std::move(s);
}
