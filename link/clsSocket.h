#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Event.h"

class clsTransport;

// One logical channel on the transport, named by its port number: opens with the instrument when
// the link comes up, negotiates what it may send and receive and the packet sizes, cuts outgoing
// texts and byte messages into numbered frames under one message sequence number, and joins
// incoming frames into messages for its owner. The owner holds the channel; the channel holds the
// transport only weakly.
class clsSocket {
 public:
  enum class SocketState : int32_t { Idle = 0, Connecting = 1, Connected = 2 };

  // Negotiated mode bits.
  static constexpr int32_t ModeReceive = 1;
  static constexpr int32_t ModeSend = 2;
  // The most bytes one incoming message may announce or collect; a message announcing more is
  // ignored (a command message is at most a few tens of kilobytes).
  static constexpr int64_t MaxMessageSize = 16 * 1024 * 1024;

  clsSocket();
  ~clsSocket();
  clsSocket(const clsSocket&) = delete;
  clsSocket& operator=(const clsSocket&) = delete;

  // Setting attaches the channel to the transport's events; none detaches it.
  std::shared_ptr<clsTransport> Transport() const { return m_transport.lock(); }
  void SetTransport(const std::shared_ptr<clsTransport>& transport);

  // Take the data and ASCII frames of every port, not only the channel's own.
  bool MonitorAll = false;

  // Negotiated sizes (bytes). Setting one sets the size asked for in the connect frame too;
  // 0 stores 16 (transmit) or 128 (receive).
  int32_t TxPacketSize() const { return m_txPacketSize; }
  void SetTxPacketSize(int32_t size);
  int32_t RxPacketSize() const { return m_rxPacketSize; }
  void SetRxPacketSize(int32_t size);

  // Channel number (1..65535; any other never opens) and the mode asked for (3 = send and
  // receive); both are kept while the channel is not Idle.
  int32_t Port() const { return m_port; }
  void SetPort(int32_t port);
  int32_t ReadWriteMode() const { return m_readWriteMode; }
  void SetReadWriteMode(int32_t mode);

  bool Connected() const { return m_state == SocketState::Connected; }
  SocketState State() const { return m_state; }
  // ModeSend | ModeReceive as granted; 0 while closed.
  int32_t NegotiatedMode() const { return m_mode; }
  // The sequence number of the next message sent (0..32767).
  int32_t NextSequence() const { return m_sequence; }

  // Sends the text as one ASCII message; nothing unless the channel may send. A text needing more
  // than 32767 frames raises Overflow before anything is sent.
  void SendAscii(const std::string& s);
  // As SendAscii with the checksum of the last frame one too high.
  void SendBadAscii(const std::string& s);
  // Sends the first length bytes as one data message (nothing for 0); terminate goes with the
  // last frame (written at once, then the port closes).
  void SendData(std::span<const uint8_t> data, int32_t length, bool terminate = false);

  // The last packet of a data message arrived: Port (of the frames), Data, Count (= Data's size,
  // the bytes that really arrived).
  Event<int32_t, const std::vector<uint8_t>&, int32_t> DataPacket;
  // The last packet of an ASCII message arrived: Port, Data.
  Event<int32_t, const std::string&> AsciiPacket;
  // The channel opened (negotiated mode), or the channel or the link went down (0).
  Event<int32_t> Connect;
  // Forwarded from the transport.
  Event<int32_t, const std::string&, const std::string&> PortError;
  Event<int32_t> PingReceived;

 private:
  void SendAsciiMessage(const std::string& s, bool bad);
  int32_t TakeSequence();
  void OnTransportConnect();
  void OnConnectReply(int32_t port, int32_t readWrite, int32_t txSize, int32_t rxSize);
  void Close();
  void OnDataPacket(int32_t port, int32_t packetNumber, int32_t packetCount, int32_t sequence,
                    const std::vector<uint8_t>& data, int32_t length);
  void OnAsciiPacket(int32_t port, int32_t packetNumber, int32_t packetCount, int32_t sequence,
                     const std::string& data);
  bool Takes(int32_t port) const { return port == m_port || MonitorAll; }
  void AbandonData();
  void AbandonAscii();

  std::weak_ptr<clsTransport> m_transport;
  std::vector<Event<>::Subscription> m_plainSubs;
  Event<int32_t, int32_t, int32_t, int32_t>::Subscription m_connectSub;
  Event<int32_t, int32_t>::Subscription m_disconnectSub;
  Event<int32_t, const std::string&, const std::string&>::Subscription m_portErrorSub;
  Event<int32_t>::Subscription m_pingSub;
  Event<int32_t, int32_t, int32_t, int32_t, const std::vector<uint8_t>&, int32_t>::Subscription m_dataSub;
  Event<int32_t, int32_t, int32_t, int32_t, const std::string&>::Subscription m_asciiSub;

  int32_t m_port = 0;
  int32_t m_readWriteMode = 0;
  SocketState m_state = SocketState::Idle;
  int32_t m_mode = 0;
  int32_t m_requestedTx = 16384;
  int32_t m_requestedRx = 16384;
  int32_t m_txPacketSize = 16384;
  int32_t m_rxPacketSize = 16384;
  int32_t m_sequence = 0;

  // The data message being joined.
  bool m_dataActive = false;
  std::vector<uint8_t> m_data;
  int64_t m_dataExpected = 0;
  int32_t m_dataSequence = 0;
  int32_t m_dataNext = 0;

  // The ASCII message being joined.
  std::string m_ascii;
  bool m_asciiActive = false;
  int32_t m_asciiSequence = 0;
  int32_t m_asciiNext = 0;
};
