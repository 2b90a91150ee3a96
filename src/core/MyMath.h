#pragma once

#include <span>

#include "engine/math/Vector2.h"

// Ground-plane geometry (world x and z as the vector's x and y), all in 32-bit floats. Circle
// tests are strict (the edge is outside), rectangle tests count their border as inside, and a
// point on a triangle's edge is inside only for clockwise corners. Routines given fewer corners
// than they need answer false.
class MyMath {
 public:
  using Vector2 = engine::Vector2;

  // v turned a right angle clockwise: (v.y, -v.x).
  static Vector2 Right(Vector2 v);
  // v turned counter-clockwise by `angle` degrees.
  static Vector2 Rotation(Vector2 v, float angle);
  static float Cross(Vector2 v1, Vector2 v2);
  static float D2R(float f);
  static float R2D(float f);

  static bool IsPointIntersectRound(Vector2 point, Vector2 p, float r);
  static bool IsRoundIntersectRound(Vector2 p1, Vector2 p2, float r1, float r2);
  // Rectangle by centre, unit direction along its length, length and width.
  static bool IsPointIntersectRect(Vector2 point, Vector2 pr, Vector2 d, float l, float w);
  // Rectangle on the segment rectpoint1-rectpoint2 as its centre line.
  static bool IsPointIntersectRect(Vector2 point, Vector2 rectpoint1, Vector2 rectpoint2, float width);
  // Rectangle by its four corners in order around it.
  static bool IsPointIntersectRect(Vector2 point, std::span<const Vector2> rect);
  static bool IsRectIntersectRect(Vector2 p1, Vector2 d1, float l1, float w1, Vector2 p2, Vector2 d2, float l2,
                                  float w2);
  static bool IsRectIntersectRect(std::span<const Vector2> rect1, std::span<const Vector2> rect2);
  static bool IsLineIntersectAABBRect(Vector2 linestart, Vector2 lineend, Vector2 leftdown, Vector2 rightup);
  // Whether segment p1-p2 crosses p3-p4; the crossing point goes to `p` (untouched when false
  // for parallel segments).
  static bool LineCrossLinePoint(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, Vector2& p);
  static bool IsPointInTriangle(Vector2 point, std::span<const Vector2> vertex);
  static Vector2 TriangleRoundCenter(Vector2 p0, Vector2 p1, Vector2 p2);
  // Distance to the segment, or the largest float when the perpendicular's foot lies at or
  // beyond an end.
  static float PointToSegDis(Vector2 point, Vector2 line1, Vector2 line2);
};
