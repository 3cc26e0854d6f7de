/*
 * Holds a trace of complex points as parallel in-phase and quadrature arrays plus a separately
 * sized frequency array. It offers checked access, resampling onto other frequencies, conversions
 * to level, phase, impedance, SWR and loss, averaging, smoothing, spike removal, point-wise
 * arithmetic and a text block format. Arithmetic and smoothing return new shared objects that
 * carry only points, while most conversions fill caller arrays. GetInterpolation turns frequencies
 * into fractional point positions with BuildInterpolationIndex and then interpolates at them with
 * GetInterpolationByIndex. Bad indexes and malformed files raise runtime errors tagged with
 * kSource.
 */
#include "data/clsIQData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "foundation/modVNAFuncs.h"
#include "platform/Error.h"
#include "platform/Numeric.h"

namespace {

constexpr const char* kSource = "IQData";
constexpr const char* kTag = "__IQData_";
constexpr double kPi = clsIQ::Pi;
// Twice kPi, to the same precision.
constexpr double kTwoPi = 6.28318530717958;

[[noreturn]] void OutOfRange() { throw Error::Runtime(RtErr::SubscriptOutOfRange, kSource); }

size_t CheckedIndex(int32_t index, size_t count) {
  // A negative index fails before the cast, so -1 never wraps to a huge size_t.
  if (index < 0 || static_cast<size_t>(index) >= count) OutOfRange();
  return static_cast<size_t>(index);
}

// A count or step number that is negative cannot size the arrays it would create.
size_t NonNegativeCount(int64_t n) {
  // A negative count fails here instead of becoming a huge size_t.
  if (n < 0) OutOfRange();
  return static_cast<size_t>(n);
}

double PowerDb(double i, double q) {
  if (i == 0 && q == 0) return -400;
  // 10·log10(i²+q²) equals 20·log10 of the magnitude; 3 + 4j gives 10·log10(25) ≈ 13.98. Zero
  // gives the same -400 as clsIQ::AmpDB.
  return 10.0 * std::log10(i * i + q * q);
}

double Degrees(double rad) { return rad * 180.0 / kPi; }

clsIQData::Ptr PointsOnly(std::vector<double>&& i, std::vector<double>&& q) {
  // The result carries only points; name, frequencies and flags keep their defaults.
  auto r = std::make_shared<clsIQData>();
  r->SetIValues(std::move(i));
  r->SetQValues(std::move(q));
  return r;
}

}  // namespace

// ---------------------------------------------------------------- copies

void clsIQData::CopyFrom(const clsIQData& src) {
  // Copies the name, points, frequencies and both flags; the frequency array can differ in length
  // from the points.
  if (&src == this) return;
  m_name = src.m_name;
  m_i = src.m_i;
  m_q = src.m_q;
  m_f = src.m_f;
  NonEvenSpacing = src.NonEvenSpacing;
  InterpolateAmpPhase = src.InterpolateAmpPhase;
}

clsIQData::Ptr clsIQData::GetCopy() const {
  auto r = std::make_shared<clsIQData>();
  r->CopyFrom(*this);
  return r;
}

void clsIQData::RequirePoints(size_t n) const {
  // Callers pass m_i.size(), so in practice this fails when m_q is shorter than m_i.
  if (m_i.size() < n || m_q.size() < n) OutOfRange();
}

// ---------------------------------------------------------------- sizes and fillers

void clsIQData::SetSize(int32_t n) {
  // A negative size leaves both arrays unchanged; otherwise old values are dropped and both become
  // n zeros.
  if (n < 0) return;
  m_i.assign(static_cast<size_t>(n), 0.0);
  m_q.assign(static_cast<size_t>(n), 0.0);
}

void clsIQData::SetSizePreserve(int32_t n) {
  if (n < 0) return;
  // Keeps the leading values and pads new places with zeros.
  m_i.resize(static_cast<size_t>(n), 0.0);
  m_q.resize(static_cast<size_t>(n), 0.0);
}

void clsIQData::SetFSize(int32_t n) {
  if (n < 0) return;
  // The frequency array is sized on its own, apart from the points.
  m_f.assign(static_cast<size_t>(n), 0.0);
}

void clsIQData::SetFSizePreserve(int32_t n) {
  if (n < 0) return;
  m_f.resize(static_cast<size_t>(n), 0.0);
}

namespace {
// v(0) = start, each next value the previous plus (stop - start)/(n - 1), accumulated.
void Ramp(std::vector<double>& v, double start, double stop) {
  const size_t n = v.size();
  if (n == 0) return;
  v[0] = start;
  if (n == 1) return;
  // Start 1, stop 2, n 5 gives step 0.25 and values 1, 1.25, 1.5, 1.75, 2. Because the values are
  // accumulated, the last one can miss stop by rounding.
  const double step = (stop - start) / static_cast<double>(n - 1);
  double x = start;
  for (size_t k = 1; k < n; ++k) {
    x += step;
    v[k] = x;
  }
}
}  // namespace

void clsIQData::CreateFData(double FStart, double FStop) {
  // Frequencies get one entry per point, whatever length m_f had.
  m_f.assign(m_i.size(), 0.0);
  Ramp(m_f, FStart, FStop);
}

void clsIQData::RoundFData(int16_t Decimals) {
  if (m_f.empty()) return;
  // The check runs only when there are frequencies; an empty array returns even for a negative
  // count.
  if (Decimals < 0) throw Error::Runtime(RtErr::InvalidCall, kSource);
  if (Decimals == 0) {
    for (double& f : m_f) f = RoundHalfEven(f);
    return;
  }
  // With 2 decimals, 1.23456 scales to 123.456, rounds to 123 and comes back as 1.23.
  const double scale = std::pow(10.0, Decimals);
  for (double& f : m_f) {
    const double scaled = f * scale;
    // Beyond the range of exact integers the value has no digits left to round.
    if (std::isfinite(scaled) && std::fabs(scaled) < 4.5e15) f = RoundHalfEven(scaled) / scale;
  }
}

