/*
 * Checks the text and number helpers against tables of cases and against large random samples.
 * HexStr, CompareVersion and the quote-aware string routines are tested with fixed inputs and
 * answers. DblToStr and StrToDbl are tested in both directions against a reference layout built
 * from std::to_chars: every finite nonzero double must print as that layout and read back to the
 * same value. StrToDbl's failures are told apart by the Error number, TypeMismatch for text that
 * is not a number and Overflow for values beyond the double range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <regex>
#include <set>

#include "foundation/modHelpers.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace {

TEST(HexStr, MatchesTheTableOfCases) {
  // digits is a minimum width filled with leading zeros. Negative numbers print as their 32-bit
  // pattern even when that is wider than the digits asked for, and a negative digit count acts as
  // none.
  struct Case { int32_t v; int16_t digits; const char* out; } cases[] = {
      {255, 4, "00FF"}, {0, 0, "0"}, {0, 2, "00"}, {-1, 2, "FFFFFFFF"}, {-2147483647 - 1, 0, "80000000"},
      {4096, 2, "1000"}, {static_cast<int32_t>(0x800400C8u), 0, "800400C8"}, {10, -3, "A"}, {0x7FFFFFFF, 0, "7FFFFFFF"}, {-16, 0, "FFFFFFF0"}};
  for (auto c : cases) EXPECT_EQ(HexStr(c.v, c.digits), c.out) << c.v << "," << c.digits;
}

TEST(CompareVersion, ComparesThreeNumericFields) {
  // The answer is 1 when the second version is newer, -1 when the first is, and 0 when they are
  // equal. Fields compare as numbers, so "1.00.283" vs "1.0.284" gives 283 < 284 → 1. Missing
  // fields count as 0 and a fourth field is ignored. Per the table, "1.x" and "1..2" both compare
  // as 0.
  struct Case { const char* a; const char* b; int32_t r; } cases[] = {
      {"1.00.283", "1.0.284", 1}, {"1.2", "1.2.0", 0}, {"2.0", "1.9.9", -1}, {"1.x", "1.0", 0},
      {"1.1", "1.2", 1}, {"1.1", "1.0", -1}, {"1.1", "1.1.0.9", 0}, {"", "0.0.0", 0}, {"1..2", "5", 0}, {"1.1", "", -1}};
  for (auto c : cases) EXPECT_EQ(CompareVersion(c.a, c.b), c.r) << c.a << " vs " << c.b;
}

TEST(DblToStr, WritesPointAndExponentFormsThatReadBack) {
  // This follows %G with 15 digits: exponent form is used when the decimal exponent is below -4 or
  // at least 15. So 0.0001 stays plain, 1e-5 becomes 1E-05 and 1e15 becomes 1E+15. Negative zero
  // prints as 0.
  struct Case { double v; const char* s; } cases[] = {
      {2.5, "2.5"}, {0.5, "0.5"}, {-0.25, "-0.25"}, {1e-5, "1E-05"}, {1.5e20, "1.5E+20"}, {1000000, "1000000"},
      {2000000.5, "2000000.5"}, {0.0, "0"}, {-0.0, "0"}, {123456789012345.0, "123456789012345"}, {1e15, "1E+15"},
      {0.0001, "0.0001"}};
  for (auto c : cases) EXPECT_EQ(DblToStr(c.v), c.s) << c.v;
}

TEST(DblToStr, EveryDoubleReadsBackExactly) {
  // 15 digits where they suffice (the files of the original), more where they do not.
  for (double v : {0.1 + 0.2, 1.0 / 3.0, M_PI, -2.2250738585072014e-308, 1.7976931348623157e308, 5e-324, 299792458.0 / 7.0}) {
    std::string s = DblToStr(v);
    // The output never uses a comma as the decimal mark.
    EXPECT_EQ(s.find(','), std::string::npos);
    EXPECT_EQ(StrToDbl(s), v) << s;
  }
  EXPECT_EQ(DblToStr(0.3), "0.3");
}

TEST(DblToStr, WritesFifteenDigitsWheneverTheyReadBack) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mant(-10, 10);
  std::uniform_int_distribution<int> ex(-30, 30);
  for (int i = 0; i < 20000; ++i) {
    double v = mant(rng) * std::pow(10.0, ex(rng));
    // Rounding every third value to three decimals gives inputs whose 15-digit form reads back, so
    // the 15-digit branch below is exercised often.
    if (i % 3 == 0) v = std::round(v * 1000) / 1000;  // values with few digits, as measured data often are
    char fifteen[64];
    std::snprintf(fifteen, sizeof fifteen, "%.15G", v);
    std::string s = DblToStr(v);
    ASSERT_EQ(StrToDbl(s), v) << s;
    // The 15-digit text is required only when it reads back exactly and has no exponent; other
    // values only need to round-trip.
    if (v != 0 && std::strtod(fifteen, nullptr) == v && std::string(fifteen).find('E') == std::string::npos) {
      EXPECT_EQ(s, fifteen);
    }
  }
}

// The layout of the general format: the shortest form's digit count (at least 15) as the
// precision, exponents as E+20 and E-05.
std::string GeneralFormat(double v) {
  // Counts the digits of the shortest round-trip form: "1.5e+20" has 2, so the precision becomes
  // 15, while a value needing 17 digits gets 17.
  char shortest[64];
  auto r = std::to_chars(shortest, shortest + sizeof shortest, v, std::chars_format::scientific);
  int digits = 0;
  for (const char* p = shortest; p < r.ptr && *p != 'e'; ++p) digits += (*p >= '0' && *p <= '9');
  char buf[64];
  r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, std::max(digits, 15));
  std::string s(buf, r.ptr);
  const size_t e = s.find('e');
  if (e == std::string::npos) return s;
  // e+2 skips the letter and the sign, and s[e+1] is the sign, so an exponent written "e-5" would
  // become "E-05", padded to two digits.
  std::string ex = s.substr(e + 2);
  if (ex.size() < 2) ex.insert(0, "0");
  return s.substr(0, e) + "E" + s[e + 1] + ex;
}

TEST(DblToStr, SameTextAsTheGeneralFormatForAnyDouble) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> mant(-10, 10);
  std::uniform_int_distribution<int> ex(-320, 308);
  std::uniform_int_distribution<int> few(0, 6);
  for (int i = 0; i < 200000; ++i) {
    double v;
    // Four sources are used in turn: raw bit patterns, values over the whole decimal range, short
    // decimals, and scalings by powers of two from 2^-960 to 2^924.
    switch (i % 4) {
      case 0: {  // any bit pattern, subnormals and extremes included
        const uint64_t bits = rng();
        std::memcpy(&v, &bits, sizeof v);
        break;
      }
      case 1: v = mant(rng) * std::pow(10.0, ex(rng)); break;
      case 2: v = std::round(mant(rng) * std::pow(10.0, few(rng))) / std::pow(10.0, few(rng)); break;
      default: v = std::ldexp(mant(rng), ex(rng) * 3); break;
    }
    // Infinities, NaNs and zeros are skipped. Random bits can give NaN, and ldexp can overflow to
    // infinity.
    if (!std::isfinite(v) || v == 0) continue;
    ASSERT_EQ(DblToStr(v), GeneralFormat(v)) << std::hexfloat << v;
    ASSERT_EQ(StrToDbl(DblToStr(v)), v) << DblToStr(v);
  }
  // Edge values near the switch to exponent form and at the ends of the double range.
  for (double v : {1e15, 1e16, 123456789012345678.0, 1e-4, 9.9999e-5, 1e100, 1e-100, 5e-324, 1.7976931348623157e308,
                   0.1, 100.0, 999999999999999.9, 9999999999999998.0})
    EXPECT_EQ(DblToStr(v), GeneralFormat(v)) << v;
}

TEST(StrToDbl, PlainAndOtherFormsReadAsTheGeneralConversion) {
  // Accepted forms include surrounding spaces, a leading plus, D as the exponent letter, commas as
  // digit grouping, leading zeros and no digits on one side of the point. "-0" keeps its sign,
  // which is checked with signbit because -0.0 == 0.0.
  struct Case { const char* text; double value; } cases[] = {
      {"-0.5", -0.5}, {"5.", 5}, {".25", 0.25}, {"-.25", -0.25}, {"1e3", 1000}, {"1E+03", 1000}, {"2.5e-3", 0.0025},
      {"+7", 7}, {"1D2", 100}, {"1,000.5", 1000.5}, {"  12  ", 12}, {"4.9406564584124654E-324", 5e-324},
      {"1.7976931348623157E+308", 1.7976931348623157e308}, {"-0", -0.0}, {"007", 7}};
  for (const Case& c : cases) {
    const double v = StrToDbl(c.text);
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << c.text;
  }
  // Each malformed text, hex included, raises Error with TypeMismatch.
  for (const char* bad : {"-", ".", "1e", "1e+", "--1", "1.2.3", "e5", "1 2", "0x10"}) {
    try {
      StrToDbl(bad);
      ADD_FAILURE() << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.Number, RtErr::TypeMismatch) << bad;
    }
  }
  // Results outside the double range raise Overflow; this includes underflow such as 1e-400, which
  // is not turned into zero.
  for (const char* far : {"1e400", "-1e400", "1e-400"}) {
    try {
      StrToDbl(far);
      ADD_FAILURE() << far;
    } catch (const Error& e) {
      EXPECT_EQ(e.Number, RtErr::Overflow) << far;
    }
  }
}

TEST(StrToDbl, ReadsThePointFormAndRejectsNonNumbers) {
  EXPECT_DOUBLE_EQ(StrToDbl("2.5"), 2.5);
  EXPECT_DOUBLE_EQ(StrToDbl("  -1E-05"), -1e-5);
  EXPECT_DOUBLE_EQ(StrToDbl("1,5"), 15);  // "." locale: the comma groups digits
  for (const char* bad : {"", "x", "1.5x"}) {
    try {
      StrToDbl(bad);
      ADD_FAILURE() << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.Number, RtErr::TypeMismatch);
    }
  }
}

TEST(StrToDbl, CommaLocaleStillReadsPointFiles) {
  std::string saved = DecimalSeparator;
  // DecimalSeparator is a global. Only EXPECT checks follow, so a failed check still reaches the
  // line that restores it.
  DecimalSeparator = ",";
  EXPECT_DOUBLE_EQ(StrToDbl("2.5"), 2.5);
  // Output stays in point form even with the comma setting.
  EXPECT_EQ(DblToStr(2.5), "2.5");
  EXPECT_DOUBLE_EQ(StrToDbl("2,5"), 2.5);  // text in the user's own form
  DecimalSeparator = saved;
}

TEST(UniqueIds, HaveTheirFormAndNeverRepeat) {
  std::set<std::string> seen;
  // An id is K followed by 16 uppercase hex digits; the set catches any repeat among the 1000 ids.
  std::regex form("K[0-9A-F]{16}");
  for (int i = 0; i < 1000; ++i) {
    std::string id = NewUniqueId();
    EXPECT_TRUE(std::regex_match(id, form)) << id;
    EXPECT_TRUE(seen.insert(id).second) << id;
  }
  int32_t a = NextSequenceNumber();
  // Sequence numbers go up by one per call.
  EXPECT_EQ(NextSequenceNumber(), a + 1);
}

TEST(ArrayHelpers, CountEmptyArrays) {
  // Splitting the empty text gives no elements. SafeUBound is the last index, so it is -1 for an
  // empty vector.
  EXPECT_EQ(ArrayCount(Split("")), 0);
  EXPECT_EQ(ArrayCount(Split("a b c")), 3);
  EXPECT_EQ(SafeUBound(std::vector<double>{}), -1);
  EXPECT_EQ(SafeUBound(std::vector<double>{1, 2}), 1);
}

TEST(ReplaceText, HonoursTheQuoteOptions) {
  const std::string t = "a\"b c\"d";
  // The space lies between the quotes. With the flags true, false it is left alone; with false,
  // true or the defaults it is replaced.
  EXPECT_EQ(ReplaceText(t, " ", "_", true, false), t);
  EXPECT_EQ(ReplaceText(t, " ", "_", false, true), "a\"b_c\"d");
  EXPECT_EQ(ReplaceText(t, " ", "_"), "a\"b_c\"d");
  EXPECT_EQ(ReplaceText("ab", "abc", "x"), "ab");
  EXPECT_EQ(ReplaceText("aaa", "aa", "b"), "ba");  // non-overlapping
  // An empty search text leaves the input unchanged. Replacing the quote itself with nothing
  // removes both quotes.
  EXPECT_EQ(ReplaceText("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceText("\"x\"", "\"", ""), "x");
}

TEST(IsInsideQuotes, CountsQuotesUpToThePosition) {
  const std::string t = "a\"b\"c";
  // Positions are 1-based. A position counts as inside when an opening quote at or before it has
  // not been closed before it.
  EXPECT_FALSE(IsInsideQuotes(1, t));
  EXPECT_TRUE(IsInsideQuotes(2, t));   // on the opening quote
  EXPECT_TRUE(IsInsideQuotes(3, t));
  EXPECT_FALSE(IsInsideQuotes(4, t));  // on the closing quote
  EXPECT_FALSE(IsInsideQuotes(5, t));
  // Per this case, a quote with no closing partner does not count.
  EXPECT_FALSE(IsInsideQuotes(1, "\"x"));
}

TEST(SpaceRoutines, TouchBlanksOnlyAndRespectQuotes) {
  EXPECT_EQ(TrimSpaces("  a b  "), "a b");
  // Only spaces are trimmed; tabs stay.
  EXPECT_EQ(TrimSpaces(" \t "), "\t");
  EXPECT_EQ(TrimSpaces("   "), "");
  EXPECT_EQ(RTrimSpaces("  a  "), "  a");
  // Spaces between quotes are kept, and the quotes stay in place.
  EXPECT_EQ(RemoveUnquotedSpaces("a b \"c d\" e"), "ab\"c d\"e");
  EXPECT_EQ(CollapseUnquotedSpaces("a   b \"  c\""), "a b \"  c\"");
  EXPECT_EQ(CollapseUnquotedSpaces("a  \"b\"  c"), "a \"b\" c");
}

}  // namespace
