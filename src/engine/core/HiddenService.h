#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace engine {

// The one live object of class T in the running engine's store, or null. Per-engine services
// that are engine objects (so that they go with their engine) are found through this.
template <class T>
T* FindHiddenService() {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  T* found = nullptr;
  e->store.ForEach([&](Object* o) {
    if (auto* s = dynamic_cast<T*>(o); s && !s->destroyMarked() && !found) found = s;
  });
  return found;
}

// The running engine's service of class T, made by `make()` (which returns a new T*) the first
// time it is asked for.
template <class T, class Make>
T& GetHiddenService(Make&& make) {
  thread_local Ref<Object> cached;
  if (auto* s = dynamic_cast<T*>(cached.get()); s && !s->destroyMarked()) return *s;
  Engine::Require();
  T* found = FindHiddenService<T>();
  if (!found) found = make();
  cached = found;
  return *found;
}

}  // namespace engine
