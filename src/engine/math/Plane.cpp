/*
 * Builds planes from a normal with a point or offset, or from three corners, then answers side,
 * projection and ray queries. Each constructor normalises the normal, which is what lets Dot plus
 * distance serve directly as a signed length.
 */
#include "engine/math/Plane.h"

#include "engine/math/FloatFormat.h"

namespace engine {

// Members initialise in declaration order, so normal is already unit length when distance reads
// it.
Plane::Plane(Vector3 inNormal, Vector3 inPoint)
    : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, inPoint)) {}

Plane::Plane(Vector3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}

Plane::Plane(Vector3 a, Vector3 b, Vector3 c)
    : normal(Vector3::Cross(b - a, c - a).normalized()), distance(-Vector3::Dot(normal, a)) {}

Plane Plane::flipped() const {
  Plane p = *this;
  p.Flip();
  return p;
}

bool Plane::SameSide(Vector3 a, Vector3 b) const {
  const float da = GetDistanceToPoint(a);
  const float db = GetDistanceToPoint(b);
  return (da > 0 && db > 0) || (da <= 0 && db <= 0);
}

Vector3 Plane::ClosestPointOnPlane(Vector3 point) const { return point - normal * GetDistanceToPoint(point); }

bool Plane::Raycast(const Ray& ray, float& enter) const {
  const float vdot = Vector3::Dot(ray.direction, normal);
  const float ndot = -Vector3::Dot(ray.origin, normal) - distance;
  if (Mathf::Approximately(vdot, 0.0f)) {
    enter = 0;
    return false;
  }
  // From (0, 5, 0) looking straight down at the plane y = 0: -5 / -1 = 5.
  enter = ndot / vdot;
  return enter > 0;
}

std::string Plane::ToString() const {
  return "(normal:" + normal.ToString() + ", distance:" + FormatFixed(distance, 1) + ")";
}

}  // namespace engine
