#include <gtest/gtest.h>

#include "walkmap/BattleMapFixture.h"
#include "tools/walkmap_gen/WalkMapWriter.h"

using engine::Vector2;
using engine::Vector3;
using walktest::BattleMapTest;
using walktest::ExpectNear;
using walktest::Flat;
using walktest::kTerrainLayer;
using walktest::MeshObject;
using walkgen::WalkMapWriter;
using Area = SceneData::AreaTypeEnum;
using Route = std::vector<Vector2>;

namespace {

// 60 x 40: walkable [0,40] x [0,40]; a jump square [40,50] x [0,20] and a blocked square
// [40,50] x [20,40], each with its outline area; fly-only ground [50,60] x [0,40]. Door 5 is the box
// [20,21] x [0,10]; a wall runs along x from (5, 30) to (15, 30).
std::vector<uint8_t> FieldWalkMap() {
  WalkMapWriter w(60, 40);
  w.AddRect(0, 0, 40, 40);
  w.AddRect(40, 0, 50, 20, 3);
  w.AddRect(40, 20, 50, 40, 1);
  w.AddRect(50, 0, 60, 40, 5);
  w.LinkNeighbours();
  w.FillCells();
  w.AddBoxArea(3, 0, 40, 0, 50, 20);
  w.AddBoxArea(1, 0, 40, 20, 50, 40);
  w.AddBoxArea(2, 5, 20, 0, 21, 10);
  w.AddLine(Vector2(5, 30), Vector2(15, 30));
  return w.Bytes();
}

// The L-shaped corridor around the pillar x < 24, y > 8, whose first triangle is blocked ground: a
// route from the west arm to the north arm turns at (24, 6) inside it.
std::vector<uint8_t> CorridorThroughBlockedGround() {
  WalkMapWriter w(32, 40);
  w.AddTriangle(Vector2(0, 0), Vector2(24, 0), Vector2(24, 8), 1);
  w.AddTriangle(Vector2(0, 0), Vector2(24, 8), Vector2(0, 8));
  w.AddTriangle(Vector2(24, 0), Vector2(32, 0), Vector2(32, 8));
  w.AddTriangle(Vector2(24, 0), Vector2(32, 8), Vector2(24, 8));
  w.AddTriangle(Vector2(24, 8), Vector2(32, 8), Vector2(32, 40));
  w.AddTriangle(Vector2(24, 8), Vector2(32, 40), Vector2(24, 40));
  w.LinkNeighbours();
  w.FillCells();
  w.AddArea(0, 0, {Vector2(0, 0), Vector2(32, 0), Vector2(32, 40), Vector2(24, 40), Vector2(24, 8), Vector2(0, 8)});
  return w.Bytes();
}

void ExpectRoute(const std::optional<Route>& got, const Route& want, const std::string& what) {
  ASSERT_TRUE(got.has_value()) << what;
  ASSERT_EQ(got->size(), want.size()) << what;
  for (std::size_t k = 0; k < want.size(); ++k) ExpectNear((*got)[k], want[k], what + ", point " + std::to_string(k));
}

class BattleMapMoveTest : public BattleMapTest {
 protected:
  void SetUp() override {
    BattleMapTest::SetUp();
    MeshObject("terrain", kTerrainLayer, {Flat(2)});
  }
  void LoadField() { ASSERT_TRUE(map->CurSceneData->LoadData(FieldWalkMap())); }
};

}  // namespace

TEST_F(BattleMapMoveTest, BeforeTheFirstWalkMapEveryPointIsOffIt) {
  EXPECT_EQ(map->GetAreaType(Vector2(10, 10)), Area::CannotMove);
  EXPECT_FALSE(map->FindPath(Vector2(10, 10), Vector2(20, 10)).has_value());
  ExpectNear(map->Move(Vector3(18, 0, 5), Vector3(23, 0, 5), 0.5f), Vector3(18, 2, 5), "a move stays at its start");
  EXPECT_TRUE(map->IsPosOutRange(Vector2(10, 10), Vector2(20, 10)));
  EXPECT_TRUE(map->IsRayCastWithDoor(Vector2(10, 10), Vector2(20, 10)));
  EXPECT_FALSE(map->IsRayCast(Vector2(10, 10), Vector2(20, 10)));
  Vector2 pos(7, 7), normal(7, 7);
  EXPECT_FALSE(map->MoveNormal(Vector2(10, 10), Vector2(20, 10), 0.5f, pos, normal));
  EXPECT_EQ(pos, Vector2(7, 7));
  // Heights still come from the colliders.
  ExpectNear(map->GetHeight(Vector2(10, 10)), Vector3(10, 2, 10));
}

