#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "link/LinkFrame.h"
#include "platform/EventLoop.h"
#include "tools/vnasim/VnaSimulator.h"

// How the simulated instrument answers the link and channel handshakes and pings.
struct SimLinkOptions {
  // Payload of the link connect reply: the instrument's transmit size, then its receive size.
  uint16_t ReplyFirst = 16384;
  uint16_t ReplySecond = 16384;
  // Payload of a channel connect reply: what the host may send, then what it may receive.
  uint16_t ChannelFirst = 16384;
  uint16_t ChannelSecond = 16384;
  // Mode granted to a channel (bit 1: the host may send, bit 2: it may receive); -1 grants the
  // mode asked for.
  int32_t ChannelMode = -1;
  // Keep-alive pings are answered with a frame of this kind (a ping); false: not answered.
  bool AnswerPings = true;
  uint8_t PingAnswerKind = FrameKind::Ping;
  // Bytes sent right behind the link connect reply, in the same write.
  std::vector<uint8_t> BehindConnectReply;
};

// The instrument's side of the link on a VnaSimulator: answers the link connect request, echoes
// pings and ping tests, keeps the time frames it is sent, opens channels, joins the host's ASCII
// and data messages per channel and cuts its own messages into frames no longer than the host
// accepts.
class SimInstrument {
 public:
  struct Channel {
    bool open = false;
    int32_t mode = 0;
    int32_t txSize = 16384;  // frame size the instrument sends on this channel
    int32_t sequence = 0;
    std::string ascii;
    std::vector<uint8_t> data;
  };
  struct Ping {
    uint32_t atMs;
    int16_t sequence;
    int32_t length;
  };

  SimInstrument(VnaSimulator& sim, IEventLoop& loop);
  SimInstrument(const SimInstrument&) = delete;
  SimInstrument& operator=(const SimInstrument&) = delete;

  SimLinkOptions Options;

  bool LinkUp() const { return m_linkUp; }
  VnaSimulator& Simulator() { return m_sim; }
  // Largest payload the instrument sends on the link.
  int32_t LinkTxSize() const { return m_linkTx; }
  const std::map<int32_t, Channel>& Channels() const { return m_channels; }
  bool ChannelOpen(int32_t port) const;

  // Sends one message on a channel, cut into frames of the channel's size.
  void SendAscii(int32_t port, const std::string& text);
  void SendData(int32_t port, std::span<const uint8_t> data);
  // A disconnect frame for a channel (port 0: the link).
  void SendDisconnect(int32_t port);

  // Complete messages from the host, per port; a port without a handler goes to OnAscii / OnData.
  std::map<int32_t, std::function<void(const std::string&)>> AsciiHandlers;
  std::function<void(int32_t, const std::string&)> OnAscii;
  std::function<void(int32_t, const std::vector<uint8_t>&)> OnData;

  // What the host sent.
  std::vector<LinkHeader> HostFrames;
  std::vector<Ping> Pings;
  std::vector<std::pair<int16_t, std::vector<uint8_t>>> TimeFrames;
  int32_t LinkConnects = 0;
  int32_t LinkDisconnects = 0;
  // With RecordSent, the payload of every frame the instrument sent (before any fault).
  bool RecordSent = false;
  std::set<std::vector<uint8_t>> SentPayloads;

 private:
  void OnFrame(const LinkHeader& h, const std::vector<uint8_t>& payload);
  void Send(uint8_t kind, int32_t port, int32_t count, int32_t number, int32_t sequence,
            std::span<const uint8_t> payload);

  VnaSimulator& m_sim;
  IEventLoop& m_loop;
  bool m_linkUp = false;
  int32_t m_linkTx = 16384;
  std::map<int32_t, Channel> m_channels;
};
