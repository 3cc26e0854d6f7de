#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/clsIQ.h"

class clsFile;

// A named array of complex points (I + jQ) with an optional abscissa per point (F: frequencies in
// Hz, or times in seconds for a time-domain result). I, Q and F are contiguous arrays of doubles;
// points are handed out as clsIQ values and every array handed out is a copy.
//
// Size follows I. Q is replaced by its own members, so between SetIValues and SetQValues the two
// may differ in length; a member that needs a Q value that is not there raises Subscript out of
// range before it changes anything. F has its own count (FSize) and is not tied to Size.
//
// Results called "new" are new objects (std::shared_ptr, nullptr where the result may be none).
// Results of the arithmetic carry points only: no frequencies, an empty name, both flags False.
// Errors: Subscript out of range (9) for indices and short arrays, Object not set (91) where a
// required object is missing; the file block reader raises "Unexpected End of File" (source
// "IQData") and the conversion errors of the number readers.
class clsIQData {
 public:
  using Ptr = std::shared_ptr<clsIQData>;
  using DoubleArray = std::vector<double>;

  // The abscissa is not evenly spaced: range interpolation searches F instead of computing
  // positions from its first and last value. Stored in the file block only when True.
  bool NonEvenSpacing = false;
  // Interpolation works on magnitude and phase instead of I and Q. Never stored.
  bool InterpolateAmpPhase = false;

  // ---- copies ----
  // Takes name, I, Q, F, Size and both flags of the source (deep copies).
  void CopyFrom(const clsIQData& src);
  Ptr GetCopy() const;

  // ---- interpolation ----
  // Fractional source positions of the targets: either ValueList (when given) or FSteps + 1
  // values from FStart to FStop, within the source frequencies FData. With a list, or with
  // NonEvenSpacing on a range, the positions go to IndexListV; otherwise the even form fills
  // StartIndex and StopIndex. False, with the outputs untouched, when FData has fewer than 2 values.
  bool BuildInterpolationIndex(double& StartIndex, double& StopIndex, int32_t& IndexSteps,
                               std::optional<DoubleArray>& IndexListV, double FStart, double FStop, double FSteps,
                               const DoubleArray& FData,
                               const std::optional<DoubleArray>& ValueList = std::nullopt) const;
  // The points at the fractional positions (IndexList when given, which sets ISteps to its last
  // index; otherwise ISteps + 1 even positions from StartIndex to StopIndex). Name + "-Interpolated".
  Ptr GetInterpolationByIndex(double StartIndex, double StopIndex, int32_t& ISteps,
                              const std::optional<DoubleArray>& IndexList = std::nullopt) const;
  // This data resampled onto FSteps + 1 frequencies from FStart to FStop, or onto ValueList;
  // nullptr when this object has fewer than two frequencies. Name + "-IP".
  Ptr GetInterpolation(double FStart, double FStop, double FSteps,
                       const std::optional<DoubleArray>& ValueList = std::nullopt) const;
  Ptr GetInterpolationByFrequencyList(const DoubleArray& Frequencies) const;
  // Whether F rises or falls in equal steps (each value within 1e-6 of a step of its place), so
  // interpolation positions follow from its ends alone; true for fewer than three values.
  static bool EvenlySpaced(const DoubleArray& F);
  // The data at one frequency (no extrapolation past either end); none without frequencies or
  // when there are fewer points than frequencies.
  std::optional<clsIQ> GetInterpolationValue(double F) const;

  // ---- name and sizes ----
  const std::string& Name() const { return m_name; }
  void SetName(std::string_view name) { m_name = name; }
  int32_t Size() const { return static_cast<int32_t>(m_i.size()); }
  // < 0: nothing; otherwise I and Q re-created with n zeros. F stays.
  void SetSize(int32_t n);
  // As SetSize, keeping the values up to the new length.
  void SetSizePreserve(int32_t n);
  int32_t FSize() const { return static_cast<int32_t>(m_f.size()); }
  void SetFSize(int32_t n);
  void SetFSizePreserve(int32_t n);
  // First and last abscissa; 0 when F is empty.
  double FLower() const { return m_f.empty() ? 0.0 : m_f.front(); }
  double FUpper() const { return m_f.empty() ? 0.0 : m_f.back(); }

