/*
 * Plays the instrument's side of the link over a VnaSimulator. OnFrame takes each checked host
 * frame, answers link and channel connects, records pings and time frames, and joins multi-frame
 * ASCII and data messages per port before handing them on. SendAscii and SendData cut outgoing
 * messages to the channel's txSize and send each frame through Send. A link connect or link
 * disconnect clears every channel, while a channel connect resets only its own.
 */
#include "tools/vnasim/SimInstrument.h"

#include <algorithm>

namespace {

// U16 reads a 16-bit header field as unsigned, so -1 becomes 65535; W16 keeps the low 16 bits, so
// 65535 becomes -1.
int32_t U16(int16_t v) { return static_cast<int32_t>(static_cast<uint16_t>(v)); }
int16_t W16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }

// The size the host keeps after applying a reply value: the smaller one, where 0 means floor.
int32_t Granted(int32_t reply, int32_t asked, int32_t floor) {
  // Example: reply 0 with floor 128 gives 128, and reply 16384 with asked 4096 gives 4096.
  if (reply == 0) return floor;
  return std::min(reply, asked);
}

}  // namespace

SimInstrument::SimInstrument(VnaSimulator& sim, IEventLoop& loop) : m_sim(sim), m_loop(loop) {
  // Every frame the host sends is taken, so tests can check the host kept to its sizes.
  m_sim.Receiver().SetReceivePacketSize(32767);
  m_sim.OnFrame = [this](VnaSimulator&, const LinkHeader& h, const std::vector<uint8_t>& payload) {
    OnFrame(h, payload);
  };
}

bool SimInstrument::ChannelOpen(int32_t port) const {
  auto it = m_channels.find(port);
  return it != m_channels.end() && it->second.open;
}

void SimInstrument::Send(uint8_t kind, int32_t port, int32_t count, int32_t number, int32_t sequence,
                         std::span<const uint8_t> payload) {
  if (RecordSent) SentPayloads.insert(std::vector<uint8_t>(payload.begin(), payload.end()));
  m_sim.SendFrame(kind, W16(port), W16(count), W16(number), W16(sequence), payload);
}

void SimInstrument::OnFrame(const LinkHeader& h, const std::vector<uint8_t>& payload) {
  HostFrames.push_back(h);
  const int32_t port = U16(h.Port);
  switch (h.Kind) {
    case FrameKind::Connect: {
      int16_t tx = 0, rx = 0;
      LinkFrame::DecodeConnectPayload(payload, tx, rx);
      if (port == 0) {
        ++LinkConnects;
        m_linkUp = true;
        m_channels.clear();
        // This link-wide limit caps each channel's txSize when that channel connects.
        m_linkTx = Granted(Options.ReplyFirst, U16(rx), 128);
        // This reply is written with SendBytes rather than Send, so RecordSent does not capture
        // it, and the extra bytes share its write.
        std::vector<uint8_t> reply = LinkFrame::BuildFrame(
            FrameKind::ConnectReply, 0, 1, 0, h.Sequence,
            LinkFrame::ConnectPayload(W16(Options.ReplyFirst), W16(Options.ReplySecond)));
        reply.insert(reply.end(), Options.BehindConnectReply.begin(), Options.BehindConnectReply.end());
        m_sim.SendBytes(reply);
      } else {
        Channel& c = m_channels[port];
        // A repeated connect on a port starts from fresh state, with sequence 0 and empty partial
        // messages.
        c = Channel{};
        c.open = true;
        // The host's requested mode arrives in the sequence field, and the granted mode goes back
        // in the reply's sequence field.
        c.mode = Options.ChannelMode < 0 ? h.Sequence : Options.ChannelMode;
        c.txSize = std::min(m_linkTx, Granted(Options.ChannelSecond, U16(rx), 128));
        Send(FrameKind::ConnectReply, port, 1, 0, c.mode,
             LinkFrame::ConnectPayload(W16(Options.ChannelFirst), W16(Options.ChannelSecond)));
      }
      break;
    }
    case FrameKind::Disconnect:
      if (port == 0) {
        ++LinkDisconnects;
        m_linkUp = false;
        m_channels.clear();
      } else {
        m_channels.erase(port);
      }
      break;
    case FrameKind::Ping:
      Pings.push_back({m_loop.TickCount(), h.Sequence, h.Length});
      // A ping carrying a payload is a ping test and is always echoed; an empty keep-alive is
      // answered only with AnswerPings.
      if (h.Length > 0) Send(FrameKind::Ping, 0, 0, 0, h.Sequence, payload);
      else if (Options.AnswerPings) Send(Options.PingAnswerKind, 0, 0, 0, h.Sequence, {});
      break;
    case FrameKind::Time:
      TimeFrames.emplace_back(h.Sequence, payload);
      break;
    case FrameKind::Ascii: {
      Channel& c = m_channels[port];
      c.ascii.append(payload.begin(), payload.end());
      if (h.PacketNumber == h.PacketCount - 1) {
        // The string is cleared after the move so the next message starts empty, because a
        // moved-from string is only valid, not necessarily empty.
        std::string text = std::move(c.ascii);
        c.ascii.clear();
        auto handler = AsciiHandlers.find(port);
        if (handler != AsciiHandlers.end()) handler->second(text);
        else if (OnAscii) OnAscii(port, text);
      }
      break;
    }
    case FrameKind::Data: {
      Channel& c = m_channels[port];
      if (h.PacketNumber == 0) c.data.clear();
      c.data.insert(c.data.end(), payload.begin(), payload.end());
      if (h.PacketNumber == h.PacketCount - 1) {
        std::vector<uint8_t> data = std::move(c.data);
        c.data.clear();
        if (OnData) OnData(port, data);
      }
      break;
    }
    default:
      break;
  }
}

