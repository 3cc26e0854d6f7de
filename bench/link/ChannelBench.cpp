// Channel and file-protocol costs without a port: data messages of sweep size joined from 16 KB
// frames, and the file protocol decoding FREAD replies (hexadecimal text) into memory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "link/clsFileProtocolAscii.h"
#include "link/clsSocket.h"
#include "link/clsTransport.h"

namespace {

// Per iteration, frames frames of 16 KB are joined into one message: with Arg(64), 64 × 16,384 =
// 1,048,576 bytes reach DataPacket.
void BM_JoinDataMessage(benchmark::State& state) {
  auto transport = std::make_shared<clsTransport>();
  auto socket = transport->CreateSocket(400, 3);
  int64_t bytes = 0;
  socket->DataPacket.Connect([&](int32_t, const std::vector<uint8_t>& d, int32_t n) {
    benchmark::DoNotOptimize(d.data());
    bytes += n;
  });
  const int32_t frames = static_cast<int32_t>(state.range(0));
  const std::vector<uint8_t> payload(16384, 0x5A);
  int16_t sequence = 0;
  for (auto _ : state) {
    for (int32_t i = 0; i < frames; ++i) transport->DataPacket(400, i, frames, sequence, payload, 16384);
    // The frames of one iteration share a sequence number; masking to 15 bits keeps it
    // non-negative, so 32767 + 1 wraps to 0.
    sequence = static_cast<int16_t>((sequence + 1) & 0x7FFF);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_JoinDataMessage)->Arg(1)->Arg(8)->Arg(64);

// Data bytes are i × 7 cut to 8 bits (i = 37 gives 259, so "03"), followed by the low 16 bits of
// their sum. n = 0 gives an empty data field and "0000".
std::string ReadReply(size_t n) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  uint32_t sum = 0;
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = static_cast<uint8_t>(i * 7);
    hex += digits[b >> 4];
    hex += digits[b & 15];
    sum += b;
  }
  char tail[8];
  std::snprintf(tail, sizeof tail, "%04X", sum & 0xFFFF);
  return "FREAD\r\n" + hex + " " + tail + "\r\nOK";
}

void BM_FileProtocolReadIntoMemory(benchmark::State& state) {
  auto transport = std::make_shared<clsTransport>();
  clsFileProtocolAscii proto(transport);
  // The FATT reply is fed once, before timing; each pass replays FOPEN, 16 full reads, one empty
  // read and FCLOSE, and OperationState must be back at 0.
  proto.OpenConnection(300);
  auto socket = proto.Socket();
  socket->Connect(3);
  socket->AsciiPacket(300, "FATT\r\n5 VNAFS\r\nOK");
  const int32_t reads = 16;
  const std::string full = ReadReply(static_cast<size_t>(proto.RemoteReadSize())), last = ReadReply(0);
  for (auto _ : state) {
    proto.StartReadData("BIG.BIN", reads * proto.RemoteReadSize());
    socket->AsciiPacket(300, "FOPEN\r\nOK");
    for (int32_t i = 0; i < reads; ++i) socket->AsciiPacket(300, full);
    socket->AsciiPacket(300, last);
    socket->AsciiPacket(300, "FCLOSE\r\nOK");
    if (proto.OperationState() != 0) state.SkipWithError("read did not complete");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * reads * proto.RemoteReadSize());
}
BENCHMARK(BM_FileProtocolReadIntoMemory)->Unit(benchmark::kMillisecond);

}  // namespace