  // F := Size values from FStart in equal, accumulated steps to FStop.
  void CreateFData(double FStart, double FStop);
  // Every F rounded to Decimals decimal places, halves to even.
  void RoundFData(int16_t Decimals);
  // The existing I filled with an accumulated ramp from IStart to IStop; Q untouched.
  void CreateIData(double IStart, double IStop);

  // ---- point and array access ----
  double IValue(int32_t index) const;
  void SetIValue(int32_t index, double v);
  double QValue(int32_t index) const;
  void SetQValue(int32_t index, double v);
  double FValue(int32_t index) const;
  void SetFValue(int32_t index, double v);

  DoubleArray IValues() const { return m_i; }
  void GetIValues(DoubleArray& vals) const { vals = m_i; }
  // I := vals; Size becomes its count.
  void SetIValues(DoubleArray vals) { m_i = std::move(vals); }
  DoubleArray QValues() const { return m_q; }
  void GetQValues(DoubleArray& vals) const { vals = m_q; }
  void SetQValues(DoubleArray vals) { m_q = std::move(vals); }
  DoubleArray FValues() const { return m_f; }
  void GetFValues(DoubleArray& vals) const { vals = m_f; }
  void SetFValues(DoubleArray vals) { m_f = std::move(vals); }
  // F from a loosely typed array (std::vector of double, float, 64/32/16-bit integers, bytes or
  // number texts); anything else is Type mismatch. Size stays.
  void SetFValuesV(const std::any& vals);

  clsIQ Value(int32_t index) const;
  // Point index := v; none sets it to 0 + 0j.
  void SetValue(int32_t index, std::optional<clsIQ> v);
  std::vector<clsIQ> Values() const;
  void GetValues(std::vector<clsIQ>& vals) const;
  // Size := count of vals, then every point from vals.
  void SetValues(const std::vector<clsIQ>& vals);
  // Every point := v; none clears all points (Size stays).
  void SetValuesAll(std::optional<clsIQ> v);
  // I and Q := copies of src's (Size follows); F, name and flags stay. None empties I and Q.
  void SetIQData(const clsIQData* src);

  // ---- conversions ----
  // Each output is re-created with Size elements. dB is 10·log10(I² + Q²), -400 for 0 + 0j;
  // phases are those of clsIQ::Phi (a negative real point is at 180°).
  void GetAmpValues(DoubleArray& vals) const;
  void GetAmpValuesDb(DoubleArray& vals) const;
  void GetAmpPhaseValuesDbDegrees(DoubleArray& amp, DoubleArray& phase) const;
  void GetAmpPhaseValues(DoubleArray& amp, DoubleArray& phase) const;
  // Point i := amp(i)·(cos + j·sin)(phase(i)), phase in radians; both need Size elements.
  void SetAmpPhaseValues(const DoubleArray& amp, const DoubleArray& phase);
  void GetPhaseValuesDegrees(DoubleArray& phase) const;
  double AmpValue(int32_t index) const;
  // Point index := v + 0j.
  void SetAmpValue(int32_t index, double v);
  double AmpValueDB(int32_t index) const;
  // Point index := 10^(dB/20) + 0j.
  void SetAmpValueDB(int32_t index, double dB);
  // Root of the mean of |point|²; 0 without points.
  double Rms() const;
  // Every point times amp·e^(+j·2π·F(i)·time), F the caller's frequencies in Hz, time in s.
  // Afterwards the object holds points only: name and F emptied, flags False.
  void Deembed(double amp, double time, const DoubleArray& F);
  // Z(i) := Zo·(1 + G)/(1 - G) for each point G; Z empty when Zo is none or there are no points.
  void GetZ(std::vector<clsIQ>& Z, std::optional<clsIQ> Zo) const;
  // Points := (Z - Zo)/(Z + Zo), Size := count of Z (all 0 when Zo is none).
  void SetZ(const std::vector<clsIQ>& Z, std::optional<clsIQ> Zo);
  // Reflection coefficients against `from` (ohm) become those against `to`, in one bilinear step
  // without passing through the impedance, so an open (+1) and a short (-1) stay what they are.
  void ChangeReference(const clsIQ& from, const clsIQ& to);
  // (1 + |G|)/(1 - |G|), 200 from |G| = 1 on; the output stays as it was without points.
  void GetSWR(DoubleArray& swr) const;
  // -10·log10(1 - |G|²); where |G| ≥ 1 the value before (400 at the first point).
  void GetFL(DoubleArray& fl) const;

