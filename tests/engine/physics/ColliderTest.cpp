/*
 * Checks that colliders report the right world-space boxes and can be created and filled in by
 * name. Shapes are placed under moved, scaled and turned parents, and their bounds are compared
 * with numbers worked out by hand. A second test changes one input after another and asks the same
 * box collider again, to catch a kept result that has gone stale. The last one covers the collider
 * each primitive comes with and the setting of fields through reflection. Each test creates an
 * Engine before its game objects.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

// Compares each axis on its own with an absolute tolerance, since turns and scales leave small
// rounding errors.
void ExpectNear(Vector3 a, Vector3 b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST(ColliderTest, WorldBoundsFollowTheTransformWithLossyScale) {
  Engine engine;
  GameObject* parent = GameObject::Create("parent");
  parent->transform()->set_position({10, 0, 0});
  parent->transform()->set_localScale({2, 2, 2});
  GameObject* go = GameObject::Create("shape");
  go->transform()->SetParent(parent->transform(), false);
  go->transform()->set_localPosition({1, 0, 0});  // world x 12
  go->transform()->set_localScale({1, 3, 1});     // lossy (2, 6, 2)

  auto* box = go->AddComponent<BoxCollider>();
  // The offset is scaled as well: 1 up times the lossy 6 puts the centre at y 6.
  box->center = {0, 1, 0};
  box->size = {1, 1, 1};
  auto* sphere = go->AddComponent<SphereCollider>();
  sphere->radius = 0.5f;
  // Keeps its default height and radius, on which the expected sizes below rest.
  auto* capsule = go->AddComponent<CapsuleCollider>();
  auto* meshCol = go->AddComponent<MeshCollider>();
  auto* mesh = Object::New<Mesh>("m");
  // These points span 2 x 1 x 2 with the middle at y 0.5. Scaled by (2, 6, 2) that gives a size of
  // (4, 6, 4) and a centre at y 3.
  mesh->set_vertices({{-1, 0, -1}, {1, 0, 1}, {0, 1, 0}});
  meshCol->sharedMesh = mesh;

  struct Case {
    const char* label;
    Collider* c;
    Vector3 center, size;
  };
  const Case cases[] = {
      {"box", box, {12, 6, 0}, {2, 6, 2}},
      {"sphere", sphere, {12, 0, 0}, {6, 6, 6}},           // radius x largest axis
      {"capsule", capsule, {12, 0, 0}, {2, 12, 2}},        // height 2 x 6, radius 0.5 x 2
      {"mesh", meshCol, {12, 3, 0}, {4, 6, 4}},
  };
  for (const Case& c : cases) {
    Bounds b = c.c->bounds();
    ExpectNear(b.center, c.center, std::string(c.label) + " center");
    ExpectNear(b.size(), c.size, std::string(c.label) + " size");
  }

  // A quarter turn about z lays the capsule along x.
  go->transform()->set_localEulerAngles({0, 0, 90});
  // The scale acts along the shape's own axes before the turn, so the sizes stay the same and only
  // x and y change places.
  ExpectNear(capsule->bounds().size(), {12, 2, 2}, "turned capsule");
  ExpectNear(box->bounds().size(), {6, 2, 2}, "turned box");
}

// A box collider keeps its query box between calls; every change it depends on shows at once.
TEST(ColliderTest, AKeptQueryBoxFollowsEveryChangeItDependsOn) {
  Engine engine;
  GameObject* parent = GameObject::Create("parent");
  GameObject* go = GameObject::Create("box");
  go->transform()->SetParent(parent->transform(), false);
  auto* box = go->AddComponent<BoxCollider>();
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas cannot capture anything and get the objects as
    // arguments.
    void (*change)(GameObject& parent, GameObject& go, BoxCollider& box);
    Vector3 min, max;
  };
  // The changes add up, so the order of the cases matters. The move to x 3, for example, finds a
  // box already 2 wide, which gives x from 2 to 4.
  const Case cases[] = {
      {"nothing changed", [](GameObject&, GameObject&, BoxCollider&) {}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"its size", [](GameObject&, GameObject&, BoxCollider& b) { b.size = {2, 1, 1}; }, {-1, -0.5f, -0.5f},
       {1, 0.5f, 0.5f}},
      {"its centre", [](GameObject&, GameObject&, BoxCollider& b) { b.center = {0, 1, 0}; }, {-1, 0.5f, -0.5f},
       {1, 1.5f, 0.5f}},
      {"its own move", [](GameObject&, GameObject& g, BoxCollider&) { g.transform()->set_localPosition({3, 0, 0}); },
       {2, 0.5f, -0.5f}, {4, 1.5f, 0.5f}},
      {"its parent's scale", [](GameObject& p, GameObject&, BoxCollider&) { p.transform()->set_localScale({1, 2, 1}); },
       {2, 1, -0.5f}, {4, 3, 0.5f}},
      {"its parent's turn",
       [](GameObject& p, GameObject&, BoxCollider&) {
         // Undoes the scale of the case before, so that only the turn counts. The quarter turn
         // about y takes the centre from (3, 1, 0) to (0, 1, -3) and lays the width of 2 along z,
         // hence z from -4 to -2.
         p.transform()->set_localScale({1, 1, 1});
         p.transform()->set_localRotation(Quaternion::Euler(0, 90, 0));
       },
       {-0.5f, 0.5f, -4}, {0.5f, 1.5f, -2}},
  };
  for (const Case& c : cases) {
    c.change(*parent, *go, *box);
    geom::Aabb b;
    ASSERT_TRUE(box->QueryBounds(b)) << c.what;
    ExpectNear(b.min, c.min, c.what);
    ExpectNear(b.max, c.max, c.what);
  }
  box->size = {std::nanf(""), 1, 1};
  geom::Aabb b;
  EXPECT_FALSE(box->QueryBounds(b)) << "a box that is not a number has no query box";
  // The failure must not stick: with a finite size the same collider has a query box again.
  box->size = {1, 1, 1};
  EXPECT_TRUE(box->QueryBounds(b));
}

TEST(ColliderTest, PrimitivesGetTheirColliderAndTemplatesSetFields) {
  Engine engine;
  RegisterPhysicsTypes();
  RegisterPhysicsTypes();  // idempotent
  struct Case {
    PrimitiveType type;
    const char* collider;
  };
  // Several primitives share a collider type: a cylinder gets a capsule, and the flat shapes get
  // their mesh.
  const Case cases[] = {{PrimitiveType::Cube, "BoxCollider"},        {PrimitiveType::Sphere, "SphereCollider"},
                        {PrimitiveType::Capsule, "CapsuleCollider"}, {PrimitiveType::Cylinder, "CapsuleCollider"},
                        {PrimitiveType::Plane, "MeshCollider"},      {PrimitiveType::Quad, "MeshCollider"}};
  for (const Case& c : cases) {
    GameObject* go = GameObject::CreatePrimitive(c.type);
    ASSERT_NE(go->GetComponent<MeshRenderer>(), nullptr);
    auto colliders = go->GetComponents<Collider>();
    // Asks for the base type, so a second collider of whatever kind would be noticed.
    ASSERT_EQ(colliders.size(), 1u) << go->name();
    EXPECT_EQ(colliders[0]->GetClassInfo().name(), c.collider);
    if (auto* mc = dynamic_cast<MeshCollider*>(colliders[0])) {
      // Compares pointers: the collider must use the very mesh that is drawn, not an equal one.
      EXPECT_EQ(mc->sharedMesh.get(), go->GetComponent<MeshFilter>()->sharedMesh());
    }
  }

  GameObject* go = GameObject::Create("t");
  Component* c = go->AddComponent("BoxCollider");
  ASSERT_NE(c, nullptr);
  // Sets a field by its reflected name, handing the value over as a list of one argument read at
  // index 0. A failed ASSERT leaves only this lambda, so the test goes on and the checks below
  // fail as well.
  auto set = [&](const char* field, Variant v) {
    const FieldInfo* f = c->GetClassInfo().FindField(field);
    ASSERT_NE(f, nullptr) << field;
    ASSERT_TRUE(f->flags & Serialized) << field;
    VariantArgReader r(std::span<const Variant>(&v, 1));
    f->set(static_cast<Object*>(c), r, 0);
  };
  set("center", Variant(Vector3(0, 1, 0)));
  set("size", Variant(Vector3(2, 2, 2)));
  set("isTrigger", Variant(true));
  set("enabled", Variant(false));
  auto* box = static_cast<BoxCollider*>(c);
  EXPECT_EQ(box->center, Vector3(0, 1, 0));
  EXPECT_EQ(box->size, Vector3(2, 2, 2));
  EXPECT_TRUE(box->isTrigger);
  EXPECT_FALSE(box->enabled());
}

}  // namespace
