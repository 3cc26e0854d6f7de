/*
 * Drives one serial device through raw file-descriptor calls. BuildSerialState turns a mode text
 * into a kernel termios2 record, and SetState applies it with the termios2 ioctl so that any rate
 * can be set. Open must come first: every other member works on the descriptor it stores and
 * returns 0 or an errno value. Besides the descriptor, the object keeps the last line-error
 * counters, which Open resets and seeds so that ErrorFlags reports only errors seen between two of
 * its calls.
 */
#include "platform/SerialPort.h"

#include <cerrno>
#include <chrono>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Text.h"

#if !(defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__arm__) || defined(__riscv))
#error "SerialState follows the generic termios2 layout; check the kernel's termbits for this architecture"
#endif

namespace {

// The kernel's own termios2 and the speed bits that go with it (asm-generic/termbits.h); the C
// library's termios cannot carry a rate outside its fixed table.
static_assert(sizeof(SerialState) == 44, "termios2 layout");
// Mask of the output-speed field in c_cflag; the same field shifted left by kIbshift holds the
// input speed, so BAUD clears and sets both.
constexpr uint32_t kCbaud = 0010017;
constexpr uint32_t kBother = 0010000;
constexpr int kIbshift = 16;
// Request codes that read and write a whole SerialState; the struct size is encoded in them, which
// is why the layout size is checked above.
const unsigned long kTcGets2 = _IOR('T', 0x2A, SerialState);
const unsigned long kTcSets2 = _IOW('T', 0x2B, SerialState);

// Line error counters as TIOCGICOUNT fills them.
struct IcounterStruct {
  // Field order must match the record the kernel writes; only the five error counters are read,
  // and reserved keeps the size the kernel fills.
  int cts, dsr, rng, dcd;
  int rx, tx;
  int frame, overrun, parity, brk;
  int buf_overrun;
  int reserved[9];
};

// Called right after a failed call; EIO stands in when errno is 0, so a failure is never reported
// as the success value 0.
int Errno() { return errno != 0 ? errno : EIO; }

// Clears every translation, echo, signal and flow-control bit, and sets 8 data bits without
// parity, with the receiver on and modem lines ignored; VMIN and VTIME of 0 make a read return at
// once with whatever is queued, possibly nothing.
void MakeRaw(SerialState& s) {
  s.c_iflag &= ~static_cast<uint32_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                                      IXANY | INPCK);
  s.c_oflag &= ~static_cast<uint32_t>(OPOST);
  s.c_lflag &= ~static_cast<uint32_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  s.c_cflag &= ~static_cast<uint32_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  s.c_cflag |= CS8 | CREAD | CLOCAL;
  s.c_cc[VMIN] = 0;
  s.c_cc[VTIME] = 0;
}

// At most 9 digits, so the value stays below 1,000,000,000 and cannot overflow uint32_t; signs,
// blanks and zero are refused.
bool ParsePositive(std::string_view text, uint32_t& value) {
  if (text.empty() || text.size() > 9) return false;
  uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  if (v == 0) return false;
  value = v;
  return true;
}

// Expects a value the caller has already upper-cased, so only ON and OFF match.
bool OnOff(std::string_view v, bool& on) {
  if (v == "ON") on = true;
  else if (v == "OFF") on = false;
  else return false;
  return true;
}

}  // namespace

