/*
 * Checks how clsVNAIdleSample parses idle-sample payloads and derives values from them. A payload
 * is a list of identifier/value word pairs that ends at an identifier of 0 and the word after it.
 * Behind the list come two-word groups, one for each set mask bit, in increasing bit order. The
 * receiver groups also feed the IQ helpers, scaled so that full range reads as 10. A payload that
 * fails to parse raises an error and must leave the previously held sample unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "instrument/clsVNAIdleSample.h"
#include "platform/Error.h"
#include "tools/simrecords/SimRecords.h"
#include "tests/support/ErrorOf.h"

using Bytes = std::vector<uint8_t>;

namespace {

Bytes Words(std::initializer_list<int32_t> words) {
  Bytes out;
  // Each word is appended as 4 bytes by AppendU32, the byte order the parser expects.
  for (int32_t w : words) simrecords::AppendU32(out, static_cast<uint32_t>(w));
  return out;
}

TEST(IdleSample, EmptyListAndNoGroups) {
  clsVNAIdleSample s;
  // Eight zero bytes are just the end marker, and with mask 0 no group follows.
  s.PutIdleSample(0, 5, 6, Bytes(8, 0));
  EXPECT_EQ(s.Channel(), 0);
  EXPECT_EQ(s.ParameterValues().Count(), 0);
  EXPECT_EQ(s.IQValue(0).IVal, 0);
  EXPECT_EQ(s.IQValue(1).QVal, 0);
  // Bit 0x20 carries no data: nothing is read behind the end marker.
  s.PutIdleSample(0x20, 0, 0, Bytes(8, 0));
  EXPECT_EQ(s.Channel(), 0x20);
}

TEST(IdleSample, ReceiverWordsScaleToTenAtFullRange) {
  clsVNAIdleSample s;
  // Values are divided by 214748364.7, so 2147483647 gives 10.0 and 1073741824 about 5.0.
  // IQValue(0) comes from the channel 1 pair and IQValue(1) from the channel 2 pair.
  s.PutIdleSample(0x3, 0, 0, Words({0, 0, 2147483647, 0, -2147483647, 1073741824}));
  EXPECT_DOUBLE_EQ(s.IQValue(0).IVal, 10.0);
  EXPECT_EQ(s.IQValue(0).QVal, 0);
  EXPECT_DOUBLE_EQ(s.IQValue(1).IVal, -10.0);
  EXPECT_NEAR(s.IQValue(1).QVal, 5.0, 1e-8);
  EXPECT_EQ(s.Channel1(0), 2147483647);
  EXPECT_EQ(s.Channel2(1), 1073741824);
}

TEST(IdleSample, GroupsFollowTheMaskBitsInIncreasingOrder) {
  simrecords::IdleSample sent;
  sent.parameters = {{5, -3}, {12, 40}, {-7, 2147483647}};
  sent.ch1 = {1000, -1000};
  sent.ch2 = {-5, 6};
  sent.temperature = {25000, 31000};
  sent.rfDetector = {11, 12};
  sent.bias = {21, 22};
  sent.rotation = {-31, 32};
  struct Case {
    uint32_t mask;
  } cases[] = {{0x0}, {0x1}, {0x2}, {0x600}, {0x1713}, {0x1000}, {0x1733}, {0xFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    sent.mask = c.mask;
    clsVNAIdleSample s;
    s.PutIdleSample(static_cast<int32_t>(c.mask), 0, 0, simrecords::EncodeIdlePayload(sent));
    EXPECT_EQ(s.ParameterValues().Count(), 3);
    EXPECT_EQ(s.ParameterValue(12), 40);
    EXPECT_EQ(s.ParameterValue(5), -3);
    EXPECT_EQ(s.ParameterValue(-7), 2147483647);
    // Identifiers are keyed as "K" followed by the number.
    EXPECT_EQ(s.ParameterValues().KeyAt(2), "K12");
    auto expect = [&](uint32_t bit, int32_t got0, int32_t got1, const std::array<int32_t, 2>& want) {
      bool on = (c.mask & bit) != 0;
      EXPECT_EQ(got0, on ? want[0] : 0) << std::hex << bit;
      EXPECT_EQ(got1, on ? want[1] : 0) << std::hex << bit;
    };
    expect(0x1, s.Channel1(0), s.Channel1(1), sent.ch1);
    expect(0x2, s.Channel2(0), s.Channel2(1), sent.ch2);
    expect(0x100, s.Temp(0), s.Temp(1), sent.temperature);
    expect(0x200, s.RFDet(0), s.RFDet(1), sent.rfDetector);
    expect(0x400, s.Bias(0), s.Bias(1), sent.bias);
    expect(0x1000, s.Rot(0), s.Rot(1), sent.rotation);
    // With bit 0 set, IVal is 1000 / 214748364.7, about 4.66e-6.
    EXPECT_DOUBLE_EQ(s.IQValue(0).IVal, (c.mask & 1) ? 1000 / 214748364.7 : 0);
  }
  // RF detector before bias, although the interface names bias first.
  clsVNAIdleSample s;
  // Identifier 0 ends the list whatever word follows it, here 99.
  s.PutIdleSample(0x600, 0, 0, Words({0, 99, 1, 2, 3, 4}));
  EXPECT_EQ(s.RFDet(0), 1);
  EXPECT_EQ(s.RFDet(1), 2);
  EXPECT_EQ(s.Bias(0), 3);
  EXPECT_EQ(s.Bias(1), 4);
}

TEST(IdleSample, ChannelDifferenceWrapsThePhase) {
  auto word = [](double v) { return static_cast<int32_t>(std::lround(v * 214748364.7)); };
  auto rad = [](double deg) { return deg * M_PI / 180; };
  clsVNAIdleSample s;
  // Channel 1 at 1.0 and 170 degrees, channel 2 at 0.1 and -170 degrees.
  s.PutIdleSample(0x3, 0, 0,
                  Words({0, 0, word(std::cos(rad(170))), word(std::sin(rad(170))), word(0.1 * std::cos(rad(-170))),
                         word(0.1 * std::sin(rad(-170)))}));
  EXPECT_NEAR(s.IQValue(0).Phi180(), 170, 1e-6);
  // Phase is channel 2 minus channel 1, wrapped into ±180: −170 − 170 = −340 wraps to 20. The
  // level is 20·log10(0.1 / 1) = −20 dB.
  EXPECT_NEAR(s.ChannelDiffPhi180(), 20, 1e-6);
  EXPECT_NEAR(s.ChannelDiffDB(), -20, 1e-6);
  s.PutIdleSample(0x3, 0, 0,
                  Words({0, 0, word(std::cos(rad(-100))), word(std::sin(rad(-100))), word(std::cos(rad(100))),
                         word(std::sin(rad(100)))}));
  // 100 − (−100) = 200 wraps to −160.
  EXPECT_NEAR(s.ChannelDiffPhi180(), -160, 1e-6);
}

TEST(IdleSample, PayloadsCutShortOrWithRepeatedIdentifiersFail) {
  struct Case {
    const char* what;
    int32_t mask;
    Bytes payload;
    int32_t error;
  } cases[] = {
      {"empty", 0, {}, RtErr::SubscriptOutOfRange},
      {"end marker cut", 0, Words({5, 1, 0}), RtErr::SubscriptOutOfRange},
      {"no end marker", 0, Words({5, 1, 6, 2}), RtErr::SubscriptOutOfRange},
      {"announced group missing", 0x100, Words({0, 0}), RtErr::SubscriptOutOfRange},
      {"second word of a group missing", 0x3, Words({0, 0, 1, 2, 3}), RtErr::SubscriptOutOfRange},
      {"odd trailing bytes", 0x1, Bytes{0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7}, RtErr::SubscriptOutOfRange},
      {"identifier twice", 0, Words({5, 1, 5, 2, 0, 0}), RtErr::KeyAlreadyAssociated},
  };
  for (const Case& c : cases) {
    clsVNAIdleSample s;
    // A valid sample to fall back on: identifier 9 with value 8 and temperature words 77 and 78.
    s.PutIdleSample(0x100, 0, 0, Words({9, 8, 0, 0, 77, 78}));
    EXPECT_EQ(ErrorOf([&] { s.PutIdleSample(c.mask, 0, 0, c.payload); }), c.error) << c.what;
    // The sample keeps what it held.
    EXPECT_EQ(s.Channel(), 0x100) << c.what;
    EXPECT_EQ(s.Temp(1), 78) << c.what;
    EXPECT_EQ(s.ParameterValue(9), 8) << c.what;
  }
  clsVNAIdleSample s;
  s.PutIdleSample(0, 0, 0, Words({5, -3, 12, 40, 0, 0}));
  // An identifier not in the list raises InvalidCall. Group indices outside 0 and 1 raise
  // SubscriptOutOfRange.
  EXPECT_EQ(ErrorOf([&] { s.ParameterValue(6); }), RtErr::InvalidCall);
  EXPECT_EQ(ErrorOf([&] { s.IQValue(2); }), RtErr::SubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { s.Temp(-1); }), RtErr::SubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { s.Rot(2); }), RtErr::SubscriptOutOfRange);
}

}  // namespace
