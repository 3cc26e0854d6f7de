/*
 * Free helpers for the kit editor with no shared state: numbers to and from text with "." or ","
 * as decimal separator, text cut to whole UTF-8 characters, numbers padded to three digits, and a
 * check that a name can stand as a file name.
 */
#include "caltools/CalKitEditorText.h"

#include <cmath>
#include <cstdio>

#include "foundation/modHelpers.h"
#include "platform/Error.h"

namespace CalKitText {

std::string LocaleNumberText(double value, const std::string& Separator) {
  std::string s = DblToStr(value);
  if (Separator != ".") {
    const size_t dot = s.find('.');
    if (dot != std::string::npos) s.replace(dot, 1, Separator);
  }
  return s;
}

bool ParseLocaleNumber(const std::string& text, const std::string& Separator, double& value) {
  const char other = Separator == "," ? '.' : ',';
  // With "," as separator, "1.5" is refused and "1,5" reads as 1.5; only the first separator is
  // turned into ".".
  if (text.find(other) != std::string::npos) return false;
  std::string t = text;
  if (Separator != ".") {
    const size_t sep = t.find(Separator);
    if (sep != std::string::npos) t.replace(sep, Separator.size(), ".");
  }
  double v = 0;
  try {
    v = StrToDbl(t);
  } catch (const Error&) {
    return false;
  }
  // Infinities and NaN count as no number.
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

std::string FirstChars(std::string_view text, size_t n) {
  size_t i = 0, chars = 0;
  while (i < text.size() && chars < n) {
    ++i;
    // Continuation bytes belong to the character before them.
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    ++chars;
  }
  return std::string(text.substr(0, i));
}

std::string Format000(int32_t value) {
  char buf[16];
  // Negatives are padded after the sign, so -5 gives "-005"; 1234 stays "1234".
  if (value < 0) std::snprintf(buf, sizeof buf, "-%03lld", -static_cast<long long>(value));
  else std::snprintf(buf, sizeof buf, "%03d", value);
  return buf;
}

void CheckFileNamePart(const std::string& name, const std::string& source) {
  bool bad = name.empty() || name == "." || name == "..";
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) bad = true;
  if (bad)
    throw Error(RtErr::BadFileName, source,
                "The Cal Kit name '" + name + "' can not be used as a file name (no '/', '\\', control characters, '.' or '..')");
}

}  // namespace CalKitText