void SimInstrument::SendAscii(int32_t port, const std::string& text) {
  Channel& c = m_channels[port];
  const size_t size = static_cast<size_t>(std::max(1, c.txSize));
  const int32_t sequence = c.sequence;
  c.sequence = (c.sequence + 1) % 32768;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  int32_t number = 0;
  size_t pos = 0;
  // Every frame but the last claims one more frame than sent so far. Example with size 16384 and
  // 40000 bytes: frames 0 and 1 carry counts 2 and 3 with 16384 bytes each, and the last carries
  // number 2, count 3 and 7232 bytes. Empty text still sends one empty frame with count 1.
  while (text.size() - pos > size) {
    Send(FrameKind::Ascii, port, number + 2, number, sequence, std::span<const uint8_t>(bytes + pos, size));
    pos += size;
    ++number;
  }
  Send(FrameKind::Ascii, port, number + 1, number, sequence, std::span<const uint8_t>(bytes + pos, text.size() - pos));
}

void SimInstrument::SendData(int32_t port, std::span<const uint8_t> data) {
  // Unlike SendAscii, an empty message sends no frame and leaves the sequence unchanged.
  if (data.empty()) return;
  Channel& c = m_channels[port];
  const size_t size = static_cast<size_t>(std::max(1, c.txSize));
  // The frame count is rounded up and given to every frame: 40000 bytes at 16384 make 3 frames of
  // 16384, 16384 and 7232.
  const int32_t count = static_cast<int32_t>((data.size() + size - 1) / size);
  const int32_t sequence = c.sequence;
  c.sequence = (c.sequence + 1) % 32768;
  for (int32_t i = 0; i < count; ++i) {
    size_t pos = static_cast<size_t>(i) * size;
    Send(FrameKind::Data, port, count, i, sequence, data.subspan(pos, std::min(size, data.size() - pos)));
  }
}

void SimInstrument::SendDisconnect(int32_t port) {
  Send(FrameKind::Disconnect, port, 1, 0, 3, {});
  if (port == 0) {
    m_linkUp = false;
    m_channels.clear();
  } else {
    m_channels.erase(port);
  }
}
