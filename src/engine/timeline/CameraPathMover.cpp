/*
 * Evaluates a piecewise cubic Bezier path and carries an object along it in game time. Update adds
 * the frame's delta to time_, normalizedTime turns those seconds into a fraction of duration, and
 * Place puts the object at that fraction of the active path. Play, Pause and Stop change only the
 * clock and the playing flag, so the object moves in Update or through set_normalizedTime.
 */
#include "engine/timeline/CameraPathMover.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/timeline/TimelineTypes.h"

namespace engine {

Vector3 BezierPath::Evaluate(float t) const {
  if (points.empty()) return Vector3();
  if (points.size() == 1) return points[0];
  const std::size_t segments = points.size() - 1;
  float s = std::clamp(std::isnan(t) ? 0.0f : t, 0.0f, 1.0f) * static_cast<float>(segments);
  // The min keeps t = 1 inside the last segment: with 4 points s is 3, i stays 2 and u becomes 1,
  // which gives the last point. At t = 0.5, s is 1.5, so i is 1 and u is 0.5.
  std::size_t i = std::min(static_cast<std::size_t>(s), segments - 1);
  float u = s - static_cast<float>(i);
  const Vector3 p0 = points[i], p3 = points[i + 1];
  const Vector3 third = (p3 - p0) * (1.0f / 3);
  const Vector3 p1 = p0 + (i < handles.size() ? handles[i] : third);
  const Vector3 p2 = p3 - (i + 1 < handles.size() ? handles[i + 1] : third);
  float v = 1 - u;
  return p0 * (v * v * v) + p1 * (3 * v * v * u) + p2 * (3 * v * u * u) + p3 * (u * u * u);
}

BezierPath* CameraPathMover::activePath() const {
  if (BezierPath* p = path.get()) return p;
  return GetComponent<BezierPath>();
}

void CameraPathMover::Play() { playing_ = true; }

void CameraPathMover::Pause() { playing_ = false; }

void CameraPathMover::Stop() {
  playing_ = false;
  time_ = 0;
}

float CameraPathMover::normalizedTime() const {
  if (!(duration > 0)) return 1;
  float u = time_ / duration;
  // Looping keeps the fractional part: 25 seconds of a 10 second path give 2.5, so 0.5.
  if (loop) return u - std::floor(u);
  return std::min(u, 1.0f);
}

void CameraPathMover::set_normalizedTime(float t) {
  time_ = std::clamp(std::isnan(t) ? 0.0f : t, 0.0f, 1.0f) * (duration > 0 ? duration : 0);
  Place();
}

void CameraPathMover::Update() {
  if (!playing_) return;
  time_ += Time::deltaTime();
  // The negated comparison also ends the play when duration is NaN, which a plain >= would not.
  if (!loop && !(time_ < duration)) {
    time_ = duration > 0 ? duration : 0;
    playing_ = false;
  }
  Place();
}

void CameraPathMover::Place() {
  // A path without points leaves the object where it is; Evaluate would send it to the origin.
  if (BezierPath* p = activePath(); p && !p->points.empty()) transform()->set_position(p->Evaluate(normalizedTime()));
}

void ReflectCameraPathMover() {
  Reflect<BezierPath>()
      .Field("points", &BezierPath::points)
      .Field("handles", &BezierPath::handles)
      .Method("Evaluate", &BezierPath::Evaluate);
  Reflect<CameraPathMover>()
      .Field("path", &CameraPathMover::path)
      .Field("duration", &CameraPathMover::duration)
      .Field("loop", &CameraPathMover::loop)
      .Method("Play", &CameraPathMover::Play)
      .Method("Pause", &CameraPathMover::Pause)
      .Method("Stop", &CameraPathMover::Stop)
      .Prop("isPlaying", &CameraPathMover::isPlaying)
      .Prop("time", &CameraPathMover::time)
      .Prop("normalizedTime", &CameraPathMover::normalizedTime, &CameraPathMover::set_normalizedTime);
}

}  // namespace engine
