#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"
#include "platform/Text.h"

// The keyed, ordered collection of the model: keys ignore letter case, items may also be kept
// without a key, indexes are 1-based at the interface. A missing key or index raises
// Invalid procedure call (5) or Subscript out of range (9), as the original collection did.
template <class T>
class Collection {
 public:
  int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
  bool Empty() const { return m_items.empty(); }

  // Adds at the end, or before/after the item at a 1-based index. A key already present raises 457.
  void Add(T item, std::string_view key = {}, std::optional<int32_t> before = {},
           std::optional<int32_t> after = {}) {
    if (!key.empty() && Find(key) >= 0) throw Error::Runtime(RtErr::KeyAlreadyAssociated, "Collection.Add");
    size_t pos = m_items.size();
    if (before) pos = CheckIndex(*before);
    else if (after) pos = CheckIndex(*after) + 1;
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(pos), Entry{std::string(key), std::move(item)});
  }

  T& Item(int32_t index) { return m_items[CheckIndex(index)].item; }
  const T& Item(int32_t index) const { return m_items[CheckIndex(index)].item; }
  T& Item(std::string_view key) { return m_items[CheckKey(key)].item; }
  const T& Item(std::string_view key) const { return m_items[CheckKey(key)].item; }

  bool Exists(std::string_view key) const { return Find(key) >= 0; }
  // 1-based index of the key, 0 when absent.
  int32_t IndexOf(std::string_view key) const { return static_cast<int32_t>(Find(key) + 1); }
  const std::string& KeyAt(int32_t index) const { return m_items[CheckIndex(index)].key; }

  void Remove(int32_t index) { m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(CheckIndex(index))); }
  void Remove(std::string_view key) { m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(CheckKey(key))); }
  void Clear() { m_items.clear(); }

  // Range-for over the items in order.
  struct Entry {
    std::string key;
    T item;
  };
  class iterator {
   public:
    using Base = typename std::vector<Entry>::iterator;
    explicit iterator(Base b) : m_b(b) {}
    T& operator*() const { return m_b->item; }
    iterator& operator++() {
      ++m_b;
      return *this;
    }
    bool operator!=(const iterator& o) const { return m_b != o.m_b; }
    bool operator==(const iterator& o) const { return m_b == o.m_b; }

   private:
    Base m_b;
  };
  class const_iterator {
   public:
    using Base = typename std::vector<Entry>::const_iterator;
    explicit const_iterator(Base b) : m_b(b) {}
    const T& operator*() const { return m_b->item; }
    const_iterator& operator++() {
      ++m_b;
      return *this;
    }
    bool operator!=(const const_iterator& o) const { return m_b != o.m_b; }
    bool operator==(const const_iterator& o) const { return m_b == o.m_b; }

   private:
    Base m_b;
  };
  iterator begin() { return iterator(m_items.begin()); }
  iterator end() { return iterator(m_items.end()); }
  const_iterator begin() const { return const_iterator(m_items.begin()); }
  const_iterator end() const { return const_iterator(m_items.end()); }

 private:
  std::ptrdiff_t Find(std::string_view key) const {
    if (key.empty()) return -1;
    for (size_t i = 0; i < m_items.size(); ++i)
      if (IEquals(m_items[i].key, key)) return static_cast<std::ptrdiff_t>(i);
    return -1;
  }
  size_t CheckIndex(int32_t index) const {
    if (index < 1 || index > Count()) throw Error::Runtime(RtErr::SubscriptOutOfRange, "Collection");
    return static_cast<size_t>(index - 1);
  }
  size_t CheckKey(std::string_view key) const {
    std::ptrdiff_t i = Find(key);
    if (i < 0) throw Error::Runtime(RtErr::InvalidCall, "Collection");
    return static_cast<size_t>(i);
  }

  std::vector<Entry> m_items;
};
