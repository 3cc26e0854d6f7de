#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "link/clsComIO.h"
#include "platform/EventLoop.h"
#include "tools/vnasim/VnaSimulator.h"

// Pumps a fake-clock loop that runs a host port and the simulator until done holds: the fake
// clock moves on only once the terminal has carried what was written, so its delivery time never
// shows up as lost fake time.
// What the pump knows between calls: bytes written off, and the port's discards already accounted for.
struct LinkPumpState {
  uint64_t lost = 0;
  uint64_t discardsSeen = ~uint64_t{0};
};

inline bool PumpLink(PlainEventLoop& loop, VnaSimulator& sim, const clsComIO& port, LinkPumpState& lostToSim,
                     const std::function<bool()>& done, int32_t realMs = 5000) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(realMs);
  for (;;) {
    // Everything the host wrote has reached the instrument, and its answers are on their way.
    // (Bytes a port purge threw away never arrive: after a short wait they are written off.)
    // Without a purge or close since the last look, every byte written will arrive, however long
    // the simulator's thread takes on a loaded machine; only after one are missing bytes written off.
    const bool discarded = port.Discards() != lostToSim.discardsSeen;
    const uint64_t written = port.BytesWritten() - lostToSim.lost;
    const auto settle = discarded ? Clock::now() + std::chrono::milliseconds(20) : deadline;
    while (sim.IsOpen() && !sim.IsStalled() && sim.BytesReceived() < written && Clock::now() < settle)
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    if (sim.IsOpen() && !sim.IsStalled()) {
      if (sim.BytesReceived() < written) lostToSim.lost += written - sim.BytesReceived();
      lostToSim.discardsSeen = port.Discards();
    }
    sim.WaitQuiet(100);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    loop.DoEvents();
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
  }
}
