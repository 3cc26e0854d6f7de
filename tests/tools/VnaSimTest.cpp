#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "link/FrameReceiver.h"
#include "link/LinkFrame.h"
#include "link/clsComIO.h"
#include "platform/EventLoop.h"
#include "tools/vnasim/VnaSimulator.h"

extern char** environ;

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
  bool Pump(const std::function<bool()>& done) {
    return PumpUntil(loop, [&] { return host->Drain() && done(); });
  }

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
  ASSERT_TRUE(Pump([&] { return sim.PendingOutput() == 0 && host->bytesRead == sim.BytesSent(); }));

  EXPECT_GT(sim.DroppedBytes() + sim.FlippedBytes() + sim.DuplicatedBytes(), 0u);
  EXPECT_LT(host->frames.size(), 300u);
  EXPECT_GT(host->frames.size(), 200u);
  for (const Got& g : host->frames) EXPECT_TRUE(sent.count(g.payload)) << "a corrupted frame got through";

  // The same seed gives the same faults.
  VnaSimulator again(loop), other(loop);
  again.SetFaults(faults);
  other.SetFaults(faults);
  sendAll(again);
  sendAll(other);
  EXPECT_EQ(again.DroppedBytes(), sim.DroppedBytes());
  EXPECT_EQ(again.FlippedBytes(), sim.FlippedBytes());
  EXPECT_EQ(again.PendingOutput(), other.PendingOutput());
  EXPECT_EQ(again.PendingOutput() + again.DroppedBytes() - again.DuplicatedBytes(), 300u * 76u);
}

TEST_F(Sim, AStallHoldsTheHostsWritesUntilItEnds) {
  host->io.SetWriteTimeout(20);
  sim.Stall(200);
  const Bytes big(512 * 1024, 0x11);
  int32_t written = host->Write(big);
  EXPECT_GT(written, 0);
  EXPECT_LT(written, static_cast<int32_t>(big.size()));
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

TEST(VnaSimProgram, PrintsItsPortServesFramesAndStopsOnSigterm) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char program[] = VNASIM_PATH;
  char echo[] = "--echo";
  char* argv[] = {program, echo, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);

  std::string line;
  pollfd p{out[0], POLLIN, 0};
  while (line.find('\n') == std::string::npos && poll(&p, 1, 5000) > 0) {
    char buf[256];
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  ASSERT_NE(line.find('\n'), std::string::npos);
  std::string path = line.substr(0, line.find('\n'));
  EXPECT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;

  {
    PlainEventLoop loop(PlainEventLoop::Clock::Real);
    Host host(path);
    ASSERT_EQ(host.opened, 0);
    host.Write(Frame(FrameKind::Ascii, 3, 9, {'o', 'k'}));
    ASSERT_TRUE(PumpUntil(loop, [&] { return host.Drain() && host.frames.size() == 1; }, 5000));
    EXPECT_EQ(host.frames[0].payload, (Bytes{'o', 'k'}));
  }
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
