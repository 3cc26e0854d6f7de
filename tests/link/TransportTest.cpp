#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/AppServices.h"
#include "foundation/clsOptions.h"
#include "link/LinkFrame.h"
#include "platform/Error.h"
#include "tools/vnasim/SimFileStore.h"
#include "tests/link/LinkFixture.h"
#include "tests/support/FakeServices.h"

namespace {

using Bytes = std::vector<uint8_t>;

using TransportTest = LinkFixture;

struct SizeCase {
  uint16_t first, second;
  int32_t transmit, receive;
};

TEST_F(TransportTest, HandshakeTakesTheReplySizesUnsignedAndKeepsWhatFollowsTheReply) {
  const SizeCase cases[] = {{1024, 512, 512, 1024}, {0, 0, 16, 128}, {0x8000, 0xFFFF, 16384, 16384}};
  // A frame the instrument sends right behind its reply, in the same write.
  const Bytes behind = SimPattern(100, 7);
  std::vector<Bytes> early;
  auto dataSub = transport->DataPacket.Subscribe(
      [&](int32_t port, int32_t, int32_t, int32_t, const Bytes& data, int32_t) {
        if (port == 77) early.push_back(data);
      });
  instrument.Options.BehindConnectReply = LinkFrame::BuildFrame(FrameKind::Data, 77, 1, 0, 9, behind);

  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + "/" + std::to_string(c.second));
    early.clear();
    instrument.Options.ReplyFirst = c.first;
    instrument.Options.ReplySecond = c.second;
    const size_t timeFrames = instrument.TimeFrames.size();
    ASSERT_TRUE(ConnectLink());
    EXPECT_EQ(transport->TransmitPacketSize(), c.transmit);
    EXPECT_EQ(transport->ReceivePacketSize(), c.receive);
    EXPECT_EQ(transport->PingInterval(), 250);
    ASSERT_TRUE(Pump([&] { return early.size() == 1 && instrument.TimeFrames.size() == timeFrames + 1; }));
    EXPECT_EQ(early[0], behind);

    // Traffic both ways in frames within the negotiated sizes.
    auto socket = transport->CreateSocket(77, 3);
    std::string gotText;
    auto textSub = socket->AsciiPacket.Subscribe([&](int32_t, const std::string& t) { gotText = t; });
    ASSERT_TRUE(Pump([&] { return socket->Connected(); }));
    std::string sentText;
    instrument.OnAscii = [&](int32_t, const std::string& t) { sentText = t; };
    Bytes sentData;
    instrument.OnData = [&](int32_t, const Bytes& d) { sentData = d; };
    const size_t before = instrument.HostFrames.size();
    const std::string text(100, 'q');
    const Bytes data = SimPattern(100, 8);
    socket->SendAscii(text);
    socket->SendData(data, 100);
    instrument.SendAscii(77, std::string(300, 'r'));
    ASSERT_TRUE(Pump([&] { return sentData.size() == 100 && gotText.size() == 300; }));
    EXPECT_EQ(sentText, text);
    EXPECT_EQ(sentData, data);
    EXPECT_EQ(gotText, std::string(300, 'r'));
    for (size_t i = before; i < instrument.HostFrames.size(); ++i)
      EXPECT_LE(instrument.HostFrames[i].Length, c.transmit);

    transport->Disconnect();
    ASSERT_TRUE(Pump([&] { return !instrument.LinkUp(); }));
  }
}