// Ramps only the in-phase values, over m_i's current length; Q is left as it is.
void clsIQData::CreateIData(double IStart, double IStop) { Ramp(m_i, IStart, IStop); }

// ---------------------------------------------------------------- access

double clsIQData::IValue(int32_t index) const { return m_i[CheckedIndex(index, m_i.size())]; }
// Each accessor checks its index against its own array's length.
void clsIQData::SetIValue(int32_t index, double v) { m_i[CheckedIndex(index, m_i.size())] = v; }
double clsIQData::QValue(int32_t index) const { return m_q[CheckedIndex(index, m_q.size())]; }
void clsIQData::SetQValue(int32_t index, double v) { m_q[CheckedIndex(index, m_q.size())] = v; }
double clsIQData::FValue(int32_t index) const { return m_f[CheckedIndex(index, m_f.size())]; }
void clsIQData::SetFValue(int32_t index, double v) { m_f[CheckedIndex(index, m_f.size())] = v; }

namespace {
// any_cast by pointer yields null for any other element type, so each call tests one type without
// throwing.
template <class T>
bool ConvertArray(const std::any& a, std::vector<double>& out) {
  const auto* v = std::any_cast<std::vector<T>>(&a);
  if (!v) return false;
  out.clear();
  out.reserve(v->size());
  // Strings are converted with CDbl; numeric types are cast to double.
  for (const T& x : *v) {
    if constexpr (std::is_same_v<T, std::string>)
      out.push_back(CDbl(x));
    else
      out.push_back(static_cast<double>(x));
  }
  return true;
}
}  // namespace

void clsIQData::SetFValuesV(const std::any& vals) {
  std::vector<double> f;
  // The types are tried in this order and the first match wins. Anything else throws TypeMismatch
  // and leaves m_f unchanged.
  if (!(ConvertArray<double>(vals, f) || ConvertArray<float>(vals, f) || ConvertArray<int64_t>(vals, f) ||
        ConvertArray<int32_t>(vals, f) || ConvertArray<int16_t>(vals, f) || ConvertArray<uint8_t>(vals, f) ||
        ConvertArray<std::string>(vals, f)))
    throw Error::Runtime(RtErr::TypeMismatch, kSource);
  m_f = std::move(f);
}

clsIQ clsIQData::Value(int32_t index) const {
  // The index is checked against both arrays.
  return clsIQ(m_i[CheckedIndex(index, m_i.size())], m_q[CheckedIndex(index, m_q.size())]);
}

void clsIQData::SetValue(int32_t index, std::optional<clsIQ> v) {
  const size_t i = CheckedIndex(index, m_i.size());
  const size_t q = CheckedIndex(index, m_q.size());
  // An empty optional writes 0 + 0j.
  const clsIQ p = v.value_or(clsIQ());
  m_i[i] = p.IVal;
  m_q[q] = p.QVal;
}

std::vector<clsIQ> clsIQData::Values() const {
  std::vector<clsIQ> v;
  GetValues(v);
  return v;
}

void clsIQData::GetValues(std::vector<clsIQ>& vals) const {
  // Fails if m_q is shorter than m_i.
  RequirePoints(m_i.size());
  vals.clear();
  vals.reserve(m_i.size());
  for (size_t k = 0; k < m_i.size(); ++k) vals.emplace_back(m_i[k], m_q[k]);
}

void clsIQData::SetValues(const std::vector<clsIQ>& vals) {
  // Both arrays take the list's length and can shrink.
  m_i.resize(vals.size());
  m_q.resize(vals.size());
  for (size_t k = 0; k < vals.size(); ++k) {
    m_i[k] = vals[k].IVal;
    m_q[k] = vals[k].QVal;
  }
}

void clsIQData::SetValuesAll(std::optional<clsIQ> v) {
  const clsIQ p = v.value_or(clsIQ());
  m_i.assign(m_i.size(), p.IVal);
  // m_q is sized from m_i, so both end up the same length.
  m_q.assign(m_i.size(), p.QVal);
}

void clsIQData::SetIQData(const clsIQData* src) {
  // Null clears the points but keeps the name, frequencies and flags.
  if (!src) {
    m_i.clear();
    m_q.clear();
    return;
  }
  if (src == this) return;
  m_i = src->m_i;
  m_q = src->m_q;
}

// ---------------------------------------------------------------- interpolation

namespace {

// The position of target x among the source frequencies fd (n + 1 of them), continuing the
// search at interval j. See BuildInterpolationIndex.
double SearchPosition(double x, const std::vector<double>& fd, size_t& j) {
  // fd has n + 1 entries, so positions run from 0 to n.
  const size_t n = fd.size() - 1;
  const double f0 = fd[0], fn = fd[n];
  const bool ascending = fn >= f0;
  // Targets at or beyond either end clamp to position 0 or n, whether fd rises or falls.
  if (ascending ? x <= f0 : x >= f0) return 0.0;
  if (ascending ? x >= fn : x <= fn) return static_cast<double>(n);
  // True once x has not yet passed fd[k + 1], so the first k found brackets x.
  auto meets = [&](size_t k) { return ascending ? x <= fd[k + 1] : x >= fd[k + 1]; };
  auto position = [&](size_t k) {
    const double span = fd[k + 1] - fd[k];
    // Two equal neighbouring frequencies that bracket x throw DivisionByZero.
    if (span == 0) throw Error::Runtime(RtErr::DivisionByZero, kSource);
    // fd = {10, 20, 40} and x = 30 give k = 1 and position 1 + 10/20 = 1.5.
    return static_cast<double>(k) + (x - fd[k]) / span;
  };
  const size_t j0 = j;
  // The search resumes at the previous target's interval, so targets in rising order cost one pass
  // over fd in total.
  for (size_t k = j0; k < n; ++k) {
    if (meets(k)) {
      j = k;
      return position(k);
    }
  }
  for (size_t k = 0; k < j0; ++k) {
    if (meets(k)) {
      j = k;
      return position(k);
    }
  }
  // Nothing found (a NaN target): the search starts again from j0 next time.
  return 0.0;
}

}  // namespace

