#pragma once

// What an instrument with known error terms reads, computed with std::complex in the usual
// three-term form (directivity e00, source match e11, tracking e10e01), independently of the
// calibration code; and the plumbing from complex vectors to traces.
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/clsIQData.h"
#include "data/clsVNAData.h"

namespace synthetic {

using cplx = std::complex<double>;
using Vec = std::vector<cplx>;

constexpr double kTwoPi = 6.283185307179586;

inline std::vector<double> Grid(int32_t points, double f0 = 1e6, double f1 = 6e9) {
  std::vector<double> f(static_cast<size_t>(points));
  for (int32_t k = 0; k < points; ++k) f[static_cast<size_t>(k)] = f0 + (f1 - f0) * k / (points - 1);
  return f;
}

inline cplx Delay(double f, double seconds) { return std::polar(1.0, -kTwoPi * f * seconds); }

// An imperfect reflectometer whose terms wander with frequency.
struct ErrorTerms {
  Vec e00, e11, e10e01;
  explicit ErrorTerms(const std::vector<double>& f) {
    const double n = static_cast<double>(f.size());
    for (size_t k = 0; k < f.size(); ++k) {
      const double x = static_cast<double>(k) / n;
      e00.push_back(0.1 * (1 - 0.2 * x) * Delay(f[k], 0.3e-9) + cplx(0.01, -0.02));
      e11.push_back(0.15 * Delay(f[k], -0.1e-9) + cplx(-0.03, 0.01));
      e10e01.push_back(0.8 * (1 - 0.3 * x) * Delay(f[k], 1.2e-9));
    }
  }
  // M = e00 + e10e01·A / (1 - e11·A)
  Vec Measure(const Vec& actual) const {
    Vec m(actual.size());
    for (size_t k = 0; k < actual.size(); ++k) m[k] = e00[k] + e10e01[k] * actual[k] / (1.0 - e11[k] * actual[k]);
    return m;
  }
};

inline Vec Constant(size_t n, cplx v) { return Vec(n, v); }

// A resonant device: 30 ohm with 5 nH in series and 2 pF across, against 50 ohm.
inline Vec Device(const std::vector<double>& f) {
  Vec g;
  for (double fk : f) {
    const double w = kTwoPi * fk;
    const cplx zc(0, -1 / (w * 2e-12));
    const cplx z = cplx(30, w * 5e-9) * zc / (cplx(30, w * 5e-9) + zc);
    g.push_back((z - 50.0) / (z + 50.0));
  }
  return g;
}

inline clsIQData::Ptr ToIQ(const Vec& v) {
  auto d = std::make_shared<clsIQData>();
  std::vector<double> i, q;
  for (const cplx& c : v) {
    i.push_back(c.real());
    q.push_back(c.imag());
  }
  d->SetIValues(std::move(i));
  d->SetQValues(std::move(q));
  return d;
}

inline Vec FromIQ(const clsIQData& d) {
  Vec v;
  const std::vector<double> i = d.IValues(), q = d.QValues();
  for (size_t k = 0; k < i.size(); ++k) v.emplace_back(i[k], q[k]);
  return v;
}

// A raw trace as it arrives from a sweep.
inline clsVNAData::Ptr Trace(const std::vector<double>& f, const Vec& raw) {
  auto t = std::make_shared<clsVNAData>();
  t->SetFData(f);
  t->SetRIQData(ToIQ(raw));
  return t;
}

// The largest point distance |a - b|; infinity when the sizes differ.
inline double MaxError(const Vec& a, const Vec& b) {
  if (a.size() != b.size()) return INFINITY;
  double e = 0;
  for (size_t k = 0; k < a.size(); ++k) e = std::max(e, std::abs(a[k] - b[k]));
  return e;
}

}  // namespace synthetic
