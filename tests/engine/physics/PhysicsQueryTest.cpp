/*
 * Runs rays, sweeps and overlap queries against small hand-built scenes and compares the results
 * with distances, points and normals that can be worked out on paper. The fixture holds the Engine
 * that the scenes live in and a shared hit buffer; helper functions build square meshes and
 * primitive colliders with default dimensions. Scenes are made inside each test body, after the
 * physics types are registered. Later tests cover filtering, ordering of ties, how the world's
 * tree keeps up with moves, layer changes and destruction, terrain surfaces, and bad input.
 * Several settings used here are static on Physics, so the order of statements within a test
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/TerrainData.h"
#include "engine/render/Mesh.h"

using namespace engine;

namespace {

constexpr int kTerrain = 8, kBuilding = 20;
// The bits are 1 << 8 = 256 and 1 << 20 = 1048576, which add up to this value. It has to change
// together with kTerrain and kBuilding.
constexpr int kGroundMask = 1048832;  // layers 8 and 20
constexpr float kInf = std::numeric_limits<float>::infinity();
const Vector3 kDown(0, -1, 0), kUp(0, 1, 0);

// Compares each component on its own, so tol bounds the error per axis rather than the distance
// between the points. The text in what tells failures apart when the call sits in a loop.
void ExpectNear(Vector3 a, Vector3 b, const std::string& what, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// A 20 x 20 square at height y over (0..20, 0..20), facing up or down.
void AddSquare(std::vector<Vector3>& v, std::vector<int>& t, float y, bool up) {
  // Indices count from the vertices already present, so several squares can share one mesh. The
  // second square's corners are 4 to 7.
  int b = static_cast<int>(v.size());
  v.insert(v.end(), {{0, y, 0}, {20, y, 0}, {20, y, 20}, {0, y, 20}});
  // The winding decides which way a triangle faces. For b, b + 3, b + 2 the edges from the first
  // corner are (0, 0, 20) and (20, 0, 20), whose cross product is (0, 400, 0), so it faces up. The
  // other branch swaps the last two corners to face down. Both windings split the square along the
  // diagonal from b to b + 2, which passes through (10, 10).
  if (up) t.insert(t.end(), {b, b + 3, b + 2, b, b + 2, b + 1});
  else t.insert(t.end(), {b, b + 2, b + 3, b, b + 1, b + 2});
}

// Puts all the squares into one mesh under one collider, so a slab with a top and an underside
// counts as a single thing in queries that report one hit per collider. Each pair is a height and
// whether the square faces up. The object is not moved, so mesh heights are also world heights.
MeshCollider* MeshObject(const char* name, int layer, std::initializer_list<std::pair<float, bool>> squares) {
  std::vector<Vector3> v;
  std::vector<int> t;
  for (auto [y, up] : squares) AddSquare(v, t, y, up);
  auto* mesh = Object::New<Mesh>(name);
  mesh->set_vertices(v);
  mesh->set_triangles(t);
  GameObject* go = GameObject::Create(name);
  go->set_layer(layer);
  auto* c = go->AddComponent<MeshCollider>();
  c->sharedMesh = mesh;
  return c;
}

// The default member initialisers create the scene objects, so declaring a House is what builds
// it. The slab is solid from 3.0 to 3.2 and the roof from 6.0 to 6.3, while the floor is a single
// sheet facing up with no underside.
struct House {
  MeshCollider* floor = MeshObject("floor", kTerrain, {{0.0f, true}});
  MeshCollider* slab = MeshObject("slab", kBuilding, {{3.2f, true}, {3.0f, false}});
  MeshCollider* roof = MeshObject("roof", kBuilding, {{6.3f, true}, {6.0f, false}});
};

template <class T>
T* Shape(const char* name, Vector3 at, int layer = 0) {
  GameObject* go = GameObject::Create(name);
  go->set_layer(layer);
  go->transform()->set_position(at);
  return go->AddComponent<T>();
}

// The Engine is a member, so a new one exists before SetUp runs and outlives the test body. The
// length of the hits array is the limit on the number of results, and 32 is more than any scene
// here can fill.
class PhysicsQueryTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterPhysicsTypes(); }
  Engine engine;
  RaycastHit hits[32];
};

TEST_F(PhysicsQueryTest, HouseFloorsFromAboveAndUndersidesFromBelow) {
  House house;
  // The surfaces facing the ray are at 6.3, 3.2 and 0, so from y 1000 the distances are 993.7,
  // 996.8 and 1000. The undersides face away from a downward ray and are not met.
  int n = Physics::RaycastNonAlloc(Vector3(10, 1000, 10), kDown, hits, 2000, kGroundMask);
  ASSERT_EQ(n, 3);
  const float expected[] = {993.7f, 996.8f, 1000.0f};
  const Collider* owners[] = {house.roof, house.slab, house.floor};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(hits[i].distance, expected[i], 1e-3f) << i;
    EXPECT_EQ(hits[i].collider(), owners[i]) << i;
    ExpectNear(hits[i].normal, kUp, "floor normal");
    EXPECT_EQ(hits[i].transform(), owners[i]->transform());
    EXPECT_GE(hits[i].triangleIndex, 0);
    // The weights of the triangle's three corners must add up to 1 wherever the hit falls in it.
    const Vector3 b = hits[i].barycentricCoordinate;
    EXPECT_NEAR(b.x + b.y + b.z, 1.0f, 1e-5f);
  }
  EXPECT_NEAR(hits[0].point.y, 6.3f, 1e-3f);

  // Starting just above the floor, the upward ray meets only the undersides: 3.0 - 0.01 = 2.99 and
  // 6.0 - 0.01 = 5.99. The tops face away from it.
  n = Physics::RaycastNonAlloc(Vector3(10, 0.01f, 10), kUp, hits, 2000, kGroundMask);
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(hits[0].distance, 2.99f, 1e-4f);
  EXPECT_EQ(hits[0].collider(), house.slab);
  EXPECT_NEAR(hits[1].distance, 5.99f, 1e-4f);
  EXPECT_EQ(hits[1].collider(), house.roof);
  ExpectNear(hits[0].normal, kDown, "underside normal");

  // The slab the cast starts on is not reported.
  n = Physics::RaycastNonAlloc(Vector3(10, 3.2f, 10), kDown, hits, 2000, kGroundMask);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(hits[0].collider(), house.floor);
  EXPECT_NEAR(hits[0].distance, 3.2f, 1e-4f);

  // Both-sided meshes when asked: the downward cast meets the undersides too.
  Physics::set_queriesHitBackfaces(true);
  // The ray now crosses five surfaces, at 6.3, 6.0, 3.2, 3.0 and 0, yet the count stays at 3
  // because each collider contributes one hit.
  EXPECT_EQ(Physics::RaycastNonAlloc(Vector3(10, 1000, 10), kDown, hits, 2000, kGroundMask), 3);
  EXPECT_NEAR(hits[0].distance, 993.7f, 1e-3f);  // still one hit per collider, its nearest
}

TEST_F(PhysicsQueryTest, RaysThroughTheDiagonalOfASquareReportItOnce) {
  House house;
  // (10, 10) lies on the shared edge of both triangles of every square.
  std::vector<RaycastHit> all = Physics::RaycastAll(Vector3(10, 1000, 10), kDown, 2000, kGroundMask);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].collider(), house.floor);
  // Both triangles of the floor are hit at the same distance, and the test pins the tie to the
  // first one, so the result doesn't vary between runs.
  EXPECT_EQ(all[2].triangleIndex, 0);
}

// Each row is one ray and its expected nearest hit. A ray that starts inside a primitive must not
// report that primitive, which the first three rows check.
TEST_F(PhysicsQueryTest, PrimitiveRayTable) {
  auto* box = Shape<BoxCollider>("box", {0, 0, 0});
  auto* sphere = Shape<SphereCollider>("sphere", {10, 0, 0});
  auto* capsule = Shape<CapsuleCollider>("capsule", {20, 0, 0});
  struct Case {
    const char* what;
    Vector3 origin, dir;
    const Collider* expect;  // null: nothing
    float distance;
    Vector3 normal;
  };
  // For the lower hemisphere row, the ray runs 0.3 beside the axis and the hemisphere's centre is
  // at y -0.5. With radius 0.5 the surface lies sqrt(0.25 - 0.09) = 0.4 below that centre, at y
  // -0.9, so the distance from -5 is 4.1 and the normal is (0.3, -0.4) / 0.5 = (0.6, -0.8).
  const Case cases[] = {
      {"inside the box", {0, 0, 0}, {0, 1, 0}, nullptr, 0, {}},
      {"inside the sphere", {10, 0.2f, 0}, {0, 1, 0}, nullptr, 0, {}},
      {"inside the capsule", {20, 0.7f, 0}, {0, -1, 0}, nullptr, 0, {}},
      {"box face", {0, 0, -5}, {0, 0, 1}, box, 4.5f, {0, 0, -1}},
      {"sphere", {10, 5, 0}, {0, -1, 0}, sphere, 4.5f, {0, 1, 0}},
      {"capsule lower hemisphere", {20.3f, -5, 0}, {0, 1, 0}, capsule, 4.1f, {0.6f, -0.8f, 0}},
      {"capsule side", {25, 0.2f, 0}, {-1, 0, 0}, capsule, 4.5f, {1, 0, 0}},
      {"behind the origin", {0, 0, -5}, {0, 0, -1}, nullptr, 0, {}},
      {"short of the box", {0, 0, -5}, {0, 0, 1}, nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    // The same ray hits the box at 4.5 in the "box face" row, so a limit of 4.4 must turn it into
    // a miss.
    float maxD = std::string(c.what) == "short of the box" ? 4.4f : kInf;
    bool found = Physics::Raycast(c.origin, c.dir, hit, maxD);
    ASSERT_EQ(found, c.expect != nullptr) << c.what;
    if (!found) continue;
    EXPECT_EQ(hit.collider(), c.expect) << c.what;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
    ExpectNear(hit.normal, c.normal, c.what);
    // All directions in the table have length 1, so origin plus direction times distance is the
    // hit point.
    ExpectNear(hit.point, c.origin + c.dir * c.distance, c.what);
  }
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(20.3f, -5, 0), kUp, hit));
  ExpectNear(hit.point, {20.3f, -0.9f, 0}, "capsule point");
}

TEST_F(PhysicsQueryTest, ScaledParentsScaleTheirChildrenShapes) {
  GameObject* parent = GameObject::Create("parent");
  parent->transform()->set_localScale({2, 2, 2});
  auto* box = Shape<BoxCollider>("box", {0, 0, 0});
  // With false the child takes on the parent's scale instead of keeping its world size. The box
  // then spans -1 to 1 on each axis, and a ray from x -5 travels 4.
  box->transform()->SetParent(parent->transform(), false);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(-5, 0, 0), Vector3(1, 0, 0), hit));
  EXPECT_NEAR(hit.distance, 4, 1e-4f);
  EXPECT_NEAR(hit.point.x, -1, 1e-4f);
  // The collider's own test agrees and ignores layer masks.
  RaycastHit own;
  ASSERT_TRUE(box->Raycast(Ray(Vector3(-5, 0, 0), Vector3(1, 0, 0)), own, 10));
  EXPECT_NEAR(own.distance, 4, 1e-4f);
  // Only the coordinate outside the scaled box is clamped: x goes from 5 to 1 while y 0.5 stays. A
  // point already inside comes back unchanged.
  ExpectNear(box->ClosestPoint({5, 0.5f, 0}), {1, 0.5f, 0}, "closest point");
  ExpectNear(box->ClosestPoint({0.2f, 0.1f, 0}), {0.2f, 0.1f, 0}, "inside");
}

TEST_F(PhysicsQueryTest, SphereSweepsAndOverlaps) {
  auto* box = Shape<BoxCollider>("box", {0, 0, 0});
  RaycastHit hit;
  // The sphere touches the face at z -0.5 when its centre is at -1, so it travels 4. The distance
  // is that of the centre, while the hit point is the contact on the box.
  ASSERT_TRUE(Physics::SphereCast(Vector3(0, 0, -5), 0.5f, Vector3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider(), box);
  EXPECT_NEAR(hit.distance, 4, 1e-4f);
  ExpectNear(hit.point, {0, 0, -0.5f}, "sweep point");
  ExpectNear(hit.normal, {0, 0, -1}, "sweep normal");

  // Starting in contact: distance 0, point zero, normal against the move.
  ASSERT_TRUE(Physics::SphereCast(Vector3(0.9f, 0, 0), 0.5f, Vector3(0, 1, 0), hit));
  // The sphere reaches down to x 0.4 and the box up to 0.5, so they overlap before any movement.
  // The normal is then the reverse of the sweep direction, not a surface normal.
  EXPECT_EQ(hit.distance, 0);
  ExpectNear(hit.point, {0, 0, 0}, "start point");
  ExpectNear(hit.normal, {0, -1, 0}, "start normal");

  // This sphere starts at x 1.0 and the query sphere spans 0.4 to 1.4, so the query overlaps both
  // this one and the box. The one at x 30 is out of reach.
  auto* sphere = Shape<SphereCollider>("sphere", {1.5f, 0, 0});
  Shape<SphereCollider>("far", {30, 0, 0});
  // A sweep of length 0 is an overlap query.
  std::vector<RaycastHit> still = Physics::SphereCastAll(Vector3(0.9f, 0, 0), 0.5f, Vector3(1, 0, 0), 0);
  std::vector<Collider*> over = Physics::OverlapSphere(Vector3(0.9f, 0, 0), 0.5f);
  ASSERT_EQ(over.size(), 2u);
  ASSERT_EQ(still.size(), 2u);
  // The box was created before the sphere and is expected first.
  EXPECT_EQ(over[0], box);
  EXPECT_EQ(over[1], sphere);
  for (const RaycastHit& h : still) EXPECT_EQ(h.distance, 0);
  EXPECT_TRUE(Physics::CheckSphere(Vector3(0.9f, 0, 0), 0.5f));
  EXPECT_FALSE(Physics::CheckSphere(Vector3(10, 0, 0), 0.5f));

  EXPECT_FALSE(Physics::SphereCast(Vector3(0, 0, -5), 0.5f, Vector3(0, 0, 1), hit, -1));
  // Contact needs a travel of 4, so 3.9 falls just short. The line before shows that a negative
  // length finds nothing.
  EXPECT_FALSE(Physics::SphereCast(Vector3(0, 0, -5), 0.5f, Vector3(0, 0, 1), hit, 3.9f));
}

TEST_F(PhysicsQueryTest, BoxAndCapsuleSweepsAndOverlaps) {
  auto* box = Shape<BoxCollider>("box", {0, 0, 0});
  auto* capsule = Shape<CapsuleCollider>("capsule", {5, 0, 0});
  RaycastHit hit;
  // The second argument holds half extents. The front face starts at z -4.75 and stops at the
  // box's face at -0.5, a travel of 4.25.
  ASSERT_TRUE(Physics::BoxCast(Vector3(0, 0, -5), Vector3(0.25f, 0.25f, 0.25f), Vector3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider(), box);
  EXPECT_NEAR(hit.distance, 4.25f, 1e-4f);
  ExpectNear(hit.normal, {0, 0, -1}, "box sweep normal");
  // A capsule lying along x swept down onto the capsule collider's top.
  ASSERT_TRUE(Physics::CapsuleCast(Vector3(4, 5, 0), Vector3(6, 5, 0), 0.5f, kDown, hit));
  EXPECT_EQ(hit.collider(), capsule);
  // The swept capsule's underside starts at 5 - 0.5 = 4.5 and the standing capsule's top is at 1,
  // which leaves 3.5.
  EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
  ExpectNear(hit.normal, kUp, "capsule sweep normal");
  ExpectNear(hit.point, {5, 1, 0}, "capsule sweep point");

  std::vector<Collider*> boxed = Physics::OverlapBox(Vector3(2.6f, 0, 0), Vector3(2, 0.1f, 0.1f));
  ASSERT_EQ(boxed.size(), 1u);
  EXPECT_EQ(boxed[0], capsule);  // reaches x 4.6 > 4.5; starts at 0.6 > 0.5
  // Now the range is 0.4 to 4.6, so it passes both the box's edge at 0.5 and the capsule's side at
  // 4.5.
  EXPECT_EQ(Physics::OverlapBox(Vector3(2.5f, 0, 0), Vector3(2.1f, 0.1f, 0.1f)).size(), 2u);
  // Turned 45 degrees, the box's corner reaches the capsule.
  EXPECT_EQ(Physics::OverlapBox(Vector3(3.85f, 0, 0), Vector3(0.5f, 0.5f, 0.5f),
                                Quaternion::Euler(0, 0, 45)).size(), 1u);
  // Unturned, the box ends at 3.85 + 0.5 = 4.35, short of the capsule's side at 4.5. Turned, its
  // corner is 0.5 * sqrt(2) = 0.707 from the centre and reaches about 4.56, so the two checks
  // differ only by the rotation.
  EXPECT_EQ(Physics::OverlapBox(Vector3(3.85f, 0, 0), Vector3(0.5f, 0.5f, 0.5f)).size(), 0u);
  // With its round ends the query spans -3.2 to 3.2, which covers the box and stops well before
  // the capsule.
  std::vector<Collider*> caps = Physics::OverlapCapsule(Vector3(-3, 0, 0), Vector3(3, 0, 0), 0.2f);
  ASSERT_EQ(caps.size(), 1u);
  EXPECT_EQ(caps[0], box);
}

TEST_F(PhysicsQueryTest, SweepsMeetMeshFloorsAndStopAtTheNearestCollider) {
  House house;
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast(Vector3(10, 1000, 10), 0.5f, kDown, hit, 2000, kGroundMask));
  EXPECT_EQ(hit.collider(), house.roof);
  EXPECT_NEAR(hit.distance, 1000 - 6.3f - 0.5f, 1e-3f);
  ExpectNear(hit.point, {10, 6.3f, 10}, "sweep point on the roof", 1e-3f);
  ExpectNear(hit.normal, kUp, "roof normal");
  // The single cast stops at the roof, but this form carries on through the house and gives one
  // hit each for roof, slab and floor.
  int n = Physics::SphereCastNonAlloc(Vector3(10, 1000, 10), 0.5f, kDown, hits, 2000, kGroundMask);
  EXPECT_EQ(n, 3);
}

TEST_F(PhysicsQueryTest, FiltersBuffersAndTies) {
  // Puts a box on the z axis, so one ray along z passes through all of them in order of z.
  auto line = [](const char* name, float z, int layer = 0) { return Shape<BoxCollider>(name, {0, 0, z}, layer); };
  BoxCollider* a = line("a", 2);
  BoxCollider* b = line("b", 4);
  BoxCollider* c = line("c", 6);
  const Vector3 from(0, 0, -5), along(0, 0, 1);
  ASSERT_EQ(Physics::RaycastNonAlloc(from, along, hits, kInf), 3);

  // A buffer of 2 for 3 hits keeps the nearest 2.
  RaycastHit two[2];
  ASSERT_EQ(Physics::RaycastNonAlloc(from, along, two, kInf), 2);
  EXPECT_EQ(two[0].collider(), a);
  EXPECT_EQ(two[1].collider(), b);

  // Takes the three boxes out in different ways. The disabled component and the inactive object
  // vanish for any mask, while c only drops out when the mask leaves out layer 5.
  a->set_enabled(false);
  b->gameObject()->SetActive(false);
  c->gameObject()->set_layer(5);
  EXPECT_EQ(Physics::RaycastNonAlloc(from, along, hits, kInf, ~(1 << 5)), 0);
  EXPECT_EQ(Physics::RaycastNonAlloc(from, along, hits, kInf), 1);

  // Triggers are hit under the setting in force so far. After the setting is turned off they are
  // skipped, unless a call asks for them with Collide, which wins over the setting for that call.
  c->isTrigger = true;
  EXPECT_EQ(Physics::RaycastNonAlloc(from, along, hits, kInf), 1);
  Physics::set_queriesHitTriggers(false);
  EXPECT_EQ(Physics::RaycastNonAlloc(from, along, hits, kInf), 0);
  EXPECT_EQ(Physics::RaycastNonAlloc(from, along, hits, kInf, Physics::AllLayers, QueryTriggerInteraction::Collide), 1);
  // The sphere surrounds c, which is now a trigger, so overlap queries must follow the same
  // setting as rays.
  EXPECT_TRUE(Physics::OverlapSphere(Vector3(0, 0, 6), 1).empty());

  // Equal distances order by instance id, whatever the order of creation in space.
  BoxCollider* second = line("second", 20);
  BoxCollider* first = line("first", 20);
  second->transform()->set_position({0.3f, 0, 20});
  first->transform()->set_position({-0.3f, 0, 20});
  ASSERT_EQ(Physics::RaycastNonAlloc(Vector3(0, 0, 10), along, hits, kInf), 2);
  EXPECT_EQ(hits[0].distance, hits[1].distance);
  EXPECT_LT(hits[0].collider()->GetInstanceID(), hits[1].collider()->GetInstanceID());
  EXPECT_EQ(hits[0].collider(), second);
}

TEST_F(PhysicsQueryTest, TheTreeFollowsMovesAndDestruction) {
  Player player(engine);
  auto* box = Shape<BoxCollider>("box", {0, 0, 0});
  auto* other = Shape<BoxCollider>("other", {0, 0, 5});
  PhysicsWorld& world = PhysicsWorld::Get();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 10, 0), kDown, hit));
  // The counters are read after the first query, when the tree has been brought up to date, so
  // later checks are relative to this point.
  const uint64_t builds = world.counters.treeBuilds, refits = world.counters.treeRefits;
  EXPECT_TRUE(Physics::Raycast(Vector3(0, 10, 0), kDown, hit));
  EXPECT_EQ(world.counters.treeBuilds, builds) << "an unchanged world keeps its tree";
  EXPECT_EQ(world.counters.treeRefits, refits);

  // A move far from where the tree split the boxes builds it again; a small one refits it.
  box->transform()->set_position({50, 0, 0});
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 10, 0), kDown, hit));
  ASSERT_TRUE(Physics::Raycast(Vector3(50, 10, 0), kDown, hit));
  EXPECT_EQ(hit.collider(), box);
  // Two queries followed the move, but only the first had to build. The second found the tree
  // current.
  EXPECT_EQ(world.counters.treeBuilds, builds + 1);
  box->transform()->set_position({50.5f, 0, 0});
  // The box moved from 49.5..50.5 to 50.0..51.0. Old bounds would give the opposite answer for
  // both rays, at 49.9 and at 50.9.
  EXPECT_FALSE(Physics::Raycast(Vector3(49.9f, 10, 0), kDown, hit)) << "the box left the ray";
  ASSERT_TRUE(Physics::Raycast(Vector3(50.9f, 10, 0), kDown, hit));
  EXPECT_EQ(hit.collider(), box);
  EXPECT_EQ(world.counters.treeBuilds, builds + 1);
  EXPECT_EQ(world.counters.treeRefits, refits + 1);

  // A shape field changed without a move is seen from the next frame.
  box->size = {1, 1, 30};
  player.Step(0.02);
  // With a length of 30 the box spans z -15 to 15, so a ray at z 12 hits only if the new size was
  // taken up. At x 50 the ray runs along the box's very edge, which counts as a hit.
  ASSERT_TRUE(Physics::Raycast(Vector3(50, 10, 12), kDown, hit));

  Object::Destroy(box->gameObject());
  // Destroy leaves the object to be removed during a later step, but queries must stop finding it
  // straight away. The check after the step covers the actual removal.
  EXPECT_FALSE(Physics::Raycast(Vector3(50, 10, 0), kDown, hit)) << "marked for destruction";
  player.Step(0.02);
  EXPECT_FALSE(Physics::Raycast(Vector3(50, 10, 0), kDown, hit));
  Object::DestroyImmediate(other);
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 10, 5), kDown, hit));
  EXPECT_EQ(world.colliderCount(), 0u);
}

// Queries skip the tree's nodes that hold none of their layers; a layer changed after the tree
// was built is seen by the very next query, without building the tree again.
TEST_F(PhysicsQueryTest, LayerChangesReachTheTreeAtOnce) {
  std::vector<BoxCollider*> crowd;
  // The boxes are 2 apart and 1 wide, so each vertical ray at a multiple of 2 can meet just one of
  // them.
  for (int i = 0; i < 12; ++i) crowd.push_back(Shape<BoxCollider>("crowd", {static_cast<float>(i) * 2, 0, 0}));
  PhysicsWorld& world = PhysicsWorld::Get();
  RaycastHit hit;
  const int terrainMask = 1 << kTerrain;
  // These queries also bring the tree up to date while no box is on the terrain layer, before the
  // build count is read.
  for (int i = 0; i < 12; ++i)
    EXPECT_FALSE(Physics::Raycast(Vector3(static_cast<float>(i) * 2, 10, 0), kDown, hit, kInf, terrainMask)) << i;
  const uint64_t builds = world.counters.treeBuilds;

  BoxCollider* raised = crowd[7];
  raised->gameObject()->set_layer(kTerrain);
  ASSERT_TRUE(Physics::Raycast(Vector3(14, 10, 0), kDown, hit, kInf, terrainMask));
  EXPECT_EQ(hit.collider(), raised);
  // Rays, sweeps and overlaps are each checked, since all of them must see the new layer without a
  // build in between.
  EXPECT_TRUE(Physics::SphereCast(Vector3(14, 10, 0), 0.2f, kDown, hit, kInf, terrainMask));
  EXPECT_EQ(Physics::OverlapSphere(Vector3(14, 0, 0), 0.2f, terrainMask).size(), 1u);
  EXPECT_FALSE(Physics::Raycast(Vector3(12, 10, 0), kDown, hit, kInf, terrainMask)) << "a neighbour kept its layer";
  EXPECT_TRUE(Physics::Raycast(Vector3(12, 10, 0), kDown, hit)) << "every layer still finds it";

  // Going back must work too: the layer has to disappear from the tree as promptly as it appeared.
  raised->gameObject()->set_layer(0);
  EXPECT_FALSE(Physics::Raycast(Vector3(14, 10, 0), kDown, hit, kInf, terrainMask));
  EXPECT_TRUE(Physics::OverlapSphere(Vector3(14, 0, 0), 0.2f, terrainMask).empty());
  EXPECT_EQ(world.counters.treeBuilds, builds) << "a layer change keeps the tree's shape";
}

TEST_F(PhysicsQueryTest, TerrainAnswersTheBilinearHeight) {
  auto* data = Object::New<TerrainData>();
  // Heights are given as fractions of the size's y, so the one raised corner is 1 * 4 = 4 high.
  // The surface between the corners is 4 * (x / 10) * (z / 10), which gives 1 at (5, 5).
  data->set_size({10, 4, 10});
  ASSERT_TRUE(data->SetHeights(2, {0, 0, 0, 1}));  // corner (10, 10) is 4 high
  auto* terrain = Shape<TerrainCollider>("terrain", {0, 0, 0}, kTerrain);
  terrain->terrainData = data;
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(5, 1000, 5), kDown, hit, 2000, kGroundMask));
  EXPECT_EQ(hit.collider(), terrain);
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
  EXPECT_NEAR(data->GetInterpolatedHeight(0.5f, 0.5f), 1.0f, 1e-6f);
  EXPECT_EQ(data->GetHeight(1, 1), 4.0f);
  // A slanted ray meets the same surface; one from below does not.
  ASSERT_TRUE(Physics::Raycast(Vector3(-5, 6, 2.5f), Vector3(1, -0.5f, 0), hit));
  // At z 2.5 the surface is 0.1 * x and the ray is at 3.5 - 0.5 * x, so they meet near x 5.83 and
  // y 0.58. The point is checked against the data's own height there.
  const float h = data->GetInterpolatedHeight(hit.point.x / 10, hit.point.z / 10);
  EXPECT_NEAR(hit.point.y, h, 1e-3f);
  EXPECT_FALSE(Physics::Raycast(Vector3(5, -10, 5), kUp, hit));
  // The surface at (9, 9) is 4 * 0.81 = 3.24 high and the sphere reaches down to 3.1, so they
  // touch.
  EXPECT_TRUE(Physics::CheckSphere(Vector3(9, 3.6f, 9), 0.5f));
  ASSERT_TRUE(Physics::SphereCast(Vector3(2, 10, 2), 0.5f, kDown, hit));
  // Sweeps meet the surface as fine triangles: close to the bilinear height 0.16 under (2, 2).
  EXPECT_NEAR(hit.distance, 10 - 0.5f - 0.16f, 0.06f);

  // A resolution of 3 needs 9 heights.
  EXPECT_FALSE(data->SetHeights(3, {0, 0}));  // refused, grid kept
  EXPECT_EQ(data->heightmapResolution(), 2);
}

TEST_F(PhysicsQueryTest, BadInputFindsNothingAndDoesNotCrash) {
  Shape<BoxCollider>("box", {0, 0, 0});
  RaycastHit hit;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 10, 0), Vector3(0, 0, 0), hit));
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 10, 0), Vector3(nan, -1, 0), hit));
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 10, 0), kDown, hit, nan));
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 10, 0), kDown, hit, -kInf));
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 10, 0), kDown, hit, -1));
  // A huge but finite origin is valid input and must still find the box, unlike the cases before
  // it.
  EXPECT_TRUE(Physics::Raycast(Vector3(0, 1e30f, 0), kDown, hit, kInf));
  EXPECT_FALSE(Physics::SphereCast(Vector3(0, 10, 0), nan, kDown, hit));
  EXPECT_FALSE(Physics::SphereCast(Vector3(0, 10, 0), -1, kDown, hit));
  EXPECT_TRUE(Physics::SphereCast(Vector3(0, 10, 0), 0.5f, kDown, hit, kInf));
  // The gap is 10 less the box's half height of 0.5 and the sphere's radius of 0.5.
  EXPECT_NEAR(hit.distance, 9, 1e-4f);
  EXPECT_TRUE(Physics::OverlapSphere(Vector3(nan, 0, 0), 1).empty());

  // A mesh with a non-finite vertex is refused once, with an error, and hits nothing.
  int errors = 0;
  engine.logMessageReceived += [&](const std::string& m, const std::string&, LogType t) {
    if (t == LogType::Error && m.find("is refused") != std::string::npos) ++errors;
  };
  auto* bad = MeshObject("bad", 0, {{5.0f, true}});
  std::vector<Vector3> v = bad->sharedMesh->vertices();
  // The vertices are changed after the mesh was given to the collider, so the collider has to
  // notice the new contents.
  v[1] = Vector3(nan, 5, 0);
  bad->sharedMesh->set_vertices(v);
  EXPECT_FALSE(Physics::Raycast(Vector3(10, 100, 10), kDown, hit, kInf, 1 << 0) && hit.collider() == bad);
  EXPECT_FALSE(Physics::Raycast(Vector3(10, 100, 10), kDown, hit));
  // Two queries have met the broken mesh by now, so a count of 1 shows that the refusal is
  // remembered and not logged per query.
  EXPECT_EQ(errors, 1);

  // Indices outside the vertices are refused by the cooking itself.
  TriangleMesh cooked;
  std::string error;
  EXPECT_FALSE(cooked.Cook({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7}, Matrix4x4::identity(), error));
  // The message has to name the offending index so that the bad asset can be found.
  EXPECT_NE(error.find("index 7"), std::string::npos) << error;
  EXPECT_FALSE(cooked.Cook({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, -1, 2}, Matrix4x4::identity(), error));
  // A refused cook must leave no partial triangles behind.
  EXPECT_TRUE(cooked.empty());
}

}  // namespace
