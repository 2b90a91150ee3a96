#include <gtest/gtest.h>

#include "walkmap/SceneData.h"
#include "tools/walkmap_gen/WalkMapWriter.h"

using engine::Vector2;
using walkgen::WalkMapWriter;

namespace {

void ExpectNear(Vector2 got, Vector2 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << got.ToString(4);
  EXPECT_NEAR(got.y, want.y, 1e-4f) << got.ToString(4);
}

// 50 x 20. Walkable [0,40] x [0,20], blocked ground [40,50] x [0,20].
// Line 0: wall x = 10, y 0..20, in no area. Door 7: box x 20..21, y 0..10 (area 0).
// Jump square x 28..38, y 0..10 (area 1). Multilayer zone x 12..18, y 12..16 (area 2).
// Multilayer bitmap: row y = 17 is House for every x.
class WalkMapCollisionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WalkMapWriter w(50, 20);
    w.AddRect(0, 0, 40, 20);
    w.AddRect(40, 0, 50, 20, 1);
    w.LinkNeighbours();
    w.FillCells();
    w.AddLine(Vector2(10, 0), Vector2(10, 20));
    w.AddBoxArea(2, 7, 20, 0, 21, 10);
    w.AddBoxArea(3, 0, 28, 0, 38, 10);
    w.AddBoxArea(4, 1, 12, 12, 18, 16);
    w.SetLayerBitmap(4, 21);
    for (int x = 0; x <= 50; ++x) w.SetLayer(x, 17, 1);
    ASSERT_TRUE(d.LoadData(w.Bytes()));
  }
  SceneData d;
};

}  // namespace

TEST_F(WalkMapCollisionTest, MoveStopsTheRadiusShortOfAWall) {
  // Ends 0.3 short: the move extended by r reaches the wall.
  ExpectNear(d.MovePostion(Vector2(5, 5), Vector2(9.7f, 5), 0.5f, nullptr), Vector2(9.5f, 5));
  // Starts 0.2 from the wall heading in: the answer lies 0.3 behind the start.
  ExpectNear(d.MovePostion(Vector2(9.8f, 5), Vector2(12, 5), 0.5f, nullptr), Vector2(9.5f, 5));
  // Ends 0.6 short: free.
  EXPECT_EQ(d.MovePostion(Vector2(5, 5), Vector2(9.4f, 5), 0.5f, nullptr), Vector2(9.4f, 5));
  // Only touching the wall's end counts as blocked.
  ExpectNear(d.MovePostion(Vector2(8, 22), Vector2(12, 18), 0, nullptr), Vector2(10, 20));
  // Parallel and overlapping: not blocked.
  EXPECT_EQ(d.MovePostion(Vector2(10, 1), Vector2(10, 9), 0.5f, nullptr), Vector2(10, 9));
  EXPECT_EQ(d.MovePositionEditor(Vector2(5, 5), Vector2(9.7f, 5)), d.MovePostion(Vector2(5, 5), Vector2(9.7f, 5), 0.5f, nullptr));
}

TEST_F(WalkMapCollisionTest, DoorsBlockUnlessOpen) {
  const Vector2 start(19, 5), end(23, 5);
  SceneData::DoorTable closed{{7, false}}, open{{7, true}}, other{{8, true}};
  ExpectNear(d.MovePostion(start, end, 0.5f, nullptr), Vector2(19.5f, 5));
  ExpectNear(d.MovePostion(start, end, 0.5f, &closed), Vector2(19.5f, 5));
  ExpectNear(d.MovePostion(start, end, 0.5f, &other), Vector2(19.5f, 5));
  EXPECT_EQ(d.MovePostion(start, end, 0.5f, &open), end);
  EXPECT_FALSE(d.IsRayCastAll(start, end, true));  // the plain ray test never sees doors
  EXPECT_FALSE(d.IsPosOutRange(start, end));        // only walkable-outline lines count there
}

