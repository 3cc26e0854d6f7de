#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One serial device over POSIX termios, in the shape of the calls the port object needs: open
// exclusively, line state read, built from a mode text and applied, queued-byte count, reads that
// never wait, writes bounded by a timeout, modem lines, break and purge. Every call returns 0 or
// the errno of the failure; nothing throws.

// The driver's line state in the kernel's termios2 layout (x86, ARM and RISC-V share it), so that
// any rate (256000 Bd) can be set, not only the standard ones.
struct SerialState {
  uint32_t c_iflag = 0;
  uint32_t c_oflag = 0;
  uint32_t c_cflag = 0;
  uint32_t c_lflag = 0;
  uint8_t c_line = 0;
  uint8_t c_cc[19] = {};
  uint32_t c_ispeed = 0;
  uint32_t c_ospeed = 0;
};

// Modem status bits as the port object reports them (CTS, DSR, ring, carrier detect).
namespace ModemStatus {
constexpr uint32_t CtsOn = 0x10;
constexpr uint32_t DsrOn = 0x20;
constexpr uint32_t RingOn = 0x40;
constexpr uint32_t RlsdOn = 0x80;
}  // namespace ModemStatus

// Line error bits of ErrorFlags: input queue overrun, hardware overrun, parity, framing, break.
namespace CommErrorFlag {
constexpr uint32_t RxOver = 0x0001;
constexpr uint32_t Overrun = 0x0002;
constexpr uint32_t RxParity = 0x0004;
constexpr uint32_t Frame = 0x0008;
constexpr uint32_t Break = 0x0010;
}  // namespace CommErrorFlag

// Applies a mode text such as "baud=256000 parity=N data=8 stop=1" to a state, which it first
// makes a raw 8-bit binary line that ignores carrier detect and never waits in a read. Keys,
// any case, separated by blanks: baud (any positive rate), parity (N, E, O, M, S), data (5 to 8),
// stop (1, 1.5 with 5 data bits, 2), xon, octs, odsr, idsr, to (on/off), dtr (on, off, hs),
// rts (on, off, hs, tg). Returns 0, or EINVAL for an unknown key or value (state unchanged).
int BuildSerialState(std::string_view settings, SerialState& state);

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens the device for reading and writing, exclusively: a port another program (or another
  // object) holds gives EBUSY. Not a controlling terminal, never blocking.
  int Open(const std::string& path);
  // Releases the device; 0 when it was not open.
  int Close();
  bool IsOpen() const { return m_fd >= 0; }

  int GetState(SerialState& state) const;
  int SetState(const SerialState& state);
  // Discards what the driver holds in both directions.
  int Purge();
  // Bytes waiting in the driver's input queue. A vanished device gives EIO.
  int QueuedBytes(int32_t& count) const;
  // Reads at most n bytes of those queued; got may be below n.
  int Read(uint8_t* buffer, int32_t n, int32_t& got);
  // Writes n bytes, waiting at most timeoutMs for the driver to take them; written may then be
  // short of n with a result of 0.
  int Write(const uint8_t* data, int32_t n, int32_t timeoutMs, int32_t& written);
  // ModemStatus bits. A device without modem lines (a pseudo-terminal) reads as all lines off.
  int GetModemStatus(uint32_t& status) const;
  int SetDtr(bool on);
  int SetRts(bool on);
  int SetBreak(bool on);
  // CommErrorFlag bits for the line errors counted since the previous call; 0 where the driver
  // counts none.
  uint32_t ErrorFlags();

 private:
  int SetModemBit(int bit, bool on);

  int m_fd = -1;
  bool m_haveCounts = false;
  int m_counts[5] = {};
};
