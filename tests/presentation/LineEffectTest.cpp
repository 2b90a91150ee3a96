/*
 * Checks the points that a LineEffect writes into a LineRenderer, between a role's bone and a
 * fixed position or between the bones of two roles. The Init calls place the points at once, and
 * later steps refresh them from the effect's stored ends. The last test covers the binder, which
 * needs no Init call and copies two transforms into its renderer on each step.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "presentation/LineEffect.h"
#include "roles/RoleTestWorld.h"

namespace {

using engine::GameObject;
using engine::Vector3;

class LineEffectTest : public roletest::RoleWorld {
 protected:
  void SetUp() override {
    RoleWorld::SetUp();
    attacker = Monster(Vector3(0, 0, 0));
    LoadNow(attacker);
    target = Monster(Vector3(0, 0, 6));
    LoadNow(target);
    holder = GameObject::Create("line");
    line = holder->AddComponent<engine::LineRenderer>();
    // Set to false before the effect is added, so that a later true can only come from the effect.
    line->useWorldSpace = false;
    effect = holder->AddComponent<LineEffect>();
  }
  // Looks the bone up again on each call, so the result follows a role that has moved.
  Vector3 Chest(RoleObject* ro) const { return ro->FindBone("chest")->position(); }

  RoleObject* attacker = nullptr;
  RoleObject* target = nullptr;
  GameObject* holder = nullptr;
  engine::LineRenderer* line = nullptr;
  LineEffect* effect = nullptr;
};

TEST_F(LineEffectTest, PointsAreSpacedByTheLengthWithTheEndLastAndCoincidentEndsKeepTheLine) {
  EXPECT_TRUE(line->useWorldSpace);  // switched when it was made
  const Vector3 start = Chest(attacker);
  const Vector3 end = start + Vector3(2.35f, 0, 0);
  effect->InitPosition(line, "chest", Vector3::zero(), end, Vector3::zero(), 1, attacker, target);
  // A length of 2.35 at spacing 1 holds 2 whole steps; adding the start and the exact end gives 2
  // + 2 = 4 points, at 0, 1, 2 and 2.35.
  ASSERT_EQ(line->positionCount(), 4);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR((line->GetPosition(i) - (start + Vector3(static_cast<float>(i), 0, 0))).magnitude(), 0, 1e-5) << i;
  EXPECT_EQ(line->GetPosition(3), end);
  EXPECT_TRUE(line->enabled());
  // With a fixed end the flag stays false; InitTranform, used for two bones, sets it.
  EXPECT_FALSE(effect->m_bUpdateTranform);

  // Ends closer than 0.0001: the old points stay.
  effect->vecEndPosition = start + Vector3(0.00005f, 0, 0);
  Step();
  EXPECT_EQ(line->positionCount(), 4);
  EXPECT_EQ(line->GetPosition(3), end);

  // A spacing of 0 or less would give points without bound: it is held at 0.1.
  for (float spacing : {0.0f, -1.0f, std::nanf("")}) {
    // NaN is in the list because it fails every ordered comparison, so a plain test for 0 or less
    // would let it through. At 0.1 the count is 23 whole steps + 2 = 25.
    effect->InitPosition(line, "chest", Vector3::zero(), end, Vector3::zero(), spacing, attacker, target);
    EXPECT_FLOAT_EQ(effect->Length, 0.1f);
    EXPECT_EQ(line->positionCount(), static_cast<int>(2.35f / 0.1f) + 2) << spacing;
  }
}

TEST_F(LineEffectTest, ABoneToBoneLineFollowsBothRolesAndHidesWhenOneDies) {
  // Works out the expected ends from the bones at the time of the call, so the same check serves
  // before and after the target moves. The ends are 6 to 7 units apart and the spacing is 10, so
  // the line has just its 2 end points.
  auto expectLine = [&] {
    const Vector3 start = Chest(attacker) + Vector3(0, 1, 0), end = Chest(target);
    ASSERT_EQ(line->positionCount(), static_cast<int>((end - start).magnitude() / 10) + 2);
    EXPECT_EQ(line->GetPosition(0), start);
    EXPECT_EQ(line->GetPosition(line->positionCount() - 1), end);
  };
  effect->InitTranform(line, "chest", Vector3(0, 1, 0), "chest", Vector3::zero(), 10, attacker, target);
  EXPECT_TRUE(effect->m_bUpdateTranform);
  expectLine();
  target->transform()->set_position(target->transform()->position() + Vector3(3, 0, 0));
  Step();
  expectLine();
  EXPECT_TRUE(line->enabled());

  target->Dead = true;
  // The death is noticed on the next step, and what gets deactivated is the line's own object, not
  // the role.
  Step();
  EXPECT_FALSE(holder->activeSelf());
  // Disabling cleared the line and forgot the roles.
  EXPECT_FALSE(line->enabled());
  // The points are read back one by one, so the check holds for whatever number of points the
  // clearing leaves.
  for (int i = 0; i < line->positionCount(); ++i) EXPECT_EQ(line->GetPosition(i), Vector3::zero());
  EXPECT_FALSE(effect->m_AttackObject);
  EXPECT_FALSE(effect->m_tranStart);
}

TEST_F(LineEffectTest, ABinderKeepsItsTwoPointsOnItsNodes) {
  GameObject* bound = GameObject::Create("bound");
  auto* renderer = bound->AddComponent<engine::LineRenderer>();
  auto* binder = bound->AddComponent<LineRenderBinder>();
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  a->transform()->set_position(Vector3(1, 2, 3));
  b->transform()->set_position(Vector3(4, 5, 6));
  binder->StartPoint = a->transform();
  binder->EndPoint = b->transform();
  // One step is enough: the binder reads its nodes as it runs, so the transforms may be assigned
  // after it was added.
  Step();
  ASSERT_EQ(renderer->positionCount(), 2);
  EXPECT_EQ(renderer->GetPosition(0), Vector3(1, 2, 3));
  EXPECT_EQ(renderer->GetPosition(1), Vector3(4, 5, 6));
}

}  // namespace
