#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "automation/axroIQ.h"

class clsIQData;

// A named array of complex points (I, Q) with a parameter axis P (hertz for data taken from a
// trace) for automation clients. The three arrays can disagree with Size (SetIValues and its
// kin replace one array and set Size from it): every member that runs over the points indexes
// each array it touches and raises Subscript out of range (9) when one is too short. Arrays are
// zero-based; getters hand out copies, setters copy. Operations return new objects with an empty
// name and a zero P axis of their length and leave this one unchanged. A missing object is none
// (nullptr); a failing member keeps whatever it had already changed.
class axroIQData {
 public:
  using Ptr = std::shared_ptr<axroIQData>;
  using DoubleArray = std::vector<double>;
  using IQArray = std::vector<axroIQ::Ptr>;

  // The most points Size, SizePreserve and CreateIQData accept; more raise Out of memory (7)
  // and change nothing, so a client's count can never take the program down.
  static constexpr int32_t kMaxPoints = 4194304;

  static Ptr New() { return std::make_shared<axroIQData>(); }

  // ---- copies ----
  // Takes name, the three arrays and then Size of iqData as they are; none raises 91.
  void CopyFrom(const axroIQData* iqData);
  Ptr GetCopy() const;
  // For the program only: Size := data's Size (clearing I, Q and P), I and Q copied from data,
  // then SetPValues(p), so Size ends as p's count. Name stays.
  void CopyFromIQData(const clsIQData& data, const DoubleArray& p);

  // ---- name and size ----
  const std::string& Name() const { return m_name; }
  void SetName(const std::string& v) { m_name = v; }
  int32_t Size() const { return m_size; }
  // Negative: nothing. 0: the three arrays emptied. n: each array n zeros.
  void SetSize(int32_t n);
  // As SetSize, keeping each array's first min(its length, n) values.
  void SetSizePreserve(int32_t n);
  // P(0) and P(Size - 1); 0 when Size is 0.
  double PLower() const;
  double PUpper() const;

  // ---- single values (index into the array itself) ----
  double IValue(int32_t index) const;
  void SetIValue(int32_t index, double v);
  double QValue(int32_t index) const;
  void SetQValue(int32_t index, double v);
  double PValue(int32_t index) const;
  void SetPValue(int32_t index, double v);
  // A new value (I(index), Q(index)).
  axroIQ::Ptr Value(int32_t index) const;
  // Point index takes both parts of v; none gives 0 + j0.
  void SetValue(int32_t index, const axroIQ* v);
  // Every point takes both parts of v; none puts Size again (zeroing I, Q and P at that length).
  void SetValuesAll(const axroIQ* v);

  // ---- whole arrays ----
  DoubleArray IValues() const { return m_i; }
  void GetIValues(DoubleArray& vals) const { vals = m_i; }
  // The array becomes a copy of vals; Size := its count, the other arrays keep their lengths.
  void SetIValues(const DoubleArray& vals);
  DoubleArray QValues() const { return m_q; }
  void GetQValues(DoubleArray& vals) const { vals = m_q; }
  void SetQValues(const DoubleArray& vals);
  DoubleArray PValues() const { return m_p; }
  void GetPValues(DoubleArray& vals) const { vals = m_p; }
  void SetPValues(const DoubleArray& vals);
  IQArray Values() const;
  // vals := Size new values (I(k), Q(k)); empty when Size is 0.
  void GetValues(IQArray& vals) const;
  // Size := count of vals (clearing the arrays), then point k := vals[k]; an element that is
  // none raises 91 with the points before it set.
  void SetValues(const IQArray& vals);

  // ---- conversions (output arrays re-created with Size elements) ----
  void GetAmpValues(DoubleArray& vals) const;
  // 10·log10(I² + Q²); -400 for a zero point.
  void GetAmpValuesDb(DoubleArray& vals) const;
  // Decibels as GetAmpValuesDb and the phase in degrees.
  void GetAmpPhaseValuesDbDegrees(DoubleArray& amp, DoubleArray& phase) const;
  double AmpValue(int32_t index) const;
  double AmpValueDB(int32_t index) const;
  // Impedances of the points as reflection coefficients against zo: zo·(1 + G)/(1 - G), 0 for
  // G = 1. z is emptied first; nothing more with zo none or Size 0.
  void GetZ(IQArray& z, const axroIQ* zo) const;
  // Size := count of z, then point k := (z[k] - zo)/(z[k] + zo) (0 where the sum is 0); with zo
  // none or no z the points stay zero. An element that is none raises 91.
  void SetZ(const IQArray& z, const axroIQ* zo);
  // (1 + a)/(1 - a), 200 for a magnitude a ≥ 1. With Size 0, swr is left as it is.
  void GetSWR(DoubleArray& swr) const;
  // -10·log10(1 - a²); where that has no value, the previous point's loss (400 for the first).
  // With Size 0, fl is left as it is.
  void GetFL(DoubleArray& fl) const;
  // average > 1 and equal sizes: each point moves 1/average of the way to data's. average ≤ 1:
  // I, Q and Size become data's, P and Name stay. None, or unequal sizes with average > 1: nothing.
  void AverageData(const axroIQData* data, double average);

  // ---- new objects of Size points ----
  Ptr Zero() const;
  Ptr One() const;
  Ptr OneQ() const;
  Ptr Two() const;
  // Point k := (magnitude, 0).
  Ptr Amp() const;
  Ptr Neg() const;
  // Principal square roots; a negative real point raises Invalid procedure call (5).
  Ptr SqRoot() const;
  // Running filter: a := (1 - factor)·x(k) + factor·a, starting at point 0.
  Ptr Smooth(double factor) const;

  // ---- two arrays: val's Size points, this object needs at least as many ----
  Ptr Add(const axroIQData* val) const;
  // Magnitude √(|p2|² + |p1|²) at the angle phase(p2) - phase(p1).
  Ptr VectorAdd(const axroIQData* val) const;
  Ptr Subtract(const axroIQData* val) const;
  Ptr Multiply(const axroIQData* val) const;
  // 0 + j0 where val's point is 0.
  Ptr Divide(const axroIQData* val) const;

  // Size := nrPoints (a negative count keeps the current Size); P from pMin in equal steps
  // towards pMax, accumulated one addition after the other; every point iVal + j·qVal.
  void CreateIQData(double pMin, double pMax, double iVal, double qVal, int32_t nrPoints);

 private:
  // A new object of n points (three zeroed arrays).
  static Ptr Sized(int32_t n);
  // Size := n and three arrays of n zeros, with no limit (for counts of data already there).
  void Zeroed(size_t n);
  // I and Q both hold at least n values.
  bool Covers(int32_t n) const;
  // The point k of this object, every array checked.
  double I(int32_t k, const char* src) const;
  double Q(int32_t k, const char* src) const;
  template <class Op>
  Ptr PointWise(const axroIQData* val, const char* src, Op op) const;
  template <class Op>
  Ptr Mapped(const char* src, Op op) const;

  std::string m_name;
  int32_t m_size = 0;
  DoubleArray m_i, m_q, m_p;
};
