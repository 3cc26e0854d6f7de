#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

// The transform written out stage by stage exactly as the library's behaviour is defined: every
// general stage sweeps butterfly index i with an accumulated table angle, the groups at a stride,
// and each scaling is a pass of its own. The optimised library must give the same bits.
class LiteralFft {
 public:
  LiteralFft() : m_cos(32768), m_sin(32768), m_reverse(32768) {}

  int32_t Init(int32_t n) {
    if (n > 32768) return n;
    m_size = n;
    double theta = 0.0;
    for (int32_t k = 0; k < 32768; ++k) {
      m_cos[k] = static_cast<int32_t>(std::cos(theta) * 32768.0);
      m_sin[k] = static_cast<int32_t>(std::sin(theta) * 32768.0);
      theta += 0.00019174759848571778;
    }
    if (n < 2) return 0;
    const int32_t h = 1 << (Log2(n) - 1);
    int32_t r = 0;
    for (int32_t i = 0; i < n; ++i) {
      m_reverse[i] = static_cast<int16_t>(r);
      if ((r & h) == 0) {
        r = r | h;
      } else {
        int32_t d = h;
        do {
          r = r ^ d;
          d = d / 2;
        } while ((r & d) != 0);
        r = r | d;
      }
    }
    return h;
  }

  // s = +1 towards frequency, -1 towards time. Sizes: powers of two from 4 to 32768 only.
  int32_t Transform(int32_t n, double* re, double* im, int s) const {
    if (n != m_size) return n;
    if (n == 0) return 0;
    const int32_t m = Log2(n);
    int32_t half = n / 2;
    int32_t astep = s * 32768 / n;
    int32_t stride = n;
    for (int32_t stage = 0; stage < m - 2; ++stage) {
      int32_t a = 0;
      for (int32_t i = 0; i < half; ++i) {
        const int32_t c = m_cos[a & 0x7FFF];
        const int32_t sn = m_sin[a & 0x7FFF];
        a += astep;
        for (int32_t g = i; g < n; g += stride) {
          const double dR = re[g] - re[g + half];
          const double dI = im[g] - im[g + half];
          re[g] = re[g] + re[g + half];
          im[g] = im[g] + im[g + half];
          re[g + half] = (dR * c - dI * sn) * std::ldexp(1.0, -15);
          im[g + half] = (dR * sn + dI * c) * std::ldexp(1.0, -15);
        }
      }
      if (s == -1) {
        for (int32_t k = 0; k < n; ++k) {
          re[k] = re[k] * 0.5;
          im[k] = im[k] * 0.5;
        }
      }
      half /= 2;
      astep *= 2;
      stride /= 2;
    }
    for (int32_t t = 0; t < n / 4; ++t) {
      SumDiff(re, im, 4 * t, 4 * t + 2);
      const int32_t p = 4 * t + 1, q = 4 * t + 3;
      const double dR = re[p] - re[q], dI = im[p] - im[q];
      re[p] = re[p] + re[q];
      im[p] = im[p] + im[q];
      if (s == 1) {
        re[q] = -dI;
        im[q] = dR;
      } else {
        re[q] = dI;
        im[q] = -dR;
      }
    }
    for (int32_t t = 0; t < n / 2; ++t) SumDiff(re, im, 2 * t, 2 * t + 1);
    if (s == -1) {
      for (int32_t k = 0; k < n; ++k) {
        re[k] = re[k] * 0.25;
        im[k] = im[k] * 0.25;
      }
    }
    for (int32_t i = 0; i < n; ++i) {
      const int32_t j = m_reverse[i];
      if (i < j) {
        std::swap(re[i], re[j]);
        std::swap(im[i], im[j]);
      }
    }
    return 1;
  }

  const std::vector<int32_t>& Cos() const { return m_cos; }
  const std::vector<int32_t>& Sin() const { return m_sin; }
  const std::vector<int16_t>& Reverse() const { return m_reverse; }

 private:
  // How often n can be halved before it reaches 0, minus one.
  static int32_t Log2(int32_t n) {
    int32_t count = 0;
    while (n != 0) {
      n /= 2;
      ++count;
    }
    return count - 1;
  }

  static void SumDiff(double* re, double* im, int32_t p, int32_t q) {
    const double dR = re[p] - re[q], dI = im[p] - im[q];
    re[p] = re[p] + re[q];
    im[p] = im[p] + im[q];
    re[q] = dR;
    im[q] = dI;
  }

  std::vector<int32_t> m_cos, m_sin;
  std::vector<int16_t> m_reverse;
  int32_t m_size = 0;
};
