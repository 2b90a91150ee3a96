/*
 * The controller draws a terrain's interior cut lines as gizmos, and these tests read them back
 * from the gizmo record after a player frame. The fixture supplies a sloping terrain, so the
 * height of a line reveals where it was sampled. The cut lists are shared with the controller, not
 * handed over.
 */
#include "tools/editors/TerrainCutController.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Gizmos.h"
#include "engine/core/Player.h"
#include "engine/physics/PhysicsTypes.h"

using namespace engine;
using editors::TerrainCutController;

namespace {

constexpr double kFrame = 1.0 / 30;

class TerrainCutControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPhysicsTypes();
    engine.profile.isEditor = true;
    // A 100 x 100 tile rising along x: height = x / 10.
    auto* data = Object::New<TerrainData>();
    data->set_size({100, 10, 100});
    // Samples are fractions of the terrain's height of 10, so the two columns stand at 0 and 10.
    ASSERT_TRUE(data->SetHeights(2, {0, 1, 0, 1}));
    GameObject* go = GameObject::Create("Terrain");
    terrain = go->AddComponent<Terrain>();
    terrain->terrainData = data;
    cut = GameObject::Create("Cut")->AddComponent<TerrainCutController>();
  }

  // Runs a frame and returns a reference into the current gizmo record, not a copy; use it before
  // the next pass.
  const std::vector<GizmoCommand>& DrawPass() {
    player.Step(kFrame);
    return GizmoRecord::Current().commands;
  }

  static TerrainCutController::CutList List(std::vector<int> v) {
    return std::make_shared<std::vector<int>>(std::move(v));
  }

  Engine engine;
  Player player{engine};
  Terrain* terrain = nullptr;
  TerrainCutController* cut = nullptr;
};

TEST_F(TerrainCutControllerTest, InteriorCutsFloatFiftyAboveTheHeightsSampledInsideTheBorders) {
  auto xs = List({0, 50, 100}), zs = List({0, 40, 100});
  cut->SetLine(terrain, xs, zs);
  const auto& lines = DrawPass();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].a, Vector3(50, 5 + 50, 0));
  EXPECT_EQ(lines[0].b, Vector3(50, 5 + 50, 100));
  // At the very borders the slope is 0 and 10 high. The values 0.1 and 9.9 belong to x 1 and 99,
  // so the height is sampled one unit inside while the line itself still runs to x 100.
  EXPECT_NEAR(lines[1].a.y, 0.1f + 50, 1e-4);
  EXPECT_NEAR(lines[1].b.y, 9.9f + 50, 1e-4);
  EXPECT_EQ(lines[1].a.z, 40);
  EXPECT_EQ(lines[1].b.x, 100);

  // The lists stay the caller's: a cut added later shows in the next pass.
  xs->insert(xs->begin() + 1, 20);
  EXPECT_EQ(DrawPass().size(), 3u);
}

TEST_F(TerrainCutControllerTest, ShortOrMissingListsDrawNothingInThatDirection) {
  cut->SetLine(terrain, List({0, 100}), List({0, 30, 60, 100}));
  // {0, 100} has no cut between its ends, while the other list has two, 30 and 60.
  EXPECT_EQ(DrawPass().size(), 2u);
  cut->SetLine(terrain, List({0, 50, 100}), nullptr);
  // A null list stops both directions, although x 50 is an interior cut. The empty list below does
  // the same, unlike {0, 100}, which silences only its own direction.
  EXPECT_TRUE(DrawPass().empty());
  cut->SetLine(nullptr, List({0, 50, 100}), List({0, 50, 100}));
  EXPECT_TRUE(DrawPass().empty());
  cut->SetLine(terrain, List({}), List({0, 50, 100}));
  EXPECT_TRUE(DrawPass().empty());
}

TEST_F(TerrainCutControllerTest, NothingIsDrawnOutsideAnEditorProfile) {
  engine.profile.isEditor = false;
  cut->SetLine(terrain, List({0, 50, 100}), List({0, 50, 100}));
  EXPECT_TRUE(DrawPass().empty());
}

}  // namespace