TEST_F(WalkMapCollisionTest, NearestHitWins) {
  SceneData::ColliderHit hit;
  ASSERT_TRUE(d.RayCastAll(Vector2(25, 5), Vector2(5, 5), hit, nullptr, false, true));
  ExpectNear(hit.Point, Vector2(21, 5));
  ExpectNear(hit.Edge, Vector2(0, 1));
  EXPECT_EQ(hit.AreaIndex, 0);
  ASSERT_TRUE(d.RayCastAll(Vector2(25, 5), Vector2(5, 5), hit, nullptr, false, false));
  ExpectNear(hit.Point, Vector2(10, 5));
  EXPECT_EQ(hit.AreaIndex, 0);
  SceneData::ColliderHit untouched;
  untouched.AreaIndex = 42;
  EXPECT_FALSE(d.RayCastAll(Vector2(1, 1), Vector2(5, 5), untouched, nullptr, true, true));
  EXPECT_EQ(untouched.AreaIndex, 42);
}

TEST_F(WalkMapCollisionTest, JumpAndMultiLayerLines) {
  EXPECT_TRUE(d.IsRayCastAll(Vector2(26, 5), Vector2(30, 5), true));
  EXPECT_FALSE(d.IsRayCastAll(Vector2(26, 5), Vector2(30, 5), false));
  EXPECT_EQ(d.MovePostion(Vector2(26, 5), Vector2(30, 5), 0.5f, nullptr), Vector2(30, 5));
  EXPECT_FALSE(d.IsRayCastAll(Vector2(11, 14), Vector2(19, 14), true));
  EXPECT_EQ(d.MovePostion(Vector2(11, 14), Vector2(19, 14), 0.5f, nullptr), Vector2(19, 14));
}

TEST_F(WalkMapCollisionTest, HitLineTestIgnoresLinesEndingAtTheSegmentEnds) {
  EXPECT_FALSE(d.IsRayCastAllHitLine(Vector2(10, 20), Vector2(5, 25), true));
  EXPECT_TRUE(d.IsRayCastAllHitLine(Vector2(5, 5), Vector2(15, 5), true));
  EXPECT_FALSE(d.IsRayCastAllHitLine(Vector2(19, 5), Vector2(23, 5), true));  // doors do not count
}

TEST_F(WalkMapCollisionTest, ClientMoveCases) {
  const float r = 0.5f;
  // Start off the walk map: no move.
  EXPECT_EQ(d.MovePositionClient(Vector2(-1, 5), Vector2(5, 5), r, nullptr), Vector2(-1, 5));
  // Ordinary ground collides.
  ExpectNear(d.MovePositionClient(Vector2(5, 5), Vector2(15, 5), r, nullptr), Vector2(9.5f, 5));
  // Towards a point off the walk map it still collides on the way.
  const Vector2 off(12, -0.5f);
  ASSERT_EQ(d.GetTriangle(off), SceneData::NoTriangle);
  const Vector2 stopped = d.MovePositionClient(Vector2(5, 5), off, r, nullptr);
  EXPECT_LT(stopped.x, 10);
  EXPECT_EQ(stopped, d.MovePostion(Vector2(5, 5), off, r, nullptr));
  // Multilayer ground at either end: free, even through the wall.
  EXPECT_EQ(d.MovePositionClient(Vector2(5, 17.5f), Vector2(15, 17.5f), r, nullptr), Vector2(15, 17.5f));
  EXPECT_EQ(d.MovePositionClient(Vector2(5, 5), Vector2(15, 17.2f), r, nullptr), Vector2(15, 17.2f));
  // A mover already on blocked ground moves freely.
  EXPECT_EQ(d.MovePositionClient(Vector2(45, 5), Vector2(5, 5), r, nullptr), Vector2(5, 5));
}