TEST_F(BattleMapMoveTest, MovesStopAtWallsAndClosedDoors) {
  LoadField();
  ExpectNear(map->Move(Vector3(18, 7, 5), Vector3(23, 7, 5), 0.5f), Vector3(19.5f, 2, 5), "closed door");
  EXPECT_TRUE(map->IsRayCastWithDoor(Vector2(18, 5), Vector2(23, 5)));
  EXPECT_TRUE(map->IsRayCastWithDoor(Vector3(18, 0, 5), Vector3(23, 0, 5)));
  EXPECT_FALSE(map->IsRayCast(Vector2(18, 5), Vector2(23, 5)));  // the line test never sees doors
  map->SetDoor(5, true);
  EXPECT_FALSE(map->IsRayCastWithDoor(Vector2(18, 5), Vector2(23, 5)));
  ExpectNear(map->Move(Vector3(18, 7, 5), Vector3(23, 7, 5), 0.5f), Vector3(23, 2, 5), "open door");

  // Jump outlines stop only the jump line test.
  EXPECT_FALSE(map->IsRayCast(Vector2(35, 10), Vector2(45, 10)));
  EXPECT_TRUE(map->IsRayCastWithJump(Vector2(35, 10), Vector2(45, 10)));
  EXPECT_TRUE(map->IsRayCast(Vector3(10, 0, 25), Vector3(10, 0, 35)));  // the wall
  EXPECT_FALSE(map->IsPosOutRange(Vector2(10, 10), Vector2(20, 10)));
  EXPECT_TRUE(map->IsPosOutRange(Vector2(10, 10), Vector2(70, 10)));
}

TEST_F(BattleMapMoveTest, MoveNormalFacesBackTowardTheStart) {
  LoadField();
  Vector2 pos, normal;
  ASSERT_TRUE(map->MoveNormal(Vector2(10, 25), Vector2(10, 35), 0.5f, pos, normal));
  ExpectNear(pos, Vector2(10, 29.5f));
  ExpectNear(normal, Vector2(0, -1));
  ASSERT_TRUE(map->MoveNormal(Vector2(10, 35), Vector2(10, 25), 0.5f, pos, normal));
  ExpectNear(pos, Vector2(10, 30.5f));
  ExpectNear(normal, Vector2(0, 1));
  // Nothing in the way, or a start off the walk map: no wall.
  pos = normal = Vector2(7, 7);
  EXPECT_FALSE(map->MoveNormal(Vector2(10, 5), Vector2(15, 5), 0.5f, pos, normal));
  EXPECT_FALSE(map->MoveNormal(Vector2(-5, 30), Vector2(10, 30), 0.5f, pos, normal));
  EXPECT_EQ(pos, Vector2(7, 7));
  EXPECT_EQ(normal, Vector2(7, 7));
}

