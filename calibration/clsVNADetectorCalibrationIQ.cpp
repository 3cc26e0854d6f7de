// The IQ correction table: computed from a sweep whose points turn through whole revolutions,
// applied to measured traces, shown as a balance view.
#include <cmath>

#include "calibration/DetectorIQFit.h"
#include "calibration/clsVNADetectorCalibration.h"
#include "foundation/modMain.h"
#include "platform/Error.h"
#include "platform/Numeric.h"

namespace {

constexpr const char* kSource = "clsVNADetectorCalibration";
constexpr double kPi = clsIQ::Pi;

using DoubleArray = std::vector<double>;

double Degrees(double rad) { return rad * 180.0 / kPi; }
double Magnitude(double i, double q) { return std::sqrt(i * i + q * q); }

// Every array read in the fit goes through this check, so a short array raises SubscriptOutOfRange
// instead of reading outside it.
double At(const DoubleArray& v, size_t k) {
  if (k >= v.size()) throw Error::Runtime(RtErr::SubscriptOutOfRange, kSource);
  return v[k];
}

double Quotient(double x, double y) {
  // 0/0 is reported as Overflow and any other division by zero as DivisionByZero.
  if (y == 0) throw Error::Runtime(x == 0 ? RtErr::Overflow : RtErr::DivisionByZero, kSource);
  return x / y;
}

double RootOf(double x) {
  // A gain term of g below -1 makes 1 + g negative and raises InvalidCall here.
  if (x < 0) throw Error::Runtime(RtErr::InvalidCall, kSource);
  return std::sqrt(x);
}

DetectorIQFit::Params ParamsOf(const DetectorIQBin& b) {
  return {b.IOffset, b.QOffset, b.GainImbalance, b.PhaseSkew};
}

// Errors caught in this file go to the common error report instead of propagating to the caller.
void Report(const Error& e) { ShowErrorReport(e.Number, e.Description, e.Source); }

// ---- fitting one bin

struct Segment {
  // Holds n + 1 values: the bin's n points and the first point after it, which the phase estimate
  // reads as the segment's end.
  DoubleArray I, Q, R;
};

// n + 1 values from S; positions beyond the arrays read 0. The first n are corrected by c.
Segment TakeSegment(size_t S, size_t n, const DoubleArray& I, const DoubleArray& Q, const DoubleArray& R,
                    const DetectorIQFit::Params& c) {
  Segment s;
  s.I.resize(n + 1);
  s.Q.resize(n + 1);
  s.R.resize(n + 1);
  for (size_t k = 0; k <= n; ++k) {
    const size_t p = S + k;
    s.I[k] = p < I.size() ? I[p] : 0.0;
    s.Q[k] = p < Q.size() ? Q[p] : 0.0;
    s.R[k] = p < R.size() ? R[p] : 0.0;
  }
  for (size_t k = 0; k < n; ++k) DetectorIQFit::ApplyIQCorrection(s.I[k], s.Q[k], c, s.I[k], s.Q[k]);
  return s;
}

double MeanRelativeDeviation(const Segment& s, size_t n) {
  double sum = 0;
  // The mean of |(|IQ| - R) / R| over the n points: magnitudes 1.1 and 0.9 against R = 1 give 0.1.
  // An R of 0 raises.
  for (size_t k = 0; k < n; ++k) sum += std::fabs(Quotient(Magnitude(s.I[k], s.Q[k]) - s.R[k], s.R[k]));
  return sum / static_cast<double>(n);
}

DetectorIQFit::Params FitIQBin(size_t S, size_t n, const DoubleArray& I, const DoubleArray& Q,
                               const DoubleArray& R) {
  DetectorIQFit::Params c;
  // The fit starts from default Params applied to the raw segment.
  Segment seg = TakeSegment(S, n, I, Q, R, c);
  double E = MeanRelativeDeviation(seg, n);
  for (;;) {
    DetectorIQFit::Params step;
    bool failed = false;
    try {
      DetectorIQFit::EstimateIQStep(n, seg.I, seg.Q, step);
    } catch (const Error& e) {
      Report(e);
      failed = true;
    }
    // The step is estimated on the already corrected segment, so it is added to the current
    // parameters as an increment.
    const DetectorIQFit::Params candidate{c.a + step.a, c.b + step.b, c.g + step.g, c.p + step.p};
    Segment next = TakeSegment(S, n, I, Q, R, candidate);
    const double E2 = MeanRelativeDeviation(next, n);
    // A step is kept only if it lowers the deviation by more than 0.001 %: from E = 0.02 the new
    // value must be below 0.0199998, which also ends the loop once the steps stop helping.
    if (!(E2 < 0.99999 * E)) break;
    c = candidate;
    E = E2;
    seg = std::move(next);
    // A step that could not be estimated would fail again on the same points: one report
    // per bin, and the fit ends with what it reached.
    if (failed) break;
  }
  return c;
}

}  // namespace

