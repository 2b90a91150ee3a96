/*
 * Keeps the running engine's cameras in one list ordered by instance id, held by an engine object.
 * Find tries a per-thread cache before it scans the object store; Get builds on it and, when it
 * has to make the registry, also hooks the cameras' frame render into the engine. Add and Remove
 * drop dead references as they go.
 */
#include "engine/camera/CameraRegistry.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {
thread_local Ref<Object> t_cached;
}

CameraRegistry* CameraRegistry::Find() {
  // The cached object is always a registry; its class record says so for less than a cast.
  if (Object* o = t_cached.get(); o && o->GetClassInfo().IsA(StaticClass()) && !o->destroyMarked())
    return static_cast<CameraRegistry*>(o);
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  CameraRegistry* found = nullptr;
  e->store.ForEach([&](Object* o) {
    if (auto* r = dynamic_cast<CameraRegistry*>(o); r && !r->destroyMarked() && !found) found = r;
  });
  if (found) t_cached = found;
  return found;
}

CameraRegistry& CameraRegistry::Get() {
  if (CameraRegistry* r = Find()) return *r;
  Engine& e = Engine::Require();
  auto* made = Object::New<CameraRegistry>();
  t_cached = made;
  // The cameras' render step runs once a run has cameras.
  e.hooks.render.push_back([] { Camera::RenderFrame(); });
  return *made;
}

void CameraRegistry::Add(Camera* c) {
  // Dead references must go first, since the search below dereferences the entries. With ids 3, 7,
  // 9, adding 8 inserts before 9; adding 7 again changes nothing.
  std::erase_if(cameras_, [](const Ref<Camera>& r) { return r.get() == nullptr; });
  const int32_t id = c->GetInstanceID();
  auto at = std::lower_bound(cameras_.begin(), cameras_.end(), id,
                             [](const Ref<Camera>& r, int32_t v) { return r->GetInstanceID() < v; });
  if (at != cameras_.end() && at->get() == c) return;
  cameras_.insert(at, Ref<Camera>(c));
}

void CameraRegistry::Remove(Camera* c) {
  std::erase_if(cameras_, [c](const Ref<Camera>& r) {
    Camera* p = r.get();
    return p == nullptr || p == c;
  });
  if (current.get() == c) current.reset();
}

}  // namespace engine
