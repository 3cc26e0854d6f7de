#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calibration/clsVNACalKit.h"
#include "data/clsIQ.h"
#include "data/clsIQData.h"
#include "data/clsVNAData.h"

// The program-wide spike-removal factor (0: off) that the main panel sets; every solution of the
// error terms and every corrected reflection is passed through RemoveSpikes with it.
extern double DeglitchFactor;

// The error terms of one calibrated path: the one-port terms solved from an open, a short and a
// load, the transmission tracking and isolation from a through (and an isolation standard), with
// the reference impedance, frequency list and kit they belong to.
//
// Reflection, with A the actual and M the raw measured value, point by point:
//   M = (A + Ba) / (Bb·A + Bc)            A = (Ba - Bc·M) / (Bb·M - 1)
// that is directivity Ba/Bc, source match SS = -Bb/Bc, tracking 1/Bc - Ba·Bb/Bc².
// Transmission: M = S·Through + Isolation (Isolation left out when none).
//
// The term arrays, Zo and CalKit are shared: assigning one stores the object itself. All
// arithmetic is that of the complex arrays, so a divisor of 0 gives 0.
class clsVNACalibration {
 public:
  using Ptr = std::shared_ptr<clsVNACalibration>;
  using DoubleArray = std::vector<double>;

  // Bits of the terms present (the measurement-type bits): 0x04 isolation, 0x08 sink
  // impedance, 0x10 | 0x20 | 0x40 the one-port terms, 0x80 through. The solvers only add bits;
  // 0x04 and 0x08 are the owner's.
  int32_t CalibrationType = 0;
  // Reference impedance in ohm; CalibrateSxx stores its argument.
  std::optional<clsIQ> Zo;
  // Its elements "Open", "Short", "Load" and "Through" give the actual responses of the
  // standards in their Data, on the frequency grid of the measured standards.
  clsVNACalKit::Ptr CalKit;
  // Frequencies in Hz of the terms (from the open by CalibrateSxx, the through by CalibrateSxy).
  DoubleArray FData;

  // Two-port terms held for the calibration set's views; never computed here.
  clsIQData::Ptr Z1, Z2, Isrc;
  // Source match -Bb/Bc after CalibrateSxx; the owner may replace it by a sink measurement.
  clsIQData::Ptr SS;
  clsIQData::Ptr Ba, Bb, Bc;
  clsIQData::Ptr Through, Isolation;

  // A copy resampled onto FSteps + 1 frequencies from FStart to FStop (Hz), or onto ValueList,
  // which then becomes its FData; none without FData or when the grid cannot be indexed.
  // Z1, Z2, Isrc and the kit are not carried. This object is left unchanged.
  Ptr GetInterpolation(double FStart, double FStop, double FSteps,
                       const std::optional<DoubleArray>& ValueList = std::nullopt) const;
  // Type, copies of Zo, kit, FData and the terms Through, Isolation, SS, Ba, Bb, Bc. A member
  // that Val lacks stays as it is here; Z1, Z2 and Isrc are not copied. Nothing for none.
  void CopyFrom(const clsVNACalibration* Val);
  // "OSL", "T", "I", "CSI" for the bits present, joined by "." ("OSL.T").
  std::string CalibrationTypeString() const;

  // Rewrites a standard as NewIQ (the reading of an ideal standard), keeping its raw reading in
  // Sxx and marking it with NormState 0x80; a second call keeps the first raw reading.
  void StoreCalKitCorrection(clsVNAData& Data, clsIQData::Ptr NewIQ) const;
  // Undoes StoreCalKitCorrection: the raw reading back in RIQData, Sxx none, bit 0x80 cleared.
  void RestorePreCalKit(clsVNAData& Data) const;

  // Solves Ba, Bb, Bc and SS from measured open, short and load (their RIQData) against the
  // kit's responses, or the ideal +1, -1 and 0 without them, and sets the bits 0x70. With a kit
  // the standards are first restored to their raw readings and afterwards rewritten as the
  // readings of ideal standards. Nothing unless Zo and all three standards are given.
  void CalibrateSxx(std::optional<clsIQ> Zo, clsVNAData* MOData, clsVNAData* MSData, clsVNAData* MLData);
  // Solves Through = (MT - MI) / AT and Isolation = MI from a measured through and an optional
  // isolation standard (AT the kit's through, 1 without one) and sets the bit 0x80; with a kit
  // the through is rewritten as an ideal through's reading. Nothing without MTData.
  void CalibrateSxy(clsVNAData* MTData, clsVNAData* MIData = nullptr);
  // CType 1: Sxx and Zo of Data from its RIQData through the one-port terms (needs the bits
  // 0x70); CType 2: Sxy of Data through the transmission terms (needs 0x80). NormState is the
  // caller's to mark. A failure leaves Data as it was.
  void Normalize(clsVNAData* Data, int32_t CType) const;
  // The raw values the one-port model predicts for actual reflections; none without the terms.
  clsIQData::Ptr DenormalizeSxx(const clsIQData* Data) const;

 private:
  void SolveSxxTerms(const clsIQData::Ptr& MO, const clsIQData::Ptr& MS, const clsIQData::Ptr& ML,
                     clsIQData::Ptr AO, clsIQData::Ptr AS, clsIQData::Ptr AL);
  void SetThroughTerms(const clsIQData::Ptr& MT, const clsIQData::Ptr& AT, const clsIQData::Ptr& MI);
  void NormalizeSxx(clsVNAData& Data) const;
  void NormalizeSxy(clsVNAData& Data) const;
  clsIQData::Ptr DenormalizeSxy(const clsIQData& Data) const;
  // The Data of the kit's element under key; none without kit, element or data.
  clsIQData::Ptr KitResponse(const char* key) const;
};
