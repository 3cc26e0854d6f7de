// Feeds the file protocol client arbitrary instrument replies while it runs directory listings,
// reads into memory and writes from memory, and checks that it never collects more than it asked
// for and always ends up able to start again. The failures it reports wait on the event loop,
// which runs after every input, so that the report path is fuzzed too and nothing piles up.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "link/clsFileProtocolAscii.h"
#include "link/clsSocket.h"
#include "link/clsTransport.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "tests/support/FakeHooks.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PlainEventLoop loop;
  static ScopedEventLoop scope(loop);
  static FakeHooks hooks;
  static std::shared_ptr<clsTransport> transport = std::make_shared<clsTransport>(loop);
  clsFileProtocolAscii proto(transport);
  proto.OpenConnection(300);
  auto socket = proto.Socket();
  socket->Connect(3);
  const std::vector<uint8_t> block(64, 0x5A);

  // The input is a series of messages separated by 0xFF; a message whose first byte is below 4
  // starts an operation instead.
  size_t pos = 0;
  while (pos < size) {
    size_t end = pos;
    while (end < size && data[end] != 0xFF) ++end;
    std::string message(reinterpret_cast<const char*>(data + pos), end - pos);
    pos = end + 1;
    try {
      if (!message.empty() && static_cast<uint8_t>(message[0]) < 4) {
        switch (message[0]) {
          case 0: proto.StartDir(); break;
          case 1: proto.StartReadData("A.BIN", 1 + static_cast<uint8_t>(message.size() > 1 ? message[1] : 0)); break;
          case 2: proto.StartWriteData("B.BIN", block, 64, true); break;
          default: proto.StartFatt(); break;
        }
        continue;
      }
      socket->AsciiPacket(300, message);
    } catch (const Error&) {
    }
    Check(static_cast<int64_t>(proto.ReadData().size()) <= proto.BytesTodo());
    proto.Timer(1000);
  }
  for (int i = 0; i < 6; ++i) proto.Timer(1000);
  Check(proto.OperationState() == 0);
  // The reports queued meanwhile are shown now; their boxes go, so memory stays flat.
  loop.RunFor(0);
  for (const auto& box : hooks.boxes) Check(!box.prompt.empty());
  hooks.boxes.clear();
  return 0;
}
