#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "instrument/clsVNAProtocol.h"
#include "instrument/clsVNASweepManager.h"
#include "tests/instrument/FakeChannel.h"
#include "tools/simrecords/SimSweeps.h"

// The sweep manager joined to the simulated instrument: requests go through the command codec onto
// a fake channel, the instrument answers, and the answers come back through the codec and are
// routed to the manager's reply methods the way the command layer routes them (error replies stop
// at the command layer).
struct SimLink {
  simrecords::SimInstrument sim;
  clsVNASweepManager mgr;
  std::shared_ptr<FakeChannel> channel = std::make_shared<FakeChannel>();
  clsVNAProtocol protocol;
  std::deque<std::vector<uint8_t>> toHost;
  size_t handled = 0;
  int errorReplies = 0;
  int parameterReplies = 0;  // 0x105 replies handed to the manager
  int sweepReplies = 0;      // 0x104 replies handed to the manager

  SimLink() {
    protocol.SetSocket(channel);
    mgr.SendPacket.Connect([this](int32_t c, int32_t a, int32_t ch, int32_t p1, int32_t p2, int32_t len,
                                  const std::vector<uint8_t>& d) { protocol.SendPacket(c, a, ch, p1, p2, len, d); });
    protocol.PacketReceived.Connect([this](int32_t c, int32_t a, int32_t ch, int32_t p1, int32_t p2, int32_t len,
                                           const std::vector<uint8_t>& d) { Route(c, a, ch, p1, p2, len, d); });
  }

  void Route(int32_t c, int32_t a, int32_t ch, int32_t p1, int32_t p2, int32_t len, const std::vector<uint8_t>& d) {
    if ((a & 0x8000) && !(a & 0x1000)) {
      ++errorReplies;
      return;
    }
    switch (c) {
      case 0x102: mgr.PutParameterList(d); break;
      case 0x104: ++sweepReplies; mgr.PutSweep(d); break;
      case 0x105: ++parameterReplies; mgr.PutParameter(d); break;
      case 0x10D: mgr.PutSweepList(d); break;
      case 0x120: mgr.HandleSweepData(c, a, ch, p1, p2, len, d); break;
      case 0x121: mgr.HandleIdleSample(c, a, ch, p1, p2, len, d); break;
      default: break;
    }
  }

  // The instrument answers what was sent, one message at a time, until both sides are quiet.
  void Pump() {
    for (;;) {
      bool any = false;
      while (handled < channel->sent.size()) {
        for (auto& r : sim.Handle(channel->sent[handled++])) toHost.push_back(std::move(r));
        any = true;
      }
      if (!toHost.empty()) {
        auto m = std::move(toHost.front());
        toHost.pop_front();
        channel->Deliver(m);
        any = true;
      }
      if (!any) return;
    }
  }

  // The next pass of a continuous run, delivered.
  void NextPass() {
    for (auto& r : sim.NextPass()) toHost.push_back(std::move(r));
    Pump();
  }

  void Load() {
    mgr.LoadParameters();
    mgr.LoadSweeps();
    Pump();
  }
};