// ---------------------------------------------------------------- the pure steps

namespace DetectorIQFit {

void ApplyIQCorrection(double I, double Q, const Params& c, double& IOut, double& QOut) {
  const double s = RootOf(1 + c.g);
  const double cp = std::cos(-c.p), sp = std::sin(-c.p);
  const double x = I - c.a, y = Q - c.b;
  const double i = Quotient(x * cp, s) + y * sp * s;
  const double q = Quotient(x * sp, s) + y * cp * s;
  IOut = i;
  QOut = q;
}

void EstimateIQStep(size_t n, const DoubleArray& X, const DoubleArray& Y, Params& step) {
  // Sentinels beyond any expected sample, so the first point sets all four extremes.
  double maxI = -99999999999999.0, minI = 99999999999999.0;
  double maxQ = -99999999999999.0, minQ = 99999999999999.0;
  for (size_t k = 0; k < n; ++k) {
    const double x = At(X, k), y = At(Y, k);
    if (x > maxI) maxI = x;
    if (x < minI) minI = x;
    if (y > maxQ) maxQ = y;
    if (y < minQ) minQ = y;
  }
  step.a = 0.1 * (maxI + minI) / 2;
  step.b = 0.1 * (maxQ + minQ) / 2;
  // Q having no spread (maxQ equal to minQ) raises here.
  step.g = 0.1 * (Quotient(maxI - minI, maxQ - minQ) - 1);
  const double s = RootOf(1 + step.g);
  DoubleArray u(n + 1), v(n + 1), A(n + 1);
  // The bounds use the n bin points, but u, v and A take all n + 1 values so that AmplitudeAtPhase
  // can read the end point.
  for (size_t k = 0; k <= n; ++k) {
    u[k] = Quotient(At(X, k) - step.a, s);
    v[k] = (At(Y, k) - step.b) * s;
    A[k] = Magnitude(u[k], v[k]);
  }
  double V[8];
  const double angles[8] = {45, -45, -135, 135, 0, 90, 180, -90};
  double S = 0;
  for (int k = 0; k < 8; ++k) {
    V[k] = AmplitudeAtPhase(angles[k], n, A, u, v);
    S += V[k] * V[k];
  }
  // The amplitudes on the two diagonals are compared: more energy near 45° and -135° than near
  // -45° and 135° gives a positive skew step, a tenth of the normalised difference; the four axis
  // amplitudes only enlarge the normaliser S.
  step.p = 0.1 * Quotient((V[0] * V[0] + V[2] * V[2]) - (V[1] * V[1] + V[3] * V[3]), S);
}

double AmplitudeAtPhase(double theta, size_t n, const DoubleArray& A, const DoubleArray& u, const DoubleArray& v) {
  // Assumes the phase changes linearly from the first point to the extra end point: t0 lies in [0,
  // 360) and t1 is the end phase less 360.
  double t0 = Degrees(IQPhase(At(u, 0), At(v, 0)));
  if (t0 < 0) t0 += 360;
  const double t1 = Degrees(IQPhase(At(u, n), At(v, n))) - 360;
  const double nn = static_cast<double>(n);
  // With t0 = 10 and t1 = -350 (a span of -360) and n = 100, theta = 45 gives pos = 100·(-0.125 +
  // 0.5) = 37.5, read as 0.5·A[38] + 0.5·A[37]. A negative position wraps by n.
  double pos = nn * (Quotient(theta, t1 - t0) + 0.5);
  if (pos < 0) pos += nn;
  const double i = std::floor(pos);
  // A position outside 0..n contributes 0 to the skew estimate instead of raising.
  if (!(pos >= 0 && pos <= nn && i >= 0 && i <= nn)) return 0;
  const size_t k = static_cast<size_t>(i);
  if (pos == i) return At(A, k);
  return (pos - i) * At(A, k + 1) + (i + 1 - pos) * At(A, k);
}

}  // namespace DetectorIQFit

