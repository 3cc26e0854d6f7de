/*
 * Runs the serial packet link to one instrument. Connect opens the port and queues a port-0
 * connect frame. A repeating service timer writes queued frames, drains the port into the
 * FrameReceiver and drops stalled or false headers. Each checked frame reaches Dispatch, which
 * raises the transport events; the port-0 connect reply goes to CompleteHandshake, which makes the
 * link Connected. Every port error goes through PortFailure and LinkReset, which return the link
 * to Idle with default sizes and raise TransportDisconnect. While m_inTransmit is set, QueueFrame
 * and SendFrameNow drop their frame and both timer ticks return at once.
 */
#include "link/clsTransport.h"

#include <cstdio>
#include <exception>
#include <limits>

#include "foundation/AppServices.h"
#include "foundation/clsOptions.h"
#include "foundation/modHelpers.h"
#include "foundation/modMain.h"
#include "link/clsSocket.h"
#include "platform/Error.h"
#include "platform/Numeric.h"
#include "platform/Text.h"

namespace {

// Mode carried in the sequence field of the port-0 connect and disconnect frames; 3 is ModeReceive
// | ModeSend.
constexpr int32_t kLinkReadWrite = 3;
// Keep-alive ping sequence numbers run 0..4095 and then wrap to 0.
constexpr int32_t kPingCounterModulo = 4096;
// A sender that writes faster than a tick parses must not hold the loop's thread for ever: each
// tick takes at most this many reads (each read takes everything queued at that moment).
constexpr int32_t kMaxReadsPerTick = 256;

// Runs one step of a sequence whose every step must run even when one before it failed.
template <class F>
void Step(F&& f) {
  // Every exception is swallowed and nothing is reported, so the steps of a destructor, reset or
  // failure sequence all run.
  try {
    f();
  } catch (...) {
  }
}

// Keeps the low 16 bits, so wide values wrap: 65535 becomes 0xFFFF (-1 as int16_t), and 70000
// becomes 4464. Unsigned16 undoes this for values 0..65535.
int16_t Wire16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }

// A 16-bit field read as the unsigned value it carries on the wire.
int32_t Unsigned16(int16_t v) { return static_cast<int32_t>(static_cast<uint16_t>(v)); }

}  // namespace

// Each timer key comes from NextSequenceNumber, so every transport has its own pair. The ping
// timer starts with interval 0 and its flag false; only SetPingInterval changes it.
clsTransport::clsTransport(IEventLoop& loop) : m_loop(loop), m_timers(loop) {
  m_port.SetRxBufferSize(64000);
  m_port.SetTxBufferSize(2048);
  SetTxSize(DefaultPacketSize);
  SetRxSize(DefaultPacketSize);
  m_serviceKey = "K" + std::to_string(NextSequenceNumber());
  m_pingKey = "K" + std::to_string(NextSequenceNumber());
  m_timers.Timer.Connect([this](const std::string& key) { ITimer_Timer(key); });
  m_timers.Add(m_serviceKey, ServiceIntervalMs, true);
  m_timers.Add(m_pingKey, 0, false);
  // All frame events are therefore raised from inside m_receiver.Receive, that is, during the
  // service tick.
  m_receiver.FrameReceived.Connect(
      [this](const LinkHeader& h, const std::vector<uint8_t>& payload) { Dispatch(h, payload); });
}

// If the link is up, the disconnect frame is written at once and ClosePort is run. The flush,
// close and timer removal that follow still run even when an earlier step throws.
clsTransport::~clsTransport() {
  Step([&] {
    if (m_state != LinkState::Idle) SendDisconnectPacket(0, kLinkReadWrite, true);
  });
  Step([&] { m_port.CommFlush(); });
  Step([&] { m_port.CommClose(); });
  Step([&] {
    m_timers.Remove(m_serviceKey);
    m_timers.Remove(m_pingKey);
  });
}

// Stores the size asked for in the next connect frame and also resets the negotiated limit to it.
void clsTransport::SetTxSize(int32_t size) {
  m_txSize = size;
  SetTransmitPacketSize(size);
}

