/*
 * Reads and replaces the interface sound service through a slot held in the current engine's
 * services.
 */
#include "animation/AnimationPending.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

engine::ServiceSlot<IAnimationSounds>& Slot() {
  return engine::Services::Current().Get<engine::ServiceSlot<IAnimationSounds>>();
}

}  // namespace

IAnimationSounds& AnimationPending::Sounds() { return Slot().get(); }
void AnimationPending::SetSounds(IAnimationSounds* s) { Slot().set(s); }