// ---------------------------------------------------------------- bins of a calibration sweep

void clsVNADetectorCalibration::BuildIQBins(size_t N, const DoubleArray& I, const DoubleArray& Q,
                                            const DoubleArray& F) {
  // A point on the I axis has phase 0 here, on its negative side too: an exact -1 + 0j sample
  // is no rising crossing of the phase, and so no period starts there.
  auto phi = [&](size_t k) { return Q[k] == 0 ? 0.0 : IQPhase(I[k], Q[k]); };
  // The rising zero crossings of the phase: a period runs from one to the next.
  bool positive = phi(0) >= 0;
  bool found = false;
  size_t c1 = 0, c2 = 0;
  // A rising crossing is a step from phase ≤ 0 to phase > 0; c1 records the first and c2 the last.
  for (size_t k = 0; k < N; ++k) {
    const double p = phi(k);
    if (positive) {
      if (p <= 0) positive = false;
    } else if (p > 0) {
      if (!found) c1 = k;
      found = true;
      c2 = k;
      positive = true;
    }
  }
  m_bins.clear();
  // Bins are built only when there are two rising crossings more than one point apart; otherwise
  // the table stays empty.
  if (!found || c1 == 0 || !(c2 > c1 + 1)) return;

  struct Range {
    size_t first, count;
  };
  // The leading range covers points 0 to c1 - 1, before the first crossing.
  std::vector<Range> ranges{{0, c1}};
  size_t P = c1;
  // Each range runs from one rising crossing past the positive and then the negative phases to the
  // next; the last runs to the sweep's end. With N = 10 and crossings at 3 and 7 the ranges are
  // {0,3}, {3,4}, {7,3}.
  while (P + 1 < N) {
    size_t k = P;
    while (k < N && phi(k) >= 0) ++k;
    while (k < N && phi(k) < 0) ++k;
    if (k < N) {
      ranges.push_back({P, k - P});
      P = k;
    } else {
      ranges.push_back({P, N - P});
      break;
    }
  }
  std::vector<DetectorIQBin> bins;
  bins.reserve(ranges.size());
  for (const Range& r : ranges) {
    DetectorIQBin b;
    // A point index or count beyond the 16-bit range raises here, before the table is replaced.
    b.FirstPoint = NarrowI16(static_cast<int64_t>(r.first));
    b.PointCount = NarrowI16(static_cast<int64_t>(r.count));
    b.FStart = static_cast<float>(At(F, r.first));
    // FStop is the frequency of the range's last point, which BinsOf compares against.
    b.FStop = static_cast<float>(At(F, r.first + r.count - 1));
    bins.push_back(b);
  }
  bins.front().Partial = true;
  double sum = 0;
  for (const DetectorIQBin& b : bins) sum += b.PointCount;
  // The limit is 90 % of the mean bin length: counts 3, 4, 4, 1, 4, 3 give 19/6·0.9 ≈ 2.85, so the
  // 1-point bin merges into its successor to make 5.
  const double limit = 0.9 * sum / static_cast<double>(bins.size());
  // Short periods (a phase that wobbled across 0) join the next one; the leading bin stays.
  for (size_t k = 1; k + 1 < bins.size(); ++k) {
    while (k + 1 < bins.size() && bins[k].PointCount < limit) {
      bins[k].PointCount = AddI16(bins[k].PointCount, bins[k + 1].PointCount);
      bins[k].FStop = bins[k + 1].FStop;
      bins.erase(bins.begin() + static_cast<std::ptrdiff_t>(k + 1));
    }
  }
  // The final bin is never merged, only marked partial when it is short, which keeps it out of the
  // fit.
  if (bins.back().PointCount < limit) bins.back().Partial = true;
  SetIQBins(std::move(bins));
}

