#include <gtest/gtest.h>

#include "walkmap/BattleMapFixture.h"
#include "walkmap/MainPlayerFindPathController.h"
#include "walkmap/WalkMapPorts.h"
#include "tools/walkmap_gen/WalkMapWriter.h"

using engine::Vector2;
using engine::Vector3;
using walktest::BattleMapTest;
using walktest::ExpectNear;
using walktest::Flat;
using walktest::kBuildingLayer;
using walktest::kTerrainLayer;
using walktest::MeshObject;
using walktest::Quad;
using walkgen::WalkMapWriter;

namespace {

using BattleMapHeightTest = walktest::BattleMapTest;  // this file's tests, named after it

const Vector3 kUp(0, 1, 0);

// A walkable 60 x 40 walk map whose multilayer bitmap marks [0, 32) x [0, 20] as `type`.
std::vector<uint8_t> LayeredWalkMap(int type) {
  WalkMapWriter w(60, 40);
  w.AddRect(0, 0, 60, 40);
  w.LinkNeighbours();
  w.FillCells();
  w.SetLayerBitmap(4, 41);
  for (int x = 0; x < 32; ++x)
    for (int y = 0; y <= 20; ++y) w.SetLayer(x, y, type);
  return w.Bytes();
}

// Terrain at 0; a floor slab with its underside at 3 and its top at 3.2; a roof 6 / 6.3.
void BuildHouse() {
  MeshObject("floor", kTerrainLayer, {Flat(0)});
  MeshObject("slab", kBuildingLayer, {Flat(3.2f), Flat(3.0f, false)});
  MeshObject("roof", kBuildingLayer, {Flat(6.3f), Flat(6.0f, false)});
}

// Terrain at 5 under a bridge deck: underside 8.8, top 9.
void BuildBridge() {
  MeshObject("terrain", kTerrainLayer, {Flat(5)});
  MeshObject("deck", kBuildingLayer, {Flat(9), Flat(8.8f, false)});
}

struct Player : IMainPlayerLookup {
  std::optional<Vector3> at;
  std::optional<Vector3> MainPlayerPosition() override { return at; }
};

}  // namespace

TEST_F(BattleMapHeightTest, HeightIsTheHighestSurfaceUnderTheStart) {
  // Empty space: the given height, or 1000 when none is given.
  ExpectNear(map->GetHeight(Vector3(10, 0, 10)), Vector3(10, 1000, 10), "empty, no height");
  ExpectNear(map->GetHeight(Vector3(10, 3, 10)), Vector3(10, 3, 10), "empty, height 3");
  float h = -1;
  Vector3 n;
  map->GetHeightAndNormal(Vector2(10, 10), h, n);
  EXPECT_EQ(h, 0);
  ExpectNear(n, kUp);
  ExpectNear(map->GetNormal(Vector3(10, 3, 10)), kUp);

  MeshObject("terrain", kTerrainLayer, {Flat(5)});
  ExpectNear(map->GetHeight(Vector3(10, 0, 10)), Vector3(10, 5, 10), "flat terrain");
  ExpectNear(map->GetHeight(Vector2(10, 10)), Vector3(10, 5, 10), "ground-plane form");
  map->GetHeightAndNormal(Vector3(10, 0, 10), h, n);
  EXPECT_FLOAT_EQ(h, 5);
  ExpectNear(n, kUp);
}

TEST_F(BattleMapHeightTest, ABridgeDeckCountsOnlyFromNearItsHeight) {
  BuildBridge();
  const struct {
    float from, want;
  } cases[] = {{5, 5}, {8.9f, 9}, {0, 9}};
  for (const auto& c : cases) EXPECT_NEAR(map->GetHeight(Vector3(10, c.from, 10)).y, c.want, 1e-4f) << c.from;
  // The lowest ground ignores the building layer.
  EXPECT_NEAR(map->GetHeightLowest(Vector3(10, 9, 10)).y, 5, 1e-4f);
  EXPECT_NEAR(map->GetHeightMutilayer(Vector2(10, 10)).y, 9, 1e-4f);  // no multilayer zone: the top
}

TEST_F(BattleMapHeightTest, TheMultilayerSearchFindsTheFloorABodyStandsOn) {
  BuildHouse();
  const struct {
    float at, want;
  } cases[] = {{3.2f, 3.2f}, {0, 0}, {2.5f, 3.2f}, {7, 6.3f}, {3.5f, 3.2f}, {6.1f, 6.3f}};
  for (const auto& c : cases) {
    float h = -1;
    Vector3 n;
    map->GetHeightAndNormalMultiLayer(Vector3(10, c.at, 10), 2, h, n);
    EXPECT_NEAR(h, c.want, 1e-4f) << "body at " << c.at;
    ExpectNear(n, kUp);
  }
  // Casts stay linear in the surfaces: 2 + 2 layered casts and one repeat per building surface,
  // then the normal.
  const uint64_t before = map->CastCount();
  float h = 0;
  Vector3 n;
  map->GetHeightAndNormalMultiLayer(Vector3(10, 0, 10), 2, h, n);
  EXPECT_EQ(map->CastCount() - before, 4u + 2u + 2u + 1u);
}

TEST_F(BattleMapHeightTest, UnderAnOpenSkyAHighBuildingSurfaceIsARoof) {
  MeshObject("floor", kTerrainLayer, {Flat(0)});
  MeshObject("canopy", kBuildingLayer, {Flat(8)});  // no underside: nothing seen from below
  float h = -1;
  Vector3 n;
  map->GetHeightAndNormalMultiLayer(Vector3(10, 1, 10), 2, h, n);
  EXPECT_FLOAT_EQ(h, 0);  // the highest surface at or below the body
  map->GetHeightAndNormalMultiLayer(Vector3(10, 1, 10), 2, h, n, false);
  EXPECT_FLOAT_EQ(h, 8);  // without the move shortcut: the top surface
}

