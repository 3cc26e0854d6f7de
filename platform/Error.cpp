/*
 * Builds the single Error exception from a number, a source and a description, and turns whatever
 * exception is in flight back into one. Runtime errors take their text from the fixed table in
 * RuntimeErrorText, and system errors take theirs from the C library's errno text. CurrentError
 * rethrows the active exception and sorts it by type.
 */
#include "platform/Error.h"

#include <cstring>
#include <new>

std::string RuntimeErrorText(int32_t number) {
  switch (number) {
    case RtErr::InvalidCall: return "Invalid procedure call or argument";
    case RtErr::Overflow: return "Overflow";
    case RtErr::OutOfMemory: return "Out of memory";
    case RtErr::SubscriptOutOfRange: return "Subscript out of range";
    case RtErr::DivisionByZero: return "Division by zero";
    case RtErr::TypeMismatch: return "Type mismatch";
    case RtErr::BadFileName: return "Bad file name or number";
    case RtErr::FileNotFound: return "File not found";
    case RtErr::ObjectNotSet: return "Object variable or With block variable not set";
    case RtErr::KeyAlreadyAssociated: return "This key is already associated with an element of this collection";
    // Any number not in the table, object errors included, gets this generic text.
    default: return "Application-defined or object-defined error";
  }
}

Error::Error(int32_t number, std::string source, std::string description)
    : Number(number), Source(std::move(source)), Description(std::move(description)) {
  // what() shows "Source: Description", or only the description when the source is empty; e.g.
  // Runtime(53, "clsFile.FOpen") gives "clsFile.FOpen: File not found".
  m_what = Source.empty() ? Description : Source + ": " + Description;
}

Error Error::Object(int32_t n, std::string source, std::string description) {
  return Error(ObjectErrorBase + n, std::move(source), std::move(description));
}

Error Error::Runtime(int32_t number, std::string source) {
  return Error(number, std::move(source), RuntimeErrorText(number));
}

Error Error::System(int errnum, std::string source) {
  if (errnum == 0) return Object(206, std::move(source), "Unknown error");
  char buf[256];
  // GNU strerror_r returns the text, which may or may not live in buf.
  const char* text = strerror_r(errnum, buf, sizeof buf);
  return Error(errnum, std::move(source), text);
}

Error CurrentError(const std::string& fallbackSource) {
  try {
    // Rethrowing with no active exception ends the program through std::terminate, and an
    // exception of a type none of the handlers below matches propagates out.
    throw;
  } catch (const Error& e) {
    if (!e.Source.empty()) return e;
    return Error(e.Number, fallbackSource, e.Description);
  } catch (const std::bad_alloc&) {
    return Error::Runtime(RtErr::OutOfMemory, fallbackSource);
  } catch (const std::exception& e) {
    return Error(RtErr::InvalidCall, fallbackSource, e.what());
  }
}