bool clsIQData::BuildInterpolationIndex(double& StartIndex, double& StopIndex, int32_t& IndexSteps,
                                        std::optional<DoubleArray>& IndexListV, double FStart, double FStop,
                                        double FSteps, const DoubleArray& FData,
                                        const std::optional<DoubleArray>& ValueList) const {
  // With fewer than two frequencies there is no interval, and the caller gets no result.
  if (FData.size() < 2) return false;
  const size_t n = FData.size() - 1;
  if (ValueList) {
    // With a list, FSteps only passes through as IndexSteps; the positions come from the list.
    const int32_t steps = CLng(FSteps);
    DoubleArray positions;
    positions.reserve(ValueList->size());
    size_t j = 0;
    for (double x : *ValueList) positions.push_back(SearchPosition(x, FData, j));
    IndexListV = std::move(positions);
    IndexSteps = steps;
    return true;
  }
  // This is the frequency step of the requested even grid; FSteps 0 gives step 0.
  const double step = FSteps > 0 ? (FStop - FStart) / FSteps : 0.0;
  // For an unevenly spaced source, each of the FSteps + 1 requested frequencies is searched.
  if (NonEvenSpacing) {
    const int32_t m = CLng(FSteps);
    if (m < 0) OutOfRange();
    DoubleArray positions;
    positions.reserve(static_cast<size_t>(m) + 1);
    size_t j = 0;
    double x = FStart;
    for (int32_t k = 0; k <= m; ++k) {
      positions.push_back(SearchPosition(x, FData, j));
      x += step;
    }
    IndexListV = std::move(positions);
    IndexSteps = m;
    return true;
  }
  // For an evenly spaced source, positions are linear: 11 frequencies from 100 to 200 give df 10,
  // and FStart 125 gives StartIndex 2.5.
  const double df = (FData[n] - FData[0]) / static_cast<double>(n);
  if (df == 0) throw Error::Runtime(RtErr::DivisionByZero, kSource);
  const int32_t steps = CLng(FSteps);
  StartIndex = (FStart - FData[0]) / df;
  // When FSteps > 0, step·FSteps equals FStop - FStart; with FSteps 0, StopIndex equals
  // StartIndex.
  StopIndex = step * FSteps / df + StartIndex;
  IndexSteps = steps;
  return true;
}

clsIQData::Ptr clsIQData::GetInterpolationByIndex(double StartIndex, double StopIndex, int32_t& ISteps,
                                                  const std::optional<DoubleArray>& IndexList) const {
  DoubleArray even;
  const DoubleArray* list = IndexList ? &*IndexList : &even;
  if (IndexList) {
    // With a list, the list's length sets ISteps, overriding the caller's value through the
    // reference.
    ISteps = static_cast<int32_t>(IndexList->size()) - 1;
  } else {
    if (ISteps < 0) OutOfRange();
    even.resize(static_cast<size_t>(ISteps) + 1);
    if (ISteps == 0) {
      // Zero steps give one position at the midpoint of the two indexes.
      even[0] = (StartIndex + StopIndex) / 2;
    } else {
      // 2 to 4 in 4 steps gives 2, 2.5, 3, 3.5, 4.
      const double s = (StopIndex - StartIndex) / ISteps;
      double x = StartIndex;
      for (double& p : even) {
        p = x;
        x += s;
      }
    }
  }
  const DoubleArray& positions = *list;
  DoubleArray ri(positions.size()), rq(positions.size());
  if (!positions.empty()) {
    const size_t size = m_i.size();
    // Positions without points are an error; no positions at all give an empty result even with no
    // points.
    if (size == 0) OutOfRange();
    RequirePoints(size);
    const double last = static_cast<double>(size - 1);
    for (size_t k = 0; k < positions.size(); ++k) {
      const double x = positions[k];
      // A NaN position raises Overflow.
      if (std::isnan(x)) throw Error::Runtime(RtErr::Overflow, kSource);
      const double t0 = std::trunc(x);
      if (t0 < 0) {  // x <= -1
        ri[k] = m_i[0];
        rq[k] = m_q[0];
        continue;
      }
      if (t0 + 1 > last) {  // x >= Size - 1
        ri[k] = m_i[size - 1];
        rq[k] = m_q[size - 1];
        continue;
      }
      // -1 < x < 0 truncates to 0 and extrapolates from points 0 and 1.
      const size_t i0 = static_cast<size_t>(t0), i1 = i0 + 1;
      // frac lies in [0, 1), except in the extrapolation case, where it is negative.
      const double frac = x - t0;
      if (!InterpolateAmpPhase) {
        // Each part is interpolated linearly on its own.
        ri[k] = (m_i[i1] - m_i[i0]) * frac + m_i[i0];
        rq[k] = (m_q[i1] - m_q[i0]) * frac + m_q[i0];
      } else {
        const clsIQ a(m_i[i0], m_q[i0]), b(m_i[i1], m_q[i1]);
        // Magnitude and phase are interpolated separately, so a rotation keeps its magnitude
        // instead of cutting across the chord.
        const double ma = a.Amp(), pa = a.Phi();
        double dphi = b.Phi() - pa;
        // Along the shorter arc: 170° to -170° passes through 180°, not through 0°.
        if (dphi > kPi) dphi -= kTwoPi;
        else if (dphi < -kPi) dphi += kTwoPi;
        const double mag = frac * (b.Amp() - ma) + ma;
        // 1 at 170° and 1 at -170° with frac 0.5: dphi -340° becomes +20°, giving magnitude 1 at
        // 180°.
        const double phase = frac * dphi + pa;
        ri[k] = mag * std::cos(phase);
        rq[k] = mag * std::sin(phase);
      }
    }
  }
  auto r = PointsOnly(std::move(ri), std::move(rq));
  // GetInterpolation replaces this name with its own suffix.
  r->m_name = m_name + "-Interpolated";
  return r;
}