void clsTransport::SetRxSize(int32_t size) {
  m_rxSize = size;
  SetReceivePacketSize(size);
}

// Sizes are kept within what a frame's Length field carries, so no size from the instrument can
// make every frame too long to send or make a message cut into frames of nothing.
void clsTransport::SetTransmitPacketSize(int32_t size) {
  // A size of 0 or less becomes 16, and anything above MaxPacketSize is cut to it (40000 becomes
  // 32767).
  if (size <= 0) size = 16;
  m_transmitPacketSize = size > MaxPacketSize ? MaxPacketSize : size;
}

// Only the limit changes: bytes the receiver already holds (a frame right behind the connect
// reply) stay held and are parsed with the new limit.
void clsTransport::SetReceivePacketSize(int32_t size) {
  // A size of 0 or less becomes 128; the upper limit is the same as for transmit.
  if (size <= 0) size = 128;
  m_receiver.SetReceivePacketSize(size > MaxPacketSize ? MaxPacketSize : size);
}

// Speed 1..14 gives a 20 ms tick. From 15 on, the tick is the larger of MinTimerInterval and 2: 1
// gives 2 ms and 5 gives 5 ms. The timer is disabled while its interval changes.
void clsTransport::SetTransmitSpeed(int32_t value) {
  m_transmitSpeed = value;
  m_timers.SetEnabled(m_serviceKey, false);
  int32_t interval = ServiceIntervalMs;
  if (value >= TransmitSpeedHigh) interval = m_minTimerInterval > 2 ? m_minTimerInterval : 2;
  m_timers.SetInterval(m_serviceKey, interval);
  m_timers.SetEnabled(m_serviceKey, true);
}

void clsTransport::SetPingInterval(int32_t ms) {
  m_pingInterval = ms;
  m_timers.SetEnabled(m_pingKey, false);
  // Negative values leave the ping timer disabled with interval 0.
  if (ms >= 0) {
    m_timers.SetInterval(m_pingKey, ms);
    m_timers.SetEnabled(m_pingKey, true);
  } else {
    m_timers.SetInterval(m_pingKey, 0);
  }
}

bool clsTransport::Connect() {
  // Connected re-raises TransportConnect, so channels that are still idle ask to open again.
  if (m_state == LinkState::Connecting) return true;
  if (m_state == LinkState::Connected) {
    TransportConnect();
    return true;
  }
  // Held bytes, the stall clock and unsent frames from an earlier link are discarded before the
  // port opens.
  m_receiver.Reset();
  m_waitSinceMs = m_loop.TickCount();
  m_queue.clear();
  const int32_t number = m_comportNumber;
  // A number no COM name can hold names no port, so the open fails as for a missing one.
  const int16_t port = number >= 0 && number <= std::numeric_limits<int16_t>::max() ? static_cast<int16_t>(number) : 0;
  if (m_port.CommOpen(port, m_port.PortSettings()) != 0) {
    // PortFailure raises PortError and resets the link, which raises TransportDisconnect.
    PortFailure();
    return false;
  }
  m_port.CommSetLine2(2, true);
  // Every handshake asks for DefaultPacketSize both ways, whatever an earlier link negotiated.
  SetTxSize(DefaultPacketSize);
  SetRxSize(DefaultPacketSize);
  SendConnectPacket(0, m_txSize, m_rxSize, kLinkReadWrite);
  // The state becomes Connecting only after SendConnectPacket, because that call accepts port 0
  // only while Idle.
  m_state = LinkState::Connecting;
  return true;
}

bool clsTransport::Disconnect() {
  if (m_state == LinkState::Idle) {
    TransportDisconnect();
    return true;
  }
  // With terminate set, the frame is written at once and ClosePort resets the link.
  SendDisconnectPacket(0, kLinkReadWrite, true);
  m_state = LinkState::Idle;
  return true;
}

bool clsTransport::ClosePort(bool noFlush) {
  if (!noFlush) Step([&] { m_port.CommFlush(); });
  Step([&] { m_port.CommClose(); });
  // The link is reset even if the flush or the close failed.
  LinkReset();
  return true;
}

