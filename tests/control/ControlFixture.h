#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "calibration/clsVNACalData.h"
#include "calibration/clsVNADetectorCalibration.h"
#include "control/clsVNAControl.h"
#include "measurement/PortCalDataSet.h"
#include "measurement/clsVNADataSet.h"
#include "tests/instrument/CommandFixture.h"

// The program-wide objects the control fills, emptied for a test and put back afterwards.
class ScopedControlGlobals {
 public:
  ScopedControlGlobals()
      : a(DetCalA), b(DetCalB), gen(GeneratorPowerCal), port(PortCalDataSet), fw100(FwAtLeast1_00),
        fw127(FwAtLeast1_00_127), power(PortCalHasPower) {
    DetCalA = DetCalB = nullptr;
    GeneratorPowerCal = nullptr;
    PortCalDataSet = nullptr;
    FwAtLeast1_00 = FwAtLeast1_00_127 = PortCalHasPower = false;
  }
  ~ScopedControlGlobals() {
    DetCalA = a;
    DetCalB = b;
    GeneratorPowerCal = gen;
    PortCalDataSet = port;
    FwAtLeast1_00 = fw100;
    FwAtLeast1_00_127 = fw127;
    PortCalHasPower = power;
  }
  ScopedControlGlobals(const ScopedControlGlobals&) = delete;
  ScopedControlGlobals& operator=(const ScopedControlGlobals&) = delete;

 private:
  clsVNADetectorCalibration::Ptr a, b;
  std::shared_ptr<clsVNACalData> gen;
  std::shared_ptr<clsVNADataSet> port;
  bool fw100, fw127, power;
};

// The control over the command layer on a recorded channel: the test raises the command layer's
// link and identity notifications itself, and an instrument file store answers the file reads the
// control sends, as the instrument would, through the command layer's own reply handling.
class ControlFixture : public CommandFixture {
 protected:
  using Progress = std::tuple<int32_t, int32_t, int32_t>;

  void SetUp() override {
    CommandFixture::SetUp();
    control.SetAutoLoad(true);
    control.SetVNACommand(std::shared_ptr<clsVNACommand>(&command, [](clsVNACommand*) {}));
    subs.statuses = control.SystemStatusEvent.Subscribe([this](int32_t s) { statuses.push_back(s); });
    subs.progress = control.Progress.Subscribe(
        [this](int32_t min, int32_t max, int32_t value) { progress.emplace_back(min, max, value); });
    subs.product = control.ProductInfoEvent.Subscribe([this](const std::string& p) { products.push_back(p); });
  }
  void TearDown() override { control.SetVNACommand(nullptr); }

  // The identity records of an instrument with that firmware and lowest host version.
  void Identity(int32_t major, int32_t minor, int32_t build, int32_t hostMajor = 1, int32_t hostMinor = 0) {
    clsVNASystem& s = *command.VNASystem();
    s.Vendor = "Dovex";
    s.Product = "Zarit";
    s.FwMajor = major;
    s.FwMinor = minor;
    s.FwBuild = build;
    s.FwMinHostMajor = hostMajor;
    s.FwMinHostMinor = hostMinor;
    command.SystemChange();
  }
  // Link up and a complete identity: the load starts 500 ms later.
  void ConnectAndIdentify(int32_t major = 1, int32_t minor = 10, int32_t build = 5) {
    command.Connect(true);
    Identity(major, minor, build);
  }

  // Answers the file reads sent since the last call, until none is left or `replies` replies
  // went out: a file of the store piece by piece, a missing one with error 2.
  void Serve(size_t replies = SIZE_MAX) {
    for (size_t done = 0; done < replies && served < channel->sent.size();) {
      const auto m = Sent(served++);
      if (m.header.command != 0x16 || m.header.action != 1) continue;
      const std::string name(m.payload.begin(), std::find(m.payload.begin(), m.payload.end(), uint8_t{0}));
      requested.push_back(name);
      ++done;
      const auto it = store.find(name);
      if (it == store.end()) {
        Reply(0x16, 0x8001, 0, 2, 0, Text(name));
        continue;
      }
      const Bytes& file = it->second;
      const size_t offset = std::min<size_t>(m.header.param2, file.size());
      const size_t n = std::min<size_t>(m.header.param1, file.size() - offset);
      Bytes payload = Text(name);
      payload.insert(payload.end(), file.begin() + static_cast<std::ptrdiff_t>(offset),
                     file.begin() + static_cast<std::ptrdiff_t>(offset + n));
      Reply(0x16, 1, 0, static_cast<uint32_t>(n), static_cast<uint32_t>(offset), payload);
    }
  }
  // Runs the connect timer's 500 ms and serves the whole load.
  void RunLoad() {
    loop.RunFor(500);
    Serve();
  }
  // A file the instrument sends without being asked, or to another reader: its data as a
  // completed read reports them.
  void Unasked(const std::string& name, const Bytes& data, int32_t action = 1) {
    command.FileIO(name, action, static_cast<int32_t>(data.size()), 0, static_cast<int32_t>(data.size()), data);
  }
  std::vector<std::string> Requests() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < channel->sent.size(); ++i) {
      const auto m = Sent(i);
      if (m.header.command == 0x16 && m.header.action == 1)
        out.emplace_back(m.payload.begin(), std::find(m.payload.begin(), m.payload.end(), uint8_t{0}));
    }
    return out;
  }

  ScopedControlGlobals globals;
  clsVNAControl control{loop};
  std::map<std::string, Bytes> store;
  size_t served = 0;
  std::vector<std::string> requested;
  std::vector<int32_t> statuses;
  std::vector<Progress> progress;
  std::vector<std::string> products;
  struct {
    Event<int32_t>::Subscription statuses;
    Event<int32_t, int32_t, int32_t>::Subscription progress;
    Event<const std::string&>::Subscription product;
  } subs;
};
