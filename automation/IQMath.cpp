#include "automation/IQMath.h"

#include <cstring>

#include "platform/Error.h"

namespace iqmath {

void Fail(int32_t number, const char* source) { throw Error::Runtime(number, source); }

void FailStep(const char* source, double a, double b, double c, double d) {
  const bool nan = std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d);
  Fail(nan ? RtErr::InvalidCall : RtErr::Overflow, source);
}

namespace {

// The logarithm and the arctangent two points at a time, without a branch, so that a whole array
// converts in one pass of the vector unit. The scalar forms below run the same code on one lane,
// so a point converts to the same bits alone or in an array. Both are the classic polynomial
// forms: within 2 units in the last place of the C library's log10 and 1 of its atan.
using D = double __attribute__((vector_size(16)));
using U = uint64_t __attribute__((vector_size(16)));
using M = int64_t __attribute__((vector_size(16)));

inline D Splat(double v) { return D{v, v}; }
inline D Sel(M c, D a, D b) { return c ? a : b; }
inline D AsD(U u) {
  D d;
  std::memcpy(&d, &u, sizeof d);
  return d;
}
inline U AsU(D d) {
  U u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}
// An integer below 2^52 as a double, exactly, with integer lanes only.
inline D ToDouble(U u) { return AsD(u | 0x4330000000000000ull) - 0x1p52; }

// log10 of positive finite values (subnormal ones too): x = 2^k·m with m within [√2/2, √2),
// log(m) = f − (f²/2 − s·(f²/2 + R(s²))) with f = m − 1 and s = f/(2 + f), then
// log10(x) = k·log10(2) + log(m)/ln(10), log10(2) in two parts so that k·hi is exact.
D Log10Lanes(D x) {
  constexpr double ivln10 = 4.34294481903251816668e-01, log10_2hi = 3.01029995663611771306e-01,
                   log10_2lo = 3.69423907715893078616e-13;
  constexpr double Lg1 = 6.666666666666735130e-01, Lg2 = 3.999999999940941908e-01, Lg3 = 2.857142874366239149e-01,
                   Lg4 = 2.222219843214978396e-01, Lg5 = 1.818357216161805012e-01, Lg6 = 1.531383769920937332e-01,
                   Lg7 = 1.479819860511658591e-01;
  const M subnormal = x < 0x1p-1022;
  const U b = AsU(Sel(subnormal, x * 0x1p54, x));
  const U mant = b & 0x000fffffffffffffull;
  // 1 when the mantissa lies above √2: m is halved and k counts one more.
  const U up = (mant + (0x95f64ull << 32)) & (1ull << 52);
  const D m = AsD(mant | (up ^ 0x3ff0000000000000ull));
  const D k = ToDouble((b >> 52) + (up >> 52)) - Sel(subnormal, Splat(1023.0 + 54.0), Splat(1023.0));
  const D f = m - 1.0;
  const D s = f / (2.0 + f);
  const D z = s * s, w = z * z;
  const D t1 = w * (Lg2 + w * (Lg4 + w * Lg6));
  const D t2 = z * (Lg1 + w * (Lg3 + w * (Lg5 + w * Lg7)));
  const D hfsq = 0.5 * f * f;
  const D lnm = f - (hfsq - s * (hfsq + (t2 + t1)));
  return (k * log10_2lo + ivln10 * lnm) + k * log10_2hi;
}

// atan of finite values: |x| is moved into [−7/16, 7/16] by one of four steps
// (2x − 1)/(2 + x), (x − 1)/(x + 1), (x − 1.5)/(1 + 1.5x), −1/x, written as one
// (a·x − b)/(a + d·x) with the constants of its range, then atan(step point) + atan(0.5, 1, 1.5, ∞).
D AtanLanes(D x) {
  constexpr double aT0 = 3.33333333333329318027e-01, aT1 = -1.99999999998764832476e-01,
                   aT2 = 1.42857142725034663711e-01, aT3 = -1.11111104054623557880e-01,
                   aT4 = 9.09088713343650656196e-02, aT5 = -7.69187620504482999495e-02,
                   aT6 = 6.66107313738753120669e-02, aT7 = -5.83357013379057348645e-02,
                   aT8 = 4.97687799461593236017e-02, aT9 = -3.65315727442169155270e-02,
                   aT10 = 1.62858201153657823623e-02;
  const U sign = AsU(x) & 0x8000000000000000ull;
  const D ax = AsD(AsU(x) ^ sign);
  const M r0 = ax >= 0.4375, r1 = ax >= 0.6875, r2 = ax >= 1.1875, r3 = ax >= 2.4375;
  const D zero = Splat(0), one = Splat(1), two = Splat(2), half3 = Splat(1.5);
  const D a = Sel(r3, zero, Sel(r1, one, Sel(r0, two, one)));
  const D bd = Sel(r3, one, Sel(r2, half3, Sel(r0, one, zero)));
  const D hi = Sel(r3, Splat(1.57079632679489655800e+00),
                   Sel(r2, Splat(9.82793723247329054082e-01),
                       Sel(r1, Splat(7.85398163397448278999e-01), Sel(r0, Splat(4.63647609000806093515e-01), zero))));
  const D lo = Sel(r3, Splat(6.12323399573676603587e-17),
                   Sel(r2, Splat(1.39033110312309984516e-17),
                       Sel(r1, Splat(3.06161699786838301793e-17), Sel(r0, Splat(2.26987774529616870924e-17), zero))));
  const D t = (a * ax - bd) / (a + bd * ax);
  const D z = t * t, w = z * z;
  const D s1 = z * (aT0 + w * (aT2 + w * (aT4 + w * (aT6 + w * (aT8 + w * aT10)))));
  const D s2 = w * (aT1 + w * (aT3 + w * (aT5 + w * (aT7 + w * aT9))));
  const D r = hi - ((t * (s1 + s2) - lo) - t);
  return AsD(AsU(r) | sign);
}

}  // namespace

