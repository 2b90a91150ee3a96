/*
 * Plays named clips on a game object by keeping one AnimState for each name. Play, CrossFade and
 * Stop do not move time themselves; they set the enabled, weight and fade fields of the states,
 * and Sample applies the clips at the times held there. While enabled, the component is entered in
 * an AnimationSystem. The states are shared pointers, so a script can hold one after its clip has
 * been removed. ReflectAnimation exposes all this to serialization and Lua.
 */
#include "engine/anim/Animation.h"

#include <algorithm>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace engine {

float AnimState::length() const {
  const AnimationClip* c = clip.get();
  return c ? c->length() : 0;
}

// Not wrapped to 0..1: time 3 in a clip of length 2 gives 1.5. A missing or zero-length clip gives
// 0 instead of a division by zero.
float AnimState::normalizedTime() const {
  float l = length();
  return l > 0 ? time / l : 0;
}

// Clears the traces of an earlier run, a pending fade-out included, which could otherwise stop the
// new one. The changed serial tells this run from the one before.
void AnimState::Start(float startWeight) {
  enabled = true;
  weight = startWeight;
  time = 0;
  sampleTime = 0;
  fromStart = true;
  zeroLengthDone = false;
  fadeLeft = 0;
  stopWhenFaded = false;
  ++serial;
}

// Counts serial up as well, so a stop followed by a start differs from a run that was never
// interrupted.
void AnimState::Halt() {
  enabled = false;
  weight = 0;
  time = 0;
  fadeLeft = 0;
  stopWhenFaded = false;
  ++serial;
}

void Animation::set_clip(AnimationClip* c) {
  clip_ = c;
  // The default clip also needs a state, as Play looks it up by name. If the name already has a
  // clip, that state is kept, even when its clip is a different one.
  if (c && !GetClip(c->name())) AddClip(c, c->name());
}

void Animation::AddClip(AnimationClip* clip, const std::string& name) {
  if (!clip) return;
  // A known name only swaps the clip; the state keeps its time, weight, layer and wrap mode, and
  // goes on playing if it was.
  if (auto s = State(name)) {
    s->clip = clip;
    return;
  }
  auto s = std::make_shared<AnimState>();
  s->name = name;
  s->clip = clip;
  // Copied once: a later change of the clip's wrapMode reaches this state only if the copy is
  // Default.
  s->wrapMode = clip->wrapMode;
  states_.push_back(std::move(s));
}

void Animation::RemoveClip(const std::string& name) {
  std::erase_if(states_, [&](const auto& s) {
    if (s->name != name) return false;
    // Others may still hold the state after the erase, so it is stopped first and does not stay
    // enabled in their hands.
    s->Halt();
    return true;
  });
}

// Matches the clip and not the name, so a clip added under two names loses both states.
void Animation::RemoveClip(AnimationClip* clip) {
  std::erase_if(states_, [&](const auto& s) {
    if (s->clip.get() != clip) return false;
    s->Halt();
    return true;
  });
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
  // Null entries are skipped, and of two clips with the same name the later one takes the state.
  for (AnimationClip* c : clips)
    if (c) AddClip(c, c->name());
  // The list may lack the default clip, whose state was dropped by the clear, so it is added
  // again.
  if (AnimationClip* c = clip_.get()) set_clip(c);
}

// Restarts the state from time 0 at full weight, even if it is already playing. An empty name
// means the default clip.
bool Animation::Play(const std::string& name, PlayMode mode) {
  std::string target = name;
  if (target.empty()) {
    AnimationClip* c = clip_.get();
    if (!c) return false;
    target = c->name();
  }
  auto s = State(target);
  // Tested before the other states are touched, so a failed call leaves what is playing alone.
  if (!s || !s->clip.get()) return false;
  for (const auto& other : states_) {
    if (other == s) continue;
    // Without StopAll, only states on the same layer give way; those on other layers play on.
    if (mode == PlayMode::StopAll || other->layer == s->layer) other->Halt();
  }
  s->Start(1);
  return true;
}

bool Animation::CrossFade(const std::string& name, float fadeLength, PlayMode mode) {
  // Zero, negative and NaN lengths leave nothing to fade over and switch at once.
  if (!(fadeLength > 0)) return Play(name, mode);
  std::string target = name.empty() && clip_.get() ? clip_->name() : name;
  auto s = State(target);
  if (!s || !s->clip.get()) return false;
  for (const auto& other : states_) {
    // Stopped states have nothing to fade out. One that is already fading gets the new length from
    // its present weight.
    if (other == s || !other->enabled) continue;
    if (mode == PlayMode::StopAll || other->layer == s->layer) {
      // With a fade of 0.3 from "walk" to "run", "walk" gets target 0 and 0.3 left, and "run" gets
      // target 1 and 0.3 left.
      other->fadeTarget = 0;
      other->fadeLeft = fadeLength;
      other->stopWhenFaded = true;
    }
  }
  // A state already playing fades up from where it is; a stopped one starts from its beginning.
  if (!s->enabled) s->Start(0);
  s->fadeTarget = 1;
  s->fadeLeft = fadeLength;
  // The state may itself be fading out from an earlier CrossFade; with the flag left set it would
  // be stopped at the end of this fade.
  s->stopWhenFaded = false;
  return true;
}

