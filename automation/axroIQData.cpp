/*
 * Implements axroIQData over three parallel arrays (I, Q and P) and a count m_size, with every
 * point read or written through At. At checks an index against the array itself, not against
 * m_size, and raises Subscript out of range (9). Members that build a result make a new object
 * through Sized, Mapped or PointWise. The arithmetic of each point goes through the checked iqmath
 * steps under axroIQData.Member, so the first failing point raises its error and ends the member.
 * The whole-array setters take m_size from the array they are given, so the three arrays can
 * differ in length and reads by m_size then meet At's check.
 */
#include "automation/axroIQData.h"

#include <algorithm>
#include <cmath>

#include "automation/IQMath.h"
#include "data/clsIQData.h"
#include "platform/Error.h"

using iqmath::IQ;

namespace {

// Marked noreturn so the At helpers need no value after the call.
[[noreturn]] void OutOfRange(const char* src) { throw Error::Runtime(RtErr::SubscriptOutOfRange, src); }

// Element k of an array, Subscript out of range outside it.
inline double At(const std::vector<double>& a, int32_t k, const char* src) {
  if (k < 0 || static_cast<size_t>(k) >= a.size()) [[unlikely]]
    OutOfRange(src);
  return a[static_cast<size_t>(k)];
}
// The writable form returns a reference, so a setter checks its index once and assigns through it.
inline double& At(std::vector<double>& a, int32_t k, const char* src) {
  if (k < 0 || static_cast<size_t>(k) >= a.size()) [[unlikely]]
    OutOfRange(src);
  return a[static_cast<size_t>(k)];
}

template <class T>
const T& Need(const T* v, const char* src) {
  if (!v) throw Error::Runtime(RtErr::ObjectNotSet, src);
  return *v;
}

// Only a count above kMaxPoints raises; a negative count passes here and is left to the caller.
void CheckCount(int32_t n, const char* src) {
  if (n > axroIQData::kMaxPoints) throw Error::Runtime(RtErr::OutOfMemory, src);
}

// Narrows without a check; counts come from arrays the object already holds.
int32_t Count(size_t n) { return static_cast<int32_t>(n); }

}  // namespace

// ---------------------------------------------------------------- copies

void axroIQData::CopyFrom(const axroIQData* iqData) {
  const axroIQData& s = Need(iqData, "axroIQData.CopyFrom");
  // Read through copies first: the source may be this object.
  std::string name = s.Name();
  DoubleArray i, q, p;
  s.GetIValues(i);
  s.GetQValues(q);
  s.GetPValues(p);
  const int32_t size = s.Size();
  m_name = std::move(name);
  m_i = std::move(i);
  m_q = std::move(q);
  m_p = std::move(p);
  // The size comes from the source's Size, not from its array lengths.
  m_size = size;
}

axroIQData::Ptr axroIQData::GetCopy() const {
  Ptr r = New();
  r->CopyFrom(this);
  return r;
}

void axroIQData::CopyFromIQData(const clsIQData& data, const DoubleArray& p) {
  // The trace's data exist already, so their size needs no limit here.
  data.GetIValues(m_i);
  data.GetQValues(m_q);
  m_p = p;
  m_size = Count(m_p.size());
}

// ---------------------------------------------------------------- name and size

axroIQData::Ptr axroIQData::Sized(int32_t n) {
  // A count of 0 or less gives an empty object. There is no limit check here, because callers pass
  // a count the object already holds.
  Ptr r = New();
  if (n > 0) {
    r->m_size = n;
    r->m_i.assign(static_cast<size_t>(n), 0.0);
    r->m_q.assign(static_cast<size_t>(n), 0.0);
    r->m_p.assign(static_cast<size_t>(n), 0.0);
  }
  return r;
}

