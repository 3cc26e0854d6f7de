/*
 * Serves the instrument's end of a pseudo-terminal with two workers that share m_out, m_outPos and
 * m_inbox under m_mutex. The pump thread moves bytes between the master descriptor and those
 * buffers. An event-loop timer runs Service, which feeds host bytes to the FrameReceiver whose
 * frames reach OnFrame. SendBytes queues replies through the optional fault filter, and Stall
 * halts both directions for a span of loop time. Close stops the pump before closing the
 * descriptors, and Open calls Close first.
 */
#include "tools/vnasim/VnaSimulator.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

VnaSimulator::VnaSimulator(IEventLoop& loop) : m_loop(loop) {
  m_receiver.LogSink = [this](const std::string& line) {
    if (LogSink) LogSink(line);
  };
  m_receiver.FrameReceived.Connect([this](const LinkHeader& header, const std::vector<uint8_t>& payload) {
    ++m_framesReceived;
    if (OnFrame) OnFrame(*this, header, payload);
  });
}

VnaSimulator::~VnaSimulator() { Close(); }

bool VnaSimulator::Open(int32_t intervalMs) {
  Close();
  // Records the failing step with errno's text and releases whatever was already opened.
  auto fail = [this](const char* step) {
    m_lastError = std::string(step) + ": " + std::strerror(errno);
    Close();
    return false;
  };
  m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (m_master < 0) return fail("posix_openpt");
  if (grantpt(m_master) != 0) return fail("grantpt");
  if (unlockpt(m_master) != 0) return fail("unlockpt");
  char name[128];
  if (ptsname_r(m_master, name, sizeof name) != 0) return fail("ptsname");
  m_portPath = name;
  int flags = fcntl(m_master, F_GETFL);
  // A non-blocking master keeps the pump's read and write from hanging; the pump waits in poll
  // instead.
  if (flags < 0 || fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0) return fail("fcntl");
  termios raw{};
  if (tcgetattr(m_master, &raw) != 0) return fail("tcgetattr");
  // Raw mode passes every byte unchanged, with no echo or line editing that would alter frames.
  cfmakeraw(&raw);
  if (tcsetattr(m_master, TCSANOW, &raw) != 0) return fail("tcsetattr");
  // Holding the terminal's own end open keeps it alive while no host has it open, so a host may
  // close and open it again as it would a real port.
  m_slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (m_slave < 0) return fail("open");
  m_receiver.Reset();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_out.clear();
    m_outPos = 0;
    m_inbox.clear();
  }
  m_stallUntil = 0;
  m_stalled = false;
  m_stop = false;
  ++m_sessions;
  m_pump = std::thread([this] { Pump(); });
  m_timer = m_loop.StartTimer(intervalMs, [this] { Service(); });
  return true;
}

void VnaSimulator::StopPump() {
  if (!m_pump.joinable()) return;
  // The pump checks m_stop on each pass and its poll waits at most 1 ms, so the join returns
  // promptly.
  m_stop = true;
  m_pump.join();
}

void VnaSimulator::Close() {
  StopPump();
  if (m_timer != 0) {
    m_loop.StopTimer(m_timer);
    m_timer = 0;
  }
  if (m_slave >= 0) close(m_slave);
  if (m_master >= 0) close(m_master);
  m_slave = -1;
  m_master = -1;
}

void VnaSimulator::Vanish() { Close(); }

void VnaSimulator::Stall(int32_t ms) {
  // This is loop time in milliseconds: at 2.5 s, Stall(100) holds until 2600 ms, and an ms of 0 or
  // less ends any stall.
  m_stallUntil = m_loop.Seconds() * 1000.0 + ms;
  m_stalled = ms > 0;
}

bool VnaSimulator::Stalled() const { return m_loop.Seconds() * 1000.0 < m_stallUntil; }

bool VnaSimulator::WaitQuiet(int32_t realMs) const {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(realMs);
  for (;;) {
    // Returns false at once while closed or stalled, since a stalled pump moves nothing.
    if (!IsOpen() || m_stalled) return false;
    bool drained;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      drained = m_outPos == m_out.size();
    }
    pollfd p{m_master, POLLIN | POLLOUT, 0};
    poll(&p, 1, 0);
    // Output that waits for the host to read (the terminal is full) waits on the host's clock.
    const bool quiet = !(p.revents & POLLIN) && (drained || !(p.revents & POLLOUT));
    if (quiet) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

size_t VnaSimulator::HostQueued() const {
  int n = 0;
  // The terminal's end the simulator holds open is the host's terminal too: the same queue.
  if (m_slave < 0 || ioctl(m_slave, FIONREAD, &n) != 0 || n < 0) return 0;
  return static_cast<size_t>(n);
}

bool VnaSimulator::WaitHostInput(int32_t realMs) const {
  if (m_slave < 0) return false;
  pollfd p{m_slave, POLLIN, 0};
  // Polling the simulator's own copy of the host end shows whether anything waits for the host to
  // read.
  return poll(&p, 1, realMs) > 0 && (p.revents & POLLIN);
}

size_t VnaSimulator::PendingOutput() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_out.size() - m_outPos;
}

