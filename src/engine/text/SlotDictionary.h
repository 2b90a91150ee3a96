#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <iterator>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/log/Log.h"

namespace engine {

// Containers that keep the enumeration orders of the runtime's collections, which
// tables, registries and the walk-map builder depend on.
//
// SlotDictionary / SlotSet: entries live in a slot array and enumerate in slot
// order. Removing an entry frees its slot; the next insertion takes the slot freed
// last (a LIFO free list), or a new slot at the end when none is free. Clear resets
// the slots. Adding or removing while enumerating invalidates the enumeration: the
// caller collects first and changes afterwards, as the runtime demanded.

namespace detail {

// Forward iterator over the used slots of a slot vector.
template <class Slots, class Item>
class SlotIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = std::remove_const_t<Item>;
  using difference_type = std::ptrdiff_t;
  using pointer = Item*;
  using reference = Item&;

  SlotIterator() = default;
  SlotIterator(Slots* slots, std::size_t i) : slots_(slots), i_(i) { Skip(); }

  reference operator*() const { return *(*slots_)[i_]; }
  pointer operator->() const { return &*(*slots_)[i_]; }
  SlotIterator& operator++() {
    ++i_;
    Skip();
    return *this;
  }
  SlotIterator operator++(int) {
    SlotIterator old = *this;
    ++*this;
    return old;
  }
  bool operator==(const SlotIterator& o) const { return i_ == o.i_; }

 private:
  void Skip() {
    while (i_ < slots_->size() && !(*slots_)[i_]) ++i_;
  }
  Slots* slots_ = nullptr;
  std::size_t i_ = 0;
};

// A view that yields one part of each entry (its key or its value).
template <class It, class Project>
class ProjectedRange {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using difference_type = std::ptrdiff_t;
    using reference = decltype(Project{}(*std::declval<It>()));
    using value_type = std::remove_cvref_t<reference>;
    using pointer = std::remove_reference_t<reference>*;
    iterator() = default;
    iterator(It it) : it_(it) {}
    reference operator*() const { return Project{}(*it_); }
    iterator& operator++() {
      ++it_;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++it_;
      return old;
    }
    bool operator==(const iterator& o) const { return it_ == o.it_; }

   private:
    It it_{};
  };
  ProjectedRange(It b, It e) : b_(b), e_(e) {}
  iterator begin() const { return b_; }
  iterator end() const { return e_; }

 private:
  It b_, e_;
};

struct FirstOf {
  template <class P>
  auto& operator()(P& p) const { return p.first; }
};
struct SecondOf {
  template <class P>
  auto& operator()(P& p) const { return p.second; }
};

// The slot array with its free list and key index, shared by the dictionary and the set.
template <class K, class Entry, class Hash, class Eq>
class SlotTable {
 public:
  using Slots = std::vector<std::optional<Entry>>;

  // Slot of the key, or -1.
  std::ptrdiff_t Find(const K& key) const {
    const auto it = index_.find(key);
    return it == index_.end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
  }

  // Puts a new entry (its key not present) into the slot freed last, or a new one.
  template <class... Args>
  std::size_t Insert(const K& key, Args&&... args) {
    std::size_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
      slots_[slot].emplace(std::forward<Args>(args)...);
    } else {
      slot = slots_.size();
      slots_.emplace_back(std::in_place, std::forward<Args>(args)...);
    }
    index_.emplace(key, slot);
    return slot;
  }

  bool Remove(const K& key) {
    const auto it = index_.find(key);
    if (it == index_.end()) return false;
    const std::size_t slot = it->second;
    index_.erase(it);
    slots_[slot].reset();
    free_.push_back(slot);
    return true;
  }

  void Clear() {
    slots_.clear();
    free_.clear();
    index_.clear();
  }

  std::size_t Count() const { return index_.size(); }
  Slots& slots() { return slots_; }
  const Slots& slots() const { return slots_; }

 private:
  Slots slots_;
  std::vector<std::size_t> free_;
  std::unordered_map<K, std::size_t, Hash, Eq> index_;
};

}  // namespace detail

