#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "instrument/clsVNACommand.h"
#include "platform/EventLoop.h"
#include "tests/instrument/FakeChannel.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/ScopedOptions.h"
#include "tools/simrecords/SimRecords.h"

// The command layer on a recorded channel and the fake-clock loop, with what it raises collected.
// Sent messages are read back with the instrument side's own decoder; replies are built with it.
class CommandFixture : public ::testing::Test {
 protected:
  using Bytes = std::vector<uint8_t>;

  void SetUp() override {
    command.InitChannel(channel);
    command.Connect.Connect([this](bool up) { connects.push_back(up); });
    command.FileIO.Connect([this](const std::string& name, int32_t action, int32_t rw, int32_t offset, int32_t length,
                                  const Bytes& data) { files.push_back({name, action, rw, offset, length, data}); });
  }

  // What the program sent, decoded by the instrument's side.
  simrecords::Message Sent(size_t i) const {
    auto m = simrecords::DecodeMessage(channel->sent.at(i));
    EXPECT_TRUE(m.has_value()) << "message " << i << " does not decode";
    return m.value_or(simrecords::Message{});
  }
  std::vector<int32_t> SentCommands(size_t from = 0) const {
    std::vector<int32_t> out;
    for (size_t i = from; i < channel->sent.size(); ++i) out.push_back(Sent(i).header.command);
    return out;
  }
  void Reply(uint16_t cmd, uint16_t action, uint16_t ch, uint32_t p1, uint32_t p2, const Bytes& payload = {}) {
    channel->Deliver(simrecords::EncodeReply(cmd, action, ch, p1, p2, payload));
  }
  static Bytes Text(const std::string& s, bool zero = true) {
    Bytes b(s.begin(), s.end());
    if (zero) b.push_back(0);
    return b;
  }
  // The error reports queued by the replies, shown once the loop runs.
  std::vector<std::string> Reports() {
    loop.RunFor(0);
    std::vector<std::string> out;
    for (const auto& b : hooks.boxes) out.push_back(b.prompt);
    return out;
  }
  bool Logged(const std::string& text) const {
    for (const auto& l : hooks.debugLines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  struct FileEvent {
    std::string name;
    int32_t action, rwLength, offset, length;
    Bytes data;
  };

  PlainEventLoop loop;
  ScopedEventLoop scope{loop};
  FakeHooks hooks;
  ScopedOptions options{true};
  std::shared_ptr<FakeChannel> channel = std::make_shared<FakeChannel>();
  clsVNACommand command{loop};
  std::vector<bool> connects;
  std::vector<FileEvent> files;
};
