#pragma once

// The stage kernels for vectors of W doubles. Included once per instruction set, each time in an
// anonymous namespace and with no standard-library templates, so that no code built for one
// instruction set can be shared with the build for another.
//
// Each element sees the same operations on the same operands in the same order as in the plain
// stage-by-stage transform (every stage over the whole array, each scaling a pass of its own), so
// the bits are the same. What differs: two general stages are done in one sweep, blocks that fit in
// cache are finished depth first, inner loops run over contiguous elements W at a time, the exact
// scalings by 0.5 and 0.25 are applied as each value is produced, and the last two stages are done
// as the values are put back in order.
//
// The scaled path: when every input is zero or of a magnitude from 2^-740 to 2^960, every value of
// the transform stays a normal double far from overflow, and a product rounds the same whatever
// power of two it is scaled by. The twiddles are then divided by 32768 in the table instead of each
// product afterwards, and the halvings towards time are made once, as 1/n, at the end: the same
// bits with fewer multiplications. Other inputs take the exact path.

#include <cstddef>
#include <cstdint>

#include "fft/DafrelStages.h"

// Lane shuffles with constant lane numbers: g++ and clang spell them differently.
#if defined(__clang__)
#define DAFREL_SHUFFLE1(a, ...) __builtin_shufflevector(a, a, __VA_ARGS__)
#define DAFREL_SHUFFLE2(a, b, ...) __builtin_shufflevector(a, b, __VA_ARGS__)
#else
#define DAFREL_SHUFFLE1(a, ...) __builtin_shuffle(a, Mask{__VA_ARGS__})
#define DAFREL_SHUFFLE2(a, b, ...) __builtin_shuffle(a, b, Mask{__VA_ARGS__})
#endif

namespace {

constexpr double kQ15 = 1.0 / 32768.0;  // 2^-15, exact
// A block of this many elements (16 bytes each) runs its remaining stages breadth first, in L1.
constexpr int32_t kCacheBlock = 2048;
// The final reordering works on tiles of 2^kTileBits by 2^kTileBits elements.
constexpr int32_t kTileBits = 3;
constexpr int32_t kTile = 1 << kTileBits;
constexpr int32_t kTileReverse[kTile] = {0, 4, 2, 6, 1, 5, 3, 7};
// The magnitudes of the scaled path, as bit patterns: from 2^-740 up to below 2^960.
constexpr uint64_t kMagnitudeBits = 0x7FFFFFFFFFFFFFFFULL;
constexpr uint64_t kLowestScaled = static_cast<uint64_t>(1023 - 740) << 52;
constexpr uint64_t kAboveScaled = static_cast<uint64_t>(1023 + 960) << 52;

// Vectors of W doubles, their bit patterns and the matching shuffle masks.
template <int W>
struct Lanes;
template <>
struct Lanes<2> {
  typedef double V __attribute__((vector_size(16)));
  typedef int64_t Mask __attribute__((vector_size(16)));
  typedef uint64_t U __attribute__((vector_size(16)));
};
template <>
struct Lanes<4> {
  typedef double V __attribute__((vector_size(32)));
  typedef int64_t Mask __attribute__((vector_size(32)));
  typedef uint64_t U __attribute__((vector_size(32)));
};
template <>
struct Lanes<8> {
  typedef double V __attribute__((vector_size(64)));
  typedef int64_t Mask __attribute__((vector_size(64)));
  typedef uint64_t U __attribute__((vector_size(64)));
};

template <int W>
struct Kernels {
  using V = typename Lanes<W>::V;
  using Mask = typename Lanes<W>::Mask;
  using U = typename Lanes<W>::U;
  using Narrow = Kernels<4>;  // for the spans shorter than 2W of the 512-bit build
  static_assert(sizeof(V) == W * sizeof(double));

  static V Load(const double* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
  }
  static void Store(double* p, V v) { __builtin_memcpy(p, &v, sizeof v); }

