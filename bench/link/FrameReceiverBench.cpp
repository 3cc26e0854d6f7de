// Frames parsed and checked by the receiver, fed in port-sized chunks: bytes per second of frame
// stream for sweep-data-sized frames, small frames, and a stream with corruption to resync from.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "link/FrameReceiver.h"
#include "link/LinkFrame.h"

namespace {

// Frames are appended until the stream reaches totalBytes, so it may overshoot by up to one frame.
std::vector<uint8_t> Stream(size_t payloadSize, size_t totalBytes, bool corrupt) {
  std::vector<uint8_t> stream;
  std::vector<uint8_t> payload(payloadSize);
  for (int16_t seq = 0; stream.size() < totalBytes; ++seq) {
    // The pattern shifts with seq, so consecutive frames differ.
    for (size_t i = 0; i < payloadSize; ++i) payload[i] = static_cast<uint8_t>(i * 31 + static_cast<size_t>(seq));
    std::vector<uint8_t> frame = LinkFrame::BuildFrame(FrameKind::Data, 400, 1, 0, seq, payload);
    // Every 64th frame gets a flipped payload byte and a few stray bytes in front.
    if (corrupt && seq % 64 == 0 && payloadSize > 0) {
      // FrameHeaderSize indexes the first byte after the header, which is payload only when
      // payloadSize is above 0; flipping bit 4 breaks that frame's check.
      frame[FrameHeaderSize] ^= 0x10;
      stream.insert(stream.end(), {0x01, 0xAB, 0x02});
    }
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  return stream;
}

void RunReceiver(benchmark::State& state, size_t payloadSize, bool corrupt) {
  // 16u << 20 is 16 MiB of stream, built once, outside the timed loop.
  const std::vector<uint8_t> stream = Stream(payloadSize, 16u << 20, corrupt);
  const int32_t chunk = static_cast<int32_t>(state.range(0));
  int64_t frames = 0;
  for (auto _ : state) {
    // A new receiver each pass, so no partial frame carries over.
    FrameReceiver rx;
    rx.FrameReceived.Connect([&frames](const LinkHeader&, const std::vector<uint8_t>& p) {
      benchmark::DoNotOptimize(p.data());
      ++frames;
    });
    for (size_t pos = 0; pos < stream.size(); pos += static_cast<size_t>(chunk)) {
      // The last chunk is shorter when the stream size is not a multiple of chunk.
      int32_t n = static_cast<int32_t>(std::min(stream.size() - pos, static_cast<size_t>(chunk)));
      rx.Receive(stream.data() + pos, n);
    }
  }
  // Bytes count the whole stream, stray and corrupted bytes included; frames/s counts only
  // delivered frames.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_SweepFrames16K(benchmark::State& state) { RunReceiver(state, 16384, false); }
void BM_Frames1K(benchmark::State& state) { RunReceiver(state, 1024, false); }
void BM_Frames64(benchmark::State& state) { RunReceiver(state, 64, false); }
void BM_Frames1KWithCorruption(benchmark::State& state) { RunReceiver(state, 1024, true); }

BENCHMARK(BM_SweepFrames16K)->Arg(4096)->Arg(64000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frames1K)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frames64)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frames1KWithCorruption)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
