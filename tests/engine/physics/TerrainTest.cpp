/*
 * Checks the Terrain component and the loader for terrain assets. Tiles built by the fixture share
 * one 3 x 3 height grid, which makes the expected heights easy to derive. The tests sample heights
 * in world positions, read back light map settings and neighbour links, and follow which terrain
 * counts as active as components are switched on, off or destroyed. The last test feeds JSON to
 * the asset loader and expects either a filled grid or a null result with an error text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/AssetLoaders.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Terrain.h"

using namespace engine;

namespace {

class TerrainTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterPhysicsTypes(); }
  Engine engine;

  // A 3 x 3 grid over 20 x 10 x 20: heights (fractions of 10) 0, 1, 2 / 3, 4, 5 / 6, 7, 8 tenths.
  Terrain* MakeTile(const std::string& name, Vector3 corner) {
    auto* data = Object::New<TerrainData>();
    data->set_size({20, 10, 20});
    std::vector<float> h;
    // The values run along x first and then z, so sample (x, z) is entry z * 3 + x. Scaled by the
    // height of 10, each sample stands as many units high as its entry number.
    for (int i = 0; i < 9; ++i) h.push_back(static_cast<float>(i) / 10);
    EXPECT_TRUE(data->SetHeights(3, h));
    GameObject* go = GameObject::Create(name);
    go->transform()->set_position(corner);
    auto* t = go->AddComponent<Terrain>();
    t->terrainData = data;
    return t;
  }
};

TEST_F(TerrainTest, SampleHeightIsTheBilinearGridHeightUnderTheWorldPoint) {
  // The tile's own y of 7 doesn't appear in any expected height: results are relative to the
  // terrain's position, and the y of the point asked for is ignored.
  Terrain* t = MakeTile("tile", {100, 7, 50});
  struct Case {
    Vector3 at;
    float height;
  } cases[] = {
      {{100, 0, 50}, 0},           // the corner sample
      {{120, 99, 70}, 8},          // the far corner, whatever the y asked
      {{110, 0, 50}, 1},           // half way along x: sample (1, 0)
      {{105, 0, 55}, 2},           // a quarter in on both axes: (0 + 1 + 3 + 4) / 4
      {{110, 0, 60}, 4},           // the centre sample
      {{90, 0, 40}, 0},            // beyond the edge reads the edge
      {{130, 0, 60}, 5},
  };
  // Samples are 10 apart. The point at x 130 is held to the edge at 120, and z 60 is the middle
  // row, so it reads sample (2, 1), which is entry 5.
  for (const Case& c : cases)
    EXPECT_NEAR(t->SampleHeight(c.at), c.height, 1e-4f) << c.at.x << ", " << c.at.z;

  t->terrainData = nullptr;
  EXPECT_EQ(t->SampleHeight({110, 0, 60}), 0);
}

TEST_F(TerrainTest, LightMapSettingsAndNeighbourLinksReadBackAsSet) {
  Terrain* a = MakeTile("a", {0, 0, 0});
  Terrain* b = MakeTile("b", {20, 0, 0});
  EXPECT_EQ(a->lightmapIndex, -1);
  EXPECT_EQ(a->lightmapScaleOffset, Vector4(1, 1, 0, 0));
  a->lightmapIndex = 3;
  a->lightmapScaleOffset = {0.5f, 0.5f, 0.25f, 0};
  a->heightmapPixelError = 0;
  a->basemapDistance = 5000;
  EXPECT_EQ(a->lightmapIndex, 3);
  EXPECT_EQ(a->lightmapScaleOffset, Vector4(0.5f, 0.5f, 0.25f, 0));

  // The first argument is the left neighbour and the third is the right. A link covers one side
  // only, so b needs its own call to point back at a.
  a->SetNeighbors(nullptr, nullptr, b, nullptr);
  b->SetNeighbors(a, nullptr, nullptr, nullptr);
  EXPECT_EQ(a->rightNeighbor(), b);
  EXPECT_EQ(a->leftNeighbor(), nullptr);
  EXPECT_EQ(b->leftNeighbor(), a);
  Object::DestroyImmediate(b->gameObject());
  EXPECT_EQ(a->rightNeighbor(), nullptr) << "a destroyed neighbour reads as none";
}

TEST_F(TerrainTest, ActiveTerrainIsTheLatestEnabledOneStillEnabled) {
  EXPECT_EQ(Terrain::activeTerrain(), nullptr);
  Terrain* a = MakeTile("a", {0, 0, 0});
  Terrain* b = MakeTile("b", {20, 0, 0});
  EXPECT_EQ(Terrain::activeTerrain(), b);
  b->set_enabled(false);
  EXPECT_EQ(Terrain::activeTerrain(), a);
  // Enabling again counts as the latest, so b takes over from a although both were created
  // earlier.
  b->set_enabled(true);
  EXPECT_EQ(Terrain::activeTerrain(), b);
  b->gameObject()->SetActive(false);
  EXPECT_EQ(Terrain::activeTerrain(), a);
  Object::DestroyImmediate(a->gameObject());
  // The terrain b still exists here, but its object is inactive, so it can't step in for a.
  EXPECT_EQ(Terrain::activeTerrain(), nullptr);
}

TEST_F(TerrainTest, TerrainAssetsLoadTheirGridAndRefuseBadData) {
  AssetLoader load = FindAssetLoader(".terrain");
  ASSERT_NE(load, nullptr);
  auto run = [&](const std::string& json, std::string& error) {
    AssetLoadContext ctx;
    // The loaded object takes its name from this path, without the folders and the extension.
    ctx.name = "assets/maps/tile_0_0.terrain";
    ctx.bytes = {reinterpret_cast<const uint8_t*>(json.data()), json.size()};
    return load(ctx, error);
  };
  std::string error;
  Object* obj = run(R"({"size": [4, 2, 8], "heightmapResolution": 2, "heights": [0, 0.5, 1, 0.25]})", error);
  ASSERT_NE(obj, nullptr) << error;
  auto* data = dynamic_cast<TerrainData*>(obj);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->name(), "tile_0_0");
  EXPECT_EQ(data->size(), Vector3(4, 2, 8));
  // The heights are scaled by the size's y of 2. Entry 1 is sample (1, 0), 0.5 * 2 = 1, and entry
  // 2 is sample (0, 1), 1 * 2 = 2.
  EXPECT_FLOAT_EQ(data->GetHeight(1, 0), 1);
  EXPECT_FLOAT_EQ(data->GetHeight(0, 1), 2);

  // Each text breaks one rule: a missing size, a zero extent, a resolution below 2, too few
  // heights, a height above 1, a height that isn't a number, and text that isn't JSON.
  const char* bad[] = {
      R"({"heightmapResolution": 2, "heights": [0, 0, 0, 0]})",
      R"({"size": [0, 1, 1], "heightmapResolution": 2, "heights": [0, 0, 0, 0]})",
      R"({"size": [1, 1, 1], "heightmapResolution": 1, "heights": [0]})",
      R"({"size": [1, 1, 1], "heightmapResolution": 2, "heights": [0, 0, 0]})",
      R"({"size": [1, 1, 1], "heightmapResolution": 2, "heights": [0, 0, 0, 2]})",
      R"({"size": [1, 1, 1], "heightmapResolution": 2, "heights": [0, 0, 0, "x"]})",
      "not json",
  };
  for (const char* json : bad) {
    // Cleared each time so that a message left by the previous case can't satisfy the check below.
    error.clear();
    EXPECT_EQ(run(json, error), nullptr) << json;
    EXPECT_FALSE(error.empty()) << json;
  }
}

}  // namespace