template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class SlotDictionary {
 public:
  using Entry = std::pair<const K, V>;
  using Table = detail::SlotTable<K, Entry, Hash, Eq>;
  using iterator = detail::SlotIterator<typename Table::Slots, Entry>;
  using const_iterator = detail::SlotIterator<const typename Table::Slots, const Entry>;

  // False, with an error, when the key is present (the runtime threw); the entry stays.
  bool Add(const K& key, V value) {
    if (TryAdd(key, std::move(value))) return true;
    LogError("SlotDictionary.Add: an entry with the same key is already present");
    return false;
  }
  // False, silently, when the key is present.
  bool TryAdd(const K& key, V value) {
    if (table_.Find(key) >= 0) return false;
    table_.Insert(key, key, std::move(value));
    return true;
  }
  // Replaces the value in its slot, or adds the entry.
  void Set(const K& key, V value) {
    const auto slot = table_.Find(key);
    if (slot >= 0) {
      table_.slots()[static_cast<std::size_t>(slot)]->second = std::move(value);
    } else {
      table_.Insert(key, key, std::move(value));
    }
  }
  // The value of the key, added default-constructed when absent.
  V& operator[](const K& key) {
    auto slot = table_.Find(key);
    if (slot < 0) slot = static_cast<std::ptrdiff_t>(table_.Insert(key, key, V{}));
    return table_.slots()[static_cast<std::size_t>(slot)]->second;
  }

  V* Find(const K& key) {
    const auto slot = table_.Find(key);
    return slot < 0 ? nullptr : &table_.slots()[static_cast<std::size_t>(slot)]->second;
  }
  const V* Find(const K& key) const {
    const auto slot = table_.Find(key);
    return slot < 0 ? nullptr : &table_.slots()[static_cast<std::size_t>(slot)]->second;
  }
  bool TryGetValue(const K& key, V& out) const {
    const V* v = Find(key);
    if (!v) return false;
    out = *v;
    return true;
  }
  bool ContainsKey(const K& key) const { return table_.Find(key) >= 0; }
  bool Remove(const K& key) { return table_.Remove(key); }
  void Clear() { table_.Clear(); }
  std::size_t Count() const { return table_.Count(); }
  bool Empty() const { return Count() == 0; }

  iterator begin() { return iterator(&table_.slots(), 0); }
  iterator end() { return iterator(&table_.slots(), table_.slots().size()); }
  const_iterator begin() const { return const_iterator(&table_.slots(), 0); }
  const_iterator end() const { return const_iterator(&table_.slots(), table_.slots().size()); }

  auto Keys() const { return detail::ProjectedRange<const_iterator, detail::FirstOf>(begin(), end()); }
  auto Values() const { return detail::ProjectedRange<const_iterator, detail::SecondOf>(begin(), end()); }
  auto Values() { return detail::ProjectedRange<iterator, detail::SecondOf>(begin(), end()); }

 private:
  Table table_;
};

template <class K, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class SlotSet {
 public:
  using Table = detail::SlotTable<K, K, Hash, Eq>;
  using const_iterator = detail::SlotIterator<const typename Table::Slots, const K>;
  using iterator = const_iterator;

  // False when the key is present (as the runtime's set reports it; no error).
  bool Add(const K& key) {
    if (table_.Find(key) >= 0) return false;
    table_.Insert(key, key);
    return true;
  }
  bool Contains(const K& key) const { return table_.Find(key) >= 0; }
  bool Remove(const K& key) { return table_.Remove(key); }
  void Clear() { table_.Clear(); }
  std::size_t Count() const { return table_.Count(); }
  bool Empty() const { return Count() == 0; }

  const_iterator begin() const { return const_iterator(&table_.slots(), 0); }
  const_iterator end() const { return const_iterator(&table_.slots(), table_.slots().size()); }

 private:
  Table table_;
};