void clsTransport::LinkReset() {
  // Interval 0 leaves the ping timer enabled but never firing.
  Step([&] { SetPingInterval(0); });
  m_queue.clear();
  m_state = LinkState::Idle;
  SetTxSize(DefaultPacketSize);
  SetRxSize(DefaultPacketSize);
  // A ping left outstanding and the failed-write count are cleared, so the next link starts
  // writing afresh.
  m_pingOutstanding = false;
  m_writeFailures = 0;
  Step([&] { SetTransmitSpeed(TransmitSpeedLow); });
  // Raised last, so handlers already see the link Idle with default sizes and no queued frames.
  Step([&] { TransportDisconnect(); });
}

void clsTransport::PortFailure() {
  // The error is copied out of the port first. Handlers of PortError then see the copied values
  // before TransportDisconnect is raised.
  Step([&] { m_lastErrorNumber = m_port.CommGetError2(m_lastErrorSource, m_lastErrorMessage); });
  Step([&] { m_port.CommClose(); });
  Step([&] { PortError(m_lastErrorNumber, m_lastErrorSource, m_lastErrorMessage); });
  Step([&] { LinkReset(); });
  Step([&] { DebugPrint(">>> Com error in " + m_lastErrorSource + ": " + m_lastErrorMessage); });
}

std::shared_ptr<clsSocket> clsTransport::CreateSocket(int32_t port, int32_t readWriteMode) {
  auto socket = std::make_shared<clsSocket>();
  // shared_from_this needs the transport to be owned by a std::shared_ptr; the channel keeps only
  // a weak reference.
  socket->SetTransport(shared_from_this());
  socket->SetPort(port);
  socket->SetReadWriteMode(readWriteMode);
  // Port and mode are set first, so this channel can answer the raised TransportConnect.
  if (m_state == LinkState::Connected) TransportConnect();
  return socket;
}

void clsTransport::ITimer_Timer(const std::string& key) {
  if (key == m_serviceKey) ServiceTick();
  else if (key == m_pingKey) PingTick();
}

void clsTransport::ServiceTick() {
  // A tick that starts while another is running, while a frame is being built, or while the link
  // is Idle returns at once.
  if (m_inTransmit || m_state == LinkState::Idle || m_serviceBusy) return;
  m_serviceBusy = true;
  try {
    int32_t line = 0;
    if (m_port.CommGetLine(line) != 0) {
      PortFailure();
      m_serviceBusy = false;
      return;
    }
    // Writes at most TransmitSpeed frames. The loop stops at the first short write, so that frame
    // is retried whole on the next tick. Two short writes in a row make the next tick fail the
    // link.
    for (int32_t i = 0; i < m_transmitSpeed && !m_queue.empty(); ++i) {
      if (!WriteNextQueuedFrame()) {
        PortFailure();
        m_serviceBusy = false;
        return;
      }
      if (m_writeFailures > 0) break;
    }
    // Stops once the state turns Idle, for example when a port-0 disconnect frame dispatched
    // during Receive has closed the port.
    for (int32_t reads = 0; reads < kMaxReadsPerTick && m_state != LinkState::Idle; ++reads) {
      int32_t n = m_port.CommReadB(m_readBuffer, 0);
      if (n == 0) break;
      if (n < 0) {
        PortFailure();
        m_serviceBusy = false;
        return;
      }
      m_receiver.Receive(m_readBuffer.data(), n);
    }
    const uint32_t now = m_loop.TickCount();
    // While hunting, or with nothing held, the stall clock restarts. The subtraction is unsigned,
    // so it stays right when the tick counter wraps.
    if (m_receiver.State() == FrameReceiver::Hunt || m_receiver.Count() == 0) {
      m_waitSinceMs = now;
      m_searchedCount = -1;
    } else if (const uint32_t waited = now - m_waitSinceMs; waited >= StalledFrameMs) {
      // A paused instrument sends nothing more; a false header is followed by the frames after it.
      bool falseHeader = waited >= FrameRestTimeoutMs;
      // The held bytes are searched again only when their count has changed since the last search,
      // so a stalled frame is not rescanned every 20 ms.
      if (!falseHeader && m_receiver.Count() != m_searchedCount) {
        m_searchedCount = m_receiver.Count();
        falseHeader = m_receiver.HoldsCheckedFrameBehind();
      }
      if (falseHeader) {
        m_waitSinceMs = now;
        m_searchedCount = -1;
        m_receiver.Resync();
      }
    }
  } catch (...) {
    // An exception from writing, reading or an event handler is reported here. m_serviceBusy is
    // still cleared afterwards.
    ReportCurrentError("clsTransport.ITimer_Timer");
  }
  m_serviceBusy = false;
}

