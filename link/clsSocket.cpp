/*
 * Carries one port's messages over a shared transport. Outgoing text and data are cut into
 * numbered frames under one sequence number, and incoming frames are joined back into whole
 * messages. When the transport connects, OnTransportConnect sends the requested sizes; the reply
 * narrows them, sets the send and receive mode and raises Connect. Incoming frames that pass Takes
 * are collected while their sequence continues, then raised as DataPacket or AsciiPacket on their
 * last frame. Close drops any partial message and raises Connect(0).
 */
#include "link/clsSocket.h"

#include <algorithm>
#include <cstddef>

#include "foundation/modMain.h"
#include "link/clsTransport.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace {

// Sequence numbers run from 0 to 32767, then wrap to 0.
constexpr int32_t kSequenceModulo = 32768;
// A message needing more frames raises Overflow before any frame is sent.
constexpr int64_t kMaxPackets = 32767;

std::string PacketNumberError(int32_t sequence, int32_t got, int32_t expected, int32_t count) {
  return ">>> Packet Number Error: " + std::to_string(sequence) + "; Got " + std::to_string(got) + " instead of " +
         std::to_string(expected) + " of " + std::to_string(count);
}

}  // namespace

clsSocket::clsSocket() = default;

clsSocket::~clsSocket() { SetTransport(nullptr); }

void clsSocket::SetTransport(const std::shared_ptr<clsTransport>& transport) {
  // All subscriptions go before new ones are made, so switching transports leaves no handler on
  // the old one.
  m_plainSubs.clear();
  m_connectSub.Reset();
  m_disconnectSub.Reset();
  m_portErrorSub.Reset();
  m_pingSub.Reset();
  m_dataSub.Reset();
  m_asciiSub.Reset();
  m_transport = transport;
  if (!transport) return;
  m_plainSubs.push_back(transport->TransportConnect.Subscribe([this] { OnTransportConnect(); }));
  m_plainSubs.push_back(transport->TransportDisconnect.Subscribe([this] { Close(); }));
  m_connectSub = transport->ConnectEvent.Subscribe(
      [this](int32_t port, int32_t rw, int32_t tx, int32_t rx) { OnConnectReply(port, rw, tx, rx); });
  m_disconnectSub = transport->DisconnectEvent.Subscribe([this](int32_t port, int32_t) {
    if (port == m_port) Close();
  });
  m_portErrorSub = transport->PortError.Subscribe(
      [this](int32_t number, const std::string& source, const std::string& text) { PortError(number, source, text); });
  m_pingSub = transport->PingReceived.Subscribe([this](int32_t sequence) { PingReceived(sequence); });
  m_dataSub = transport->DataPacket.Subscribe(
      [this](int32_t port, int32_t number, int32_t count, int32_t sequence, const std::vector<uint8_t>& data,
             int32_t length) { OnDataPacket(port, number, count, sequence, data, length); });
  m_asciiSub = transport->AsciiPacket.Subscribe(
      [this](int32_t port, int32_t number, int32_t count, int32_t sequence, const std::string& data) {
        OnAsciiPacket(port, number, count, sequence, data);
      });
}

void clsSocket::SetTxPacketSize(int32_t size) {
  m_requestedTx = size;
  // The requested value is kept as given for the connect packet. A value of 0 or less means 16
  // (transmit) or 128 (receive) until negotiation.
  m_txPacketSize = size <= 0 ? 16 : size;
}

void clsSocket::SetRxPacketSize(int32_t size) {
  m_requestedRx = size;
  m_rxPacketSize = size <= 0 ? 128 : size;
}

void clsSocket::SetPort(int32_t port) {
  if (m_state == SocketState::Idle) m_port = port;
}

void clsSocket::SetReadWriteMode(int32_t mode) {
  if (m_state == SocketState::Idle) m_readWriteMode = mode;
}

int32_t clsSocket::TakeSequence() {
  int32_t s = m_sequence;
  m_sequence = (m_sequence + 1) % kSequenceModulo;
  return s;
}

void clsSocket::SendAscii(const std::string& s) { SendAsciiMessage(s, false); }

void clsSocket::SendBadAscii(const std::string& s) { SendAsciiMessage(s, true); }

