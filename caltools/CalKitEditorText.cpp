#include "caltools/CalKitEditorText.h"

#include <cstdio>

#include "platform/Error.h"

namespace CalKitText {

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
