#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "link/FrameReceiver.h"
#include "link/LinkFrame.h"
#include "link/clsComIO.h"
#include "platform/Event.h"
#include "platform/EventLoop.h"
#include "platform/KeyedTimers.h"

class clsSocket;

// The packet link to one instrument over its serial port: opens the port, runs the link handshake,
// writes frames from a transmit queue on a periodic service tick, drains the port on the same tick
// into the frame receiver, keeps the link alive with pings and raises every checked frame as an
// event. Channels (clsSocket) sit on top of it.
//
// A transport is always held in a std::shared_ptr: CreateSocket hands the new channel a weak
// reference to it. Everything runs on the event loop's thread; all events are raised inside the
// service tick (or inside the call that caused them).
class clsTransport : public std::enable_shared_from_this<clsTransport> {
 public:
  enum class LinkState : int32_t { Idle = 0, Connecting = 1, Connected = 2 };

  static constexpr int32_t TransmitSpeedLow = 1;
  static constexpr int32_t TransmitSpeedHigh = 15;
  // Packet sizes asked for in every connect frame, and the most either side uses.
  static constexpr int32_t DefaultPacketSize = 16384;
  // The largest Length a frame can carry.
  static constexpr int32_t MaxPacketSize = 32767;
  static constexpr int32_t ServiceIntervalMs = 20;
  static constexpr int32_t KeepAliveIntervalMs = 250;
  // A frame still incomplete after this long (ms) is checked for a false header: a whole frame
  // that checks out among the bytes held behind it gives it up (a full frame takes well under a
  // second at the line's rate, so a corrupt Length shows by then).
  static constexpr uint32_t StalledFrameMs = 2000;
  // Longest wait (ms) for the rest of a frame: the longest the command layer waits for a reply.
  // The instrument may pause mid-frame for less; only past this is the frame given up unseen.
  static constexpr uint32_t FrameRestTimeoutMs = 10000;

  explicit clsTransport(IEventLoop& loop = EventLoop());
  ~clsTransport();
  clsTransport(const clsTransport&) = delete;
  clsTransport& operator=(const clsTransport&) = delete;

  // Data frames are written at once instead of being queued.
  bool BypassTXQueue() const { return m_bypassTxQueue; }
  void SetBypassTXQueue(bool v) { m_bypassTxQueue = v; }
  // Lower bound (ms) of the fast service interval; read by SetTransmitSpeed.
  int32_t MinTimerInterval() const { return m_minTimerInterval; }
  void SetMinTimerInterval(int32_t ms) { m_minTimerInterval = ms; }

  // Idle: opens the port and queues the link connect frame (False only when the port cannot be
  // opened). Connecting: nothing. Connected: raises TransportConnect again.
  bool Connect();
  // Idle: raises TransportDisconnect. Otherwise writes the link disconnect frame at once, closes
  // the port and resets the link. Always True.
  bool Disconnect();
  // Flushes (unless noFlush), closes the port and resets the link; errors are ignored.
  bool ClosePort(bool noFlush = false);

  // Frames written per service tick. Below TransmitSpeedHigh the tick runs every 20 ms, from it
  // on every MinTimerInterval ms, but never faster than every 2 ms. Not range-checked.
  int32_t TransmitSpeed() const { return m_transmitSpeed; }
  void SetTransmitSpeed(int32_t value);
  // Interval (ms) of the ping timer: 0 or more enables it (0 never fires), negative disables it.
  int32_t PingInterval() const { return m_pingInterval; }
  void SetPingInterval(int32_t ms);

  std::string PortSettings() const { return m_port.PortSettings(); }
  bool Connected() const { return m_state == LinkState::Connected; }
  LinkState State() const { return m_state; }
  // COM number used by the next Connect.
  int32_t ComportNumber() const { return m_comportNumber; }
  void SetComportNumber(int32_t n) { m_comportNumber = n; }
  // The device node opened in place of the one ComportNumber names; "" uses ComportNumber.
  const std::string& DevicePath() const { return m_port.DevicePath(); }
  void SetDevicePath(std::string path) { m_port.SetDevicePath(std::move(path)); }

  // Largest payload this side sends / accepts, as negotiated (bytes).
  int32_t TransmitPacketSize() const { return m_transmitPacketSize; }
  int32_t ReceivePacketSize() const { return m_receiver.ReceivePacketSize(); }

  // A new channel on this transport with the port and mode set; while Connected every idle
  // channel is then asked to open (TransportConnect).
  std::shared_ptr<clsSocket> CreateSocket(int32_t port, int32_t readWriteMode);

  // Throughput test: queues nrPings ping frames of dataSize test bytes (cut to
  // TransmitPacketSize, which dataSize then holds); the echoes are counted down in PingTestCount.
  // A dataSize below 1 raises Subscript out of range.
  void PingTest(int32_t& dataSize, int32_t nrPings);
  int32_t PingTestCount() const { return m_pingTestCount; }

