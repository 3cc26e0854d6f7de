#pragma once

// An instrument with known two-port error terms (the twelve-term model, forward and reverse),
// computed with std::complex independently of the correction code, and the plumbing from the
// model's readings to the traces and data sets the code takes.
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calibration/MeasurementType.h"
#include "calibration/clsVNACalKit.h"
#include "data/clsIQData.h"
#include "data/clsVNAData.h"
#include "measurement/clsVNADataSet.h"

namespace model {

using cplx = std::complex<double>;
using Vec = std::vector<cplx>;
namespace MT = VNAMeasType;

constexpr double kTwoPi = 6.283185307179586;

inline std::vector<double> Grid(int32_t points, double f0 = 1e6, double f1 = 6e9) {
  std::vector<double> f(static_cast<size_t>(points));
  for (int32_t k = 0; k < points; ++k) f[static_cast<size_t>(k)] = f0 + (f1 - f0) * k / (points - 1);
  return f;
}

inline cplx Delay(double f, double seconds) { return std::polar(1.0, -kTwoPi * f * seconds); }

inline Vec Constant(size_t n, cplx v) { return Vec(n, v); }

// A mismatched, lossy, non-reciprocal two-port (S21 != S12), varying with frequency.
struct Device {
  Vec s11, s21, s12, s22;
  explicit Device(const std::vector<double>& f) {
    for (double fk : f) {
      s11.push_back(0.3 * Delay(fk, 0.2e-9) + cplx(0.05, -0.02));
      s21.push_back(0.7 * Delay(fk, 0.9e-9));
      s12.push_back(0.6 * Delay(fk, 0.9e-9) + cplx(0.01, 0.0));
      s22.push_back(-0.25 * Delay(fk, 0.15e-9) + cplx(0.02, 0.03));
    }
  }
};

// Twelve error terms: forward (generator at port 1) directivity, source match, reflection
// tracking, load match, transmission tracking and leakage, and the same in reverse.
struct Terms {
  Vec edf, esf, erf, elf, etf, exf;
  Vec edr, esr, err, elr, etr, exr;
  // matches: scale of the source and load matches (0 for a perfectly matched instrument);
  // leakage: scale of the isolation terms.
  Terms(const std::vector<double>& f, double matches, double leakage) {
    const double n = static_cast<double>(f.size());
    for (size_t k = 0; k < f.size(); ++k) {
      const double x = static_cast<double>(k) / n;
      const double fk = f[k];
      edf.push_back(0.1 * (1 - 0.2 * x) * Delay(fk, 0.3e-9) + cplx(0.01, -0.02));
      esf.push_back(matches * (0.15 * Delay(fk, -0.1e-9) + cplx(-0.03, 0.01)));
      erf.push_back(0.8 * (1 - 0.3 * x) * Delay(fk, 1.2e-9));
      elf.push_back(matches * (0.12 * Delay(fk, 0.25e-9) + cplx(0.02, 0.01)));
      etf.push_back(0.75 * (1 - 0.1 * x) * Delay(fk, 2.1e-9));
      exf.push_back(leakage * (0.02 * Delay(fk, 0.5e-9) + cplx(0.003, 0.001)));
      edr.push_back(0.08 * Delay(fk, 0.4e-9) + cplx(-0.02, 0.01));
      esr.push_back(matches * (0.1 * Delay(fk, 0.2e-9) + cplx(0.02, -0.04)));
      err.push_back(0.9 * (1 - 0.2 * x) * Delay(fk, 1.1e-9));
      elr.push_back(matches * (0.09 * Delay(fk, -0.3e-9) + cplx(-0.01, 0.03)));
      etr.push_back(0.7 * (1 - 0.15 * x) * Delay(fk, 2.3e-9));
      exr.push_back(leakage * (0.015 * Delay(fk, 0.7e-9) + cplx(-0.002, 0.002)));
    }
  }

