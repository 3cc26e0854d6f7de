/*
 * Converts one port's six state words to and from its 28-byte big-endian record. PutSettings reads
 * them after the size word of a zero-padded image of the payload, and GetSettings writes 28 and
 * then each word in declaration order.
 */
#include "instrument/clsVNAPort.h"

#include "instrument/modVNAFuncs.h"

using modVNAFuncs::GetLongBE;
using modVNAFuncs::PutLongBE;

void clsVNAPort::PutSettings(const std::vector<uint8_t>& payload) {
  const std::vector<uint8_t> data =
      modVNAFuncs::RecordImage(payload, kRecordSize, "clsVNAPort.PutSettings");
  int32_t pos = 4;  // the size field is not examined
  for (int32_t* field : {&Capabilities, &GeneratorState, &DetectorState, &DetectorAttenuation, &BiasState, &LedState})
    *field = GetLongBE(data, pos);
}

void clsVNAPort::GetSettings(std::vector<uint8_t>& data) const {
  std::vector<uint8_t> image(kRecordSize, 0);
  int32_t pos = 0;
  for (int32_t v : {kRecordSize, Capabilities, GeneratorState, DetectorState, DetectorAttenuation, BiasState, LedState})
    PutLongBE(image, pos, v);
  data = std::move(image);
}
