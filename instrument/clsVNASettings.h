#pragma once

#include <cstdint>
#include <vector>

// The instrument's basic settings as integers in fixed units, with their 32-byte big-endian
// record. Raises no events: the command layer reports the change.
class clsVNASettings {
 public:
  static constexpr int32_t kRecordSize = 32;

  void Clear() { *this = clsVNASettings(); }

  int32_t Frequency_10Hz = 0;      // generator frequency, 10 Hz steps
  int32_t GeneratorPower_mdB = 0;  // generator power, 0.001 dB
  int32_t CalibrationMode = 0;     // the instrument's calibration mode word
  int32_t BiasVoltage_mV = 0;
  int32_t BiasCurrent_uA = 0;      // bias current limit
  int32_t SampleRate_Hz = 0;       // detector sample rate
  int32_t Bandwidth_Hz = 0;        // detector bandwidth

  // Sets every property from the record at the start of data (the size field is not examined;
  // bytes past the record are ignored); fields past the end of a shorter payload read as zero.
  // A payload without a whole size field raises Subscript out of range and changes nothing.
  void PutSettings(const std::vector<uint8_t>& data);
  // data becomes exactly the record: size 32, then the properties in the order above.
  void GetSettings(std::vector<uint8_t>& data) const;
};
