#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/clsVNAControl.h"
#include "control/modVNACom.h"
#include "instrument/clsVNACommand.h"
#include "link/clsTransport.h"
#include "platform/EventLoop.h"
#include "platform/PortEnumerator.h"
#include "tests/link/FakeSysfs.h"
#include "tests/link/LinkPump.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/ScopedOptions.h"
#include "tools/vnasim/SimCommandServer.h"
#include "tools/vnasim/SimFileStore.h"
#include "tools/vnasim/SimInstrument.h"
#include "tools/vnasim/VnaSimulator.h"

// The program's link stack as the start-up makes it, finding the simulated instrument through a
// fake sysfs tree whose device node leads to the simulator's pseudo-terminal, on the fake-clock
// loop. The simulator serves the command channel and the file store.
class LinkStackFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Open(2)) << sim.LastError();
    tree.AddUsbPort("ttyACM0", {"ffff", "0021", "0102", "SIM-0001", "Dovex", "Zarit"});
    tree.LinkNode("ttyACM0", sim.PortPath());
    commands.UseFileStore(store);
    InitVnaLink();
    transport = MainTransport;
    command = MainVNACommand;
    ASSERT_TRUE(transport && command && MainVNAControl);
    // These tests drive the command layer themselves; the control's loading stays out of them.
    if (!KeepControl) MainVNAControl->SetVNACommand(nullptr);
    subs.push_back(command->Connect.Subscribe([this](bool up) { connects.push_back(up); }));
    portErrorSub = command->PortError.Subscribe(
        [this](int32_t n, const std::string& source, const std::string&) { portErrors.push_back({n, source}); });
  }
  void TearDown() override {
    subs.clear();
    portErrorSub.Reset();
    command.reset();
    transport.reset();
    ReleaseVnaLink();
    sim.Close();
  }

  bool Pump(const std::function<bool()>& done, int32_t realMs = 10000) {
    return PumpLink(loop, sim, transport->ComIO(), lostToSim, done, realMs);
  }
  bool ConnectAndLoad() {
    if (!transport->Connect()) return false;
    return Pump([&] { return command->Connected() && !command->LoadingVNA(); });
  }
  // The simulator comes back on a new terminal, and the device node leads there.
  void Reappear() {
    ASSERT_TRUE(sim.Open(2)) << sim.LastError();
    std::filesystem::remove(tree.Dev() / "ttyACM0");
    tree.LinkNode("ttyACM0", sim.PortPath());
  }
  bool Logged(const std::string& text) const {
    for (const auto& l : hooks.debugLines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  struct PortErrorSeen {
    int32_t number;
    std::string source;
  };

  // Set by a derived fixture before SetUp: the control stays bound to the command layer.
  bool KeepControl = false;
  PlainEventLoop loop;
  ScopedEventLoop scope{loop};
  FakeHooks hooks;
  ScopedOptions options{true};
  FakeSysfs tree;
  ScopedDeviceRoots roots{tree.Roots()};
  VnaSimulator sim{loop};
  SimInstrument instrument{sim, loop};
  SimFileStore store{instrument, 300};
  SimCommandServer commands{instrument, loop};
  std::shared_ptr<clsTransport> transport;
  std::shared_ptr<clsVNACommand> command;
  LinkPumpState lostToSim;
  std::vector<bool> connects;
  std::vector<PortErrorSeen> portErrors;
  std::vector<Event<bool>::Subscription> subs;
  Event<int32_t, const std::string&, const std::string&>::Subscription portErrorSub;
};
