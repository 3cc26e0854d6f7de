#pragma once

#include <memory>

// One complex value of the automation interface: in-phase IVal and quadrature QVal, 0 + j0 when
// new. Every operation computes its result itself and returns a new value; only the two fields,
// SetValue, AssignPolar and AssingPolarDB180 change the object, and no member changes its
// argument. A missing argument is "none" (nullptr) and raises Object not set (91) where noted.
class axroIQ {
 public:
  using Ptr = std::shared_ptr<axroIQ>;

  axroIQ() = default;
  axroIQ(double i, double q) : IVal(i), QVal(q) {}
  static Ptr New(double i = 0, double q = 0) { return std::make_shared<axroIQ>(i, q); }

  double IVal = 0;
  double QVal = 0;

  // A new value with the same two parts.
  Ptr Value() const;
  // Takes both parts of val; none raises 91.
  void SetValue(const axroIQ* val);
  // IVal = cos(phi)·amp, QVal = sin(phi)·amp; phi in radians.
  void AssignPolar(double amp, double phi);
  // AssignPolar(10^(ampDb/20), phiDeg·pi/180). The name is the published one, spelled so.
  void AssingPolarDB180(double ampDb, double phiDeg);

  // √(I² + Q²).
  double Amp() const;
  // Radians in (-pi, pi): 0 on the real axis (a negative real value too), ±pi/2 on the imaginary axis.
  double Phi() const;
  // 20·log10(Amp); -400 when Amp is 0.
  double AmpDB() const;
  // Phi in degrees.
  double Phi180() const;
  // Both parts exactly equal; none raises 91.
  bool IsEqual(const axroIQ* val) const;

  Ptr Zero() const { return New(0, 0); }
  Ptr One() const { return New(1, 0); }
  Ptr OneQ() const { return New(0, 1); }
  Ptr Two() const { return New(2, 0); }
  Ptr Neg() const { return New(-IVal, -QVal); }
  // this + v, this - v, this · v, this / v (0 + j0 when |v|² is 0); none raises 91.
  Ptr Add(const axroIQ* v) const;
  Ptr Subtract(const axroIQ* v) const;
  Ptr Multiply(const axroIQ* v) const;
  Ptr Divide(const axroIQ* v) const;
};
