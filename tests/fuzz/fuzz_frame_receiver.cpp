// Feeds arbitrary bytes to the frame receiver in chunks the input chooses, twice, and checks that
// every frame it lets through is a checked frame and that its counters stay consistent. A block
// of bytes without a frame mark first moves the ring buffer's ends near its end (the parser
// throws it away at once), so that a small input wraps around.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "link/FrameReceiver.h"
#include "link/LinkFrame.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  FrameReceiver rx;
  rx.SetReceivePacketSize(data[0] & 1 ? 128 : 16384);
  const size_t chunkMax = 1 + data[1];
  data += 2;
  size -= 2;
  if (size == 0) return 0;

  rx.FrameReceived.Connect([&rx](const LinkHeader& h, const std::vector<uint8_t>& payload) {
    Check(h.Mark == FrameMark);
    Check(h.Reserved == 0);
    Check(h.Length >= 0 && h.Length <= rx.ReceivePacketSize());
    Check(payload.size() == static_cast<size_t>(h.Length));
    Check(LinkFrame::PayloadChecksum(payload) == h.Checksum);
  });

  const std::vector<uint8_t> filler(static_cast<size_t>(FrameReceiver::Capacity - (data[-1] * 41 % 4096)), 0);
  Check(rx.Receive(filler.data(), static_cast<int32_t>(filler.size())) == static_cast<int32_t>(filler.size()));
  Check(rx.Count() == 0);
  for (int round = 0; round < 2; ++round) {
    size_t pos = 0;
    while (pos < size) {
      size_t n = std::min(chunkMax, size - pos);
      int32_t taken = rx.Receive(data + pos, static_cast<int32_t>(n));
      Check(taken == static_cast<int32_t>(n));
      Check(rx.Count() >= 0 && rx.Count() <= FrameReceiver::Capacity);
      Check(rx.Head() >= 0 && rx.Head() < FrameReceiver::StorageSize);
      Check(rx.Tail() >= 0 && rx.Tail() < FrameReceiver::StorageSize);
      pos += n;
    }
    if (round == 0 && (data[0] & 2)) rx.Reset();
  }
  return 0;
}
