#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The frame of the serial link, both directions: a 16-byte big-endian header and Length payload
// bytes, no padding, no trailer.

// Frame kinds.
namespace FrameKind {
constexpr uint8_t Info = 0x10;          // may arrive; ignored
constexpr uint8_t Connect = 0x11;       // connect request: sizes, mode in Sequence
constexpr uint8_t Disconnect = 0x12;
constexpr uint8_t ConnectReply = 0x13;  // sizes granted, mode granted in Sequence
constexpr uint8_t Ping = 0x15;          // keep-alive (empty) or ping-test payload
constexpr uint8_t Time = 0x17;          // 8-byte UTC time record
constexpr uint8_t Data = 0x20;
constexpr uint8_t Ascii = 0x21;
}  // namespace FrameKind

constexpr uint8_t FrameMark = 0xAB;
constexpr int32_t FrameHeaderSize = 16;

// The header as the program holds it: two bytes and seven 16-bit fields (signed, as received).
struct LinkHeader {
  uint8_t Mark = FrameMark;
  uint8_t Kind = 0;
  int16_t Port = 0;          // logical channel; 0 is the link itself
  int16_t PacketCount = 0;
  int16_t PacketNumber = 0;  // from 0
  int16_t Length = 0;        // payload bytes
  int16_t Checksum = 0;      // 16-bit sum of the payload bytes
  int16_t Sequence = 0;      // message number; read/write mode in connect frames
  int16_t Reserved = 0;      // always 0

  bool operator==(const LinkHeader&) const = default;
};

namespace LinkFrame {

// Sum of the bytes (each 0..255) modulo 65536, as the header's Checksum holds it; 0 when empty.
int16_t PayloadChecksum(std::span<const uint8_t> payload);

// Header to and from its 16 wire bytes (seven fields big-endian after Mark and Kind).
void EncodeHeader(const LinkHeader& header, uint8_t* out16);
LinkHeader DecodeHeader(const uint8_t* bytes16);

// A header for the payload: Mark, the given fields, Length and Checksum of the payload, Reserved 0.
LinkHeader MakeHeader(uint8_t kind, int16_t port, int16_t packetCount, int16_t packetNumber, int16_t sequence,
                      std::span<const uint8_t> payload);
// The header exactly as given followed by the payload (16 + payload size bytes).
std::vector<uint8_t> BuildFrame(const LinkHeader& header, std::span<const uint8_t> payload);
std::vector<uint8_t> BuildFrame(uint8_t kind, int16_t port, int16_t packetCount, int16_t packetNumber,
                                int16_t sequence, std::span<const uint8_t> payload = {});

// Connect payload: two 16-bit big-endian values (transmit size, receive size in a request).
std::vector<uint8_t> ConnectPayload(int16_t first, int16_t second);
// False (values 0) when the payload holds fewer than 4 bytes.
bool DecodeConnectPayload(std::span<const uint8_t> payload, int16_t& first, int16_t& second);

// Time record: year modulo 100, month 1..12, day, hour, minute, second, milliseconds big-endian.
std::vector<uint8_t> TimePayload(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                 int32_t second, int32_t milliseconds);
// The record of the computer's clock now, in UTC.
std::vector<uint8_t> UtcTimePayload();

// Ping-test payload: size bytes, byte i holding (size - 1 - i) modulo 256.
std::vector<uint8_t> PingTestPayload(int32_t size);

}  // namespace LinkFrame
