#include "foundation/modHelpers.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <langinfo.h>
#include <locale.h>

#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/Numeric.h"

std::string DecimalSeparator = ".";
const std::string QuoteChar = "\"";

namespace {
int32_t g_sequenceCounter = 0;

}  // namespace

void InitDecimalSeparator() {
  // Read the user's locale without switching the process locale, so no C conversion changes.
  DecimalSeparator = ".";
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return;
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  if (radix && std::string_view(radix).find(',') != std::string_view::npos) DecimalSeparator = ",";
  freelocale(loc);
}

char* DblToChars(double value, char* out, int exponentShift) {
  auto copy = [out](const char* text) {
    char* o = out;
    while (*text) *o++ = *text++;
    return o;
  };
  if (value == 0.0) return copy("0");  // also -0
  if (std::isnan(value)) return copy("NaN");
  if (std::isinf(value)) return copy(value > 0 ? "Inf" : "-Inf");
  // The shortest digits that read back, laid out as a general format of 15 significant digits (as
  // the original wrote) or of as many as the shortest form needs when that is more. Rounded to 15
  // digits, a normal double keeps the shortest form's digits: they lie nearer to it than half a
  // unit of the fifteenth digit. So one conversion gives the digits and the exponent; only a
  // subnormal double, of fewer bits, is rounded to 15 digits apart.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  char digits[24];
  int count = 0;
  int exponent = 0;
  auto parse = [&] {
    const char* p = buf[0] == '-' ? buf + 1 : buf;
    count = 0;
    for (; p < r.ptr && *p != 'e'; ++p)
      if (*p != '.') digits[count++] = *p;
    while (count > 1 && digits[count - 1] == '0') --count;
    exponent = 0;
    if (p < r.ptr) std::from_chars(p + (p[1] == '+' ? 2 : 1), r.ptr, exponent);
  };
  parse();
  if (count < 15 && std::fabs(value) < std::numeric_limits<double>::min()) {
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    parse();
  }
  exponent -= exponentShift;
  const int precision = count > 15 ? count : 15;
  char* o = out;
  if (value < 0) *o++ = '-';
  if (exponent >= -4 && exponent < precision) {
    if (exponent < 0) {
      *o++ = '0';
      *o++ = '.';
      for (int k = -1; k > exponent; --k) *o++ = '0';
      for (int k = 0; k < count; ++k) *o++ = digits[k];
    } else {
      for (int k = 0; k <= exponent; ++k) *o++ = k < count ? digits[k] : '0';
      if (count > exponent + 1) {
        *o++ = '.';
        for (int k = exponent + 1; k < count; ++k) *o++ = digits[k];
      }
    }
  } else {
    // Exponent form as the data files write it: E+20, E-05, E+300.
    *o++ = digits[0];
    if (count > 1) {
      *o++ = '.';
      for (int k = 1; k < count; ++k) *o++ = digits[k];
    }
    *o++ = 'E';
    *o++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) *o++ = '0';
    o = std::to_chars(o, o + 8, magnitude).ptr;
  }
  return o;
}

std::string DblToStr(double value) {
  char text[kDblTextMax];
  return std::string(text, DblToChars(value, text));
}

double StrToDbl(std::string_view text) {
  std::string_view t = text;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  // The plain form every data file writes (-ddd.ddde-dd) converts directly; anything else, and any
  // failure, takes the general conversion with its rules and errors. A whole text that the direct
  // conversion takes and that starts with a digit or a point (after a minus) is of that form: the
  // words inf and nan are the only others it takes, and it takes no "+".
  {
    const size_t lead = !t.empty() && t.front() == '-' ? 1 : 0;
    if (lead < t.size() && (static_cast<unsigned>(t[lead] - '0') < 10 || t[lead] == '.')) {
      double v = 0;
      const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
      if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return v;
    }
  }
  if (t == "NaN") return std::nan("");
  if (t == "Inf") return HUGE_VAL;
  if (t == "-Inf") return -HUGE_VAL;
  if (DecimalSeparator == "," && t.find('.') == std::string_view::npos) {
    // Text in the user's comma form (from a comma locale) reads as its author meant it.
    size_t c = t.find(',');
    if (c != std::string_view::npos) {
      std::string s(t);
      s[c] = '.';
      return CDbl(s);
    }
  }
  return CDbl(t);
}

