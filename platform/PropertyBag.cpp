/*
 * Keeps named values in a list in the order they were added, found by a linear IEquals search on
 * the name, and converts a stored value to bool, number or text. Conversions accept the bool,
 * int32_t, double and string alternatives; any other alternative throws a type mismatch whose
 * source is kSource.
 */
#include "platform/PropertyBag.h"

#include <charconv>

#include "platform/Numeric.h"
#include "platform/Text.h"

namespace {
constexpr const char* kSource = "PropertyBag.ReadProperty";
}  // namespace

void PropertyBag::Mismatch() { throw Error::Runtime(RtErr::TypeMismatch, kSource); }

const PropertyBag::Value* PropertyBag::Find(std::string_view name) const {
  for (const Item& i : m_items)
    if (IEquals(i.key, name)) return &i.value;
  return nullptr;
}

// The first matching entry gets the new value but keeps its place and its stored name; an unknown
// name is appended.
void PropertyBag::Set(std::string_view name, Value value) {
  for (Item& i : m_items) {
    if (IEquals(i.key, name)) {
      i.value = std::move(value);
      return;
    }
  }
  m_items.push_back(Item{std::string(name), std::move(value)});
}

// Only the first match goes; an unknown name leaves the bag as it was.
void PropertyBag::Remove(std::string_view name) {
  for (auto it = m_items.begin(); it != m_items.end(); ++it) {
    if (IEquals(it->key, name)) {
      m_items.erase(it);
      return;
    }
  }
}

std::vector<std::string> PropertyBag::Keys() const {
  std::vector<std::string> keys;
  for (const Item& i : m_items) keys.push_back(i.key);
  return keys;
}

bool PropertyBag::ToBool(const Value& v) {
  if (auto b = std::get_if<bool>(&v)) return *b;
  if (auto l = std::get_if<int32_t>(&v)) return *l != 0;
  if (auto d = std::get_if<double>(&v)) return *d != 0;
  if (auto s = std::get_if<std::string>(&v)) return CBool(*s);
  // Mismatch throws, so no value comes back for other alternatives.
  Mismatch();
}

double PropertyBag::ToDouble(const Value& v) {
  // True becomes -1 and false 0, so ToLong and ToInteger of true give -1.
  if (auto b = std::get_if<bool>(&v)) return *b ? -1 : 0;
  if (auto l = std::get_if<int32_t>(&v)) return *l;
  if (auto d = std::get_if<double>(&v)) return *d;
  if (auto s = std::get_if<std::string>(&v)) return CDbl(*s);
  Mismatch();
}

int32_t PropertyBag::ToLong(const Value& v) {
  // An int32_t comes back directly, with no trip through double.
  if (auto l = std::get_if<int32_t>(&v)) return *l;
  try {
    return CLng(ToDouble(v));
  } catch (Error& e) {
    e.Source = kSource;
    throw;
  }
}

int16_t PropertyBag::ToInteger(const Value& v) {
  try {
    return CInt(ToDouble(v));
  } catch (Error& e) {
    e.Source = kSource;
    throw;
  }
}

std::string PropertyBag::ToText(const Value& v) {
  if (auto s = std::get_if<std::string>(&v)) return *s;
  if (auto b = std::get_if<bool>(&v)) return BoolStr(*b);
  if (auto l = std::get_if<int32_t>(&v)) return std::to_string(*l);
  if (auto d = std::get_if<double>(&v)) {
    char buf[32];
    // With no format, to_chars gives the shortest text that reads back as the same double, e.g.
    // 0.1 gives "0.1".
    auto r = std::to_chars(buf, buf + sizeof buf, *d);
    return std::string(buf, r.ptr);
  }
  Mismatch();
}
