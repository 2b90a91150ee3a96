#include "scene/ScenePorts.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<ISceneCamera> camera;
  engine::ServiceSlot<ISceneSound> sound;
};

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

ISceneCamera& ScenePorts::Camera() { return Ports().camera.get(); }
void ScenePorts::SetCamera(ISceneCamera* s) { Ports().camera.set(s); }
ISceneSound& ScenePorts::Sound() { return Ports().sound.get(); }
void ScenePorts::SetSound(ISceneSound* s) { Ports().sound.set(s); }
