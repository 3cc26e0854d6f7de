#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Number, text and identifier helpers shared by the whole program. Text positions are 1-based;
// comparisons are exact (with case).

// The user's decimal separator ("," or "."), set by InitDecimalSeparator; only the settings file
// writes numbers in this form, data files always use ".".
extern std::string DecimalSeparator;
// One double-quote character.
extern const std::string QuoteChar;

void InitDecimalSeparator();

// Real to text with "." whatever the locale: up to 15 significant digits, more only when 15 do
// not read back to the same double; exponent form like 1E-05 and 1.5E+20.
std::string DblToStr(double value);
// The longest text DblToChars writes.
constexpr int kDblTextMax = 40;
// DblToStr's text written to out (room for kDblTextMax characters), without an allocation;
// returns the end. exponentShift lowers the decimal exponent: the same digits with the point
// moved, the text of value times 10^-exponentShift in the same form (0, NaN and Inf unchanged).
char* DblToChars(double value, char* out, int exponentShift = 0);
// Text to real ("." separator; surrounding blanks allowed). No number, also the empty text,
// raises Type mismatch (13).
double StrToDbl(std::string_view text);

// Upper-case hexadecimal without prefix; negatives as 8 two's-complement digits; left-padded with
// "0" to minDigits; 0 without padding gives "0".
std::string HexStr(int32_t value, int16_t minDigits = 0);

// 1, 2, 3, ... for the program's run; raises Overflow past 2147483647.
int32_t NextSequenceNumber();
// "K" and 16 upper-case hexadecimal digits: day number and milliseconds of the day plus a
// sequence number, so two keys made in one millisecond differ.
std::string NewUniqueId();

// 1 when b is later than a, -1 when earlier, 0 when equal or when a field is not a number.
// Compares up to three "."-separated integer fields; missing fields count as 0.
int32_t CompareVersion(std::string_view a, std::string_view b);

// Last index of an array, -1 when it has no elements.
template <class T>
int32_t SafeUBound(const std::vector<T>& v) {
  return static_cast<int32_t>(v.size()) - 1;
}
template <class T>
int32_t SafeUBoundObj(const std::vector<T>& v) {
  return static_cast<int32_t>(v.size()) - 1;
}
// Element count of an array (as split results are counted).
template <class T>
int32_t ArrayCount(const std::vector<T>& v) {
  return static_cast<int32_t>(v.size());
}

// Replaces every non-overlapping occurrence of find; with a quote option only the occurrences
// outside (or inside) double-quoted parts are replaced.
std::string ReplaceText(std::string_view text, std::string_view find, std::string_view replacement,
                        bool outsideQuotesOnly = false, bool insideQuotesOnly = false);
// True when an odd number of quotes lies at positions 1..pos (pos 1 is never inside).
bool IsInsideQuotes(int32_t pos, std::string_view text);
// Blanks only (tabs stay).
std::string TrimSpaces(std::string_view text);
std::string RTrimSpaces(std::string_view text);
std::string RemoveUnquotedSpaces(std::string_view text);
std::string CollapseUnquotedSpaces(std::string_view text);
