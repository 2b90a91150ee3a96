#include "animation/AnimationPending.h"

#include "engine/camera/Camera.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

bool IAnimationPresentation::HasCameraShake() { return engine::Camera::main() != nullptr; }

namespace {

engine::ServiceSlot<IAnimationPresentation>& Slot() {
  return engine::Services::Current().Get<engine::ServiceSlot<IAnimationPresentation>>();
}

}  // namespace

IAnimationPresentation& AnimationPending::Presentation() { return Slot().get(); }
void AnimationPending::SetPresentation(IAnimationPresentation* s) { Slot().set(s); }