double Log10(double x) { return Log10Lanes(Splat(x))[0]; }
double Atan(double x) { return AtanLanes(Splat(x))[0]; }

namespace {

// One pair of points by the decibel rule and the phase rule in degrees; bad gets the lanes whose
// sum of squares is not finite (a not-a-number part, an overflow) or vanished below the smallest
// double, or whose quotient Q/I overflowed: those need the checked steps.
inline void Convert(D iv, D qv, D& db, D& deg, M& bad) {
  const D zero = Splat(0);
  const D s = iv * iv + qv * qv;
  const M origin = (iv == 0.0) & (qv == 0.0);
  db = Sel(origin, Splat(kZeroDb), 10.0 * Log10Lanes(Sel(s > 0.0, s, Splat(1))));
  const D t = qv / iv;
  const M finite = t - t == 0.0;
  const D at = AtanLanes(Sel(finite, t, zero));
  const D turned = at + Sel(qv < 0.0, Splat(-kPi), Splat(kPi));
  const D axis = Sel(qv < 0.0, Splat(-kPi / 2), Splat(kPi / 2));
  const D rad = Sel(qv == 0.0, zero, Sel(iv == 0.0, axis, Sel(iv > 0.0, at, turned)));
  deg = rad * 180.0 / kPi;
  bad |= ~(s - s == 0.0) | (~origin & ~(s > 0.0)) | ((qv != 0.0) & (iv != 0.0) & ~finite);
}

}  // namespace

bool DbPhaseDegrees(const double* i, const double* q, double* amp, double* phase, size_t n) {
  M bad = M{0, 0};
  D iv, qv, db, deg;
  size_t k = 0;
  for (; k + 2 <= n; k += 2) {
    std::memcpy(&iv, i + k, sizeof iv);
    std::memcpy(&qv, q + k, sizeof qv);
    Convert(iv, qv, db, deg, bad);
    std::memcpy(amp + k, &db, sizeof db);
    std::memcpy(phase + k, &deg, sizeof deg);
  }
  if (k < n) {
    Convert(Splat(i[k]), Splat(q[k]), db, deg, bad);
    amp[k] = db[0];
    phase[k] = deg[0];
  }
  return (bad[0] | bad[1]) == 0;
}

}  // namespace iqmath