int BuildSerialState(std::string_view settings, SerialState& state) {
  // MakeRaw runs on the copy first, so settings that no key names take the raw defaults (8 data
  // bits, no parity) rather than what state held; only the final assignment touches state.
  SerialState s = state;
  MakeRaw(s);
  bool oneAndHalf = false;
  int dataBits = 8;
  size_t pos = 0;
  while (pos < settings.size()) {
    while (pos < settings.size() && (settings[pos] == ' ' || settings[pos] == '\t')) ++pos;
    if (pos >= settings.size()) break;
    size_t end = pos;
    while (end < settings.size() && settings[end] != ' ' && settings[end] != '\t') ++end;
    // The whole token is upper-cased, value included, so "baud=256000" gives key BAUD and value
    // 256000, and "xon=on" matches ON.
    std::string token = UCase(settings.substr(pos, end - pos));
    pos = end;
    size_t eq = token.find('=');
    // A token without '=' or with an empty key such as "=9600" is refused; an empty value falls
    // through to its key's value check, which refuses it.
    if (eq == std::string::npos || eq == 0) return EINVAL;
    std::string_view key(token.data(), eq);
    std::string_view value(token.data() + eq + 1, token.size() - eq - 1);
    bool on = false;
    if (key == "BAUD") {
      uint32_t baud = 0;
      if (!ParsePositive(value, baud)) return EINVAL;
      // Both speed fields are switched to BOTHER, which makes the driver take the literal rates
      // from c_ispeed and c_ospeed.
      s.c_cflag &= ~(kCbaud | (kCbaud << kIbshift));
      s.c_cflag |= kBother | (kBother << kIbshift);
      s.c_ispeed = baud;
      s.c_ospeed = baud;
    } else if (key == "PARITY") {
      // The parity bits are cleared before each PARITY token, so the last one given wins.
      s.c_cflag &= ~static_cast<uint32_t>(PARENB | PARODD | CMSPAR);
      if (value == "N") {
      } else if (value == "E") {
        s.c_cflag |= PARENB;
      } else if (value == "O") {
        s.c_cflag |= PARENB | PARODD;
      } else if (value == "M") {
        s.c_cflag |= PARENB | PARODD | CMSPAR;
      } else if (value == "S") {
        s.c_cflag |= PARENB | CMSPAR;
      } else {
        return EINVAL;
      }
    } else if (key == "DATA") {
      static constexpr uint32_t sizes[] = {CS5, CS6, CS7, CS8};
      if (value.size() != 1 || value[0] < '5' || value[0] > '8') return EINVAL;
      dataBits = value[0] - '0';
      // The digit indexes the table from 5: data=7 gives sizes[2], CS7.
      s.c_cflag = (s.c_cflag & ~static_cast<uint32_t>(CSIZE)) | sizes[dataBits - 5];
    } else if (key == "STOP") {
      // 1.5 is encoded as CSTOPB, the same as 2; whether it is allowed is decided after the loop,
      // because DATA may come before or after it.
      oneAndHalf = value == "1.5";
      if (value == "1") s.c_cflag &= ~static_cast<uint32_t>(CSTOPB);
      else if (value == "2" || oneAndHalf) s.c_cflag |= CSTOPB;
      else return EINVAL;
    } else if (key == "XON") {
      if (!OnOff(value, on)) return EINVAL;
      if (on) s.c_iflag |= IXON | IXOFF;
      else s.c_iflag &= ~static_cast<uint32_t>(IXON | IXOFF);
    } else if (key == "OCTS") {
      if (!OnOff(value, on)) return EINVAL;
      if (on) s.c_cflag |= CRTSCTS;
      else s.c_cflag &= ~static_cast<uint32_t>(CRTSCTS);
    } else if (key == "ODSR" || key == "IDSR" || key == "TO") {
      // DSR sensitivity and the infinite timeout have no counterpart here; accepted as given.
      if (!OnOff(value, on)) return EINVAL;
    } else if (key == "DTR") {
      // DTR values are only validated; no DTR setting changes the state.
      if (!OnOff(value, on) && value != "HS") return EINVAL;
    } else if (key == "RTS") {
      // RTS=HS turns on the same hardware handshake as OCTS=ON, so a later OCTS=OFF clears it
      // again; ON, OFF and TG change nothing.
      if (value == "HS") s.c_cflag |= CRTSCTS;
      else if (!OnOff(value, on) && value != "TG") return EINVAL;
    } else {
      return EINVAL;
    }
  }
  // One and a half stop bits exist only with 5 data bits, where the line driver takes CSTOPB so.
  if (oneAndHalf && dataBits != 5) return EINVAL;
  state = s;
  return 0;
}

SerialPort::~SerialPort() { Close(); }

int SerialPort::Open(const std::string& path) {
  // Refused while this object already holds a descriptor.
  if (m_fd >= 0) return EBUSY;
  // O_NONBLOCK keeps open from waiting for carrier detect and makes later reads and writes return
  // EAGAIN instead of blocking; O_NOCTTY keeps the device from becoming this process's controlling
  // terminal.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Errno();
  // The lock keeps out every other program that asks for it (and other objects of ours); the
  // terminal's exclusive mode keeps out those that do not ask, except the superuser.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // A lock held elsewhere is reported as EBUSY, and any other failure as its own errno; the
    // descriptor is closed either way.
    int e = errno == EWOULDBLOCK ? EBUSY : Errno();
    ::close(fd);
    return e;
  }
  ::ioctl(fd, TIOCEXCL);
  m_fd = fd;
  // The counters are reset and read once here, so the first ErrorFlags call after Open reports
  // only errors since opening.
  m_haveCounts = false;
  ErrorFlags();
  return 0;
}

int SerialPort::Close() {
  if (m_fd < 0) return 0;
  ::ioctl(m_fd, TIOCNXCL);
  int fd = m_fd;
  // The descriptor is released even when close reports a failure, so it is never used again.
  m_fd = -1;
  // An EINTR from close is not reported as a failure.
  if (::close(fd) != 0 && errno != EINTR) return Errno();
  return 0;
}

int SerialPort::GetState(SerialState& state) const {
  if (::ioctl(m_fd, kTcGets2, &state) != 0) return Errno();
  return 0;
}

