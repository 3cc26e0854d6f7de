/*
 * Tests the in-process serial simulator from the host's side. A Host opens the simulator's
 * terminal with the program's port class and feeds every byte it reads into a frame receiver that
 * collects the decoded frames. Before each test, the Sim fixture installs its event loop as
 * current and opens the simulator on it. Pump runs that loop until the host has drained its port
 * and a condition holds. Tests hook OnFrame to answer frames, set faults, stalls or a vanished
 * port, or attach the instrument and file store; the last test runs the simulator as its own
 * program.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "link/FrameReceiver.h"
#include "link/LinkFrame.h"
#include "link/clsComIO.h"
#include "platform/EventLoop.h"
#include "tools/vnasim/SimFileStore.h"
#include "tools/vnasim/SimInstrument.h"
#include "tools/vnasim/VnaSimulator.h"
#include "tests/support/ChildProcess.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Got {
  LinkHeader header;
  Bytes payload;
};

// The host's side: a port on the simulator's terminal and a receiver for what comes back.
class Host {
 public:
  explicit Host(const std::string& path) {
    io.SetDevicePath(path);
    // An open that works returns 0, which the fixture checks. The subscription lives in m_sub as
    // long as the host does.
    opened = io.CommOpen(1, io.PortSettings());
    m_sub = rx.FrameReceived.Subscribe([this](const LinkHeader& h, const Bytes& p) { frames.push_back({h, p}); });
  }
  // Reads what is queued into the receiver; false when the port failed.
  bool Drain() {
    Bytes data;
    int32_t n;
    while ((n = io.CommReadB(data, 0)) > 0) {
      bytesRead += static_cast<uint64_t>(n);
      rx.Receive(data.data(), n);
    }
    return n == 0;
  }
  int32_t Write(const Bytes& b) { return io.CommWriteB(b); }

  clsComIO io;
  FrameReceiver rx;
  std::vector<Got> frames;
  int32_t opened = -1;
  uint64_t bytesRead = 0;

 private:
  Event<const LinkHeader&, const Bytes&>::Subscription m_sub;
};

class Sim : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Open()) << sim.LastError();
    host = std::make_unique<Host>(sim.PortPath());
    ASSERT_EQ(host->opened, 0);
  }
  // Drain runs first in each round, so frames that have arrived are collected before done() looks
  // at them; a failed port makes every round false.
  bool Pump(const std::function<bool()>& done) {
    return PumpUntil(loop, [&] { return host->Drain() && done(); });
  }

  // Declaration order matters: the loop is built before the scope that installs it and the
  // simulator that uses it, and is destroyed after them.
  PlainEventLoop loop;
  ScopedEventLoop scope{loop};
  VnaSimulator sim{loop};
  std::unique_ptr<Host> host;
};

Bytes Frame(uint8_t kind, int16_t port, int16_t seq, const Bytes& payload = {}) {
  return LinkFrame::BuildFrame(kind, port, 1, 0, seq, payload);
}

TEST_F(Sim, ParsesHostFramesAndAnswersThroughTheHook) {
  std::vector<Got> seen;
  sim.OnFrame = [&](VnaSimulator& s, const LinkHeader& h, const Bytes& payload) {
    seen.push_back({h, payload});
    Bytes answer(payload.rbegin(), payload.rend());
    s.SendFrame(FrameKind::Data, h.Port, 1, 0, static_cast<int16_t>(h.Sequence + 100), answer);
  };
  // Two frames in one write, garbage between them.
  Bytes out = Frame(FrameKind::Data, 400, 1, {1, 2, 3});
  // Two bytes outside any frame: the simulator must skip them to find the second frame, and it
  // logs them as a flush of 2 bytes.
  out.insert(out.end(), {0x00, 0x13});
  Bytes second = Frame(FrameKind::Ascii, 7, 2, {'h', 'i'});
  out.insert(out.end(), second.begin(), second.end());
  std::vector<std::string> simLog;
  sim.LogSink = [&](const std::string& line) { simLog.push_back(line); };
  ASSERT_EQ(host->Write(out), static_cast<int32_t>(out.size()));

  ASSERT_TRUE(Pump([&] { return host->frames.size() == 2; }));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].header.Port, 400);
  EXPECT_EQ(seen[0].payload, (Bytes{1, 2, 3}));
  EXPECT_EQ(seen[1].header.Kind, FrameKind::Ascii);
  EXPECT_EQ(seen[1].payload, (Bytes{'h', 'i'}));
  EXPECT_EQ(host->frames[0].header.Sequence, 101);
  EXPECT_EQ(host->frames[0].payload, (Bytes{3, 2, 1}));
  EXPECT_EQ(host->frames[1].header.Port, 7);
  EXPECT_EQ(host->frames[1].payload, (Bytes{'i', 'h'}));
  ASSERT_FALSE(simLog.empty());
  EXPECT_NE(simLog[0].find("Flush 2 bytes"), std::string::npos);
  EXPECT_EQ(sim.FramesReceived(), 2u);
}

TEST_F(Sim, FaultsAreSeededAndOnlyIntactFramesGetThrough) {
  // 300 frames whose payloads are unique and hold no zero byte (so a shortened frame never
  // passes its sum by chance).
  std::set<Bytes> sent;
  auto sendAll = [&](VnaSimulator& s) {
    for (int i = 0; i < 300; ++i) {
      Bytes payload(60);
      // Every byte is 1 to 250 and never zero. Bytes 0 and 1 then make each payload unique; for
      // example, i = 260 gives 11 and 2.
      for (size_t k = 0; k < payload.size(); ++k) payload[k] = static_cast<uint8_t>(1 + (i * 7 + k) % 250);
      payload[0] = static_cast<uint8_t>(1 + i % 250);
      payload[1] = static_cast<uint8_t>(1 + i / 250);
      sent.insert(payload);
      s.SendFrame(FrameKind::Data, 400, 1, 0, static_cast<int16_t>(i), payload);
    }
  };
  FaultSettings faults{42, 0.0005, 0.0005, 0.0005};
  sim.SetFaults(faults);
  sendAll(sim);
  // Waits until the simulator has nothing queued and the host has read every byte the simulator
  // put on the wire, so every frame that survived has been received.
  ASSERT_TRUE(Pump([&] { return sim.PendingOutput() == 0 && host->bytesRead == sim.BytesSent(); }));

  EXPECT_GT(sim.DroppedBytes() + sim.FlippedBytes() + sim.DuplicatedBytes(), 0u);
  EXPECT_LT(host->frames.size(), 300u);
  EXPECT_GT(host->frames.size(), 200u);
  for (const Got& g : host->frames) EXPECT_TRUE(sent.count(g.payload)) << "a corrupted frame got through";

  // The same seed gives the same faults.
  VnaSimulator again(loop), other(loop);
  // These two simulators have no host attached, so their output only queues, and their counters
  // can be compared without reading anything.
  again.SetFaults(faults);
  other.SetFaults(faults);
  sendAll(again);
  sendAll(other);
  EXPECT_EQ(again.DroppedBytes(), sim.DroppedBytes());
  EXPECT_EQ(again.FlippedBytes(), sim.FlippedBytes());
  EXPECT_EQ(again.PendingOutput(), other.PendingOutput());
  // Each 60-byte payload goes out as a 76-byte frame, so queued bytes plus dropped minus
  // duplicated must equal 300·76 = 22800.
  EXPECT_EQ(again.PendingOutput() + again.DroppedBytes() - again.DuplicatedBytes(), 300u * 76u);
}

TEST_F(Sim, AStallHoldsTheHostsWritesUntilItEnds) {
  host->io.SetWriteTimeout(20);
  // The simulator reads nothing for 200 ms, so a 512 KiB write cannot fit, and the 20 ms write
  // timeout returns a partial count.
  sim.Stall(200);
  const Bytes big(512 * 1024, 0x11);
  int32_t written = host->Write(big);
  EXPECT_GT(written, 0);
  EXPECT_LT(written, static_cast<int32_t>(big.size()));
  // At 100 ms the stall is still on, so nothing has arrived; afterwards exactly the written part
  // must arrive.
  loop.RunFor(100);
  EXPECT_EQ(sim.BytesReceived(), 0u);
  ASSERT_TRUE(PumpUntil(loop, [&] { return sim.BytesReceived() == static_cast<uint64_t>(written); }));
}

TEST_F(Sim, AVanishedPortFailsTheHostsReads) {
  sim.Vanish();
  EXPECT_FALSE(sim.IsOpen());
  EXPECT_FALSE(host->Drain());
  std::string source, message;
  EXPECT_EQ(host->io.CommGetError2(source, message), EIO);
  EXPECT_EQ(source, "CommRead (ClearCommError)");
}

TEST_F(Sim, TheHostMayCloseAndOpenThePortAgain) {
  sim.OnFrame = [](VnaSimulator& s, const LinkHeader& h, const Bytes& p) { s.SendFrame(h, p); };
  host.reset();
  host = std::make_unique<Host>(sim.PortPath());
  ASSERT_EQ(host->opened, 0);
  host->Write(Frame(FrameKind::Ping, 0, 5));
  ASSERT_TRUE(Pump([&] { return host->frames.size() == 1; }));
  EXPECT_EQ(host->frames[0].header.Sequence, 5);
}

TEST_F(Sim, TheInstrumentAnswersHandshakesPingsAndFileCommands) {
  SimInstrument instrument(sim, loop);
  instrument.Options.ReplyFirst = 1024;
  instrument.Options.ReplySecond = 512;
  instrument.Options.ChannelMode = 1;
  SimFileStore store(instrument, 300);
  store.Put("A.BIN", Bytes{1, 2, 3});

  // The host asks for 16384 bytes each way, but the reply carries the sizes set in Options, 1024
  // and 512, and the instrument takes 1024 as its link transmit size.
  host->Write(LinkFrame::BuildFrame(FrameKind::Connect, 0, 1, 0, 3, LinkFrame::ConnectPayload(16384, 16384)));
  host->Write(LinkFrame::BuildFrame(FrameKind::Ping, 0, 0, 0, 41, {}));
  // The time frame draws no reply, which is why five writes yield four frames; the instrument
  // keeps the frame in TimeFrames instead.
  host->Write(LinkFrame::BuildFrame(FrameKind::Time, 0, 0, 0, 41, LinkFrame::TimePayload(2024, 3, 15, 1, 2, 3, 456)));
  host->Write(LinkFrame::BuildFrame(FrameKind::Connect, 300, 1, 0, 3, LinkFrame::ConnectPayload(16384, 16384)));
  const std::string command = "FREAD 10\r\n";
  host->Write(LinkFrame::BuildFrame(FrameKind::Ascii, 300, 1, 0, 0,
                                    Bytes(command.begin(), command.end())));
  ASSERT_TRUE(Pump([&] { return host->frames.size() == 4; }));
  EXPECT_EQ(host->frames[0].header.Kind, FrameKind::ConnectReply);
  EXPECT_EQ(host->frames[0].payload, LinkFrame::ConnectPayload(1024, 512));
  EXPECT_EQ(instrument.LinkTxSize(), 1024);
  EXPECT_EQ(host->frames[1].header.Kind, FrameKind::Ping);
  EXPECT_EQ(host->frames[1].header.Sequence, 41);
  EXPECT_EQ(host->frames[2].header.Port, 300);
  EXPECT_EQ(host->frames[2].header.Sequence, 1) << "the mode granted";
  ASSERT_EQ(instrument.TimeFrames.size(), 1u);
  // The year is stored as 24, and 456 as the two bytes 0x01, 0xC8 (1·256 + 200).
  EXPECT_EQ(instrument.TimeFrames[0].second, (Bytes{24, 3, 15, 1, 2, 3, 0x01, 0xC8}));
  // No file is open: the read fails in the instrument's words.
  EXPECT_EQ(std::string(host->frames[3].payload.begin(), host->frames[3].payload.end()),
            "FREAD\r\nERROR 4 NO FILE OPEN\r\nOK");
  EXPECT_EQ(store.Commands, (std::vector<std::string>{"FREAD 10"}));
}

TEST(SimFileStoreReply, AnswersEachCommandAsTheInstrumentDoes) {
  SimFileStore store;
  store.Capacity = 100;
  store.Put("a.bin", Bytes{0x0A, 0xFF});
  // The cases run in order against one store, so each depends on the ones before. A.BIN, opened
  // for reading, gives its two bytes over two reads, and the third read at the end gives no data.
  // The second field is a byte sum: 0A has 000A, and FWRITE 0102 fails with 0004 but writes 2
  // bytes with 0003, since 1 + 2 = 3.
  const std::pair<const char*, const char*> cases[] = {
      {"FATT 5", "FATT\r\n5 VNAFS\r\nOK"},
      {"FFREESPACE", "FFREESPACE\r\n62\r\nOK"},
      {"FDIR", "FDIR\r\nA.BIN 2 586F 63D5 20\r\nOK"},
      {"FOPEN B.BIN 1", "FOPEN\r\nERROR 2 FILE NOT FOUND\r\nOK"},
      {"FOPEN A.BIN 6", "FOPEN\r\nERROR 3 FILE EXISTS\r\nOK"},
      {"FOPEN A.BIN 1", "FOPEN\r\nOK"},
      {"FREAD 1", "FREAD\r\n0A 000A\r\nOK"},
      {"FREAD 8000", "FREAD\r\nFF 00FF\r\nOK"},
      {"FREAD 8000", "FREAD\r\n 0000\r\nOK"},
      {"FCLOSE", "FCLOSE\r\nOK"},
      {"FOPEN C.BIN A", "FOPEN\r\nOK"},
      {"FWRITE 0102 0004", "FWRITE\r\nERROR 5 CHECKSUM\r\nOK"},
      {"FWRITE 0102 0003", "FWRITE\r\n2\r\nOK"},
      {"FCLOSE", "FCLOSE\r\nOK"},
      {"FDEL A.BIN", "FDEL\r\nOK"},
      {"FDEL A.BIN", "FDEL\r\nERROR 2 FILE NOT FOUND\r\nOK"},
      {"FFORMAT 11", "FFORMAT\r\nERROR 1 SYNTAX\r\nOK"},
      {"FNOPE", "FNOPE\r\nERROR 1 UNKNOWN COMMAND\r\nOK"},
  };
  for (const auto& [command, reply] : cases) EXPECT_EQ(store.Reply(command), reply) << command;
  EXPECT_EQ(store.Content("C.BIN"), (Bytes{1, 2}));
  // Date and time packing: (2024 − 1980)·512 + 3·32 + 15 = 0x586F and 12·2048 + 30·32 + 42/2 =
  // 0x63D5, the values the FDIR line shows.
  EXPECT_EQ(SimFileStore::FatDate(2024, 3, 15), 0x586F);
  EXPECT_EQ(SimFileStore::FatTime(12, 30, 42), 0x63D5);
}

TEST(VnaSimProgram, PrintsItsPortServesFramesAndStopsOnSigterm) {
  ChildProcess program({VNASIM_PATH, "--echo"});
  ASSERT_GT(program.pid, 0);
  std::string line = program.Read(true, 5000);
  ASSERT_NE(line.find('\n'), std::string::npos);
  std::string path = line.substr(0, line.find('\n'));
  EXPECT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;

  {
    // A real-clock loop, since this loop only waits on another process. The block closes the port
    // before the program is stopped.
    PlainEventLoop loop(PlainEventLoop::Clock::Real);
    Host host(path);
    ASSERT_EQ(host.opened, 0);
    host.Write(Frame(FrameKind::Ascii, 3, 9, {'o', 'k'}));
    ASSERT_TRUE(PumpUntil(loop, [&] { return host.Drain() && host.frames.size() == 1; }, 5000));
    EXPECT_EQ(host.frames[0].payload, (Bytes{'o', 'k'}));
  }
  EXPECT_EQ(program.Stop(5000), 0);
}

}  // namespace
