#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {

// A path through world-space control points: cubic Bezier segments from each point to the next.
// `handles` holds each point's outgoing handle (an offset from the point); its incoming handle is
// the mirror, so the path is smooth through the point. A missing handle lies a third of the way
// along its segment, so a path without handles runs in straight lines at an even pace.
class BezierPath : public Behaviour {
  MM_OBJECT(BezierPath, Behaviour)
 public:
  BezierPath() = default;
  std::vector<Vector3> points;
  std::vector<Vector3> handles;

  // The point at `t` in [0, 1] (clamped), every segment taking an equal share of t; the only
  // point for a path of one, the origin for an empty one.
  Vector3 Evaluate(float t) const;
};

// Moves its object along a BezierPath in game time: `duration` seconds from start to end, again
// from the start when `loop` is set, else held at the end.
class CameraPathMover : public Behaviour {
  MM_OBJECT(CameraPathMover, Behaviour)
 public:
  CameraPathMover() = default;
  // The path; when none is set, the BezierPath on the mover's own object.
  Ref<BezierPath> path;
  float duration = 10;
  bool loop = false;

  // Starts, or goes on after Pause.
  void Play();
  // Holds the object where it is.
  void Pause();
  // Stops and rewinds: the next Play starts from the beginning. The object stays where it is.
  void Stop();
  bool isPlaying() const { return playing_; }
  // Seconds played since the start (not wrapped by a loop).
  float time() const { return time_; }
  // Where on the path the play stands, 0 to 1; setting it moves the object there.
  float normalizedTime() const;
  void set_normalizedTime(float t);

  BezierPath* activePath() const;
  void Update() override;

 private:
  void Place();
  float time_ = 0;
  bool playing_ = false;
};

}  // namespace engine
