// The time-domain step response of frequency data, through the Dafrel library.
#include <cmath>
#include <cstdint>
#include <vector>

#include "data/clsIQData.h"
#include "fft/DafrelLoader.h"
#include "platform/Error.h"
#include "platform/Numeric.h"

namespace {

constexpr const char* kSource = "IQData.FFT2Time";
// The largest transform the library performs.
constexpr int32_t kMaxTransform = 32768;
// The spectrum is padded to at least this many times the occupied bins, for a smooth time trace.
constexpr int64_t kPadding = 8;
// The running sum starts this many points late and is stored that many points early.
constexpr int32_t kSumOffset = 8;

[[noreturn]] void BadGrid(const char* why) { throw Error(RtErr::InvalidCall, kSource, why); }

}  // namespace

clsIQData::Ptr clsIQData::FFT2Time() const {
  if (m_f.size() < 2) BadGrid("The time transform needs at least two frequencies");
  const size_t n = m_i.size();
  RequirePoints(n);
  const double df = (m_f.back() - m_f.front()) / static_cast<double>(m_f.size() - 1);
  if (!(df > 0) || !std::isfinite(df) || !std::isfinite(m_f.front()))
    BadGrid("The time transform needs ascending, equally spaced frequencies");
  // Bins of df from 0 Hz up to the first measured frequency.
  const double lowBins = m_f.front() / df;
  if (lowBins < -0.5) BadGrid("The time transform needs frequencies from 0 Hz up");
  if (lowBins + static_cast<double>(n) > kMaxTransform / 2)
    BadGrid("Too many frequency steps from 0 Hz for the time transform (at most 16384)");
  const int64_t k0 = CLng(lowBins);
  const int64_t bins = static_cast<int64_t>(n) + k0;
  // The smallest power of two with the padding, within what the library transforms; the bins
  // always fit below N/2, so the mirrored half never overlaps them.
  int64_t big = 16;
  while (big < kPadding * bins && big < kMaxTransform) big *= 2;
  const int32_t N = static_cast<int32_t>(big);
  const size_t nn = static_cast<size_t>(N), half = nn / 2;

  std::vector<double> re(nn, 0.0), im(nn, 0.0);
  if (n > 0) {
    // Below the first measured frequency: the real part held, the imaginary part falling to 0 at 0 Hz.
    for (int64_t k = 1; k < k0; ++k) {
      re[static_cast<size_t>(k)] = m_i[0];
      im[static_cast<size_t>(k)] = static_cast<double>(k) / static_cast<double>(k0) * m_q[0];
    }
    for (size_t i = 0; i < n; ++i) {
      re[static_cast<size_t>(k0) + i] = m_i[i];
      im[static_cast<size_t>(k0) + i] = m_q[i];
    }
  }
  im[0] = 0;
  for (size_t k = 1; k < half; ++k) {
    re[nn - k] = re[k];
    im[nn - k] = -im[k];
  }

  Dafrel::FFTInit(N);
  if (Dafrel::FFT2Time(N, re.data(), im.data()) != 1)
    throw Error(RtErr::InvalidCall, kSource, "The FFT library did not transform the data");

  // Time order: y(j) = x((N/2 - 1 - j) mod N), the impulse response from index -N/2 + 1 to N/2.
  std::vector<double> yr(nn), yi(nn);
  for (size_t j = 0; j < nn; ++j) {
    const size_t m = (nn + half - 1 - j) % nn;
    yr[j] = re[m];
    yi[j] = im[m];
  }
  // Step response: S(p) = y(8) + ... + y(p + 8); the last eight points repeat the final sum.
  std::vector<double> si(nn), sq(nn);
  double ar = 0, ai = 0;
  const size_t off = kSumOffset;
  for (size_t p = 0; p + off < nn; ++p) {
    ar += yr[p + off];
    ai += yi[p + off];
    si[p] = ar;
    sq[p] = ai;
  }
  for (size_t p = nn - off; p < nn; ++p) {
    si[p] = si[nn - off - 1];
    sq[p] = sq[nn - off - 1];
  }
  // Point p holds the step up to the impulse sample p + 8, which lies at (p + 8 - (N/2 - 1)) time
  // steps of 1/(N·df) from zero delay: a reflection at delay τ steps at the point labelled τ.
  std::vector<double> t(nn);
  const double dt = 1.0 / (static_cast<double>(N) * df);
  const int64_t zero = static_cast<int64_t>(half) - 1 - kSumOffset;
  for (size_t p = 0; p < nn; ++p) t[p] = static_cast<double>(static_cast<int64_t>(p) - zero) * dt;

  auto r = std::make_shared<clsIQData>();
  r->m_i = std::move(si);
  r->m_q = std::move(sq);
  r->m_f = std::move(t);
  r->m_name = m_name;
  return r;
}