  // Frame builders. ASCII and data frames only while Connected; the text is the program's
  // (UTF-8) and goes out as Latin-1, one byte a character.
  void SendAsciiPacket(int32_t port, const std::string& s, int32_t packetNumber, int32_t packetCount,
                       int32_t sequence);
  // As SendAsciiPacket with a checksum one too high (a test of the instrument's checking).
  void SendBadAsciiPacket(int32_t port, const std::string& s, int32_t packetNumber, int32_t packetCount,
                          int32_t sequence);
  // The first length bytes of data (length outside 0..size raises Subscript out of range). With
  // terminate the frame is written at once and the port closed afterwards.
  void SendDataPacket(int32_t port, std::span<const uint8_t> data, int32_t packetNumber, int32_t packetCount,
                      int32_t sequence, int32_t length, bool terminate);
  // Port 0 while Idle, or a channel while Connected; otherwise nothing.
  void SendConnectPacket(int32_t port, int32_t txSize, int32_t rxSize, int32_t readWrite);
  // Port 0 while not Idle, or a channel while Connected. With terminate the queue is emptied, the
  // frame written at once and the port closed without a flush.
  void SendDisconnectPacket(int32_t port, int32_t readWrite, bool terminate = false);

  // The keyed timer callback: the service key runs the service tick, the ping key the ping tick.
  void ITimer_Timer(const std::string& key);
  const std::string& ServiceTimerKey() const { return m_serviceKey; }
  const std::string& PingTimerKey() const { return m_pingKey; }
  int32_t ServiceTimerInterval() const { return m_timers.Interval(m_serviceKey); }
  bool PingTimerEnabled() const { return m_timers.Enabled(m_pingKey); }

  // The serial port (its write timeout, its last error).
  clsComIO& ComIO() { return m_port; }
  // Frames waiting in the transmit queue.
  int32_t QueuedFrames() const { return static_cast<int32_t>(m_queue.size()); }
  // The receive side, for diagnostics: what it holds and where its parser stands.
  const FrameReceiver& Receiver() const { return m_receiver; }
  // The port failure last reported (copied from the port when the link failed).
  int32_t LastErrorNumber() const { return m_lastErrorNumber; }
  const std::string& LastErrorSource() const { return m_lastErrorSource; }
  const std::string& LastErrorMessage() const { return m_lastErrorMessage; }

  // The link handshake completed; again on Connect and CreateSocket while connected.
  Event<> TransportConnect;
  // The link was reset (port closed or failed), or Disconnect was called while idle.
  Event<> TransportDisconnect;
  // A connect reply for a channel: Port, ReadWrite (the granted mode), TxPacketSize and
  // RxPacketSize (the reply's first and second values, 0..65535).
  Event<int32_t, int32_t, int32_t, int32_t> ConnectEvent;
  // A disconnect frame for a channel: Port, ReadWrite.
  Event<int32_t, int32_t> DisconnectEvent;
  // The serial port failed: ErrorNumber, ErrorSource, ErrorDescription.
  Event<int32_t, const std::string&, const std::string&> PortError;
  // The ping timer fired while the previous keep-alive ping was unanswered.
  Event<> PingFailed;
  // A keep-alive ping arrived: Sequence.
  Event<int32_t> PingReceived;
  // A checked data frame: Port, PacketNumber, PacketCount, Sequence, Data (exactly Length bytes), Length.
  Event<int32_t, int32_t, int32_t, int32_t, const std::vector<uint8_t>&, int32_t> DataPacket;
  // A checked ASCII frame: Port, PacketNumber, PacketCount, Sequence, Data.
  Event<int32_t, int32_t, int32_t, int32_t, const std::string&> AsciiPacket;

 private:
  // Sizes asked for in the link connect frame; setting one also sets the negotiated size.
  void SetTxSize(int32_t size);
  void SetRxSize(int32_t size);
  void SetTransmitPacketSize(int32_t size);
  void SetReceivePacketSize(int32_t size);

  void ServiceTick();
  void PingTick();
  bool WriteNextQueuedFrame();
  // A frame not written whole: logged (and shown in the communication monitor), counted.
  void ReportWriteFailure();
  void QueueFrame(const LinkHeader& header, std::span<const uint8_t> payload);
  void SendFrameNow(const LinkHeader& header, std::span<const uint8_t> payload);
  void SendAscii(int32_t port, const std::string& s, int32_t packetNumber, int32_t packetCount, int32_t sequence,
                 int16_t checksumOffset);
  void SendKeepAlivePing();
  void SendTimeFrame();
  void LinkReset();
  void PortFailure();
  void CompleteHandshake(int32_t first, int32_t second);
  void Dispatch(const LinkHeader& header, const std::vector<uint8_t>& payload);

  IEventLoop& m_loop;
  clsComIO m_port;
  FrameReceiver m_receiver;
  KeyedTimers m_timers;
  std::string m_serviceKey;
  std::string m_pingKey;
  LinkState m_state = LinkState::Idle;
  int32_t m_comportNumber = 0;
  int32_t m_transmitSpeed = TransmitSpeedLow;
  int32_t m_minTimerInterval = 1;
  int32_t m_pingInterval = 0;
  bool m_bypassTxQueue = false;
  int32_t m_txSize = DefaultPacketSize;
  int32_t m_rxSize = DefaultPacketSize;
  int32_t m_transmitPacketSize = DefaultPacketSize;
  std::deque<std::vector<uint8_t>> m_queue;
  bool m_inTransmit = false;
  int32_t m_writeFailures = 0;
  int32_t m_pingCounter = 0;
  bool m_pingOutstanding = false;
  int32_t m_pingTestCount = 0;
  int32_t m_lastErrorNumber = 0;
  std::string m_lastErrorSource;
  std::string m_lastErrorMessage;
  bool m_serviceBusy = false;
  std::vector<uint8_t> m_readBuffer;
  // Since when the receiver has waited for the rest of a frame.
  uint32_t m_waitSinceMs = 0;
  // The byte count held when the bytes behind a waiting frame were last searched.
  int32_t m_searchedCount = -1;
};