TEST_F(WalkMapCollisionTest, HitMoveReportsTheStopPoint) {
  SceneData::ColliderHit hit;
  EXPECT_TRUE(d.MovePositionHit(Vector2(5, 5), Vector2(15, 5), hit, 0.5f, nullptr));
  ExpectNear(hit.Point, Vector2(9.5f, 5));
  ExpectNear(hit.Edge, Vector2(0, 1));
  SceneData::ColliderHit none;
  EXPECT_FALSE(d.MovePositionHit(Vector2(5, 5), Vector2(8, 5), none, 0.5f, nullptr));
  EXPECT_TRUE(d.MovePositionHit(Vector2(-1, 5), Vector2(5, 5), none, 0.5f, nullptr));  // off the map: blocked
  EXPECT_EQ(none.Point, Vector2(0, 0));
  EXPECT_FALSE(d.MovePositionHit(Vector2(45, 5), Vector2(5, 5), none, 0.5f, nullptr));
}

TEST_F(WalkMapCollisionTest, LeavingTheWalkableMap) {
  EXPECT_FALSE(d.IsPosOutRange(Vector2(-1, 5), Vector2(5, 5)));
  EXPECT_TRUE(d.IsPosOutRange(Vector2(5, 5), Vector2(-1, 5)));
  EXPECT_TRUE(d.IsPosOutRange(Vector2(5, 5), Vector2(15, 5)));   // across the outline wall
  EXPECT_FALSE(d.IsPosOutRange(Vector2(5, 5), Vector2(8, 5)));
}

TEST_F(WalkMapCollisionTest, RayOutOfAJumpArea) {
  const SceneData::TerrainColliderArea* jump = d.GetCurJumpArea(Vector2(33, 5));
  ASSERT_EQ(jump, &d.MoveAreaData[1]);
  ExpectNear(d.RayCastJumpArea(jump, Vector2(33, 5), Vector2(1, 0)), Vector2(40, 5));
  ExpectNear(d.RayCastJumpArea(jump, Vector2(33, 5), Vector2(0, -1)), Vector2(33, -2));
  EXPECT_EQ(d.RayCastJumpArea(nullptr, Vector2(33, 5), Vector2(1, 0)), Vector2(0, 0));
  EXPECT_EQ(d.RayCastJumpArea(jump, Vector2(100, 100), Vector2(1, 0)), Vector2(0, 0));
}

TEST_F(WalkMapCollisionTest, DoorPushOut) {
  // Half a unit beyond the middle of the door box's longest side.
  ExpectNear(d.CloseDoor(7, Vector2(20.5f, 5)), Vector2(21.5f, 5));
  EXPECT_EQ(d.CloseDoor(7, Vector2(25, 5)), Vector2(25, 5));
  EXPECT_EQ(d.CloseDoor(8, Vector2(20.5f, 5)), Vector2(20.5f, 5));
}

TEST_F(WalkMapCollisionTest, ServerMoveRefusesSteepGround) {
  // The start lies on blocked ground, so the climb test runs along +x.
  d.HeightMap.SizeX = 101;
  d.HeightMap.SizeY = 41;
  d.HeightMap.Data.assign(101 * 41, 0);
  const float rises[] = {1.0f, 2.0f, 3.0f};
  for (int k = 0; k < 3; ++k) d.HeightMap.At(2 * 41 + k + 5, 10) = rises[k];  // x 43.5, 44, 44.5 at y 5
  const Vector2 start(41, 5), end(48, 5);
  ExpectNear(d.MovePositionServer(start, end, 0.5f, nullptr, false), Vector2(44.5f - 1.5f, 5));
  EXPECT_EQ(d.MovePositionServer(Vector2(44.6f, 5), end, 0.5f, nullptr, false), end);
  // The jump test refuses ground more than 3 above the jump's start height.
  ExpectNear(d.JumpPositionServer(start, end, -0.5f, 0.5f, nullptr), Vector2(44.5f - 1.5f, 5));
  EXPECT_EQ(d.JumpPositionServer(start, end, 0, 0.5f, nullptr), end);
}
