#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/ClassInfo.h"

namespace engine {
class SkeletonAnimation;
struct TrackEntry;
}  // namespace engine

// One entry of a skeletal UI sequence: an animation of the skeleton and whether it loops.
struct animConfig {
  MM_SHARED(animConfig)
 public:
  std::string aniName;
  bool loop = false;
};

// Plays a list of the skeleton's animations in turn, entry k on track k, from its first frame:
// when a non-looping entry ends, Lua "OnVeldoAnimEnd"(object name, entry name) is called and the
// next entry plays; a looping entry ends the sequence. Play starts one animation on a track of
// the caller's choice, whose end is told as "OnVeldoAnimEnd"(object name, track index).
class veldoAnimationControl : public engine::Behaviour {
  MM_OBJECT(veldoAnimationControl, engine::Behaviour)
 public:
  veldoAnimationControl() = default;

  engine::Ref<engine::SkeletonAnimation> veldoAni;
  std::vector<std::shared_ptr<animConfig>> animList;
  int curAniState = 0;

  void Play(int id, const std::string& name, bool bLoop);

  void Start() override;
  void OnDestroy() override;

 private:
  void PlayEntry();
  void OnAniEnd(engine::TrackEntry* entry);
  void OnPlayEnd(engine::TrackEntry* entry);
  void Unsubscribe(void (veldoAnimationControl::*handler)(engine::TrackEntry*));

  bool sequenceWaits_ = false;
  std::vector<int> playedTracks_;  // Play's non-looping tracks whose end is awaited
};

void ReflectveldoAnimationControl();
