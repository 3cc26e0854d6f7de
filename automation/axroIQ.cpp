/*
 * Implements axroIQ's members by handing both parts to the checked iqmath steps under a source
 * named axroIQ.Member. An overflow or a result without a value therefore raises its error under
 * that member's name. Each arithmetic member wraps the iqmath result in a new object through Make
 * and leaves this object as it was.
 */
#include "automation/axroIQ.h"

#include <cmath>

#include "automation/IQMath.h"
#include "platform/Error.h"

namespace {

// Turns a missing argument into Object not set (91) naming the member, so the rest of the member
// can work on a reference.
const axroIQ& Need(const axroIQ* v, const char* source) {
  if (!v) throw Error::Runtime(RtErr::ObjectNotSet, source);
  return *v;
}

axroIQ::Ptr Make(iqmath::IQ r) { return axroIQ::New(r.i, r.q); }

}  // namespace

// A fresh object, so a client changing it does not change this one.
axroIQ::Ptr axroIQ::Value() const { return New(IVal, QVal); }

void axroIQ::SetValue(const axroIQ* val) {
  const axroIQ& v = Need(val, "axroIQ.Value");
  IVal = v.IVal;
  QVal = v.QVal;
}

void axroIQ::AssignPolar(double amp, double phi) {
  const iqmath::IQ r = iqmath::Polar(amp, phi, "axroIQ.AssignPolar");
  IVal = r.i;
  QVal = r.q;
}

void axroIQ::AssingPolarDB180(double ampDb, double phiDeg) {
  const char* src = "axroIQ.AssingPolarDB180";
  // For example, 20 dB gives 10 and 0 dB gives 1; above about 6165 dB the power overflows and
  // Check raises Overflow before any part is written.
  const double amp = std::pow(10.0, ampDb / 20.0);
  iqmath::Check(amp, src, ampDb);
  const double phi = iqmath::Radians(phiDeg);
  iqmath::Check(phi, src, phiDeg);
  const iqmath::IQ r = iqmath::Polar(amp, phi, src);
  IVal = r.i;
  QVal = r.q;
}

double axroIQ::Amp() const { return iqmath::Magnitude({IVal, QVal}, "axroIQ.Amp"); }

double axroIQ::Phi() const { return iqmath::Phase({IVal, QVal}, "axroIQ.Phi"); }

double axroIQ::AmpDB() const {
  const char* src = "axroIQ.AmpDB";
  const double a = iqmath::Magnitude({IVal, QVal}, src);
  // Returning early keeps log10 away from zero. For example, 3 + j4 has Amp 5, and 20·log10(5) ≈
  // 13.98.
  if (a == 0) return iqmath::kZeroDb;
  return 20.0 * std::log10(a);
}

double axroIQ::Phi180() const { return iqmath::Degrees(iqmath::Phase({IVal, QVal}, "axroIQ.Phi180")); }

// Plain double comparison: -0 equals +0, and a not-a-number part is never equal.
bool axroIQ::IsEqual(const axroIQ* val) const {
  const axroIQ& v = Need(val, "axroIQ.IsEqual");
  return IVal == v.IVal && QVal == v.QVal;
}

axroIQ::Ptr axroIQ::Add(const axroIQ* v) const {
  const axroIQ& b = Need(v, "axroIQ.Add");
  return Make(iqmath::Add({IVal, QVal}, {b.IVal, b.QVal}, "axroIQ.Add"));
}

axroIQ::Ptr axroIQ::Subtract(const axroIQ* v) const {
  const axroIQ& b = Need(v, "axroIQ.Subtract");
  return Make(iqmath::Sub({IVal, QVal}, {b.IVal, b.QVal}, "axroIQ.Subtract"));
}

axroIQ::Ptr axroIQ::Multiply(const axroIQ* v) const {
  const axroIQ& b = Need(v, "axroIQ.Multiply");
  return Make(iqmath::Mul({IVal, QVal}, {b.IVal, b.QVal}, "axroIQ.Multiply"));
}

axroIQ::Ptr axroIQ::Divide(const axroIQ* v) const {
  const axroIQ& b = Need(v, "axroIQ.Divide");
  return Make(iqmath::Div({IVal, QVal}, {b.IVal, b.QVal}, "axroIQ.Divide"));
}
