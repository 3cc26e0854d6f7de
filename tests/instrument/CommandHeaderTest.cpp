/*
 * Tests for the instrument codec's packet framing, through a fake channel. Sent headers carry
 * command, action and channel mask as 16-bit fields and two 32-bit parameters, followed by a
 * payload of exactly the stated length. Values too wide for a 16-bit field are refused before
 * anything is sent. Received headers are widened back with sign extension and raised on
 * PacketReceived; short or truncated messages are dropped. The last test checks that the program's
 * framing and the instrument side's simrecords encoder and decoder agree in both directions.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeChannel.h"
#include "instrument/clsVNAProtocol.h"
#include "platform/Error.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/ScopedOptions.h"
#include "tools/simrecords/SimRecords.h"

using Bytes = std::vector<uint8_t>;

namespace {

// One entry per PacketReceived raise, keeping every argument as raised.
struct Received {
  int32_t command, action, channel, param1, param2, length;
  Bytes data;
};

class CommandHeader : public ::testing::Test {
 protected:
  // Binding the socket first lets every message the fake channel delivers reach the handler that
  // fills received.
  CommandHeader() {
    protocol.SetSocket(channel);
    protocol.PacketReceived.Connect([this](int32_t c, int32_t a, int32_t ch, int32_t p1, int32_t p2, int32_t len,
                                           const Bytes& d) { received.push_back({c, a, ch, p1, p2, len, d}); });
  }
  std::shared_ptr<FakeChannel> channel = std::make_shared<FakeChannel>();
  clsVNAProtocol protocol;
  std::vector<Received> received;
};

TEST_F(CommandHeader, SendsTheHeaderBigEndianAndThePayloadAsStated) {
  struct Case {
    const char* what;
    int32_t command, action, channelMask, param1, param2, length;
    Bytes data, expected;
  } cases[] = {
      {"settings read request", 0x010B, 1, 0, 1, 0, 0, {},
       {0x01, 0x0B, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}},
      {"length 0 sends no payload whatever data holds", 0x0121, 0x800, 0x101, 250, -2, 0, {1, 2, 3},
       {0x01, 0x21, 0x08, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFA, 0xFF, 0xFF, 0xFF, 0xFE}},
      {"data shorter than length: zero payload", 0x0003, 2, 0, 0, 0, 4, {0xAA, 0xBB},
       {0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"first length bytes of data", 0x010B, 2, 0, 1, 0, 3, {0x00, 0x20, 0xFF, 0x77},
       {0x01, 0x0B, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0, 0, 0, 1, 0, 0, 0, 0, 0x00, 0x20, 0xFF}},
      {"negative 16-bit fields", -1, -32768, -2, INT32_MIN, -1, 0, {},
       {0xFF, 0xFF, 0x80, 0x00, 0xFF, 0xFE, 0x00, 0x00, 0x80, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    // Cleared per case, so sent[0] is this case's only frame.
    channel->sent.clear();
    EXPECT_TRUE(protocol.SendPacket(c.command, c.action, c.channelMask, c.param1, c.param2, c.length, c.data))
        << c.what;
    ASSERT_EQ(channel->sent.size(), 1u) << c.what;
    EXPECT_EQ(channel->sent[0], c.expected) << c.what;
  }
  // Ordinary sends are not terminating; the extra true argument marks a frame as the last one.
  EXPECT_FALSE(channel->terminates[0]);
  protocol.SendPacket(0x0013, 2, 0, 0, 0, 0, {}, true);
  EXPECT_TRUE(channel->terminates.back());
}

TEST_F(CommandHeader, RefusesFieldsWiderThan16BitsAndSendsNothing) {
  // Each array gives command, action, channel mask and length, with one value outside
  // -32768..32767; each must throw Overflow.
  for (auto fields : {std::array<int32_t, 4>{0x8000, 1, 0, 0}, {1, 0x9000, 0, 0}, {1, 1, -32769, 0}, {1, 1, 0, 40000}}) {
    try {
      protocol.SendPacket(fields[0], fields[1], fields[2], 0, 0, fields[3], {});
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number, RtErr::Overflow);
    }
  }
  // A negative length would make a message shorter than its header.
  EXPECT_THROW(protocol.SendPacket(1, 1, 0, 0, 0, -1, {}), Error);
  EXPECT_TRUE(channel->sent.empty());

  // An unbound codec returns false instead of throwing; a bound one's Connected follows the
  // channel's connected flag.
  clsVNAProtocol unbound;
  EXPECT_FALSE(unbound.SendPacket(1, 1, 0, 0, 0, 0, {}));
  EXPECT_FALSE(unbound.Connected());
  EXPECT_TRUE(protocol.Connected());
  channel->connected = false;
  EXPECT_FALSE(protocol.Connected());
}

TEST_F(CommandHeader, ReceivedSixteenBitFieldsAreSignExtended) {
  struct Case {
    const char* what;
    Bytes message;
    Received expected;
  } cases[] = {
      {"header alone", {0x01, 0x0B, 0, 1, 0, 7, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2}, {0x010B, 1, 7, 1, 2, 0, {}}},
      {"error reply 0x8001", {0x00, 0x04, 0x80, 0x01, 0, 0, 0, 2, 0, 0, 0, 212, 0xFF, 0xFF, 0xFF, 0xFF, 'c', 0},
       {4, -32767, 0, 212, -1, 2, {'c', 0}}},
      {"length 0x8000: negative, no payload", {0x01, 0x20, 0, 1, 0, 1, 0x80, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9},
       {0x0120, 1, 1, 0, 0, -32768, {}}},
      {"length 0xFFFF", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF},
       {-1, -1, -1, INT32_MIN, INT32_MAX, -1, {}}},
  };
  for (const Case& c : cases) {
    received.clear();
    channel->Deliver(c.message);
    ASSERT_EQ(received.size(), 1u) << c.what;
    const Received& r = received[0];
    const Received& e = c.expected;
    EXPECT_EQ(r.command, e.command) << c.what;
    EXPECT_EQ(r.action, e.action) << c.what;
    EXPECT_EQ(r.channel, e.channel) << c.what;
    EXPECT_EQ(r.param1, e.param1) << c.what;
    EXPECT_EQ(r.param2, e.param2) << c.what;
    EXPECT_EQ(r.length, e.length) << c.what;
    EXPECT_EQ(r.data, e.data) << c.what;
  }
  // A negative action such as -32767 is an error reply; 0x7FFF is not.
  EXPECT_TRUE(IsErrorReply(-32767));
  EXPECT_FALSE(IsErrorReply(0x7FFF));
}

TEST_F(CommandHeader, ShortAndCutMessagesAreNeverReadPastTheirBytes) {
  FakeHooks hooks;
  ScopedOptions options(true);
  Bytes full = simrecords::EncodeReply(0x010B, 1, 0, 1, 0, Bytes(32, 0x11));
  // Fewer than 16 bytes: dropped without a word.
  channel->DataPacket(400, Bytes(full.begin(), full.begin() + 15), 15);
  EXPECT_TRUE(hooks.debugLines.empty());
  // Only the first Count bytes count, even when the array is longer or claims more than it holds.
  Bytes padded = simrecords::EncodeReply(0x0002, 1, 0, 0, 0, {1, 2, 3, 4});
  padded.resize(64, 0xEE);
  // Count 20 takes the 16-byte header and its 4 payload bytes out of the 64-byte array; count -5
  // yields nothing and logs nothing.
  channel->DataPacket(400, padded, 20);
  channel->DataPacket(400, padded, -5);
  // Count 1000 is held to the 20 bytes present, where the header's Length of 32 runs past the end,
  // so this one is logged.
  channel->DataPacket(400, Bytes(full.begin(), full.begin() + 20), 1000);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].data, (Bytes{1, 2, 3, 4}));
  // A message whose Length runs past its bytes is dropped and logged.
  ASSERT_EQ(hooks.debugLines.size(), 1u);
  EXPECT_EQ(hooks.debugLines[0].rfind(">>> Data lost: ", 0), 0u) << hooks.debugLines[0];
  EXPECT_NE(hooks.debugLines[0].find("010B"), std::string::npos);
}

TEST_F(CommandHeader, ChannelEventsReachTheCodecOnlyWhileBound) {
  std::vector<int32_t> modes;
  protocol.Connect.Connect([&](int32_t m) { modes.push_back(m); });
  // While bound, connect modes pass through in order: 3, then 0.
  channel->Connect(3);
  channel->Connect(0);
  // Unbinding detaches both the connect events and the data delivered afterwards.
  protocol.SetSocket(nullptr);
  EXPECT_EQ(protocol.Socket(), nullptr);
  channel->Connect(3);
  channel->Deliver(simrecords::EncodeReply(1, 1, 0, 0, 0));
  EXPECT_EQ(modes, (std::vector<int32_t>{3, 0}));
  EXPECT_TRUE(received.empty());
}

TEST_F(CommandHeader, InstrumentAndProgramReadEachOthersMessages) {
  // Program to instrument.
  Bytes payload = {0x00, 0x00, 0x00, 0x1C, 0xDE, 0xAD};
  protocol.SendPacket(0x010C, 3, 4, 1, -7, 6, payload);
  std::optional<simrecords::Message> m = simrecords::DecodeMessage(channel->sent.at(0));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->header.command, 0x010C);
  EXPECT_EQ(m->header.action, 3);
  EXPECT_EQ(m->header.channel, 4);
  EXPECT_EQ(m->header.length, 6);
  EXPECT_EQ(m->header.param1, 1u);
  // The instrument side decodes param2 unsigned, so -7 arrives as 0xFFFFFFF9.
  EXPECT_EQ(m->header.param2, 0xFFFFFFF9u);
  EXPECT_EQ(m->payload, payload);

  // Instrument to program: an error reply of the instrument group with bits 15 and 12.
  channel->Deliver(simrecords::EncodeReply(0x0120, 0x9000, 0x8003, 0x12345678, 0x80000000u, {'x', 0}));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].command, 0x0120);
  // 0x9000 as a signed 16-bit value is -28672, negative and so an error reply, with bit 12 still
  // set.
  EXPECT_EQ(received[0].action, -28672);
  EXPECT_TRUE(IsErrorReply(received[0].action));
  EXPECT_NE(received[0].action & 0x1000, 0);
  EXPECT_EQ(received[0].channel, -32765);
  EXPECT_EQ(received[0].param1, 0x12345678);
  EXPECT_EQ(received[0].param2, INT32_MIN);
  EXPECT_EQ(received[0].length, 2);
  EXPECT_EQ(received[0].data, (Bytes{'x', 0}));
}

}  // namespace