DoubleArray clsVNADetectorCalibration::BuildReferenceAmplitude(size_t N, const DoubleArray& I,
                                                              const DoubleArray& Q) const {
  // Points outside every bin keep a reference of 0.
  DoubleArray R(N, 0.0);
  auto mag = [&](size_t k) { return Magnitude(At(I, k), At(Q, k)); };
  for (size_t b = 0; b < m_bins.size(); ++b) {
    const DetectorIQBin& bin = m_bins[b];
    const size_t first = static_cast<size_t>(std::max<int16_t>(bin.FirstPoint, 0));
    const size_t count = static_cast<size_t>(std::max<int16_t>(bin.PointCount, 0));
    double sum = 0;
    for (size_t j = 0; j < count; ++j) sum += mag(first + j);
    // R is the bin's mean magnitude; a bin of zero points raises.
    const double A = Quotient(sum, static_cast<double>(count));
    auto put = [&](size_t j, double r) {
      if (first + j >= N) throw Error::Runtime(RtErr::SubscriptOutOfRange, kSource);
      R[first + j] = r;
    };
    // A partial bin or the final bin gets the flat mean, having no next period to ramp towards.
    if (bin.Partial || b + 1 == m_bins.size()) {
      for (size_t j = 0; j < count; ++j) put(j, A);
      continue;
    }
    // A ramp through the period's mean, from its first point's level to the next period's.
    const double A0 = mag(first);
    const double A1 = mag(static_cast<size_t>(std::max<int16_t>(m_bins[b + 1].FirstPoint, 0)));
    const double d = A1 - A0;
    // Rises by d/count per point from A - d/2: A = 1, A0 = 0.9, A1 = 1.1 and count 4 give 0.9,
    // 0.95, 1.0 and 1.05.
    for (size_t j = 0; j < count; ++j) put(j, A - d / 2 + static_cast<double>(j) * d / static_cast<double>(count));
  }
  return R;
}

// ---------------------------------------------------------------- computing the table

void clsVNADetectorCalibration::CalculateIQCal(const clsVNAData* Data) {
  // No sweep clears both the table and the view.
  if (!Data) {
    IQBalance = nullptr;
    m_bins.clear();
    return;
  }
  try {
    const DoubleArray I = Data->IRData(), Q = Data->QRData();
    const size_t N = I.size();
    // An empty sweep returns with the table and IQBalance unchanged.
    if (N == 0) return;
    if (Q.size() < N) throw Error::Runtime(RtErr::SubscriptOutOfRange, kSource);
    BuildIQBins(N, I, Q, Data->FData());
    if (m_bins.empty()) {
      // No whole revolution in the sweep: nothing to correct with.
      IQBalance = nullptr;
      return;
    }
    const DoubleArray R = BuildReferenceAmplitude(N, I, Q);
    // The leading part before the first rising crossing is no whole period: it is not fitted.
    for (size_t b = 1; b < m_bins.size() && !m_bins[b].Partial; ++b) {
      DetectorIQBin& bin = m_bins[b];
      const DetectorIQFit::Params c = FitIQBin(static_cast<size_t>(bin.FirstPoint),
                                               static_cast<size_t>(bin.PointCount), I, Q, R);
      bin.IOffset = static_cast<float>(c.a);
      bin.QOffset = static_cast<float>(c.b);
      bin.GainImbalance = static_cast<float>(c.g);
      bin.PhaseSkew = static_cast<float>(c.p);
    }
    auto takeParams = [](DetectorIQBin& to, const DetectorIQBin& from) {
      to.IOffset = from.IOffset;
      to.QOffset = from.QOffset;
      to.GainImbalance = from.GainImbalance;
      to.PhaseSkew = from.PhaseSkew;
    };
    const size_t count = m_bins.size();
    // Unfitted edge bins borrow the parameters of their fitted neighbour so the smoothing below
    // and the lookup have values to use.
    if (count >= 2) takeParams(m_bins[0], m_bins[1]);
    if (count >= 2 && m_bins[count - 1].Partial) takeParams(m_bins[count - 1], m_bins[count - 2]);
    // Each inner bin the mean of itself and its neighbours, the one before already smoothed.
    for (size_t b = 1; b + 1 < count; ++b) {
      DetectorIQBin& m = m_bins[b];
      const DetectorIQBin &l = m_bins[b - 1], &r = m_bins[b + 1];
      m.IOffset = static_cast<float>((static_cast<double>(l.IOffset) + m.IOffset + r.IOffset) / 3);
      m.QOffset = static_cast<float>((static_cast<double>(l.QOffset) + m.QOffset + r.QOffset) / 3);
      m.GainImbalance = static_cast<float>((static_cast<double>(l.GainImbalance) + m.GainImbalance + r.GainImbalance) / 3);
      m.PhaseSkew = static_cast<float>((static_cast<double>(l.PhaseSkew) + m.PhaseSkew + r.PhaseSkew) / 3);
    }
    // The view is built from the same sweep, showing the deviation before and after the new table.
    IQBalance = CreateIQBalanceDisplay(Data);
  } catch (const Error& e) {
    // A failure after BuildIQBins leaves the bins with whatever parameters had been set so far.
    Report(e);
  }
}

