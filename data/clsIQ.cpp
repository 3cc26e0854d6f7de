/*
 * Implements the polar conversions, magnitude, phase, level, multiplication and division of one
 * complex value; IQPhase holds the quadrant rule that the arrays share.
 */
#include "data/clsIQ.h"

#include <cmath>

double IQPhase(double i, double q) {
  // On the real axis a negative i gives pi and anything else, 0 + 0j included, gives 0.
  if (q == 0) return i < 0 ? clsIQ::Pi : 0.0;
  if (i == 0) return q < 0 ? -clsIQ::Pi / 2 : clsIQ::Pi / 2;
  double a = std::atan(q / i);
  if (i > 0) return a;
  // atan folds into (-pi/2, pi/2), so the left half-plane adds or subtracts pi; i = -1, q = 1
  // gives -pi/4 + pi = 3pi/4.
  return q > 0 ? a + clsIQ::Pi : a - clsIQ::Pi;
}

void clsIQ::AssignPolar(double amp, double phi) {
  IVal = amp * std::cos(phi);
  QVal = amp * std::sin(phi);
}

void clsIQ::AssingPolarDB180(double ampDb, double phiDeg) {
  AssignPolar(std::pow(10.0, ampDb / 20.0), phiDeg * Pi / 180.0);
}

double clsIQ::Amp() const { return std::sqrt(IVal * IVal + QVal * QVal); }

double clsIQ::Phi() const { return IQPhase(IVal, QVal); }

double clsIQ::AmpDB() const {
  double a = Amp();
  if (a == 0) return -400;
  return 20.0 * std::log(a) / std::log(10.0);
}

clsIQ clsIQ::Multiply(const clsIQ& v) const {
  const double a = IVal, b = QVal, c = v.IVal, d = v.QVal;
  return clsIQ(c * a - d * b, d * a + c * b);
}

clsIQ clsIQ::Divide(const clsIQ& v) const {
  const double a = IVal, b = QVal, c = v.IVal, d = v.QVal;
  const double n = d * d + c * c;
  // n is zero only for a zero divisor.
  if (n <= 0) return clsIQ(0, 0);
  return clsIQ((c * a + d * b) / n, (c * b - d * a) / n);
}
