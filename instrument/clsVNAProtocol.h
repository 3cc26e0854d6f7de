#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Event.h"

// One command or reply: Command, Action, Channel, Param1, Param2, Length, payload. Received
// 16-bit fields arrive sign-extended (an Action of 0x8001 is -32767), so every flag test is made
// on that 32-bit value.
using VNAPacketEvent = Event<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const std::vector<uint8_t>&>;

// Bit 15 of Action: the instrument reports an error.
constexpr int32_t kActionErrorReply = 0x8000;
inline bool IsErrorReply(int32_t action) { return (action & kActionErrorReply) != 0; }

// The 16-byte big-endian header in front of every command message.
struct VNACommandHeader {
  static constexpr int32_t Size = 16;

  int16_t Command = 0;  // high byte: the command group
  int16_t Action = 0;   // 1 read, 2 write, 3 write and read back; bit 15 an error reply
  int16_t Channel = 0;  // as a rule a port bit mask: 1, 2, 4; 7 all ports
  int16_t Length = 0;   // payload bytes after the header
  int32_t Param1 = 0;
  int32_t Param2 = 0;

  // Writes the header at pos (pos + 16); raises Subscript out of range when it does not fit.
  void Put(std::vector<uint8_t>& data, int32_t& pos) const;
  // Reads a header at pos (pos + 16); raises Subscript out of range when data is too short.
  static VNACommandHeader Get(const std::vector<uint8_t>& data, int32_t& pos);
};

// What the codec needs of its link channel: whether it is open, a way to send one message, and
// the channel's two events, raised by whoever binds the channel.
class IVNAChannel {
 public:
  virtual ~IVNAChannel() = default;
  virtual bool Connected() const = 0;
  // Sends the first length bytes of data as one message; terminate marks the link's last frame.
  virtual void SendData(const std::vector<uint8_t>& data, int32_t length, bool terminate) = 0;

  // A complete message arrived (port, data, count): only the first count bytes are valid.
  Event<int32_t, const std::vector<uint8_t>&, int32_t> DataPacket;
  // The channel opened (its read/write mode, non-zero) or closed (0).
  Event<int32_t> Connect;
};

// The codec of command messages on one channel: fields to one message and back.
class clsVNAProtocol {
 public:
  clsVNAProtocol() = default;
  ~clsVNAProtocol() { SetSocket(nullptr); }
  clsVNAProtocol(const clsVNAProtocol&) = delete;
  clsVNAProtocol& operator=(const clsVNAProtocol&) = delete;

  const std::shared_ptr<IVNAChannel>& Socket() const { return m_socket; }
  // Binds to the channel's events; none detaches.
  void SetSocket(std::shared_ptr<IVNAChannel> socket);
  // The channel's Connected; false without a channel.
  bool Connected() const;

  // Sends one message of 16 + Length bytes. Returns false, sending nothing, without a channel.
  // Command, Action, Channel and Length outside -32768..32767 raise Overflow; a negative Length
  // raises Invalid procedure call; nothing is sent then. The payload is the first Length bytes of
  // data, or all zeros when data holds fewer.
  bool SendPacket(int32_t command, int32_t action, int32_t channel, int32_t param1, int32_t param2,
                  int32_t length, const std::vector<uint8_t>& data, bool terminate = false);

  // Handlers of the channel's events (called through the binding; public for the owner's tests).
  void Socket_DataPacket(int32_t port, const std::vector<uint8_t>& data, int32_t count);
  void Socket_Connect(int32_t readWriteMode);

  // The channel opened (non-zero mode) or closed (0).
  Event<int32_t> Connect;
  // A message of at least 16 bytes: Command, Action, Channel, Param1, Param2 (sign-extended where
  // 16-bit), Length and its payload; the payload is empty when Length is 0 or negative.
  VNAPacketEvent PacketReceived;

 private:
  std::shared_ptr<IVNAChannel> m_socket;
  Event<int32_t, const std::vector<uint8_t>&, int32_t>::Subscription m_dataToken;
  Event<int32_t>::Subscription m_connectToken;
};