// ---------------------------------------------------------------- applying the table

std::vector<size_t> clsVNADetectorCalibration::BinsOf(const clsVNAData& Data, size_t points) const {
  std::vector<size_t> idx(points, 0);
  // Both callers return on an empty table first, so last is a valid index.
  const size_t last = m_bins.size() - 1;
  if (Data.Frequency() == 0) {
    const DoubleArray F = Data.FData();
    size_t b = 0;
    for (size_t k = 0; k < points; ++k) {
      // A frequency of 0 marks a sweep: the bin index only moves forward, so the frequencies are
      // taken as ascending. A point above every FStop gets the last bin, one below the first FStop
      // bin 0.
      const float f = static_cast<float>(At(F, k));
      while (b < last && f > m_bins[b].FStop) ++b;
      idx[k] = b;
    }
  } else {
    // Data at one frequency use a single bin for all of their points.
    const float f = static_cast<float>(Data.Frequency());
    size_t b = 0;
    while (b < last && m_bins[b].FStop < f) ++b;
    idx.assign(points, b);
  }
  return idx;
}

void clsVNADetectorCalibration::CalibrateIQ(clsVNAData& Data) const {
  if (m_bins.empty()) return;
  DoubleArray I = Data.IRData(), Q = Data.QRData();
  const size_t N = I.size();
  if (N == 0) return;
  if (Q.size() < N) throw Error::Runtime(RtErr::SubscriptOutOfRange, kSource);
  const std::vector<size_t> idx = BinsOf(Data, N);
  // The DC offsets of a frequency sweep are not those of the detector at rest: only data at one
  // frequency have them removed.
  const bool offsets = Data.Frequency() != 0;
  for (size_t k = 0; k < N; ++k) {
    DetectorIQFit::Params c = ParamsOf(m_bins[idx[k]]);
    if (!offsets) c.a = c.b = 0;
    // The outputs are the same elements as the inputs, which the by-value inputs of
    // ApplyIQCorrection allow.
    DetectorIQFit::ApplyIQCorrection(I[k], Q[k], c, I[k], Q[k]);
  }
  Data.SetIRData(std::move(I));
  Data.SetQRData(std::move(Q));
}

void clsVNADetectorCalibration::CalibrateIQNoDC(clsVNAData& Data) const {
  if (m_bins.empty()) return;
  DoubleArray I = Data.IRData(), Q = Data.QRData();
  const size_t N = I.size();
  if (N == 0) return;
  if (Q.size() < N) throw Error::Runtime(RtErr::SubscriptOutOfRange, kSource);
  const std::vector<size_t> idx = BinsOf(Data, N);
  for (size_t k = 0; k < N; ++k) {
    const DetectorIQBin& b = m_bins[idx[k]];
    // 1/√(1 + g) and √(1 + g) to first order.
    const double g = b.GainImbalance, cp = std::cos(-static_cast<double>(b.PhaseSkew)),
                 sp = std::sin(-static_cast<double>(b.PhaseSkew));
    // g = 0.2 gives gi = 0.9 and gq = 1.1 against the exact 1/√1.2 ≈ 0.913 and √1.2 ≈ 1.095. No
    // offsets are taken off here, even at one frequency.
    const double gi = 1 - g / 2, gq = 1 + g / 2;
    const double i = gi * I[k] * cp + gq * Q[k] * sp;
    const double q = gi * I[k] * sp + gq * Q[k] * cp;
    I[k] = i;
    Q[k] = q;
  }
  Data.SetIRData(std::move(I));
  Data.SetQRData(std::move(Q));
}

