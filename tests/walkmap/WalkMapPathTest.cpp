#include <gtest/gtest.h>

#include "walkmap/SceneData.h"
#include "tools/walkmap_gen/WalkMapWriter.h"

using engine::Vector2;
using walkgen::WalkMapWriter;
using Route = std::vector<Vector2>;

namespace {

void ExpectRoute(const std::optional<Route>& got, const Route& want) {
  ASSERT_TRUE(got.has_value());
  ASSERT_EQ(got->size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_NEAR((*got)[k].x, want[k].x, 1e-4f) << "point " << k;
    EXPECT_NEAR((*got)[k].y, want[k].y, 1e-4f) << "point " << k;
  }
}

// An L-shaped corridor 8 wide: east along y 0..8, then north along x 24..32, around the
// pillar x < 24, y > 8 whose corner is (24, 8).
WalkMapWriter Corridor() {
  WalkMapWriter w(32, 40);
  w.AddTriangle(Vector2(0, 0), Vector2(24, 0), Vector2(24, 8));    // 0
  w.AddTriangle(Vector2(0, 0), Vector2(24, 8), Vector2(0, 8));     // 1
  w.AddTriangle(Vector2(24, 0), Vector2(32, 0), Vector2(32, 8));   // 2
  w.AddTriangle(Vector2(24, 0), Vector2(32, 8), Vector2(24, 8));   // 3
  w.AddTriangle(Vector2(24, 8), Vector2(32, 8), Vector2(32, 40));  // 4
  w.AddTriangle(Vector2(24, 8), Vector2(32, 40), Vector2(24, 40)); // 5
  w.LinkNeighbours();
  w.FillCells();
  w.AddArea(0, 0, {Vector2(0, 0), Vector2(32, 0), Vector2(32, 40), Vector2(24, 40), Vector2(24, 8), Vector2(0, 8)});
  return w;
}

}  // namespace

TEST(WalkMapPathTest, EndsInSightGiveTheStraightRoute) {
  SceneData d;
  ASSERT_TRUE(d.LoadData(Corridor().Bytes()));
  // Across triangles 1, 0, 3 and 2 with nothing in the way.
  ExpectRoute(d.FindPath(Vector2(2, 6), Vector2(31, 2)), {{2, 6}, {31, 2}});
  // Same triangle: no portals, no corners.
  ExpectRoute(d.FindPathNavMesh(Vector2(2, 6), Vector2(3, 7)), {{2, 6}, {3, 7}});
}

TEST(WalkMapPathTest, CornerAroundThePillarIsPulledAlongThePortal) {
  SceneData d;
  ASSERT_TRUE(d.LoadData(Corridor().Bytes()));
  const Vector2 start(2, 6), end(31, 12);
  ASSERT_TRUE(d.IsRayCastAll(start, end, true));
  // The portal x = 24 ends at the pillar corner; the corner is 2 units in from it.
  ExpectRoute(d.FindPath(start, end), {{2, 6}, {24, 6}, {31, 12}});
  // Farther north the route also turns at the next portal's pulled-in end.
  ExpectRoute(d.FindPath(start, Vector2(26, 38)), {{2, 6}, {24, 6}, {26, 8}, {26, 38}});
}

TEST(WalkMapPathTest, NoRouteOffTheMeshOrBetweenUnjoinedTriangles) {
  WalkMapWriter w = Corridor();
  w.triangles.push_back({{Vector2(0, 20), Vector2(10, 20), Vector2(0, 30)}});  // an island
  w.FillCells();
  SceneData d;
  ASSERT_TRUE(d.LoadData(w.Bytes()));
  EXPECT_FALSE(d.FindPath(Vector2(-5, 5), Vector2(2, 6)).has_value());
  EXPECT_FALSE(d.FindPathNavMesh(Vector2(2, 6), Vector2(40, 5)).has_value());
  EXPECT_FALSE(d.FindPath(Vector2(2, 6), Vector2(2, 22)).has_value());
}

TEST(WalkMapPathTest, FunnelWithPortalsNarrowerThanFourUnits) {
  // Pulled-in ends that pass each other are used as computed.
  const SceneData::Line portals[] = {
      {{Vector2(10, 1), Vector2(10, -1)}, {Vector2(0, -1), Vector2(0, 1)}},
  };
  Route route;
  SceneData::FindCorner(Vector2(0, 5), Vector2(20, 5), portals, 0, route, 2.0f);
  // L = (10, -1), R = (10, 1): the end lies left of the left edge, so the route turns at L.
  ASSERT_EQ(route.size(), 1u);
  EXPECT_EQ(route[0], Vector2(10, -1));
}

TEST(WalkMapPathTest, NearestPointOfAPortal) {
  const SceneData::Line portal{{Vector2(0, 0), Vector2(10, 0)}, {Vector2(1, 0), Vector2(-1, 0)}};
  EXPECT_EQ(SceneData::FindNearPoint(Vector2(3, 5), portal), Vector2(3, 0));
  EXPECT_EQ(SceneData::FindNearPoint(Vector2(3, -5), portal), Vector2(3, 0));
  EXPECT_EQ(SceneData::FindNearPoint(Vector2(14, 5), portal), Vector2(10, 0));
  EXPECT_EQ(SceneData::FindNearPoint(Vector2(-1, -5), portal), Vector2(0, 0));
}

