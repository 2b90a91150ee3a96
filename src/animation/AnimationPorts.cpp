#include "animation/AnimationPorts.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

engine::ServiceSlot<IMainCameraShake>& Shake() {
  return engine::Services::Current().Get<engine::ServiceSlot<IMainCameraShake>>();
}

}  // namespace

IMainCameraShake& AnimationPorts::CameraShake() { return Shake().get(); }
void AnimationPorts::SetCameraShake(IMainCameraShake* s) { Shake().set(s); }
