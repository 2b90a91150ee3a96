/*
 * Checks the two height queries of the walk-map ground where floors are stacked. Two quads cover
 * the same square at heights 2 and 6 on different layers, and one spot is asked for both its
 * lowest floor and its top surface.
 */
#include "tools/editors/EditorGround.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Mesh.h"
#include "walkmap/BattleMapSupport.h"

using namespace engine;

namespace {

constexpr int kTerrainLayer = 8, kBuildingLayer = 20;

// A flat up-facing quad at height y over [0, 10] x [0, 10] on a layer.
void Floor(const char* name, int layer, float y) {
  auto* mesh = Object::New<Mesh>(name);
  mesh->set_vertices({{0, y, 0}, {10, y, 0}, {10, y, 10}, {0, y, 10}});
  // The winding decides which way the quad faces: for 0, 3, 2 the edges (0, 0, 10) and (10, 0, 10)
  // have the cross product (0, 100, 0), straight up.
  mesh->set_triangles({0, 3, 2, 0, 2, 1});
  GameObject* go = GameObject::Create(name);
  go->set_layer(layer);
  go->AddComponent<MeshCollider>()->sharedMesh = mesh;
}

class EditorGroundTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterPhysicsTypes(); }
  Engine engine;
};

TEST_F(EditorGroundTest, TheWalkMapFacadeServesTheLowestFloorAndTheGroundUnderTheScene) {
  Floor("Ground", kTerrainLayer, 2);
  Floor("Roof", kBuildingLayer, 6);
  editors::BattleMapGround ground(*BattleMapSupport::Instance());

  EXPECT_NEAR(ground.HeightLowest({5, 5}).y, 2, 1e-4) << "the lowest floor, under the roof";
  float h = 0;
  Vector3 n;
  ground.HeightAndNormal({5, 0, 5}, h, n);
  EXPECT_NEAR(n.y, 1, 1e-4);
  EXPECT_NEAR(h, 6, 1e-4) << "the top surface, the building's roof";
}

}  // namespace
