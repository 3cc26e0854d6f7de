/*
 * Wraps one SerialPort behind result-code operations. When a step fails, its number, source and
 * message go through Record, and the call returns the number (reads and writes -1), so callers
 * fetch the details afterwards with CommGetError. CommOpen must succeed before reads, writes and
 * line calls mean anything. CommOpen, CommClose and CommFlush bump the discard counter, since each
 * can throw queued bytes away. Most operations catch unexpected exceptions and turn them into
 * records instead of letting them out.
 */
#include "link/clsComIO.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>

#include "foundation/modHelpers.h"
#include "foundation/modMain.h"
#include "platform/Error.h"
#include "platform/Numeric.h"
#include "platform/PortEnumerator.h"
#include "platform/Text.h"

namespace {

constexpr int32_t kTextReadLimit = 1024;
// Error 2 is recorded with a fixed text in place of the system's.
constexpr int kNotConnected = 2;

// Lights a debug indicator for the duration of a call (debug mode only).
class DebugLed {
 public:
  // Lights the indicator on construction and clears it in the destructor, so it goes off on every
  // way out of the call, exceptions included.
  explicit DebugLed(int16_t index) : m_index(index) { SetDebugLed(m_index, 1); }
  ~DebugLed() { SetDebugLed(m_index, 0); }
  DebugLed(const DebugLed&) = delete;
  DebugLed& operator=(const DebugLed&) = delete;

 private:
  int16_t m_index;
};

}  // namespace

clsComIO::clsComIO() {
  // The default seam routes each output line to the matching SerialPort call; a value outside the
  // three falls through to EINVAL.
  SetOutputLine = [this](OutputLine line, bool on) {
    switch (line) {
      case OutputLine::Break: return m_port.SetBreak(on);
      case OutputLine::Dtr: return m_port.SetDtr(on);
      case OutputLine::Rts: return m_port.SetRts(on);
    }
    return EINVAL;
  };
}

clsComIO::~clsComIO() {
  // An exception leaving a destructor would end the program, so any failure of the close is
  // swallowed here.
  try {
    CommClose();
  } catch (...) {
  }
}

void clsComIO::SetPortOpen(bool open) {
  if (open == PortOpen()) return;
  int32_t result = open ? CommOpen(NarrowI16(m_portNumber), m_settings) : CommClose();
  if (result != 0) {
    // Added in unsigned arithmetic so the sum wraps instead of overflowing a signed int.
    int32_t number = static_cast<int32_t>(static_cast<uint32_t>(ObjectErrorBase) + static_cast<uint32_t>(result));
    throw Error(number, m_errorSource, m_errorMessage);
  }
}

