#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/clsVNAData.h"
#include "platform/Collection.h"

// One frequency bin of an instrument calibration table: BinStart <= p < BinEnd, and its values
// (Value for the integer formats 1, 2 and 4, SValue for format 5). Indexes count from 0.
class clsVNACalBin {
 public:
  using Ptr = std::shared_ptr<clsVNACalBin>;

  double BinStart = 0;
  double BinEnd = 0;

  // A value never stored (or a negative index) raises Subscript out of range.
  int32_t Value(int16_t Index = 0) const;
  // Grows the values, keeping them, to reach Index.
  void SetValue(int32_t v, int16_t Index = 0);
  float SValue(int16_t Index = 0) const;
  void SetSValue(float v, int16_t Index = 0);

 private:
  std::vector<int32_t> m_value;
  std::vector<float> m_svalue;
};

// The in-memory form of one of the instrument's binary calibration files: a little-endian image
// of a 12-byte header (size, signature 0x5678, channels, type, format, parameter) and either a
// swept trace (format 8; format 16 adds four values) or a list of bins (formats 1, 2, 4, 5).
// Images without the signature are the older layout of the detector IQ tables: an 8-byte header
// (version and record count) and format-5 records. No input or output of its own: callers move
// the images to and from the instrument.
class clsVNACalData {
 public:
  using BinList = Collection<clsVNACalBin::Ptr>;
  static constexpr int16_t kSignature = 0x5678;

  // Calibration types of the header.
  static constexpr int32_t TypeGeneratorPower = 1;
  static constexpr int32_t TypeDetectorIQ = 2;
  static constexpr int32_t TypeOpen = 3;
  static constexpr int32_t TypeShort = 4;
  static constexpr int32_t TypeLoad = 5;
  static constexpr int32_t TypeThrough = 6;
  static constexpr int32_t TypeIsolation = 7;
  static constexpr int32_t TypeSinkImpedance = 8;

  // The bins of formats 1, 2, 4, 5 (none after swept content).
  std::shared_ptr<BinList> CalBins = std::make_shared<BinList>();
  // The trace of formats 8 and 16.
  clsVNAData::Ptr VNAData;

  int16_t Size() const { return m_size; }
  int16_t Signature() const { return m_signature; }
  int16_t Channels() const { return m_channels; }
  void SetChannels(int16_t v) { m_channels = v; }
  int32_t CalibrationType() const { return m_calType; }
  // One byte: outside 0..255 raises Overflow.
  void SetCalibrationType(int32_t v);
  int32_t Format() const { return m_format; }
  void SetFormat(int32_t v);
  int32_t Parameter() const { return m_parameter; }
  void SetParameter(int32_t v) { m_parameter = v; }

  // The bin holding Param (a frequency in 10 Hz for the generator power table): the first bin
  // with BinStart <= Param < BinEnd, the scan ending at a bin whose BinEnd is 0. Below the first
  // bin, the first bin; up to the BinEnd of the bin before the last (with a terminator, the last
  // real bin), that bin; else none.
  clsVNACalBin::Ptr Bin(int32_t Param) const;

  // Format-8 content from a trace: its frequency range and raw IQ samples, a copy of it in VNAData.
  void PutVNAData(const clsVNAData& Data, int32_t Channel, int32_t CalType, int32_t Parameter);
  // Format-16 content: as PutVNAData, plus the trace's OffsetLow, OffsetHigh, OffsetType and
  // AntSwitch; Parameter from the trace unless given and not 0.
  void PutVNAData2(const clsVNAData& Data, int32_t Channel, int32_t CalType,
                   std::optional<int32_t> Parameter = std::nullopt);
  // Takes a file image. Bytes past its size field, or past the samples its count announces, are
  // ignored and logged (transfers may pad); an older table reads the whole bins present, logged
  // when its count disagrees. An image shorter than its header, its size field or its samples, a
  // damaged signature, partial bin records, or more than 32,767 bytes are refused with an error
  // and leave the object as it was.
  void PutData(const std::vector<uint8_t>& Val);
  // The file image; sets Size and Signature. Overflow beyond 32,767 bytes.
  std::vector<uint8_t> GetData();
  // A readable dump of header and content, CR LF line ends.
  std::string GetText() const;

 private:
  struct SweptBlock {
    float ParamStart = 0;
    float ParamEnd = 0;
    int32_t ParamSteps = 0;
    float Value1 = 0;
    float Value2 = 0;
    float Value3 = 0;
    float Value4 = 0;
  };

  void FillSwept(const clsVNAData& Data, int32_t Channel, int32_t CalType, int32_t Format, SweptBlock& block);

  int16_t m_size = 0;
  int16_t m_signature = 0;
  int16_t m_channels = 0;
  uint8_t m_calType = 0;
  uint8_t m_format = 0;
  int32_t m_parameter = 0;
  // Each swept format reads and writes its own block.
  SweptBlock m_block8;
  SweptBlock m_block16;
};
