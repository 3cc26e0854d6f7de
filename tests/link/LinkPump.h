#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "link/clsComIO.h"
#include "platform/EventLoop.h"
#include "tools/vnasim/VnaSimulator.h"

// Pumps a fake-clock loop that runs a host port and the simulator until done holds: the fake
// clock moves on only once the terminal has carried what was written either way, so delivery
// time never shows up as lost fake time, however long the simulator's thread or the kernel takes
// on a loaded machine.
// What the pump knows between calls: bytes written off each way, and what the counts were last
// set against.
struct LinkPumpState {
  // Host bytes that never reach the simulator, and the port's discards already accounted for.
  uint64_t lost = 0;
  uint64_t discardsSeen = ~uint64_t{0};
  // Simulator bytes that never reach the host's port: thrown away by a purge or close of the
  // port, or left in the terminal of an earlier simulator session.
  uint64_t lostToHost = 0;
  uint64_t hostDiscardsSeen = ~uint64_t{0};
  uint64_t sessionsSeen = ~uint64_t{0};
};

namespace linkpump {

// With this much waiting at the host's end, the terminal may hold back the rest until the host
// reads: the host is then the one to move, not the bytes.
constexpr size_t kHostBacklog = 2048;

// Waits until every byte the simulator sent has reached the host's end of the terminal (read by
// the port, or queued for it there), or the host has enough to read that the rest must wait.
inline void AwaitHostDelivery(const VnaSimulator& sim, const clsComIO& port, LinkPumpState& state,
                              std::chrono::steady_clock::time_point deadline) {
  // What has arrived is taken before what was sent, so that a byte sent in between is waited
  // for rather than counted as arrived.
  auto arrived = [&] { return port.BytesRead() + sim.HostQueued(); };
  if (sim.Sessions() != state.sessionsSeen || port.Discards() != state.hostDiscardsSeen) {
    // Whatever was on its way may have been thrown away: all of it is written off, and what
    // arrives after all takes its share back below.
    const uint64_t seen = arrived(), sent = sim.BytesSent();
    state.lostToHost = sent > seen ? sent - seen : 0;
    state.sessionsSeen = sim.Sessions();
    state.hostDiscardsSeen = port.Discards();
  }
  while (sim.IsOpen() && sim.HostQueued() < kHostBacklog && arrived() + state.lostToHost < sim.BytesSent() &&
         std::chrono::steady_clock::now() < deadline) {
    // Nothing there yet: woken by the bytes' arrival. Some there and more on their way: the
    // kernel is moving them now.
    if (sim.HostQueued() == 0)
      sim.WaitHostInput(1);
    else
      std::this_thread::yield();
  }
  const uint64_t seen = arrived(), sent = sim.BytesSent();
  if (seen + state.lostToHost > sent) state.lostToHost = sent > seen ? sent - seen : 0;
}

}  // namespace linkpump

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
    // The simulator's answers have gone into the terminal (or wait for the host to make room),
    // and have reached the host's end, before the host's clock moves on.
    while (sim.IsOpen() && !sim.IsStalled() && !sim.WaitQuiet(10) && Clock::now() < deadline) {
    }
    linkpump::AwaitHostDelivery(sim, port, lostToSim, deadline);
    loop.DoEvents();
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
  }
}