void clsSocket::SendAsciiMessage(const std::string& s, bool bad) {
  // Without send mode or a live transport, nothing is sent and no sequence number is used.
  if (!(m_mode & ModeSend)) return;
  auto transport = m_transport.lock();
  if (!transport) return;
  // Cut in characters of the wire (one byte each), not in bytes of the program's text.
  const std::string wire = Utf8ToLatin1(s);
  const size_t size = static_cast<size_t>(transport->TransmitPacketSize());
  // 100 characters with a frame size of 40 give (99 / 40) + 1 = 3 frames of 40, 40 and 20; an
  // empty text still takes one empty frame.
  const int64_t frames = wire.empty() ? 1 : static_cast<int64_t>((wire.size() - 1) / size) + 1;
  if (frames > kMaxPackets) throw Error::Runtime(RtErr::Overflow, "clsSocket.SendAscii");
  const int32_t sequence = TakeSequence();
  int32_t number = 0;
  size_t pos = 0;
  while (wire.size() - pos > size) {
    // Each frame before the last announces one frame more than its own number. Only the final
    // frame, with count number + 1, meets the receiver's completion test.
    transport->SendAsciiPacket(m_port, Latin1ToUtf8(std::string_view(wire).substr(pos, size)), number, number + 2,
                               sequence);
    pos += size;
    ++number;
  }
  const std::string rest = Latin1ToUtf8(std::string_view(wire).substr(pos));
  if (bad) transport->SendBadAsciiPacket(m_port, rest, number, number + 1, sequence);
  else transport->SendAsciiPacket(m_port, rest, number, number + 1, sequence);
}

void clsSocket::SendData(std::span<const uint8_t> data, int32_t length, bool terminate) {
  if (!(m_mode & ModeSend)) return;
  auto transport = m_transport.lock();
  if (!transport) return;
  if (length < 0 || static_cast<size_t>(length) > data.size())
    throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsSocket.SendData");
  const int32_t size = transport->TransmitPacketSize();
  // 100 bytes with a frame size of 40 give 3 frames of 40, 40 and 20, each announcing 3. A length
  // of 0 sends nothing, and only the last frame carries terminate.
  const int64_t count = (static_cast<int64_t>(length) + size - 1) / size;
  if (count == 0) return;
  if (count > kMaxPackets) throw Error::Runtime(RtErr::Overflow, "clsSocket.SendData");
  const int32_t sequence = TakeSequence();
  const int32_t n = static_cast<int32_t>(count);
  int32_t offset = 0, number = 0;
  while (static_cast<int64_t>(size) + offset < length) {
    transport->SendDataPacket(m_port, data.subspan(static_cast<size_t>(offset), static_cast<size_t>(size)), number, n,
                              sequence, size, false);
    offset += size;
    ++number;
  }
  transport->SendDataPacket(m_port, data.subspan(static_cast<size_t>(offset)), number, n, sequence, length - offset,
                            terminate);
}

void clsSocket::OnTransportConnect() {
  // Needs a port from 1 to 65535 and an idle socket. Sizes return to the requested ones because a
  // previous connection may have narrowed them.
  if (m_port <= 0 || m_port > 0xFFFF || m_state != SocketState::Idle) return;
  auto transport = m_transport.lock();
  if (!transport) return;
  m_state = SocketState::Connecting;
  m_txPacketSize = m_requestedTx <= 0 ? 16 : m_requestedTx;
  m_rxPacketSize = m_requestedRx <= 0 ? 128 : m_requestedRx;
  transport->SendConnectPacket(m_port, m_requestedTx, m_requestedRx, m_readWriteMode);
}

void clsSocket::OnConnectReply(int32_t port, int32_t readWrite, int32_t txSize, int32_t rxSize) {
  if (port != m_port) return;
  int32_t mode = 0;
  // Each size becomes the smaller of ours and the peer's, e.g. 128 and 64 give 64; a result of 0
  // or less falls back to the default.
  if (readWrite & 1) {
    int32_t v = txSize < m_txPacketSize ? txSize : m_txPacketSize;
    m_txPacketSize = v <= 0 ? 16 : v;
    mode = ModeSend;
  }
  if (readWrite & 2) {
    int32_t v = rxSize < m_rxPacketSize ? rxSize : m_rxPacketSize;
    m_rxPacketSize = v <= 0 ? 128 : v;
    mode |= ModeReceive;
  }
  m_mode = mode;
  // Only the first reply while connecting raises Connect; a later one just updates sizes and mode.
  if (m_state == SocketState::Connecting) {
    m_state = SocketState::Connected;
    Connect(m_mode);
  }
}