// ---------------------------------------------------------------- the balance view

clsVNAData::Ptr clsVNADetectorCalibration::CreateIQBalanceDisplay(const clsVNAData* Data) {
  if (m_bins.empty()) return nullptr;
  try {
    auto r = std::make_shared<clsVNAData>();
    if (!Data) {
      DoubleArray f, idc, qdc, gi, ps;
      for (const DetectorIQBin& b : m_bins) {
        // One point per bin at its centre frequency: a bin from 1 MHz to 2 MHz sits at 1.5 MHz.
        f.push_back((static_cast<double>(b.FStart) + b.FStop) / 2);
        idc.push_back(b.IOffset);
        qdc.push_back(b.QOffset);
        gi.push_back(b.GainImbalance);
        ps.push_back(b.PhaseSkew);
      }
      r->SetFData(std::move(f));
      r->SetIDCData(std::move(idc));
      r->SetQDCData(std::move(qdc));
      r->SetGIData(std::move(gi));
      r->SetPSData(std::move(ps));
      return r;
    }
    const DoubleArray I = Data->IRData(), Q = Data->QRData();
    const size_t N = I.size();
    // Magnitudes with one extra value repeating the last, as the fit's segments read them.
    auto magnitudes = [](const DoubleArray& i, const DoubleArray& q) {
      const size_t n = i.size();
      if (n == 0) throw Error::Runtime(RtErr::SubscriptOutOfRange, kSource);
      DoubleArray a(n + 1);
      for (size_t k = 0; k < n; ++k) a[k] = Magnitude(i[k], At(q, k));
      // The extra value copies the last magnitude so the array is n + 1 long.
      a[n] = a[n - 1];
      return a;
    };
    const DoubleArray amp = magnitudes(I, Q);
    const DoubleArray R = BuildReferenceAmplitude(N, I, Q);
    // Within the bins the deviation from the reference; outside them the magnitude itself.
    // BuildReferenceAmplitude has checked that every bin lies within the N points.
    auto deviation = [&](DoubleArray a) {
      for (const DetectorIQBin& b : m_bins)
        for (int32_t j = 0; j < b.PointCount; ++j) {
          const size_t k = static_cast<size_t>(b.FirstPoint) + static_cast<size_t>(j);
          a[k] -= R[k];
        }
      return a;
    };
    // The per-point parameters are 0 outside the bins.
    DoubleArray idc(N, 0.0), qdc(N, 0.0), gi(N, 0.0), ps(N, 0.0);
    for (const DetectorIQBin& b : m_bins)
      for (int32_t j = 0; j < b.PointCount; ++j) {
        const size_t k = static_cast<size_t>(b.FirstPoint) + static_cast<size_t>(j);
        if (k >= N) continue;
        idc[k] = b.IOffset;
        qdc[k] = b.QOffset;
        gi[k] = b.GainImbalance;
        ps[k] = b.PhaseSkew;
      }
    // The correction runs on a copy, so Data itself is left unchanged.
    clsVNAData::Ptr corrected = Data->GetCopy();
    CalibrateIQ(*corrected);
    const DoubleArray ampCorrected = magnitudes(corrected->IRData(), corrected->QRData());

    // IRData holds the raw magnitudes, QRData their deviation from the reference before correction
    // and INData after, and DCData the reference itself.
    r->SetIRData(amp);
    r->SetQRData(deviation(amp));
    r->SetDCData(R);
    r->SetIDCData(std::move(idc));
    r->SetQDCData(std::move(qdc));
    r->SetGIData(std::move(gi));
    r->SetPSData(std::move(ps));
    r->SetFData(Data->FData());
    r->SetINData(deviation(ampCorrected));
    return r;
  } catch (const Error& e) {
    // Any failure is reported, and the view is none.
    Report(e);
    return nullptr;
  }
}
