#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

// A per-engine service that is an engine object (so that it goes with its engine's objects),
// held in the engine's service table.
template <class T>
struct HiddenServiceRef {
  Ref<T> object;
};

// The running engine's service of class T, or null before it is made (or once destroyed).
template <class T>
T* FindHiddenService() {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  T* s = e->services.Get<HiddenServiceRef<T>>().object.get();
  return s && !s->destroyMarked() ? s : nullptr;
}

// The running engine's service of class T, made by `make()` (which returns a new T*) the first
// time it is asked for.
template <class T, class Make>
T& GetHiddenService(Make&& make) {
  Engine& e = Engine::Require();
  if (T* s = FindHiddenService<T>()) return *s;
  T* made = make();
  e.services.Get<HiddenServiceRef<T>>().object = made;
  return *made;
}

}  // namespace engine
