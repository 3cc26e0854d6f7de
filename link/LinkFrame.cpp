/*
 * Builds and reads the link's wire format. Headers are packed into and unpacked from 16 bytes,
 * with every 16-bit field big-endian. MakeHeader fills Length and Checksum from the payload, so
 * BuildFrame's output is a frame a receiver can check. The payload builders make the connect, time
 * and ping-test records that go behind such headers, each through the same big-endian helper.
 */
#include "link/LinkFrame.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "platform/Numeric.h"

namespace LinkFrame {

namespace {
// High byte first, through the unsigned value: -2 becomes 0xFFFE and is written FF FE.
void Put16(uint8_t* p, int16_t v) {
  auto u = static_cast<uint16_t>(v);
  p[0] = static_cast<uint8_t>(u >> 8);
  p[1] = static_cast<uint8_t>(u & 0xFF);
}
// Reassembles high byte first and casts back to signed, so FF FE reads -2; any value above 0x7FFF
// comes out negative, as the header's fields are held.
int16_t Get16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>((p[0] << 8) | p[1])); }
}  // namespace

int16_t PayloadChecksum(std::span<const uint8_t> payload) {
  // Summed in 32 bits and masked only at the end: 300 bytes of 0xFF sum to 76500 (0x12AD4), stored
  // as 0x2AD4.
  uint32_t sum = 0;
  for (uint8_t b : payload) sum += b;
  return static_cast<int16_t>(static_cast<uint16_t>(sum & 0xFFFF));
}

void EncodeHeader(const LinkHeader& h, uint8_t* out) {
  out[0] = h.Mark;
  out[1] = h.Kind;
  Put16(out + 2, h.Port);
  Put16(out + 4, h.PacketCount);
  Put16(out + 6, h.PacketNumber);
  Put16(out + 8, h.Length);
  Put16(out + 10, h.Checksum);
  Put16(out + 12, h.Sequence);
  Put16(out + 14, h.Reserved);
}

LinkHeader DecodeHeader(const uint8_t* in) {
  LinkHeader h;
  h.Mark = in[0];
  h.Kind = in[1];
  h.Port = Get16(in + 2);
  h.PacketCount = Get16(in + 4);
  h.PacketNumber = Get16(in + 6);
  h.Length = Get16(in + 8);
  h.Checksum = Get16(in + 10);
  h.Sequence = Get16(in + 12);
  h.Reserved = Get16(in + 14);
  return h;
}

LinkHeader MakeHeader(uint8_t kind, int16_t port, int16_t packetCount, int16_t packetNumber, int16_t sequence,
                      std::span<const uint8_t> payload) {
  LinkHeader h;
  h.Kind = kind;
  h.Port = port;
  h.PacketCount = packetCount;
  h.PacketNumber = packetNumber;
  // Length is the payload size narrowed to 16 bits; Mark and Reserved keep the struct's defaults.
  h.Length = NarrowI16(static_cast<int64_t>(payload.size()));
  h.Checksum = PayloadChecksum(payload);
  h.Sequence = sequence;
  return h;
}

std::vector<uint8_t> BuildFrame(const LinkHeader& header, std::span<const uint8_t> payload) {
  // Sized for header plus payload; the header fills the first 16 bytes and the payload is copied
  // in right behind it.
  std::vector<uint8_t> frame(FrameHeaderSize + payload.size());
  EncodeHeader(header, frame.data());
  std::copy(payload.begin(), payload.end(), frame.begin() + FrameHeaderSize);
  return frame;
}

std::vector<uint8_t> BuildFrame(uint8_t kind, int16_t port, int16_t packetCount, int16_t packetNumber,
                                int16_t sequence, std::span<const uint8_t> payload) {
  return BuildFrame(MakeHeader(kind, port, packetCount, packetNumber, sequence, payload), payload);
}

std::vector<uint8_t> ConnectPayload(int16_t first, int16_t second) {
  std::vector<uint8_t> p(4);
  Put16(p.data(), first);
  Put16(p.data() + 2, second);
  return p;
}

bool DecodeConnectPayload(std::span<const uint8_t> payload, int16_t& first, int16_t& second) {
  first = 0;
  second = 0;
  if (payload.size() < 4) return false;
  first = Get16(payload.data());
  second = Get16(payload.data() + 2);
  return true;
}

std::vector<uint8_t> TimePayload(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                 int32_t second, int32_t milliseconds) {
  std::vector<uint8_t> p(8);
  // Adding 100 before the second modulo keeps the byte non-negative: 2024 gives 24, and -1 gives
  // (-1 + 100) % 100 = 99.
  p[0] = static_cast<uint8_t>(((year % 100) + 100) % 100);
  p[1] = static_cast<uint8_t>(month);
  p[2] = static_cast<uint8_t>(day);
  p[3] = static_cast<uint8_t>(hour);
  p[4] = static_cast<uint8_t>(minute);
  p[5] = static_cast<uint8_t>(second);
  // Stored as a signed 16-bit field, high byte first: 999 becomes 03 E7.
  Put16(p.data() + 6, static_cast<int16_t>(milliseconds));
  return p;
}

std::vector<uint8_t> UtcTimePayload() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  // The remainder is negative for a clock before the epoch, which the next line brings back into
  // 0..999.
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  if (ms < 0) ms += 1000;
  std::tm utc{};
  // POSIX gmtime_r fills the caller's tm, with tm_year counted from 1900 and tm_mon from 0, hence
  // the offsets below.
  gmtime_r(&t, &utc);
  return TimePayload(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                     utc.tm_sec > 59 ? 59 : utc.tm_sec, static_cast<int32_t>(ms));
}

std::vector<uint8_t> PingTestPayload(int32_t size) {
  std::vector<uint8_t> p(size > 0 ? static_cast<size_t>(size) : 0);
  // Counts down from size - 1: size 3 gives 2, 1, 0. A size of 0 or below gives an empty payload,
  // and the loop does not run.
  for (int32_t i = 0; i < size; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>((size - 1 - i) % 256);
  return p;
}

}  // namespace LinkFrame
