/*
 * Tests a point against a triangle by the signs of three cross products, so corners may run either
 * way round.
 */
#include "walkmap/WalkGeometry.h"

#include "engine/math/Mathf.h"

namespace WalkGeometry {

bool IsPointInTriangle(Vector2 point, const Vector2 vertex[3]) {
  const Vector2 e0 = point - vertex[0];
  const Vector2 e1 = point - vertex[1];
  const Vector2 e2 = point - vertex[2];
  // Zero counts as not positive: a point on an edge is inside when the other products are
  // negative, outside when they are positive.
  const bool a = Cross(e0, e1) > 0;
  const bool b = Cross(e1, e2) > 0;
  const bool c = Cross(e2, e0) > 0;
  return a == b && b == c;
}

}  // namespace WalkGeometry
