#include "engine/anim/Animator.h"

namespace engine {

std::vector<AnimationClip*> RuntimeAnimatorController::animationClips() const {
  std::vector<AnimationClip*> out;
  for (const auto& c : clips)
    if (AnimationClip* clip = c.get()) out.push_back(clip);
  return out;
}

void Animator::Play(const std::string& stateName, int, float) {
  played_.push_back(stateName);
  if (played_.size() > kPlayRecordSize) played_.pop_front();
}

float Animator::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

int Animator::GetInteger(const std::string& name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}

bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

}  // namespace engine
