#include "scene/ScenePorts.h"

#include "engine/core/GameObject.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<ISceneCamera> camera;
  engine::ServiceSlot<ISceneSound> sound;
  engine::ServiceSlot<ISceneHud> hud;
  engine::ServiceSlot<ISceneEffects> effects;
  engine::ServiceSlot<ISceneQuestAreas> questAreas;
};

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

ISceneCamera& ScenePorts::Camera() { return Ports().camera.get(); }
void ScenePorts::SetCamera(ISceneCamera* s) { Ports().camera.set(s); }
ISceneSound& ScenePorts::Sound() { return Ports().sound.get(); }
void ScenePorts::SetSound(ISceneSound* s) { Ports().sound.set(s); }
ISceneHud& ScenePorts::Hud() { return Ports().hud.get(); }
void ScenePorts::SetHud(ISceneHud* s) { Ports().hud.set(s); }
ISceneEffects& ScenePorts::Effects() { return Ports().effects.get(); }
void ScenePorts::SetEffects(ISceneEffects* s) { Ports().effects.set(s); }
ISceneQuestAreas& ScenePorts::QuestAreas() { return Ports().questAreas.get(); }
void ScenePorts::SetQuestAreas(ISceneQuestAreas* s) { Ports().questAreas.set(s); }

void ISceneEffects::DeleteEffect(const std::string& path, engine::GameObject* obj) {
  (void)path;
  if (obj) engine::Object::Destroy(obj);
}
