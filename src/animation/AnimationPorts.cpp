/*
 * Keeps the module's three ports in one Slots object in the current engine's services, and
 * supplies the default effect pool.
 */
#include "animation/AnimationPorts.h"

#include "engine/core/GameObject.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

namespace {

struct Slots {
  engine::ServiceSlot<IMainCameraShake> shake;
  engine::ServiceSlot<IAnimationSound> sound;
  engine::ServiceSlot<IAnimationEffects> effects;
};
Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

// The path serves only as the new object's name; nothing is loaded from it. The callback runs
// before this method returns, so a caller must have its own state ready first.
void IAnimationEffects::LoadEffect(const std::string& path, Arrived arrived) {
  engine::GameObject* effect = engine::GameObject::Create(path);
  engine::GameObject* line = engine::GameObject::Create("line");
  // The line must be a child, because the spider script looks for its renderer on the effect's
  // first child.
  line->transform()->SetParent(effect->transform(), false);
  line->AddComponent<engine::LineRenderer>();
  if (arrived) arrived(effect);
}

void IAnimationEffects::DeleteEffect(const std::string&, engine::GameObject* effect) {
  if (effect) engine::Object::Destroy(effect);
}

IMainCameraShake& AnimationPorts::CameraShake() { return Ports().shake.get(); }
IAnimationSound& AnimationPorts::Sound() { return Ports().sound.get(); }
IAnimationEffects& AnimationPorts::Effects() { return Ports().effects.get(); }
void AnimationPorts::SetCameraShake(IMainCameraShake* s) { Ports().shake.set(s); }
void AnimationPorts::SetSound(IAnimationSound* s) { Ports().sound.set(s); }
void AnimationPorts::SetEffects(IAnimationEffects* s) { Ports().effects.set(s); }
