#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Conversions and integer arithmetic that raise where the original runtime raised:
// real to integer rounds half to even and raises Overflow (6) outside the target range;
// 16- and 32-bit arithmetic raises Overflow instead of wrapping; text that is no number
// raises Type mismatch (13).

double RoundHalfEven(double v);

int16_t CInt(double v);
int32_t CLng(double v);
uint8_t CByte(double v);

// Locale-independent text to number ("." separator, optional sign and exponent, surrounding
// blanks allowed, "&H" hexadecimal); empty or malformed text raises Type mismatch.
double CDbl(std::string_view text);
int16_t CInt(std::string_view text);
int32_t CLng(std::string_view text);
// "True"/"False" in any case, or a number (non-zero is True); anything else raises Type mismatch.
bool CBool(std::string_view text);
// The text form of a Boolean in data files: "True" or "False".
std::string BoolStr(bool v);

int16_t AddI16(int32_t a, int32_t b);
int16_t SubI16(int32_t a, int32_t b);
int16_t MulI16(int32_t a, int32_t b);
int32_t AddI32(int64_t a, int64_t b);
int32_t SubI32(int64_t a, int64_t b);
int32_t MulI32(int64_t a, int64_t b);
// Integer division truncating toward zero; division by 0 raises Division by zero (11).
int32_t IntDiv32(int32_t a, int32_t b);
int16_t NarrowI16(int64_t v);
int32_t NarrowI32(int64_t v);