namespace {

// A 200 x 20 open strip with way points 0 (10, 10), 1 (100, 10) and 2 (190, 10) linked in a row.
WalkMapWriter Strip(uint16_t pair02) {
  WalkMapWriter w(200, 20);
  w.AddRect(0, 0, 200, 20);
  w.LinkNeighbours();
  w.FillCells();
  w.wayPoints = {Vector2(10, 10), Vector2(100, 10), Vector2(190, 10)};
  w.wayLinks = {{0, 1}, {1, 2}};
  w.SetPairLength(0, 1, 900);
  w.SetPairLength(1, 2, 900);
  w.SetPairLength(0, 2, pair02);
  return w;
}

}  // namespace

TEST(WalkMapPathTest, PairLengthsBelowOneUnitAreNeverChosen) {
  const Vector2 start(5, 10), end(195, 10);
  SceneData d;
  // 0.9 units would make (0, 2) by far the cheapest pair, but it is skipped; the best remaining
  // pair (0, 1) has a two-point route, so the request falls back to the nav mesh.
  ASSERT_TRUE(d.LoadData(Strip(9).Bytes()));
  ExpectRoute(d.FindPath(start, end), {start, end});
  ASSERT_TRUE(d.LoadData(Strip(10).Bytes()));
  ExpectRoute(d.FindPath(start, end), {start, {100, 10}, {190, 10}, end});
  // The route's pieces: start side (cost, route) slots.
  const auto [cost, route] = d.GetStartAndEndCost(0, true);
  ASSERT_NE(route, nullptr);
  EXPECT_FLOAT_EQ(cost, 5);
  EXPECT_EQ(d.GetStartAndEndCost(2, false).second->back(), end);
}

TEST(WalkMapPathTest, WayPointsOnlyFromTheSquaredDistanceThreshold) {
  const Vector2 start(5, 10), end(195, 10);
  SceneData d;
  ASSERT_TRUE(d.LoadData(Strip(10).Bytes()));
  d.FindWayPathLengthSqrt = 190.0f * 190.0f + 1;
  ExpectRoute(d.FindPath(start, end), {start, end});
  d.FindWayPathLengthSqrt = 190.0f * 190.0f;
  EXPECT_EQ(d.FindPath(start, end)->size(), 4u);
}

TEST(WalkMapPathTest, NearestWayPoints) {
  WalkMapWriter w(100, 100);
  w.wayPoints = {Vector2(5, 0), Vector2(1, 0), Vector2(5, 0)};
  SceneData d;
  ASSERT_TRUE(d.LoadData(w.Bytes()));
  // Equal distances keep the lower id; the slot left over holds -1.
  EXPECT_EQ(d.FindWayPoints(Vector2(0, 0)), (std::vector<int32_t>{1, 0, -1}));
  EXPECT_EQ(d.FindWayPoint(Vector2(6, 0)), 0);
  w.wayPoints = {Vector2(9, 0), Vector2(1, 0), Vector2(7, 0), Vector2(3, 0), Vector2(5, 0), Vector2(2, 0)};
  ASSERT_TRUE(d.LoadData(w.Bytes()));
  EXPECT_EQ(d.FindWayPoints(Vector2(0, 0)), (std::vector<int32_t>{1, 5, 3, 4}));
  SceneData empty;
  EXPECT_TRUE(empty.FindWayPoints(Vector2(0, 0)).empty());
  EXPECT_EQ(empty.FindWayPoint(Vector2(0, 0)), -1);
}

TEST(WalkMapPathTest, WayPointSearchExpandsTheLaterOfEqualEntries) {
  // A diamond: 0 -> 1 -> 3 and 0 -> 2 -> 3 cost the same.
  WalkMapWriter w(100, 100);
  w.wayPoints = {Vector2(0, 50), Vector2(5, 55), Vector2(5, 45), Vector2(10, 50)};
  w.wayLinks = {{0, 1}, {0, 2}, {1, 3}, {2, 3}};
  SceneData d;
  ASSERT_TRUE(d.LoadData(w.Bytes()));
  Route route;
  ASSERT_TRUE(d.FindPathWayPoint(0, 3, route));
  EXPECT_EQ(route, (Route{{0, 50}, {5, 45}, {10, 50}}));
  EXPECT_TRUE(d.FindPathWayPoint(2, 2, route));
  EXPECT_EQ(route, Route{Vector2(5, 45)});
  EXPECT_FALSE(d.FindPathWayPoint(0, 4, route));
}

TEST(WalkMapPathTest, SmallestStoredPairIncludesMissingRoutes) {
  SceneData d;
  ASSERT_TRUE(d.LoadData(Strip(0).Bytes()));
  int32_t a = 7, b = 7;
  d.SetWayPoint(Vector2(5, 10), Vector2(195, 10), a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 2);
}
