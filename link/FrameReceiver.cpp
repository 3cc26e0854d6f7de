/*
 * Reassembles link frames from a byte stream held in a ring buffer. Receive appends bytes and runs
 * a state machine that hunts for FrameMark, checks the header (Reserved zero, Length within
 * m_receivePacketSize) and checks the payload against the header's checksum, the low 16 bits of
 * the payload's byte sum; FrameReceived gets each good frame. Any bad header drops one byte and
 * hunts again, so a false mark costs one byte. m_busy stops Receive and Resync from starting a
 * pass while another runs. Errors raised in a pass are posted to the event loop.
 */
#include "link/FrameReceiver.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "foundation/AppHooks.h"
#include "foundation/modHelpers.h"
#include "foundation/modMain.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"

// A Length field is at most 32767, so the largest frame always fits in the buffer and a parser
// waiting for the rest of a frame can always take more bytes.
static_assert(FrameHeaderSize + 32767 < FrameReceiver::Capacity);

FrameReceiver::FrameReceiver() : m_storage(StorageSize, 0) {}

// Empties the buffer and goes back to hunting; m_busy is left as it is.
void FrameReceiver::Reset() {
  m_count = 0;
  m_head = 0;
  m_tail = 0;
  m_state = Hunt;
}

// Returns the number of bytes taken. A call made while a pass runs takes none, and bytes that
// still find no room when the pass ends are dropped with a log line.
int32_t FrameReceiver::Receive(const uint8_t* bytes, int32_t count) {
  if (count <= 0) return 0;
  if (m_busy) {
    Log("*** Receive Function Busy: Count = " + std::to_string(count) + "; BufferCount = " + std::to_string(m_count));
    return 0;
  }
  m_busy = true;
  int32_t remaining = count;
  GuardedPass(bytes, count, remaining);
  m_busy = false;
  return count - remaining;
}

// Treats the frame at the front as false: drops its mark byte and hunts on through what is held,
// with no new input.
void FrameReceiver::Resync() {
  if (m_busy || m_state == Hunt || m_count == 0) return;
  m_busy = true;
  ReportDataLost(1, "Resync: frame incomplete");
  Skip(1);
  m_state = Hunt;
  int32_t remaining = 0;
  GuardedPass(nullptr, 0, remaining);
  m_busy = false;
}

// True when, past the first byte, the held bytes contain a whole frame that passes the same header
// checks as Pass and whose checksum matches.
bool FrameReceiver::HoldsCheckedFrameBehind() const {
  if (m_state == Hunt || m_count <= FrameHeaderSize) return false;
  std::vector<uint8_t> held(static_cast<size_t>(m_count));
  Peek(0, m_count, held.data());
  // Running sums, so that every candidate's checksum costs one subtraction.
  std::vector<uint32_t> sums(held.size() + 1, 0);
  // sums[k] is the total of held[0..k-1], so a payload from p to end-1 sums to sums[end] -
  // sums[p].
  for (size_t k = 0; k < held.size(); ++k) sums[k + 1] = sums[k] + held[k];
  for (size_t at = 1; at + FrameHeaderSize <= held.size(); ++at) {
    if (held[at] != FrameMark) continue;
    const LinkHeader h = LinkFrame::DecodeHeader(held.data() + at);
    if (h.Reserved != 0 || h.Length < 0 || h.Length > m_receivePacketSize) continue;
    const size_t end = at + FrameHeaderSize + static_cast<size_t>(h.Length);
    if (end > held.size()) continue;
    const uint32_t sum = sums[end] - sums[at + FrameHeaderSize];
    if (static_cast<uint16_t>(sum & 0xFFFF) == static_cast<uint16_t>(h.Checksum)) return true;
  }
  return false;
}

