// Feeds a channel the data and ASCII frames the input describes, with any packet numbers,
// counts, sequences and lengths, and checks that every message it hands on holds only bytes that
// really arrived and that its count is exactly its size.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "link/clsSocket.h"
#include "link/clsTransport.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
int16_t Get16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>((p[0] << 8) | p[1])); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::shared_ptr<clsTransport> transport = std::make_shared<clsTransport>();
  if (size < 1) return 0;
  auto socket = transport->CreateSocket(7, 3);
  socket->MonitorAll = (data[0] & 1) != 0;
  int64_t dataFed = 0, textFed = 0;
  socket->DataPacket.Connect([&](int32_t, const std::vector<uint8_t>& d, int32_t count) {
    Check(count >= 0 && static_cast<size_t>(count) == d.size());
    Check(count <= dataFed);
    Check(count <= clsSocket::MaxMessageSize);
  });
  socket->AsciiPacket.Connect([&](int32_t, const std::string& t) {
    Check(static_cast<int64_t>(t.size()) <= textFed);
    Check(static_cast<int64_t>(t.size()) <= clsSocket::MaxMessageSize);
  });

  // Records: kind, port, packet number, packet count, sequence (16 bits each), length (8 bits),
  // then that many payload bytes (fewer at the end of the input).
  size_t pos = 1;
  while (pos + 9 <= size) {
    const uint8_t kind = data[pos];
    const int32_t port = (data[pos + 1] & 3) == 0 ? 7 : data[pos + 1];
    const int16_t number = Get16(data + pos + 2), count = Get16(data + pos + 4), sequence = Get16(data + pos + 6);
    size_t length = data[pos + 8];
    pos += 9;
    if (length > size - pos) length = size - pos;
    std::vector<uint8_t> payload(data + pos, data + pos + length);
    pos += length;
    if (kind & 1) {
      textFed += static_cast<int64_t>(length);
      transport->AsciiPacket(port, number, count, sequence, std::string(payload.begin(), payload.end()));
    } else {
      dataFed += static_cast<int64_t>(length);
      transport->DataPacket(port, number, count, sequence, payload, static_cast<int32_t>(length));
    }
  }
  return 0;
}