TEST_F(TransportTest, ConnectFailsCleanlyOnAMissingPortAndIsIdempotentOnceUp) {
  std::vector<std::string> order;
  auto a = transport->PortError.Subscribe(
      [&](int32_t, const std::string& source, const std::string&) { order.push_back("PortError " + source); });
  auto b = transport->TransportDisconnect.Subscribe([&] { order.push_back("TransportDisconnect"); });
  transport->SetDevicePath("/nonexistent/ttyVNA0");
  EXPECT_FALSE(transport->Connect());
  EXPECT_EQ(order, (std::vector<std::string>{"PortError CommOpen (Connect)", "TransportDisconnect"}));
  EXPECT_EQ(transport->State(), clsTransport::LinkState::Idle);
  EXPECT_EQ(DebugLinesWith(">>> Com error in CommOpen (Connect): "), 1);

  transport->SetDevicePath(sim.PortPath());
  ASSERT_TRUE(transport->Connect());
  EXPECT_EQ(transport->State(), clsTransport::LinkState::Connecting);
  EXPECT_TRUE(transport->Connect());  // connecting: nothing more is sent
  ASSERT_TRUE(Pump([&] { return transport->Connected(); }));
  EXPECT_EQ(instrument.LinkConnects, 1);
  EXPECT_EQ(connects, 1);
  EXPECT_TRUE(transport->Connect());
  EXPECT_EQ(connects, 2);

  // The time frame carries the computer's UTC clock and the ping counter.
  ASSERT_TRUE(Pump([&] { return !instrument.TimeFrames.empty(); }));
  const Bytes& t = instrument.TimeFrames[0].second;
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(instrument.TimeFrames[0].first, 0);
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  EXPECT_EQ(t[0], utc.tm_year % 100);
  EXPECT_EQ(t[1], utc.tm_mon + 1);
  const int sent = t[3] * 3600 + t[4] * 60 + t[5], clock = utc.tm_hour * 3600 + utc.tm_min * 60 + utc.tm_sec;
  EXPECT_LE((clock - sent + 86400) % 86400, 5);
  EXPECT_LT((t[6] << 8) | t[7], 1000);
}

TEST_F(TransportTest, DisconnectFromEitherSide) {
  EXPECT_TRUE(transport->Disconnect());  // idle
  EXPECT_EQ(disconnects, 1);

  ASSERT_TRUE(ConnectLink());
  EXPECT_TRUE(transport->Disconnect());
  EXPECT_EQ(disconnects, 2);
  EXPECT_FALSE(transport->ComIO().PortOpen());
  EXPECT_EQ(transport->PingInterval(), 0);
  ASSERT_TRUE(Pump([&] { return instrument.LinkDisconnects == 1; }));
  EXPECT_EQ(instrument.HostFrames.back().Sequence, 3);

  ASSERT_TRUE(ConnectLink());
  auto socket = transport->CreateSocket(5, 3);
  std::vector<int32_t> modes;
  auto sub = socket->Connect.Subscribe([&](int32_t m) { modes.push_back(m); });
  ASSERT_TRUE(Pump([&] { return socket->Connected(); }));
  instrument.SendDisconnect(0);
  ASSERT_TRUE(Pump([&] { return transport->State() == clsTransport::LinkState::Idle; }));
  EXPECT_EQ(disconnects, 3);
  EXPECT_EQ(modes, (std::vector<int32_t>{3, 0}));
  EXPECT_TRUE(portErrors.empty());
}

struct PingCase {
  const char* name;
  bool answer;
  uint8_t kind;
  int failedMin, failedMax, receivedMin;
};

TEST_F(TransportTest, PingsEveryQuarterSecondAndReportsSilence) {
  // Over 2 s: 8 keep-alive pings when answered; unanswered ones fail every 500 ms; any frame
  // (even one the program ignores) counts as an answer.
  const PingCase cases[] = {{"answered", true, FrameKind::Ping, 0, 0, 6},
                            {"answered by a time frame", true, FrameKind::Time, 0, 0, 0},
                            {"answered by a connect request", true, FrameKind::Connect, 0, 0, 0},
                            {"silent", false, FrameKind::Ping, 3, 4, 0}};
  for (const PingCase& c : cases) {
    SCOPED_TRACE(c.name);
    instrument.Options.AnswerPings = c.answer;
    instrument.Options.PingAnswerKind = c.kind;
    ASSERT_TRUE(ConnectLink());
    int failed = 0, received = 0;
    auto f = transport->PingFailed.Subscribe([&] { ++failed; });
    auto r = transport->PingReceived.Subscribe([&](int32_t) { ++received; });
    const size_t first = instrument.Pings.size();
    RunFake(2000);
    const size_t pings = instrument.Pings.size() - first;
    EXPECT_GE(failed, c.failedMin);
    EXPECT_LE(failed, c.failedMax);
    EXPECT_GE(received, c.receivedMin);
    if (c.answer) {
      EXPECT_GE(pings, 7u);
      EXPECT_LE(pings, 8u);
      for (size_t i = first + 1; i < instrument.Pings.size(); ++i) {
        const uint32_t gap = instrument.Pings[i].atMs - instrument.Pings[i - 1].atMs;
        EXPECT_GE(gap, 230u);
        EXPECT_LE(gap, 270u);
        EXPECT_EQ((instrument.Pings[i - 1].sequence + 1) % 4096, instrument.Pings[i].sequence);
      }
    } else {
      // Every other tick reports the failure instead of pinging.
      EXPECT_GE(pings, 3u);
      EXPECT_LE(pings, 4u);
    }
    EXPECT_TRUE(transport->Connected());
    transport->Disconnect();
  }
}

