#include "roles/RolesPorts.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<RoleSceneQueries> scene;
};

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

RoleSceneQueries& RolesPorts::SceneQueries() { return Ports().scene.get(); }
void RolesPorts::SetSceneQueries(RoleSceneQueries* s) { Ports().scene.set(s); }
