#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/clsSocket.h"
#include "link/clsTransport.h"
#include "platform/EventLoop.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/ScopedOptions.h"
#include "tools/vnasim/SimInstrument.h"
#include "tools/vnasim/VnaSimulator.h"

// A transport on the fake-clock loop, wired to the simulated instrument over a pseudo-terminal,
// with the debug log collected.
class LinkFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Open(2)) << sim.LastError();
    transport = std::make_shared<clsTransport>(loop);
    transport->SetDevicePath(sim.PortPath());
    subs.push_back(transport->TransportConnect.Subscribe([this] { ++connects; }));
    subs.push_back(transport->TransportDisconnect.Subscribe([this] { ++disconnects; }));
    portErrorSub = transport->PortError.Subscribe([this](int32_t n, const std::string& source, const std::string&) {
      portErrors.push_back({n, source});
    });
  }
  void TearDown() override {
    transport.reset();
    sim.Close();
  }

  // Pumps the loop until done holds: the fake clock moves on only once the terminal has carried
  // what was written, so its delivery time never shows up as lost fake time.
  bool Pump(const std::function<bool()>& done, int32_t realMs = 5000) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(realMs);
    for (;;) {
      // Everything the host wrote has reached the instrument, and its answers are on their way.
      // (Bytes a port purge threw away never arrive: after a short wait they are written off.)
      const uint64_t written = transport->ComIO().BytesWritten() - lostToSim;
      const auto settle = Clock::now() + std::chrono::milliseconds(20);
      while (sim.IsOpen() && !sim.IsStalled() && sim.BytesReceived() < written && Clock::now() < settle)
        std::this_thread::sleep_for(std::chrono::microseconds(20));
      if (sim.IsOpen() && !sim.IsStalled() && sim.BytesReceived() < written) lostToSim += written - sim.BytesReceived();
      sim.WaitQuiet(100);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      loop.DoEvents();
      if (done()) return true;
      if (Clock::now() >= deadline) return false;
    }
  }
  bool ConnectLink() {
    if (!transport->Connect()) return false;
    return Pump([&] { return transport->Connected(); });
  }
  // Runs the loop for ms of fake time, letting the pty carry what is written meanwhile.
  void RunFake(int64_t ms) {
    const int64_t until = loop.NowMs() + ms;
    Pump([&] { return loop.NowMs() >= until; }, 20000);
  }
  int32_t DebugLinesWith(const std::string& text) const {
    return static_cast<int32_t>(std::count_if(hooks.debugLines.begin(), hooks.debugLines.end(),
                                              [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }

  struct PortErrorSeen {
    int32_t number;
    std::string source;
  };

  PlainEventLoop loop;
  ScopedEventLoop scope{loop};
  FakeHooks hooks;
  ScopedOptions options{true};
  VnaSimulator sim{loop};
  SimInstrument instrument{sim, loop};
  std::shared_ptr<clsTransport> transport;
  uint64_t lostToSim = 0;
  int connects = 0;
  int disconnects = 0;
  std::vector<PortErrorSeen> portErrors;
  std::vector<Event<>::Subscription> subs;
  Event<int32_t, const std::string&, const std::string&>::Subscription portErrorSub;
};
