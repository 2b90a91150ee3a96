/*
 * Checks how TerrainCombine turns the named child tiles of a ground object into a lit and linked
 * grid. LoadTiles() packs a JSON scene into an in-memory bundle, loads it and steps one frame,
 * after which the tests inspect the tiles through TileAt(). Two digits in a tile's name choose its
 * cell, the cell chooses a light-map entry, and neighbours are linked after the tiles have been
 * placed. A finished run removes the combiner, while an error leaves it on the ground, so its
 * presence tells the two outcomes apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Bundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/log/CapturedLog.h"
#include "engine/physics/Terrain.h"
#include "engine/scene/SceneManager.h"
#include "walkmap/TerrainCombine.h"

using engine::GameObject;
using engine::Terrain;
using engine::Vector4;
using engine::Json;

namespace {

// A map scene whose root "Ground" carries the combiner with `fields` over the named tiles, each
// with light-map slot 99 as authored.
std::string SceneText(const Json& fields, const std::vector<std::string>& tiles) {
  Json children = Json::array();
  for (const std::string& name : tiles)
    children.push_back({{"name", name}, {"components", {{{"type", "Terrain"}, {"fields", {{"lightmapIndex", 99}}}}}}});
  Json root = {{"name", "Ground"},
               {"components", {{{"type", "TerrainCombine"}, {"fields", fields}},
                               {{"type", "TerrainAreaBind"}, {"fields", {{"Points", {{1, 2}, {3.5, -4}}}}}}}},
               {"children", children}};
  return Json{{"name", "tiles"}, {"roots", {root}}}.dump();
}

// Loads the scene as a map scene loads (one frame); the ground object.
GameObject* LoadTiles(engine::Player& player, const Json& fields, const std::vector<std::string>& tiles) {
  // The caller must already have built the engine and the player. A bundle that fails to load is
  // recorded as a test failure without stopping here, which is why callers check the returned
  // ground for null before using it.
  engine::BundleWriter w("maps/tiles.bytes");
  w.AddScene("maps/tiles.scene", SceneText(fields, tiles));
  std::string error;
  if (!engine::Bundle::LoadFromMemory(w.Build(error))) ADD_FAILURE() << error;
  engine::SceneManager::LoadScene("tiles");
  player.Step(0.02);
  return GameObject::Find("Ground");
}

// Gives null both for a missing child and for a child without a terrain, so expectations about
// absent neighbours can compare against it directly.
Terrain* TileAt(const std::string& name) {
  GameObject* go = GameObject::Find("Ground/" + name);
  return go ? go->GetComponent<Terrain>() : nullptr;
}

// Six light-map entries, entry k with slot 10 + k and offset (k, k, k, k).
Json ThreeByTwo() {
  // Entries run column by column: cell (a, b) uses entry b + a * Ycount. Slot and offset both
  // encode k, so a wrong index shows in either value.
  Json offsets = Json::array();
  for (int k = 0; k < 6; ++k) offsets.push_back({k, k, k, k});
  return {{"Xcount", 3}, {"Ycount", 2}, {"LightMapIndex", {10, 11, 12, 13, 14, 15}}, {"LightMapScaleOffset", offsets}};
}

// The names are deliberately out of grid order, so a combiner that went by child order instead of
// by name would light and link the wrong tiles.
const std::vector<std::string> kSixTiles = {"Terrain_2_1", "Terrain_0_0", "Terrain_1_0",
                                            "Terrain_0_1", "Terrain_2_0", "Terrain_1_1"};

}  // namespace

TEST(TerrainCombineTest, ASceneLoadFilesLightsAndLinksTheTilesByNameAndDropsTheCombiner) {
  engine::Engine e;
  engine::Player player(e);
  logtest::CapturedLog log;
  GameObject* ground = LoadTiles(player, ThreeByTwo(), kSixTiles);
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->GetComponent<TerrainCombine>(), nullptr);

  // '2' at position 8 and '1' at 10: cell (2, 1), light-map entry 1 + 2 * Ycount.
  Terrain* t21 = TileAt("Terrain_2_1");
  ASSERT_NE(t21, nullptr);
  EXPECT_EQ(t21->lightmapIndex, 15);
  EXPECT_EQ(t21->lightmapScaleOffset, Vector4(5, 5, 5, 5));
  // Cell (1, 0) uses entry 0 + 1 * 2 = 2, hence slot 12.
  EXPECT_EQ(TileAt("Terrain_1_0")->lightmapIndex, 12);

  // left = (a - 1, b), top = (a, b + 1), right = (a + 1, b), bottom = (a, b - 1); none off the grid.
  const struct {
    const char* tile;
    const char *left, *top, *right, *bottom;
  } links[] = {{"Terrain_0_0", nullptr, "Terrain_0_1", "Terrain_1_0", nullptr},
               {"Terrain_1_0", "Terrain_0_0", "Terrain_1_1", "Terrain_2_0", nullptr},
               {"Terrain_1_1", "Terrain_0_1", nullptr, "Terrain_2_1", "Terrain_1_0"},
               {"Terrain_2_1", "Terrain_1_1", nullptr, nullptr, "Terrain_2_0"}};
  // Turns a null name into a null tile, so a table row can state that a side has no neighbour.
  auto tile = [](const char* name) { return name ? TileAt(name) : nullptr; };
  for (const auto& l : links) {
    Terrain* t = TileAt(l.tile);
    ASSERT_NE(t, nullptr) << l.tile;
    EXPECT_EQ(t->leftNeighbor(), tile(l.left)) << l.tile;
    EXPECT_EQ(t->topNeighbor(), tile(l.top)) << l.tile;
    EXPECT_EQ(t->rightNeighbor(), tile(l.right)) << l.tile;
    EXPECT_EQ(t->bottomNeighbor(), tile(l.bottom)) << l.tile;
  }
  EXPECT_EQ(log.Count(engine::LogType::Error, ""), 0);

  // The authored point list stays on the ground; nothing reads it.
  auto* bind = ground->GetComponent<TerrainAreaBind>();
  ASSERT_NE(bind, nullptr);
  EXPECT_EQ(bind->Points, (std::vector<engine::Vector2>{{1, 2}, {3.5f, -4}}));
}

// A tile is lit only when entry k exists in both lists; otherwise its slot stays at 99. Cell (2,
// 0) needs entry 0 + 2 * 2 = 4 and cell (0, 1) needs entry 1. Three slots therefore cover the
// second cell but not the first, and a single offset covers neither. Missing light maps are no
// error: linking still happens and the combiner still goes.
TEST(TerrainCombineTest, TilesWithoutALightMapEntryKeepTheirAuthoredSettings) {
  Json shortSlots = ThreeByTwo();
  shortSlots["LightMapIndex"] = {10, 11, 12};
  Json shortOffsets = ThreeByTwo();
  shortOffsets["LightMapScaleOffset"] = {{1, 1, 1, 1}};
  Json noOffsets = ThreeByTwo();
  noOffsets.erase("LightMapScaleOffset");
  const struct {
    const char* what;
    Json fields;
    int slotOf20, slotOf01;
  } cases[] = {{"slot list shorter than k", shortSlots, 99, 11},
               {"offset list shorter than k", shortOffsets, 99, 99},
               {"no offsets", noOffsets, 99, 99}};
  for (const auto& c : cases) {
    engine::Engine e;
    engine::Player player(e);
    GameObject* ground = LoadTiles(player, c.fields, kSixTiles);
    ASSERT_NE(ground, nullptr) << c.what;
    EXPECT_EQ(TileAt("Terrain_2_0")->lightmapIndex, c.slotOf20) << c.what;
    EXPECT_EQ(TileAt("Terrain_0_1")->lightmapIndex, c.slotOf01) << c.what;
    EXPECT_EQ(TileAt("Terrain_0_0")->rightNeighbor(), TileAt("Terrain_1_0")) << c.what;
    EXPECT_EQ(ground->GetComponent<TerrainCombine>(), nullptr) << c.what;
  }
}

// The digits are read at positions 8 and 10, so a usable name has at least 11 characters. With
// Xcount 3 and Ycount 2 the highest cell is (2, 1), which puts column 3 and row 2 just past the
// edge.
TEST(TerrainCombineTest, AChildThatCannotBePlacedStopsTheCombiningWithAnError) {
  const struct {
    const char* name;
    const char* error;
  } cases[] = {{"Terrain_1", "no grid digits"},  // shorter than 11 characters
               {"Terrain_x_1", "no grid digits"},
               {"Terrain_1_y", "no grid digits"},
               {"Terrain_3_0", "outside the grid"},
               {"Terrain_0_2", "outside the grid"}};
  for (const auto& c : cases) {
    engine::Engine e;
    engine::Player player(e);
    logtest::CapturedLog log;
    // The bad name comes third, with good tiles on both sides, to show that children are handled
    // in order and that work done before the error is not undone.
    GameObject* ground = LoadTiles(player, ThreeByTwo(), {"Terrain_1_0", "Terrain_0_0", c.name, "Terrain_2_1"});
    ASSERT_NE(ground, nullptr) << c.name;
    EXPECT_EQ(log.Count(engine::LogType::Error, c.error), 1) << c.name;
    // The tiles before it keep their light maps, the one after it has none, nothing is linked and
    // the combiner stays.
    EXPECT_EQ(TileAt("Terrain_1_0")->lightmapIndex, 12) << c.name;
    EXPECT_EQ(TileAt("Terrain_0_0")->lightmapIndex, 10) << c.name;
    EXPECT_EQ(TileAt("Terrain_2_1")->lightmapIndex, 99) << c.name;
    EXPECT_EQ(TileAt("Terrain_0_0")->rightNeighbor(), nullptr) << c.name;
    EXPECT_NE(ground->GetComponent<TerrainCombine>(), nullptr) << c.name;
  }
}

// Each axis has one digit in the name, so at most ten columns or rows can be addressed. A count of
// 11 would need a column 10, and a negative count describes no grid.
TEST(TerrainCombineTest, GridsTheNamesCannotAddressAndChildrenWithoutATileAreRefused) {
  Json wide = ThreeByTwo();
  wide["Xcount"] = 11;
  Json negative = ThreeByTwo();
  negative["Ycount"] = -1;
  for (const Json& fields : {wide, negative}) {
    engine::Engine e;
    engine::Player player(e);
    logtest::CapturedLog log;
    GameObject* ground = LoadTiles(player, fields, kSixTiles);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(log.Count(engine::LogType::Error, "cannot be named"), 1) << fields.dump();
    EXPECT_NE(ground->GetComponent<TerrainCombine>(), nullptr);
  }

  engine::Engine e;
  engine::Player player(e);
  logtest::CapturedLog log;
  GameObject* ground = GameObject::Create("Ground");
  // The child has to be attached before the combiner is added: the error is expected straight
  // after AddComponent, with no frame stepped in between.
  GameObject::Create("Terrain_0_0")->transform()->SetParent(ground->transform());
  auto* combine = ground->AddComponent<TerrainCombine>();
  EXPECT_EQ(log.Count(engine::LogType::Error, "has no terrain"), 1);
  EXPECT_EQ(combine->Tile(0, 0), nullptr);
}

// A gap is milder than a misnamed child. It costs a warning, the cells around it get null on that
// side, the other links are made and the combiner is removed as after a full run.
TEST(TerrainCombineTest, ACellThatReceivesNoTileIsWarnedOfAndLeftUnlinked) {
  engine::Engine e;
  engine::Player player(e);
  logtest::CapturedLog log;
  GameObject* ground = LoadTiles(player, ThreeByTwo(), {"Terrain_0_0", "Terrain_1_0", "Terrain_0_1", "Terrain_2_0", "Terrain_2_1"});
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "cell (1, 1)"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Error, ""), 0);
  EXPECT_EQ(TileAt("Terrain_1_0")->topNeighbor(), nullptr);
  EXPECT_EQ(TileAt("Terrain_2_1")->leftNeighbor(), nullptr);
  EXPECT_EQ(TileAt("Terrain_0_1")->bottomNeighbor(), TileAt("Terrain_0_0"));
  EXPECT_EQ(ground->GetComponent<TerrainCombine>(), nullptr);
}