// Catching here lets the caller always clear m_busy; an escaping exception would leave it set and
// block every later Receive.
void FrameReceiver::GuardedPass(const uint8_t* bytes, int32_t count, int32_t& remaining) {
  try {
    Pass(bytes, count, remaining);
  } catch (const Error& e) {
    Error report = e;
    if (report.Source.empty()) report.Source = "FrameReceiver.Receive";
    // A pass runs inside the service tick, where no box may open: the report waits its turn.
    EventLoop().Post([report] { ShowErrorReport(report.Number, report.Description, report.Source); });
  } catch (const std::exception& e) {
    std::string text = e.what();
    // Exceptions other than Error are reported with the out-of-memory number.
    EventLoop().Post([text] { ShowErrorReport(RtErr::OutOfMemory, text, "FrameReceiver.Receive"); });
  }
}

void FrameReceiver::Pass(const uint8_t* bytes, int32_t count, int32_t& remaining) {
  // Each round first tops up the buffer from the input, then takes one parser step; a state that
  // needs more bytes than are held breaks out.
  while (remaining > 0 || m_count > 0) {
    if (remaining > 0) remaining -= Write(bytes + (count - remaining), remaining);

    if (m_state == Hunt) {
      int32_t distance = Find(FrameMark);
      // Find returns m_count when there is no mark; then every held byte is flushed and the state
      // stays Hunt.
      if (distance < m_count) m_state = Header;
      if (distance > 0) {
        ReportDataLost(distance, "Flush " + std::to_string(distance) + " bytes");
        Skip(distance);
      }
    } else if (m_state == Header) {
      if (m_count < FrameHeaderSize) break;
      LinkHeader h;
      PeekHeader(h);
      if (h.Reserved != 0) {
        ReportDataLost(1, "Invalid Reserved: " + std::to_string(h.Reserved));
        Skip(1);
        m_state = Hunt;
      } else if (h.Length >= 0 && h.Length <= m_receivePacketSize) {
        if (h.Length > 0) {
          m_state = Payload;
        } else if (h.Checksum != 0) {
          // The sum of no bytes is 0: anything else is a corrupt header, which would otherwise
          // pass with no check at all (a false link disconnect closes the port).
          ReportDataLost(1, "Checksum 0 <> " + HexStr(h.Checksum) + "; PLength = 0");
          Skip(1);
          m_state = Hunt;
        } else {
          // The frame leaves the buffer and the state resets before the callback, so the callback
          // sees a receiver ready for the next frame.
          Skip(FrameHeaderSize);
          m_state = Hunt;
          FrameReceived(h, std::vector<uint8_t>());
        }
      } else {
        ReportDataLost(1, "Invalid length: " + std::to_string(h.Length));
        Skip(1);
        m_state = Hunt;
      }
    } else {
      LinkHeader h;
      PeekHeader(h);
      const int32_t length = h.Length;
      // Waits for the whole payload; the static_assert above guarantees it fits.
      if (m_count < length + FrameHeaderSize) break;
      uint16_t sum = Sum(FrameHeaderSize, length);
      if (sum != static_cast<uint16_t>(h.Checksum)) {
        ReportDataLost(1, "Checksum " + HexStr(static_cast<int16_t>(sum)) + " <> " + HexStr(h.Checksum) +
                              "; PLength = " + std::to_string(length));
        Skip(1);
        m_state = Hunt;
      } else {
        std::vector<uint8_t> payload(static_cast<size_t>(length));
        Peek(FrameHeaderSize, length, payload.data());
        Skip(length + FrameHeaderSize);
        m_state = Hunt;
        FrameReceived(h, payload);
      }
    }
  }
  // Input is left over only after a break with the buffer full.
  if (remaining > 0)
    Log(">>> Buffer overflow: " + std::to_string(remaining) + " of " + std::to_string(count));
}

int32_t FrameReceiver::Write(const uint8_t* bytes, int32_t count) {
  // Takes only what fits in the free space and splits the copy where storage wraps: with 2 bytes
  // left before the end and 5 to write, 2 go at the end, 3 at the start, and the head moves to 3.
  const int32_t n = std::min(count, Capacity - m_count);
  if (n <= 0) return 0;
  const int32_t first = std::min(n, StorageSize - m_head);
  std::memcpy(m_storage.data() + m_head, bytes, static_cast<size_t>(first));
  if (n > first) std::memcpy(m_storage.data(), bytes + first, static_cast<size_t>(n - first));
  m_head = (m_head + n) % StorageSize;
  m_count += n;
  return n;
}

