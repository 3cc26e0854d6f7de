#pragma once

// One complex value: in-phase (real) and quadrature (imaginary) part. A value type: apart from
// the two fields, SetValue, AssignPolar and AssingPolarDB180, every member returns a new value
// and leaves its operands unchanged. Angles are radians unless the name ends in 180 (degrees).
class clsIQ {
 public:
  // pi as the complex arithmetic of the program takes it (not the full double value).
  static constexpr double Pi = 3.14159265358979;

  clsIQ() = default;
  clsIQ(double i, double q) : IVal(i), QVal(q) {}

  double IVal = 0;
  double QVal = 0;

  clsIQ GetCopy() const { return *this; }
  clsIQ Value() const { return *this; }
  void SetValue(const clsIQ& v) { *this = v; }

  // IVal = amp·cos(phi), QVal = amp·sin(phi); phi in radians.
  void AssignPolar(double amp, double phi);
  // From a level in dB and a phase in degrees.
  void AssingPolarDB180(double ampDb, double phiDeg);

  double Amp() const;
  clsIQ AmpIQ() const { return clsIQ(Amp(), 0); }
  // Phase in radians, in (-pi, pi]: a negative real value has phase pi (a short is at 180°).
  double Phi() const;
  double Phi180() const { return Phi() * 180.0 / Pi; }
  // 20·log10 of the magnitude; -400 for a zero magnitude.
  double AmpDB() const;
  // Exact comparison of both parts.
  bool IsEqual(const clsIQ& v) const { return v.IVal == IVal && v.QVal == QVal; }

  clsIQ Zero() const { return clsIQ(0, 0); }
  clsIQ One() const { return clsIQ(1, 0); }
  clsIQ OneQ() const { return clsIQ(0, 1); }
  clsIQ Two() const { return clsIQ(2, 0); }
  clsIQ Neg() const { return clsIQ(-IVal, -QVal); }
  clsIQ Conjugate() const { return clsIQ(IVal, -QVal); }

  clsIQ Add(const clsIQ& v) const { return clsIQ(IVal + v.IVal, QVal + v.QVal); }
  clsIQ Subtract(const clsIQ& v) const { return clsIQ(IVal - v.IVal, QVal - v.QVal); }
  clsIQ Multiply(const clsIQ& v) const;
  // this / v; division by 0 + 0j gives 0 + 0j without an error.
  clsIQ Divide(const clsIQ& v) const;
};

// The phase rule shared by clsIQ and the complex arrays, in radians.
double IQPhase(double i, double q);
