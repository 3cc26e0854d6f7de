/*
 * Checks how modIdleSampling turns the dialog's check boxes and interval text into a request,
 * formats a clsVNAIdleSample into text labels, and sends the request through a command object.
 * Sample encodes a simrecords idle record with fixed auxiliary readings and loads it through
 * PutIdleSample, so the cases differ only in the mask and the two channel words.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/modHelpers.h"
#include "instrument/clsVNAIdleSample.h"
#include "instrument/modIdleSampling.h"
#include "tests/instrument/CommandFixture.h"
#include "tools/simrecords/SimRecords.h"

namespace {

using Bytes = std::vector<uint8_t>;
using modIdleSampling::Checks;

// A raw receiver word pair of the given level (dB, of the full scale of 10) and phase (degrees).
std::array<int32_t, 2> Wave(double db, double degrees) {
  // 214748364.7 is 2147483647 / 10, so 0 dB is a tenth of the int32 range; Wave(-20, 0) gives
  // {21474836, 0}.
  const double amp = std::pow(10.0, db / 20.0) * 214748364.7;
  const double phi = degrees * std::numbers::pi / 180.0;
  return {static_cast<int32_t>(std::lround(amp * std::cos(phi))), static_cast<int32_t>(std::lround(amp * std::sin(phi)))};
}

clsVNAIdleSample Sample(uint32_t mask, std::array<int32_t, 2> ch1 = {}, std::array<int32_t, 2> ch2 = {}) {
  simrecords::IdleSample s;
  s.mask = mask;
  s.ch1 = ch1;
  s.ch2 = ch2;
  s.temperature = {31500, -200};
  s.rfDetector = {12, 34};
  s.bias = {5000, 20000};
  s.rotation = {0, 90000};
  clsVNAIdleSample out;
  out.PutIdleSample(static_cast<int32_t>(mask), 0, 0, simrecords::EncodeIdlePayload(s));
  return out;
}

TEST(IdleSamplingView, TheRequestFollowsTheBoxesAndTheInterval) {
  Checks c;
  EXPECT_EQ(modIdleSampling::RequestMask(c), 0);
  c.Channel1 = c.Temp = true;
  EXPECT_EQ(modIdleSampling::RequestMask(c), 0x101);
  c = Checks{true, true, true, true, true, true, true, true};
  EXPECT_EQ(modIdleSampling::RequestMask(c), 0x1723);
  // Blanks around the number are ignored, a fraction is cut to its whole part, and text that is no
  // number or does not fit an int32 gives 0.
  const std::pair<const char*, int32_t> intervals[] = {{"250", 250}, {" 40 ", 40}, {"abc", 0}, {"", 0}, {"12.5", 12},
                                                       {"99999999999", 0}};
  for (const auto& [text, ms] : intervals) EXPECT_EQ(modIdleSampling::IntervalMs(text), ms) << text;
}

TEST(IdleSamplingView, LabelsFollowTheSamplesMask) {
  // ChannelDiff is CH2 minus CH1: -20.0 - (-23.4) = 3.4 dB.
  auto s = Sample(0x3, Wave(-23.4, 170), Wave(-20.0, -170));
  auto l = modIdleSampling::Format(s);
  EXPECT_EQ(l.CH1, "-23.4/170");
  EXPECT_EQ(l.CH2, "-20.0/-170");
  EXPECT_EQ(l.ChannelDiff, "3.4/20") << "-170 - 170 = -340, brought to 20";
  EXPECT_EQ(l.Temp, "");

  // Without bit 0x2, CH2 and the difference stay empty; bits 0x100, 0x200, 0x400 and 0x1000 bring
  // in the temperature, RF detector, bias and rotation pairs as plain integers.
  s = Sample(0x1 | 0x100 | 0x200 | 0x400 | 0x1000, Wave(-6.0, 45));
  l = modIdleSampling::Format(s);
  EXPECT_EQ(l.CH1, "-6.0/45");
  EXPECT_EQ(l.CH2, "");
  EXPECT_EQ(l.ChannelDiff, "");
  EXPECT_EQ(l.Temp, "31500/-200");
  EXPECT_EQ(l.RFDet, "12/34");
  EXPECT_EQ(l.Bias, "5000/20000");
  EXPECT_EQ(l.Rot, "0/90000");

  // A silent receiver reads -400 dB; the decimal is the user's.
  const std::string saved = DecimalSeparator;
  DecimalSeparator = ",";
  l = modIdleSampling::Format(Sample(0x2));
  // Restored before the check, so a failing expectation cannot leave "," in place for later tests.
  DecimalSeparator = saved;
  EXPECT_EQ(l.CH2, "-400,0/0");
}

using IdleSamplingApply = CommandFixture;

TEST_F(IdleSamplingApply, SendsWhileConnectedOnly) {
  Checks c;
  c.Sampling = c.Channel1 = c.Temp = true;
  // Sampling on sends action 0x800 and sampling off sends 0x1000; both carry the mask 0x101 as the
  // channel field and 250 as param1, with no payload.
  EXPECT_TRUE(modIdleSampling::Apply(&command, c, "250"));
  c.Sampling = false;
  EXPECT_TRUE(modIdleSampling::Apply(&command, c, "250"));
  ASSERT_EQ(channel->sent.size(), 2u);
  const auto on = Sent(0).header, off = Sent(1).header;
  EXPECT_EQ(std::make_tuple(on.command, on.action, on.channel, on.param1, on.length),
            std::make_tuple(uint16_t{0x121}, uint16_t{0x800}, uint16_t{0x101}, 250u, uint16_t{0}));
  EXPECT_EQ(std::make_tuple(off.action, off.channel, off.param1), std::make_tuple(uint16_t{0x1000}, uint16_t{0x101}, 250u));

  // With the channel disconnected, or without a command object, Apply returns false and sends
  // nothing.
  channel->connected = false;
  EXPECT_FALSE(modIdleSampling::Apply(&command, c, "250"));
  EXPECT_FALSE(modIdleSampling::Apply(nullptr, c, "250"));
  EXPECT_EQ(channel->sent.size(), 2u);
}

}  // namespace
