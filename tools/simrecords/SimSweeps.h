#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/simrecords/SimDut.h"
#include "tools/simrecords/SimRecords.h"

// The instrument's side of its parameters, sweeps and sweep data: the parameter and sweep lists it
// publishes, their records as it encodes them, the uploads it accepts, and the sweep-data packets
// a running sweep streams back (command 0x120). Written from the instrument's side, sharing no
// code with the host program.
namespace simrecords {

// One parameter as the instrument keeps it. Raw units: frequency 10 Hz, power and attenuation
// 0.001 dB, bias mV / µA, rates and bandwidths Hz, rotation 0.001 degree.
struct SimParameter {
  std::string name;
  int32_t handle = 0;
  int32_t type = 0;       // kind in the low byte, 0x100 settable
  int32_t sweepType = 0;  // 0 linear, 2 list, further flag bits above
  int32_t minValue = 0, maxValue = 0, startValue = 0, stopValue = 0, steps = 0, currentValue = 0;
  int32_t minHoldoffUs = 0, customHoldoffUs = 0;
  std::vector<int32_t> list;

  // Points of one pass over this parameter: list size for a list sweep, steps + 1 otherwise.
  int32_t Points() const;
  // The value at point i of the sweep (the instrument's own rounding: half away from zero).
  int32_t ValueAt(int32_t i) const;
};

// The 80-byte record with the name in its 32-byte field; the list values follow when the sweep
// type's low bits say list.
Bytes EncodeParameter(const SimParameter& p);
// A parameter record from the host, with its name and 0 byte in front when withName. The list
// values follow when the record's sweep type says list. None when cut short or mis-sized.
struct ParameterWrite {
  std::string name;
  SimParameter record;
};
std::optional<ParameterWrite> DecodeParameterWrite(const Bytes& payload, bool withName);

// One sweep: levels from the outermost, each a list of parameter handles stepped together.
struct SimSweep {
  int32_t handle = 0;
  std::string name;
  std::vector<std::vector<int32_t>> levels;
};
// Handle, name and 0 byte, then the handles with a 0 between levels.
Bytes EncodeSweep(const SimSweep& s);
// An upload from the host: name and 0 byte, then the handles with a 0 between levels.
std::optional<SimSweep> DecodeSweepUpload(const Bytes& payload);

// One trace of a run as the instrument streams it.
struct SimTrace {
  int32_t sweepHandle = 0;
  int32_t traceHandle = 0;
  int32_t points = 0;
  // Outer levels from the outermost: count, index, and (handle, value) for each parameter.
  struct Outer {
    int32_t count, index;
    std::vector<std::pair<int32_t, int32_t>> values;
  };
  std::vector<Outer> outer;
  // The swept parameters of the trace: handle, start, stop.
  struct Inner {
    int32_t handle, start, stop;
  };
  std::vector<Inner> inner;
  int32_t samplesPerChannel = 2;
  int32_t channels = 2;
  int32_t dataFormat = 0;
  std::vector<int32_t> samples;  // points × channels × samplesPerChannel
};
// The payloads of one trace: the groups in every packet, the samples split so that no payload
// exceeds maxPayload bytes (at least one point a packet).
std::vector<Bytes> EncodeTraceParts(const SimTrace& t, size_t maxPayload);

// The instrument: its lists, the commands of the sweep group, and the sweep engine. Handles must
// stay clear of the group tags 1, 2 and 3, so the instrument numbers from 16 up.
class SimInstrument {
 public:
  // A frequency, power, bias, detector, port, trigger and rotation parameter set and one
  // "FrequencySweep" of 201 points.
  SimInstrument();

  std::vector<SimParameter> parameters;
  std::vector<SimSweep> sweeps;
  size_t maxPayload = 32000;  // sweep-data bytes per packet; the header's length field is 16-bit
  int32_t samplesPerChannel = 2;
  int32_t channels = 2;
  // When set, the detectors measure this device at each point's frequency (three channels of I
  // and Q, SimMeasurement's layout) in place of the counting pattern of SampleValue.
  const SimMeasurement* measurement = nullptr;

  SimParameter* FindParameter(int32_t handle);
  SimParameter* FindParameter(const std::string& name);
  SimSweep* FindSweep(int32_t handle);
  SimSweep* FindSweep(const std::string& name);

  // One message from the host; returns the encoded reply messages in order. Unknown commands get
  // no reply; a request for something the instrument lacks gets an error reply (Action bit 15).
  std::vector<Bytes> Handle(const Bytes& message);
  // While a continuous run is on: the packets of its next pass; nothing otherwise.
  std::vector<Bytes> NextPass();
  bool Running() const { return m_running; }
  // Ends a continuous run without a stop notice (the host is gone).
  void Stop() { m_running = false; }
  // Action of the notice that answers a stop: the stop action, with 0x4000 ("the run has ended
  // now") when the stop aborts.
  static constexpr uint16_t kRunEnded = 0x4000;

  // The traces of one pass of the sweep (combination index k, first outer level most significant).
  // With a measurement, a run of channel bits other than 0 carries the receivers' words of that
  // channel and calibration mode (SimMeasurement::ReceiverPoint; pass 0 or 1 of modes 5 and 6).
  std::vector<SimTrace> Pass(const SimSweep& s, int32_t channel = 0, int32_t calMode = 0, int32_t pass = 0) const;
  // The detector word the instrument reports for trace k, point p, word w of the point.
  static int32_t SampleValue(int32_t trace, int32_t point, int32_t word);
  // The frequency (10 Hz) at point p of trace t of sweep s: the frequency parameter's value where
  // the sweep steps it, else its present value.
  int32_t FrequencyAt(const SimSweep& s, const SimTrace& t, int32_t point) const;
  // The generator port (VNA_GENPORT value) at point p of trace t, found the same way.
  int32_t GenPortAt(const SimSweep& s, const SimTrace& t, int32_t point) const;

  // Parameter and sweep writes accepted so far.
  int32_t uploadsSeen = 0;

 private:
  std::vector<Bytes> PassMessages(const SimSweep& s);
  // The named parameter's value at a point: where the innermost level steps it, at an outer
  // level, else its present value; 0 when the instrument lacks it.
  int32_t ValueAt(const char* name, const SimSweep& s, const SimTrace& t, int32_t point) const;

  bool m_running = false;
  int32_t m_runHandle = 0;
  uint16_t m_runAction = 0;
  uint16_t m_runChannel = 0;
  uint32_t m_runCalMode = 0;
  int32_t m_nextSweepHandle = 0x40;
};

}  // namespace simrecords
