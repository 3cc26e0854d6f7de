#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/clsVNAData.h"

class clsFile;

// One bin of a detector's IQ correction table. The first six fields travel in the instrument's
// table image; the point range is known only in a table computed from a sweep in this program.
struct DetectorIQBin {
  float FStart = 0;         // frequency of the bin's first point, Hz
  float FStop = 0;          // frequency of its last point, Hz; the lookup compares with it
  float IOffset = 0;        // DC offset of I
  float QOffset = 0;        // DC offset of Q
  float GainImbalance = 0;  // g: I is divided by √(1 + g), Q multiplied by it
  float PhaseSkew = 0;      // radians
  bool Partial = false;     // not a whole rotation period of the calibration sweep
  int16_t FirstPoint = 0;   // first point's index in the calibration sweep
  int16_t PointCount = 0;
};

// The calibration of one receiver detector: an IQ correction table in frequency bins (the
// instrument keeps it as DETIQA.CAL / DETIQB.CAL), the offset, deep-isolation and amplitude
// reference measurements with the amplitude correction derived from the last, an IQ-balance
// view, and the temperature and time of the calibration.
//
// The corrections work by point index: a measurement and the trace it corrects share their
// grid (the owner resamples). None of them reads or changes a trace's NormState.
class clsVNADetectorCalibration {
 public:
  using Ptr = std::shared_ptr<clsVNADetectorCalibration>;
  using DoubleArray = std::vector<double>;

  // The most bins an image can carry: its length, 8 + 24 per bin, is a 16-bit count.
  static constexpr int32_t kMaxImageBins = 1364;

  double CalibrationTemperature = 0;
  double CalibrationTime = 0;

  // The traces are shared: assigning one stores the object itself.
  clsVNAData::Ptr DeepIsolationData;  // leakage between the ports
  clsVNAData::Ptr OffsetData;         // detector offset
  clsVNAData::Ptr AmpRefData;         // amplitude reference
  clsVNAData::Ptr IQData;             // copied and resampled only
  clsVNAData::Ptr AmpCalData;         // 1 / AmpRefData, from CalculateAmpCal
  clsVNAData::Ptr IQBalance;          // from CreateIQBalanceDisplay

  // A new object: every trace resampled by its own GetInterpolation (none where that gives
  // none), the table copied unchanged, temperature and time.
  Ptr GetInterpolation(double FStart, double FStop, double FSteps,
                       const std::optional<DoubleArray>& ValueList = std::nullopt) const;
  // Copies of the source's six traces (those it lacks become none here), its table when it has
  // one (else this table stays), temperature and time. None clears the six traces only.
  void CopyFrom(const clsVNADetectorCalibration* DetectorCalibration);

  // The "DetectorCalibration" block: the offset ("Offset") and amplitude reference ("AmpRef")
  // traces only; SaveOptions goes to the trace blocks.
  void SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions = 0) const;
  // Reads the block (its opening line may already be consumed); an "AmpRef" trace rebuilds
  // AmpCalData. The end of the file before "!DetectorCalibration" fails with "Unexpected End of
  // File"; a failed read leaves the object as it was.
  void ReadFromFile(clsFile& File);

  // The table's image: version 1, bin count, six little-endian floats per bin; returns its
  // length. An empty table returns 0 and leaves Table alone; more than 1364 bins raise Overflow.
  int16_t GetIQCalibrationTable(std::vector<uint8_t>& Table) const;
  // Loads an image. A wrong version, a length that disagrees with the count, or fewer than
  // 8 bytes give an empty table without an error; more than 32,767 bytes raise Overflow (the
  // table is then empty).
  void SetIQCalibrationTable(const std::vector<uint8_t>& Table);
  const std::vector<DetectorIQBin>& IQBins() const { return m_bins; }
  void SetIQBins(std::vector<DetectorIQBin> bins);

  // IQBalance := none; the table stays.
  void ResetIQ();

  // ---- IQ calibration ----
  // Computes the table from a sweep whose points turn through whole revolutions at a nearly
  // constant magnitude, then IQBalance. None empties the table and IQBalance. Errors are shown
  // in the common error report and end the computation.
  void CalculateIQCal(const clsVNAData* Data);
  // The table as a trace (one point per bin), or with Data the measurement under the table;
  // none for an empty table or when it fails (reported).
  clsVNAData::Ptr CreateIQBalanceDisplay(const clsVNAData* Data = nullptr);
  // Corrects the raw I and Q of Data in place by the bins found by frequency; a frequency
  // sweep without the DC offsets, data at one frequency with them.
  void CalibrateIQ(clsVNAData& Data) const;
  // The same with the first-order gain model (1 ∓ g/2) and never the offsets.
  void CalibrateIQNoDC(clsVNAData& Data) const;

  // ---- amplitude, offset and isolation ----
  // RIQData := RIQData · AmpCalData's (magnitude and phase).
  void CalibrateAmpPhase(clsVNAData& Data) const;
  // Magnitudes times those of AmpCalData, phases kept, over AmpCalData's points.
  void CalibrateAmp(clsVNAData& Data) const;
  // RIQData := RIQData - DeepIsolationData's.
  void CalibrateDeepIsolation(clsVNAData& Data) const;
  // RIQData := RIQData - OffsetData's.
  void CalibrateOffset(clsVNAData& Data) const;
  // AmpCalData := 1 / AmpRefData (0 where the reference is 0), with its time stamp, temperature
  // and frequencies; none without a reference.
  void CalculateAmpCal();

 private:
  // Which bin corrects each point of Data (see CalibrateIQ).
  std::vector<size_t> BinsOf(const clsVNAData& Data, size_t points) const;
  void BuildIQBins(size_t N, const DoubleArray& I, const DoubleArray& Q, const DoubleArray& F);
  DoubleArray BuildReferenceAmplitude(size_t N, const DoubleArray& I, const DoubleArray& Q) const;

  std::vector<DetectorIQBin> m_bins;
};

// The program-wide detector calibrations of detector A (port 1) and detector B (port 2): none
// until the instrument's IQ table has been read or the detector calibration tool set them.
// The calibration sets only read their tables.
extern clsVNADetectorCalibration::Ptr DetCalA;
extern clsVNADetectorCalibration::Ptr DetCalB;
