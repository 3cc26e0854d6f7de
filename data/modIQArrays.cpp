#include "data/modIQArrays.h"

#include <cmath>

#include "data/clsIQ.h"

namespace {

double At(const std::vector<double>& v, size_t k) { return k < v.size() ? v[k] : 0.0; }

// Shared walk of the three point conversions: reads point k of both inputs, then writes it.
template <class Convert>
void ConvertPoints(const std::vector<double>& a, const std::vector<double>& b, std::vector<double>& outA,
                   std::vector<double>& outB, Convert convert) {
  const size_t count = a.size();
  if (count == 0) return;
  // An output that is an input keeps every point below count through the resize, and point k is
  // written only after it was read.
  outA.resize(count);
  outB.resize(count);
  clsIQ scratch;
  for (size_t k = 0; k < count; ++k) {
    const double x = a[k], y = At(b, k);
    double r1 = 0, r2 = 0;
    convert(scratch, x, y, r1, r2);
    outA[k] = r1;
    outB[k] = r2;
  }
}

}  // namespace

void IQToDbPhase(const std::vector<double>& I, const std::vector<double>& Q, std::vector<double>& AmpDB,
                 std::vector<double>& Phase) {
  ConvertPoints(I, Q, AmpDB, Phase, [](clsIQ& s, double i, double q, double& db, double& phi) {
    s.IVal = i;
    s.QVal = q;
    db = s.AmpDB();
    phi = s.Phi180();
  });
}

void IQToAmpPhase(const std::vector<double>& I, const std::vector<double>& Q, std::vector<double>& Amp,
                  std::vector<double>& Phase) {
  ConvertPoints(I, Q, Amp, Phase, [](clsIQ& s, double i, double q, double& amp, double& phi) {
    s.IVal = i;
    s.QVal = q;
    amp = s.Amp();
    phi = s.Phi180();
  });
}

void DbPhaseToIQ(const std::vector<double>& AmpDB, const std::vector<double>& Phase, std::vector<double>& I,
                 std::vector<double>& Q) {
  ConvertPoints(AmpDB, Phase, I, Q, [](clsIQ& s, double db, double phi, double& i, double& q) {
    s.AssingPolarDB180(db, phi);
    i = s.IVal;
    q = s.QVal;
  });
}

void CalcGroupDelay(const std::vector<double>& F, const std::vector<double>& PhaseDeg, std::vector<double>& Delay) {
  constexpr double pi = clsIQ::Pi;
  if (PhaseDeg.empty() || F.size() < PhaseDeg.size()) return;
  const size_t n = PhaseDeg.size() - 1;
  const double span = std::fabs(F[n] - F[0]);
  const double step = n >= 1 ? 2 * pi * span / static_cast<double>(n) : 1.0;
  // Every phase step is read before the first delay is written (Delay may be PhaseDeg).
  std::vector<double> d(n + 1, 0.0);
  for (size_t k = 0; k < n; ++k) {
    const double a = PhaseDeg[k] * pi / 180;
    double b = PhaseDeg[k + 1] * pi / 180;
    while (b - a < -pi) b += 2 * pi;
    while (b - a > pi) b -= 2 * pi;
    d[k] = b - a;
  }
  if (n >= 2) d[n] = d[n - 1] - d[n - 2] + d[n - 1];
  Delay.resize(n + 1, 0.0);
  if (step == 0) return;
  for (size_t k = 0; k <= n; ++k) Delay[k] = -d[k] / step;
}