void VnaSimulator::SetFaults(const FaultSettings& faults) {
  m_faults = faults;
  m_rng.seed(faults.Seed);
}

bool VnaSimulator::Chance(double rate) {
  if (rate <= 0) return false;
  // mt19937 yields 32-bit values, so rate 0.25 passes for draws below 1073741824. A rate of 0 or
  // less draws nothing, so the sequence for a seed depends on which rates are set.
  return static_cast<double>(m_rng()) < rate * 4294967296.0;
}

void VnaSimulator::SendFrame(const LinkHeader& header, std::span<const uint8_t> payload) {
  SendBytes(LinkFrame::BuildFrame(header, payload));
}

void VnaSimulator::SendFrame(uint8_t kind, int16_t port, int16_t packetCount, int16_t packetNumber,
                             int16_t sequence, std::span<const uint8_t> payload) {
  SendBytes(LinkFrame::BuildFrame(kind, port, packetCount, packetNumber, sequence, payload));
}

void VnaSimulator::SendBytes(std::span<const uint8_t> bytes) {
  // With every rate at zero, bytes are appended whole without drawing from the generator.
  const bool faulty = m_faults.DropRate > 0 || m_faults.FlipRate > 0 || m_faults.DuplicateRate > 0;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!faulty) {
    m_out.insert(m_out.end(), bytes.begin(), bytes.end());
    return;
  }
  for (uint8_t b : bytes) {
    // A dropped byte is decided first and gets no flip or duplicate draw.
    if (Chance(m_faults.DropRate)) {
      ++m_dropped;
      continue;
    }
    if (Chance(m_faults.FlipRate)) {
      b ^= static_cast<uint8_t>(1u << (m_rng() % 8));
      ++m_flipped;
    }
    m_out.push_back(b);
    if (Chance(m_faults.DuplicateRate)) {
      m_out.push_back(b);
      ++m_duplicated;
    }
  }
}

void VnaSimulator::Service() {
  if (!IsOpen()) return;
  const bool stalled = Stalled();
  // The pump reads this flag, and Service refreshes it from loop time, so a stall ends on the
  // first service step after its time passes.
  m_stalled = stalled;
  if (stalled) return;
  std::vector<uint8_t> in;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Swapping out the inbox lets parsing run without the lock, because OnFrame handlers call
    // SendBytes, which takes the same non-recursive mutex.
    in.swap(m_inbox);
  }
  if (!in.empty()) m_receiver.Receive(in.data(), static_cast<int32_t>(in.size()));
}

void VnaSimulator::Pump() {
  std::vector<uint8_t> buffer(65536);
  while (!m_stop) {
    bool wantWrite;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      wantWrite = m_outPos < m_out.size();
    }
    const bool stalled = m_stalled;
    pollfd p{m_master, static_cast<short>(stalled ? 0 : (POLLIN | (wantWrite ? POLLOUT : 0))), 0};
    // Look at the stall again after the wait: a stall set while this thread was waiting must hold
    // back the bytes whose arrival ended the wait.
    if (poll(&p, 1, 1) <= 0 || stalled || m_stalled) continue;
    if (p.revents & POLLIN) {
      ssize_t n = read(m_master, buffer.data(), buffer.size());
      if (n > 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inbox.insert(m_inbox.end(), buffer.begin(), buffer.begin() + n);
        m_bytesReceived += static_cast<uint64_t>(n);
      }
    }
    if (p.revents & POLLOUT) {
      // The lock is held through the write so SendBytes cannot move m_out's storage under it.
      std::lock_guard<std::mutex> lock(m_mutex);
      ssize_t n = write(m_master, m_out.data() + m_outPos, m_out.size() - m_outPos);
      if (n > 0) {
        m_outPos += static_cast<size_t>(n);
        m_bytesSent += static_cast<uint64_t>(n);
      }
      if (m_outPos == m_out.size()) {
        m_out.clear();
        m_outPos = 0;
      }
    }
    // The host has closed its end for now: wait for it to open the terminal again.
    if ((p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLIN))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool PumpUntil(IEventLoop& loop, const std::function<bool()>& done, int32_t realTimeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(realTimeoutMs);
  for (;;) {
    // The loop runs at least once before done() is checked, even when done() already holds.
    loop.DoEvents();
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    // The short sleep gives the pump thread and the kernel time to move bytes; the deadline is
    // real time, not loop time.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}
