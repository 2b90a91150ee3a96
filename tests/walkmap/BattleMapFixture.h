#pragma once

// The resource tests' engine (a package folder of real bundle files and a resource manager) with a
// physics world the test builds (mesh colliders on the terrain and building layers), a map table
// and the walk-map facade.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ConfigBase.h"
#include "core/MapConfig.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "resource/ResourceTestSupport.h"
#include "walkmap/BattleMapSupport.h"

namespace walktest {

using engine::Vector2;
using engine::Vector3;

constexpr int kTerrainLayer = 8, kBuildingLayer = 20;

inline void ExpectNear(Vector3 got, Vector3 want, const std::string& what = {}, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

inline void ExpectNear(Vector2 got, Vector2 want, const std::string& what = {}, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
}

// A quad over [x0, x1] x [z0, z1] with its corner heights (at x0 and at x1), facing up or down.
struct Quad {
  float x0, z0, x1, z1, y0, y1;
  bool up = true;
};

inline engine::MeshCollider* MeshObject(const char* name, int layer, const std::vector<Quad>& quads) {
  std::vector<Vector3> v;
  std::vector<int> t;
  for (const Quad& q : quads) {
    const int b = static_cast<int>(v.size());
    v.insert(v.end(), {{q.x0, q.y0, q.z0}, {q.x1, q.y1, q.z0}, {q.x1, q.y1, q.z1}, {q.x0, q.y0, q.z1}});
    if (q.up) t.insert(t.end(), {b, b + 3, b + 2, b, b + 2, b + 1});
    else t.insert(t.end(), {b, b + 2, b + 3, b, b + 1, b + 2});
  }
  auto* mesh = engine::Object::New<engine::Mesh>(name);
  mesh->set_vertices(v);
  mesh->set_triangles(t);
  engine::GameObject* go = engine::GameObject::Create(name);
  go->set_layer(layer);
  auto* c = go->AddComponent<engine::MeshCollider>();
  c->sharedMesh = mesh;
  return c;
}

// A flat surface at height y over [0, 60] x [0, 40].
inline Quad Flat(float y, bool up = true) { return {0, 0, 60, 40, y, y, up}; }

class BattleMapTest : public restest::ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    map = BattleMapSupport::Instance().get();
  }

  // A single-asset bundle holding bytes under the resource path.
  void Resource(std::string_view path, const std::vector<uint8_t>& bytes) { Single(path, bytes); }

  // The map table: "id<TAB>walk map<TAB>fishing map<TAB>FindPathWayPointLength" rows.
  void Maps(const std::vector<std::string>& rows) {
    std::string text = "ID\tClientMoveData\tClientFishData\tFindPathWayPointLength\r\n";
    for (const std::string& r : rows) text += r + "\r\n";
    NewConfigInstance<MapConfig>()->LoadConfig(text);
  }

  BattleMapSupport* map = nullptr;
};

}  // namespace walktest