TEST_F(TransportTest, TimerSettings) {
  struct Speed {
    int32_t speed, minInterval, expected;
  };
  for (const Speed& s : {Speed{14, 1, 20}, Speed{15, 1, 2}, Speed{15, 5, 5}, Speed{1, 5, 20}}) {
    transport->SetMinTimerInterval(s.minInterval);
    transport->SetTransmitSpeed(s.speed);
    EXPECT_EQ(transport->ServiceTimerInterval(), s.expected) << s.speed << " " << s.minInterval;
  }
  transport->SetPingInterval(-1);
  EXPECT_FALSE(transport->PingTimerEnabled());
  EXPECT_EQ(transport->PingInterval(), -1);
  transport->SetPingInterval(1000);
  EXPECT_TRUE(transport->PingTimerEnabled());
  EXPECT_EQ(transport->PingInterval(), 1000);
}

TEST_F(TransportTest, PingTestIsCutToThePacketSizeAndCountsItsEchoes) {
  ASSERT_TRUE(ConnectLink());
  int32_t size = 100000;
  transport->PingTest(size, 3);
  EXPECT_EQ(size, 16384);
  EXPECT_EQ(DebugLinesWith("Ping test: 3 Pings with 16384 bytes"), 1);
  EXPECT_EQ(transport->PingTestCount(), 3);
  ASSERT_TRUE(Pump([&] { return transport->PingTestCount() == 0; }));
  EXPECT_EQ(DebugLinesWith("bytes; 0 remaining"), 1);
  int32_t zero = 0;
  EXPECT_THROW(transport->PingTest(zero, 1), Error);
}

