// Feeds the command layer arbitrary instrument replies between connects, disconnects and file
// reads, and checks that no read ever holds more than it asked for, that the reads in progress stay
// bounded, and that the piece size never falls below its floor.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "instrument/clsVNACommand.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

class Channel : public IVNAChannel {
 public:
  bool Connected() const override { return up; }
  void SendData(const std::vector<uint8_t>&, int32_t, bool) override { ++sent; }
  bool up = true;
  int sent = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PlainEventLoop loop;
  ScopedEventLoop scope(loop);
  auto channel = std::make_shared<Channel>();
  clsVNACommand command(loop);
  command.InitChannel(channel);

  // Operations: 0 connect, 1 a message of 4 * (next byte) bytes (or what is left), 2 a file read
  // of the size in the next byte, 3 disconnect.
  size_t pos = 0;
  int reads = 0;
  while (pos < size) {
    const uint8_t op = data[pos++];
    try {
      switch (op % 4) {
        case 0: channel->Connect(3); break;
        case 1: {
          size_t n = pos < size ? size_t{data[pos++]} * 4 : 0;
          if (n > size - pos) n = size - pos;
          const std::vector<uint8_t> message(data + pos, data + pos + n);
          pos += n;
          channel->DataPacket(400, message, static_cast<int32_t>(message.size()));
          break;
        }
        case 2: {
          const int32_t want = pos < size ? int32_t{data[pos++]} * 97 : 0;
          command.ReadFile("F" + std::to_string(reads++ % 3), want, 0);
          break;
        }
        default: channel->Connect(0); break;
      }
    } catch (const Error&) {
    }
    Check(command.PendingReads().Count() <= 3);
    for (const auto& r : command.PendingReads()) {
      Check(r->BytesRead >= 0 && r->BytesRead <= r->BytesToRead);
      Check(static_cast<int64_t>(r->Data().size()) <= r->BytesToRead);
    }
    Check(command.MaxReadSize() >= clsVNACommand::kMinReadSize);
    loop.RunFor(0);
  }
  loop.RunFor(10000);  // the reads still waiting time out
  Check(command.PendingReads().Count() == 0);
  return 0;
}
