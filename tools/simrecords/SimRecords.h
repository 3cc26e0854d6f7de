#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the instrument puts on the wire and reads from it, written from the instrument's side:
// command messages, identity records, settings and port records, idle-sample payloads. Every
// number is big-endian. Texts are raw 8-bit bytes (the instrument knows no other text); the fixed
// 32-byte text fields are zero-filled, and a 32-byte text carries no terminator.
namespace simrecords {

using Bytes = std::vector<uint8_t>;

// Byte-order primitives of this side, independent of the host program's.
void AppendU32(Bytes& out, uint32_t v);
void AppendU16(Bytes& out, uint16_t v);
uint32_t ReadU32(const Bytes& in, size_t offset);
uint16_t ReadU16(const Bytes& in, size_t offset);
// text cut to 32 bytes, zero-filled.
void AppendText32(Bytes& out, const std::string& text);

// The 16-byte command header, fields as raw 16- and 32-bit words.
struct Header {
  uint16_t command = 0;
  uint16_t action = 0;
  uint16_t channel = 0;
  uint16_t length = 0;
  uint32_t param1 = 0;
  uint32_t param2 = 0;
};

// Header and payload as given (the length field is not checked against the payload).
Bytes EncodeMessage(const Header& h, const Bytes& payload);
// A reply: the header's length field set to the payload's size.
Bytes EncodeReply(uint16_t command, uint16_t action, uint16_t channel, uint32_t param1, uint32_t param2,
                  const Bytes& payload = {});

// A message from the host: none when shorter than a header or than its announced payload.
struct Message {
  Header header;
  Bytes payload;
};
std::optional<Message> DecodeMessage(const Bytes& bytes);

// Identity records, in the instrument's layout.
struct DeviceInfo {  // command 0x0002, 36 bytes
  uint32_t cpuId = 0, cpuClock = 0, partId = 0, bootVersion = 0;
  std::array<uint32_t, 4> cpuSerial{};
};
struct HardwareConfig {  // command 0x0004, 148 bytes
  uint32_t hardwareVersion = 0, minFirmwareVersion = 0, deviceType = 0;
  std::string vendor, product, serial;
  uint32_t flashOption = 0;
};
struct UsbConfig {  // command 0x0017, 112 bytes
  uint32_t vendorId = 0, productId = 0, deviceId = 0;
  std::string vendor, product, serial;
};
struct Options {  // command 0x010E, 64 bytes
  uint32_t cpld = 0, ports = 0, vco = 0, biasA = 0, biasB = 0, generator = 0, detector = 0;
  uint8_t cpldMajor = 0, cpldMinor = 0;
  uint16_t cpldBuild = 0;
  uint32_t sampleRate = 0;
};
struct FirmwareVersion {  // command 0x0005, 24 bytes
  uint32_t major = 0, minor = 0, build = 0, minHostMajor = 0, minHostMinor = 0;
};

Bytes Encode(const DeviceInfo& r);
Bytes Encode(const HardwareConfig& r);
Bytes Encode(const UsbConfig& r);
Bytes Encode(const Options& r);
Bytes Encode(const FirmwareVersion& r);

// Settings (command 0x010B, 32 bytes) and port state (command 0x010C, 28 bytes), both directions.
struct Settings {
  int32_t frequency10Hz = 0, powerMdB = 0, calibrationMode = 0, biasMv = 0, biasUa = 0, sampleRateHz = 0,
          bandwidthHz = 0;
};
struct PortState {
  int32_t capabilities = 0, generator = 0, detector = 0, attenuation = 0, bias = 0, led = 0;
};
Bytes Encode(const Settings& r);
Bytes Encode(const PortState& r);
// The host's write; none when shorter than the record.
std::optional<Settings> DecodeSettings(const Bytes& payload);
std::optional<PortState> DecodePortState(const Bytes& payload);

// One idle-sample report (command 0x121): the parameter list, then the groups of the mask.
struct IdleSample {
  uint32_t mask = 0;  // 0x1 ch1, 0x2 ch2, 0x100 temperature, 0x200 RF detector, 0x400 bias, 0x1000 rotation
  std::vector<std::pair<int32_t, int32_t>> parameters;  // identifier (not 0), value
  std::array<int32_t, 2> ch1{}, ch2{}, temperature{}, rfDetector{}, bias{}, rotation{};
};
Bytes EncodeIdlePayload(const IdleSample& s);

}  // namespace simrecords
