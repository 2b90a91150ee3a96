#pragma once

#include <algorithm>
#include <cmath>

#include "engine/physics/Geometry.h"

namespace engine::geom {

// The reciprocal of a direction, for slab tests.
inline Vector3 Inverse(const Vector3& d) { return {1.0f / d.x, 1.0f / d.y, 1.0f / d.z}; }

// The first moment a shape moved along `dir` (unit) within maxT overlaps a target inside `target`
// (its box): the shape steps by less than half its thickness through the span where the boxes
// can meet, then the touching moment is bisected. `overlaps(movedShape)` tests the target.
// `atStart` tells a shape that overlaps before it moves.
template <class Overlaps>
bool FirstContact(const Shape& shape, const Vector3& dir, float maxT, const Aabb& target, Overlaps&& overlaps,
                  float& t, bool& atStart) {
  Aabb sb = shape.bounds();
  Vector3 half = (sb.max - sb.min) * 0.5f;
  Aabb grown{target.min - half, target.max + half};
  float t0, t1;
  if (!grown.Slab(sb.center(), Inverse(dir), maxT, t0, t1)) return false;
  atStart = false;
  if (t0 <= 0 && overlaps(shape)) {
    t = 0;
    atStart = true;
    return true;
  }
  float step = std::max(shape.thickness() * 0.5f, 1e-4f);
  constexpr float kMaxSteps = 4096;
  if ((t1 - t0) / step > kMaxSteps) step = (t1 - t0) / kMaxSteps;
  float prev = t0;
  for (float s = t0;; s += step) {
    float cur = std::min(s, t1);
    if (overlaps(shape.Moved(dir * cur))) {
      float lo = prev, hi = cur;
      for (int i = 0; i < 40 && hi - lo > 1e-6f * std::max(1.0f, hi); ++i) {
        float mid = (lo + hi) * 0.5f;
        if (overlaps(shape.Moved(dir * mid))) hi = mid;
        else lo = mid;
      }
      t = hi;
      return true;
    }
    prev = cur;
    if (cur >= t1) return false;
  }
}

// A point of `surface` (a callable giving its closest point) touching `shape`: alternating
// closest points settle on the contact.
template <class Closest>
Vector3 ContactPoint(const Shape& shape, Closest&& surface) {
  Vector3 x = surface(shape.center());
  for (int i = 0; i < 4; ++i) x = surface(shape.ClosestPoint(x));
  return x;
}

// The normal of a contact: from the surface toward the moving shape, for spheres and capsules
// exact; `fallback` when the shape touches with a flat side.
inline Vector3 ContactNormal(const Shape& shape, const Vector3& point, const Vector3& fallback) {
  Vector3 c;
  switch (shape.kind) {
    case Shape::Kind::Sphere: c = shape.sphere.center; break;
    case Shape::Kind::Capsule: c = ClosestOnSegment(point, shape.capsule.a, shape.capsule.b); break;
    case Shape::Kind::Box: return fallback;
  }
  Vector3 n = c - point;
  float len = n.magnitude();
  return len > 1e-6f ? n / len : fallback;
}

}  // namespace engine::geom
