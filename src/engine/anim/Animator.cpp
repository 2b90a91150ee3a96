/*
 * Keeps an animator's parameters and play requests as plain data and shows them to scripts through
 * reflection. The setters in the header write into one map per type, the getters here read those
 * maps with a default, and Play appends to a bounded record without using its layer and time
 * arguments.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimTypes.h"
#include "engine/core/Reflect.h"

namespace engine {

std::vector<AnimationClip*> RuntimeAnimatorController::animationClips() const {
  std::vector<AnimationClip*> out;
  // References that resolve to null are skipped, so the result can be shorter than clips and its
  // indices need not match.
  for (const auto& c : clips)
    if (AnimationClip* clip = c.get()) out.push_back(clip);
  return out;
}

void Animator::Play(const std::string& stateName, int, float) {
  played_.push_back(stateName);
  // Each call adds one name, so dropping one is enough: the 33rd call evicts the first.
  if (played_.size() > kPlayRecordSize) played_.pop_front();
}

float Animator::GetFloat(const std::string& name) const {
  // An unset name reads as 0 and is not added.
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

int Animator::GetInteger(const std::string& name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}

bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  // Triggers share this map, so a set trigger reads as true here.
  return it != bools_.end() && it->second;
}

void ReflectAnimator() {
  constexpr uint32_t kSer = Serialized | LuaRead | LuaWrite;
  Reflect<RuntimeAnimatorController>().Prop("animationClips", &RuntimeAnimatorController::animationClips);
  Reflect<Animator>()
      .Prop("runtimeAnimatorController", &Animator::runtimeAnimatorController,
            &Animator::set_runtimeAnimatorController, kSer)
      .Field("speed", &Animator::speed)
      .Field("cullingMode", &Animator::cullingMode)
      .Field("applyRootMotion", &Animator::applyRootMotion)
      .Method("Play", &Animator::Play, {Variant(-1), Variant(0.0f)})
      .Method("SetFloat", &Animator::SetFloat)
      .Method("GetFloat", &Animator::GetFloat)
      .Method("SetInteger", &Animator::SetInteger)
      .Method("GetInteger", &Animator::GetInteger)
      .Method("SetBool", &Animator::SetBool)
      .Method("GetBool", &Animator::GetBool)
      .Method("SetTrigger", &Animator::SetTrigger)
      .Method("ResetTrigger", &Animator::ResetTrigger);
}

}  // namespace engine
