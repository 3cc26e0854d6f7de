#pragma once

#include <cstdint>
#include <vector>

#include "instrument/clsVNAProtocol.h"

// A link channel that records what is sent and lets a test deliver messages.
class FakeChannel : public IVNAChannel {
 public:
  bool Connected() const override { return connected; }
  void SendData(const std::vector<uint8_t>& data, int32_t length, bool terminate) override {
    sent.emplace_back(data.begin(), data.begin() + length);
    terminates.push_back(terminate);
  }
  void Deliver(const std::vector<uint8_t>& message) { DataPacket(400, message, static_cast<int32_t>(message.size())); }

  bool connected = true;
  std::vector<std::vector<uint8_t>> sent;
  std::vector<bool> terminates;
};