  // True when every value of both arrays suits the scaled path. With copyRe and copyIm given, the
  // values are copied there on the way.
  static bool Scalable(const double* re, const double* im, int32_t n, double* copyRe = nullptr,
                       double* copyIm = nullptr) {
    U outside = copyRe ? Outside<true>(re, n, copyRe) | Outside<true>(im, n, copyIm)
                       : Outside<false>(re, n, nullptr) | Outside<false>(im, n, nullptr);
    for (int lane = 0; lane < W; ++lane)
      if (outside[lane] != 0) return false;
    return true;
  }
  // Lanes not zero where some value of p is neither zero nor of a scaled-path magnitude.
  template <bool Copy>
  static U Outside(const double* p, int32_t n, double* copy) {
    U outside = {};
    for (int32_t k = 0; k < n; k += W) {
      U x;
      __builtin_memcpy(&x, p + k, sizeof x);
      if constexpr (Copy) __builtin_memcpy(copy + k, &x, sizeof x);
      x &= kMagnitudeBits;
      outside |= reinterpret_cast<U>((x - kLowestScaled >= kAboveScaled - kLowestScaled) & (x != 0));
    }
    return outside;
  }

  // One butterfly of a general stage on the pair (a, b) with the twiddle (c, s).
  template <bool Inverse, bool Exact>
  static void Butterfly(V& ar, V& ai, V& br, V& bi, V c, V s) {
    const V dr = ar - br, di = ai - bi;
    ar = ar + br;
    ai = ai + bi;
    if constexpr (Exact) {
      br = (dr * c - di * s) * kQ15;
      bi = (dr * s + di * c) * kQ15;
      if (Inverse) {
        ar = ar * 0.5;
        ai = ai * 0.5;
        br = br * 0.5;
        bi = bi * 0.5;
      }
    } else {
      br = dr * c - di * s;
      bi = dr * s + di * c;
    }
  }

  // One general stage over a block of 2h elements: pairs (k, k + h), read from (sr, si) and
  // written to (re, im), which are either the same or apart.
  template <bool Inverse, bool Exact>
  static void Radix2(const double* sr, const double* si, double* re, double* im, int32_t h, const double* wc,
                     const double* ws) {
    if constexpr (W > 4) {
      if (h < W) return Narrow::template Radix2<Inverse, Exact>(sr, si, re, im, h, wc, ws);
    }
    for (int32_t k = 0; k < h; k += W) {
      V ar = Load(sr + k), ai = Load(si + k), br = Load(sr + h + k), bi = Load(si + h + k);
      Butterfly<Inverse, Exact>(ar, ai, br, bi, Load(wc + k), Load(ws + k));
      Store(re + k, ar);
      Store(im + k, ai);
      Store(re + h + k, br);
      Store(im + h + k, bi);
    }
  }

  // Two successive general stages over a block of 2h elements in one sweep: half-span h on the
  // pairs (k, k + h) and (k + h/2, k + 3h/2) with twiddles w, then half-span h/2 on the pairs
  // (k, k + h/2) and (k + h, k + 3h/2) with twiddles v. h/2 >= 4. Read from (sr, si), written to
  // (re, im).
  template <bool Inverse, bool Exact>
  static void Radix4(const double* sr, const double* si, double* re, double* im, int32_t h, const double* wc,
                     const double* ws, const double* vc, const double* vs) {
    const int32_t q = h / 2;
    if constexpr (W > 4) {
      if (q < W) return Narrow::template Radix4<Inverse, Exact>(sr, si, re, im, h, wc, ws, vc, vs);
    }
    for (int32_t k = 0; k < q; k += W) {
      V x0r = Load(sr + k), x0i = Load(si + k);
      V x1r = Load(sr + q + k), x1i = Load(si + q + k);
      V x2r = Load(sr + h + k), x2i = Load(si + h + k);
      V x3r = Load(sr + h + q + k), x3i = Load(si + h + q + k);
      Butterfly<Inverse, Exact>(x0r, x0i, x2r, x2i, Load(wc + k), Load(ws + k));
      Butterfly<Inverse, Exact>(x1r, x1i, x3r, x3i, Load(wc + q + k), Load(ws + q + k));
      const V c = Load(vc + k), s = Load(vs + k);
      Butterfly<Inverse, Exact>(x0r, x0i, x1r, x1i, c, s);
      Butterfly<Inverse, Exact>(x2r, x2i, x3r, x3i, c, s);
      Store(re + k, x0r);
      Store(im + k, x0i);
      Store(re + q + k, x1r);
      Store(im + q + k, x1i);
      Store(re + h + k, x2r);
      Store(im + h + k, x2i);
      Store(re + h + q + k, x3r);
      Store(im + h + q + k, x3i);
    }
  }

  // The scaling after the last two stages towards time: 0.25 on the exact path, 1/n (scale) on the
  // scaled one, which makes up for every halving left out.
  template <bool Inverse, bool Exact>
  static V FinalScale(V x, double scale) {
    if constexpr (!Inverse) return x;
    if constexpr (Exact) return x * 0.25;
    return x * scale;
  }

