#pragma once

// The stage kernels for vectors of W doubles. Included once per instruction set, each time in an
// anonymous namespace and with no standard-library templates, so that no code built for one
// instruction set can be shared with the build for another.
//
// Each element sees the same operations on the same operands in the same order as in the plain
// stage-by-stage transform (every stage over the whole array, each scaling a pass of its own), so
// the bits are the same. What differs: two general stages are done in one sweep, blocks that fit in
// cache are finished depth first, inner loops run over contiguous elements W at a time, and the
// exact scalings by 0.5 and 0.25 are applied as each value is produced.

#include <cstdint>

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

// Vectors of W doubles and the matching shuffle masks.
template <int W>
struct Lanes;
template <>
struct Lanes<2> {
  typedef double V __attribute__((vector_size(16)));
  typedef int64_t Mask __attribute__((vector_size(16)));
};
template <>
struct Lanes<4> {
  typedef double V __attribute__((vector_size(32)));
  typedef int64_t Mask __attribute__((vector_size(32)));
};

template <int W>
struct Kernels {
  using V = typename Lanes<W>::V;
  using Mask = typename Lanes<W>::Mask;
  static_assert(sizeof(V) == W * sizeof(double));

  static V Load(const double* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
  }
  static void Store(double* p, V v) { __builtin_memcpy(p, &v, sizeof v); }

  // One butterfly of a general stage on the pair (a, b) with the Q15 twiddle (c, s).
  template <bool Inverse>
  static void Butterfly(V& ar, V& ai, V& br, V& bi, V c, V s) {
    const V dr = ar - br, di = ai - bi;
    ar = ar + br;
    ai = ai + bi;
    br = (dr * c - di * s) * kQ15;
    bi = (dr * s + di * c) * kQ15;
    if (Inverse) {
      ar = ar * 0.5;
      ai = ai * 0.5;
      br = br * 0.5;
      bi = bi * 0.5;
    }
  }

  // One general stage over a block of 2h elements: pairs (k, k + h), read from (sr, si) and
  // written to (re, im), which are either the same or apart.
  template <bool Inverse>
  static void Radix2(const double* sr, const double* si, double* re, double* im, int32_t h, const double* wc,
                     const double* ws) {
    for (int32_t k = 0; k < h; k += W) {
      V ar = Load(sr + k), ai = Load(si + k), br = Load(sr + h + k), bi = Load(si + h + k);
      Butterfly<Inverse>(ar, ai, br, bi, Load(wc + k), Load(ws + k));
      Store(re + k, ar);
      Store(im + k, ai);
      Store(re + h + k, br);
      Store(im + h + k, bi);
    }
  }

