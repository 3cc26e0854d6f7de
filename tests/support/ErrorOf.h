#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Error.h"

// The error a call raises; number 0 when it raises none.
inline Error CaughtError(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e;
  }
  return Error(0, "", "");
}

// The number of the error a call raises (0 for none), with its source and description when asked.
inline int32_t ErrorOf(const std::function<void()>& f, std::string* source = nullptr,
                       std::string* description = nullptr) {
  Error e = CaughtError(f);
  if (source) *source = e.Source;
  if (description) *description = e.Description;
  return e.Number;
}
