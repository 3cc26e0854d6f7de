/*
 * Drives the instrument simulator's command handler directly with encoded messages and checks the
 * decoded replies, and checks the measurement model that produces its data. Msg builds a message
 * whose header length is the payload size, and Z makes a zero-terminated name. Answer decodes each
 * reply that Handle returns, so tests compare header fields and payloads instead of raw bytes.
 * Within a test, state written by one message, such as a port setting or a stored file, is read
 * back by later ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "tools/simrecords/SimDut.h"
#include "tools/simrecords/SimRecords.h"
#include "tools/simrecords/SimVna.h"

namespace {

using namespace simrecords;
using C = std::complex<double>;

Bytes Msg(uint16_t cmd, uint16_t action, uint16_t channel, uint32_t p1, uint32_t p2, const Bytes& payload = {}) {
  return EncodeMessage(Header{cmd, action, channel, static_cast<uint16_t>(payload.size()), p1, p2}, payload);
}
Bytes Z(const std::string& s) {
  Bytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}
std::vector<Message> Answer(SimVna& vna, const Bytes& m) {
  std::vector<Message> out;
  for (const Bytes& r : vna.Handle(m)) out.push_back(*DecodeMessage(r));
  return out;
}

TEST(SimCommands, TheInstrumentAnswersAsTheProgramExpects) {
  SimVna vna;
  // Identity records carry their sizes.
  const std::pair<uint16_t, size_t> records[] = {{0x02, 36}, {0x04, 148}, {0x05, 24}, {0x17, 112}, {0x10E, 64}};
  for (const auto& [cmd, size] : records) {
    auto r = Answer(vna, Msg(cmd, 1, 0, 0, 0));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].payload.size(), size) << cmd;
    // The first word of each identity payload repeats the payload's own length.
    EXPECT_EQ(ReadU32(r[0].payload, 0), size);
  }
  // Ports: one reply per port asked for; a write answers only when asked to read back.
  auto ports = Answer(vna, Msg(0x10C, 1, 3, 1, 0));
  // The numbers fit the channel being a set of port bits: 3 asks for two ports, the write to 4
  // lands on ports[2], and 7 below gives three temperature replies.
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[1].header.channel, 2);
  EXPECT_TRUE(Answer(vna, Msg(0x10C, 2, 4, 1, 0, Encode(PortState{1, 2, 3, 4, 5, 6}))).empty());
  EXPECT_EQ(vna.ports[2].bias, 5);
  // Action 2 writes without a reply; action 3 writes 456 and answers with the settings now held.
  EXPECT_TRUE(Answer(vna, Msg(0x10B, 2, 0, 1, 0, Encode(Settings{123}))).empty());
  auto back = Answer(vna, Msg(0x10B, 3, 0, 1, 0, Encode(Settings{456})));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(DecodeSettings(back[0].payload)->frequency10Hz, 456);
  // Temperatures per port, in thousandths of a degree.
  auto temps = Answer(vna, Msg(0x304, 1, 7, 0, 0));
  ASSERT_EQ(temps.size(), 3u);
  // 32250 stands for 32.25 degrees, on the second port.
  EXPECT_EQ(temps[1].header.param1, 32250u);
  // An unknown command is an error reply.
  auto unknown = Answer(vna, Msg(0x0042, 1, 0, 0, 0));
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(unknown[0].header.action, 0x8001);
  // Idle sampling switches without a reply.
  EXPECT_TRUE(Answer(vna, Msg(0x121, 0x800, 0x101, 5, 0)).empty());
  EXPECT_TRUE(vna.idleOn);
  EXPECT_EQ(vna.idleIntervalMs, 10u) << "no faster than every 10 ms";
  auto sample = *DecodeMessage(vna.IdleSampleMessage());
  EXPECT_EQ(sample.header.channel, 0x101);
  EXPECT_TRUE(Answer(vna, Msg(0x121, 0x1000, 0, 0, 0)).empty());
  EXPECT_FALSE(vna.idleOn);
}

TEST(SimCommands, FilesOfTheStore) {
  SimVna vna;
  vna.maxFileRead = 100;
  Bytes write = Z("cal.bin");
  for (int i = 0; i < 150; ++i) write.push_back(static_cast<uint8_t>(i));
  auto ack = Answer(vna, Msg(0x16, 6, 0, 150, 0, write));
  ASSERT_EQ(ack.size(), 1u);
  EXPECT_EQ(ack[0].payload, Z("CAL.BIN")) << "the instrument names its files in capitals";
  ASSERT_TRUE(vna.files->Find("CAL.BIN"));
  EXPECT_EQ(vna.files->Find("CAL.BIN")->size(), 150u);

  // Reading 100 bytes from offset 120 of the 150-byte file yields only the 30 bytes that remain.
  // param1 reports that count, param2 echoes the offset and the last byte is 149. The mixed-case
  // name still finds CAL.BIN.
  auto piece = Answer(vna, Msg(0x16, 1, 0, 100, 120, Z("Cal.Bin")));
  ASSERT_EQ(piece.size(), 1u);
  EXPECT_EQ(piece[0].header.param1, 30u);
  EXPECT_EQ(piece[0].header.param2, 120u);
  EXPECT_EQ(piece[0].payload.size(), 8u + 30u);
  EXPECT_EQ(piece[0].payload.back(), 149);

  const std::pair<Bytes, uint32_t> errors[] = {
      {Msg(0x16, 1, 0, 101, 0, Z("CAL.BIN")), 18},  // more than it reads at once
      {Msg(0x16, 1, 0, 10, 0, Z("NONE.BIN")), 2},
      {Msg(0x16, 2, 0, 5, 0, Z("CAL.BIN")), 1},  // fewer bytes than announced
      {Msg(0x16, 4, 0, 0, 0, Z("NONE.BIN")), 2},
  };
  for (const auto& [m, code] : errors) {
    auto r = Answer(vna, m);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].header.action & 0x8000);
    EXPECT_EQ(r[0].header.param1, code);
  }
  EXPECT_EQ(Answer(vna, Msg(0x16, 4, 0, 0, 0, Z("cal.bin"))).size(), 1u);
  EXPECT_FALSE(vna.files->Find("CAL.BIN"));
}

TEST(SimCommands, StandardsFollowTheOnePortErrorModel) {
  SimMeasurement m;  // the default reflectometer
  const double f = 250e6;
  // With reflection Γ, the one-port model reads e00 + t·Γ/(1 − e11·Γ); Γ = 1, −1 and 0 give the
  // three expected values below.
  const C e00 = m.terms.directivity.At(f), e11 = m.terms.sourceMatch.At(f), t = m.terms.reflectionTracking.At(f);
  const std::pair<SimDut::Kind, C> cases[] = {
      {SimDut::Kind::Open, e00 + t / (1.0 - e11)},
      {SimDut::Kind::Short, e00 - t / (1.0 + e11)},
      {SimDut::Kind::Load, e00},
  };
  for (const auto& [kind, expected] : cases) {
    m.dut.kind = kind;
    EXPECT_NEAR(std::abs(m.MeasuredS11(f) - expected), 0.0, 1e-12) << static_cast<int>(kind);
    EXPECT_EQ(m.MeasuredS21(f), C(0.0));
  }
  // A 10 dB attenuator without error terms: a tenth of the power through, nothing back.
  m.terms = SimErrorTerms::Ideal();
  m.dut.kind = SimDut::Kind::Attenuator;
  // 10 dB down means |S21| = 1/√10, since 20·log10(1/√10) = −10. The incident word at index 0 is
  // 2^28, so the word at index 4 is 2^28/√10, about 84.9 million.
  EXPECT_NEAR(20 * std::log10(std::abs(m.MeasuredS21(f))), -10.0, 1e-12);
  EXPECT_NEAR(std::abs(m.MeasuredS11(f)), 0.0, 1e-12);
  const auto words = m.Point(f);
  EXPECT_EQ(words[0], 268435456);
  EXPECT_EQ(words[4], static_cast<int32_t>(std::lround(268435456.0 / std::sqrt(10.0))));
  EXPECT_FALSE(SimDut::KindFromName("dummy"));
  EXPECT_EQ(SimDut::KindFromName("resonator"), SimDut::Kind::Resonator);
}

}  // namespace
