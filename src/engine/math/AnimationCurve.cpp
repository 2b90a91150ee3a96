/*
 * Keeps keyframes sorted by time and evaluates the curve between them by cubic Hermite
 * interpolation. Keys with non-finite times are dropped or refused, because the binary searches
 * rely on the order. Evaluation first maps a time outside the keys into their range by the wrap
 * mode, then finds the surrounding segment and blends its two values and tangents.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

namespace {

bool ByTime(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  // Non-finite times would break the ordering.
  std::erase_if(keys, [](const Keyframe& k) { return !std::isfinite(k.time); });
  // Stable, so keys sharing a time keep their given order; evaluating at exactly that time then
  // yields the last of them.
  std::stable_sort(keys.begin(), keys.end(), ByTime);
  keys_ = std::move(keys);
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  // Equal times would divide by zero below, so the curve becomes a single key and valueEnd is
  // ignored.
  if (timeStart == timeEnd) return AnimationCurve{Keyframe(timeStart, valueStart)};
  const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
  return AnimationCurve{Keyframe(timeStart, valueStart, 0, slope), Keyframe(timeEnd, valueEnd, slope, 0)};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  if (timeStart == timeEnd) return AnimationCurve{Keyframe(timeStart, valueStart)};
  return AnimationCurve{Keyframe(timeStart, valueStart), Keyframe(timeEnd, valueEnd)};
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  return Linear(timeStart, value, timeEnd, value);
}

float AnimationCurve::WrapTime(float time) const {
  const float first = keys_.front().time;
  const float last = keys_.back().time;
  const float span = last - first;
  WrapMode mode;
  if (time < first) {
    mode = preWrapMode;
  } else if (time > last) {
    mode = postWrapMode;
  } else {
    return time;
  }
  if (span > 0 && std::isfinite(time)) {
    // With keys from 1 to 3, time 4.5 loops to 1 + 1.5 = 2.5, while ping-pong runs backwards to 1
    // + 0.5 = 1.5.
    if (mode == WrapMode::Loop) return first + Mathf::Repeat(time - first, span);
    if (mode == WrapMode::PingPong) return first + Mathf::PingPong(time - first, span);
  }
  // Other modes, infinite times and a zero span clamp to the nearer end.
  return time < first ? first : last;
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  // NaN would pass through WrapTime unchanged, as it fails both comparisons there.
  if (keys_.size() == 1 || std::isnan(time)) return keys_.front().value;
  const float t = WrapTime(time);
  // First key after t; the segment is [hi - 1, hi].
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  if (hi == keys_.begin()) return keys_.front().value;
  if (hi == keys_.end()) return keys_.back().value;
  const Keyframe& k0 = *(hi - 1);
  const Keyframe& k1 = *hi;
  const float dt = k1.time - k0.time;
  if (!(dt > 0)) return k0.value;
  // A non-finite tangent on either side makes the segment a step that holds the left value until
  // the next key.
  if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
  const float s = (t - k0.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per unit of time, so dt scales them to the segment. For Linear(0, 1, 2, 5)
  // at time 1, s is 0.5 and the terms are 0.5 + 0.5 + 2.5 - 0.5 = 3.
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

int AnimationCurve::AddKey(Keyframe key) {
  if (!std::isfinite(key.time)) return -1;
  auto at = std::lower_bound(keys_.begin(), keys_.end(), key, ByTime);
  // lower_bound gives the first key not earlier than the new one, so this one comparison finds a
  // duplicate.
  if (at != keys_.end() && at->time == key.time) return -1;
  at = keys_.insert(at, key);
  return static_cast<int>(at - keys_.begin());
}

int AnimationCurve::MoveKey(int index, Keyframe key) {
  if (index < 0 || index >= length() || !std::isfinite(key.time)) return -1;
  // Checked before erasing, since AddKey would refuse a taken time after the old key was already
  // gone. The key's own index is skipped so it can keep its time.
  for (int i = 0; i < length(); ++i)
    if (i != index && keys_[static_cast<size_t>(i)].time == key.time) return -1;
  keys_.erase(keys_.begin() + index);
  // The index can change: with keys at 0, 1 and 2, moving index 0 to time 1.5 returns 1.
  return AddKey(key);
}

bool AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= length()) return false;
  keys_.erase(keys_.begin() + index);
  return true;
}

}  // namespace engine