clsIQData::Ptr clsIQData::GetInterpolation(double FStart, double FStop, double FSteps,
                                           const std::optional<DoubleArray>& ValueList) const {
  // Without frequencies there is nothing to map onto, so the result is null.
  if (m_f.empty()) return nullptr;
  double startIndex = 0, stopIndex = 0;
  int32_t indexSteps = 0;
  std::optional<DoubleArray> indexList;
  if (!BuildInterpolationIndex(startIndex, stopIndex, indexSteps, indexList, FStart, FStop, FSteps, m_f, ValueList))
    return nullptr;
  // steps goes by reference; with a list it comes back as the list's length minus one.
  int32_t steps = CLng(FSteps);
  Ptr r = GetInterpolationByIndex(startIndex, stopIndex, steps, indexList);
  // The result's frequencies are either the list itself or an even ramp from FStart to FStop over
  // its point count.
  if (ValueList)
    r->m_f = *ValueList;
  else
    r->CreateFData(FStart, FStop);
  r->m_name = m_name + "-IP";
  // The interpolation mode carries over to the result.
  r->InterpolateAmpPhase = InterpolateAmpPhase;
  return r;
}

bool clsIQData::EvenlySpaced(const DoubleArray& F) {
  // Two or fewer frequencies always count as even.
  if (F.size() < 3) return true;
  const size_t n = F.size() - 1;
  const double df = (F[n] - F[0]) / static_cast<double>(n);
  // The tolerance is relative to the step: df 1000 allows 0.001. The negated <= also rejects NaN
  // differences.
  const double tolerance = 1e-6 * std::fabs(df);
  for (size_t k = 1; k < n; ++k)
    if (!(std::fabs(F[k] - (F[0] + static_cast<double>(k) * df)) <= tolerance)) return false;
  return true;
}

clsIQData::Ptr clsIQData::GetInterpolationByFrequencyList(const DoubleArray& Frequencies) const {
  // The start, stop and step arguments are unused once a list is given.
  return GetInterpolation(0, 0, 0, Frequencies);
}

std::optional<clsIQ> clsIQData::GetInterpolationValue(double F) const {
  // Points beyond the last frequency have no abscissa; the last frequency belongs to point FSize - 1.
  if (m_f.empty() || m_i.size() < m_f.size()) return std::nullopt;
  // At or below the first frequency this returns the first point without interpolating.
  if (F <= m_f.front()) return Value(0);
  if (F < m_f.back()) {
    // A zero-step request at F yields a single interpolated point.
    Ptr r = GetInterpolation(F, F, 0);
    if (r) return r->Value(0);
  }
  // At or above the last frequency, or when interpolation yields nothing, this returns the point
  // at the last frequency.
  return Value(FSize() - 1);
}

// ---------------------------------------------------------------- conversions

void clsIQData::GetAmpValues(DoubleArray& vals) const {
  const size_t n = m_i.size();
  RequirePoints(n);
  vals.resize(n);
  for (size_t k = 0; k < n; ++k) vals[k] = std::sqrt(m_i[k] * m_i[k] + m_q[k] * m_q[k]);
}

void clsIQData::GetAmpValuesDb(DoubleArray& vals) const {
  const size_t n = m_i.size();
  RequirePoints(n);
  vals.resize(n);
  for (size_t k = 0; k < n; ++k) vals[k] = PowerDb(m_i[k], m_q[k]);
}

void clsIQData::GetAmpPhaseValuesDbDegrees(DoubleArray& amp, DoubleArray& phase) const {
  const size_t n = m_i.size();
  RequirePoints(n);
  amp.resize(n);
  phase.resize(n);
  for (size_t k = 0; k < n; ++k) {
    amp[k] = PowerDb(m_i[k], m_q[k]);
    phase[k] = Degrees(IQPhase(m_i[k], m_q[k]));
  }
}

void clsIQData::GetAmpPhaseValues(DoubleArray& amp, DoubleArray& phase) const {
  const size_t n = m_i.size();
  RequirePoints(n);
  amp.resize(n);
  phase.resize(n);
  for (size_t k = 0; k < n; ++k) {
    amp[k] = std::sqrt(m_i[k] * m_i[k] + m_q[k] * m_q[k]);
    phase[k] = IQPhase(m_i[k], m_q[k]);
  }
}

void clsIQData::SetAmpPhaseValues(const DoubleArray& amp, const DoubleArray& phase) {
  const size_t n = m_i.size();
  // Lengths come from m_i; longer amplitude and phase arrays are allowed, shorter ones throw.
  // Phase is in radians.
  if (m_q.size() < n || amp.size() < n || phase.size() < n) OutOfRange();
  for (size_t k = 0; k < n; ++k) {
    m_i[k] = amp[k] * std::cos(phase[k]);
    m_q[k] = amp[k] * std::sin(phase[k]);
  }
}