  // The stages of span 2 and span 1 on four consecutive elements (W == 4). Span 2: sum and
  // difference of (0, 2) and of (1, 3), the latter difference turned by a quarter turn towards the
  // transform's sign; span 1: sum and difference of (0, 1) and of (2, 3).
  template <bool Inverse>
  static void LastFour(V& xr, V& xi) {
    static_assert(W == 4);
    constexpr V turnRe = {1, 1, 1, Inverse ? 1.0 : -1.0};
    constexpr V turnIm = {1, 1, 1, Inverse ? -1.0 : 1.0};
    // Span 2: lanes 0 and 1 take the sums, lanes 2 and 3 the differences.
    V ur = DAFREL_SHUFFLE1(xr, 2, 3, 0, 1), ui = DAFREL_SHUFFLE1(xi, 2, 3, 0, 1);
    V ar = DAFREL_SHUFFLE2(xr + ur, ur - xr, 0, 1, 6, 7);
    V ai = DAFREL_SHUFFLE2(xi + ui, ui - xi, 0, 1, 6, 7);
    // The quarter turn of lane 3: (-dI, dR) forwards, (dI, -dR) towards time.
    xr = DAFREL_SHUFFLE2(ar, ai, 0, 1, 2, 7) * turnRe;
    xi = DAFREL_SHUFFLE2(ai, ar, 0, 1, 2, 7) * turnIm;
    // Span 1: even lanes the sums, odd lanes the differences.
    ur = DAFREL_SHUFFLE1(xr, 1, 0, 3, 2);
    ui = DAFREL_SHUFFLE1(xi, 1, 0, 3, 2);
    xr = DAFREL_SHUFFLE2(xr + ur, ur - xr, 0, 5, 2, 7);
    xi = DAFREL_SHUFFLE2(xi + ui, ui - xi, 0, 5, 2, 7);
  }

  // The last two stages on every group of four elements, from (sr, si) into (re, im).
  template <bool Inverse, bool Exact>
  static void LastStages(const double* sr, const double* si, double* re, double* im, int32_t n, double scale) {
    if constexpr (W == 8) {
      Narrow::template LastStages<Inverse, Exact>(sr, si, re, im, n, scale);
    } else if constexpr (W == 4) {
      for (int32_t g = 0; g < n; g += 4) {
        V xr = Load(sr + g), xi = Load(si + g);
        LastFour<Inverse>(xr, xi);
        Store(re + g, FinalScale<Inverse, Exact>(xr, scale));
        Store(im + g, FinalScale<Inverse, Exact>(xi, scale));
      }
    } else {
      static_assert(W == 2);
      constexpr V turnRe = {1, Inverse ? 1.0 : -1.0};
      constexpr V turnIm = {1, Inverse ? -1.0 : 1.0};
      for (int32_t g = 0; g < n; g += 4) {
        const V lr = Load(sr + g), li = Load(si + g), hr = Load(sr + g + 2), hi = Load(si + g + 2);
        // Span 2: elements (0, 1) take the sums, (2, 3) the differences, 3 turned.
        V sumR = lr + hr, sumI = li + hi;
        const V dr = lr - hr, di = li - hi;
        V tr = DAFREL_SHUFFLE2(dr, di, 0, 3) * turnRe;
        V ti = DAFREL_SHUFFLE2(di, dr, 0, 3) * turnIm;
        // Span 1 within each vector.
        V ur = DAFREL_SHUFFLE1(sumR, 1, 0), ui = DAFREL_SHUFFLE1(sumI, 1, 0);
        sumR = DAFREL_SHUFFLE2(sumR + ur, ur - sumR, 0, 3);
        sumI = DAFREL_SHUFFLE2(sumI + ui, ui - sumI, 0, 3);
        ur = DAFREL_SHUFFLE1(tr, 1, 0);
        ui = DAFREL_SHUFFLE1(ti, 1, 0);
        tr = DAFREL_SHUFFLE2(tr + ur, ur - tr, 0, 3);
        ti = DAFREL_SHUFFLE2(ti + ui, ui - ti, 0, 3);
        Store(re + g, FinalScale<Inverse, Exact>(sumR, scale));
        Store(im + g, FinalScale<Inverse, Exact>(sumI, scale));
        Store(re + g + 2, FinalScale<Inverse, Exact>(tr, scale));
        Store(im + g + 2, FinalScale<Inverse, Exact>(ti, scale));
      }
    }
  }

