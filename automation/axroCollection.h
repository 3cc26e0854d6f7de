#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Collection.h"
#include "platform/Error.h"

// The keyed list behind every automation collection: positions from 1 in the order of adding,
// optional keys unique without regard to letter case. A position outside 1 to Count raises
// Subscript out of range (9), a key no item has Invalid procedure call (5), a key already held
// This key is already associated (457), a missing item Object not set (91); each error names the
// collection. Item hands out the stored object itself, never a copy.
template <class T>
class axroCollection {
 public:
  using ItemPtr = std::shared_ptr<T>;

  int32_t Count() const { return m_items.Count(); }
  ItemPtr Item(int32_t index) const {
    try {
      return m_items.Item(index);
    } catch (Error& e) {
      throw Renamed(e, "Item");
    }
  }
  ItemPtr Item(std::string_view key) const {
    try {
      return m_items.Item(key);
    } catch (Error& e) {
      throw Renamed(e, "Item");
    }
  }
  // Every item in order, as an enumerator of its own: later changes to the collection do not
  // reach it.
  std::vector<ItemPtr> NewEnum() const {
    std::vector<ItemPtr> out;
    out.reserve(static_cast<size_t>(Count()));
    for (const ItemPtr& p : m_items) out.push_back(p);
    return out;
  }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

  // For the program only: appends item, under key when key is not empty.
  void Add(ItemPtr item, std::string_view key = {}) {
    if (!item) throw Error::Runtime(RtErr::ObjectNotSet, m_name + ".Add");
    try {
      m_items.Add(std::move(item), key);
    } catch (Error& e) {
      throw Renamed(e, "Add");
    }
  }
  // For the program only: takes out the item at a position or with a key and closes the gap.
  void Remove(int32_t index) {
    try {
      m_items.Remove(index);
    } catch (Error& e) {
      throw Renamed(e, "Remove");
    }
  }
  void Remove(std::string_view key) {
    try {
      m_items.Remove(key);
    } catch (Error& e) {
      throw Renamed(e, "Remove");
    }
  }
  bool Exists(std::string_view key) const { return m_items.Exists(key); }

 protected:
  explicit axroCollection(std::string name) : m_name(std::move(name)) {}

 private:
  Error Renamed(const Error& e, const char* member) const {
    return Error(e.Number, m_name + "." + member, e.Description);
  }

  std::string m_name;
  Collection<ItemPtr> m_items;
};
