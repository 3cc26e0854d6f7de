#pragma once

#include <cstdint>
#include <exception>
#include <string>

// The one error type of the system: a number, the source ("clsFile.FOpen") and a description.
// Object errors are ObjectErrorBase + n; system errors carry errno; runtime errors carry the
// classic runtime numbers below (6 overflow, 13 type mismatch, ...), which stored reports and
// callers compare against.
constexpr int32_t ObjectErrorBase = static_cast<int32_t>(0x80040000u);

namespace RtErr {
constexpr int32_t InvalidCall = 5;
constexpr int32_t Overflow = 6;
constexpr int32_t OutOfMemory = 7;
constexpr int32_t SubscriptOutOfRange = 9;
constexpr int32_t DivisionByZero = 11;
constexpr int32_t TypeMismatch = 13;
constexpr int32_t BadFileName = 52;
constexpr int32_t FileNotFound = 53;
constexpr int32_t KeyAlreadyAssociated = 457;
constexpr int32_t ObjectNotSet = 91;
}  // namespace RtErr

// The standard description of a runtime error number ("Overflow", "Type mismatch", ...).
std::string RuntimeErrorText(int32_t number);

class Error : public std::exception {
 public:
  Error(int32_t number, std::string source, std::string description);

  // ObjectErrorBase + n with the given source and message.
  static Error Object(int32_t n, std::string source, std::string description);
  // A runtime error (RtErr::...) with its standard description.
  static Error Runtime(int32_t number, std::string source = {});
  // A failed system call: errno and its text; errno 0 becomes object error +206 "Unknown error".
  static Error System(int errnum, std::string source);

  const char* what() const noexcept override { return m_what.c_str(); }

  int32_t Number;
  std::string Source;
  std::string Description;

 private:
  std::string m_what;
};

// The exception being handled, as an Error: an Error as it is (with fallbackSource where it has no
// source), running out of memory as Out of memory (7), any other exception as Invalid procedure
// call (5) with its text. Call only inside a catch block.
Error CurrentError(const std::string& fallbackSource);