void clsIQData::GetPhaseValuesDegrees(DoubleArray& phase) const {
  const size_t n = m_i.size();
  RequirePoints(n);
  phase.resize(n);
  for (size_t k = 0; k < n; ++k) phase[k] = Degrees(IQPhase(m_i[k], m_q[k]));
}

double clsIQData::AmpValue(int32_t index) const { return Value(index).Amp(); }

// Writes a real value, so the old phase is lost.
void clsIQData::SetAmpValue(int32_t index, double v) { SetValue(index, clsIQ(v, 0)); }

double clsIQData::AmpValueDB(int32_t index) const {
  const clsIQ p = Value(index);
  return PowerDb(p.IVal, p.QVal);
}

// -6 dB becomes about 0.501 + 0j.
void clsIQData::SetAmpValueDB(int32_t index, double dB) { SetValue(index, clsIQ(std::pow(10.0, dB / 20.0), 0)); }

double clsIQData::Rms() const {
  const size_t n = m_i.size();
  if (n == 0) return 0;
  RequirePoints(n);
  double s = 0;
  // The RMS of magnitudes: 3 + 4j and 0 give sqrt(25/2) ≈ 3.54.
  for (size_t k = 0; k < n; ++k) s += m_i[k] * m_i[k] + m_q[k] * m_q[k];
  return std::sqrt(s / static_cast<double>(n));
}

void clsIQData::Deembed(double amp, double time, const DoubleArray& F) {
  const size_t n = m_i.size();
  RequirePoints(n);
  if (F.size() < n) OutOfRange();
  DoubleArray ri(n), rq(n);
  for (size_t k = 0; k < n; ++k) {
    // The phase turns by 2π·f·time per point; time 1e-9 at 5e8 Hz gives π.
    const double phi = F[k] * kTwoPi * time;
    // Each point is scaled by amp and rotated by phi.
    const clsIQ p = clsIQ(m_i[k], m_q[k]).Multiply(clsIQ(amp * std::cos(phi), amp * std::sin(phi)));
    ri[k] = p.IVal;
    rq[k] = p.QVal;
  }
  m_i = std::move(ri);
  m_q = std::move(rq);
  // The name, frequencies and both flags are reset, and only the transformed points remain.
  m_name.clear();
  m_f.clear();
  NonEvenSpacing = false;
  InterpolateAmpPhase = false;
}

void clsIQData::GetZ(std::vector<clsIQ>& Z, std::optional<clsIQ> Zo) const {
  Z.clear();
  const size_t n = m_i.size();
  // With no reference impedance or no points, Z stays empty.
  if (!Zo || n == 0) return;
  RequirePoints(n);
  Z.reserve(n);
  const clsIQ one(1, 0);
  for (size_t k = 0; k < n; ++k) {
    const clsIQ g(m_i[k], m_q[k]);
    const clsIQ a = g.Subtract(one), b = g.Add(one);
    // -(G+1)·Zo/(G-1) = Zo(1+G)/(1-G). G = 0 gives Zo; G = 1 gives a zero divisor, which
    // clsIQ::Divide turns into 0.
    const clsIQ d = b.Multiply(*Zo).Divide(a);
    Z.push_back(clsIQ().Subtract(d));
  }
}

void clsIQData::SetZ(const std::vector<clsIQ>& Z, std::optional<clsIQ> Zo) {
  // Z's length sets the point count first; without Zo the points stay zero.
  SetSize(static_cast<int32_t>(Z.size()));
  if (Z.empty() || !Zo) return;
  for (size_t k = 0; k < Z.size(); ++k) {
    // Z = Zo gives 0; Z = 0 gives -1.
    const clsIQ p = Z[k].Subtract(*Zo).Divide(Z[k].Add(*Zo));
    m_i[k] = p.IVal;
    m_q[k] = p.QVal;
  }
}

void clsIQData::ChangeReference(const clsIQ& from, const clsIQ& to) {
  // G' = ((R - Zo) + (R + Zo)G) / ((R + Zo) + (R - Zo)G), R = from, Zo = to: the same as
  // (Z - Zo)/(Z + Zo) with Z = R(1 + G)/(1 - G), but defined at G = 1.
  RequirePoints(m_i.size());
  const clsIQ difference = from.Subtract(to), sum = from.Add(to);
  for (size_t k = 0; k < m_i.size(); ++k) {
    const clsIQ g(m_i[k], m_q[k]);
    // With from equal to to, the difference is 0, so G' = sum·G/sum = G.
    const clsIQ p = difference.Add(sum.Multiply(g)).Divide(sum.Add(difference.Multiply(g)));
    m_i[k] = p.IVal;
    m_q[k] = p.QVal;
  }
}

void clsIQData::GetSWR(DoubleArray& swr) const {
  const size_t n = m_i.size();
  // With no points, swr is left untouched.
  if (n == 0) return;
  RequirePoints(n);
  swr.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const double a = std::sqrt(m_i[k] * m_i[k] + m_q[k] * m_q[k]);
    // |G| = 0.5 gives 1.5/0.5 = 3; a magnitude of 1 or more is capped at 200.
    swr[k] = a >= 1 ? 200.0 : (1 + a) / (1 - a);
  }
}

void clsIQData::GetFL(DoubleArray& fl) const {
  const size_t n = m_i.size();
  if (n == 0) return;
  RequirePoints(n);
  fl.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const double a = std::sqrt(m_i[k] * m_i[k] + m_q[k] * m_q[k]);
    // |G| = 0.5 gives -10·log10(0.75) ≈ 1.25 dB. With nothing absorbed, the previous point's value
    // repeats, or 400 for the first point.
    const double d = 1 - a * a;
    if (d > 0)
      fl[k] = -10.0 * std::log(d) / std::log(10.0);
    else
      fl[k] = k > 0 ? fl[k - 1] : 400.0;
  }
}

