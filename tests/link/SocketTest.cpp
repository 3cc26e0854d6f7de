/*
 * Tests the socket layer that rides on the fixture's link. Channel subscribes to one socket's
 * data, text and connect events and records every report. SocketTest raises receive frames
 * straight into the transport's events, so reassembly is tested without the instrument, and it
 * reads back the frames the simulated instrument got on a port. The tests cover cutting messages
 * into numbered frames, sequence wrapping, connect replies, closing, joining received frames and
 * monitoring of all ports.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link/LinkFrame.h"
#include "tests/link/LinkFixture.h"
#include "tools/vnasim/SimFileStore.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One delivered data message: the port it was reported on, the joined bytes, and the byte count
// the event passed along with them.
struct Message {
  int32_t port;
  Bytes data;
  int32_t count;
};

// A channel whose messages and connect reports are collected.
struct Channel {
  // The handlers capture this, so every report lands in this Channel's vectors. The three
  // subscriptions are members so that they last as long as the Channel does.
  explicit Channel(std::shared_ptr<clsSocket> s) : socket(std::move(s)) {
    a = socket->DataPacket.Subscribe(
        [this](int32_t port, const Bytes& d, int32_t n) { data.push_back({port, d, n}); });
    b = socket->AsciiPacket.Subscribe([this](int32_t port, const std::string& t) {
      text.push_back(t);
      textPorts.push_back(port);
    });
    c = socket->Connect.Subscribe([this](int32_t m) { modes.push_back(m); });
  }
  std::shared_ptr<clsSocket> socket;
  std::vector<Message> data;
  std::vector<std::string> text;
  // Runs parallel to text: entry i is the port reported with text[i].
  std::vector<int32_t> textPorts;
  // One entry per Connect report. The tests expect the granted mode (3 for read and write) on
  // opening and 0 on closing.
  std::vector<int32_t> modes;
  Event<int32_t, const Bytes&, int32_t>::Subscription a;
  Event<int32_t, const std::string&>::Subscription b;
  Event<int32_t>::Subscription c;
};

class SocketTest : public LinkFixture {
 protected:
  // Frames from the transport as the receiver would raise them.
  void Data(int32_t port, int32_t number, int32_t count, int32_t sequence, const Bytes& d) {
    // The length argument is always d.size(), so every injected frame declares its true payload
    // length.
    transport->DataPacket(port, number, count, sequence, d, static_cast<int32_t>(d.size()));
  }
  void Ascii(int32_t port, int32_t number, int32_t count, int32_t sequence, const std::string& t) {
    transport->AsciiPacket(port, number, count, sequence, t);
  }
  // Frames the instrument got on a port since index from.
  std::vector<LinkHeader> FramesOn(int32_t port, size_t from) const {
    std::vector<LinkHeader> out;
    for (size_t i = from; i < instrument.HostFrames.size(); ++i)
      if (instrument.HostFrames[i].Port == port && instrument.HostFrames[i].Kind != FrameKind::Connect)
        out.push_back(instrument.HostFrames[i]);
    return out;
  }
};

// ReplySecond 100 makes the transmit size 100. A 250-byte message then goes out as 100, 100 and 50
// bytes, numbered 0 to 2 of 3. SendData with a count of 0 sends nothing, because the first data
// frame still carries sequence 0.
TEST_F(SocketTest, MessagesAreCutIntoNumberedFramesOfTheTransmitSize) {
  instrument.Options.ReplySecond = 100;
  ASSERT_TRUE(ConnectLink());
  ASSERT_EQ(transport->TransmitPacketSize(), 100);
  Channel ch(transport->CreateSocket(12, 3));
  ASSERT_TRUE(Pump([&] { return ch.socket->Connected(); }));
  EXPECT_EQ(ch.modes, (std::vector<int32_t>{3}));

  size_t from = instrument.HostFrames.size();
  const Bytes payload = SimPattern(250, 4);
  ch.socket->SendData(payload, 0);  // nothing
  ch.socket->SendData(payload, 250);
  ch.socket->SendAscii("");
  ch.socket->SendAscii(std::string(250, 'x'));
  ch.socket->SendBadAscii("checked by the instrument");
  // Pump only waits until 7 frames are there. RunFake(100) then gives an eighth frame time to
  // show, so the size check that follows proves that none came.
  ASSERT_TRUE(Pump([&] { return FramesOn(12, from).size() == 7; }));
  RunFake(100);
  const std::vector<LinkHeader> f = FramesOn(12, from);
  ASSERT_EQ(f.size(), 7u) << "the bad frame is refused by the instrument";
  struct Want {
    uint8_t kind;
    int16_t number, count, length, sequence;
  };
  const Want want[] = {{FrameKind::Data, 0, 3, 100, 0},  {FrameKind::Data, 1, 3, 100, 0},
                       {FrameKind::Data, 2, 3, 50, 0},   {FrameKind::Ascii, 0, 1, 0, 1},
                       {FrameKind::Ascii, 0, 2, 100, 2}, {FrameKind::Ascii, 1, 3, 100, 2},
                       {FrameKind::Ascii, 2, 3, 50, 2}};
  for (size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f[i].Kind, want[i].kind);
    EXPECT_EQ(f[i].PacketNumber, want[i].number);
    EXPECT_EQ(f[i].PacketCount, want[i].count);
    EXPECT_EQ(f[i].Length, want[i].length);
    EXPECT_EQ(f[i].Sequence, want[i].sequence);
  }
  // The visible frames used sequences 0 to 2, so 4 means the refused message took a sequence as
  // well.
  EXPECT_EQ(ch.socket->NextSequence(), 4);

  // The last frame of a terminated message goes out at once and the port closes behind it.
  from = instrument.HostFrames.size();
  // 150 bytes at a size of 100 make two frames. Only the 50-byte last one reaches the instrument,
  // and the link is already Idle when the call returns.
  ch.socket->SendData(payload, 150, true);
  EXPECT_EQ(transport->State(), clsTransport::LinkState::Idle);
  ASSERT_TRUE(Pump([&] { return FramesOn(12, from).size() == 1; }));
  EXPECT_EQ(FramesOn(12, from)[0].Length, 50) << "the first frame was dropped with the queue";
}

// 32769 empty messages take sequences 0 to 32767 and then 0 again, so the next one is 1. The
// raised transmit speed and the 60 s pump limit are there to let that many frames drain.
TEST_F(SocketTest, SequenceNumbersWrapAfter32767) {
  ASSERT_TRUE(ConnectLink());
  Channel ch(transport->CreateSocket(13, 3));
  ASSERT_TRUE(Pump([&] { return ch.socket->Connected(); }));
  transport->SetTransmitSpeed(2000);
  size_t from = instrument.HostFrames.size();
  for (int i = 0; i < 32769; ++i) ch.socket->SendAscii("");
  EXPECT_EQ(ch.socket->NextSequence(), 1);
  ASSERT_TRUE(Pump([&] { return FramesOn(13, from).size() == 32769; }, 60000));
  const std::vector<LinkHeader> f = FramesOn(13, from);
  EXPECT_EQ(f[32766].Sequence, 32766);
  EXPECT_EQ(f[32767].Sequence, 32767);
  EXPECT_EQ(f[32768].Sequence, 0);
}

// Maps the readWrite of the reply to the reported mode: 1 gives 2, 3 gives 3, 2 gives 1. The side
// the reply does not grant gets 16384 instead of the size in the reply.
TEST_F(SocketTest, ConnectReplySetsModeAndSizes) {
  struct Case {
    int32_t readWrite, mode, tx, rx;
  };
  for (const Case& c : {Case{1, 2, 1000, 16384}, Case{3, 3, 1000, 2000}, Case{2, 1, 16384, 2000}}) {
    // Each pass makes a fresh socket on port 20. The previous Channel is destroyed at the end of
    // its pass.
    Channel ch(transport->CreateSocket(20, 3));
    transport->TransportConnect();  // the link comes up: the idle channel opens
    EXPECT_EQ(ch.socket->State(), clsSocket::SocketState::Connecting);
    // A reply for port 21 must not change port 20's socket: modes still holds only the reply for
    // 20.
    transport->ConnectEvent(21, 3, 10, 10);  // another channel's reply
    transport->ConnectEvent(20, c.readWrite, 1000, 2000);
    EXPECT_EQ(ch.modes, (std::vector<int32_t>{c.mode}));
    EXPECT_EQ(ch.socket->TxPacketSize(), c.tx);
    EXPECT_EQ(ch.socket->RxPacketSize(), c.rx);
    // Once connected, SetPort has no effect and Port() stays 20.
    ch.socket->SetPort(99);
    EXPECT_EQ(ch.socket->Port(), 20);
  }
  // Sizes of 0 keep the least a channel works with.
  Channel ch(transport->CreateSocket(22, 3));
  transport->TransportConnect();
  transport->ConnectEvent(22, 3, 0, 0);
  EXPECT_EQ(ch.socket->TxPacketSize(), 16);
  EXPECT_EQ(ch.socket->RxPacketSize(), 128);
}

// A channel's own disconnect closes only that channel. The link's disconnect reports 0 to every
// socket, including one already closed, so a ends with two zeros.
TEST_F(SocketTest, ClosesOnItsDisconnectAndOnTheLinksReset) {
  Channel a(transport->CreateSocket(30, 3)), b(transport->CreateSocket(31, 3));
  transport->TransportConnect();
  transport->ConnectEvent(30, 3, 100, 100);
  transport->ConnectEvent(31, 3, 100, 100);
  transport->DisconnectEvent(30, 3);
  EXPECT_EQ(a.modes, (std::vector<int32_t>{3, 0}));
  EXPECT_EQ(b.modes, (std::vector<int32_t>{3}));
  EXPECT_FALSE(a.socket->Connected());
  transport->TransportDisconnect();
  EXPECT_EQ(a.modes, (std::vector<int32_t>{3, 0, 0}));
  EXPECT_EQ(b.modes, (std::vector<int32_t>{3, 0}));
}

TEST_F(SocketTest, DataMessagesAreJoinedFromTheBytesThatArrived) {
  Channel ch(transport->CreateSocket(40, 3));
  const Bytes p = SimPattern(250, 5);
  const Bytes first(p.begin(), p.begin() + 100), second(p.begin() + 100, p.begin() + 200), last(p.begin() + 200, p.end());

  // Frames 0 to 2 of sequence 7 complete one message. The frame on port 41 and the frame of
  // sequence 8 must not mix into it.
  Data(40, 0, 3, 7, first);
  Data(41, 1, 3, 7, second);  // another port
  Data(40, 1, 3, 8, second);  // another message
  Data(40, 1, 3, 7, second);
  Data(40, 2, 3, 7, last);
  ASSERT_EQ(ch.data.size(), 1u);
  EXPECT_EQ(ch.data[0].count, 250);
  EXPECT_EQ(ch.data[0].data, p);

  // A lost packet is reported; the message keeps the bytes that came.
  Data(40, 0, 3, 9, first);
  Data(40, 2, 3, 9, last);
  ASSERT_EQ(ch.data.size(), 2u);
  EXPECT_EQ(DebugLinesWith(">>> Packet Number Error: 9; Got 2 instead of 1 of 3"), 1);
  Bytes kept = first;
  kept.insert(kept.end(), last.begin(), last.end());
  EXPECT_EQ(ch.data[1].data, kept);
  EXPECT_EQ(ch.data[1].count, 150);

  // Counts that cannot be, or announce more than a message may hold, start nothing; stray last
  // frames complete nothing.
  Data(40, 0, 0, 10, first);
  Data(40, 0, -1, 11, first);
  Data(40, 0, 32767, 12, Bytes(16384, 1));
  Data(40, 32766, 32767, 12, Bytes(16384, 1));
  Data(40, 2, 3, 9, last);
  EXPECT_EQ(ch.data.size(), 2u);
  EXPECT_EQ(DebugLinesWith(">>> Message too long: 536854528 bytes announced on port 40"), 1);

  // A frame longer than the first one announced for the message is dropped.
  Data(40, 0, 2, 13, Bytes(10, 2));
  Data(40, 1, 2, 13, Bytes(11, 3));
  ASSERT_EQ(ch.data.size(), 3u);
  EXPECT_EQ(ch.data[2].data, Bytes(10, 2));
}

// Frames join by sequence and number, even though the first frame's count of 2 differs from the
// count of 3 on the others.
TEST_F(SocketTest, AsciiMessagesWithAHoleAreDropped) {
  Channel ch(transport->CreateSocket(50, 3));
  Ascii(50, 0, 2, 1, "FRE");
  Ascii(50, 1, 3, 1, "AD\r\n");
  Ascii(50, 2, 3, 1, "OK");
  Ascii(50, 0, 1, 2, "");
  EXPECT_EQ(ch.text, (std::vector<std::string>{"FREAD\r\nOK", ""}));

  // The middle frame of message 3 is lost; message 4 arrives whole.
  Ascii(50, 0, 2, 3, "AAAA");
  Ascii(50, 2, 3, 3, "CCCC");
  Ascii(50, 0, 2, 4, "DDDD");
  Ascii(50, 1, 2, 4, "EE");
  EXPECT_EQ(ch.text.size(), 3u);
  EXPECT_EQ(ch.text.back(), "DDDDEE");
  EXPECT_EQ(DebugLinesWith(">>> Packet Number Error: 3; Got 2 instead of 1 of 3"), 1);
  // A new message while one is unfinished: the unfinished one is dropped.
  Ascii(50, 0, 2, 5, "GGGG");
  Ascii(50, 0, 1, 6, "HH");
  EXPECT_EQ(ch.text.back(), "HH");
  EXPECT_EQ(ch.text.size(), 4u);
}

// The test expects the monitor to join text across ports. "one " from 61 and "two" from 62 come
// out as one string, reported with port 62, the port of the frame that completed it.
TEST_F(SocketTest, MonitorAllTakesTheTrafficOfEveryPort) {
  Channel monitor(transport->CreateSocket(60, 3));
  monitor.socket->MonitorAll = true;
  Ascii(61, 0, 2, 1, "one ");
  Ascii(62, 0, 1, 9, "two");
  Data(63, 0, 1, 4, Bytes{1, 2, 3});
  EXPECT_EQ(monitor.text, (std::vector<std::string>{"one two"}));
  EXPECT_EQ(monitor.textPorts, (std::vector<int32_t>{62}));
  ASSERT_EQ(monitor.data.size(), 1u);
  EXPECT_EQ(monitor.data[0].port, 63);
}

}  // namespace