int SerialPort::SetState(const SerialState& state) {
  // TCSETS2 applies the new state at once, without first draining pending output.
  if (::ioctl(m_fd, kTcSets2, &state) != 0) return Errno();
  return 0;
}

int SerialPort::Purge() {
  if (::tcflush(m_fd, TCIOFLUSH) != 0) return Errno();
  return 0;
}

int SerialPort::QueuedBytes(int32_t& count) const {
  int n = 0;
  // FIONREAD counts bytes the driver has received that read has not yet taken.
  if (::ioctl(m_fd, FIONREAD, &n) != 0) return Errno();
  count = n;
  return 0;
}

int SerialPort::Read(uint8_t* buffer, int32_t n, int32_t& got) {
  got = 0;
  if (n <= 0) return 0;
  for (;;) {
    // With O_NONBLOCK and VMIN 0 this never waits; it returns what is queued, up to n.
    ssize_t r = ::read(m_fd, buffer, static_cast<size_t>(n));
    if (r >= 0) {
      got = static_cast<int32_t>(r);
      return 0;
    }
    // A signal before any byte arrives means try again; EAGAIN means nothing is queued and gives 0
    // with got 0.
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return 0;
    return Errno();
  }
}

int SerialPort::Write(const uint8_t* data, int32_t n, int32_t timeoutMs, int32_t& written) {
  using Clock = std::chrono::steady_clock;
  written = 0;
  // A negative timeout counts as 0: writing goes on while the driver takes bytes at once, and the
  // first EAGAIN ends it. With timeoutMs 100 and a full output queue, poll waits for whatever part
  // of the 100 ms is left.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  while (written < n) {
    ssize_t r = ::write(m_fd, data + written, static_cast<size_t>(n - written));
    if (r > 0) {
      written += static_cast<int32_t>(r);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    // A zero return or EAGAIN means the driver's queue is full; the code below then waits for room
    // until the deadline.
    if (r < 0 && errno != EAGAIN) return Errno();
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{m_fd, POLLOUT, 0};
    int pr = ::poll(&p, 1, static_cast<int>(left));
    // A poll interrupted by a signal goes round again with the time that remains; a poll timeout
    // ends the write with a short count and a result of 0.
    if (pr < 0 && errno != EINTR) return Errno();
    if (pr == 0) break;
  }
  return 0;
}

int SerialPort::GetModemStatus(uint32_t& status) const {
  int bits = 0;
  if (::ioctl(m_fd, TIOCMGET, &bits) != 0) {
    // Pseudo-terminals and other devices without modem lines refuse TIOCMGET with ENOTTY.
    if (errno == ENOTTY) {
      status = 0;
      return 0;
    }
    return Errno();
  }
  status = 0;
  if (bits & TIOCM_CTS) status |= ModemStatus::CtsOn;
  if (bits & TIOCM_DSR) status |= ModemStatus::DsrOn;
  if (bits & TIOCM_RNG) status |= ModemStatus::RingOn;
  if (bits & TIOCM_CAR) status |= ModemStatus::RlsdOn;
  return 0;
}

int SerialPort::SetModemBit(int bit, bool on) {
  // TIOCMBIS and TIOCMBIC take the address of an int holding the line bits, so only the named line
  // changes.
  if (::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bit) != 0) return Errno();
  return 0;
}

int SerialPort::SetDtr(bool on) { return SetModemBit(TIOCM_DTR, on); }
int SerialPort::SetRts(bool on) { return SetModemBit(TIOCM_RTS, on); }

int SerialPort::SetBreak(bool on) {
  // The break stays on until SetBreak(false) is called.
  if (::ioctl(m_fd, on ? TIOCSBRK : TIOCCBRK) != 0) return Errno();
  return 0;
}

uint32_t SerialPort::ErrorFlags() {
  IcounterStruct ic{};
  // A closed port or a driver without counters returns 0 and leaves the stored counts alone.
  if (m_fd < 0 || ::ioctl(m_fd, TIOCGICOUNT, &ic) != 0) return 0;
  // The order of now must match the order of bits: the driver's buffer overruns map to RxOver and
  // hardware overruns to Overrun.
  const int now[5] = {ic.buf_overrun, ic.overrun, ic.parity, ic.frame, ic.brk};
  static constexpr uint32_t bits[5] = {CommErrorFlag::RxOver, CommErrorFlag::Overrun, CommErrorFlag::RxParity,
                                       CommErrorFlag::Frame, CommErrorFlag::Break};
  uint32_t flags = 0;
  for (int i = 0; i < 5; ++i) {
    // A counter that changed since the last call sets its bit; for example, parity going from 3 to
    // 5 sets RxParity, and the count itself is not reported. The first call after Open only stores
    // the counts.
    if (m_haveCounts && now[i] != m_counts[i]) flags |= bits[i];
    m_counts[i] = now[i];
  }
  m_haveCounts = true;
  return flags;
}
