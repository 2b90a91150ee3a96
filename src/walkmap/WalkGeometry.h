#pragma once

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"

// Ground-plane geometry of the walk map, float32 throughout. Each rule is the one the
// server and the other clients apply, so results agree bit for bit.
namespace WalkGeometry {

using engine::Vector2;

// a.x * b.y - a.y * b.x
inline float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

// v turned a right angle clockwise.
inline Vector2 Right(Vector2 v) { return {v.y, -v.x}; }

// Unit vector; zero when v is no longer than 0.00001 (Vector2::normalized, kept inline for the
// searches).
inline Vector2 Unit(Vector2 v) {
  const float mag = v.magnitude();
  return mag > Vector2::kEpsilon ? v / mag : Vector2(0, 0);
}

inline float Length(Vector2 v) { return v.magnitude(); }

// Inside when the three edge products share one sign (edges count by corner order).
bool IsPointInTriangle(Vector2 point, const Vector2 vertex[3]);

// Whether segment p1-p2 meets segment p3-p4 (touching counts, parallel never); p is
// written only on true.
inline bool LineCrossLinePoint(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, Vector2& p) {
  const Vector2 d1 = p2 - p1;
  const Vector2 d2 = p4 - p3;
  const float g = Cross(d1, d2);
  if (engine::Mathf::Abs(g) < 0.0001f) return false;
  if (Cross(p1 - p3, d2) * Cross(p2 - p3, d2) > 0) return false;
  if (Cross(p3 - p1, d1) * Cross(p4 - p1, d1) > 0) return false;
  const float t = Cross(p3 - p1, d2) / g;
  p = p1 + d1 * t;
  return true;
}

}  // namespace WalkGeometry
