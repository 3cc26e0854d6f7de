#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "link/FrameReceiver.h"
#include "link/LinkFrame.h"
#include "platform/EventLoop.h"

// Faults the simulator puts on the bytes it sends to the host, each byte decided on its own with
// a generator seeded by Seed, so a run can be repeated exactly.
struct FaultSettings {
  uint32_t Seed = 1;
  double DropRate = 0;       // probability that a byte is left out
  double FlipRate = 0;       // probability that one bit of a byte is inverted
  double DuplicateRate = 0;  // probability that a byte is sent twice
};

// The instrument's end of the serial link, on a pseudo-terminal: the host opens the terminal's
// device path as it would the instrument's port. The simulator reads what the host writes, finds
// and checks frames with the same rules as the host and hands each to OnFrame, which answers
// through SendFrame. Frames are handled on a timer of the event loop, so a test pumps it in its
// own thread; the bytes cross the terminal in a thread of the simulator's own, as a real
// instrument takes them while the host is still writing (the terminal holds less than one
// full-size frame, so a host write would otherwise wait for a reader that cannot run).
class VnaSimulator {
 public:
  using FrameHandler = std::function<void(VnaSimulator&, const LinkHeader&, const std::vector<uint8_t>&)>;

  explicit VnaSimulator(IEventLoop& loop = EventLoop());
  ~VnaSimulator();
  VnaSimulator(const VnaSimulator&) = delete;
  VnaSimulator& operator=(const VnaSimulator&) = delete;

  // Opens a pseudo-terminal in raw mode and serves it every intervalMs. False, with the reason in
  // LastError, when the system refuses one.
  bool Open(int32_t intervalMs = 1);
  // Stops serving and releases the terminal.
  void Close();
  bool IsOpen() const { return m_master >= 0; }
  // The device path the host opens ("/dev/pts/7").
  const std::string& PortPath() const { return m_portPath; }
  const std::string& LastError() const { return m_lastError; }

  // Every checked frame from the host; the protocol layers answer here. None: frames are counted.
  FrameHandler OnFrame;
  // Where the frame parser's diagnostic lines go; dropped when not set.
  std::function<void(const std::string&)> LogSink;

  // Queues output to the host; it passes the fault filter and goes out on the next service step.
  void SendFrame(const LinkHeader& header, std::span<const uint8_t> payload);
  void SendFrame(uint8_t kind, int16_t port, int16_t packetCount, int16_t packetNumber, int16_t sequence,
                 std::span<const uint8_t> payload = {});
  void SendBytes(std::span<const uint8_t> bytes);

  void SetFaults(const FaultSettings& faults);
  // Neither reads nor writes for ms of loop time, as a busy instrument.
  void Stall(int32_t ms);
  // Closes the terminal's master side: the host's port fails as an unplugged one.
  void Vanish();

  // One service step: takes what the host wrote, parses it, writes what is queued. The timer
  // runs it; tests may call it directly.
  void Service();

  // Waits (real time, at most realMs) until everything queued for the host has gone into the
  // terminal and nothing the host wrote is still waiting to be taken, so that a test moving a
  // fake clock on does not outrun the terminal. False when the time ran out (or while stalled).
  bool WaitQuiet(int32_t realMs) const;
  // Stall is in force: the terminal is neither read nor written.
  bool IsStalled() const { return m_stalled; }

  FrameReceiver& Receiver() { return m_receiver; }
  uint64_t BytesReceived() const { return m_bytesReceived.load(); }
  uint64_t BytesSent() const { return m_bytesSent.load(); }
  // Bytes that have reached the host's end of the terminal and wait there to be read (the
  // terminal's own count, as the host's port would see it); 0 while closed.
  size_t HostQueued() const;
  // Waits (real time, at most realMs) until bytes wait at the host's end of the terminal; true
  // when some do.
  bool WaitHostInput(int32_t realMs) const;
  // Opens so far: bytes sent into an earlier terminal never reach the host's port on a new one.
  uint64_t Sessions() const { return m_sessions; }
  uint64_t FramesReceived() const { return m_framesReceived; }
  // Bytes not yet taken by the terminal.
  size_t PendingOutput() const;
  uint64_t DroppedBytes() const { return m_dropped; }
  uint64_t FlippedBytes() const { return m_flipped; }
  uint64_t DuplicatedBytes() const { return m_duplicated; }

 private:
  bool Chance(double rate);
  // The byte pump: host bytes into the inbox, the outbox to the host.
  void Pump();
  void StopPump();
  bool Stalled() const;

  IEventLoop& m_loop;
  IEventLoop::TimerId m_timer = 0;
  int m_master = -1;
  int m_slave = -1;
  std::string m_portPath;
  std::string m_lastError;
  FrameReceiver m_receiver;
  mutable std::mutex m_mutex;
  std::vector<uint8_t> m_inbox;
  std::vector<uint8_t> m_out;
  size_t m_outPos = 0;
  std::thread m_pump;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_stalled{false};
  FaultSettings m_faults;
  std::mt19937 m_rng{1};
  double m_stallUntil = 0;
  std::atomic<uint64_t> m_bytesReceived{0};
  std::atomic<uint64_t> m_bytesSent{0};
  uint64_t m_framesReceived = 0;
  uint64_t m_sessions = 0;
  uint64_t m_dropped = 0;
  uint64_t m_flipped = 0;
  uint64_t m_duplicated = 0;
};

// Pumps the loop until done() holds, giving the kernel the moments it needs to carry bytes
// across the pseudo-terminal; false when realTimeoutMs passed first.
bool PumpUntil(IEventLoop& loop, const std::function<bool()>& done, int32_t realTimeoutMs = 2000);
