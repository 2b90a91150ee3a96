#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Collider.h"
#include "tools/walkmap_gen/WalkMapWriter.h"
#include "walkmap/BattleMapFixture.h"

using engine::Vector2;
using engine::Vector3;
using walktest::ExpectNear;
using walktest::Flat;
using walktest::kBuildingLayer;
using walktest::kTerrainLayer;
using walktest::MeshObject;
using walkgen::WalkMapWriter;
using Points = std::optional<std::vector<Vector3>>;

namespace {

// 60 x 40 of walkable ground at height 0; `flyOnlyWest` makes [0, 10] x [0, 40] fly-only ground,
// where no walk starts.
std::vector<uint8_t> Field(bool flyOnlyWest = false) {
  WalkMapWriter w(60, 40);
  if (flyOnlyWest) {
    w.AddRect(0, 0, 10, 40, 5);
    w.AddRect(10, 0, 60, 40);
  } else {
    w.AddRect(0, 0, 60, 40);
  }
  w.LinkNeighbours();
  w.FillCells();
  return w.Bytes();
}

// A building block over [x0, x1] x [0, top] x [z0, z1].
void Block(float x0, float x1, float top, float z0 = 0, float z1 = 40) {
  engine::GameObject* go = engine::GameObject::Create("block");
  go->set_layer(kBuildingLayer);
  auto* box = go->AddComponent<engine::BoxCollider>();
  box->center = Vector3((x0 + x1) / 2, top / 2, (z0 + z1) / 2);
  box->size = Vector3(x1 - x0, top, z1 - z0);
}

class BattleMapFlyTest : public walktest::BattleMapTest {
 protected:
  void SetUp() override {
    BattleMapTest::SetUp();
    MeshObject("terrain", kTerrainLayer, {Flat(0)});
  }
  void Load(bool flyOnlyWest = false) { ASSERT_TRUE(map->CurSceneData->LoadData(Field(flyOnlyWest))); }
};

void ExpectPoints(const Points& got, const std::vector<Vector3>& want, const std::string& what) {
  ASSERT_TRUE(got.has_value()) << what;
  ASSERT_EQ(got->size(), want.size()) << what;
  for (std::size_t k = 0; k < want.size(); ++k) ExpectNear((*got)[k], want[k], what + ", point " + std::to_string(k));
}

}  // namespace

TEST_F(BattleMapFlyTest, AClearLineFliesStraightToAboveTheTarget) {
  Load();
  Points list = std::vector<Vector3>{Vector3(1, 1, 1)};
  ASSERT_TRUE(map->FlyFindPath(Vector3(5, 20, 5), Vector2(50, 30), 6, list));
  // 7 above the lowest ground, even though a walking path exists.
  ExpectPoints(list, {Vector3(5, 20, 5), Vector3(50, 7, 30)}, "straight");
}

TEST_F(BattleMapFlyTest, ATargetOutOfRangeLeavesTheListAsItWas) {
  Load();
  Points list = std::vector<Vector3>{Vector3(1, 2, 3)};
  EXPECT_FALSE(map->FlyFindPath(Vector3(5, 20, 5), Vector2(100, 100), 6, list));
  ExpectPoints(list, {Vector3(1, 2, 3)}, "untouched");
}

TEST_F(BattleMapFlyTest, AHigherStartCruisesAtItsOwnHeightAndLeavesTheClimbOut) {
  Load();
  Block(44, 46, 18, 10, 30);  // under the straight line, below the start's level
  const uint64_t before = map->CastCount();
  Points list = std::vector<Vector3>();
  ASSERT_TRUE(map->FlyFindPath(Vector3(5, 30, 20), Vector2(55, 20), 6, list));
  ASSERT_EQ(list->size(), 3u);
  ExpectNear((*list)[0], Vector3(5, 30, 20), "start");
  // The descent: 40, 50, 60 and 70 degrees meet the block, 80 clears it; it starts at the cruise
  // height 30 on the start's side of the end.
  ExpectNear((*list)[1], Vector3(55 - 23 / std::tan(80 * 0.017453292f), 30, 20), "descent start", 1e-3f);
  ExpectNear((*list)[2], Vector3(55, 7, 20), "end");
  // At most 1 + 11 + 10 + 11 sweeps, plus the ground queries of the walking path.
  EXPECT_LE(map->CastCount() - before, 33u + 8u);
}

TEST_F(BattleMapFlyTest, EveryLevelBlockedGivesTheWalkingPathOrNone) {
  Block(28, 32, 200);  // higher than h0 + 100
  Load();
  Points list = std::vector<Vector3>{Vector3(9, 9, 9)};
  EXPECT_FALSE(map->FlyFindPath(Vector3(15, 20, 20), Vector2(55, 20), 6, list));
  ExpectPoints(list, {Vector3(15, 0, 20), Vector3(55, 0, 20)}, "the walking path on the ground");

  ASSERT_TRUE(map->CurSceneData->LoadData(Field(true)));
  list = std::vector<Vector3>{Vector3(9, 9, 9)};
  EXPECT_FALSE(map->FlyFindPath(Vector3(5, 20, 20), Vector2(55, 20), 6, list));
  EXPECT_FALSE(list.has_value()) << "no walking path from fly-only ground";
}

TEST_F(BattleMapFlyTest, AShorterWalkWinsWithItsFirstPoint) {
  Load();
  Block(14, 16, 80);  // the flight must climb over 86 to pass
  Points list = std::vector<Vector3>();
  EXPECT_FALSE(map->FlyFindPath(Vector3(5, 7, 20), Vector2(25, 20), 6, list));
  ExpectPoints(list, {Vector3(5, 0, 20), Vector3(25, 0, 20)}, "walking");
}

TEST_F(BattleMapFlyTest, StartAndTargetOverOnePointNeverGiveNaNs) {
  Load();
  Points list = std::vector<Vector3>();
  ASSERT_TRUE(map->FlyFindPath(Vector3(20, 30, 20), Vector2(20, 20), 6, list));
  ExpectPoints(list, {Vector3(20, 30, 20), Vector3(20, 7, 20)}, "straight down");

  MeshObject("slab", kBuildingLayer, {{15, 15, 25, 25, 15, 15, true}, {15, 15, 25, 25, 14.8f, 14.8f, false}});
  list = std::vector<Vector3>();
  EXPECT_FALSE(map->FlyFindPath(Vector3(20, 30, 20), Vector2(20, 20), 6, list));
  if (list) {
    for (const Vector3& p : *list) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
}