TEST_F(BattleMapHeightTest, SurfacesWithinAHundredthCountOnce) {
  MeshObject("floor", kTerrainLayer, {Flat(0)});
  // Two colliders: a cast reports one hit a collider.
  MeshObject("lower", kBuildingLayer, {Flat(1.231f)});
  MeshObject("upper", kBuildingLayer, {Flat(1.238f)});
  int32_t buildings = 0;
  float first = 0;
  std::vector<engine::RaycastHit> hits;
  ASSERT_TRUE(map->GetAllRayCastHit(Vector2(10, 10), true, buildings, first, hits));
  EXPECT_EQ(buildings, 2);
  EXPECT_NEAR(first, 1.238f, 1e-4f);
  ASSERT_EQ(hits.size(), 2u);  // the terrain and one of the pair, the first reported
  EXPECT_NEAR(hits[0].point.y, 0, 1e-5f);
  EXPECT_NEAR(hits[1].point.y, 1.238f, 1e-4f);
  EXPECT_FALSE(map->GetAllRayCastHit(Vector2(100, 100), true, buildings, first, hits));
  EXPECT_EQ(buildings, 0);
  EXPECT_EQ(first, 0);
}

TEST_F(BattleMapHeightTest, AnUpSurfaceSharingAKeyWithADownSurfaceIsDropped) {
  // An underside at 1.235 shares key 123 with the top at 1.238: the top wins, so a short body on
  // the ground has no underside to stay under.
  MeshObject("floor", kTerrainLayer, {Flat(0)});
  MeshObject("sheet", kBuildingLayer, {Flat(1.238f), Flat(1.235f, false)});
  float h = -1;
  Vector3 n;
  map->GetHeightAndNormalMultiLayer(Vector3(10, 0, 10), 0.1f, h, n, false);
  EXPECT_NEAR(h, 1.238f, 1e-4f);
  // Far enough apart, the underside keeps the short body on the ground.
  MeshObject("low", kBuildingLayer, {{0, 0, 60, 40, 1.1f, 1.1f, false}});
  map->GetHeightAndNormalMultiLayer(Vector3(10, 0, 10), 0.1f, h, n, false);
  EXPECT_NEAR(h, 0, 1e-5f);
}

TEST_F(BattleMapHeightTest, HousesAndBridgesDecideRidingAndPathFinding) {
  BuildHouse();
  map->CurSceneData->LoadData(LayeredWalkMap(1));  // House over x < 32, y <= 20
  // Inside a house the lowest ground is lifted by the multilayer search from the terrain.
  EXPECT_NEAR(map->GetHeightLowest(Vector3(10, 5, 10)).y, 0, 1e-4f);
  EXPECT_NEAR(map->GetHeightMutilayer(Vector2(10, 10)).y, 0, 1e-4f);
  EXPECT_FALSE(map->PosCanRideHorse(Vector3(10, 0, 10)));  // under the roof
  EXPECT_TRUE(map->PosCanRideHorse(Vector3(10, 6.3f, 10)));  // on it
  EXPECT_TRUE(map->PosCanRideHorse(Vector3(40, 0, 10)));     // outside the zone
  EXPECT_TRUE(map->PosCanFindPath(Vector3(10, 0, 10)));      // a house: inside is fine
  EXPECT_FALSE(map->PosCanFindPath(Vector3(10, 6.3f, 10)));

  player.reset();
  engine.reset();
  engine = std::make_unique<engine::Engine>();
  player = std::make_unique<engine::Player>(*engine);
  map = BattleMapSupport::Instance().get();
  BuildBridge();
  map->CurSceneData->LoadData(LayeredWalkMap(3));  // Brige
  EXPECT_TRUE(map->PosCanRideHorse(Vector3(10, 5, 10)));  // a bridge is no house
  EXPECT_FALSE(map->PosCanFindPath(Vector3(10, 5, 10)));  // under the deck
  EXPECT_TRUE(map->PosCanFindPath(Vector3(10, 9, 10)));   // on it
  EXPECT_TRUE(map->PosCanFindPath(Vector3(40, 5, 10)));   // Single
}

TEST_F(BattleMapHeightTest, FallingNeedsAMainPlayerNearTheGroundAndNoFlight) {
  MeshObject("floor", kTerrainLayer, {Flat(0)});
  EXPECT_FALSE(map->IsAllowFall());  // the stand-in has no main player
  Player mainPlayer;
  WalkMapPorts::SetMainPlayer(&mainPlayer);
  EXPECT_FALSE(map->IsAllowFall());
  auto* paths = engine::GameObject::Create("paths")->AddComponent<MainPlayerFindPathController>();
  mainPlayer.at = Vector3(10, 5, 10);
  EXPECT_TRUE(map->IsAllowFall());
  mainPlayer.at = Vector3(10, 10, 10);
  EXPECT_FALSE(map->IsAllowFall());  // 10 above the ground is too high
  map->m_fFlyDownHeightMaxOffset = 12;
  EXPECT_TRUE(map->IsAllowFall());
  paths->set_state(MainPlayerFindPathController::FindPathType::FlyFindPath);
  EXPECT_FALSE(map->IsAllowFall());
  engine::Object::DestroyImmediate(paths->gameObject());  // no auto-move
  EXPECT_FALSE(map->IsAllowFall());
  WalkMapPorts::SetMainPlayer(nullptr);
}
