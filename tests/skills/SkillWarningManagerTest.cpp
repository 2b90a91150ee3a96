// The ground warnings: the shapes' vertex and triangle layouts, sizes that make no shape, draping
// over a real walk-map surface, expiry, and the role ring's height checks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ConstDefine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/render/Mesh.h"
#include "roles/RoleTestWorld.h"
#include "skills/SkillWarningManager.h"
#include "skills/SkillWarningShapes.h"
#include "walkmap/BattleMapFixture.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Indices come in threes, so a list of 144 entries counts as 48 triangles.
std::size_t Triangles(const WarningMeshData& d) { return d.triangles.size() / 3; }

// Passes only if no coordinate is NaN or infinite and each index points at an existing vertex. An
// empty mesh also passes, so the tests check the returned fault or the vertex count beside it.
bool AllFinite(const WarningMeshData& d) {
  for (const Vector3& v : d.vertices)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
  for (const Vector2& uv : d.uv)
    if (!std::isfinite(uv.x) || !std::isfinite(uv.y)) return false;
  for (int i : d.triangles)
    if (i < 0 || i >= static_cast<int>(d.vertices.size())) return false;
  return true;
}

TEST(SkillWarningShapesTest, EachShapeHasItsVertexAndTriangleLayout) {
  WarningMeshData d;
  ASSERT_EQ(WarningShapes::Rect(6, 10, d), "");
  // 35 vertices fit a grid of 5 by 7, which has 4 * 6 cells of two triangles each: the 48 expected
  // next.
  EXPECT_EQ(d.vertices.size(), 35u);
  EXPECT_EQ(Triangles(d), 48u);
  EXPECT_FLOAT_EQ(d.vertices.front().x, -3);
  EXPECT_FLOAT_EQ(d.vertices.front().z, -5);
  EXPECT_FLOAT_EQ(d.vertices.back().x, 3);
  EXPECT_FLOAT_EQ(d.vertices.back().z, 5) << "10 long along forward, centred";
  EXPECT_EQ(d.uv.back(), Vector2(1, 1));

  ASSERT_EQ(WarningShapes::Ring(5, 0, d), "");
  // 19 spokes of 4 vertices. Spokes stand 20 degrees apart, so the last one at 360 closes the
  // circle over the first, and 18 gaps * 3 quads * 2 triangles give 108.
  EXPECT_EQ(d.vertices.size(), 76u);
  EXPECT_EQ(Triangles(d), 108u);
  // Each spoke starts a block of 4 at its inner end, and with a hollow of 0 all those inner ends
  // fall on the centre.
  for (int k = 0; k < 19; ++k) EXPECT_EQ(d.vertices[static_cast<std::size_t>(k * 4)], Vector3(0, 0, 0)) << k;
  EXPECT_NEAR(d.vertices[3].z, 5, 1e-4f);
  EXPECT_EQ(d.uv[3], Vector2(0.5f, 1));

  // Solid, angle 45, radius 8: n = 4, spokes at -45, -35, ... 45, two apex vertices and 24 border
  // vertices before the fill.
  ASSERT_EQ(WarningShapes::Sector(8, 45, d), "");
  // The fill is 10 spokes of 6 vertices behind the 26 apex and border vertices, so index 26 is the
  // first fill vertex, whose texture coordinate is checked below.
  EXPECT_EQ(d.vertices.size(), 26u + 10u * 6u);
  EXPECT_EQ(d.vertices[0], Vector3(0, 0, -0.3f));
  const Vector3 lastFill = d.vertices.back();
  EXPECT_NEAR(lastFill.x, 8 * std::sin(45 * 3.14159265f / 180), 1e-3f) << "the last spoke is the right edge";
  EXPECT_NEAR(d.uv[26].x, 0.1f, 1e-5f);
  EXPECT_NEAR(d.uv.back().x, 0.9f, 1e-5f);
  // 2 triangles at the apex, 4 * 5 in the border and 9 gaps * 5 quads * 2 in the fill: 112 in all.
  EXPECT_EQ(Triangles(d), 2u + 4u * 5u + 9u * 5u * 2u);

  ASSERT_EQ(WarningShapes::RingSector(8, 0.2f, 45, d), "");
  EXPECT_EQ(d.vertices.size(), 4u * 5u + 10u * 5u) << "hollow: n = 3, no apex vertices";
  EXPECT_NEAR(d.vertices[0].magnitude(), 0.2f, 1e-5f);
  EXPECT_TRUE(AllFinite(d));
}

