#pragma once

// A measurement of two traces (two powers over one frequency grid) whose set-ups hold the
// calibration sets of a test case, and the data fixtures of the de-embedding tests.
#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "measurement/clsVNAMeasurement.h"

namespace bench {

using cplx = std::complex<double>;

inline SweepParameterPtr Par(const std::string& name, int32_t type, int32_t handle, int32_t start, int32_t stop,
                             int32_t steps) {
  auto p = std::make_shared<clsVNASweepParameter>();
  p->Name = name;
  p->ParameterType = type;
  p->Handle = handle;
  p->MinValue = -1000000000;
  p->MaxValue = 1000000000;
  p->SetStartValue(start);
  p->SetStopValue(stop);
  p->SetSteps(steps);
  return p;
}

// Two traces (-10 and 0 dBm), each over points frequencies from 1 MHz to 1 GHz.
inline clsVNAMeasurement::Ptr TwoTraces(int16_t testCase, int32_t points) {
  auto m = std::make_shared<clsVNAMeasurement>();
  m->MeasureSetup()->SetTestCase(testCase);
  auto s = std::make_shared<clsVNASweep>();
  s->Name = "Bench";
  s->AddChildParameter(Par("GEN_POWER", 0x102, 2, -10000, 0, 1));
  s->AddChildParameter(Par("VNA_FREQUENCY", 0x101, 1, 100000, 100000000, points - 1));
  m->AssignSweep(s);
  m->SetupTraceFrequencies();
  return m;
}

// The frequencies of a set-up's grid (Hz).
inline std::vector<double> Frequencies(const clsVNAMeasureSetup& s) {
  std::vector<double> f;
  for (int32_t k = 0; k <= s.FSteps; ++k) f.push_back(s.FStart + (s.FStop - s.FStart) * k / s.FSteps);
  return f;
}

inline clsIQData::Ptr ToIQ(const std::vector<cplx>& v) {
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

inline std::vector<cplx> FromIQ(const clsIQData& d) {
  std::vector<cplx> v;
  const std::vector<double> i = d.IValues(), q = d.QValues();
  for (size_t k = 0; k < i.size(); ++k) v.emplace_back(i[k], q[k]);
  return v;
}

// The largest distance of a point of d from want(k).
template <class F>
double MaxError(const clsIQData::Ptr& d, F want) {
  if (!d) return INFINITY;
  const std::vector<cplx> v = FromIQ(*d);
  double e = 0;
  for (size_t k = 0; k < v.size(); ++k) {
    // A NaN point counts as the largest error.
    const double d = std::abs(v[k] - want(k));
    if (!(d <= e)) e = std::isnan(d) ? INFINITY : d;
  }
  return v.empty() ? INFINITY : e;
}

}  // namespace bench
