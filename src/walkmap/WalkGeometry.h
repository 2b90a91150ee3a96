#pragma once

#include "engine/math/Vector2.h"

// Ground-plane geometry of the walk map, float32 throughout. Each rule is the one the
// server and the other clients apply, so results agree bit for bit.
namespace WalkGeometry {

using engine::Vector2;

// a.x * b.y - a.y * b.x
inline float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

// v turned a right angle clockwise.
inline Vector2 Right(Vector2 v) { return {v.y, -v.x}; }

// Unit vector; zero when v is no longer than 0.00001.
inline Vector2 Unit(Vector2 v) { return v.normalized(); }

inline float Length(Vector2 v) { return v.magnitude(); }

// Inside when the three edge products share one sign (edges count by corner order).
bool IsPointInTriangle(Vector2 point, const Vector2 vertex[3]);

// Whether segment p1-p2 meets segment p3-p4 (touching counts, parallel never); p is
// written only on true.
bool LineCrossLinePoint(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, Vector2& p);

}  // namespace WalkGeometry
