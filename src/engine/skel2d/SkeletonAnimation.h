#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Module.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

// The data of one 2D skeleton, as far as playback needs it: each animation's duration in
// seconds. Loaded from ".skel" assets: {"animations": {"<name>": <seconds>, ...}}.
class SkeletonData : public Object {
  MM_OBJECT(SkeletonData, Object)
 public:
  SkeletonData() = default;
  std::map<std::string, float, std::less<>> durations;
  // Null for an unknown animation.
  const float* FindDuration(std::string_view animation) const;
};

// One animation playing on one track. `trackTime` runs on game time from 0.
struct TrackEntry {
  int trackIndex = 0;
  std::string animationName;
  bool loop = false;
  float duration = 0;
  float trackTime = 0;
  int completions = 0;
};

// The tracks of one skeleton. Each step advances every track: a track whose time passes its
// animation's duration raises Complete (once per loop for a looping animation); a non-looping
// animation then ends: End is raised and the track is empty, or takes the animation queued on it.
class SkeletonAnimationState {
 public:
  explicit SkeletonAnimationState(const Ref<SkeletonData>* data) : data_(data) {}

  // Plays `animation` on `track` at once, replacing what played there; null (logged) for an
  // animation the skeleton does not have or a negative track.
  TrackEntry* SetAnimation(int track, const std::string& animation, bool loop);
  // Queues `animation` to follow the track's current one when that ends (at once on an empty
  // track).
  TrackEntry* AddAnimation(int track, const std::string& animation, bool loop);
  // The animation playing on `track`; null for an empty track.
  TrackEntry* GetCurrent(int track) const;
  void ClearTrack(int track);
  void ClearTracks();

  void Update(float delta);

  Event<TrackEntry*> Complete;
  Event<TrackEntry*> End;

 private:
  struct Track {
    std::shared_ptr<TrackEntry> current;
    std::vector<std::shared_ptr<TrackEntry>> queued;
  };
  std::shared_ptr<TrackEntry> MakeEntry(int track, const std::string& animation, bool loop) const;
  Track* TrackAt(int track, bool grow);

  const Ref<SkeletonData>* data_;
  std::vector<Track> tracks_;
};

// A 2D skeleton on an object: its data and the state of its tracks, stepped each frame on game
// time × timeScale.
class SkeletonAnimation : public Behaviour {
  MM_OBJECT(SkeletonAnimation, Behaviour)
 public:
  SkeletonAnimation() = default;

  Ref<SkeletonData> skeletonData;
  float timeScale = 1;
  SkeletonAnimationState& state() { return state_; }

  void Update() override;

 private:
  SkeletonAnimationState state_{&skeletonData};
};

// Declares the classes and registers the ".skel" loader. Safe to call more than once.
void RegisterSkel2dTypes();
// Reads ".skel" text; null with `error` set for text that is not such an object.
SkeletonData* ParseSkeletonData(std::string_view text, std::string& error);

const Module& Skel2dModule();

}  // namespace engine
