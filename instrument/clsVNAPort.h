#pragma once

#include <cstdint>
#include <vector>

// The state of one RF port with its 28-byte big-endian record. The words are the instrument's
// own; the measurement configuration decides what is written. Raises no events.
class clsVNAPort {
 public:
  static constexpr int32_t kRecordSize = 28;

  void Clear() { *this = clsVNAPort(); }

  int32_t Capabilities = 0;  // as the instrument reports them
  int32_t GeneratorState = 0;
  int32_t DetectorState = 0;
  int32_t DetectorAttenuation = 0;
  int32_t BiasState = 0;
  int32_t LedState = 0;

  // As clsVNASettings: the record at the start of data, zero past the end of a short payload.
  void PutSettings(const std::vector<uint8_t>& data);
  // data becomes exactly the record: size 28, then the properties in the order above.
  void GetSettings(std::vector<uint8_t>& data) const;
};
