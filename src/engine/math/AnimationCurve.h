#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engine/math/WrapMode.h"

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;

  constexpr Keyframe() = default;
  // Flat tangents.
  constexpr Keyframe(float t, float v) : time(t), value(v) {}
  constexpr Keyframe(float t, float v, float in, float out) : time(t), value(v), inTangent(in), outTangent(out) {}
};

// Keys kept sorted by time; cubic Hermite between neighbouring keys.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys);
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // Straight line: both keys carry the slope as tangents.
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // Flat tangents at both ends.
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);

  // 0 for an empty curve. Outside the key range the wrap modes apply; an
  // infinite tangent holds the earlier key's value (a step).
  float Evaluate(float time) const;

  // Index of the new key, or -1 when a key already sits at that time.
  int AddKey(Keyframe key);
  // The new key gets flat tangents.
  int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
  // Replaces key `index`, keeping the order by time; the key's new index, or
  // -1 when the index is out of range or another key sits at the new time.
  int MoveKey(int index, Keyframe key);
  // False for an index out of range.
  bool RemoveKey(int index);
  void SetKeys(std::vector<Keyframe> keys);

  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  // Key `index`; index must be in range.
  const Keyframe& operator[](int index) const { return keys_[static_cast<size_t>(index)]; }

  WrapMode preWrapMode = WrapMode::Clamp;
  WrapMode postWrapMode = WrapMode::Clamp;

 private:
  float WrapTime(float time) const;

  std::vector<Keyframe> keys_;
};

}  // namespace engine
