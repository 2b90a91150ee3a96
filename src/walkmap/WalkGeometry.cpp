#include "walkmap/WalkGeometry.h"

#include "engine/math/Mathf.h"

namespace WalkGeometry {

bool IsPointInTriangle(Vector2 point, const Vector2 vertex[3]) {
  const Vector2 e0 = point - vertex[0];
  const Vector2 e1 = point - vertex[1];
  const Vector2 e2 = point - vertex[2];
  const bool a = Cross(e0, e1) > 0;
  const bool b = Cross(e1, e2) > 0;
  const bool c = Cross(e2, e0) > 0;
  return a == b && b == c;
}

bool LineCrossLinePoint(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, Vector2& p) {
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
