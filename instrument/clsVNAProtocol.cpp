/*
 * Encodes and decodes the instrument's command messages, each a 16-byte big-endian header followed
 * by Length payload bytes. SendPacket narrows the fields, writes the header with
 * VNACommandHeader::Put and hands the message to the bound channel. Incoming messages arrive
 * through the channel's DataPacket event, are checked against their announced length and are
 * raised as PacketReceived. SetSocket holds the two subscriptions that tie the channel's events to
 * this object, and the destructor releases them through SetSocket(nullptr).
 */
#include "instrument/clsVNAProtocol.h"

#include <algorithm>
#include <string>

#include "foundation/modHelpers.h"
#include "foundation/modMain.h"
#include "instrument/modVNAFuncs.h"
#include "platform/Error.h"
#include "platform/Numeric.h"

using modVNAFuncs::GetIntegerBE;
using modVNAFuncs::GetLongBE;
using modVNAFuncs::PutIntegerBE;
using modVNAFuncs::PutLongBE;

void VNACommandHeader::Put(std::vector<uint8_t>& data, int32_t& pos) const {
  // The bound is checked in 64 bits, so a pos near the int32 maximum cannot wrap when 16 is added.
  if (pos < 0 || static_cast<int64_t>(pos) + Size > static_cast<int64_t>(data.size()))
    throw Error::Runtime(RtErr::SubscriptOutOfRange, "VNACommandHeader.Put");
  // Wire order is four 16-bit words (Command, Action, Channel, Length) and then the two 32-bit
  // parameters, which makes 4 × 2 + 2 × 4 = 16 bytes.
  PutIntegerBE(data, pos, Command);
  PutIntegerBE(data, pos, Action);
  PutIntegerBE(data, pos, Channel);
  PutIntegerBE(data, pos, Length);
  PutLongBE(data, pos, Param1);
  PutLongBE(data, pos, Param2);
}

VNACommandHeader VNACommandHeader::Get(const std::vector<uint8_t>& data, int32_t& pos) {
  if (pos < 0 || static_cast<int64_t>(pos) + Size > static_cast<int64_t>(data.size()))
    throw Error::Runtime(RtErr::SubscriptOutOfRange, "VNACommandHeader.Get");
  VNACommandHeader h;
  h.Command = GetIntegerBE(data, pos);
  h.Action = GetIntegerBE(data, pos);
  h.Channel = GetIntegerBE(data, pos);
  h.Length = GetIntegerBE(data, pos);
  h.Param1 = GetLongBE(data, pos);
  h.Param2 = GetLongBE(data, pos);
  return h;
}

void clsVNAProtocol::SetSocket(std::shared_ptr<IVNAChannel> socket) {
  // The old subscriptions are dropped first, so a replaced channel no longer calls into this
  // object.
  m_dataToken.Reset();
  m_connectToken.Reset();
  m_socket = std::move(socket);
  if (!m_socket) return;
  m_dataToken = m_socket->DataPacket.Subscribe(
      [this](int32_t port, const std::vector<uint8_t>& data, int32_t count) { Socket_DataPacket(port, data, count); });
  m_connectToken = m_socket->Connect.Subscribe([this](int32_t mode) { Socket_Connect(mode); });
}

bool clsVNAProtocol::Connected() const { return m_socket && m_socket->Connected(); }

bool clsVNAProtocol::SendPacket(int32_t command, int32_t action, int32_t channel, int32_t param1, int32_t param2,
                                int32_t length, const std::vector<uint8_t>& data, bool terminate) {
  if (!m_socket) return false;
  VNACommandHeader h;
  h.Command = NarrowI16(command);
  h.Action = NarrowI16(action);
  h.Channel = NarrowI16(channel);
  h.Length = NarrowI16(length);
  // A negative length would make a message shorter than its own header.
  if (h.Length < 0) throw Error::Runtime(RtErr::InvalidCall, "clsVNAProtocol.SendPacket");
  h.Param1 = param1;
  h.Param2 = param2;

  // Example: a Length of 8 gives a 24-byte message, with the header in bytes 0 to 15 and the
  // payload in bytes 16 to 23.
  std::vector<uint8_t> message(static_cast<size_t>(VNACommandHeader::Size + h.Length), 0);
  int32_t pos = 0;
  h.Put(message, pos);
  if (h.Length > 0 && data.size() >= static_cast<size_t>(h.Length))
    std::copy_n(data.begin(), h.Length, message.begin() + VNACommandHeader::Size);
  m_socket->SendData(message, static_cast<int32_t>(message.size()), terminate);
  return true;
}

void clsVNAProtocol::Socket_DataPacket(int32_t /*port*/, const std::vector<uint8_t>& data, int32_t count) {
  // Only the first count bytes are the message, and never more than the array holds.
  size_t valid = std::min(data.size(), static_cast<size_t>(std::max(count, 0)));
  // Anything shorter than a header is ignored without a log entry.
  if (valid < static_cast<size_t>(VNACommandHeader::Size)) return;
  int32_t pos = 0;
  VNACommandHeader h = VNACommandHeader::Get(data, pos);
  std::vector<uint8_t> payload;
  if (h.Length > 0) {
    // Example: a count of 20 with a Length of 8 leaves 4 payload bytes present, so the message is
    // dropped.
    size_t present = valid - VNACommandHeader::Size;
    if (static_cast<size_t>(h.Length) > present) {
      // A cut message is dropped: its fields past the cut would read as data that never came.
      DebugPrint(">>> Data lost: command message 0x" + HexStr(h.Command & 0xFFFF, 4) + " announces " +
                 std::to_string(h.Length) + " payload bytes, " + std::to_string(present) + " arrived");
      return;
    }
    payload.assign(data.begin() + VNACommandHeader::Size, data.begin() + VNACommandHeader::Size + h.Length);
  }
  // A negative Length skips the payload branch and is passed on unchanged with an empty payload.
  PacketReceived(h.Command, h.Action, h.Channel, h.Param1, h.Param2, h.Length, payload);
}

void clsVNAProtocol::Socket_Connect(int32_t readWriteMode) { Connect(readWriteMode); }
