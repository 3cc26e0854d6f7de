/*
 * Checks the byte records of clsVNASettings and clsVNAPort: GetSettings writes a 4-byte big-endian
 * size field followed by each property as a big-endian 32-bit word, and PutSettings reads the
 * words back past the size field. Both directions are also compared with the simrecords encoders
 * and decoders.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "instrument/clsVNAPort.h"
#include "instrument/clsVNASettings.h"
#include "platform/Error.h"
#include "tools/simrecords/SimRecords.h"

using Bytes = std::vector<uint8_t>;

namespace {

TEST(SettingsRecord, ByteImageOfOneGigahertzAtMinusTenDecibels) {
  clsVNASettings s;
  s.Frequency_10Hz = 100000000;  // 1 GHz in 10 Hz steps
  s.GeneratorPower_mdB = -10000;
  // The three bytes already in the array are replaced; the result is exactly the 32-byte record.
  Bytes data = {1, 2, 3};
  s.GetSettings(data);
  // Size 0x20 = 32, then 100000000 = 0x05F5E100 and -10000 = 0xFFFFD8F0 in two's complement; the
  // later fields are still 0.
  Bytes expected = {0x00, 0x00, 0x00, 0x20, 0x05, 0xF5, 0xE1, 0x00, 0xFF, 0xFF, 0xD8, 0xF0};
  expected.resize(32, 0);
  EXPECT_EQ(data, expected);

  // Every field at its offset: 4 calibration mode .. 28 bandwidth.
  s.CalibrationMode = 0x01020304;
  s.BiasVoltage_mV = -5000;
  s.BiasCurrent_uA = 20000;
  s.SampleRate_Hz = 1000000;
  s.Bandwidth_Hz = 1;
  s.GetSettings(data);
  // From byte 12: calibration mode, -5000 = 0xFFFFEC78, 20000 = 0x4E20, 1000000 = 0x0F4240 and 1.
  Bytes tail = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xEC, 0x78, 0x00, 0x00, 0x4E, 0x20,
                0x00, 0x0F, 0x42, 0x40, 0x00, 0x00, 0x00, 0x01};
  EXPECT_EQ(Bytes(data.begin() + 12, data.end()), tail);
}

TEST(SettingsRecord, ReadingIgnoresTheSizeFieldAndExtraBytes) {
  simrecords::Settings sent{-1, 7, 0x40000000, -2, 3, 48000, 1000};
  Bytes record = simrecords::Encode(sent);
  // A wrong size byte and a trailing byte must both be ignored.
  record[3] = 99;
  record.push_back(0xAB);
  clsVNASettings s;
  s.PutSettings(record);
  EXPECT_EQ(s.Frequency_10Hz, -1);
  EXPECT_EQ(s.GeneratorPower_mdB, 7);
  EXPECT_EQ(s.CalibrationMode, 0x40000000);
  EXPECT_EQ(s.BiasVoltage_mV, -2);
  EXPECT_EQ(s.BiasCurrent_uA, 3);
  EXPECT_EQ(s.SampleRate_Hz, 48000);
  EXPECT_EQ(s.Bandwidth_Hz, 1000);
  // Clear sets every property back to 0.
  s.Clear();
  EXPECT_EQ(s.CalibrationMode, 0);
  EXPECT_EQ(s.Bandwidth_Hz, 0);
}

TEST(SettingsRecord, TheInstrumentReadsWhatTheProgramWrites) {
  clsVNASettings s;
  s.Frequency_10Hz = 600000000;
  s.GeneratorPower_mdB = -35500;
  s.CalibrationMode = 5;
  s.BiasVoltage_mV = 12000;
  s.BiasCurrent_uA = 100000;
  s.SampleRate_Hz = 2000;
  s.Bandwidth_Hz = 300;
  Bytes data;
  s.GetSettings(data);
  std::optional<simrecords::Settings> got = simrecords::DecodeSettings(data);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->frequency10Hz, 600000000);
  EXPECT_EQ(got->powerMdB, -35500);
  EXPECT_EQ(got->calibrationMode, 5);
  EXPECT_EQ(got->biasMv, 12000);
  EXPECT_EQ(got->biasUa, 100000);
  EXPECT_EQ(got->sampleRateHz, 2000);
  EXPECT_EQ(got->bandwidthHz, 300);
}

TEST(PortRecord, ByteImageAndBothDirections) {
  clsVNAPort p;
  p.Capabilities = 0x0F;
  p.GeneratorState = 1;
  p.DetectorState = -1;
  p.DetectorAttenuation = 20;
  p.BiasState = 0x100;
  p.LedState = 2;
  Bytes data;
  p.GetSettings(data);
  // 28 bytes: size 0x1C, then the six properties at offsets 4 to 24; -1 is four 0xFF bytes.
  EXPECT_EQ(data, (Bytes{0, 0, 0, 0x1C, 0, 0, 0, 0x0F, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 20,
                         0, 0, 1, 0, 0, 0, 0, 2}));
  std::optional<simrecords::PortState> got = simrecords::DecodePortState(data);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->detector, -1);
  EXPECT_EQ(got->bias, 0x100);

  clsVNAPort back;
  back.PutSettings(simrecords::Encode(simrecords::PortState{8, 7, 6, 5, 4, -3}));
  EXPECT_EQ(back.Capabilities, 8);
  EXPECT_EQ(back.GeneratorState, 7);
  EXPECT_EQ(back.DetectorState, 6);
  EXPECT_EQ(back.DetectorAttenuation, 5);
  EXPECT_EQ(back.BiasState, 4);
  EXPECT_EQ(back.LedState, -3);
  back.Clear();
  EXPECT_EQ(back.LedState, 0);
}

TEST(SettingsAndPortRecords, AShortPayloadReadsAsZerosPastItsEnd) {
  // The example of a 12-byte port record: two properties from it, the other four 0.
  Bytes port12 = simrecords::Encode(simrecords::PortState{1, 2, 3, 4, 5, 6});
  // Twelve bytes hold the size field and the first two properties only.
  port12.resize(12);
  clsVNAPort p;
  // Set to 9 first, so the zeros show that the missing fields are cleared rather than left as they
  // were.
  p.DetectorState = p.DetectorAttenuation = p.BiasState = p.LedState = 9;
  p.PutSettings(port12);
  EXPECT_EQ(p.Capabilities, 1);
  EXPECT_EQ(p.GeneratorState, 2);
  EXPECT_EQ(p.DetectorState, 0);
  EXPECT_EQ(p.DetectorAttenuation, 0);
  EXPECT_EQ(p.BiasState, 0);
  EXPECT_EQ(p.LedState, 0);

  clsVNASettings s;
  s.Bandwidth_Hz = 9;
  Bytes settings = simrecords::Encode(simrecords::Settings{100000000, -10000, 3, 4, 5, 6, 7});
  // A field that is only partly there reads as 0, not as its leading bytes.
  settings.resize(31);  // the bandwidth's last byte is missing
  s.PutSettings(settings);
  EXPECT_EQ(s.Frequency_10Hz, 100000000);
  EXPECT_EQ(s.SampleRate_Hz, 6);
  EXPECT_EQ(s.Bandwidth_Hz, 0);
}

TEST(SettingsAndPortRecords, APayloadWithoutItsSizeFieldRaisesAndChangesNothing) {
  clsVNAPort p;
  p.LedState = 9;
  clsVNASettings s;
  s.Bandwidth_Hz = 9;
  // Both lengths are shorter than the size field; the error leaves the earlier values in place.
  for (size_t n : {size_t{0}, size_t{3}}) {
    try {
      p.PutSettings(Bytes(n, 0xFF));
      ADD_FAILURE() << n;
    } catch (const Error& e) {
      EXPECT_EQ(e.Number, RtErr::SubscriptOutOfRange);
      EXPECT_EQ(e.Source, "clsVNAPort.PutSettings");
    }
    EXPECT_THROW(s.PutSettings(Bytes(n, 0)), Error);
  }
  EXPECT_EQ(p.LedState, 9);
  EXPECT_EQ(s.Bandwidth_Hz, 9);
  // The simrecords decoder refuses the 31-byte record that PutSettings above accepts.
  EXPECT_FALSE(simrecords::DecodeSettings(Bytes(31, 0)));
}

}  // namespace
