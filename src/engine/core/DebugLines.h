#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Time.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {

// One line of Debug.DrawLine: its ends, colour, depth test and when it goes (game time).
struct DebugLine {
  Vector3 start, end;
  Color color = Color::white();
  float duration = 0;
  bool depthTest = true;
  double expiresAt = 0;  // game time; the line is kept while the clock has not passed it
  int64_t frame = 0;     // the frame it was issued in, which it always lives through
};

// The engine's debug lines: every line issued, kept until its duration of game time has passed
// (a line of duration 0 for the frame it was issued in). One per engine, in its service table.
// Expired lines go at the first use in each new frame, keeping the survivors' order; the storage
// is a ring that grows to the cap and is then reused, so a steady stream of lines allocates
// nothing. At the cap the oldest line makes room for the newest, logged once.
class DebugLines {
 public:
  static constexpr std::size_t kMaxLines = 100000;

  // The running engine's lines.
  static DebugLines& Current();

  // A negative or NaN duration counts as 0. `now` is the running engine's clock.
  void Add(const TimeState& now, const Vector3& start, const Vector3& end, const Color& color, float duration,
           bool depthTest);
  // The live lines, oldest first.
  std::size_t size();
  const DebugLine& operator[](std::size_t i);
  std::vector<DebugLine> Lines();
  void Clear();

 private:
  void ExpireForThisFrame();
  void Expire(const TimeState& now);
  DebugLine& At(std::size_t i) {
    const std::size_t k = head_ + i;
    return ring_[k >= ring_.size() ? k - ring_.size() : k];
  }

  std::vector<DebugLine> ring_;
  std::size_t head_ = 0, count_ = 0;
  int64_t expiredInFrame_ = -1;
  bool capLogged_ = false;
};

}  // namespace engine
