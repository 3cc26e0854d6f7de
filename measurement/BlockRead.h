#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/modHelpers.h"
#include "platform/Error.h"
#include "platform/Numeric.h"

// Helpers of the measure-set and setup block readers.
namespace BlockRead {

constexpr uint32_t kBlue = 0xFF0000;  // 0xBBGGRR

inline std::string WordAt(const std::vector<std::string>& w, size_t i) { return i < w.size() ? w[i] : std::string(); }

// A number written with "." rounded (half to even) to 32 bits; no number raises Type mismatch.
inline int32_t Long(std::string_view word) { return CLng(StrToDbl(word)); }
inline int16_t Int(std::string_view word) { return CInt(StrToDbl(word)); }

// The text after the first occurrence of key in line.
inline std::string After(std::string_view line, std::string_view key) {
  const size_t p = line.find(key);
  return p == std::string_view::npos ? std::string() : std::string(line.substr(p + key.size()));
}

// The error e again, naming the line it was read from.
inline Error OnLine(const Error& e, std::string_view source, std::string_view line) {
  return Error(e.Number, std::string(source), e.Description + " (reading \"" + std::string(line) + "\")");
}

}  // namespace BlockRead