std::string HexStr(int32_t value, int16_t minDigits) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  if (value < 0) {
    uint32_t u = static_cast<uint32_t>(value);
    for (int i = 7; i >= 0; --i) s += digits[(u >> (4 * i)) & 0xF];
  } else {
    uint32_t u = static_cast<uint32_t>(value);
    while (u) {
      s.insert(s.begin(), digits[u & 0xF]);
      u >>= 4;
    }
  }
  if (minDigits > 0 && static_cast<int>(s.size()) < minDigits) s.insert(0, static_cast<size_t>(minDigits) - s.size(), '0');
  if (s.empty()) s = "0";
  return s;
}

int32_t NextSequenceNumber() {
  g_sequenceCounter = AddI32(g_sequenceCounter, 1);
  return g_sequenceCounter;
}

std::string NewUniqueId() {
  int32_t day = static_cast<int32_t>(std::floor(NowDate()));
  int64_t ms = static_cast<int64_t>(std::floor(1000.0 * SecondsSinceMidnight()));
  int32_t low = AddI32(ms, NextSequenceNumber());
  return "K" + HexStr(day, 8) + HexStr(low, 8);
}

int32_t CompareVersion(std::string_view a, std::string_view b) {
  // Up to three numeric fields; an empty text has none, a missing field counts as 0.
  auto fields = [](std::string_view v, int32_t out[3]) {
    out[0] = out[1] = out[2] = 0;
    if (v.empty()) return;
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
      size_t dot = v.find('.', start);
      out[i] = CLng(v.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
      if (dot == std::string_view::npos) return;
      start = dot + 1;
    }
  };
  int32_t fa[3], fb[3];
  try {
    fields(a, fa);
    fields(b, fb);
  } catch (const Error&) {
    return 0;
  }
  for (int i = 0; i < 3; ++i) {
    if (fb[i] > fa[i]) return 1;
    if (fb[i] < fa[i]) return -1;
  }
  return 0;
}

bool IsInsideQuotes(int32_t pos, std::string_view text) {
  if (pos <= 1) return false;
  size_t n = std::min<size_t>(static_cast<size_t>(pos), text.size());
  int count = 0;
  for (size_t i = 0; i < n; ++i)
    if (text[i] == '"') ++count;
  return (count & 1) != 0;
}

std::string ReplaceText(std::string_view text, std::string_view find, std::string_view replacement,
                        bool outsideQuotesOnly, bool insideQuotesOnly) {
  if (find.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  for (;;) {
    size_t p = text.find(find, start);
    if (p == std::string_view::npos) break;
    out.append(text.substr(start, p - start));
    bool replace = true;
    if (outsideQuotesOnly || insideQuotesOnly) {
      bool inside = IsInsideQuotes(static_cast<int32_t>(p + 1), text);
      replace = inside ? !outsideQuotesOnly : !insideQuotesOnly;
    }
    out.append(replace ? replacement : find);
    start = p + find.size();
  }
  out.append(text.substr(start));
  return out;
}

std::string TrimSpaces(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = text.find_last_not_of(' ');
  return std::string(text.substr(b, e - b + 1));
}

std::string RTrimSpaces(std::string_view text) {
  size_t e = text.find_last_not_of(' ');
  if (e == std::string_view::npos) return {};
  return std::string(text.substr(0, e + 1));
}

std::string RemoveUnquotedSpaces(std::string_view text) {
  std::string out;
  bool inside = false;
  for (char c : text) {
    if (c == '"') inside = !inside;
    if (c == ' ' && !inside) continue;
    out += c;
  }
  return out;
}

std::string CollapseUnquotedSpaces(std::string_view text) {
  std::string out;
  bool inside = false, inRun = false;
  for (char c : text) {
    if (c == '"') inside = !inside;
    if (c == ' ' && !inside) {
      if (!inRun) out += c;
      inRun = true;
      continue;
    }
    inRun = false;
    out += c;
  }
  return out;
}