TEST(SkillWarningShapesTest, SizesThatMakeNoShapeAreRefusedAndOthersStayFinite) {
  struct Case {
    const char* what;
    std::string fault;
  };
  // The calls below share this one mesh, so finding it empty after the last of them shows that no
  // refused shape left vertices behind.
  WarningMeshData d;
  const float nan = std::nanf("");
  const Case refused[] = {
      {"negative width", WarningShapes::Rect(-6, 10, d)},
      {"zero height", WarningShapes::Rect(6, 0, d)},
      {"huge rectangle", WarningShapes::Rect(200000, 10, d)},
      {"negative radius", WarningShapes::Ring(-5, 0, d)},
      {"empty as wide as the radius", WarningShapes::Ring(4, 4, d)},
      {"no number", WarningShapes::Ring(nan, 0, d)},
      {"no opening", WarningShapes::Sector(8, 0, d)},
      {"huge sector", WarningShapes::Sector(1e9f, 45, d)},
      {"hollow with no number", WarningShapes::RingSector(8, 1, nan, d)},
  };
  for (const Case& c : refused) EXPECT_FALSE(c.fault.empty()) << c.what;
  EXPECT_TRUE(d.vertices.empty());

  // A hollow inside wider than the ring (radius - empty <= -2) and a negative hollow still build.
  ASSERT_EQ(WarningShapes::Ring(1, 4, d), "");
  // 1 - 4 = -3 leaves only two vertices on each of the 19 spokes instead of four.
  EXPECT_EQ(d.vertices.size(), 19u * 2u);
  EXPECT_TRUE(AllFinite(d));
  ASSERT_EQ(WarningShapes::RingSector(8, -3, 30, d), "");
  EXPECT_TRUE(AllFinite(d));
  ASSERT_EQ(WarningShapes::Sector(3, 5, d), "") << "a sector narrower than one spoke step";
  EXPECT_TRUE(AllFinite(d));
}

// A walk-map surface at height 0 with a step up to 5 from x = 4 on.
class SkillWarningManagerTest : public roletest::RoleWorld {
 protected:
  void SetUp() override {
    RoleWorld::SetUp();
    // The sink keeps only messages of type Error, so a test can count reports without seeing
    // ordinary log lines.
    engine::SetLogSink([this](engine::LogType type, std::string_view message, std::string_view) {
      if (type == engine::LogType::Error) errors.emplace_back(message);
    });
    walktest::MeshObject("ground", walktest::kTerrainLayer,
                         {{-50, -50, 4, 50, 0, 0}, {4, -50, 50, 50, 5, 5}});
    manager = engine::GameObject::Create("SkillManagers")->AddComponent<SkillWarningManager>();
  }
  void TearDown() override {
    // The sink captures this fixture, so it is replaced before the rest of the teardown and cannot
    // write into a destroyed error list.
    engine::SetLogSink({});
    RoleWorld::TearDown();
  }
  // The newest warning. The list must not be empty, because back() on an empty list is undefined;
  // callers show a warning first.
  SkillWarningManager::MeshBase& Last() { return *manager->meshList.back(); }
  std::vector<std::string> errors;
  SkillWarningManager* manager = nullptr;
};

