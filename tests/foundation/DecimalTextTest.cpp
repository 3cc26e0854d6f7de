// The fast reading of plain decimal text: where it gives a value, the value is the general
// conversion's (std::from_chars, correctly rounded) to the bit.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "foundation/DecimalText.h"

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The general conversion of the text times 10^shift, as the readers make it: the exponent raised.
bool General(const std::string& text, int shift, double& out) {
  std::string t = text;
  if (!t.empty() && t.front() == '+') t.erase(0, 1);
  if (shift != 0) {
    size_t e = t.find_first_of("eE");
    long exponent = e == std::string::npos ? 0 : std::stol(t.substr(e + 1));
    t = t.substr(0, e) + "e" + std::to_string(exponent + shift);
  }
  const auto r = std::from_chars(t.data(), t.data() + t.size(), out);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

struct Outcome {
  bool scanned = false, converted = false;
  double value = 0;
};

Outcome Fast(const std::string& text, int shift = 0) {
  Outcome o;
  PlainDecimal d;
  const char* end = text.data() + text.size();
  const char* stop = ScanPlainDecimal(text.data(), end, d);
  o.scanned = stop == end;
  if (o.scanned) o.converted = PlainDecimalToDouble(d, shift, o.value);
  return o;
}

TEST(PlainDecimal, HandPickedTexts) {
  struct Case { const char* text; double want; } cases[] = {
      {"0", 0.0},         {"-0", -0.0},       {"-0.0", -0.0},          {"+2.5", 2.5},
      {"1.", 1.0},        {".5", 0.5},        {"-.25", -0.25},         {"1e3", 1000.0},
      {"1E+03", 1000.0},  {"2.5e-3", 0.0025}, {"0.000123", 0.000123},  {"123456789012345678", 123456789012345678.0},
      {"0.1", 0.1},       {"50", 50.0},       {"6000000000", 6e9},     {"-0.5240707458162173", -0.5240707458162173},
      {"9007199254740993", 9007199254740992.0},  // 2^53 + 1: a halfway case, rounded to even
      {"0.08845845059190371", 0.08845845059190371}, {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const Case& c : cases) {
    double general = 0;
    ASSERT_TRUE(General(c.text, 0, general)) << c.text;
    ASSERT_TRUE(SameBits(general, c.want)) << c.text;
    const Outcome o = Fast(c.text);
    EXPECT_TRUE(o.scanned) << c.text;
    if (o.converted) {
      EXPECT_TRUE(SameBits(o.value, c.want)) << c.text << ": " << o.value;
    }
  }
  // The usual numbers of data files take the fast road.
  for (const char* t : {"0", "-0.0", "0.1", "-0.5240707458162173", "0.08845845059190371", "50", "1E-05", "1.5E+20"})
    EXPECT_TRUE(Fast(t).converted) << t;
}

TEST(PlainDecimal, TextsOutsideThePlainFormAreLeftToTheGeneralConversion) {
  for (const char* t : {"", "-", "+", ".", "e5", ".e5", "1e", "1e+", "--1", "+-1", "inf", "nan", "1e1234567",
                        "12345678901234567890", "0.12345678901234567890"}) {
    PlainDecimal d;
    const std::string s = t;
    const char* stop = ScanPlainDecimal(s.data(), s.data() + s.size(), d);
    EXPECT_TRUE(stop == nullptr || stop != s.data() + s.size()) << t;
  }
  // It stops where the form ends; the caller decides what follows may.
  const std::string s = "1.5d3 2";
  PlainDecimal d;
  EXPECT_EQ(ScanPlainDecimal(s.data(), s.data() + s.size(), d), s.data() + 3);
  const std::string h = "0x1p3";
  EXPECT_EQ(ScanPlainDecimal(h.data(), h.data() + h.size(), d), h.data() + 1);
}

// Random texts of every length of digits, point position, exponent and sign; with the unit shifts
// the readers use. Every fast value must be the general one, and most texts must take the fast road.
TEST(PlainDecimal, RandomTextsGiveTheGeneralConversionsBits) {
  std::mt19937_64 rng(19);
  int fast = 0, total = 0;
  for (int k = 0; k < 400000; ++k) {
    const int digits = 1 + static_cast<int>(rng() % 19);
    std::string mantissa;
    for (int i = 0; i < digits; ++i) mantissa += static_cast<char>('0' + rng() % 10);
    const int point = static_cast<int>(rng() % (digits + 2)) - 1;  // -1: no point
    std::string text = (rng() % 2) ? "-" : "";
    if (point < 0) {
      text += mantissa;
    } else {
      text += mantissa.substr(0, static_cast<size_t>(point)) + "." + mantissa.substr(static_cast<size_t>(point));
    }
    if (rng() % 3 == 0) text += (rng() % 2 ? "e" : "E") + std::to_string(static_cast<int>(rng() % 61) - 30);
    const int shift = static_cast<int>(rng() % 4) * 3;
    double general = 0;
    ASSERT_TRUE(General(text, shift, general)) << text;
    const Outcome o = Fast(text, shift);
    ASSERT_TRUE(o.scanned) << text;
    ++total;
    if (!o.converted) continue;
    ++fast;
    ASSERT_TRUE(SameBits(o.value, general)) << text << " shift " << shift << ": " << o.value << " vs " << general;
  }
  EXPECT_GT(fast, total * 8 / 10);
}

// The shortest texts of random doubles, as files written by other programs hold them, and values
// next to halfway points between doubles, where a careless conversion rounds the wrong way.
TEST(PlainDecimal, ShortestTextsAndNearHalfwayValues) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1, 1);
  int fast = 0;
  for (int k = 0; k < 200000; ++k) {
    const double x = u(rng) * std::pow(10.0, static_cast<int>(rng() % 21) - 10);
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    const std::string text(buf, r.ptr);
    const Outcome o = Fast(text);
    if (!o.scanned || !o.converted) continue;
    ++fast;
    ASSERT_TRUE(SameBits(o.value, x)) << text;
  }
  EXPECT_GT(fast, 150000);
  // Integers around 2^53 and multiples of them, with the point placed in them: above 2^53 every
  // other integer lies halfway between two doubles.
  for (uint64_t w = (1ULL << 53) - 5; w < (1ULL << 53) + 40; ++w) {
    for (uint64_t scale : {1ULL, 3ULL, 1000ULL}) {
      if (w > UINT64_MAX / scale) continue;
      const std::string text = std::to_string(w * scale);
      if (text.size() > 19) continue;
      for (const std::string& t : {text, text.substr(0, 3) + "." + text.substr(3), "0." + text}) {
        double general = 0;
        ASSERT_TRUE(General(t, 0, general));
        const Outcome o = Fast(t);
        if (o.converted) {
          ASSERT_TRUE(SameBits(o.value, general)) << t;
        }
      }
    }
  }
  // Decimal texts just beside the halfway point between two neighbouring doubles.
  for (int k = 0; k < 20000; ++k) {
    const double a = std::ldexp(1.0 + static_cast<double>(rng() % (1ULL << 52)) / 4503599627370496.0,
                                static_cast<int>(rng() % 80) - 40);
    const long double mid = (static_cast<long double>(a) + static_cast<long double>(std::nextafter(a, 2 * a))) / 2;
    char buf[64];
    for (int digits : {17, 18, 19}) {
      std::snprintf(buf, sizeof buf, "%.*Le", digits - 1, mid);
      const std::string t = buf;
      double general = 0;
      ASSERT_TRUE(General(t, 0, general));
      const Outcome o = Fast(t);
      ASSERT_TRUE(o.scanned) << t;
      if (o.converted) {
          ASSERT_TRUE(SameBits(o.value, general)) << t;
        }
    }
  }
}

}  // namespace