  // ---- averaging ----
  // Folds data into this as a running average of weight 1/average; average ≤ 1 copies data's
  // points; none, or a different Size with average > 1, changes nothing.
  void AverageData(const clsIQData* data, double average);

  // ---- constants and unary maps (new objects of Size points) ----
  Ptr Zero() const;
  Ptr One() const;
  Ptr OneQ() const;
  Ptr Two() const;
  Ptr Amp() const;
  Ptr Neg() const;
  Ptr Conjugate() const;
  // Principal square root (a negative real a gives 0 + j√-a).
  Ptr SqRoot() const;
  // Each part the root of the weighted mean square of that part over ±⌊factor/2⌋ points,
  // weights (1 - 1/factor)^distance, with the sign of the point's own part. Negative factor:
  // Subscript out of range.
  Ptr Smooth(double factor) const;

  // ---- two-operand operations: val.Size() points, matched by index ----
  Ptr Add(const clsIQData& val) const;
  // √(|t|² + |v|²) at the phase φ(v) - φ(t).
  Ptr VectorAdd(const clsIQData& val) const;
  // |t| + j|v|.
  Ptr OrthoAdd(const clsIQData& val) const;
  Ptr Subtract(const clsIQData& val) const;
  Ptr Multiply(const clsIQData& val) const;
  // this / val; a zero point of val gives 0 + 0j.
  Ptr Divide(const clsIQData& val) const;
  // The point of larger (smaller) power; ties go to this object's point.
  Ptr Max(const clsIQData& val) const;
  Ptr Min(const clsIQData& val) const;

  // Size := nrPoints, all 1 + 0j; F and name stay.
  void InitOneData(int32_t nrPoints);
  // Size := nrPoints, F from fMin to fMax rounded to whole Hz, every point iVal + j·qVal.
  void InitNullData(double fMin, double fMax, double iVal, double qVal, int32_t nrPoints);

  // Repairs in place isolated points whose power jumps by more than a threshold from
  // factor·400/(Size - 1) (at least 1.2) against the previous point; 0 turns it off, and fewer
  // than 100 points are left alone.
  void RemoveSpikes(double factor);

  // ---- time domain ----
  // The step response of these frequency data (equally spaced from FLower to FUpper) through
  // Dafrel; F of the result holds the time of each point in seconds, ascending, and the step of
  // a reflection at delay τ lies at the point whose time is τ. Needs at least two frequencies.
  Ptr FFT2Time() const;

  // ---- the "__IQData_" block ----
  // Sets the name and appends the block; options is the caller's save word, not used here.
  void SaveToFile(clsFile& file, std::string_view name, int32_t options = 0);
  // Reads the rest of a block whose opening line the caller has read. On an error the object
  // is left as it was.
  void ReadFromFile(clsFile& file, std::string_view name);

 private:
  // I and Q both hold at least n values, else Subscript out of range.
  void RequirePoints(size_t n) const;
  template <class Op>
  Ptr Binary(const clsIQData& val, Op op) const;
  template <class Op>
  Ptr Unary(Op op) const;

  std::string m_name;
  DoubleArray m_i, m_q, m_f;
};
