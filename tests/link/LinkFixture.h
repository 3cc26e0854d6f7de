#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/clsSocket.h"
#include "link/clsTransport.h"
#include "platform/EventLoop.h"
#include "tests/link/LinkPump.h"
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

  // Pumps the loop until done holds, in step with the terminal.
  bool Pump(const std::function<bool()>& done, int32_t realMs = 5000) {
    return PumpLink(loop, sim, transport->ComIO(), lostToSim, done, realMs);
  }
  bool ConnectLink() {
    if (!transport->Connect()) return false;
    return Pump([&] { return transport->Connected(); });
  }
  // Runs the loop for ms of fake time, letting the pty carry what is written meanwhile. The real
  // time bound only stops a hang: a loaded machine must not cut the fake time short unseen.
  void RunFake(int64_t ms) {
    const int64_t until = loop.NowMs() + ms;
    EXPECT_TRUE(Pump([&] { return loop.NowMs() >= until; }, 120000)) << "fake time stopped at " << loop.NowMs();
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
  LinkPumpState lostToSim;
  int connects = 0;
  int disconnects = 0;
  std::vector<PortErrorSeen> portErrors;
  std::vector<Event<>::Subscription> subs;
  Event<int32_t, const std::string&, const std::string&>::Subscription portErrorSub;
};
