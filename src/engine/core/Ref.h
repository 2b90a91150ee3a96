/*
 * Provides a weak handle made of a slot and a generation. The key is taken from the object when
 * the handle is made, and each read looks it up in the calling thread's current store, which gives
 * null once the slot's generation has moved on. Copying and hashing use the key alone and need no
 * store.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "engine/core/ObjectStore.h"

namespace engine {

class Object;

namespace detail {
struct RefKey {
  uint32_t slot = 0, generation = 0;
};
RefKey KeyOf(const Object* obj);
}  // namespace detail

// A weak reference to an engine object: reads as null once the object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* obj) : key_(detail::KeyOf(obj)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : key_(other.key()) {}

  T* get() const {
    ObjectStore* store = ObjectStore::Current();
    // On a thread with no current store a reference reads as null, though its key is kept.
    if (!store || key_.slot == 0) return nullptr;
    return static_cast<T*>(store->Get(key_.slot, key_.generation));
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  template <class U>
  bool operator==(const Ref<U>& o) const {
    // Compares keys, not live objects: two references to the same destroyed object stay equal,
    // while a dead reference and an empty one differ here although both equal nullptr.
    return key_.slot == o.key().slot && key_.generation == o.key().generation;
  }
  bool operator==(const T* p) const { return get() == p; }

  // Same object of a base class: downcast (the caller knows the type).
  template <class U>
  Ref<U> StaticCast() const {
    Ref<U> r;
    r.key_ = key_;
    return r;
  }

  detail::RefKey key() const { return key_; }
  void reset() { key_ = {}; }

 private:
  template <class U>
  friend class Ref;
  detail::RefKey key_;
};

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
  std::size_t operator()(const engine::Ref<T>& r) const noexcept {
    return (static_cast<std::size_t>(r.key().slot) << 32) ^ r.key().generation;
  }
};