void clsTransport::PingTick() {
  if (m_inTransmit || m_state != LinkState::Connected) return;
  // Dispatch clears the flag on any checked frame, not only on ping replies. At the 250 ms
  // interval, PingFailed fires after a whole interval with no frame received; it does not reset
  // the link itself.
  if (m_pingOutstanding) {
    m_pingOutstanding = false;
    PingFailed();
    return;
  }
  SendKeepAlivePing();
  m_pingOutstanding = true;
}

bool clsTransport::WriteNextQueuedFrame() {
  if (m_queue.empty()) return true;
  // Only returns false when the previous two writes were both short.
  if (m_writeFailures >= 2) return false;
  const std::vector<uint8_t>& frame = m_queue.front();
  int32_t written = m_port.CommWriteB(frame);
  // The frame stays at the front of the queue, and the next attempt writes it from its start.
  if (written < static_cast<int32_t>(frame.size())) {
    ReportWriteFailure();
    ++m_writeFailures;
    return true;
  }
  m_writeFailures = 0;
  m_queue.pop_front();
  return true;
}

void clsTransport::ReportWriteFailure() {
  m_lastErrorNumber = m_port.CommGetError2(m_lastErrorSource, m_lastErrorMessage);
  const std::string text = ">>> Com error in " + m_lastErrorSource + ": " + m_lastErrorMessage;
  DebugPrint(text);
  if (AppOptions && AppOptions->ComMonitorOn()) {
    if (auto monitor = AppOptions->ComMonitor()) monitor->AddSend(text + "\r\n");
  }
}

void clsTransport::QueueFrame(const LinkHeader& header, std::span<const uint8_t> payload) {
  if (m_inTransmit) {
    DebugPrint("InTX Send");
    return;
  }
  m_inTransmit = true;
  try {
    // A payload larger than the negotiated transmit size is dropped without any report.
    if (static_cast<int64_t>(payload.size()) <= m_transmitPacketSize)
      m_queue.push_back(LinkFrame::BuildFrame(header, payload));
  } catch (...) {
    m_inTransmit = false;
    throw;
  }
  m_inTransmit = false;
}

void clsTransport::SendFrameNow(const LinkHeader& header, std::span<const uint8_t> payload) {
  if (m_inTransmit) {
    DebugPrint("InTX SendNow");
    return;
  }
  m_inTransmit = true;
  try {
    // Unlike the queued path, a short write is not retried; the frame is lost.
    if (static_cast<int64_t>(payload.size()) <= m_transmitPacketSize && m_writeFailures < 2) {
      std::vector<uint8_t> frame = LinkFrame::BuildFrame(header, payload);
      if (m_port.CommWriteB(frame) < static_cast<int32_t>(frame.size())) {
        ReportWriteFailure();
        ++m_writeFailures;
      } else {
        m_writeFailures = 0;
      }
    }
  } catch (...) {
    m_inTransmit = false;
    throw;
  }
  m_inTransmit = false;
}

