/*
 * Aims rays and spheres at one box from a script and checks the hits on both sides of the binding.
 * The crate is built natively, one Lua chunk runs the queries and leaves its results in globals,
 * and the expectations then read those globals.
 */
#include "LuaTestUtil.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

namespace {

// The executable's modules include physics, so the state binds Physics and the colliders.
class PhysicsBindingTest : public luatest::LuaTest {};

TEST_F(PhysicsBindingTest, ScriptsCastAndReadTheirHits) {
  engine::GameObject* go = engine::GameObject::Create("crate");
  go->set_layer(20);
  go->transform()->set_position({10, 2, 10});
  go->AddComponent<engine::BoxCollider>();
  // Mask 1048576 is 1 << 20, the crate's layer, while 256 is 1 << 8 and leaves it out. The nil
  // fills the hit's argument slot; the hit itself comes back as a second result.
  state->DoString(R"(
    found, hit = Physics.Raycast(Vector3.New(10, 1000, 10), Vector3.New(0, -1, 0), nil, 2000, 1048576)
    missed, none = Physics.Raycast(Vector3.New(10, 1000, 10), Vector3.New(0, -1, 0), nil, 2000, 256)
    all = Physics.RaycastAll(Vector3.New(10, 1000, 10), Vector3.New(0, -1, 0))
    near = Physics.OverlapSphere(Vector3.New(10, 3, 10), 1)
    swept, shit = Physics.SphereCast(Vector3.New(10, 10, 10), 0.5, Vector3.New(0, -1, 0), nil)
    Physics.queriesHitTriggers = false
  )");
  EXPECT_TRUE(True("found == true and missed == false and none == nil"));
  // The top face is at 2.5, half a unit above the centre, so the ray from 1000 travels 997.5.
  EXPECT_NEAR(Eval("return hit.point.y").ToDouble(), 2.5, 1e-5);
  EXPECT_NEAR(Eval("return hit.distance").ToDouble(), 997.5, 1e-3);
  EXPECT_TRUE(True("hit.collider.gameObject.name == 'crate' and hit.transform.name == 'crate'"));
  EXPECT_TRUE(True("hit.normal.y == 1 and hit.triangleIndex == -1"));
  EXPECT_TRUE(True("#all == 1 and #near == 1 and near[1].gameObject.name == 'crate'"));
  // The sphere stops with its centre 0.5 above the top face: 10 - 0.5 - 2.5 = 7.
  EXPECT_NEAR(Eval("return shit.distance").ToDouble(), 7.0, 1e-3);
  EXPECT_TRUE(True("Physics.queriesHitTriggers == false"));
  EXPECT_TRUE(True("Physics.CheckSphere(Vector3.New(10, 2, 10), 0.1)"));
}

}  // namespace
