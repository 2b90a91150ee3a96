/*
 * Answers containment, crossing and distance questions on the ground plane and keeps no state
 * between calls. Rectangle tests turn their input into four corners and edge directions; Project
 * flattens the corners to an interval on each axis, and PointInside and Overlap answer false at
 * the first axis where the intervals part. Directions passed in by the caller are used as they
 * are, so they must have unit length for the sizes to hold.
 */
#include "core/MyMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using engine::Vector2;

namespace {

// A vector too short to have a direction becomes zero. Everything projects to 0 on a zero axis, so
// such an axis never separates two shapes.
Vector2 Normalise(Vector2 v) {
  float len = std::sqrt(v.x * v.x + v.y * v.y);
  return len > 0.00001f ? Vector2(v.x / len, v.y / len) : Vector2(0, 0);
}

float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

struct Extent {
  float min, max;
};

Extent Project(std::span<const Vector2> points, Vector2 axis) {
  // The reversed limits let the first point set both ends.
  Extent e{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
  for (Vector2 p : points) {
    float d = Dot(p, axis);
    e.min = std::min(e.min, d);
    e.max = std::max(e.max, d);
  }
  return e;
}

// The corners run in order around the rectangle. Centre (0, 0), d (1, 0), l 4 and w 2 give (2,
// -1), (-2, -1), (-2, 1) and (2, 1).
std::array<Vector2, 4> Corners(Vector2 pr, Vector2 d, float l, float w) {
  Vector2 n = MyMath::Right(d);
  Vector2 hl = d * (l / 2), hw = n * (w / 2);
  return {pr + hl + hw, pr - hl + hw, pr - hl - hw, pr + hl - hw};
}

bool PointInside(Vector2 point, std::span<const Vector2> corners, std::span<const Vector2> axes) {
  for (Vector2 axis : axes) {
    Extent e = Project(corners, axis);
    float p = Dot(point, axis);
    if (p < e.min || p > e.max) return false;
  }
  return true;
}

// Two convex shapes that do not meet are parted along the normal of some edge, so for rectangles
// both shapes' edge directions are enough. The strict comparisons let shapes that only touch count
// as overlapping.
bool Overlap(std::span<const Vector2> a, std::span<const Vector2> b, std::span<const Vector2> axes) {
  for (Vector2 axis : axes) {
    Extent ea = Project(a, axis), eb = Project(b, axis);
    if (ea.max < eb.min || eb.max < ea.min) return false;
  }
  return true;
}

}  // namespace

Vector2 MyMath::Right(Vector2 v) { return {v.y, -v.x}; }

Vector2 MyMath::Rotation(Vector2 v, float angle) {
  float a = angle * 0.017453292f;
  float c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

float MyMath::Cross(Vector2 v1, Vector2 v2) { return v1.x * v2.y - v1.y * v2.x; }
float MyMath::D2R(float f) { return f * 0.0174533f; }
float MyMath::R2D(float f) { return f * 57.29578f; }

bool MyMath::IsPointIntersectRound(Vector2 point, Vector2 p, float r) {
  Vector2 d = point - p;
  // Comparing squares saves the square root.
  return Dot(d, d) < r * r;
}

bool MyMath::IsRoundIntersectRound(Vector2 p1, Vector2 p2, float r1, float r2) {
  Vector2 d = p1 - p2;
  return std::sqrt(Dot(d, d)) < r1 + r2;
}

bool MyMath::IsPointIntersectRect(Vector2 point, Vector2 pr, Vector2 d, float l, float w) {
  auto corners = Corners(pr, d, l, w);
  const Vector2 axes[2] = {d, Right(d)};
  return PointInside(point, corners, axes);
}

bool MyMath::IsPointIntersectRect(Vector2 point, Vector2 rectpoint1, Vector2 rectpoint2, float width) {
  Vector2 v = rectpoint2 - rectpoint1;
  float len = std::sqrt(Dot(v, v));
  // Ends this close give no usable direction, and v / len below would divide by almost zero.
  if (len < 0.0001f) return false;
  return IsPointIntersectRect(point, rectpoint1 + v / 2, v / len, len, width);
}

bool MyMath::IsPointIntersectRect(Vector2 point, std::span<const Vector2> rect) {
  if (rect.size() < 4) return false;
  // Neighbouring edges of a rectangle are perpendicular, so two edges supply both axes.
  const Vector2 axes[2] = {Normalise(rect[1] - rect[0]), Normalise(rect[2] - rect[1])};
  return PointInside(point, rect.first(4), axes);
}

bool MyMath::IsRectIntersectRect(Vector2 p1, Vector2 d1, float l1, float w1, Vector2 p2, Vector2 d2, float l2,
                                 float w2) {
  auto a = Corners(p1, d1, l1, w1);
  auto b = Corners(p2, d2, l2, w2);
  const Vector2 axes[4] = {d1, Right(d1), d2, Right(d2)};
  return Overlap(a, b, axes);
}

bool MyMath::IsRectIntersectRect(std::span<const Vector2> rect1, std::span<const Vector2> rect2) {
  if (rect1.size() < 4 || rect2.size() < 4) return false;
  const Vector2 axes[4] = {Normalise(rect1[1] - rect1[0]), Normalise(rect1[2] - rect1[1]),
                           Normalise(rect2[1] - rect2[0]), Normalise(rect2[2] - rect2[1])};
  return Overlap(rect1.first(4), rect2.first(4), axes);
}

// The leftdown corner must hold the smaller coordinates, as the half sizes come from the
// difference. The first two tests compare bounds on x and y; the segment's normal then catches a
// slanted miss. For the box (0, 0) to (2, 2) and the segment (1, 4) to (4, 1) the bounds overlap,
// yet x + y is 5 along the segment and at most 4 in the box.
bool MyMath::IsLineIntersectAABBRect(Vector2 linestart, Vector2 lineend, Vector2 leftdown, Vector2 rightup) {
  Vector2 m = (linestart + lineend) / 2;
  Vector2 c = (leftdown + rightup) / 2;
  if (std::fabs(m.x - c.x) > (rightup.x - leftdown.x) / 2 + std::fabs(lineend.x - linestart.x) / 2) return false;
  if (std::fabs(m.y - c.y) > (rightup.y - leftdown.y) / 2 + std::fabs(lineend.y - linestart.y) / 2) return false;
  // A segment of no length gets a zero normal, which leaves the answer to the two bounds tests
  // above.
  Vector2 n = Normalise(Right(lineend - linestart));
  const Vector2 corners[4] = {leftdown, rightup, {leftdown.x, rightup.y}, {rightup.x, leftdown.y}};
  Extent box = Project(corners, n);
  float s0 = Dot(linestart, n), s1 = Dot(lineend, n);
  return !(box.max < std::min(s0, s1) || box.min > std::max(s0, s1));
}

bool MyMath::LineCrossLinePoint(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, Vector2& p) {
  Vector2 a = p2 - p1, b = p4 - p3;
  float D = Cross(a, b);
  if (std::fabs(D) < 0.0001f) return false;
  // A positive product means both ends lie on the same side of the other segment's line. Zero
  // passes, so touching at an end counts as crossing.
  if (Cross(p1 - p3, b) * Cross(p2 - p3, b) > 0) return false;
  if (Cross(p3 - p1, a) * Cross(p4 - p1, a) > 0) return false;
  // Solves the two line equations for the common point: (0, 0)-(2, 2) and (0, 2)-(2, 0) give D -8,
  // K1 0 and K2 -4, hence (1, 1).
  float K1 = Cross(p1, a), K2 = Cross(p3, b);
  p = Vector2((a.x * K2 - b.x * K1) / D, (a.y * K2 - b.y * K1) / D);
  return true;
}

// The point is inside when it lies on the same side of all three edges, whichever way the corners
// run.
bool MyMath::IsPointInTriangle(Vector2 point, std::span<const Vector2> vertex) {
  if (vertex.size() < 3) return false;
  Vector2 a = vertex[0] - point, b = vertex[1] - point, c = vertex[2] - point;
  bool s1 = Cross(a, b) > 0, s2 = Cross(b, c) > 0, s3 = Cross(c, a) > 0;
  return s1 == s2 && s2 == s3;
}

// Finds the point equally far from all three corners, worked out relative to p0: (0, 0), (4, 0)
// and (0, 2) give A 8, B 2, C 8 and the centre (2, 1). C is twice the signed area and the divisor,
// so the corners must not lie on one line.
Vector2 MyMath::TriangleRoundCenter(Vector2 p0, Vector2 p1, Vector2 p2) {
  Vector2 u = p1 - p0, v = p2 - p0;
  float A = (u.x * u.x + u.y * u.y) / 2, B = (v.x * v.x + v.y * v.y) / 2;
  float C = u.x * v.y - u.y * v.x;
  return p0 + Vector2((v.y * A - u.y * B) / C, (u.x * B - v.x * A) / C);
}

float MyMath::PointToSegDis(Vector2 point, Vector2 line1, Vector2 line2) {
  Vector2 d = line2 - line1;
  float t = Dot(point - line1, d);
  float dd = Dot(d, d);
  // Here t / dd is the foot's place along the segment, 0 to 1. Testing before the division also
  // covers a segment of no length, where t is 0. Point (1, 3) against (0, 0)-(4, 0) has t 4 and dd
  // 16, so the foot is (1, 0) and the distance 3.
  if (t <= 0 || t >= dd) return std::numeric_limits<float>::max();
  Vector2 foot = line1 + d * (t / dd);
  Vector2 off = point - foot;
  return std::sqrt(Dot(off, off));
}
