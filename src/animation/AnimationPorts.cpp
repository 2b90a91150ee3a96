#include "animation/AnimationPorts.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<IMainCameraShake> shake;
  engine::ServiceSlot<IAnimationSound> sound;
};
Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IMainCameraShake& AnimationPorts::CameraShake() { return Ports().shake.get(); }
IAnimationSound& AnimationPorts::Sound() { return Ports().sound.get(); }
void AnimationPorts::SetCameraShake(IMainCameraShake* s) { Ports().shake.set(s); }
void AnimationPorts::SetSound(IAnimationSound* s) { Ports().sound.set(s); }
