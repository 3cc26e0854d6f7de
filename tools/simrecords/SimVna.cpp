/*
 * Answers the instrument's command protocol one message at a time. Handle decodes a message,
 * appends its header to received, and picks a reply by command: it builds it from the public
 * fields, sends it through File for command 0x0016, or passes the sweep-group commands to the
 * SimInstrument member sweeps. Replies keep the request's command and action. Errors go through
 * ErrorReplyFor, which sets bit 15 and carries a code and a text. The constructor also keeps
 * default copies of settings and ports, which reads with Param1 0 return, and points sweeps at
 * measurement.
 */
#include "tools/simrecords/SimVna.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace simrecords {

namespace {

// Bit 15, ORed into the action of every error reply.
constexpr uint16_t kError = 0x8000;
// Actions of command 0x121 that start and stop idle sampling; kIdleStart is also the action of the
// report from IdleSampleMessage.
constexpr uint16_t kIdleStart = 0x800;
constexpr uint16_t kIdleStop = 0x1000;
// Channel bit of each port; entry i goes with ports[i] and temperatureMilli[i].
constexpr uint16_t kPortBits[3] = {1, 2, 4};

std::string Upper(std::string s) {
  // The char goes through unsigned char first because std::toupper is undefined for negative
  // values other than EOF.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

Bytes TextZ(const std::string& s) {
  Bytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}

// The name up to its 0 byte; false without one.
bool NameOf(const Bytes& in, std::string& name, size_t& after) {
  // For "AB\0xyz" the name is "AB" and after is 3, the index just past the 0 byte.
  auto zero = std::find(in.begin(), in.end(), uint8_t{0});
  if (zero == in.end()) return false;
  name.assign(in.begin(), zero);
  after = static_cast<size_t>(zero - in.begin()) + 1;
  return true;
}

}  // namespace

Bytes* SimFileMap::Find(const std::string& name) {
  auto it = files.find(name);
  return it == files.end() ? nullptr : &it->second;
}

Bytes ErrorReplyFor(const Header& h, uint32_t param1, const std::string& text) {
  // Command, channel and Param2 come from the request unchanged; only the action gains kError.
  return EncodeReply(h.command, static_cast<uint16_t>(h.action | kError), h.channel, param1, h.param2, TextZ(text));
}

SimVna::SimVna() {
  deviceInfo = {0x0411, 120000000, 0x1234, 3, {0xA1, 0xB2, 0xC3, 0xD4}};
  hardware = {2, 1, 33, "Dovex", "Zarit", "SIM-0001", 1};
  usb = {0xFFFF, 0x0021, 0x0100, "Dovex", "Zarit VNA", "SIM-0001"};
  options = {1, 3, 1, 1, 0, 1, 3, 1, 2, 261, 96000};
  firmware = {1, 1, 12, 1, 0};
  settings = {100000000, 0, 0, 0, 0, 96000, 1000};
  defaultSettings = settings;
  for (auto& p : ports) p = {0x3F, 0, 1, 0, 0, 0};
  defaultPorts = ports;
  // sweeps keeps a pointer to the member measurement; the copy constructor and assignment are
  // deleted, so a copied SimVna cannot leave this pointer aimed at another object's member.
  sweeps.measurement = &measurement;
}

Bytes SimVna::IdleSampleMessage() const {
  IdleSample s;
  s.mask = idleMask;
  s.parameters = {{16, settings.frequency10Hz}, {17, settings.powerMdB}};
  // frequency10Hz is in units of 10 Hz, so the product is in Hz; the first two words fill ch1 and
  // the next two fill ch2.
  const auto words = measurement.Point(10.0 * settings.frequency10Hz);
  s.ch1 = {words[0], words[1]};
  s.ch2 = {words[2], words[3]};
  s.temperature = {temperatureMilli[0], temperatureMilli[1]};
  s.rfDetector = {1234, 5678};
  s.bias = {settings.biasMv, settings.biasUa};
  s.rotation = {0, 90000};
  // The mask goes back in the channel field, as command 0x121 received it.
  return EncodeReply(0x121, kIdleStart, idleMask, 0, 0, EncodeIdlePayload(s));
}

std::vector<Bytes> SimVna::File(const Header& h, const Bytes& in) {
  std::string name;
  size_t at = 0;
  // Without a 0 byte there is no name, so the error text is empty.
  if (!NameOf(in, name, at)) return {ErrorReplyFor(h, kFileSyntax, "")};
  name = Upper(name);
  // Every acknowledgement starts with the upper-case name and a 0 byte, followed by any data.
  auto ack = [&](uint32_t p1, uint32_t p2, const Bytes& data) {
    Bytes payload = TextZ(name);
    payload.insert(payload.end(), data.begin(), data.end());
    return std::vector<Bytes>{EncodeReply(h.command, h.action, h.channel, p1, p2, payload)};
  };
  switch (h.action) {
    // Read: Param1 is the length and Param2 the offset. With a 100-byte file, offset 90 and length
    // 50, n is 10. An offset past the end is clamped to the size, which gives n = 0 and an empty
    // reply rather than an error.
    case 1: {
      if (h.param1 > maxFileRead) return {ErrorReplyFor(h, kFilePieceTooLarge, name)};
      const Bytes* f = files->Find(name);
      if (!f) return {ErrorReplyFor(h, kFileNotFound, name)};
      const size_t offset = std::min<size_t>(h.param2, f->size());
      const size_t n = std::min<size_t>(h.param1, f->size() - offset);
      return ack(static_cast<uint32_t>(n), h.param2,
                 Bytes(f->begin() + static_cast<std::ptrdiff_t>(offset),
                       f->begin() + static_cast<std::ptrdiff_t>(offset + n)));
    }
    // Write (2) creates the file when it is absent; action 6 always starts from an empty file.
    // Param1 must equal the number of data bytes after the name.
    case 2:
    case 6: {
      if (in.size() - at != h.param1) return {ErrorReplyFor(h, kFileSyntax, name)};
      Bytes* f = files->Find(name);
      if (!f || h.action == 6) {
        f = &files->Create(name);
        if (h.action == 6) f->clear();
      }
      // The file grows with zeros. A 10-byte file written at offset 20 with 5 bytes becomes 25
      // bytes, and bytes 10 to 19 are 0.
      if (f->size() < h.param2 + in.size() - at) f->resize(h.param2 + in.size() - at, 0);
      std::copy(in.begin() + static_cast<std::ptrdiff_t>(at), in.end(), f->begin() + h.param2);
      return ack(h.param1, h.param2, {});
    }
    case 4:
      if (!files->Remove(name)) return {ErrorReplyFor(h, kFileNotFound, name)};
      return ack(0, 0, {});
    default:
      return {ErrorReplyFor(h, kFileSyntax, name)};
  }
}

std::vector<Bytes> SimVna::Handle(const Bytes& message) {
  auto m = DecodeMessage(message);
  // A message that does not decode gets no reply and is not logged in received.
  if (!m) return {};
  const Header& h = m->header;
  const Bytes& in = m->payload;
  received.push_back(h);
  auto reply = [&](const Bytes& payload, uint16_t channel, uint32_t param1 = 0, uint32_t param2 = 0) {
    return EncodeReply(h.command, h.action, channel, param1, param2, payload);
  };
  switch (h.command) {
    case 0x0002: return {reply(Encode(deviceInfo), 0)};
    case 0x0003:
      // The serial number must end in its 0 byte; it is stored without that byte.
      if (in.empty() || in.back() != 0) return {ErrorReplyFor(h, 31, "cfg.c")};
      serial.assign(in.begin(), in.end() - 1);
      return {reply({}, 0)};
    case 0x0004: return {reply(Encode(hardware), 0)};
    case 0x0005: return {reply(Encode(firmware), 0)};
    case 0x0011: return {reply(TextZ(selfTestText), 0, h.param1, selfTestResult)};
    case 0x0013: return {};
    case 0x0014:
      // Action 3 sets the handle to 1 and action 4 sets it to 0; any other action only reports it.
      if (h.action == 3) pcaHandle = 1;
      if (h.action == 4) pcaHandle = 0;
      return {reply({}, h.channel, static_cast<uint32_t>(pcaHandle))};
    case 0x0015: return {reply({}, 0, h.param1, h.param2)};
    case 0x0016: return File(h, in);
    case 0x0017: return {reply(Encode(usb), 0)};
    case 0x010B: {
      // A read with Param1 0 returns the defaults, 1 the current settings, and anything higher is
      // an error.
      if (h.action == 1) {
        if (h.param1 > 1) return {ErrorReplyFor(h, 88, "settings.c")};
        return {reply(Encode(h.param1 == 0 ? defaultSettings : settings), 0, h.param1)};
      }
      auto s = DecodeSettings(in);
      // A write is accepted only with Param1 1. Action 3 echoes the stored settings; other actions
      // get no reply.
      if (!s || h.param1 != 1) return {ErrorReplyFor(h, 95, "settings.c")};
      settings = *s;
      if (h.action == 3) return {reply(Encode(settings), 0, 1)};
      return {};
    }
    case 0x010C: {
      if (h.action == 1) {
        std::vector<Bytes> out;
        // One reply per set channel bit: channel 5 answers for ports 1 and 3, and channel 0 gets
        // no reply at all.
        for (size_t i = 0; i < 3; ++i)
          if (h.channel & kPortBits[i])
            out.push_back(reply(Encode(h.param1 == 0 ? defaultPorts[i] : ports[i]), kPortBits[i], h.param1));
        return out;
      }
      auto p = DecodePortState(in);
      // A write must name exactly one port; channel 3 maps to index 3 and fails the check below.
      size_t index = h.channel == 1 ? 0 : h.channel == 2 ? 1 : h.channel == 4 ? 2 : 3;
      if (!p || index > 2) return {ErrorReplyFor(h, 130, "ports.c")};
      ports[index] = *p;
      if (h.action == 3) return {reply(Encode(ports[index]), kPortBits[index], 1)};
      return {};
    }
    case 0x010E: return {reply(Encode(options), 0)};
    case 0x0121:
      if (h.action == kIdleStart) {
        idleOn = true;
        idleMask = h.channel;
        // The interval is at least 10 ms; a request for 0 stores 10.
        idleIntervalMs = std::max<uint32_t>(h.param1, 10);
      } else if (h.action == kIdleStop) {
        idleOn = false;
      }
      return {};
    case 0x0304: {
      std::vector<Bytes> out;
      for (size_t i = 0; i < 3; ++i)
        if (h.channel & kPortBits[i])
          out.push_back(reply({}, kPortBits[i], static_cast<uint32_t>(temperatureMilli[i])));
      return out;
    }
    case 0x0501: return {reply({}, h.channel, h.param1, h.param2)};
    case 0x0102:
    case 0x0104:
    case 0x0105:
    case 0x010D:
    // The raw message goes on because SimInstrument decodes it itself.
    case 0x0120: return sweeps.Handle(message);
    // An unknown command here gets error 1.
    default: return {ErrorReplyFor(h, 1, "cmd.c")};
  }
}

}  // namespace simrecords