  // Number of general stages (half-span 4 and more) of a block of size elements.
  static int32_t GeneralStages(int32_t size) {
    int32_t count = 0;
    for (int32_t h = size / 2; h >= 4; h /= 2) ++count;
    return count;
  }

  // The general stages from half-span size/2 down on a block of size elements, read from (sr, si)
  // and left in (re, im), and the last two stages when last is set. After its first stages a
  // block's halves (or quarters) are independent, so large blocks recurse and each block that fits
  // in cache is finished there.
  template <bool Inverse, bool Exact>
  static void Stages(const double* sr, const double* si, double* re, double* im, int32_t size, const double* wc,
                     const double* ws, bool last, double scale) {
    int32_t h = size / 2;
    int32_t left = GeneralStages(size);
    if (size > kCacheBlock) {
      if (left % 2 == 1) {
        Radix2<Inverse, Exact>(sr, si, re, im, h, wc + h, ws + h);
        Stages<Inverse, Exact>(re, im, re, im, h, wc, ws, last, scale);
        Stages<Inverse, Exact>(re + h, im + h, re + h, im + h, h, wc, ws, last, scale);
      } else {
        Radix4<Inverse, Exact>(sr, si, re, im, h, wc + h, ws + h, wc + h / 2, ws + h / 2);
        const int32_t quarter = size / 4;
        for (int32_t b = 0; b < size; b += quarter)
          Stages<Inverse, Exact>(re + b, im + b, re + b, im + b, quarter, wc, ws, last, scale);
      }
      return;
    }
    if (left % 2 == 1) {
      Radix2<Inverse, Exact>(sr, si, re, im, h, wc + h, ws + h);
      sr = re;
      si = im;
      h /= 2;
      --left;
    }
    for (; left > 0; left -= 2, h /= 4) {
      for (int32_t b = 0; b < size; b += 2 * h)
        Radix4<Inverse, Exact>(sr + b, si + b, re + b, im + b, h, wc + h, ws + h, wc + h / 2, ws + h / 2);
      sr = re;
      si = im;
    }
    if (last) LastStages<Inverse, Exact>(sr, si, re, im, size, scale);
  }

  // The final reordering of small sizes (m bits), out of place: element i of (wr, wi) goes to
  // element reverse(i) of (re, im).
  static void Reorder(const double* wr, const double* wi, double* re, double* im, int32_t n, int32_t m,
                      const int16_t* reverse15) {
    for (int32_t i = 0; i < n; ++i) {
      const int32_t j = reverse15[i] >> (15 - m);
      re[j] = wr[i];
      im[j] = wi[i];
    }
  }

  // Four vectors as the rows of a 4 by 4 block, turned into its columns.
  static void Transpose(V& r0, V& r1, V& r2, V& r3) {
    static_assert(W == 4);
    const V t0 = DAFREL_SHUFFLE2(r0, r1, 0, 4, 2, 6), t1 = DAFREL_SHUFFLE2(r0, r1, 1, 5, 3, 7);
    const V t2 = DAFREL_SHUFFLE2(r2, r3, 0, 4, 2, 6), t3 = DAFREL_SHUFFLE2(r2, r3, 1, 5, 3, 7);
    r0 = DAFREL_SHUFFLE2(t0, t2, 0, 1, 4, 5);
    r1 = DAFREL_SHUFFLE2(t1, t3, 0, 1, 4, 5);
    r2 = DAFREL_SHUFFLE2(t0, t2, 2, 3, 6, 7);
    r3 = DAFREL_SHUFFLE2(t1, t3, 2, 3, 6, 7);
  }

