#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/Error.h"

// The persisted settings of one control: typed values by key (letter case ignored), as a host
// keeps them for the controls of its forms. Hosts fill bags in code; a control reads them when it
// is loaded (ReadProperties) and writes them when its host saves (WriteProperties).
//
// Writing a value equal to its default removes the key, so a bag holds only what differs from
// the defaults; reading a missing key gives the default. Numbers, Booleans (True is -1) and
// numeric texts convert into one another; a value that cannot become the asked type raises
// Type mismatch (13), and a number outside the asked integer range Overflow (6). A control that
// reads its keys one after the other therefore keeps what the keys before the faulty one gave.
class PropertyBag {
 public:
  // Stored values: Boolean, Long (colours too), real, text, or an object (a picture) held as
  // std::shared_ptr<T> in the std::any.
  using Value = std::variant<bool, int32_t, double, std::string, std::any>;

  template <class T>
  T ReadProperty(std::string_view name, const T& defaultValue) const {
    const Value* v = Find(name);
    if (!v) return defaultValue;
    return Convert<T>(*v);
  }

  // Stores value under name, or removes name when value equals defaultValue.
  template <class T>
  void WriteProperty(std::string_view name, const T& value, const T& defaultValue) {
    if (value == defaultValue) {
      Remove(name);
      return;
    }
    Set(name, ToValue(value));
  }

  // Stores a value as it is (hosts filling a bag, tests storing wrong types).
  void Set(std::string_view name, Value value);
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  void Remove(std::string_view name);
  void Clear() { m_items.clear(); }
  int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
  // Keys in the order they were first written.
  std::vector<std::string> Keys() const;
  const Value* Find(std::string_view name) const;

 private:
  struct Item {
    std::string key;
    Value value;
  };

  static bool ToBool(const Value& v);
  static double ToDouble(const Value& v);
  static int32_t ToLong(const Value& v);
  static int16_t ToInteger(const Value& v);
  static std::string ToText(const Value& v);
  [[noreturn]] static void Mismatch();

  template <class T>
  static T Convert(const Value& v) {
    if constexpr (std::is_same_v<T, bool>) {
      return ToBool(v);
    } else if constexpr (std::is_same_v<T, int32_t>) {
      return ToLong(v);
    } else if constexpr (std::is_same_v<T, int16_t>) {
      return ToInteger(v);
    } else if constexpr (std::is_floating_point_v<T>) {
      return static_cast<T>(ToDouble(v));
    } else if constexpr (std::is_same_v<T, std::string>) {
      return ToText(v);
    } else {
      // An object: the stored one must be of exactly this type.
      const auto* any = std::get_if<std::any>(&v);
      if (!any) Mismatch();
      const T* object = std::any_cast<T>(any);
      if (!object) Mismatch();
      return *object;
    }
  }

  template <class T>
  static Value ToValue(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
      return Value(std::in_place_type<bool>, value);
    } else if constexpr (std::is_integral_v<T>) {
      return Value(std::in_place_type<int32_t>, static_cast<int32_t>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
      return Value(std::in_place_type<double>, static_cast<double>(value));
    } else if constexpr (std::is_convertible_v<T, std::string_view>) {
      return Value(std::in_place_type<std::string>, std::string(std::string_view(value)));
    } else {
      return Value(std::in_place_type<std::any>, std::any(value));
    }
  }

  std::vector<Item> m_items;
};