// The communication monitor's log, as the monitor window would show it.
struct RecordingServices : FakeServices {
  struct Recorder : IComMonitor {
    void AddSend(const std::string& text) override { sent.push_back(text); }
    void AddReceive(const std::string& text) override { received.push_back(text); }
    void Unload() override { UnloadEvent(); }
    std::vector<std::string> sent, received;
  };
  std::shared_ptr<IComMonitor> CreateComMonitor() override { return recorder; }
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(TransportTest, TwoFailedWritesOfOneFrameThenAPortFailure) {
  RecordingServices services;
  AppOptions->SetComMonitorOn(true);
  ASSERT_TRUE(ConnectLink());
  auto socket = transport->CreateSocket(9, 3);
  ASSERT_TRUE(Pump([&] { return socket->Connected(); }));
  transport->ComIO().SetWriteTimeout(20);
  // The instrument stops reading: the terminal's buffer fills and a frame is cut short.
  sim.Stall(1000000);
  const Bytes big = SimPattern(16384, 3);
  for (int i = 0; i < 40; ++i) socket->SendData(big, 16384);
  ASSERT_TRUE(Pump([&] { return !portErrors.empty(); }, 20000));
  // One line for each failed write and one for the port failure that ends the link.
  EXPECT_EQ(DebugLinesWith(">>> Com error in CommWrite (WriteFile): "), 3);
  ASSERT_EQ(services.recorder->sent.size(), 2u);
  EXPECT_EQ(services.recorder->sent[0].rfind(">>> Com error in CommWrite (WriteFile): ", 0), 0u);
  EXPECT_EQ(services.recorder->sent[0].substr(services.recorder->sent[0].size() - 2), "\r\n");
  EXPECT_EQ(portErrors[0].source, "CommWrite (WriteFile)");
  EXPECT_EQ(portErrors[0].number, ETIMEDOUT);
  EXPECT_EQ(transport->State(), clsTransport::LinkState::Idle);
  EXPECT_EQ(transport->QueuedFrames(), 0);
  EXPECT_FALSE(socket->Connected());
  AppOptions->SetComMonitorOn(false);
}

// An instrument may pause in the middle of a frame (a sweep point taking its time) for less
// than the command layer waits for its reply: the frame must survive the pause.
TEST_F(TransportTest, AFrameHeldUpByAPauseOfTheInstrumentIsDelivered) {
  ASSERT_TRUE(ConnectLink());
  std::vector<Bytes> got;
  auto dataSub = transport->DataPacket.Subscribe([&](int32_t port, int32_t, int32_t, int32_t, const Bytes& data,
                                                     int32_t) {
    if (port == 77) got.push_back(data);
  });
  const Bytes payload = SimPattern(1000, 5);
  const Bytes frame = LinkFrame::BuildFrame(FrameKind::Data, 77, 1, 0, 9, payload);
  sim.SendBytes(std::span(frame).first(400));
  ASSERT_TRUE(Pump([&] {
    return transport->Receiver().State() == FrameReceiver::Payload && transport->Receiver().Count() == 400;
  }));
  // Eight seconds without a byte; the rest is queued while the instrument still pauses, so it
  // goes out before anything the instrument answers afterwards.
  sim.Stall(8500);
  RunFake(8000);
  EXPECT_TRUE(got.empty());
  sim.SendBytes(std::span(frame).subspan(400));
  ASSERT_TRUE(Pump([&] { return !got.empty(); }));
  EXPECT_EQ(got[0], payload);
  EXPECT_EQ(DebugLinesWith("Resync"), 0);
}

// A header whose Length was corrupted would hold every later frame: the frames behind it show
// it up after a short wait; with nothing behind it, it is given up at the reply time-out.
TEST_F(TransportTest, AFrameWithACorruptLengthIsGivenUp) {
  ASSERT_TRUE(ConnectLink());
  std::vector<Bytes> got;
  auto dataSub = transport->DataPacket.Subscribe([&](int32_t port, int32_t, int32_t, int32_t, const Bytes& data,
                                                     int32_t) {
    if (port == 77) got.push_back(data);
  });
  LinkHeader h = LinkFrame::MakeHeader(FrameKind::Data, 77, 1, 0, 1, SimPattern(100, 1));
  h.Length = 9000;  // the real payload is 100 bytes
  const Bytes lost = LinkFrame::BuildFrame(h, SimPattern(100, 1));
  const Bytes good = SimPattern(200, 2);
  sim.SendBytes(lost);
  sim.SendFrame(FrameKind::Data, 77, 1, 0, 2, good);
  sim.SendFrame(FrameKind::Data, 77, 1, 0, 3, good);
  ASSERT_TRUE(Pump([&] { return transport->Receiver().Count() == static_cast<int32_t>(lost.size()) + 2 * 216; }));
  RunFake(1900);
  EXPECT_TRUE(got.empty());
  RunFake(200);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], good);
  EXPECT_EQ(DebugLinesWith("Resync: frame incomplete"), 1);

  // Nothing behind the false header: the wait ends at the reply time-out, not before.
  got.clear();
  sim.SendBytes(lost);
  ASSERT_TRUE(Pump([&] { return transport->Receiver().Count() == static_cast<int32_t>(lost.size()); }));
  sim.Stall(static_cast<int32_t>(clsTransport::FrameRestTimeoutMs) + 500);
  RunFake(clsTransport::FrameRestTimeoutMs - 200);
  EXPECT_EQ(DebugLinesWith("Resync: frame incomplete"), 1);
  RunFake(300);
  EXPECT_EQ(DebugLinesWith("Resync: frame incomplete"), 2);
  EXPECT_LT(transport->Receiver().Count(), static_cast<int32_t>(lost.size()));
  EXPECT_TRUE(transport->Connected());
}