  // The last two stages and the final reordering in one pass, from (wr, wi) into (re, im), for
  // sizes of m > 2 * kTileBits bits (W == 4). The index is split as (a, b, c), a and c of kTileBits
  // bits each, and (a, b, c) goes to (rev c, rev b, rev a): the rows a of the tile of b are read and
  // each group of four finished by the last stages, then the tile is written back transposed into
  // the rows rev c of the tile of rev b, a whole cache line at a time and one array after the
  // other, so that the rows of both arrays need not be in cache at once.
  template <bool Inverse, bool Exact>
  static void LastStagesReordered(const double* wr, const double* wi, double* re, double* im, int32_t n, int32_t m,
                                  const int16_t* reverse15, double scale) {
    if constexpr (W != 4) {
      Narrow::template LastStagesReordered<Inverse, Exact>(wr, wi, re, im, n, m, reverse15, scale);
    } else {
      const int32_t rowStride = n / kTile;  // the weight of a
      const int32_t middleBits = m - 2 * kTileBits;
      alignas(64) double tile[2][kTile][kTile];  // [re or im][r]: tile row rev(r), finished
      for (int32_t rb = 0; rb < (1 << middleBits); ++rb) {
        const int32_t b = reverse15[rb] >> (15 - middleBits);
        for (int32_t r = 0; r < kTile; ++r) {
          const int32_t at = kTileReverse[r] * rowStride + b * kTile;
          for (int32_t half = 0; half < kTile; half += 4) {
            V xr = Load(wr + at + half), xi = Load(wi + at + half);
            LastFour<Inverse>(xr, xi);
            Store(tile[0][r] + half, FinalScale<Inverse, Exact>(xr, scale));
            Store(tile[1][r] + half, FinalScale<Inverse, Exact>(xi, scale));
          }
        }
        double* const dst[2] = {re + rb * kTile, im + rb * kTile};
        for (int32_t p = 0; p < 2; ++p) {
          for (int32_t half = 0; half < kTile; half += 4) {
            // Columns half .. half + 3 of rows 0..3 and of rows 4..7.
            V lo0 = Load(tile[p][0] + half), lo1 = Load(tile[p][1] + half), lo2 = Load(tile[p][2] + half),
              lo3 = Load(tile[p][3] + half);
            V hi0 = Load(tile[p][4] + half), hi1 = Load(tile[p][5] + half), hi2 = Load(tile[p][6] + half),
              hi3 = Load(tile[p][7] + half);
            Transpose(lo0, lo1, lo2, lo3);
            Transpose(hi0, hi1, hi2, hi3);
            const V lo[4] = {lo0, lo1, lo2, lo3}, hi[4] = {hi0, hi1, hi2, hi3};
            for (int32_t k = 0; k < 4; ++k) {
              double* row = dst[p] + kTileReverse[half + k] * rowStride;
              Store(row, lo[k]);
              Store(row + 4, hi[k]);
            }
          }
        }
      }
    }
  }

  static bool Aligned(const DafrelStages::Job& job) {
    return ((reinterpret_cast<uintptr_t>(job.re) | reinterpret_cast<uintptr_t>(job.im)) % 64) == 0;
  }

  template <bool Inverse, bool Exact>
  static void Transform(const DafrelStages::Job& job) {
    const int32_t n = job.n;
    int32_t m = 0;
    while ((1 << m) < n) ++m;
    const bool fused = m > 2 * kTileBits && W >= 4;
    const double scale = 1.0 / static_cast<double>(n);
    const double* wc = Exact ? job.cos : job.cosScaled;
    const double* ws = Exact ? job.sin : job.sinScaled;
    // Arrays off a 64-byte boundary were copied into the work arrays (see Run): every stage reads
    // from there.
    const bool copied = !Aligned(job);
    const double* sr = copied ? job.workRe : job.re;
    const double* si = copied ? job.workIm : job.im;
    Stages<Inverse, Exact>(sr, si, job.workRe, job.workIm, n, wc, ws, !fused, scale);
    if constexpr (W >= 4) {
      if (fused) {
        LastStagesReordered<Inverse, Exact>(job.workRe, job.workIm, job.re, job.im, n, m, job.reverse15, scale);
        return;
      }
    }
    Reorder(job.workRe, job.workIm, job.re, job.im, n, m, job.reverse15);
  }

  static void Run(const DafrelStages::Job& job) {
    if constexpr (W > 4) {
      if (job.n < 4 * W) return Narrow::Run(job);
    }
    // Vectors that straddle cache lines cost two accesses each: arrays off a 64-byte boundary are
    // copied into the work arrays as they are checked, in the one pass over them.
    const bool exact = Aligned(job) ? !Scalable(job.re, job.im, job.n)
                                    : !Scalable(job.re, job.im, job.n, job.workRe, job.workIm);
    if (job.inverse) {
      if (exact)
        Transform<true, true>(job);
      else
        Transform<true, false>(job);
    } else {
      if (exact)
        Transform<false, true>(job);
      else
        Transform<false, false>(job);
    }
  }
};

}  // namespace
