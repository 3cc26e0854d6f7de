/*
 * Packs and unpacks the instrument's big-endian wire formats. EncodeMessage and DecodeMessage
 * frame a 16-byte header and its payload, and EncodeReply sets the length field from the payload.
 * Each Encode writes a record whose first word is its own size in bytes. DecodeSettings and
 * DecodePortState read the host's writes back, and EncodeIdlePayload builds an idle-sample report
 * from a parameter list and the masked sample groups.
 */
#include "tools/simrecords/SimRecords.h"

namespace simrecords {

void AppendU32(Bytes& out, uint32_t v) {
  // Most significant byte first.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void AppendU16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v & 0xFF));
}

uint32_t ReadU32(const Bytes& in, size_t offset) {
  uint32_t v = 0;
  // at() throws std::out_of_range when fewer than four bytes remain past offset.
  for (size_t k = 0; k < 4; ++k) v = (v << 8) | in.at(offset + k);
  return v;
}

uint16_t ReadU16(const Bytes& in, size_t offset) {
  return static_cast<uint16_t>((in.at(offset) << 8) | in.at(offset + 1));
}

void AppendText32(Bytes& out, const std::string& text) {
  // Text longer than 32 bytes is cut and shorter text zero-padded, so a full 32-byte text has no
  // terminator.
  for (size_t k = 0; k < 32; ++k) out.push_back(k < text.size() ? static_cast<uint8_t>(text[k]) : 0);
}

Bytes EncodeMessage(const Header& h, const Bytes& payload) {
  Bytes out;
  out.reserve(16 + payload.size());
  AppendU16(out, h.command);
  AppendU16(out, h.action);
  AppendU16(out, h.channel);
  AppendU16(out, h.length);
  AppendU32(out, h.param1);
  AppendU32(out, h.param2);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes EncodeReply(uint16_t command, uint16_t action, uint16_t channel, uint32_t param1, uint32_t param2,
                  const Bytes& payload) {
  // The payload size is narrowed to 16 bits, the width of the length field.
  Header h{command, action, channel, static_cast<uint16_t>(payload.size()), param1, param2};
  return EncodeMessage(h, payload);
}

std::optional<Message> DecodeMessage(const Bytes& bytes) {
  if (bytes.size() < 16) return std::nullopt;
  Message m;
  m.header.command = ReadU16(bytes, 0);
  m.header.action = ReadU16(bytes, 2);
  m.header.channel = ReadU16(bytes, 4);
  m.header.length = ReadU16(bytes, 6);
  m.header.param1 = ReadU32(bytes, 8);
  m.header.param2 = ReadU32(bytes, 12);
  // The size is at least 16 here, so the subtraction cannot wrap; bytes past the announced length
  // are ignored.
  if (bytes.size() - 16 < m.header.length) return std::nullopt;
  m.payload.assign(bytes.begin() + 16, bytes.begin() + 16 + m.header.length);
  return m;
}

Bytes Encode(const DeviceInfo& r) {
  Bytes out;
  // Size word plus eight words: 4 + 16 + 16 = 36 bytes.
  AppendU32(out, 36);
  for (uint32_t v : {r.cpuId, r.cpuClock, r.partId, r.bootVersion}) AppendU32(out, v);
  for (uint32_t v : r.cpuSerial) AppendU32(out, v);
  return out;
}

Bytes Encode(const HardwareConfig& r) {
  Bytes out;
  // 4 + 12 + 3 x 32 + 4 = 116 bytes are written before the zero padding to 148.
  AppendU32(out, 148);
  AppendU32(out, r.hardwareVersion);
  AppendU32(out, r.minFirmwareVersion);
  AppendU32(out, r.deviceType);
  AppendText32(out, r.vendor);
  AppendText32(out, r.product);
  AppendText32(out, r.serial);
  AppendU32(out, r.flashOption);
  out.resize(148, 0);  // reserved tail
  return out;
}

Bytes Encode(const UsbConfig& r) {
  Bytes out;
  // 4 + 12 + 3 x 32 = 112 bytes, so no padding is needed.
  AppendU32(out, 112);
  AppendU32(out, r.vendorId);
  AppendU32(out, r.productId);
  AppendU32(out, r.deviceId);
  AppendText32(out, r.vendor);
  AppendText32(out, r.product);
  AppendText32(out, r.serial);
  return out;
}

Bytes Encode(const Options& r) {
  Bytes out;
  AppendU32(out, 64);
  for (uint32_t v : {r.cpld, r.ports, r.vco, r.biasA, r.biasB, r.generator, r.detector}) AppendU32(out, v);
  // 4 + 28 bytes of words, two bytes, a 16-bit build and then 4 for the rate make 40 bytes before
  // the padding to 64.
  out.push_back(r.cpldMajor);
  out.push_back(r.cpldMinor);
  AppendU16(out, r.cpldBuild);
  AppendU32(out, r.sampleRate);
  out.resize(64, 0);  // reserved tail
  return out;
}

Bytes Encode(const FirmwareVersion& r) {
  Bytes out;
  AppendU32(out, 24);
  for (uint32_t v : {r.major, r.minor, r.build, r.minHostMajor, r.minHostMinor}) AppendU32(out, v);
  return out;
}

Bytes Encode(const Settings& r) {
  Bytes out;
  // Size word plus seven signed fields in two's complement: 32 bytes.
  AppendU32(out, 32);
  for (int32_t v : {r.frequency10Hz, r.powerMdB, r.calibrationMode, r.biasMv, r.biasUa, r.sampleRateHz, r.bandwidthHz})
    AppendU32(out, static_cast<uint32_t>(v));
  return out;
}

Bytes Encode(const PortState& r) {
  Bytes out;
  AppendU32(out, 28);
  for (int32_t v : {r.capabilities, r.generator, r.detector, r.attenuation, r.bias, r.led})
    AppendU32(out, static_cast<uint32_t>(v));
  return out;
}

namespace {
// Reinterprets the big-endian word as two's complement, so 0xFFFFFFFF reads as -1.
int32_t Signed(const Bytes& in, size_t offset) { return static_cast<int32_t>(ReadU32(in, offset)); }
}  // namespace

std::optional<Settings> DecodeSettings(const Bytes& payload) {
  // Fields start at offset 4; the leading size word is skipped and not checked.
  if (payload.size() < 32) return std::nullopt;
  Settings s;
  s.frequency10Hz = Signed(payload, 4);
  s.powerMdB = Signed(payload, 8);
  s.calibrationMode = Signed(payload, 12);
  s.biasMv = Signed(payload, 16);
  s.biasUa = Signed(payload, 20);
  s.sampleRateHz = Signed(payload, 24);
  s.bandwidthHz = Signed(payload, 28);
  return s;
}

std::optional<PortState> DecodePortState(const Bytes& payload) {
  if (payload.size() < 28) return std::nullopt;
  PortState p;
  p.capabilities = Signed(payload, 4);
  p.generator = Signed(payload, 8);
  p.detector = Signed(payload, 12);
  p.attenuation = Signed(payload, 16);
  p.bias = Signed(payload, 20);
  p.led = Signed(payload, 24);
  return p;
}

Bytes EncodeIdlePayload(const IdleSample& s) {
  Bytes out;
  auto word = [&](int32_t v) { AppendU32(out, static_cast<uint32_t>(v)); };
  for (const auto& [id, value] : s.parameters) {
    word(id);
    word(value);
  }
  // Parameter identifiers are never 0, so the first zero word ends the list.
  word(0);  // end of the list, and one spare word
  word(0);
  const std::pair<uint32_t, const std::array<int32_t, 2>*> groups[] = {
      {0x1, &s.ch1}, {0x2, &s.ch2}, {0x100, &s.temperature}, {0x200, &s.rfDetector}, {0x400, &s.bias},
      {0x1000, &s.rotation}};
  // Groups go out in this fixed order, two words each, only those whose bit is set in mask; other
  // mask bits add nothing.
  for (const auto& [bit, values] : groups) {
    if ((s.mask & bit) == 0) continue;
    word((*values)[0]);
    word((*values)[1]);
  }
  return out;
}

}  // namespace simrecords