void Animation::Stop() {
  for (const auto& s : states_) s->Halt();
}

void Animation::Stop(const std::string& name) {
  if (auto s = State(name)) s->Halt();
}

bool Animation::IsPlaying(const std::string& name) const {
  auto s = State(name);
  return s && s->enabled;
}

// Looks at enabled alone, so a state that has just started to fade in at weight 0 counts as
// playing.
bool Animation::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled; });
}

// Applies the enabled states in the order they were added, at their present time, without
// advancing them.
void Animation::Sample() {
  for (const auto& s : states_)
    if (s->enabled && s->clip.get()) s->clip->SampleAnimation(gameObject(), s->time);
}

// The pointer does not keep the state alive; it can dangle once the state is removed, unless
// someone holds the shared pointer from State.
AnimState* Animation::operator[](const std::string& name) const { return State(name).get(); }

std::shared_ptr<AnimState> Animation::State(const std::string& name) const {
  // AddClip keeps names unique, but scripts may write a state's name; if two become equal, the
  // first one is found.
  for (const auto& s : states_)
    if (s->name == name) return s;
  return nullptr;
}

// The first mode that is not Default wins, in the order state, clip, component. With Default on
// the state and the clip and Loop on the component, the result is Loop; with Default everywhere it
// is Once.
WrapMode Animation::EffectiveWrapMode(const AnimState& s) const {
  if (s.wrapMode != WrapMode::Default) return s.wrapMode;
  if (const AnimationClip* c = s.clip.get(); c && c->wrapMode != WrapMode::Default) return c->wrapMode;
  if (wrapMode != WrapMode::Default) return wrapMode;
  return WrapMode::Once;
}

void Animation::OnEnable() {
  AnimationSystem& system = AnimationSystem::Get();
  // Remembered so that OnDisable leaves the very system that was joined here, whichever one Get
  // would return by then.
  system_ = &system;
  system.Add(this);
  if (playAutomatically && clip_.get()) Play();
}

void Animation::OnDisable() {
  // Null when no system was joined or the reference no longer leads to one; there is then nothing
  // to leave.
  if (AnimationSystem* system = system_.get()) system->Remove(this);
}

// Scripts pass the play mode as an int. Default arguments fill the last parameters: CrossFade
// lists two for three, so its name is required, the fade is 0.3 and the mode 0. "get_Item" binds
// State and not operator[], so a script gets the shared pointer and keeps the state alive.
void ReflectAnimation() {
  constexpr uint32_t kSer = Serialized | LuaRead | LuaWrite;
  Reflect<AnimState>()
      .Field("name", &AnimState::name, LuaRead | LuaWrite)
      .Field("clip", &AnimState::clip, LuaRead)
      .Field("time", &AnimState::time, LuaRead | LuaWrite)
      .Field("speed", &AnimState::speed, LuaRead | LuaWrite)
      .Field("weight", &AnimState::weight, LuaRead | LuaWrite)
      .Field("enabled", &AnimState::enabled, LuaRead | LuaWrite)
      .Field("wrapMode", &AnimState::wrapMode, LuaRead | LuaWrite)
      .Field("layer", &AnimState::layer, LuaRead | LuaWrite)
      .Prop("length", &AnimState::length)
      .Prop("normalizedTime", &AnimState::normalizedTime, &AnimState::set_normalizedTime);
  Reflect<Animation>()
      .Prop("clip", &Animation::clip, &Animation::set_clip, kSer)
      .Prop("clips", &Animation::clips, &Animation::set_clips, Serialized)
      .Field("playAutomatically", &Animation::playAutomatically)
      .Field("wrapMode", &Animation::wrapMode)
      .Field("cullingType", &Animation::cullingType)
      .Method("AddClip", [](Animation& a, AnimationClip* c, const std::string& n) { a.AddClip(c, n); })
      .Method("RemoveClip", [](Animation& a, const std::string& n) { a.RemoveClip(n); })
      .Method("GetClipCount", &Animation::GetClipCount)
      .Method("GetClip", &Animation::GetClip)
      .Method("Play", [](Animation& a, const std::string& n, int mode) { return a.Play(n, static_cast<PlayMode>(mode)); },
              {Variant(""), Variant(0)})
      .Method("CrossFade",
              [](Animation& a, const std::string& n, float fade, int mode) {
                return a.CrossFade(n, fade, static_cast<PlayMode>(mode));
              },
              {Variant(0.3f), Variant(0)})
      .Method("Stop", [](Animation& a, const std::string& n) { n.empty() ? a.Stop() : a.Stop(n); }, {Variant("")})
      .Method("IsPlaying", &Animation::IsPlaying)
      .Prop("isPlaying", &Animation::isPlaying)
      .Method("Sample", &Animation::Sample)
      .Method("get_Item", &Animation::State);
}

}  // namespace engine