// Enumerates in the order of first insertion; removing an entry keeps the relative
// order of the rest, and replacing a value keeps its place.
template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class InsertionOrderedMap {
 public:
  using Entry = std::pair<const K, V>;
  using iterator = typename std::list<Entry>::iterator;
  using const_iterator = typename std::list<Entry>::const_iterator;

  bool Add(const K& key, V value) {
    if (TryAdd(key, std::move(value))) return true;
    LogError("InsertionOrderedMap.Add: an entry with the same key is already present");
    return false;
  }
  bool TryAdd(const K& key, V value) {
    if (index_.count(key)) return false;
    Append(key, std::move(value));
    return true;
  }
  void Set(const K& key, V value) {
    const auto it = index_.find(key);
    if (it != index_.end()) {
      it->second->second = std::move(value);
    } else {
      Append(key, std::move(value));
    }
  }
  V& operator[](const K& key) {
    const auto it = index_.find(key);
    if (it != index_.end()) return it->second->second;
    return Append(key, V{})->second;
  }
  V* Find(const K& key) {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &it->second->second;
  }
  const V* Find(const K& key) const {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &it->second->second;
  }
  bool TryGetValue(const K& key, V& out) const {
    const V* v = Find(key);
    if (!v) return false;
    out = *v;
    return true;
  }
  bool ContainsKey(const K& key) const { return index_.count(key) != 0; }
  bool Remove(const K& key) {
    const auto it = index_.find(key);
    if (it == index_.end()) return false;
    entries_.erase(it->second);
    index_.erase(it);
    return true;
  }
  void Clear() {
    entries_.clear();
    index_.clear();
  }
  std::size_t Count() const { return index_.size(); }
  bool Empty() const { return index_.empty(); }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  auto Keys() const { return detail::ProjectedRange<const_iterator, detail::FirstOf>(begin(), end()); }
  auto Values() const { return detail::ProjectedRange<const_iterator, detail::SecondOf>(begin(), end()); }

 private:
  iterator Append(const K& key, V value) {
    entries_.emplace_back(key, std::move(value));
    const auto it = std::prev(entries_.end());
    index_.emplace(key, it);
    return it;
  }

  std::list<Entry> entries_;
  std::unordered_map<K, iterator, Hash, Eq> index_;
};

// Entries by ascending float key; a key already present is refused. Keys compare
// as floats do, so -0 and 0 are the same key. Kept in one sorted vector so that a
// map cleared and refilled every search allocates nothing once warmed up.
template <class V>
class SortedFloatMap {
 public:
  using Entry = std::pair<float, V>;
  using const_iterator = typename std::vector<Entry>::const_iterator;
  using iterator = typename std::vector<Entry>::iterator;

  // False when the key is present (the earlier entry stays) or is NaN (with an error).
  bool Add(float key, V value) {
    if (std::isnan(key)) {
      LogError("SortedFloatMap.Add: a NaN key has no place in the order");
      return false;
    }
    const auto it = LowerBound(key);
    if (it != entries_.end() && it->first == key) return false;
    entries_.emplace(it, key, std::move(value));
    return true;
  }
  const V* Find(float key) const {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                     [](const Entry& e, float k) { return e.first < k; });
    return it != entries_.end() && it->first == key ? &it->second : nullptr;
  }
  bool TryGetValue(float key, V& out) const {
    const V* v = Find(key);
    if (!v) return false;
    out = *v;
    return true;
  }
  bool ContainsKey(float key) const { return Find(key) != nullptr; }
  bool Remove(float key) {
    const auto it = LowerBound(key);
    if (it == entries_.end() || it->first != key) return false;
    entries_.erase(it);
    return true;
  }
  void Clear() { entries_.clear(); }
  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }

  // Values are mutable through the iterators; keys must not be changed.
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  iterator LowerBound(float key) {
    return std::lower_bound(entries_.begin(), entries_.end(), key,
                            [](const Entry& e, float k) { return e.first < k; });
  }
  std::vector<Entry> entries_;
};

}  // namespace engine