void clsTransport::SendAscii(int32_t port, const std::string& s, int32_t packetNumber, int32_t packetCount,
                             int32_t sequence, int16_t checksumOffset) {
  if (m_state != LinkState::Connected) return;
  const std::string bytes = Utf8ToLatin1(s);
  std::span<const uint8_t> payload(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // The size is checked after the Latin-1 conversion, because the frame carries those bytes.
  if (static_cast<int64_t>(payload.size()) > m_transmitPacketSize) return;
  LinkHeader h = LinkFrame::MakeHeader(FrameKind::Ascii, Wire16(port), Wire16(packetCount), Wire16(packetNumber),
                                       Wire16(sequence), payload);
  // The offset is added modulo 2^16 after the header is built, so a bad frame differs from a good
  // one only in its checksum.
  h.Checksum = static_cast<int16_t>(static_cast<uint16_t>(h.Checksum) + static_cast<uint16_t>(checksumOffset));
  if (checksumOffset == 0) ToggleTxIndicator();
  QueueFrame(h, payload);
}

void clsTransport::SendAsciiPacket(int32_t port, const std::string& s, int32_t packetNumber, int32_t packetCount,
                                   int32_t sequence) {
  SendAscii(port, s, packetNumber, packetCount, sequence, 0);
}

void clsTransport::SendBadAsciiPacket(int32_t port, const std::string& s, int32_t packetNumber, int32_t packetCount,
                                      int32_t sequence) {
  SendAscii(port, s, packetNumber, packetCount, sequence, 1);
}

void clsTransport::SendDataPacket(int32_t port, std::span<const uint8_t> data, int32_t packetNumber,
                                  int32_t packetCount, int32_t sequence, int32_t length, bool terminate) {
  if (m_state != LinkState::Connected) return;
  // This check comes after the state check, so a bad length is not raised while the link is down.
  if (length < 0 || static_cast<size_t>(length) > data.size())
    throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsTransport.SendDataPacket");
  std::span<const uint8_t> payload = data.first(static_cast<size_t>(length));
  if (static_cast<int64_t>(payload.size()) > m_transmitPacketSize) return;
  const LinkHeader h = LinkFrame::MakeHeader(FrameKind::Data, Wire16(port), Wire16(packetCount),
                                             Wire16(packetNumber), Wire16(sequence), payload);
  ToggleTxIndicator();
  if (!m_bypassTxQueue) {
    if (!terminate) {
      QueueFrame(h, payload);
      return;
    }
    // The queue is emptied so this frame is written first. The port is then closed without a
    // flush, even if the write was short.
    m_queue.clear();
    QueueFrame(h, payload);
    WriteNextQueuedFrame();
    ClosePort(true);
    return;
  }
  SendFrameNow(h, payload);
  if (terminate) ClosePort(true);
}

void clsTransport::SendConnectPacket(int32_t port, int32_t txSize, int32_t rxSize, int32_t readWrite) {
  // Port 0 is the link handshake, allowed only while Idle; channel connect frames need the link
  // Connected.
  const bool allowed = port == 0 ? m_state == LinkState::Idle : m_state == LinkState::Connected;
  if (!allowed) return;
  const std::vector<uint8_t> payload = LinkFrame::ConnectPayload(Wire16(txSize), Wire16(rxSize));
  ToggleTxIndicator();
  QueueFrame(LinkFrame::MakeHeader(FrameKind::Connect, Wire16(port), 1, 0, Wire16(readWrite), payload), payload);
}

void clsTransport::SendDisconnectPacket(int32_t port, int32_t readWrite, bool terminate) {
  const bool allowed = port == 0 ? m_state != LinkState::Idle : m_state == LinkState::Connected;
  if (!allowed) return;
  const LinkHeader h = LinkFrame::MakeHeader(FrameKind::Disconnect, Wire16(port), 1, 0, Wire16(readWrite), {});
  ToggleTxIndicator();
  if (!terminate) {
    QueueFrame(h, {});
    return;
  }
  m_queue.clear();
  QueueFrame(h, {});
  WriteNextQueuedFrame();
  ClosePort(true);
}

void clsTransport::SendKeepAlivePing() {
  if (m_state != LinkState::Connected) return;
  const LinkHeader h = LinkFrame::MakeHeader(FrameKind::Ping, 0, 0, 0, Wire16(m_pingCounter), {});
  // The number advances after the header is built; the time frame reuses the current value without
  // advancing it.
  m_pingCounter = (m_pingCounter + 1) % kPingCounterModulo;
  QueueFrame(h, {});
}

void clsTransport::SendTimeFrame() {
  if (m_state != LinkState::Connected) return;
  const std::vector<uint8_t> payload = LinkFrame::UtcTimePayload();
  ToggleTxIndicator();
  QueueFrame(LinkFrame::MakeHeader(FrameKind::Time, 0, 0, 0, Wire16(m_pingCounter), payload), payload);
}

void clsTransport::PingTest(int32_t& dataSize, int32_t nrPings) {
  // The size is clipped before it is checked: 40000 with a 16384 limit leaves dataSize at 16384,
  // while 0 raises the error.
  if (dataSize > m_transmitPacketSize) dataSize = m_transmitPacketSize;
  if (dataSize < 1) throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsTransport.PingTest");
  const std::vector<uint8_t> payload = LinkFrame::PingTestPayload(dataSize);
  DebugPrint("Ping test: " + std::to_string(nrPings) + " Pings with " + std::to_string(dataSize) + " bytes");
  m_pingTestCount = 0;
  const double start = m_loop.Seconds();
  for (int32_t i = 1; i <= nrPings; ++i) {
    if (m_state != LinkState::Connected) continue;
    QueueFrame(LinkFrame::MakeHeader(FrameKind::Ping, 0, 0, 0, NarrowI16(i), payload), payload);
    ++m_pingTestCount;
  }
  // Measures only the time taken to queue the frames, not to send them.
  const float elapsedMs = static_cast<float>((m_loop.Seconds() - start) * 1000.0);
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(elapsedMs));
  DebugPrint("Ping test sent: " + std::string(text) + " ms");
}

