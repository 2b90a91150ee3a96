#include "engine/anim/Animation.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

float AnimState::length() const {
  const AnimationClip* c = clip.get();
  return c ? c->length() : 0;
}

float AnimState::normalizedTime() const {
  float l = length();
  return l > 0 ? time / l : 0;
}

void Animation::set_clip(AnimationClip* c) {
  clip_ = c;
  if (c && !GetClip(c->name())) AddClip(c, c->name());
}

void Animation::AddClip(AnimationClip* clip, const std::string& name) {
  if (!clip) return;
  if (auto s = State(name)) {
    s->clip = clip;
    return;
  }
  auto s = std::make_shared<AnimState>();
  s->name = name;
  s->clip = clip;
  s->wrapMode = clip->wrapMode;
  states_.push_back(std::move(s));
}

void Animation::RemoveClip(const std::string& name) {
  states_.erase(std::remove_if(states_.begin(), states_.end(), [&](const auto& s) { return s->name == name; }),
                states_.end());
}

void Animation::RemoveClip(AnimationClip* clip) {
  states_.erase(std::remove_if(states_.begin(), states_.end(), [&](const auto& s) { return s->clip.get() == clip; }),
                states_.end());
}

AnimationClip* Animation::GetClip(const std::string& name) const {
  auto s = State(name);
  return s ? s->clip.get() : nullptr;
}

std::vector<AnimationClip*> Animation::clips() const {
  std::vector<AnimationClip*> out;
  for (const auto& s : states_) out.push_back(s->clip.get());
  return out;
}

void Animation::set_clips(const std::vector<AnimationClip*>& clips) {
  states_.clear();
  for (AnimationClip* c : clips)
    if (c) AddClip(c, c->name());
  if (AnimationClip* c = clip_.get()) set_clip(c);
}

bool Animation::Play(const std::string& name, PlayMode mode) {
  std::string target = name;
  if (target.empty()) {
    AnimationClip* c = clip_.get();
    if (!c) return false;
    target = c->name();
  }
  auto s = State(target);
  if (!s || !s->clip.get()) return false;
  for (const auto& other : states_) {
    if (other == s) continue;
    if (mode == PlayMode::StopAll || other->layer == s->layer) {
      other->enabled = false;
      other->weight = 0;
      other->time = 0;
    }
  }
  s->enabled = true;
  s->weight = 1;
  s->time = 0;
  return true;
}

bool Animation::CrossFade(const std::string& name, float, PlayMode mode) { return Play(name, mode); }

void Animation::Stop() {
  for (const auto& s : states_) {
    s->enabled = false;
    s->weight = 0;
    s->time = 0;
  }
}

void Animation::Stop(const std::string& name) {
  if (auto s = State(name)) {
    s->enabled = false;
    s->weight = 0;
    s->time = 0;
  }
}

bool Animation::IsPlaying(const std::string& name) const {
  auto s = State(name);
  return s && s->enabled;
}

bool Animation::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled; });
}

void Animation::Sample() {
  for (const auto& s : states_)
    if (s->enabled && s->clip.get()) s->clip->SampleAnimation(gameObject(), s->time);
}

AnimState* Animation::operator[](const std::string& name) const { return State(name).get(); }

std::shared_ptr<AnimState> Animation::State(const std::string& name) const {
  for (const auto& s : states_)
    if (s->name == name) return s;
  return nullptr;
}

void Animation::OnEnable() {
  if (playAutomatically && clip_.get()) Play();
}

}  // namespace engine
