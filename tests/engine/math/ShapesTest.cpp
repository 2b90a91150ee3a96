/*
 * Checks the edge rules and derived values of Rect, Bounds, Ray and Plane. The shapes treat their
 * borders differently: Rect leaves out its upper edges, while Bounds counts its faces as inside.
 * Several queries return a hit flag and also write a distance through an out parameter, and the
 * tests fix what that parameter holds after a miss too. Ray scales its direction to unit length,
 * so the distances from Bounds and Plane are in world units.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "engine/math/Bounds.h"
#include "engine/math/Plane.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"

namespace engine {
namespace {

using testing::Near;

TEST(ShapesTest, ContainsLowerEdgesInclusiveUpperExclusive) {
  const Rect r(0, 0, 10, 5);
  struct Case {
    Vector2 p;
    bool in;
  };
  // Points on and just beside each edge, so that a changed comparison at one border fails a row.
  // With both borders of a side counted, two adjoining rects would each claim the shared edge.
  const Case cases[] = {
      {{0, 0}, true},      {{9.99f, 4.99f}, true}, {{5, 2.5f}, true},   {{10, 0}, false},
      {{0, 5}, false},     {{10, 5}, false},       {{-0.001f, 1}, false}, {{3, -0.001f}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(r.Contains(c.p), c.in) << c.p.ToString(3);
  EXPECT_TRUE(r.Contains(Vector3(1, 1, 99)));  // z is ignored

  // A negative width runs from x 10 down to 0. Without the second argument such a rect contains
  // nothing here; with it, x 0 is inside and x 10 is outside, so the lower coordinate stays the
  // inclusive one.
  const Rect inverted(10, 0, -10, 5);
  EXPECT_FALSE(inverted.Contains(Vector2(5, 2)));
  EXPECT_TRUE(inverted.Contains(Vector2(5, 2), true));
  EXPECT_TRUE(inverted.Contains(Vector2(0, 0), true));
  EXPECT_FALSE(inverted.Contains(Vector2(10, 0), true));
}

TEST(ShapesTest, EdgesCentreAndSetters) {
  // The arguments are corners, not a size: width is 4 - 1 = 3 and height is 6 - 2 = 4.
  Rect r = Rect::MinMaxRect(1, 2, 4, 6);
  EXPECT_EQ(r, Rect(1, 2, 3, 4));
  EXPECT_EQ(r.xMax(), 4.0f);
  EXPECT_EQ(r.yMax(), 6.0f);
  EXPECT_EQ(r.center(), Vector2(2.5f, 4));
  EXPECT_EQ(r.size(), Vector2(3, 4));
  EXPECT_EQ(r.position(), Vector2(1, 2));
  r.SetXMin(0);  // keeps xMax
  EXPECT_EQ(r, Rect(0, 2, 4, 4));
  // Setting the centre moves the rect and keeps its size, so the corner goes to 0 - 4 / 2 = -2.
  r.SetCenter(Vector2(0, 0));
  EXPECT_EQ(r, Rect(-2, -2, 4, 4));
  EXPECT_EQ(Rect(1, 2, 3, 4).ToString(), "(x:1.00, y:2.00, width:3.00, height:4.00)");
  EXPECT_EQ(Rect::NormalizedToPoint(Rect(0, 0, 10, 20), Vector2(0.5f, 0.25f)), Vector2(5, 5));
  EXPECT_EQ(Rect::PointToNormalized(Rect(0, 0, 10, 20), Vector2(5, 5)), Vector2(0.5f, 0.25f));
}

TEST(ShapesTest, OverlapsNeedsSharedArea) {
  const Rect a(0, 0, 10, 10);
  EXPECT_TRUE(a.Overlaps(Rect(5, 5, 10, 10)));
  EXPECT_FALSE(a.Overlaps(Rect(10, 0, 5, 5)));  // shares an edge only
  EXPECT_FALSE(a.Overlaps(Rect(20, 20, 1, 1)));
  // Width -10 from x 15 covers 5 to 15, which reaches into a, but this counts only when inverse
  // rects are allowed.
  EXPECT_FALSE(a.Overlaps(Rect(15, 5, -10, 2)));
  EXPECT_TRUE(a.Overlaps(Rect(15, 5, -10, 2), true));
}

TEST(ShapesTest, IntersectRay) {
  const Bounds box(Vector3::zero(), Vector3(2, 2, 2));
  struct Case {
    Vector3 origin;
    Vector3 dir;
    bool hit;
    float distance;
  };
  // Distances run from the origin to the entry point. From x -5 to the face at -1 is 4; on the
  // diagonal, from (-5, -5) to (-1, -1) is 4 times the root of 2. The ray of slope 0.5 is already
  // at y 2 when it reaches x -1, above the top at 1.
  const Case cases[] = {
      {{-5, 0, 0}, {1, 0, 0}, true, 4},
      {{-5, 0, 0}, {7, 0, 0}, true, 4},  // direction is normalised by the ray
      {{-5, 0, 0}, {-1, 0, 0}, false, 0},  // box behind the origin
      {{0, 0, 0}, {0, 1, 0}, true, -1},    // from inside: entry lies behind
      {{-5, 2, 0}, {1, 0, 0}, false, 0},   // parallel, outside the slab
      {{-5, 1, 0}, {1, 0, 0}, true, 4},    // grazing the top face
      {{-5, -5, 0}, {1, 1, 0}, true, 4 * std::sqrt(2.0f)},
      {{-5, 0, 0}, {1, 0.5f, 0}, false, 0},  // passes above the box
      {{0, 0, 5}, {0, 0, -1}, true, 4},
  };
  for (const Case& c : cases) {
    // A start value that no row expects shows that a miss also writes the distance, setting it to
    // 0.
    float distance = 123;
    EXPECT_EQ(box.IntersectRay(Ray(c.origin, c.dir), distance), c.hit) << c.origin.ToString() << c.dir.ToString();
    EXPECT_NEAR(distance, c.distance, 1e-4f) << c.origin.ToString() << c.dir.ToString();
    EXPECT_EQ(box.IntersectRay(Ray(c.origin, c.dir)), c.hit);
  }
}

TEST(ShapesTest, MinMaxAndEncapsulate) {
  // The constructor takes the full size, while extents holds half of it.
  Bounds b(Vector3(1, 1, 1), Vector3(2, 4, 6));
  EXPECT_EQ(b.extents, Vector3(1, 2, 3));
  EXPECT_EQ(b.min(), Vector3(0, -1, -2));
  EXPECT_EQ(b.max(), Vector3(2, 3, 4));
  EXPECT_EQ(b.size(), Vector3(2, 4, 6));

  Bounds c(Vector3::zero(), Vector3(2, 2, 2));
  // The box grows on one side only: x now runs from -1 to 3, which moves the centre to 1 and the
  // extent to 2.
  c.Encapsulate(Vector3(3, 0, 0));
  EXPECT_EQ(c.center, Vector3(1, 0, 0));
  EXPECT_EQ(c.extents, Vector3(2, 1, 1));
  // This box reaches z -10 - 0.5 = -10.5; in x and y it already lies inside, so only min z
  // changes.
  c.Encapsulate(Bounds(Vector3(0, 0, -10), Vector3(1, 1, 1)));
  EXPECT_EQ(c.min(), Vector3(-1, -1, -10.5f));
  EXPECT_EQ(c.max(), Vector3(3, 1, 1));

  c.SetMinMax(Vector3(0, 0, 0), Vector3(4, 2, 2));
  EXPECT_EQ(c.center, Vector3(2, 1, 1));
  // The amount is added to the whole size, one unit per side, so 4, 2, 2 becomes 6, 4, 4.
  c.Expand(2);
  EXPECT_EQ(c.size(), Vector3(6, 4, 4));
  c.Expand(Vector3(0, 2, 0));
  EXPECT_EQ(c.size(), Vector3(6, 6, 4));
}

TEST(ShapesTest, ContainsIntersectsAndDistance) {
  const Bounds b(Vector3::zero(), Vector3(2, 2, 2));
  EXPECT_TRUE(b.Contains(Vector3(1, 1, 1)));  // faces count
  EXPECT_FALSE(b.Contains(Vector3(1.001f, 0, 0)));
  EXPECT_TRUE(b.Intersects(Bounds(Vector3(2, 0, 0), Vector3(2, 2, 2))));  // touching
  EXPECT_FALSE(b.Intersects(Bounds(Vector3(2.1f, 0, 0), Vector3(2, 2, 2))));
  EXPECT_FLOAT_EQ(b.SqrDistance(Vector3(3, 0, 0)), 4.0f);
  // Each axis adds its squared excess over the face: 2 * 2 + 2 * 2 = 8. A point inside has none
  // and gives 0.
  EXPECT_FLOAT_EQ(b.SqrDistance(Vector3(3, 3, 0)), 8.0f);
  EXPECT_FLOAT_EQ(b.SqrDistance(Vector3(0.5f, 0, 0)), 0.0f);
  EXPECT_EQ(b.ClosestPoint(Vector3(3, 0.5f, 0)), Vector3(1, 0.5f, 0));
  EXPECT_EQ(b.ClosestPoint(Vector3(0.2f, 0.3f, 0.4f)), Vector3(0.2f, 0.3f, 0.4f));
}

TEST(ShapesTest, NormalisesDirection) {
  const Ray r(Vector3(1, 0, 0), Vector3(0, 0, 5));
  EXPECT_EQ(r.direction, Vector3::forward());
  // The direction (0, 0, 5) was scaled to unit length, so 2 means two world units and not ten.
  EXPECT_EQ(r.GetPoint(2), Vector3(1, 0, 2));
  EXPECT_EQ(r.ToString(), "Origin: (1.0, 0.0, 0.0), Dir: (0.0, 0.0, 1.0)");
}

TEST(ShapesTest, RaycastAndDistances) {
  // The normal is scaled to unit length, and distance is minus the dot of normal and point: -(1 *
  // 2) = -2.
  const Plane ground(Vector3(0, 5, 0), Vector3(0, 2, 0));
  EXPECT_EQ(ground.normal, Vector3::up());
  EXPECT_FLOAT_EQ(ground.distance, -2.0f);
  float enter = 0;
  EXPECT_TRUE(ground.Raycast(Ray(Vector3(0, 5, 0), Vector3::down()), enter));
  EXPECT_FLOAT_EQ(enter, 3.0f);
  // Pointing away from the plane is a miss, yet enter still receives the signed distance -3. A
  // parallel ray is a miss that writes 0, so callers can tell the two apart.
  EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 5, 0), Vector3::up()), enter));
  EXPECT_FLOAT_EQ(enter, -3.0f);
  EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 5, 0), Vector3::right()), enter));
  EXPECT_EQ(enter, 0.0f);

  EXPECT_FLOAT_EQ(ground.GetDistanceToPoint(Vector3(7, -1, 3)), -3.0f);
  EXPECT_TRUE(ground.GetSide(Vector3(0, 3, 0)));
  EXPECT_FALSE(ground.SameSide(Vector3(0, 3, 0), Vector3(0, 1, 0)));
  EXPECT_EQ(ground.ClosestPointOnPlane(Vector3(4, 9, 4)), Vector3(4, 2, 4));
  EXPECT_EQ(ground.flipped().normal, Vector3::down());

  // The order of the points picks the facing side: the edge along +z crossed with the edge along
  // +x gives +y. Swapping the last two would turn the normal over.
  const Plane fromPoints(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 0));
  EXPECT_EQ(fromPoints.normal, Vector3::up());
  EXPECT_FLOAT_EQ(fromPoints.distance, 0.0f);
}

}  // namespace
}  // namespace engine
