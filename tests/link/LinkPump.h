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
// shows up as lost fake time. lostToSim keeps the bytes a port purge threw away between calls.
inline bool PumpLink(PlainEventLoop& loop, VnaSimulator& sim, const clsComIO& port, uint64_t& lostToSim,
                     const std::function<bool()>& done, int32_t realMs = 5000) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(realMs);
  for (;;) {
    // Everything the host wrote has reached the instrument, and its answers are on their way.
    // (Bytes a port purge threw away never arrive: after a short wait they are written off.)
    const uint64_t written = port.BytesWritten() - lostToSim;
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
