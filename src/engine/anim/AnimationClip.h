#pragma once

#include <string>
#include <vector>

#include "engine/anim/ClipChannels.h"
#include "engine/core/ClassInfo.h"
#include "engine/core/Object.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/WrapMode.h"

namespace engine {

class GameObject;

// A call a clip makes when its play head crosses `time`.
struct AnimationEvent {
  MM_SHARED(AnimationEvent)
 public:
  float time = 0;
  std::string functionName;
  std::string stringParameter;
  int intParameter = 0;
  float floatParameter = 0;
};

// One animated value: a property of the object at `path` below the animated root ("" is the root).
// Properties: localPosition.x/y/z, localRotation.x/y/z/w, localEulerAngles.x/y/z,
// localScale.x/y/z and active.
struct ClipCurve {
  std::string path;
  std::string property;
  AnimationCurve curve;
  // The property, parsed when the curve is set.
  ClipChannel channel = ClipChannel::Unknown;
  int component = 0;
};

class AnimationClip : public Object {
  MM_OBJECT(AnimationClip, Object)
 public:
  AnimationClip() : Object("") {}

  // The set length, or else the last key's time.
  float length() const;
  void set_length(float l) { length_ = l; }
  float frameRate = 60;
  WrapMode wrapMode = WrapMode::Default;
  bool legacy = true;

  // A copy; changing it changes nothing until written back.
  std::vector<AnimationEvent> events() const { return events_; }
  void set_events(std::vector<AnimationEvent> events);
  void AddEvent(const AnimationEvent& e);
  // The events in time order, without a copy (for the frame step).
  const std::vector<AnimationEvent>& eventsInOrder() const { return events_; }

  const std::vector<ClipCurve>& curves() const { return curves_; }
  // Replaces the curve of (path, property); an empty curve removes it.
  void SetCurve(const std::string& path, const std::string& property, const AnimationCurve& curve);
  void ClearCurves() { curves_.clear(); }
  bool empty() const { return curves_.empty(); }

  // Writes every curve's value at time t into the objects below `root`. Missing paths are skipped.
  void SampleAnimation(GameObject* root, float t) const;

 private:
  float length_ = -1;
  std::vector<AnimationEvent> events_;
  std::vector<ClipCurve> curves_;
};

}  // namespace engine