  // Two successive general stages over a block of 2h elements in one sweep: half-span h on the
  // pairs (k, k + h) and (k + h/2, k + 3h/2) with twiddles w, then half-span h/2 on the pairs
  // (k, k + h/2) and (k + h, k + 3h/2) with twiddles v. h/2 >= 4 >= W. Read from (sr, si), written
  // to (re, im).
  template <bool Inverse>
  static void Radix4(const double* sr, const double* si, double* re, double* im, int32_t h, const double* wc,
                     const double* ws, const double* vc, const double* vs) {
    const int32_t q = h / 2;
    for (int32_t k = 0; k < q; k += W) {
      V x0r = Load(sr + k), x0i = Load(si + k);
      V x1r = Load(sr + q + k), x1i = Load(si + q + k);
      V x2r = Load(sr + h + k), x2i = Load(si + h + k);
      V x3r = Load(sr + h + q + k), x3i = Load(si + h + q + k);
      Butterfly<Inverse>(x0r, x0i, x2r, x2i, Load(wc + k), Load(ws + k));
      Butterfly<Inverse>(x1r, x1i, x3r, x3i, Load(wc + q + k), Load(ws + q + k));
      const V c = Load(vc + k), s = Load(vs + k);
      Butterfly<Inverse>(x0r, x0i, x1r, x1i, c, s);
      Butterfly<Inverse>(x2r, x2i, x3r, x3i, c, s);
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

  // The stages of span 2 and span 1 on every group of four elements. Span 2: sum and difference of
  // (0, 2) and of (1, 3), the latter difference turned by a quarter turn towards the transform's
  // sign; span 1: sum and difference of (0, 1) and of (2, 3).
  template <bool Inverse>
  static void LastStages(const double* sr, const double* si, double* re, double* im, int32_t n) {
    if constexpr (W == 4) {
      constexpr V turnRe = {1, 1, 1, Inverse ? 1.0 : -1.0};
      constexpr V turnIm = {1, 1, 1, Inverse ? -1.0 : 1.0};
      for (int32_t g = 0; g < n; g += 4) {
        V xr = Load(sr + g), xi = Load(si + g);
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
        if (Inverse) {
          xr = xr * 0.25;
          xi = xi * 0.25;
        }
        Store(re + g, xr);
        Store(im + g, xi);
      }
    } else {
      static_assert(W == 2);
      constexpr V turnRe = {1, Inverse ? 1.0 : -1.0};
      constexpr V turnIm = {1, Inverse ? -1.0 : 1.0};
      for (int32_t g = 0; g < n; g += 4) {
        const V lr = Load(sr + g), li = Load(si + g), hr = Load(sr + g + 2), hi = Load(si + g + 2);
        // Span 2: elements (0, 1) take the sums, (2, 3) the differences, 3 turned.
        V sr = lr + hr, si = li + hi;
        const V dr = lr - hr, di = li - hi;
        V tr = DAFREL_SHUFFLE2(dr, di, 0, 3) * turnRe;
        V ti = DAFREL_SHUFFLE2(di, dr, 0, 3) * turnIm;
        // Span 1 within each vector.
        V ur = DAFREL_SHUFFLE1(sr, 1, 0), ui = DAFREL_SHUFFLE1(si, 1, 0);
        sr = DAFREL_SHUFFLE2(sr + ur, ur - sr, 0, 3);
        si = DAFREL_SHUFFLE2(si + ui, ui - si, 0, 3);
        ur = DAFREL_SHUFFLE1(tr, 1, 0);
        ui = DAFREL_SHUFFLE1(ti, 1, 0);
        tr = DAFREL_SHUFFLE2(tr + ur, ur - tr, 0, 3);
        ti = DAFREL_SHUFFLE2(ti + ui, ui - ti, 0, 3);
        if (Inverse) {
          sr = sr * 0.25;
          si = si * 0.25;
          tr = tr * 0.25;
          ti = ti * 0.25;
        }
        Store(re + g, sr);
        Store(im + g, si);
        Store(re + g + 2, tr);
        Store(im + g + 2, ti);
      }
    }
  }

  // Number of general stages (half-span 4 and more) of a block of size elements.
  static int32_t GeneralStages(int32_t size) {
    int32_t count = 0;
    for (int32_t h = size / 2; h >= 4; h /= 2) ++count;
    return count;
  }

  // All stages from half-span size/2 down on a block of size elements, read from (sr, si) and left
  // in (re, im). After its first stages a block's halves (or quarters) are independent, so large
  // blocks recurse and each block that fits in cache is finished there.
  template <bool Inverse>
  static void Stages(const double* sr, const double* si, double* re, double* im, int32_t size, const double* wc,
                     const double* ws) {
    int32_t h = size / 2;
    int32_t left = GeneralStages(size);
    if (size > kCacheBlock) {
      if (left % 2 == 1) {
        Radix2<Inverse>(sr, si, re, im, h, wc + h, ws + h);
        Stages<Inverse>(re, im, re, im, h, wc, ws);
        Stages<Inverse>(re + h, im + h, re + h, im + h, h, wc, ws);
      } else {
        Radix4<Inverse>(sr, si, re, im, h, wc + h, ws + h, wc + h / 2, ws + h / 2);
        const int32_t quarter = size / 4;
        for (int32_t b = 0; b < size; b += quarter) Stages<Inverse>(re + b, im + b, re + b, im + b, quarter, wc, ws);
      }
      return;
    }
    if (left % 2 == 1) {
      Radix2<Inverse>(sr, si, re, im, h, wc + h, ws + h);
      sr = re;
      si = im;
      h /= 2;
      --left;
    }
    for (; left > 0; left -= 2, h /= 4) {
      for (int32_t b = 0; b < size; b += 2 * h)
        Radix4<Inverse>(sr + b, si + b, re + b, im + b, h, wc + h, ws + h, wc + h / 2, ws + h / 2);
      sr = re;
      si = im;
    }
    LastStages<Inverse>(sr, si, re, im, size);
  }

  // The final reordering, out of place: element i of (wr, wi) goes to element reverse(i) of
  // (re, im). For larger sizes the index is split as (a, b, c), a and c of kTileBits bits each;
  // (a, b, c) goes to (rev c, rev b, rev a), so each tile of b is read and written a cache line at a
  // time. reverse15 is the bit reversal over 15 bits.
  static void Reorder(const double* wr, const double* wi, double* re, double* im, int32_t n, int32_t m,
                      const int16_t* reverse15) {
    if (m <= 2 * kTileBits) {
      for (int32_t i = 0; i < n; ++i) {
        const int32_t j = reverse15[i] >> (15 - m);
        re[j] = wr[i];
        im[j] = wi[i];
      }
      return;
    }
    const int32_t rowStride = n / kTile;  // the weight of a
    const int32_t middleBits = m - 2 * kTileBits;
    for (int32_t b = 0; b < (1 << middleBits); ++b) {
      const int32_t rb = reverse15[b] >> (15 - middleBits);
      const double* tr = wr + b * kTile;
      const double* ti = wi + b * kTile;
      for (int32_t c = 0; c < kTile; ++c) {
        double* orow = re + kTileReverse[c] * rowStride + rb * kTile;
        double* oirow = im + kTileReverse[c] * rowStride + rb * kTile;
        for (int32_t r = 0; r < kTile; ++r) {
          orow[r] = tr[kTileReverse[r] * rowStride + c];
          oirow[r] = ti[kTileReverse[r] * rowStride + c];
        }
      }
    }
  }

  static void Run(bool inverse, double* re, double* im, int32_t n, const double* wc, const double* ws, double* wr,
                  double* wi, const int16_t* reverse15) {
    if (inverse)
      Stages<true>(re, im, wr, wi, n, wc, ws);
    else
      Stages<false>(re, im, wr, wi, n, wc, ws);
    int32_t m = 0;
    while ((1 << m) < n) ++m;
    Reorder(wr, wi, re, im, n, m, reverse15);
  }
};

}  // namespace