  struct Readings {
    Vec m11, m21, m12, m22;
  };
  // What the instrument reads for a two-port a: port 1 reflection and transmission into port 2
  // with the generator at port 1, port 2 reflection and transmission into port 1 in reverse.
  Readings Measure(const Vec& a11, const Vec& a21, const Vec& a12, const Vec& a22) const {
    Readings r;
    for (size_t k = 0; k < a11.size(); ++k) {
      const cplx ds = a11[k] * a22[k] - a21[k] * a12[k];
      const cplx df = 1.0 - esf[k] * a11[k] - elf[k] * a22[k] + esf[k] * elf[k] * ds;
      const cplx dr = 1.0 - esr[k] * a22[k] - elr[k] * a11[k] + esr[k] * elr[k] * ds;
      r.m11.push_back(edf[k] + erf[k] * (a11[k] - elf[k] * ds) / df);
      r.m21.push_back(exf[k] + etf[k] * a21[k] / df);
      r.m12.push_back(exr[k] + etr[k] * a12[k] / dr);
      r.m22.push_back(edr[k] + err[k] * (a22[k] - elr[k] * ds) / dr);
    }
    return r;
  }
  Readings Measure(const Device& d) const { return Measure(d.s11, d.s21, d.s12, d.s22); }
  // A one-port standard of reflection g on both ports, nothing across.
  Readings MeasureReflect(const Vec& g) const {
    const Vec zero = Constant(g.size(), 0);
    return Measure(g, zero, zero, g);
  }
  // A matched through line of transmission t (1 for a flush through).
  Readings MeasureThrough(const Vec& t) const {
    const Vec zero = Constant(t.size(), 0);
    return Measure(zero, t, t, zero);
  }
};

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
inline double MaxError(const clsIQData::Ptr& a, const Vec& b) { return a ? MaxError(FromIQ(*a), b) : INFINITY; }

// The sets of a measure setup: reflection "Pp-Pp", transmission "Pm-Pg" (received at m while g
// drives), level "Pm-P0", with the kinds each collects.
inline clsVNACalSet::Ptr AddReflection(clsVNADataSet& ds, int16_t port) {
  const std::string key = "P" + std::to_string(port) + "-P" + std::to_string(port);
  clsVNACalSet::Ptr s = ds.AddCalSet(key);
  s->MeasurePort = port;
  s->GeneratorPort = port;
  s->MeasurementType = MT::Reflection | MT::OpenShortLoad;
  return s;
}
inline clsVNACalSet::Ptr AddTransmission(clsVNADataSet& ds, int16_t measure, int16_t generator, int32_t extra = 0) {
  const std::string key = "P" + std::to_string(measure) + "-P" + std::to_string(generator);
  clsVNACalSet::Ptr s = ds.AddCalSet(key);
  s->MeasurePort = measure;
  s->GeneratorPort = generator;
  s->MeasurementType = MT::Transmission | MT::Through | extra;
  return s;
}

inline clsVNACalKit::Ptr ThroughKit(const Vec& t) {
  auto kit = std::make_shared<clsVNACalKit>();
  auto e = std::make_shared<clsVNACalElement>();
  e->Name = "Through";
  e->Data = ToIQ(t);
  kit->AddElement(e, "Through");
  return kit;
}

// The reflection sets' standards: ideal open, short and load measured by the model.
inline void FeedReflectionStandards(clsVNADataSet& ds, const Terms& e, const std::vector<double>& f) {
  const size_t n = f.size();
  const Terms::Readings o = e.MeasureReflect(Constant(n, 1)), s = e.MeasureReflect(Constant(n, -1)),
                        l = e.MeasureReflect(Constant(n, 0));
  if (clsVNACalSet::Ptr p = ds.CalS11()) {
    p->SetCalOpen(Trace(f, o.m11));
    p->SetCalShort(Trace(f, s.m11));
    p->SetCalLoad(Trace(f, l.m11));
  }
  if (clsVNACalSet::Ptr p = ds.CalS22()) {
    p->SetCalOpen(Trace(f, o.m22));
    p->SetCalShort(Trace(f, s.m22));
    p->SetCalLoad(Trace(f, l.m22));
  }
}

// A full two-port set-up calibrated with ideal reflection standards and a kit through of
// known delay and loss, whose sink standards are the reflections seen across the through.
struct TwoPortBench {
  std::vector<double> f;
  Terms e;
  Device dev;
  Vec through;
  clsVNADataSet ds;
  clsVNACalSet::Ptr s11, s22, s21, s12;

  // throughDelay 0: a flush through.
  explicit TwoPortBench(int32_t points, double throughDelay = 45e-12)
      : f(Grid(points)), e(f, 1, 0), dev(f) {
    for (double fk : f) through.push_back(throughDelay == 0 ? cplx(1, 0) : 0.98 * Delay(fk, throughDelay));
    s11 = AddReflection(ds, 1);
    s22 = AddReflection(ds, 2);
    s21 = AddTransmission(ds, 2, 1, MT::SinkImpedance);
    s12 = AddTransmission(ds, 1, 2, MT::SinkImpedance);
    s21->SetCalKit(ThroughKit(through));
    s12->SetCalKit(ThroughKit(through));
    ds.SetupCalSets();
  }
  void Calibrate() {
    FeedReflectionStandards(ds, e, f);
    const Terms::Readings t = e.MeasureThrough(through);
    s21->SetCalThrough(Trace(f, t.m21));
    s12->SetCalThrough(Trace(f, t.m12));
    // Each transmission set's sink standard is measured at its own receiving port.
    s12->SetCalSinkImpedance(Trace(f, t.m11));
    s21->SetCalSinkImpedance(Trace(f, t.m22));
    ds.NormalizeCalibration();
  }
  void Measure() {
    const Terms::Readings m = e.Measure(dev);
    s11->SetReturnData(Trace(f, m.m11));
    s22->SetReturnData(Trace(f, m.m22));
    s21->SetThroughData(Trace(f, m.m21));
    s12->SetThroughData(Trace(f, m.m12));
  }
};

}  // namespace model