void axroIQData::Zeroed(size_t n) {
  if (n == 0) {
    // Emptied means the memory goes too, not only the values.
    m_i = {};
    m_q = {};
    m_p = {};
    m_size = 0;
    return;
  }
  // assign overwrites every element with zero, including those within the old size.
  m_i.assign(n, 0.0);
  m_q.assign(n, 0.0);
  m_p.assign(n, 0.0);
  m_size = Count(n);
}

// A negative size is ignored and changes nothing. Any other size resets all I, Q and P values to
// zero.
void axroIQData::SetSize(int32_t n) {
  if (n < 0) return;
  CheckCount(n, "axroIQData.Size");
  Zeroed(static_cast<size_t>(n));
}

// Keeps the first values and pads with zeros. For example, going from 3 to 5 keeps 3 points and
// adds 2 zero points; going from 5 to 3 drops the last 2.
void axroIQData::SetSizePreserve(int32_t n) {
  if (n < 0) return;
  CheckCount(n, "axroIQData.SizePreserve");
  m_i.resize(static_cast<size_t>(n), 0.0);
  m_q.resize(static_cast<size_t>(n), 0.0);
  m_p.resize(static_cast<size_t>(n), 0.0);
  m_size = n;
}

// 0 for an empty object; otherwise a P array shorter than m_size raises 9.
double axroIQData::PLower() const { return m_size == 0 ? 0.0 : At(m_p, 0, "axroIQData.PLower"); }

double axroIQData::PUpper() const { return m_size == 0 ? 0.0 : At(m_p, m_size - 1, "axroIQData.PUpper"); }

bool axroIQData::Covers(int32_t n) const {
  return m_i.size() >= static_cast<size_t>(n) && m_q.size() >= static_cast<size_t>(n);
}

double axroIQData::I(int32_t k, const char* src) const { return At(m_i, k, src); }
double axroIQData::Q(int32_t k, const char* src) const { return At(m_q, k, src); }

// ---------------------------------------------------------------- single values

double axroIQData::IValue(int32_t index) const { return At(m_i, index, "axroIQData.IValue"); }
void axroIQData::SetIValue(int32_t index, double v) { At(m_i, index, "axroIQData.IValue") = v; }
double axroIQData::QValue(int32_t index) const { return At(m_q, index, "axroIQData.QValue"); }
void axroIQData::SetQValue(int32_t index, double v) { At(m_q, index, "axroIQData.QValue") = v; }
double axroIQData::PValue(int32_t index) const { return At(m_p, index, "axroIQData.PValue"); }
void axroIQData::SetPValue(int32_t index, double v) { At(m_p, index, "axroIQData.PValue") = v; }

axroIQ::Ptr axroIQData::Value(int32_t index) const {
  const char* src = "axroIQData.Value";
  return axroIQ::New(I(index, src), Q(index, src));
}

// Both indices are checked before either write, so a bad index changes nothing. None writes 0 + j0
// instead of raising 91.
void axroIQData::SetValue(int32_t index, const axroIQ* v) {
  const char* src = "axroIQData.Value";
  double& i = At(m_i, index, src);
  double& q = At(m_q, index, src);
  i = v ? v->IVal : 0.0;
  q = v ? v->QVal : 0.0;
}

// None zeroes every point at the same size, P included, because Zeroed clears all three arrays.
void axroIQData::SetValuesAll(const axroIQ* v) {
  if (!v) {
    Zeroed(static_cast<size_t>(m_size));
    return;
  }
  const char* src = "axroIQData.ValuesAll";
  for (int32_t k = 0; k < m_size; ++k) {
    At(m_i, k, src) = v->IVal;
    At(m_q, k, src) = v->QVal;
  }
}

// ---------------------------------------------------------------- whole arrays

void axroIQData::SetIValues(const DoubleArray& vals) {
  // Each whole-array setter leaves m_size at the length of the last array it was given.
  m_i = vals;
  m_size = Count(m_i.size());
}

void axroIQData::SetQValues(const DoubleArray& vals) {
  m_q = vals;
  m_size = Count(m_q.size());
}

