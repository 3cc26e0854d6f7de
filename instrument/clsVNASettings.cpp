/*
 * Converts the seven basic settings to and from their 32-byte big-endian record. PutSettings reads
 * the words after the size field from a zero-padded image of the payload, and GetSettings writes
 * 32 and then each setting in declaration order.
 */
#include "instrument/clsVNASettings.h"

#include "instrument/modVNAFuncs.h"

using modVNAFuncs::GetLongBE;
using modVNAFuncs::PutLongBE;

void clsVNASettings::PutSettings(const std::vector<uint8_t>& payload) {
  const std::vector<uint8_t> data =
      modVNAFuncs::RecordImage(payload, kRecordSize, "clsVNASettings.PutSettings");
  int32_t pos = 4;  // the size field is not examined
  for (int32_t* field : {&Frequency_10Hz, &GeneratorPower_mdB, &CalibrationMode, &BiasVoltage_mV, &BiasCurrent_uA,
                         &SampleRate_Hz, &Bandwidth_Hz})
    *field = GetLongBE(data, pos);
}

void clsVNASettings::GetSettings(std::vector<uint8_t>& data) const {
  std::vector<uint8_t> image(kRecordSize, 0);
  int32_t pos = 0;
  // Eight 4-byte words fill the 32-byte image exactly: the size word and the seven settings.
  for (int32_t v : {kRecordSize, Frequency_10Hz, GeneratorPower_mdB, CalibrationMode, BiasVoltage_mV, BiasCurrent_uA,
                    SampleRate_Hz, Bandwidth_Hz})
    PutLongBE(image, pos, v);
  data = std::move(image);
}