void FrameReceiver::Skip(int32_t n) {
  m_tail = (m_tail + n) % StorageSize;
  m_count -= n;
  // Recomputes the count from the head and tail and logs any difference from m_count.
  const int32_t computed = m_head >= m_tail ? m_head - m_tail : StorageSize - m_tail + m_head;
  if (computed != m_count)
    Log(">>> Buffer Error: " + std::to_string(m_count) + " <> " + std::to_string(computed));
}

int32_t FrameReceiver::Find(uint8_t value) const {
  // Searches the two contiguous runs from the tail; the result is the distance from the tail.
  const int32_t first = std::min(m_count, StorageSize - m_tail);
  const uint8_t* base = m_storage.data();
  if (const void* p = std::memchr(base + m_tail, value, static_cast<size_t>(first)))
    return static_cast<int32_t>(static_cast<const uint8_t*>(p) - (base + m_tail));
  if (const void* p = std::memchr(base, value, static_cast<size_t>(m_count - first)))
    return first + static_cast<int32_t>(static_cast<const uint8_t*>(p) - base);
  return m_count;
}

void FrameReceiver::Peek(int32_t offset, int32_t n, uint8_t* out) const {
  // Clamped to the held bytes; nothing is consumed.
  n = std::min(n, m_count - offset);
  if (n <= 0) return;
  const int32_t start = (m_tail + offset) % StorageSize;
  const int32_t first = std::min(n, StorageSize - start);
  std::memcpy(out, m_storage.data() + start, static_cast<size_t>(first));
  if (n > first) std::memcpy(out + first, m_storage.data(), static_cast<size_t>(n - first));
}

bool FrameReceiver::PeekHeader(LinkHeader& header) const {
  if (m_count < FrameHeaderSize) return false;
  uint8_t bytes[FrameHeaderSize];
  Peek(0, FrameHeaderSize, bytes);
  header = LinkFrame::DecodeHeader(bytes);
  return true;
}

// Wraps like the checksum field: 300 bytes of 0xFF sum to 76500, 0x12AD4, returned as 0x2AD4.
uint16_t FrameReceiver::Sum(int32_t offset, int32_t n) const {
  n = std::min(n, m_count - offset);
  uint32_t sum = 0;
  if (n <= 0) return 0;
  const int32_t start = (m_tail + offset) % StorageSize;
  const int32_t first = std::min(n, StorageSize - start);
  const uint8_t* p = m_storage.data() + start;
  for (int32_t i = 0; i < first; ++i) sum += p[i];
  p = m_storage.data();
  for (int32_t i = 0; i < n - first; ++i) sum += p[i];
  return static_cast<uint16_t>(sum & 0xFFFF);
}

bool FrameReceiver::Logging() const {
  // Logging is on when a sink is set or debug mode is on.
  if (LogSink) return true;
  return DebugModeOn();
}

void FrameReceiver::Log(const std::string& line) const {
  if (LogSink) LogSink(line);
  else DebugPrint(line);
}

// Called before the Skip, so the hex dump shows the bytes about to be dropped, at most the n held
// at the front.
void FrameReceiver::ReportDataLost(int32_t n, const std::string& text) const {
  if (!Logging()) return;
  std::string line = ">>> Data lost: " + std::to_string(n) + "; Buffer: " + std::to_string(m_count) +
                     " H=" + std::to_string(m_head) + " T=" + std::to_string(m_tail) +
                     "; State: " + std::to_string(static_cast<int32_t>(m_state));
  if (!text.empty()) line += "; " + text;
  Log(line);
  if (n < 1) return;
  std::vector<uint8_t> held(static_cast<size_t>(std::min(n, m_count)));
  Peek(0, static_cast<int32_t>(held.size()), held.data());
  std::string data = "Data: ";
  data.reserve(6 + held.size() * 3);
  for (uint8_t b : held) data += HexStr(b, 2) + " ";
  Log(data);
}