// ---------------------------------------------------------------- averaging, smoothing, spikes

void clsIQData::AverageData(const clsIQData* data, double average) {
  if (!data) return;
  // An average of 1 or less replaces the points with the new data.
  if (average <= 1) {
    if (data == this) return;
    m_i = data->m_i;
    m_q = data->m_q;
    return;
  }
  const size_t n = m_i.size();
  // Arrays of different lengths leave the points unchanged.
  if (data->m_i.size() != n) return;
  RequirePoints(n);
  data->RequirePoints(n);
  for (size_t k = 0; k < n; ++k) {
    // A running average: with average 4, each point becomes 3/4 old plus 1/4 new.
    m_i[k] = (average - 1) * m_i[k] / average + data->m_i[k] / average;
    m_q[k] = (average - 1) * m_q[k] / average + data->m_q[k] / average;
  }
}

clsIQData::Ptr clsIQData::Smooth(double factor) const {
  const size_t n = m_i.size();
  RequirePoints(n);
  if (n == 0) return PointsOnly({}, {});
  // Factor 0 returns a plain copy of the points.
  if (factor == 0) return PointsOnly(DoubleArray(m_i.begin(), m_i.end()), DoubleArray(m_q.begin(), m_q.begin() + n));
  if (!(factor >= 0)) OutOfRange();
  // Half-width h = floor(factor/2): factor 5 gives h = 2, a window of 5 points.
  const double hd = std::floor(factor / 2);
  if (hd > static_cast<double>(std::numeric_limits<int32_t>::max() / 2)) throw Error::Runtime(RtErr::Overflow, kSource);
  const size_t h = static_cast<size_t>(hd);
  // Weights fall by r per step from the centre: factor 5 gives r = 0.8 and weights 1, 0.8, 0.64.
  const double r = 1 - 1 / factor;
  // Weights by distance from the centre; only distances below n ever meet a point.
  const size_t reach = std::min(h, n - 1);
  DoubleArray w(reach + 1);
  double wk = 1;
  for (size_t k = 0; k <= reach; ++k) {
    w[k] = wk;
    wk *= r;
  }
  // The weight sum counts every window position, also those outside the array: the weights
  // met by points, then the geometric tail of the distances no point reaches.
  double side = 0;
  for (size_t k = 1; k <= reach; ++k) side += w[k];
  if (h > reach) {
    const double first = wk;  // r^(reach + 1)
    side += first * (1 - std::pow(r, static_cast<double>(h - reach))) / (1 - r);
  }
  // s is the same for every point, so near the ends, where the window holds fewer terms, results
  // come out smaller.
  const double s = 1 + 2 * side;
  DoubleArray ri(n), rq(n);
  for (size_t i = 0; i < n; ++i) {
    const size_t lo = i >= h ? i - h : 0;
    const size_t hi = std::min(n - 1, i + h);
    double a = 0, b = 0;
    for (size_t k = lo; k <= hi; ++k) {
      const double wt = w[k >= i ? k - i : i - k];
      a += wt * m_i[k] * m_i[k];
      b += wt * m_q[k] * m_q[k];
    }
    // Each part is a weighted root of squares, so the centre's sign is given back afterwards.
    const double ai = std::sqrt(a / s), bq = std::sqrt(b / s);
    ri[i] = m_i[i] < 0 ? -ai : ai;
    rq[i] = m_q[i] < 0 ? -bq : bq;
  }
  return PointsOnly(std::move(ri), std::move(rq));
}

void clsIQData::RemoveSpikes(double factor) {
  const size_t n = m_i.size();
  // Traces under 100 points, or factor 0, are left as they are.
  if (factor == 0 || n < 100) return;
  RequirePoints(n);
  // The ratio threshold shrinks as the point count grows: factor 1 at 401 points gives 1.0, raised
  // to the 1.2 floor.
  double t = factor * 400.0 / static_cast<double>(n - 1);
  if (t < 1.2) t = 1.2;
  DoubleArray p(n);
  for (size_t k = 0; k < n; ++k) p[k] = m_i[k] * m_i[k] + m_q[k] * m_q[k];
  for (size_t i = 1; i + 1 < n; ++i) {
    // A point counts as a spike if its power or its left neighbour's is zero, or if their ratio
    // exceeds t either way. Its power is refreshed, so the next comparison uses the repaired
    // value; the first and last points are never replaced.
    const bool spike = p[i] == 0 || p[i - 1] == 0 || p[i] / p[i - 1] > t || p[i - 1] / p[i] > t;
    if (!spike) continue;
    m_i[i] = (m_i[i - 1] + m_i[i + 1]) / 2;
    m_q[i] = (m_q[i - 1] + m_q[i + 1]) / 2;
    p[i] = m_i[i] * m_i[i] + m_q[i] * m_q[i];
  }
}

// ---------------------------------------------------------------- arithmetic

template <class Op>
clsIQData::Ptr clsIQData::Unary(Op op) const {
  // The result has one point per in-phase value.
  const size_t n = m_i.size();
  RequirePoints(n);
  DoubleArray ri(n), rq(n);
  for (size_t k = 0; k < n; ++k) op(m_i[k], m_q[k], ri[k], rq[k]);
  return PointsOnly(std::move(ri), std::move(rq));
}

