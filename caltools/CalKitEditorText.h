#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Small text helpers of the kit editor.
namespace CalKitText {

// The first n characters (UTF-8 code points) of text.
std::string FirstChars(std::string_view text, size_t n);
// The general number text of value (DblToStr) with Separator ("." or ",") as decimal separator.
std::string LocaleNumberText(double value, const std::string& Separator);
// Reads text written with Separator as decimal separator; false when it is no finite number (also
// when it holds the other separator).
bool ParseLocaleNumber(const std::string& text, const std::string& Separator, double& value);
// value with at least three digits, leading zeros ("000").
std::string Format000(int32_t value);
// Refuses a kit name that would leave or break the folder it is written into: "/", "\", a control
// character, "." or "..". Raises Bad file name (52) naming the kit.
void CheckFileNamePart(const std::string& name, const std::string& source);

}  // namespace CalKitText