void clsSocket::Close() {
  m_mode = 0;
  m_state = SocketState::Idle;
  // A message cut short by the closing is never completed by frames of the next connection.
  AbandonData();
  AbandonAscii();
  Connect(0);
}

void clsSocket::AbandonData() {
  m_dataActive = false;
  m_data.clear();
  m_data.shrink_to_fit();
  m_dataExpected = 0;
}

void clsSocket::AbandonAscii() {
  m_asciiActive = false;
  m_ascii.clear();
}

void clsSocket::OnDataPacket(int32_t port, int32_t packetNumber, int32_t packetCount, int32_t sequence,
                             const std::vector<uint8_t>& data, int32_t length) {
  if (!Takes(port)) return;
  // Frame 0 drops any message in progress. The cap is the frame count times this frame's length,
  // e.g. 3 frames of 40 bytes allow 120.
  if (packetNumber == 0) {
    if (packetCount < 1) return;
    const int64_t announced = static_cast<int64_t>(packetCount) * length;
    AbandonData();
    if (announced > MaxMessageSize) {
      DebugPrint(">>> Message too long: " + std::to_string(announced) + " bytes announced on port " +
                 std::to_string(port));
      return;
    }
    m_dataActive = true;
    m_dataSequence = sequence;
    m_dataNext = 0;
    m_dataExpected = announced;
  }
  // Frames of no message begun here (a repeated last frame, the rest of an ignored message).
  if (!m_dataActive) return;
  if (sequence != m_dataSequence) return;
  if (packetNumber != m_dataNext) DebugPrint(PacketNumberError(sequence, packetNumber, m_dataNext, packetCount));
  // Out-of-order frames are logged but kept. Expecting 1 and getting 3 moves the next expected
  // number to 4.
  m_dataNext = packetNumber > m_dataNext ? packetNumber + 1 : m_dataNext + 1;
  // The buffer grows with the bytes that really arrive, never beyond what the first frame announced.
  const size_t take = length <= 0 ? 0 : std::min(data.size(), static_cast<size_t>(length));
  // A frame that would pass the cap is skipped whole, not cut.
  if (static_cast<int64_t>(m_data.size() + take) <= m_dataExpected)
    m_data.insert(m_data.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(take));
  // The last frame delivers what was collected, even with frames missing.
  if (packetNumber == packetCount - 1) {
    std::vector<uint8_t> message = std::move(m_data);
    AbandonData();
    DataPacket(port, message, static_cast<int32_t>(message.size()));
  }
}

void clsSocket::OnAsciiPacket(int32_t port, int32_t packetNumber, int32_t packetCount, int32_t sequence,
                              const std::string& data) {
  if (!Takes(port)) return;
  // With MonitorAll, the order checks are skipped and every frame of the port is appended.
  if (!MonitorAll) {
    // A text with a hole in it is never handed on: a lost frame drops its whole message, and the
    // next message starts clean at its packet 0.
    if (packetNumber == 0) {
      // A new frame 0 while a message is open logs the unfinished one before dropping it.
      if (m_asciiActive) DebugPrint(PacketNumberError(m_asciiSequence, 0, m_asciiNext, packetCount));
      AbandonAscii();
      m_asciiActive = true;
      m_asciiSequence = sequence;
      m_asciiNext = 0;
    } else if (!m_asciiActive || sequence != m_asciiSequence || packetNumber != m_asciiNext) {
      if (m_asciiActive) DebugPrint(PacketNumberError(sequence, packetNumber, m_asciiNext, packetCount));
      AbandonAscii();
      return;
    }
    m_asciiNext = packetNumber + 1;
  }
  // The size cap applies in both modes and drops the whole message.
  if (static_cast<int64_t>(m_ascii.size() + data.size()) > MaxMessageSize) {
    DebugPrint(">>> Message too long: ASCII on port " + std::to_string(port));
    AbandonAscii();
    return;
  }
  m_ascii += data;
  if (packetNumber == packetCount - 1) {
    std::string text = std::move(m_ascii);
    AbandonAscii();
    AsciiPacket(port, text);
  }
}
