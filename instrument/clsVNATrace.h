#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "instrument/clsVNASweepParameter.h"
#include "platform/Collection.h"

// What one sweep-data payload (a reply to command 0x120) says, read without side effects. Every
// value is a big-endian 32-bit word: the sweep handle; outer-level groups (tag 1: count, index,
// then handle/value pairs); trace groups (tag 2: trace handle, point count, index, then
// handle/start/stop triples); the sample block (tag 3: points carried, first point, data format,
// samples per channel, channels, then the samples). A group's entry list ends at the next tag.
namespace SweepData {

enum class Status {
  Ok,
  Empty,           // fewer than two bytes
  UnknownTag,      // a group tag other than 1, 2 or 3
  Truncated,       // the payload ends inside a group or a block header
  DuplicateHandle, // a handle listed twice among the outer or the trace entries
  NoTraceEntry,    // sample-time data without a trace entry to mark
  BadCount,        // a count that is negative, overflows, or announces more samples than arrived
};

struct OuterEntry {
  int32_t Handle, Steps, CurrentStep, CurrentValue;
};
struct InnerEntry {
  int32_t Handle, Steps, CurrentStep, StartValue, StopValue;
};

struct Packet {
  Status status = Status::Ok;
  std::string message;  // what went wrong; empty when Ok
  size_t consumed = 0;  // bytes read up to the end or the failure

  int32_t SweepHandle = 0;
  int32_t NrSteps = 1;      // product of the outer counts
  int32_t CurrentStep = 0;  // mixed-radix index among them, first group most significant
  std::vector<OuterEntry> Outer;
  bool HasTraceGroup = false;
  int32_t TraceHandle = 0;
  int32_t TracePoints = 0;
  std::vector<InnerEntry> Inner;
  bool SampleTime = false;  // the first inner entry carries sample-time data
  bool HasSampleBlock = false;
  int32_t NrPoints = 0, CurrentPoint = 0, DataFormat = 0, SamplesPerChannel = 0, NrChannels = 0, NrSamples = 0;
  std::vector<int32_t> Samples;  // NrSamples values, or none when the payload ends after the header

  bool Ok() const { return status == Status::Ok; }
  // The sample block announces samples but ends at its header.
  bool HeaderOnly() const { return Ok() && HasSampleBlock && NrSamples > 0 && Samples.empty(); }
};

// Reads one payload. Never reads past size, and sizes the sample array only once the bytes for
// every announced sample are there.
Packet Parse(const uint8_t* data, size_t size);
inline Packet Parse(const std::vector<uint8_t>& data) { return Parse(data.data(), data.size()); }

}  // namespace SweepData

// One trace as the instrument sent it: the run's action, channel and calibration mode, its place
// among the outer-level combinations, its parameter snapshots (keyed "K" + handle) and the raw
// 32-bit detector samples, point after point, NrChannels × SamplesPerChannel values each.
class clsVNATrace {
 public:
  int32_t Action = 0;  // 0x400 / 0x800 sweep data, 0x1000 the stop notice
  int32_t SweepHandle = 0;
  int32_t NrPoints = 0;      // points this object carries
  int32_t CurrentPoint = 0;  // index of the first point carried
  int32_t NrSteps = 0;       // traces the outer levels give
  int32_t CurrentStep = 0;   // this trace's index among them
  int32_t SweepCalMode = 0;
  int32_t SweepChannel = 0;

  // Outer levels: Handle, Steps (the level's count), CurrentStep (its index), CurrentValue.
  const Collection<SweepParameterPtr>& OutParams() const { return m_outParams; }
  SweepParameterPtr OutParam(int16_t handle) const;
  // Swept within the trace: Handle, Steps (point count), CurrentStep, StartValue, StopValue.
  const Collection<SweepParameterPtr>& InParams() const { return m_inParams; }
  SweepParameterPtr InParam(int16_t handle) const;

  int32_t TraceHandle() const { return m_traceHandle; }
  int32_t TracePoints() const { return m_tracePoints; }  // points of the whole trace
  int32_t DataFormat() const { return m_dataFormat; }
  int32_t SamplesPerChannel() const { return m_samplesPerChannel; }
  int32_t NrChannels() const { return m_nrChannels; }
  int32_t NrSamples() const { return m_nrSamples; }
  const std::vector<int32_t>& Samples() const { return m_samples; }

  // Reads a payload. Returns false for an empty payload or an unknown group tag, keeping what was
  // read before it; a malformed payload (cut short, a handle twice, counts the bytes do not carry)
  // raises object error 0 with source "clsVNATrace.PutTraceData" and leaves the trace as it was.
  bool PutTraceData(const std::vector<uint8_t>& data);
  // Takes over a parsed payload as PutTraceData does with a successful one.
  void Assign(SweepData::Packet&& packet);
  // Appends a further part of the same trace, in this trace's channel layout.
  void AddTrace(const clsVNATrace& newTrace);

 private:
  Collection<SweepParameterPtr> m_outParams;
  Collection<SweepParameterPtr> m_inParams;
  int32_t m_traceHandle = 0;
  int32_t m_tracePoints = 0;
  int32_t m_dataFormat = 0;
  int32_t m_samplesPerChannel = 0;
  int32_t m_nrChannels = 0;
  int32_t m_nrSamples = 0;
  std::vector<int32_t> m_samples;
};

using TracePtr = std::shared_ptr<clsVNATrace>;