void axroIQData::SetPValues(const DoubleArray& vals) {
  m_p = vals;
  m_size = Count(m_p.size());
}

axroIQData::IQArray axroIQData::Values() const {
  IQArray r;
  GetValues(r);
  return r;
}

// Cleared first, so after an error vals holds only the points before the failing one.
void axroIQData::GetValues(IQArray& vals) const {
  const char* src = "axroIQData.GetValues";
  vals.clear();
  vals.reserve(static_cast<size_t>(m_size));
  for (int32_t k = 0; k < m_size; ++k) vals.push_back(axroIQ::New(I(k, src), Q(k, src)));
}

// P is zeroed as well. A missing element raises 91 with the earlier points written and the later
// ones left at zero.
void axroIQData::SetValues(const IQArray& vals) {
  const char* src = "axroIQData.SetValues";
  const size_t n = vals.size();
  // The client's values are all there, so their count needs no limit.
  Zeroed(n);
  for (size_t k = 0; k < n; ++k) {
    const axroIQ& v = Need(vals[k].get(), src);
    m_i[k] = v.IVal;
    m_q[k] = v.QVal;
  }
}

// ---------------------------------------------------------------- conversions

void axroIQData::GetAmpValues(DoubleArray& vals) const {
  const char* src = "axroIQData.GetAmpValues";
  vals.assign(static_cast<size_t>(m_size), 0.0);
  for (int32_t k = 0; k < m_size; ++k) vals[static_cast<size_t>(k)] = iqmath::Magnitude({I(k, src), Q(k, src)}, src);
}

// 10·log10(I² + Q²) equals 20·log10 of the magnitude. For example, 3 + j4 gives 10·log10(25) ≈
// 13.98.
void axroIQData::GetAmpValuesDb(DoubleArray& vals) const {
  const char* src = "axroIQData.GetAmpValuesDb";
  vals.assign(static_cast<size_t>(m_size), 0.0);
  for (int32_t k = 0; k < m_size; ++k) vals[static_cast<size_t>(k)] = iqmath::PowerDb({I(k, src), Q(k, src)}, src);
}

void axroIQData::GetAmpPhaseValuesDbDegrees(DoubleArray& amp, DoubleArray& phase) const {
  const char* src = "axroIQData.GetAmpPhaseValuesDbDegrees";
  const auto n = static_cast<size_t>(m_size);
  amp.resize(n);
  phase.resize(n);
  // The whole array in one pass; only an array that is short or holds a point without a value
  // goes through the checked steps, which raise the error of its first such point.
  if (Covers(m_size) && iqmath::DbPhaseDegrees(m_i.data(), m_q.data(), amp.data(), phase.data(), n)) return;
  // The vector pass's outputs are not to be used, so they are zeroed. The checked pass then writes
  // point by point, and an error leaves zeros from the failing point on.
  std::fill(amp.begin(), amp.end(), 0.0);
  std::fill(phase.begin(), phase.end(), 0.0);
  for (int32_t k = 0; k < m_size; ++k) {
    const IQ p{I(k, src), Q(k, src)};
    amp[static_cast<size_t>(k)] = iqmath::PowerDb(p, src);
    phase[static_cast<size_t>(k)] = iqmath::Degrees(iqmath::Phase(p, src));
  }
}

double axroIQData::AmpValue(int32_t index) const {
  const char* src = "axroIQData.AmpValue";
  return iqmath::Magnitude({I(index, src), Q(index, src)}, src);
}

double axroIQData::AmpValueDB(int32_t index) const {
  const char* src = "axroIQData.AmpValueDB";
  return iqmath::PowerDb({I(index, src), Q(index, src)}, src);
}

