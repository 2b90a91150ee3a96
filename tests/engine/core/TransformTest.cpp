/*
 * Checks the transform hierarchy: how local values combine into world values, how reparenting
 * changes them, and how objects are found, ordered, moved between scenes and referred to after
 * destruction. The fixture holds just an engine, which must exist before GameObject::Create is
 * called. No frames are run, so the results have to be right immediately after each call.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {

// Compares component by component with an absolute tolerance, since rotations leave small float
// errors.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
 protected:
  Engine engine;
};

TEST_F(TransformTest, WorldValuesFollowTheParentChain) {
  Transform* p = GameObject::Create("p")->transform();
  Transform* c = GameObject::Create("c")->transform();
  c->SetParent(p, false);
  p->set_position({10, 0, 0});
  p->set_eulerAngles({0, 90, 0});
  p->set_localScale({2, 2, 2});
  c->set_localPosition({0, 0, 1});
  // +z of the parent points along +x after a 90 degree turn about y; scale doubles it.
  ExpectNear(c->position(), {12, 0, 0});
  ExpectNear(c->forward(), {1, 0, 0});
  ExpectNear(c->lossyScale(), {2, 2, 2});
  ExpectNear(p->InverseTransformPoint(c->position()), {0, 0, 1});
  EXPECT_NEAR(c->eulerAngles().y, 90, 1e-3);

  c->set_position({10, 5, 0});
  // Setting a world position goes backwards through the parent: the offset (0,5,0) lies on the
  // rotation axis, so it is only divided by the scale 2.
  ExpectNear(c->localPosition(), {0, 2.5f, 0});
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseUnlessAskedNotTo) {
  Transform* p = GameObject::Create("p")->transform();
  p->set_position({1, 2, 3});
  Transform* c = GameObject::Create("c")->transform();
  c->set_position({5, 5, 5});
  c->SetParent(p);
  ExpectNear(c->position(), {5, 5, 5});
  // The world position is kept, so the local one becomes the difference: (5,5,5) - (1,2,3) =
  // (4,3,2).
  ExpectNear(c->localPosition(), {4, 3, 2});
  Transform* d = GameObject::Create("d")->transform();
  d->set_position({1, 1, 1});
  d->SetParent(p, false);
  // Here the local (1,1,1) is kept and the world position moves to (1,1,1) + (1,2,3).
  ExpectNear(d->position(), {2, 3, 4});
}

TEST_F(TransformTest, HierarchyQueriesAndSiblingOrder) {
  GameObject* root = GameObject::Create("root");
  Transform* a = GameObject::Create("a")->transform();
  Transform* b = GameObject::Create("b")->transform();
  Transform* inner = GameObject::Create("inner")->transform();
  a->SetParent(root->transform());
  b->SetParent(root->transform());
  inner->SetParent(b);
  inner->gameObject()->SetActive(false);

  EXPECT_EQ(root->transform()->Find("b/inner"), inner);  // inactive children included
  EXPECT_EQ(root->transform()->Find(""), nullptr);
  EXPECT_EQ(root->transform()->Find("x"), nullptr);
  EXPECT_TRUE(inner->IsChildOf(root->transform()));
  // A transform counts as its own child in this query, so callers who want strict descendants must
  // compare for equality too.
  EXPECT_TRUE(inner->IsChildOf(inner));
  EXPECT_EQ(inner->root(), root->transform());
  EXPECT_EQ(GameObject::Find("inner"), nullptr);  // inactive objects are not found
  EXPECT_EQ(GameObject::Find("root/b"), b->gameObject());

  b->SetAsFirstSibling();
  EXPECT_EQ(root->transform()->GetChild(0), b);
  // The index is a position among siblings, not a fixed number: a was first and moves to 1 when b
  // goes in front.
  EXPECT_EQ(a->GetSiblingIndex(), 1);

  // Reparenting under its own child is refused.
  root->transform()->SetParent(inner);
  EXPECT_EQ(root->transform()->parent(), nullptr);

  // Roots are kept in creation order; a parented object leaves the list.
  auto roots = engine.activeScene()->GetRootGameObjects();
  // Four objects were created as roots and three were parented since, so one is left. The size is
  // asserted because the next line indexes the list.
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0], root);
}

TEST_F(TransformTest, DontDestroyOnLoadOnlyForRoots) {
  GameObject* root = GameObject::Create("keep");
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(root->transform());
  Object::DontDestroyOnLoad(child);
  // The call on a child changes nothing. On the root it takes the whole tree along, so parent and
  // child stay in the same scene.
  EXPECT_EQ(child->scene(), engine.activeScene());
  Object::DontDestroyOnLoad(root);
  EXPECT_EQ(root->scene(), engine.dontDestroyOnLoadScene());
  EXPECT_EQ(child->scene(), engine.dontDestroyOnLoadScene());
  EXPECT_EQ(GameObject::Find("keep/child"), child);
}

TEST_F(TransformTest, VersionChangesWithAnAncestor) {
  Transform* p = GameObject::Create("p")->transform();
  Transform* c = GameObject::Create("c")->transform();
  c->SetParent(p);
  uint32_t v = c->version();
  p->set_localPosition({1, 0, 0});
  // Only inequality is checked: a version tells that something changed, in the transform or above
  // it, and its value has no further meaning.
  EXPECT_NE(c->version(), v);
}

TEST_F(TransformTest, InstanceIdsIncreaseAndRefsGoNull) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  EXPECT_GT(b->GetInstanceID(), a->GetInstanceID());
  Ref<GameObject> ra(a);
  Object::DestroyImmediate(a);
  EXPECT_FALSE(ra);
  GameObject* c = GameObject::Create("c");  // may reuse the slot, never the reference
  EXPECT_FALSE(ra);
  // Ids keep growing even when storage is reused, so the old reference cannot come to mean the new
  // object.
  EXPECT_GT(c->GetInstanceID(), b->GetInstanceID());
}

}  // namespace
