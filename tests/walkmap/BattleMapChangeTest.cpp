#include <gtest/gtest.h>

#include <cstring>

#include "walkmap/BattleMapFixture.h"
#include "walkmap/WalkMapPorts.h"
#include "tools/walkmap_gen/WalkMapWriter.h"

using engine::Vector2;
using walktest::BattleMapTest;
using walkgen::WalkMapWriter;

namespace {

using BattleMapChangeTest = walktest::BattleMapTest;  // this file's tests, named after it

// A walk map of one walkable rectangle; its width tells the maps apart.
std::vector<uint8_t> WalkMapOfWidth(int32_t width) {
  WalkMapWriter w(width, 50);
  w.AddRect(0, 0, static_cast<float>(width), 50);
  w.LinkNeighbours();
  w.FillCells();
  return w.Bytes();
}

std::vector<uint8_t> PvpGrid(int32_t nx, int32_t nz, const std::vector<uint8_t>& cells) {
  std::vector<uint8_t> out(8);
  std::memcpy(out.data(), &nx, 4);
  std::memcpy(out.data() + 4, &nz, 4);
  out.insert(out.end(), cells.begin(), cells.end());
  return out;
}

// Cell (i, j) of a 4 x 2 grid holds 10 * (i + 1) + j + 1.
std::vector<uint8_t> FourByTwo() { return PvpGrid(4, 2, {11, 12, 21, 22, 31, 32, 41, 42}); }

// A fishing map that answers "fishable" everywhere once it read any byte.
struct AnyFishing : IFishingMap {
  bool GetPosFishing(Vector2) const override { return true; }
};
struct FishingReader : IFishingDataReader {
  std::shared_ptr<const IFishingMap> LoadData(std::span<const uint8_t> bytes) override {
    return bytes.empty() ? nullptr : std::make_shared<AnyFishing>();
  }
};

}  // namespace