std::string clsComIO::GetSystemMessage(int32_t errorCode) {
  char buf[256];
  // The result is assigned to a string, so this is the GNU form, which returns a pointer to the
  // text, either in buf or in a static string.
  std::string text = strerror_r(errorCode, buf, sizeof buf);
  size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  // Empty or all-blank text yields an empty string.
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

void clsComIO::Record(int32_t number, const std::string& source, const std::string& message) {
  m_errorNumber = number;
  m_errorSource = source;
  m_errorMessage = message;
}

int32_t clsComIO::RecordSystem(int err, const std::string& source) {
  Record(err, source, err == kNotConnected ? std::string("Port is not connected") : GetSystemMessage(err));
  return err;
}

void clsComIO::RecordIo(int err, const std::string& source) {
  uint32_t flags = m_port.ErrorFlags();
  Record(err, source, GetSystemMessage(err) + "  COMM Error Flags = " + HexStr(static_cast<int32_t>(flags)));
}

int32_t clsComIO::RecordUnexpected(const std::string& source) {
  Error e = CurrentError(source);
  Record(e.Number, source, e.Description);
  return e.Number;
}

int32_t clsComIO::CommOpen(int16_t portNumber, const std::string& settings) {
  try {
    if (PortOpen()) {
      Record(-1, "CommOpen", "Port in use.");
      return -1;
    }
    // A set DevicePath wins over the COM number; when the number maps to no path, ENOENT is
    // recorded as the failure.
    const std::string path = m_devicePath.empty() ? PortDevicePath(portNumber) : m_devicePath;
    int e = path.empty() ? ENOENT : m_port.Open(path);
    if (e != 0) return RecordSystem(e, "CommOpen (Connect)");
    // The driver's queues have a fixed size, and the timeouts are how reads and writes are made:
    // a read takes only what is queued, a write waits at most WriteTimeout.
    ++m_discards;
    // The steps run in order: purge, read the port's current state, apply the settings text onto
    // it, write it back. m_state keeps the edited state even when the final write fails.
    if ((e = m_port.Purge()) != 0) return RecordSystem(e, "CommOpen (PurgeComm)");
    if ((e = m_port.GetState(m_state)) != 0) return RecordSystem(e, "CommOpen (GetCommState)");
    if ((e = BuildSerialState(settings, m_state)) != 0) return RecordSystem(e, "CommOpen (BuildCommDCB)");
    if ((e = m_port.SetState(m_state)) != 0) return RecordSystem(e, "CommOpen (SetCommState)");
    return 0;
  } catch (...) {
    return RecordUnexpected("CommOpen");
  }
}

int32_t clsComIO::CommSet(const std::string& settings) {
  try {
    SerialState state;
    int e = m_port.GetState(state);
    if (e != 0) return RecordSystem(e, "CommSet (GetCommState)");
    if ((e = BuildSerialState(settings, state)) != 0) return RecordSystem(e, "CommSet (BuildCommDCB)");
    if ((e = m_port.SetState(state)) != 0) return RecordSystem(e, "CommSet (SetCommState)");
    // Unlike CommOpen, the stored state changes only after the port accepted it.
    m_state = state;
    return 0;
  } catch (const Error& e) {
    // Only these two exception kinds are caught, and neither is recorded; the number is just
    // returned.
    return e.Number;
  } catch (const std::bad_alloc&) {
    return RtErr::OutOfMemory;
  }
}

int32_t clsComIO::CommClose() {
  // Closing a closed port succeeds without counting a discard.
  if (!PortOpen()) return 0;
  ++m_discards;
  // The device is released even when the system reports a failure, so the port reads closed.
  int e = m_port.Close();
  if (e != 0) return RecordSystem(e, "CommClose (CloseHandle)");
  return 0;
}

int32_t clsComIO::CommFlush() {
  m_port.ErrorFlags();
  ++m_discards;
  int e = m_port.Purge();
  if (e != 0) return RecordSystem(e, "CommFlush (PurgeComm)");
  return 0;
}

int32_t clsComIO::CommReadB(std::vector<uint8_t>& data, int32_t size) {
  DebugLed led(0);
  try {
    int32_t queued = 0;
    int e = m_port.QueuedBytes(queued);
    if (e != 0) {
      RecordIo(e, "CommRead (ClearCommError)");
      return -1;
    }
    // A size of 0 or below means no limit; with nothing queued, 0 is returned and data is left as
    // it was.
    int32_t toRead = queued;
    if (size > 0 && toRead > size) toRead = size;
    if (toRead <= 0) return 0;
    data.assign(static_cast<size_t>(toRead), 0);
    int32_t got = 0;
    e = m_port.Read(data.data(), toRead, got);
    if (e != 0) {
      // On a failed read data is emptied, so it never holds unread filler.
      data.clear();
      RecordIo(e, "CommRead (ReadFile)");
      return -1;
    }
    data.resize(static_cast<size_t>(got));
    m_bytesRead += static_cast<uint64_t>(got);
    return got;
  } catch (...) {
    RecordUnexpected("CommRead");
    return -1;
  }
}

int32_t clsComIO::CommRead(std::string& data, int32_t size) {
  DebugLed led(0);
  try {
    data.clear();
    int32_t queued = 0;
    int e = m_port.QueuedBytes(queued);
    if (e != 0) {
      RecordIo(e, "CommRead (ClearCommError)");
      return -1;
    }
    // Clamped so the fixed stack buffer fits: queued 5000 and size 2000 read 1024. Unlike
    // CommReadB, a size of 0 reads nothing here.
    int32_t toRead = std::min(queued, std::min(size, kTextReadLimit));
    if (toRead <= 0) return 0;
    uint8_t buffer[kTextReadLimit];
    int32_t got = 0;
    e = m_port.Read(buffer, toRead, got);
    if (e != 0) {
      RecordIo(e, "CommRead (ReadFile)");
      return -1;
    }
    // The result counts wire bytes, while data can be longer, as each byte from 0x80 up takes two
    // bytes in UTF-8.
    data = Latin1ToUtf8(std::string_view(reinterpret_cast<const char*>(buffer), static_cast<size_t>(got)));
    return got;
  } catch (...) {
    RecordUnexpected("CommRead");
    return -1;
  }
}

int32_t clsComIO::CommWriteB(std::span<const uint8_t> data) {
  DebugLed led(1);
  try {
    int32_t written = 0;
    int e = m_port.Write(data.data(), static_cast<int32_t>(data.size()), m_writeTimeout, written);
    if (e != 0) {
      RecordIo(e, "CommWrite (WriteFile)");
      return -1;
    }
    m_bytesWritten += static_cast<uint64_t>(written);
    // The write timeout ended the call: the record says so, so the caller's report is not an
    // earlier, unrelated failure.
    if (written < static_cast<int32_t>(data.size())) RecordIo(ETIMEDOUT, "CommWrite (WriteFile)");
    return written;
  } catch (...) {
    RecordUnexpected("CommWrite");
    // An unexpected exception returns 0, not -1.
    return 0;
  }
}

int32_t clsComIO::CommWrite(const std::string& data) {
  // The count returned is of Latin-1 bytes, which can be fewer than the UTF-8 bytes given.
  std::string bytes = Utf8ToLatin1(data);
  return CommWriteB(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

int32_t clsComIO::CommGetLine(int32_t& line) {
  DebugLed led(2);
  try {
    uint32_t status = 0;
    int e = m_port.GetModemStatus(status);
    if (e != 0) return RecordSystem(e, "CommReadCD (GetCommModemStatus)");
    line = static_cast<int32_t>(status);
    return 0;
  } catch (...) {
    return RecordUnexpected("CommReadCD");
  }
}

int32_t clsComIO::CommGetLine2(int32_t line, bool& state) {
  int32_t status = 0;
  int32_t result = CommGetLine(status);
  // line acts as a bit mask on the status word; on failure state is left unchanged.
  if (result == 0) state = (status & line) > 0;
  return result;
}

int32_t clsComIO::CommSetLine2(int32_t line, bool state) {
  int e = 0;
  switch (line) {
    case 1: e = SetOutputLine(OutputLine::Break, state); break;
    case 2: e = SetOutputLine(OutputLine::Dtr, state); break;
    case 3: e = SetOutputLine(OutputLine::Rts, state); break;
    default: e = EINVAL; break;
  }
  if (e != 0) return RecordSystem(e, "CommSetLine (EscapeCommFunction)");
  return 0;
}

int32_t clsComIO::CommGetError(std::string& message) const {
  // Reads the record only; nothing is cleared, so a later success leaves the old failure in place.
  message = "Error (" + std::to_string(m_errorNumber) + "): " + m_errorSource + " - " + m_errorMessage;
  return m_errorNumber;
}

int32_t clsComIO::CommGetError2(std::string& source, std::string& message) const {
  source = m_errorSource;
  message = m_errorMessage;
  return m_errorNumber;
}
