#pragma once

#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// The per-run services of one engine: subsystem singletons, service slots and the small tables
// modules keep for a run. Each entry is made on first use and destroyed with its engine, the
// last made first, after the engine's objects are gone. Code that runs outside any engine (an
// offline tool, a parser test) gets a table of its own thread.
class Services {
 public:
  Services() = default;
  ~Services() { Clear(); }
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // The current engine's table, or the thread's own outside any engine.
  static Services& Current();

  // The entry of type T (one per type), made on first use.
  template <class T>
  T& Get() {
    return Get<T>(&kTypeKey<T>);
  }
  // The entry under `key` (the address of whatever names it), made on first use.
  template <class T>
  T& Get(const void* key) {
    if (auto it = index_.find(key); it != index_.end()) return *static_cast<T*>(it->second);
    return Add(key, new T());
  }
  // The entry of type T, made from `args` on first use (a module's run state made from its
  // engine: `services.Make<SceneRuntime>(engine)`); later calls return it and ignore `args`.
  template <class T, class... Args>
  T& Make(Args&&... args) {
    const void* key = &kTypeKey<T>;
    if (auto it = index_.find(key); it != index_.end()) return *static_cast<T*>(it->second);
    return Add(key, new T(std::forward<Args>(args)...));
  }
  // The entry of type T, or null when nothing made it yet.
  template <class T>
  T* Find() const {
    auto it = index_.find(&kTypeKey<T>);
    return it == index_.end() ? nullptr : static_cast<T*>(it->second);
  }
  bool Has(const void* key) const { return index_.contains(key); }
  std::size_t size() const { return entries_.size(); }

  // Destroys every entry, the last made first. An entry's destructor may reach the table again;
  // what it makes then is destroyed too.
  void Clear() {
    while (!entries_.empty()) {
      Entry e = entries_.back();
      entries_.pop_back();
      index_.erase(e.key);
      e.destroy(e.object);
    }
  }

 private:
  template <class T>
  static constexpr char kTypeKey = 0;

  template <class T>
  T& Add(const void* key, T* made) {
    entries_.push_back({key, made, [](void* p) { delete static_cast<T*>(p); }});
    index_.emplace(key, made);
    return *made;
  }

  struct Entry {
    const void* key;
    void* object;
    void (*destroy)(void*);
  };
  std::vector<Entry> entries_;
  std::unordered_map<const void*, void*> index_;
};

// A value of which every engine has its own: a subsystem's `Instance`, a module's table. It keeps
// nothing itself; each use reads the current engine's copy, so destroying the engine ends it.
// Declared as a static (`static inline engine::PerEngine<engine::Ref<X>> Instance;`).
template <class T>
class PerEngine {
 public:
  PerEngine() = default;
  PerEngine(const PerEngine&) = delete;
  PerEngine& operator=(const PerEngine&) = delete;

  T& value() const { return Services::Current().Get<T>(this); }
  // As the value's own (a Ref or a shared_ptr): the object it points at.
  decltype(auto) operator*() const { return *value(); }
  T& operator->() const { return value(); }  // chains to the value's own operator->
  operator T&() const { return value(); }
  explicit operator bool() const { return static_cast<bool>(value()); }

  auto get() const { return value().get(); }
  void reset() { value() = T{}; }
  template <class U>
    requires std::is_assignable_v<T&, U&&>
  PerEngine& operator=(U&& v) {
    value() = std::forward<U>(v);
    return *this;
  }
  template <class U>
  bool operator==(const U& other) const {
    return value() == other;
  }
};

}  // namespace engine