// The checked form of Z = Zo·(1 + G)/(1 − G). For example, G = 0 gives Zo, and G = 1 gives 0 + j0,
// because Div returns zero for a zero divisor. No Zo, or an empty object, leaves z empty.
void axroIQData::GetZ(IQArray& z, const axroIQ* zo) const {
  const char* src = "axroIQData.GetZ";
  z.clear();
  if (!zo || m_size == 0) return;
  const IQ r0{zo->IVal, zo->QVal}, one{1, 0};
  z.reserve(static_cast<size_t>(m_size));
  for (int32_t k = 0; k < m_size; ++k) {
    const IQ g{I(k, src), Q(k, src)};
    // Zero - ((G + One)·Zo)/(G - One), as the value class works it out.
    const IQ num = iqmath::Mul(iqmath::Add(g, one, src), r0, src);
    const IQ r = iqmath::Sub(IQ{}, iqmath::Div(num, iqmath::Sub(g, one, src), src), src);
    z.push_back(axroIQ::New(r.i, r.q));
  }
}

// G = (Z − Zo)/(Z + Zo). For example, Z = Zo gives 0, and Z = −Zo gives 0 + j0 through Div's zero
// divisor. Without Zo the object ends as n zero points; P is always zeroed.
void axroIQData::SetZ(const IQArray& z, const axroIQ* zo) {
  const char* src = "axroIQData.SetZ";
  const size_t n = z.size();
  Zeroed(n);
  if (n == 0 || !zo) return;
  const IQ r0{zo->IVal, zo->QVal};
  for (size_t k = 0; k < n; ++k) {
    const axroIQ& v = Need(z[k].get(), src);
    const IQ zk{v.IVal, v.QVal};
    const IQ g = iqmath::Div(iqmath::Sub(zk, r0, src), iqmath::Add(zk, r0, src), src);
    m_i[k] = g.i;
    m_q[k] = g.q;
  }
}

// A magnitude of 1 or more gives 200. For example, a magnitude of 0.5 gives 1.5/0.5 = 3. An empty
// object leaves swr untouched.
void axroIQData::GetSWR(DoubleArray& swr) const {
  const char* src = "axroIQData.GetSWR";
  if (m_size == 0) return;
  swr.assign(static_cast<size_t>(m_size), 0.0);
  for (int32_t k = 0; k < m_size; ++k) {
    const double a = iqmath::Magnitude({I(k, src), Q(k, src)}, src);
    double v = 200;
    if (a < 1) {
      v = (1 + a) / (1 - a);
      iqmath::Check(v, src, a);
    }
    swr[static_cast<size_t>(k)] = v;
  }
}

// −10·log10(1 − |G|²). For example, a magnitude of 0.5 gives 1 − 0.25 = 0.75 and about 1.249. A
// point with a magnitude of 1 or more repeats the previous point's value, or 400 for a leading
// point.
void axroIQData::GetFL(DoubleArray& fl) const {
  const char* src = "axroIQData.GetFL";
  if (m_size == 0) return;
  fl.assign(static_cast<size_t>(m_size), 0.0);
  double previous = 400;
  for (int32_t k = 0; k < m_size; ++k) {
    const double a = iqmath::Magnitude({I(k, src), Q(k, src)}, src);
    const double rest = 1 - a * a;
    if (rest > 0) previous = -10 * std::log10(rest);
    fl[static_cast<size_t>(k)] = previous;
  }
}

// None, or a size different from this one's when averaging, returns with nothing changed. The
// source is read into copies first, so it may be this object.
void axroIQData::AverageData(const axroIQData* data, double average) {
  const char* src = "axroIQData.AverageData";
  if (!data) return;
  DoubleArray id, qd;
  data->GetIValues(id);
  data->GetQValues(qd);
  if (average > 1) {
    if (m_size != data->Size()) return;
    // Running mean: new = ((average − 1)·old + data)/average. For example, average 4, old value 1
    // and data 5 give 0.75 + 1.25 = 2.
    const double keep = average - 1;
    for (int32_t k = 0; k < m_size; ++k) {
      double& i = At(m_i, k, src);
      const double ni = (keep * i) / average + At(id, k, src) / average;
      iqmath::Check(ni, src, i, At(id, k, src), average);
      i = ni;
      double& q = At(m_q, k, src);
      const double nq = (keep * q) / average + At(qd, k, src) / average;
      iqmath::Check(nq, src, q, At(qd, k, src), average);
      q = nq;
    }
    return;
  }
  m_i = std::move(id);
  m_q = std::move(qd);
  m_size = data->Size();
}