template <class Op>
clsIQData::Ptr clsIQData::Binary(const clsIQData& val, Op op) const {
  // The length comes from val; this object must hold at least as many points, and any extra ones
  // are ignored.
  const size_t n = val.m_i.size();
  val.RequirePoints(n);
  RequirePoints(n);
  DoubleArray ri(n), rq(n);
  const double *ti = m_i.data(), *tq = m_q.data(), *vi = val.m_i.data(), *vq = val.m_q.data();
  double *oi = ri.data(), *oq = rq.data();
  for (size_t k = 0; k < n; ++k) op(ti[k], tq[k], vi[k], vq[k], oi[k], oq[k]);
  return PointsOnly(std::move(ri), std::move(rq));
}

namespace {
clsIQData::Ptr Constant(size_t n, double i, double q) {
  return PointsOnly(std::vector<double>(n, i), std::vector<double>(n, q));
}
}  // namespace

// The constants have as many points as this object.
clsIQData::Ptr clsIQData::Zero() const { return Constant(m_i.size(), 0, 0); }
clsIQData::Ptr clsIQData::One() const { return Constant(m_i.size(), 1, 0); }
clsIQData::Ptr clsIQData::OneQ() const { return Constant(m_i.size(), 0, 1); }
clsIQData::Ptr clsIQData::Two() const { return Constant(m_i.size(), 2, 0); }

clsIQData::Ptr clsIQData::Amp() const {
  return Unary([](double a, double b, double& ri, double& rq) {
    ri = std::sqrt(a * a + b * b);
    rq = 0;
  });
}

clsIQData::Ptr clsIQData::Neg() const {
  return Unary([](double a, double b, double& ri, double& rq) {
    ri = -a;
    rq = -b;
  });
}

clsIQData::Ptr clsIQData::Conjugate() const {
  return Unary([](double a, double b, double& ri, double& rq) {
    ri = a;
    rq = -b;
  });
}

clsIQData::Ptr clsIQData::SqRoot() const {
  return Unary([](double a, double b, double& ri, double& rq) {
    if (b == 0) {
      // The principal root of a negative real number lies on the positive imaginary axis.
      if (a < 0) {
        ri = 0;
        rq = std::sqrt(-a);
      } else {
        ri = std::sqrt(a);
        rq = 0;
      }
      return;
    }
    // For 3 + 4j, r is 5, ri is sqrt(8)/sqrt(2) = 2 and rq is sqrt(2)/sqrt(2) = 1, giving 2 + j.
    // The sign of b sets the sign of rq.
    const double r = std::sqrt(a * a + b * b);
    const double s = b < 0 ? -1.0 : 1.0;
    ri = std::sqrt(r + a) / std::sqrt(2.0);
    rq = std::sqrt(r - a) / (s * std::sqrt(2.0));
  });
}

clsIQData::Ptr clsIQData::Add(const clsIQData& val) const {
  return Binary(val, [](double a, double b, double c, double d, double& ri, double& rq) {
    ri = a + c;
    rq = b + d;
  });
}

clsIQData::Ptr clsIQData::VectorAdd(const clsIQData& val) const {
  return Binary(val, [](double a, double b, double c, double d, double& ri, double& rq) {
    const clsIQ t(a, b), v(c, d);
    const double mt = t.Amp(), mv = v.Amp();
    clsIQ r;
    // The magnitude is the root of the summed squared magnitudes and the phase is val's minus this
    // one's: 1 at 0° and 1 at 90° give √2 at 90°.
    r.AssignPolar(std::sqrt(mv * mv + mt * mt), v.Phi() - t.Phi());
    ri = r.IVal;
    rq = r.QVal;
  });
}

clsIQData::Ptr clsIQData::OrthoAdd(const clsIQData& val) const {
  return Binary(val, [](double a, double b, double c, double d, double& ri, double& rq) {
    ri = std::sqrt(a * a + b * b);
    rq = std::sqrt(c * c + d * d);
  });
}

clsIQData::Ptr clsIQData::Subtract(const clsIQData& val) const {
  return Binary(val, [](double a, double b, double c, double d, double& ri, double& rq) {
    ri = a - c;
    rq = b - d;
  });
}

clsIQData::Ptr clsIQData::Multiply(const clsIQData& val) const {
  return Binary(val, [](double a, double b, double c, double d, double& ri, double& rq) {
    ri = a * c - b * d;
    rq = c * b + d * a;
  });
}

clsIQData::Ptr clsIQData::Divide(const clsIQData& val) const {
  return Binary(val, [](double a, double b, double c, double d, double& ri, double& rq) {
    const double m = c * c + d * d;
    // A zero divisor gives 0 + 0j, as in clsIQ::Divide.
    if (m <= 0) {
      ri = 0;
      rq = 0;
      return;
    }
    ri = (a * c + b * d) / m;
    rq = (c * b - d * a) / m;
  });
}

clsIQData::Ptr clsIQData::Max(const clsIQData& val) const {
  return Binary(val, [](double a, double b, double c, double d, double& ri, double& rq) {
    // On equal magnitudes, both Max and Min keep this object's point.
    const bool mine = a * a + b * b >= c * c + d * d;
    ri = mine ? a : c;
    rq = mine ? b : d;
  });
}

clsIQData::Ptr clsIQData::Min(const clsIQData& val) const {
  return Binary(val, [](double a, double b, double c, double d, double& ri, double& rq) {
    const bool mine = a * a + b * b <= c * c + d * d;
    ri = mine ? a : c;
    rq = mine ? b : d;
  });
}

void clsIQData::InitOneData(int32_t nrPoints) {
  SetSize(nrPoints);
  m_i.assign(m_i.size(), 1.0);
}

void clsIQData::InitNullData(double fMin, double fMax, double iVal, double qVal, int32_t nrPoints) {
  SetSize(nrPoints);
  // The frequencies are ramped, then rounded to whole numbers; every point becomes iVal + j·qVal.
  CreateFData(fMin, fMax);
  RoundFData(0);
  SetValuesAll(clsIQ(iVal, qVal));
}

