/*
 * Lines sit in a ring where head_ is the oldest one's slot and At(i) counts from there, so
 * dropping the oldest only moves head_. Add and the read accessors run Expire first; it does its
 * work once per frame count, so an index holds until a new frame, a drop at the cap or Clear.
 */
#include "engine/core/DebugLines.h"

#include <algorithm>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"

namespace engine {

DebugLines& DebugLines::Current() { return Engine::Require().services.Get<DebugLines>(); }

void DebugLines::ExpireForThisFrame() { Expire(Engine::Require().time); }

void DebugLines::Expire(const TimeState& t) {
  if (expiredInFrame_ == t.frameCount) return;
  expiredInFrame_ = t.frameCount;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    const DebugLine& line = At(i);
    // A line issued at time 10 for 0.5 seconds stays up to and including 10.5.
    if (line.frame == t.frameCount || t.time <= line.expiresAt) {
      if (kept != i) At(kept) = line;
      ++kept;
    }
  }
  count_ = kept;
}

void DebugLines::Add(const TimeState& t, const Vector3& start, const Vector3& end, const Color& color, float duration,
                     bool depthTest) {
  Expire(t);
  // The negated test also catches NaN, for which `duration <= 0` would be false.
  if (!(duration > 0)) duration = 0;
  DebugLine line{start, end, color, duration, depthTest, t.time + duration, t.frameCount};
  if (count_ == kMaxLines) {
    if (!capLogged_) {
      capLogged_ = true;
      Debug::LogWarning("Debug.DrawLine: " + std::to_string(kMaxLines) +
                        " lines are drawn at once; the oldest make room for new ones");
    }
    // The slot given up here is the one At(count_) reaches below.
    head_ = (head_ + 1) % ring_.size();
    --count_;
  }
  // Sizes run 64, 128 and so on to 65536, then 100000.
  if (count_ == ring_.size()) {
    // Grow: unroll the ring into a larger one, oldest first.
    std::vector<DebugLine> grown(std::min(kMaxLines, std::max<std::size_t>(64, ring_.size() * 2)));
    for (std::size_t i = 0; i < count_; ++i) grown[i] = At(i);
    ring_.swap(grown);
    head_ = 0;
  }
  At(count_++) = line;
}

std::size_t DebugLines::size() {
  ExpireForThisFrame();
  return count_;
}

const DebugLine& DebugLines::operator[](std::size_t i) {
  ExpireForThisFrame();
  return At(i);
}

std::vector<DebugLine> DebugLines::Lines() {
  ExpireForThisFrame();
  std::vector<DebugLine> out;
  out.reserve(count_);
  for (std::size_t i = 0; i < count_; ++i) out.push_back(At(i));
  return out;
}

void DebugLines::Clear() {
  head_ = 0;
  count_ = 0;
}

}  // namespace engine