// ---------------------------------------------------------------- new objects

template <class Op>
axroIQData::Ptr axroIQData::Mapped(const char* src, Op op) const {
  // The result comes from Sized, so its P values are all zero whatever this object's P holds.
  Ptr r = Sized(m_size);
  double* ri = r->m_i.data();
  double* rq = r->m_q.data();
  for (int32_t k = 0; k < m_size; ++k) {
    const IQ v = op(IQ{I(k, src), Q(k, src)});
    ri[k] = v.i;
    rq[k] = v.q;
  }
  return r;
}

axroIQData::Ptr axroIQData::Zero() const { return Sized(m_size); }

axroIQData::Ptr axroIQData::One() const {
  Ptr r = Sized(m_size);
  for (double& i : r->m_i) i = 1;
  return r;
}

axroIQData::Ptr axroIQData::OneQ() const {
  Ptr r = Sized(m_size);
  for (double& q : r->m_q) q = 1;
  return r;
}

axroIQData::Ptr axroIQData::Two() const {
  Ptr r = Sized(m_size);
  for (double& i : r->m_i) i = 2;
  return r;
}

axroIQData::Ptr axroIQData::Amp() const {
  const char* src = "axroIQData.Amp";
  return Mapped(src, [src](IQ p) { return IQ{iqmath::Magnitude(p, src), 0}; });
}

axroIQData::Ptr axroIQData::Neg() const {
  return Mapped("axroIQData.Neg", [](IQ p) { return IQ{-p.i, -p.q}; });
}

// Principal root: re = √((m + i)/2) and im = sign(q)·√((m − i)/2). For example, 0 + j2 has m = 2
// and gives 1 + j1. A negative real value raises 5.
axroIQData::Ptr axroIQData::SqRoot() const {
  const char* src = "axroIQData.SqRoot";
  static const double kRoot2 = std::sqrt(2.0);
  return Mapped(src, [src](IQ p) {
    if (std::isnan(p.i) || std::isnan(p.q)) iqmath::Fail(RtErr::InvalidCall, src);
    if (p.q == 0) {
      if (p.i < 0) iqmath::Fail(RtErr::InvalidCall, src);
      const IQ r{std::sqrt(p.i), 0};
      iqmath::Check(r, src, p.i);
      return r;
    }
    const double m = iqmath::Magnitude(p, src);
    const IQ r{std::sqrt(m + p.i) / kRoot2, std::sqrt(m - p.i) / ((p.q < 0 ? -1.0 : 1.0) * kRoot2)};
    iqmath::Check(r, src, p.i, p.q);
    return r;
  });
}

// Forward exponential smoothing: a(k) = (1 − factor)·x(k) + factor·a(k − 1), with the first point
// copied unchanged. For example, factor 0.5 and values 0 and 4 give 0 and 2.
axroIQData::Ptr axroIQData::Smooth(double factor) const {
  const char* src = "axroIQData.Smooth";
  Ptr r = Sized(m_size);
  if (m_size == 0) return r;
  double ai = I(0, src), aq = Q(0, src);
  r->m_i[0] = ai;
  r->m_q[0] = aq;
  const double keep = 1 - factor;
  for (int32_t k = 1; k < m_size; ++k) {
    const double i = I(k, src), q = Q(k, src);
    ai = keep * i + factor * ai;
    aq = keep * q + factor * aq;
    iqmath::Check(IQ{ai, aq}, src, i, q, factor);
    r->m_i[static_cast<size_t>(k)] = ai;
    r->m_q[static_cast<size_t>(k)] = aq;
  }
  return r;
}

// ---------------------------------------------------------------- two arrays