// ---------------------------------------------------------------- the file block

void clsIQData::SaveToFile(clsFile& file, std::string_view name, int32_t /*options*/) {
  RequirePoints(m_i.size());
  // The block name given here also becomes the object's name.
  m_name = name;
  modVNAFuncs::WriteBlockStart(file, kTag, m_name);
  // The flag line is written only when the flag is set; the reader only sets it true when the line
  // appears.
  if (NonEvenSpacing) modVNAFuncs::WriteBool(file, "NonEvenSpacing", true);
  // Lines are gathered and handed over in large chunks.
  std::string chunk;
  auto flush = [&](bool force) {
    // Chunks grow past the threshold before being appended; force hands over the rest after each
    // list.
    if (force || chunk.size() > 60000) {
      file.AppendChunk(chunk);
      chunk.clear();
    }
  };
  if (!m_f.empty()) {
    // The count line comes before the values, and the reader uses it to know how many lines to
    // take.
    modVNAFuncs::WriteInt(file, "Frequency", static_cast<int64_t>(m_f.size()));
    for (double f : m_f) {
      chunk += DblToStr(f);
      chunk += "\r\n";
      flush(false);
    }
    flush(true);
  }
  if (!m_i.empty()) {
    modVNAFuncs::WriteInt(file, "Data", static_cast<int64_t>(m_i.size()));
    for (size_t k = 0; k < m_i.size(); ++k) {
      chunk += DblToStr(m_i[k]);
      chunk += ' ';
      chunk += DblToStr(m_q[k]);
      chunk += "\r\n";
      flush(false);
    }
    flush(true);
  }
  modVNAFuncs::WriteBlockEnd(file, kTag);
}

namespace {

// The next line of a list into line, whose storage is kept from line to line.
void NextListLine(clsFile& file, std::string& line) {
  // An empty line inside a list counts as the end of the file.
  if (file.EndOfFile()) throw modVNAFuncs::UnexpectedEndOfFile(kSource);
  file.ReadLineInto(line);
  if (line.empty()) throw modVNAFuncs::UnexpectedEndOfFile(kSource);
}

// Room for a list of count values, as far as the rest of the file can hold them (each takes at
// least minBytes), so that a count in a file never sizes anything by itself.
size_t ListRoom(clsFile& file, int64_t count, int64_t minBytes) {
  const int64_t bytes = std::max<int64_t>(file.FileSize(), 0);
  // A count of 1e6 in a 1000-byte file with minBytes 4 reserves only 251.
  return static_cast<size_t>(std::min(count, bytes / minBytes + 1));
}

// The word after the first single blank, up to the next blank.
std::string_view SecondWord(std::string_view line) {
  const size_t b = line.find(' ');
  // A line without a blank throws OutOfRange.
  if (b == std::string_view::npos) OutOfRange();
  std::string_view rest = line.substr(b + 1);
  return rest.substr(0, rest.find(' '));
}

// The count of a list line; values are read only as far as the file holds them, so the count
// never sizes anything by itself.
int64_t ListCount(std::string_view line) {
  // "Data 12" gives 12; a negative count throws.
  const int32_t n = CLng(StrToDbl(SecondWord(line)));
  return static_cast<int64_t>(NonNegativeCount(n));
}

}  // namespace

void clsIQData::ReadFromFile(clsFile& file, std::string_view name) {
  // Reads into a fresh object that is moved in only at the end, so a failed read leaves this
  // object unchanged.
  clsIQData fresh;
  fresh.m_name = name;
  // Starts from this object's frequencies and interpolation mode, so a block without a Frequency
  // list keeps the current ones.
  fresh.m_f = m_f;
  fresh.InterpolateAmpPhase = InterpolateAmpPhase;
  for (;;) {
    if (file.EndOfFile()) throw modVNAFuncs::UnexpectedEndOfFile(kSource);
    const std::string line = file.ReadLine();
    // Lines holding the opening tag followed by a blank are skipped.
    if (line.find("__IQData_ ") != std::string::npos) continue;
    if (line.find("NonEvenSpacing ") != std::string::npos) {
      fresh.NonEvenSpacing = true;
    } else if (line.find("Data ") != std::string::npos) {
      const int64_t n = ListCount(line);
      // A zero count reads no lines and keeps any earlier list.
      if (n == 0) continue;
      DoubleArray i, q;
      const size_t room = ListRoom(file, n, 4);  // "0 0" and a line end
      i.reserve(room);
      q.reserve(room);
      std::string v;
      for (int64_t k = 0; k < n; ++k) {
        NextListLine(file, v);
        const std::string_view sv(v);
        i.push_back(StrToDbl(sv.substr(0, sv.find(' '))));
        q.push_back(StrToDbl(SecondWord(sv)));
      }
      fresh.m_i = std::move(i);
      fresh.m_q = std::move(q);
    } else if (line.find("Frequency ") != std::string::npos) {
      const int64_t n = ListCount(line);
      if (n == 0) continue;
      DoubleArray f;
      f.reserve(ListRoom(file, n, 2));  // "0" and a line end
      std::string v;
      for (int64_t k = 0; k < n; ++k) {
        NextListLine(file, v);
        f.push_back(StrToDbl(v));
      }
      fresh.m_f = std::move(f);
    } else if (line.find("!__IQData_") != std::string::npos) {
      break;
    } else {
      // Any other line goes to SkipFileBlock.
      modVNAFuncs::SkipFileBlock(file, line);
    }
  }
  *this = std::move(fresh);
}

// FFT2Time is in clsIQDataTime.cpp.