TEST_F(BattleMapMoveTest, AreaTypesAndForwardRays) {
  LoadField();
  const struct {
    Vector2 at;
    Area type;
  } cases[] = {{{10, 10}, Area::Move}, {{45, 10}, Area::Jump}, {{45, 30}, Area::CannotMove},
               {{55, 10}, Area::FlyOnly}, {{70, 10}, Area::CannotMove}, {{-1, -1}, Area::CannotMove}};
  for (const auto& c : cases) EXPECT_EQ(map->GetAreaType(c.at), c.type) << c.at.ToString(1);

  const Vector3 down(0, -1, 0);
  EXPECT_TRUE(map->ForwardRayCat(Vector3(10, 5, 10), down, 10));
  EXPECT_FALSE(map->ForwardRayCat(Vector3(10, 5, 10), down, 2));
  Vector3 normal(7, 7, 7);
  EXPECT_FALSE(map->ForwardRayCastNormal(Vector3(10, 5, 10), Vector3(1, 0, 0), 10, normal));
  ExpectNear(normal, Vector3(0, 1, 0));
  EXPECT_TRUE(map->ForwardRayCastNormal(Vector3(10, 5, 10), down, 10, normal));
  ExpectNear(normal, Vector3(0, 1, 0));

  std::vector<Vector3> list{Vector3(1, 1, 1)};
  EXPECT_FALSE(map->IsDirectReackTarget(Vector3(10, 5, 10), Vector3(20, 2.5f, 10), 1, list));  // meets the ground
  EXPECT_EQ(list.size(), 1u);
  EXPECT_TRUE(map->IsDirectReackTarget(Vector3(10, 5, 10), Vector3(20, 5, 10), 1, list));
  ASSERT_EQ(list.size(), 2u);
  ExpectNear(list[1], Vector3(20, 5, 10));
}

TEST_F(BattleMapMoveTest, PathRequestsHandleJumpAndBlockedEnds) {
  LoadField();
  ExpectRoute(map->FindPath(Vector2(10, 10), Vector2(30, 12)), {{10, 10}, {30, 12}}, "plain");
  // Out of a jump area: the start, then the edge point 2 past the outline toward the end.
  ExpectRoute(map->FindPath(Vector2(45, 10), Vector2(30, 10)), {{45, 10}, {38, 10}, {30, 10}}, "from a jump area");
  ExpectRoute(map->FindPath(Vector2(30, 10), Vector2(45, 10)), {{30, 10}, {38, 10}, {45, 10}}, "into a jump area");
  // Into blocked ground: to just past its outline on the start's side.
  ExpectRoute(map->FindPath(Vector2(30, 32), Vector2(45, 32)), {{30, 32}, {37.95f, 32}}, "into blocked ground");
  EXPECT_TRUE(warnings.empty());

  const struct {
    Vector2 s, e;
    const char* what;
  } none[] = {
      {{55, 10}, {30, 10}, "from fly-only ground"},
      {{30, 10}, {55, 10}, "to fly-only ground"},
      {{45, 30}, {30, 10}, "from blocked ground"},
      {{-5, 10}, {30, 10}, "from off the walk map"},
      // The way out of the blocked square toward the start ends in the jump square.
      {{45, 10}, {45, 30}, "blocked end outside walkable ground"},
      // Off the walk map the end lies in no blocked area: no way out to pretend at (0, 0).
      {{30, 10}, {-10, -10}, "end in no area"},
  };
  for (const auto& c : none) EXPECT_FALSE(map->FindPath(c.s, c.e).has_value()) << c.what;
  EXPECT_TRUE(warnings.empty());
}

TEST_F(BattleMapMoveTest, ARouteThroughBlockedGroundIsRefusedWithOneWarning) {
  ASSERT_TRUE(map->CurSceneData->LoadData(CorridorThroughBlockedGround()));
  EXPECT_FALSE(map->FindPath(Vector2(2, 6), Vector2(31, 12)).has_value());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("寻路失败!"), std::string::npos) << warnings[0];
}

TEST_F(BattleMapMoveTest, GroundContinuityAlongALine) {
  // A ledge of 1.2 at x = 20 in z < 20; a ramp rising 0.9 over x 0..10 in z > 20.
  MeshObject("steps", kTerrainLayer,
             {{0, 0, 20, 20, 10, 10}, {20, 0, 60, 20, 11.2f, 11.2f}, {0, 20, 10, 40, 10, 10.9f}, {10, 20, 60, 40, 10.9f, 10.9f}});
  EXPECT_FALSE(map->JumpAreaCanMove(Vector2(15, 5), Vector2(25, 5)));
  EXPECT_TRUE(map->JumpAreaCanMove(Vector2(0, 30), Vector2(10, 30)));
  EXPECT_TRUE(map->JumpAreaCanMove(Vector2(15, 5), Vector2(15, 5)));
  EXPECT_TRUE(map->JumpAreaCanMove(Vector2(21, 5), Vector2(40, 5)));
}