template <class Op>
axroIQData::Ptr axroIQData::PointWise(const axroIQData* val, const char* src, Op op) const {
  // The length comes from val, not from this object. If this object is shorter, the checked path
  // raises 9 at its first missing point.
  const axroIQData& v = Need(val, src);
  const int32_t n = v.m_size;
  Ptr r = Sized(n);
  double* ri = r->m_i.data();
  double* rq = r->m_q.data();
  auto run = [&](auto a, auto b) {
    for (int32_t k = 0; k < n; ++k) {
      const IQ c = op(a(k), b(k));
      ri[k] = c.i;
      rq[k] = c.q;
    }
  };
  if (Covers(n) && v.Covers(n)) {
    // Every array long enough: read them in place without a check per point.
    const double *i1 = m_i.data(), *q1 = m_q.data(), *i2 = v.m_i.data(), *q2 = v.m_q.data();
    run([=](int32_t k) { return IQ{i1[k], q1[k]}; }, [=](int32_t k) { return IQ{i2[k], q2[k]}; });
  } else {
    run([&](int32_t k) { return IQ{I(k, src), Q(k, src)}; }, [&](int32_t k) { return IQ{v.I(k, src), v.Q(k, src)}; });
  }
  return r;
}

axroIQData::Ptr axroIQData::Add(const axroIQData* val) const {
  const char* src = "axroIQData.Add";
  return PointWise(val, src, [src](IQ a, IQ b) { return iqmath::Add(a, b, src); });
}

axroIQData::Ptr axroIQData::Subtract(const axroIQData* val) const {
  const char* src = "axroIQData.Subtract";
  return PointWise(val, src, [src](IQ a, IQ b) { return iqmath::Sub(a, b, src); });
}

axroIQData::Ptr axroIQData::Multiply(const axroIQData* val) const {
  const char* src = "axroIQData.Multiply";
  return PointWise(val, src, [src](IQ a, IQ b) { return iqmath::Mul(a, b, src); });
}

axroIQData::Ptr axroIQData::Divide(const axroIQData* val) const {
  const char* src = "axroIQData.Divide";
  return PointWise(val, src, [src](IQ a, IQ b) { return iqmath::Div(a, b, src); });
}

// Magnitude √(|a|² + |b|²) at phase(b) − phase(a). For example, a = 1 and b = j1 give √2 at pi/2,
// about 0 + j1.414. The sum is checked because two finite squares can overflow together.
axroIQData::Ptr axroIQData::VectorAdd(const axroIQData* val) const {
  const char* src = "axroIQData.VectorAdd";
  return PointWise(val, src, [src](IQ a, IQ b) {
    const double m2 = iqmath::Power(b, src) + iqmath::Power(a, src);
    iqmath::Check(m2, src, a.i, a.q, b.i, b.q);
    const double phi = iqmath::Phase(b, src) - iqmath::Phase(a, src);
    return iqmath::Polar(std::sqrt(m2), phi, src);
  });
}

// ---------------------------------------------------------------- creating data

void axroIQData::CreateIQData(double pMin, double pMax, double iVal, double qVal, int32_t nrPoints) {
  const char* src = "axroIQData.CreateIQData";
  CheckCount(nrPoints, src);
  SetSize(nrPoints);
  if (m_size == 0) {
    m_p.clear();
  } else if (m_size == 1) {
    At(m_p, 0, src) = pMin;
  } else {
    const double step = (pMax - pMin) / (m_size - 1);
    iqmath::Check(step, src, pMin, pMax);
    double p = pMin;
    At(m_p, 0, src) = p;
    for (int32_t k = 1; k < m_size; ++k) {
      p += step;
      iqmath::Check(p, src, pMin, step);
      At(m_p, k, src) = p;
    }
  }
  for (int32_t k = 0; k < m_size; ++k) {
    At(m_i, k, src) = iVal;
    At(m_q, k, src) = qVal;
  }
}