// A connect starts from an empty receiver, raises DTR, and a link reset brings back the slow tick.
TEST_F(TransportTest, EveryConnectStartsAfreshAndEveryResetSlowsTheTickAgain) {
  std::vector<std::pair<clsComIO::OutputLine, bool>> lines;
  transport->ComIO().SetOutputLine = [&](clsComIO::OutputLine l, bool on) {
    lines.emplace_back(l, on);
    return 0;
  };
  ASSERT_TRUE(ConnectLink());
  EXPECT_EQ(lines, (std::vector<std::pair<clsComIO::OutputLine, bool>>{{clsComIO::OutputLine::Dtr, true}}));
  transport->SetTransmitSpeed(clsTransport::TransmitSpeedHigh);
  EXPECT_EQ(transport->ServiceTimerInterval(), 2);

  // Half a frame, then the link goes down: what is held belongs to the old connection.
  const Bytes payload = SimPattern(1000, 6);
  const Bytes frame = LinkFrame::BuildFrame(FrameKind::Data, 77, 1, 0, 4, payload);
  sim.SendBytes(std::span(frame).first(300));
  ASSERT_TRUE(Pump([&] { return transport->Receiver().Count() == 300; }));
  transport->Disconnect();
  ASSERT_TRUE(Pump([&] { return !instrument.LinkUp(); }));
  EXPECT_EQ(transport->TransmitSpeed(), clsTransport::TransmitSpeedLow);
  EXPECT_EQ(transport->ServiceTimerInterval(), clsTransport::ServiceIntervalMs);

  ASSERT_TRUE(transport->Connect());
  EXPECT_EQ(transport->Receiver().Count(), 0);
  EXPECT_EQ(transport->Receiver().State(), FrameReceiver::Hunt);
  ASSERT_TRUE(Pump([&] { return transport->Connected(); }));
  std::vector<Bytes> got;
  auto dataSub = transport->DataPacket.Subscribe([&](int32_t port, int32_t, int32_t, int32_t, const Bytes& data,
                                                     int32_t) {
    if (port == 77) got.push_back(data);
  });
  sim.SendBytes(frame);
  ASSERT_TRUE(Pump([&] { return !got.empty(); }));
  EXPECT_EQ(got[0], payload);
  EXPECT_EQ(DebugLinesWith(">>> Data lost"), 0);
}

// A frame longer than the receive size agreed in the handshake is not taken; the next one is.
TEST_F(TransportTest, AFrameBeyondTheReceiveSizeIsDropped) {
  instrument.Options.ReplyFirst = 1024;
  ASSERT_TRUE(ConnectLink());
  ASSERT_EQ(transport->ReceivePacketSize(), 1024);
  std::vector<Bytes> got;
  auto dataSub = transport->DataPacket.Subscribe([&](int32_t port, int32_t, int32_t, int32_t, const Bytes& data,
                                                     int32_t) {
    if (port == 77) got.push_back(data);
  });
  // Bytes that hold no frame mark, so that no false start hides in the long frame's payload.
  const Bytes longPayload(1025, 0x11), fits(1024, 0x22);
  sim.SendFrame(FrameKind::Data, 77, 1, 0, 1, longPayload);
  sim.SendFrame(FrameKind::Data, 77, 1, 0, 2, fits);
  ASSERT_TRUE(Pump([&] { return !got.empty(); }));
  RunFake(100);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], fits);
  EXPECT_EQ(DebugLinesWith("Invalid length: 1025"), 1);
}

TEST_F(TransportTest, AVanishedPortEndsTheLinkWithAPortError) {
  ASSERT_TRUE(ConnectLink());
  sim.Vanish();
  ASSERT_TRUE(Pump([&] { return transport->State() == clsTransport::LinkState::Idle; }));
  ASSERT_EQ(portErrors.size(), 1u);
  EXPECT_EQ(portErrors[0].number, EIO);
  EXPECT_EQ(disconnects, 1);
  EXPECT_FALSE(transport->ComIO().PortOpen());
  EXPECT_EQ(DebugLinesWith(">>> Com error in "), 1);
  // Nothing runs on a dead link.
  RunFake(1000);
  EXPECT_EQ(portErrors.size(), 1u);
}

}  // namespace