TEST_F(SkillWarningManagerTest, AWarningLiesOnTheGroundAndItsRimFollowsTheSlopeAtMostThreeUp) {
  manager->ShowRing(Vector2(0, 0), 5, 0, "none.mat", 2);
  ASSERT_EQ(manager->meshList.size(), 1u);
  engine::GameObject* go = Last().gameObject.get();
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->name(), "skillwarning");
  EXPECT_EQ(go->layer(), ConstDefine::Layer::Effect);
  EXPECT_FALSE(go->activeSelf()) << "hidden until its material arrives";
  EXPECT_NEAR(go->transform()->position().y, 0.1f, 1e-4f);
  const std::vector<Vector3>& v = Last().mesh->vertices();
  // Spoke 80 degrees (index 4 * 4 + 3) ends past x = 4, on the step: clamped to 3, plus 0.2.
  EXPECT_GT(v[4 * 4 + 3].x, 4.5f);
  // Each spoke has 4 vertices and the rim is the last, so index 19 is the rim of spoke 4 at x = 5
  // * sin 80 = 4.92. The ground there is 5 high: min(5, 3) + 0.2 = 3.2.
  EXPECT_NEAR(v[4 * 4 + 3].y, 3.2f, 1e-4f);
  EXPECT_NEAR(v[0].y, 0.2f, 1e-4f) << "the centre floats 0.2 above the ground";
  EXPECT_NEAR(v[13 * 4 + 3].y, 0.2f, 1e-4f) << "spoke 260 degrees stays on the low side";
}

TEST_F(SkillWarningManagerTest, WarningsGoInTheFirstFrameAfterTheirTime) {
  manager->ShowRect(Vector2(0, 0), Vector2(0, 1), 4, 6, "none.mat", 0);
  manager->ShowSector(Vector2(0, 0), Vector2(1, 0), 6, 0, 30, "none.mat", 0.1f);
  // A Ref reads as null once its object is destroyed, so it can be tested after the entry has left
  // the list, where a raw pointer would dangle.
  const engine::Ref<engine::GameObject> first = manager->meshList[0]->gameObject;
  Step();
  EXPECT_EQ(manager->meshList.size(), 1u) << "time 0 goes in the next frame";
  EXPECT_FALSE(first.get()) << "its object is destroyed";
  Step(5);
  EXPECT_TRUE(manager->meshList.empty());
  // The record counts warnings shown, not those still alive: it stays at 2 although the list is
  // empty.
  EXPECT_EQ(SkillWarningManager::Record.value().ground, 2);
}

TEST_F(SkillWarningManagerTest, WarningsWithoutAShapeAreSkippedAndReportedOnce) {
  manager->ShowRing(Vector2(0, 0), -1, 0, "a.mat", 1);
  manager->ShowRect(Vector2(0, 0), Vector2(0, 1), 0, 3, "b.mat", 1);
  EXPECT_TRUE(manager->meshList.empty());
  // Both calls fail, with a negative radius and a zero size, yet only one error is logged; the
  // skipped counter is what tells how many were dropped.
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(SkillWarningManager::Record.value().skipped, 2);
}

TEST_F(SkillWarningManagerTest, ARoleRingFollowsItsRoleAndReDrapesWithinThreeFramesOfAHeightChange) {
  RoleObject* ro = Monster(Vector3(0, 0, 0));
  manager->ShowRoleRing(ro, 3, 0, "ring.mat", 5);
  SkillWarningManager::MeshBase& ring = Last();
  // As a child of the role the ring moves with it, so only a change of height calls for new vertex
  // heights.
  EXPECT_EQ(ring.gameObject->transform()->parent(), ro->transform());
  Step(3);
  EXPECT_FLOAT_EQ(ring.mesh->vertices()[1].y, 0) << "a role at height 0 keeps the ring flat";

  ro->transform()->set_position(Vector3(0, 2, 0));
  Step(3);
  EXPECT_NEAR(ring.mesh->vertices()[1].y, 0.2f, 1e-4f) << "re-draped";
  // The role stands at 2 and the ring hangs under it as a child, so its object has to sit 1.9
  // below the role to reach 0.1 in the world.
  EXPECT_NEAR(ring.gameObject->transform()->position().y, 0.1f, 1e-4f) << "back on the ground under the role";

  engine::Object::Destroy(ro->gameObject());
  Step(3);
  EXPECT_EQ(manager->meshList.size(), 1u) << "waits for its time";
  // The entry outlives both its role and its own object, and is dropped only when its 5 seconds
  // are over.
  Step(300);
  EXPECT_TRUE(manager->meshList.empty());
}

}  // namespace
