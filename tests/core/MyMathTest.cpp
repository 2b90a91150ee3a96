/*
 * Checks 2D geometry helpers with small figures whose answers can be worked out by hand. The
 * functions share no state, so the tests can run in any order. Most of the cases sit on or just
 * beside a border, because the helpers differ there: circles leave their edge out, rectangles
 * count it in, and for triangles it depends on the winding. Degenerate input, such as parallel
 * lines or a segment of no length, has its expected result fixed too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/MyMath.h"

using engine::Vector2;

namespace {

// PointToSegDis returns this when the point has no foot strictly inside the segment.
constexpr float kFar = std::numeric_limits<float>::max();

TEST(MyMathTest, TurnsAndConversions) {
  // Right turns clockwise, (1,0) to (0,-1), while a positive angle in Rotation turns
  // counter-clockwise, (1,0) to (0,1).
  Vector2 r = MyMath::Right({1, 0});
  EXPECT_FLOAT_EQ(r.x, 0);
  EXPECT_FLOAT_EQ(r.y, -1);
  Vector2 q = MyMath::Rotation({1, 0}, 90);
  // An absolute tolerance is needed: the cosine of 90 degrees is not exactly 0 in floating point,
  // and EXPECT_FLOAT_EQ allows almost no error near zero.
  EXPECT_NEAR(q.x, 0, 1e-6);
  EXPECT_NEAR(q.y, 1, 1e-6);
  EXPECT_FLOAT_EQ(MyMath::Cross({1, 0}, {0, 1}), 1);
  EXPECT_FLOAT_EQ(MyMath::D2R(180), 180 * 0.0174533f);
  EXPECT_FLOAT_EQ(MyMath::R2D(1), 57.29578f);
}

TEST(MyMathTest, CircleEdgesAreOutside) {
  // The distance is exactly 5, equal to the radius, so the point is outside. With y = 3.9 it is
  // about 4.92, which is inside.
  EXPECT_FALSE(MyMath::IsPointIntersectRound({3, 4}, {0, 0}, 5));
  EXPECT_TRUE(MyMath::IsPointIntersectRound({3, 3.9f}, {0, 0}, 5));
  // The radii 2 + 3 equal the centre distance 5, so touching circles do not intersect.
  EXPECT_FALSE(MyMath::IsRoundIntersectRound({0, 0}, {3, 4}, 2, 3));
  EXPECT_TRUE(MyMath::IsRoundIntersectRound({0, 0}, {3, 4}, 2, 3.01f));
}

TEST(MyMathTest, PointInRectangleCountsItsBorder) {
  // Centre (0,0), along x, length 4, width 2: x in [-2, 2], y in [-1, 1].
  struct Case {
    Vector2 point;
    bool inside;
  };
  const Case cases[] = {{{0, 0}, true},  {{2, 1}, true},   {{-2, -1}, true}, {{2, 0}, true},
                        {{2.01f, 0}, false}, {{0, 1.01f}, false}, {{-3, 0}, false}};
  const Vector2 corners[4] = {{2, 1}, {-2, 1}, {-2, -1}, {2, -1}};
  // The same rectangle is given in three ways, as centre with direction, as a middle line from
  // (-2,0) to (2,0) with a width, and as corners in order round it. All three overloads must agree
  // on each point.
  for (const Case& c : cases) {
    EXPECT_EQ(MyMath::IsPointIntersectRect(c.point, {0, 0}, {1, 0}, 4, 2), c.inside) << c.point.ToString();
    EXPECT_EQ(MyMath::IsPointIntersectRect(c.point, Vector2{-2, 0}, Vector2{2, 0}, 2.0f), c.inside)
        << c.point.ToString();
    EXPECT_EQ(MyMath::IsPointIntersectRect(c.point, corners), c.inside) << c.point.ToString();
  }
  // A rectangle on a segment shorter than 0.0001 holds nothing.
  EXPECT_FALSE(MyMath::IsPointIntersectRect(Vector2{1, 1}, Vector2{1, 1}, Vector2{1.00001f, 1}, 10.0f));
  // Too few corners.
  EXPECT_FALSE(MyMath::IsPointIntersectRect(Vector2{0, 0}, std::span<const Vector2>(corners, 3)));
}

TEST(MyMathTest, RectanglesSharingAnEdgeOverlap) {
  // The half widths 1 + 1 equal the centre distance 2, so the edges just meet; at 2.1 a gap of 0.1
  // remains.
  EXPECT_TRUE(MyMath::IsRectIntersectRect({0, 0}, {1, 0}, 2, 2, {2, 0}, {1, 0}, 2, 2));
  EXPECT_FALSE(MyMath::IsRectIntersectRect({0, 0}, {1, 0}, 2, 2, {2.1f, 0}, {1, 0}, 2, 2));
  // Turned 45 degrees, its corner reaches 1.414 from its centre.
  const float s = std::sqrt(0.5f);
  // The two reach 1 + 1.414 = 2.414 towards each other, so centres 2.3 apart overlap and centres
  // 2.5 apart do not.
  EXPECT_TRUE(MyMath::IsRectIntersectRect({0, 0}, {1, 0}, 2, 2, {2.3f, 0}, {s, s}, 2, 2));
  EXPECT_FALSE(MyMath::IsRectIntersectRect({0, 0}, {1, 0}, 2, 2, {2.5f, 0}, {s, s}, 2, 2));
  const Vector2 a[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  const Vector2 b[4] = {{3, 1}, {1, 1}, {1, -1}, {3, -1}};
  const Vector2 c[4] = {{3.5f, 1}, {1.5f, 1}, {1.5f, -1}, {3.5f, -1}};
  EXPECT_TRUE(MyMath::IsRectIntersectRect(a, b));
  EXPECT_FALSE(MyMath::IsRectIntersectRect(a, c));
}

TEST(MyMathTest, SegmentAgainstBox) {
  const Vector2 ld{0, 0}, ru{2, 2};
  EXPECT_TRUE(MyMath::IsLineIntersectAABBRect({-1, 1}, {3, 1}, ld, ru));
  EXPECT_TRUE(MyMath::IsLineIntersectAABBRect({-1, 3}, {3, -1}, ld, ru)) << "through a corner region";
  EXPECT_TRUE(MyMath::IsLineIntersectAABBRect({-1, 2}, {3, 2}, ld, ru)) << "touching the top edge";
  EXPECT_FALSE(MyMath::IsLineIntersectAABBRect({-1, 3}, {3, 3}, ld, ru));
  // The segment's bounding box touches the box along x = 0, so comparing extents alone would
  // report a hit. At y = 2 the segment is at x = -1.2, clear of the corner.
  EXPECT_FALSE(MyMath::IsLineIntersectAABBRect({-2, 1}, {0, 3.5f}, ld, ru)) << "beside the corner";
  EXPECT_TRUE(MyMath::IsLineIntersectAABBRect({1, 1}, {1, 1}, ld, ru)) << "a point inside";
  EXPECT_FALSE(MyMath::IsLineIntersectAABBRect({5, 5}, {5, 5}, ld, ru));
}

TEST(MyMathTest, SegmentsCrossingAndParallel) {
  // The start value lies far from every expected crossing, so a result that was not written shows
  // up.
  Vector2 p{-9, -9};
  EXPECT_TRUE(MyMath::LineCrossLinePoint({0, 0}, {2, 2}, {0, 2}, {2, 0}, p));
  EXPECT_NEAR(p.x, 1, 1e-5);
  EXPECT_NEAR(p.y, 1, 1e-5);

  p = {-9, -9};
  EXPECT_TRUE(MyMath::LineCrossLinePoint({0, 0}, {2, 0}, {2, 0}, {2, 3}, p)) << "meeting at an end point";
  EXPECT_NEAR(p.x, 2, 1e-5);
  EXPECT_NEAR(p.y, 0, 1e-5);

  p = {-9, -9};
  EXPECT_FALSE(MyMath::LineCrossLinePoint({0, 0}, {2, 0}, {0, 1}, {2, 1}, p)) << "parallel";
  // Overlapping segments on one line share many points but have no single crossing, so they count
  // as a miss, and p must keep its old value.
  EXPECT_FALSE(MyMath::LineCrossLinePoint({0, 0}, {2, 0}, {1, 0}, {3, 0}, p)) << "collinear";
  EXPECT_FLOAT_EQ(p.x, -9);
  EXPECT_FLOAT_EQ(p.y, -9);

  // The full lines meet at (1.5, 1.5), past the end of both segments.
  EXPECT_FALSE(MyMath::LineCrossLinePoint({0, 0}, {1, 1}, {3, 0}, {2, 1}, p)) << "lines cross beyond the ends";
}

TEST(MyMathTest, PointOnATriangleEdgeDependsOnWinding) {
  const Vector2 clockwise[3] = {{0, 0}, {0, 2}, {2, 0}};
  const Vector2 counter[3] = {{0, 0}, {2, 0}, {0, 2}};
  EXPECT_TRUE(MyMath::IsPointInTriangle({0.5f, 0.5f}, clockwise));
  EXPECT_TRUE(MyMath::IsPointInTriangle({0.5f, 0.5f}, counter));
  EXPECT_FALSE(MyMath::IsPointInTriangle({3, 3}, counter));
  // A caller that needs a fixed answer for edge points must fix the winding first.
  EXPECT_TRUE(MyMath::IsPointInTriangle({1, 0}, clockwise)) << "edge, clockwise";
  EXPECT_FALSE(MyMath::IsPointInTriangle({1, 0}, counter)) << "edge, counter-clockwise";
}

TEST(MyMathTest, CircumcentreAndItsDegenerateCase) {
  // In a right triangle the circumcentre is the middle of the longest side, here (1, 1).
  Vector2 c = MyMath::TriangleRoundCenter({0, 0}, {2, 0}, {0, 2});
  EXPECT_NEAR(c.x, 1, 1e-5);
  EXPECT_NEAR(c.y, 1, 1e-5);
  Vector2 d = MyMath::TriangleRoundCenter({0, 0}, {1, 1}, {2, 2});
  // Three points on one line have no circumcentre. At least one coordinate is then infinite or
  // NaN, so callers have to test for it.
  EXPECT_FALSE(std::isfinite(d.x) && std::isfinite(d.y));
}

TEST(MyMathTest, PointToSegmentDistance) {
  EXPECT_FLOAT_EQ(MyMath::PointToSegDis({1, 2}, {0, 0}, {4, 0}), 2);
  EXPECT_FLOAT_EQ(MyMath::PointToSegDis({5, 1}, {0, 0}, {4, 0}), kFar) << "beyond an end";
  EXPECT_FLOAT_EQ(MyMath::PointToSegDis({-1, 1}, {0, 0}, {4, 0}), kFar) << "before the start";
  // The foot of the perpendicular is exactly the end point (4,0), which already counts as beyond
  // the segment.
  EXPECT_FLOAT_EQ(MyMath::PointToSegDis({4, 3}, {0, 0}, {4, 0}), kFar) << "exactly above an end";
  EXPECT_FLOAT_EQ(MyMath::PointToSegDis({1, 1}, {2, 2}, {2, 2}), kFar) << "zero-length segment";
}

}  // namespace
