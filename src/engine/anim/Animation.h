#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {

class AnimationSystem;

// The play state of one clip inside an Animation.
class AnimState {
  MM_SHARED(AnimState)
 public:
  std::string name;
  Ref<AnimationClip> clip;
  float time = 0;
  float speed = 1;
  float weight = 0;
  bool enabled = false;
  WrapMode wrapMode = WrapMode::Default;
  int layer = 0;

  float length() const;
  float normalizedTime() const;
  void set_normalizedTime(float t) { time = t * length(); }

  // Playback bookkeeping of the frame step (AnimationSystem).
  // Bumped whenever the state is started or stopped, so that a step that called event handlers
  // can tell whether the state it collected events for is still the one playing.
  unsigned serial = 0;
  // The next step's event range includes its start time (set by Play).
  bool fromStart = false;
  // A clip of length 0 fires its events once per Play.
  bool zeroLengthDone = false;
  // Cross-fade: the weight moves linearly to fadeTarget over the fadeLeft seconds that remain;
  // a state fading out stops when it reaches 0.
  float fadeTarget = 0;
  float fadeLeft = 0;
  bool stopWhenFaded = false;
  // The clip time the last step sampled (time after the wrap mode).
  float sampleTime = 0;

  // Starts from the beginning at full weight; Halt stops and rewinds.
  void Start(float startWeight);
  void Halt();
};

enum class AnimationCullingType { AlwaysAnimate = 0, BasedOnRenderers = 1 };
enum class PlayMode { StopSameLayer = 0, StopAll = 4 };

// The legacy clip player: clips by name, each with its state. Playing sets the states; the
// frame step (AnimationSystem) advances them while the component is enabled.
class Animation : public Behaviour {
  MM_OBJECT(Animation, Behaviour)
 public:
  Animation() = default;

  AnimationClip* clip() const { return clip_.get(); }
  // The default clip; joins the clip list under its own name.
  void set_clip(AnimationClip* c);
  bool playAutomatically = true;
  WrapMode wrapMode = WrapMode::Default;
  AnimationCullingType cullingType = AnimationCullingType::AlwaysAnimate;

  // Replaces a clip of the same name.
  void AddClip(AnimationClip* clip, const std::string& name);
  void RemoveClip(const std::string& name);
  void RemoveClip(AnimationClip* clip);
  int GetClipCount() const { return static_cast<int>(states_.size()); }
  AnimationClip* GetClip(const std::string& name) const;
  // The clips in order, as templates store them.
  std::vector<AnimationClip*> clips() const;
  void set_clips(const std::vector<AnimationClip*>& clips);

  // Empty name: the default clip. False when there is no such clip.
  bool Play(const std::string& name = "", PlayMode mode = PlayMode::StopSameLayer);
  bool CrossFade(const std::string& name, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
  void Stop();
  void Stop(const std::string& name);
  bool IsPlaying(const std::string& name) const;
  bool isPlaying() const;
  // Writes the enabled states' clips at their times into the transforms.
  void Sample();
  AnimState* operator[](const std::string& name) const;
  std::shared_ptr<AnimState> State(const std::string& name) const;
  const std::vector<std::shared_ptr<AnimState>>& states() const { return states_; }

  // The wrap mode a state plays with: its own, else the clip's, else the component's, else Once.
  WrapMode EffectiveWrapMode(const AnimState& s) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<AnimationClip> clip_;
  std::vector<std::shared_ptr<AnimState>> states_;
  Ref<AnimationSystem> system_;  // the system stepping this component while it is enabled
};

}  // namespace engine
