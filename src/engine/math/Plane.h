#pragma once

#include <string>

#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

namespace engine {

// Points p with Dot(normal, p) + distance == 0; normal kept unit length.
struct Plane {
  Vector3 normal = Vector3::up();
  float distance = 0;

  constexpr Plane() = default;
  Plane(Vector3 inNormal, Vector3 inPoint);
  Plane(Vector3 inNormal, float d);
  // Through three points, normal by the winding a -> b -> c.
  Plane(Vector3 a, Vector3 b, Vector3 c);

  void SetNormalAndPosition(Vector3 inNormal, Vector3 inPoint) { *this = Plane(inNormal, inPoint); }
  void Set3Points(Vector3 a, Vector3 b, Vector3 c) { *this = Plane(a, b, c); }
  void Flip() { normal = -normal; distance = -distance; }
  Plane flipped() const;
  void Translate(Vector3 translation) { distance += Vector3::Dot(normal, translation); }

  float GetDistanceToPoint(Vector3 point) const { return Vector3::Dot(normal, point) + distance; }
  // True on the side the normal points to.
  bool GetSide(Vector3 point) const { return GetDistanceToPoint(point) > 0; }
  bool SameSide(Vector3 a, Vector3 b) const;
  Vector3 ClosestPointOnPlane(Vector3 point) const;
  // Distance along the ray to the plane in `enter`. False when parallel
  // (enter 0) or when the plane is behind the origin (enter negative).
  bool Raycast(const Ray& ray, float& enter) const;

  // "(normal:(x, y, z), distance:d)".
  std::string ToString() const;
};

}  // namespace engine