void clsTransport::CompleteHandshake(int32_t first, int32_t second) {
  // The instrument's values can only lower the limits. A reply of first=512 and second=1024
  // against 16384 gives receive 512 and transmit 1024.
  if (second < m_transmitPacketSize) SetTransmitPacketSize(second);
  if (first < m_receiver.ReceivePacketSize()) SetReceivePacketSize(first);
  // The state is set before SendTimeFrame, which sends nothing unless the link is Connected.
  m_state = LinkState::Connected;
  SendTimeFrame();
  TransportConnect();
  SetPingInterval(KeepAliveIntervalMs);
}

void clsTransport::Dispatch(const LinkHeader& h, const std::vector<uint8_t>& payload) {
  // Any checked frame counts as a ping answer and restarts the stall clock.
  m_pingOutstanding = false;
  m_waitSinceMs = m_loop.TickCount();
  const int32_t port = Unsigned16(h.Port);
  switch (h.Kind) {
    case FrameKind::Info:
      ToggleRxIndicator();
      break;
    case FrameKind::ConnectReply: {
      ToggleRxIndicator();
      int16_t first = 0, second = 0;
      LinkFrame::DecodeConnectPayload(payload, first, second);
      // The sizes are unsigned on the wire: 0x8000 and above are large sizes, not negative ones.
      if (port != 0) ConnectEvent(port, h.Sequence, Unsigned16(first), Unsigned16(second));
      else if (m_state == LinkState::Connecting) CompleteHandshake(Unsigned16(first), Unsigned16(second));
      break;
    }
    case FrameKind::Disconnect:
      ToggleRxIndicator();
      if (port != 0) DisconnectEvent(port, h.Sequence);
      else ClosePort(false);
      break;
    case FrameKind::Ping:
      // A ping with a payload is a ping-test echo and counts PingTestCount down; an empty one is
      // raised as PingReceived.
      if (h.Length > 0) {
        --m_pingTestCount;
        DebugPrint("Ping #" + std::to_string(h.Sequence) + " w " + std::to_string(h.Length) + "bytes; " +
                   std::to_string(m_pingTestCount) + " remaining");
      } else {
        PingReceived(h.Sequence);
      }
      break;
    case FrameKind::Data:
      ToggleRxIndicator();
      DataPacket(port, h.PacketNumber, h.PacketCount, h.Sequence, payload, h.Length);
      break;
    case FrameKind::Ascii: {
      ToggleRxIndicator();
      const std::string text =
          Latin1ToUtf8(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
      AsciiPacket(port, h.PacketNumber, h.PacketCount, h.Sequence, text);
      break;
    }
    default:
      break;
  }
}