TEST_F(BattleMapChangeTest, PvpGridIsStretchedOverTheWalkMap) {
  map->CurSceneData->LoadData(WalkMapOfWidth(100));
  Resource("pvp/grid.bytes", FourByTwo());
  map->EnterScenePvpArea("pvp/grid.bytes");
  ASSERT_TRUE(Settle());
  const struct {
    float x, y;
    int cell;
  } cases[] = {
      {24.9f, 24.9f, 11}, {25, 25, 22}, {99.9f, 49.9f, 42},
      {100, 10, 0}, {10, 50, 0},  // an index equal to the grid size lies off it
      {-1, 10, 11},               // -0.04 of a cell truncates to cell 0
      {-30, 10, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(map->GetPosPvpState(c.x, c.y), c.cell) << c.x << ", " << c.y;

  map->EnterScenePvpArea("");
  EXPECT_EQ(map->GetPosPvpState(24.9f, 24.9f), 0);
  EXPECT_EQ(map->GetPosPvpState(99.9f, 49.9f), 0);
}

TEST_F(BattleMapChangeTest, ABadPvpGridKeepsThePreviousOne) {
  map->CurSceneData->LoadData(WalkMapOfWidth(100));
  Resource("pvp/good.bytes", FourByTwo());
  Resource("pvp/short.bytes", PvpGrid(4, 2, {1, 2, 3}));
  Resource("pvp/negative.bytes", PvpGrid(-4, -2, {}));
  Resource("pvp/huge.bytes", PvpGrid(0x7fffffff, 0x7fffffff, {1}));
  map->EnterScenePvpArea("pvp/good.bytes");
  ASSERT_TRUE(Settle());
  for (const char* bad : {"pvp/short.bytes", "pvp/negative.bytes", "pvp/huge.bytes"}) {
    errors.clear();
    map->EnterScenePvpArea(bad);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(map->GetPosPvpState(25, 25), 22) << bad;
    ASSERT_EQ(errors.size(), 1u) << bad;
    EXPECT_NE(errors[0].find(bad), std::string::npos) << errors[0];
  }
  // A grid file that does not load leaves the grid too.
  map->EnterScenePvpArea("pvp/missing.bytes");
  Settle();
  EXPECT_EQ(map->GetPosPvpState(25, 25), 22);
}

TEST_F(BattleMapChangeTest, ALaterGridRequestSupersedesAnEarlierLoad) {
  map->CurSceneData->LoadData(WalkMapOfWidth(100));
  Resource("pvp/a.bytes", FourByTwo());
  Resource("pvp/b.bytes", PvpGrid(1, 1, {7}));
  map->EnterScenePvpArea("pvp/a.bytes");
  map->EnterScenePvpArea("");  // before a.bytes arrives
  ASSERT_TRUE(Settle());
  EXPECT_EQ(map->GetPosPvpState(25, 25), 0);
  map->EnterScenePvpArea("pvp/b.bytes");
  map->EnterScenePvpArea("pvp/a.bytes");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(map->GetPosPvpState(25, 25), 22);
}

TEST_F(BattleMapChangeTest, DoorsAreOpenOnlyUntilTheNextMapChange) {
  Maps({"1\tmaps/one.bytes\t\t10"});
  Resource("maps/one.bytes", WalkMapOfWidth(100));
  EXPECT_FALSE(map->GetDoor(5));
  map->SetDoor(5, true);
  map->SetDoor(6, false);
  EXPECT_TRUE(map->GetDoor(5));
  EXPECT_FALSE(map->GetDoor(6));
  map->ChangeScene(1);
  EXPECT_FALSE(map->GetDoor(5));
  map->SetDoor(5, true);
  map->ChangeScene(99);
  EXPECT_FALSE(map->GetDoor(5));
}

TEST_F(BattleMapChangeTest, AMapChangeLoadsTheWalkMapAndItsPathLength) {
  Maps({"1\tmaps/one.bytes\t\t10", "2\tmaps/missing.bytes\t\t30", "3\tmaps/broken.bytes\t\t40"});
  Resource("maps/one.bytes", WalkMapOfWidth(100));
  Resource("maps/broken.bytes", {1, 2, 3});
  map->ChangeScene(1);
  EXPECT_EQ(map->CurSceneData->Width, 0);  // until the load completes, the previous walk map answers
  ASSERT_TRUE(Settle());
  EXPECT_EQ(map->CurSceneData->Width, 100);
  EXPECT_FLOAT_EQ(map->CurSceneData->FindWayPathLengthSqrt, 100);
  EXPECT_EQ(map->GetAreaType(Vector2(50, 25)), SceneData::AreaTypeEnum::Move);

  // No walk map asset, a malformed one, or no map row: the previous walk map stays whole.
  for (int id : {2, 3, 99}) {
    map->ChangeScene(id);
    Settle();
    EXPECT_EQ(map->CurSceneData->Width, 100) << id;
    EXPECT_FLOAT_EQ(map->CurSceneData->FindWayPathLengthSqrt, 100) << id;
  }
}

TEST_F(BattleMapChangeTest, OnlyTheLatestMapChangeIsApplied) {
  Maps({"1\tmaps/one.bytes\t\t10", "2\tmaps/two.bytes\t\t20"});
  Resource("maps/one.bytes", WalkMapOfWidth(100));
  Resource("maps/two.bytes", WalkMapOfWidth(200));
  for (auto [first, second, width] : {std::tuple{1, 2, 200}, std::tuple{2, 1, 100}}) {
    map->ChangeScene(first);
    map->ChangeScene(second);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(map->CurSceneData->Width, width) << first << " then " << second;
  }
  // A change to a map without a row leaves the walk map, but still drops what the last change
  // was loading.
  map->ChangeScene(2);
  map->ChangeScene(99);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(map->CurSceneData->Width, 100);
}

TEST_F(BattleMapChangeTest, FishingMapsComeAndGoWithTheMap) {
  FishingReader reader;
  WalkMapPorts::SetFishingData(&reader);
  Maps({"1\tmaps/one.bytes\tfish/one.bytes\t10", "2\tmaps/one.bytes\tfish/missing.bytes\t10",
        "3\tmaps/one.bytes\t\t10"});
  Resource("maps/one.bytes", WalkMapOfWidth(100));
  Resource("fish/one.bytes", {1, 0, 1, 0, 0, 0, 0, 0});
  EXPECT_FALSE(map->CheckFishData());
  EXPECT_FALSE(map->GetPosFishing(Vector2(1, 1)));
  for (auto [id, fishing] : {std::pair{1, true}, std::pair{2, false}, std::pair{1, true}, std::pair{3, false}}) {
    map->ChangeScene(id);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(map->CheckFishData(), fishing) << id;
    EXPECT_EQ(map->GetPosFishing(Vector2(1, 1)), fishing) << id;
  }
  // A map without a row keeps the fishing map.
  map->ChangeScene(1);
  ASSERT_TRUE(Settle());
  map->ChangeScene(99);
  EXPECT_TRUE(map->CheckFishData());
  WalkMapPorts::SetFishingData(nullptr);

  // Without a reader no map has a fishing map.
  map->ChangeScene(1);
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(map->CheckFishData());
}

TEST_F(BattleMapChangeTest, EachEngineHasItsOwnFacade) {
  map->SetDoor(3, true);
  EXPECT_EQ(BattleMapSupport::Instance().get(), map);
  player.reset();
  engine.reset();
  engine = std::make_unique<engine::Engine>();
  player = std::make_unique<engine::Player>(*engine);
  EXPECT_FALSE(BattleMapSupport::Instance()->GetDoor(3));
}
