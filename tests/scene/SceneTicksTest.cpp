#include <gtest/gtest.h>

#include <limits>

#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "scene/SceneTestSupport.h"

using scenetest::SceneTest;
using engine::Vector2;
using engine::Vector3;

namespace {

// A role of its own on an object of its own: enough for the hit queue.
RoleObject* LooseRole(const char* name) { return engine::GameObject::Create(name)->AddComponent<RoleObject>(); }

}  // namespace

// The actions the role's skill-action player was asked to play, in order.
std::vector<int32_t> PlayedActions(RoleObject* ro) {
  std::vector<int32_t> ids;
  for (const RecordingActionPlayer::PlayedAction& a : RecordingActionPlayer::Of(ro->ActionPlayer).Played) ids.push_back(a.tab->ID);
  return ids;
}

TEST_F(SceneTest, QueuedHitsPlayOnceTheServerClockPassesTheirStampAndTheReplayDelay) {
  for (int32_t id : {1, 2, 3}) {
    auto row = std::make_shared<RoleActionRow>();
    row->ID = id;
    RolesPorts::SkillActions().actionTabs[id] = row;
  }
  RoleObject* attacker = LooseRole("attacker");
  RoleObject* target = LooseRole("target");
  const float t = static_cast<float>(net->SeverTime());
  sm->skillHitActionList.push_back({attacker, target, 1, true, true, t});
  sm->skillHitActionList.push_back({attacker, target, 2, true, true, t});
  sm->skillHitActionList.push_back({attacker, target, 3, true, true, t + 5});
  AdvanceServer(0.25);
  Step();
  EXPECT_TRUE(PlayedActions(attacker).empty());  // t + 0.25 is not past t + 0.3
  AdvanceServer(0.1);
  Step();
  // Both due hits in reverse order of queuing; the later one waits.
  EXPECT_EQ(PlayedActions(attacker), (std::vector<int32_t>{2, 1}));
  ASSERT_EQ(sm->skillHitActionList.size(), 1u);
  EXPECT_EQ(sm->skillHitActionList[0].Action, 3);
  // A due hit whose target has gone is dropped without playing.
  engine::Object::DestroyImmediate(target->gameObject());
  AdvanceServer(10);
  Step();
  EXPECT_EQ(PlayedActions(attacker).size(), 2u);
  EXPECT_TRUE(sm->skillHitActionList.empty());
}

TEST_F(SceneTest, TheSecondTickComesALittleAfterOneSecondWithTheElapsedTime) {
  for (int i = 0; i < 29; ++i) player->Step(1.0 / 30);
  EXPECT_EQ(SceneCalls().find("tick:"), std::string::npos) << SceneCalls();
  for (int i = 0; i < 3; ++i) player->Step(1.0 / 30);
  const std::string calls = SceneCalls();
  ASSERT_NE(calls.find("tick:1.0"), std::string::npos) << calls;
  const float elapsed = std::stof(calls.substr(calls.find("tick:") + 5));
  EXPECT_GT(elapsed, 1.0f);
  EXPECT_LT(elapsed, 1.1f);
  EXPECT_EQ(calls.find("mins:"), std::string::npos);
}

TEST_F(SceneTest, TimedObjectsEndWhenTheirLifeIsUsedUp) {
  engine::Ref<engine::GameObject> now(engine::GameObject::Create("now"));
  engine::Ref<engine::GameObject> later(engine::GameObject::Create("later"));
  sm->AddDynaGameObject(0, now.get());
  sm->AddDynaGameObject(0.5f, later.get());
  EXPECT_TRUE(sm->DynaGameObjectList.size() == 1);
  for (int i = 0; i < 3; ++i) player->Step(0.125);
  EXPECT_FALSE(now.get());
  EXPECT_TRUE(later.get());  // 0.375 s used
  player->Step(0.125);
  EXPECT_FALSE(later.get());  // the summed frame times reach 0.5
  EXPECT_TRUE(sm->DynaGameObjectList.empty());
}

TEST_F(SceneTest, TimedObjectsWithoutAResourceGoAtOnceNotAtTheEndOfTheFrame) {
  // No life left, and a timed entry without a resource to release whose life ends: both objects
  // are gone as the call returns, as the scene clearing's are.
  engine::Ref<engine::GameObject> now(engine::GameObject::Create("now"));
  sm->AddDynaGameObject(0, now.get());
  EXPECT_FALSE(now.get());
  engine::Ref<engine::GameObject> timed(engine::GameObject::Create("timed"));
  sm->AddDynaGameObject(0.25f, timed.get());
  sm->UpdateDynaObjList(0.125f);
  EXPECT_TRUE(timed.get());
  sm->UpdateDynaObjList(0.125f);
  EXPECT_FALSE(timed.get());
  EXPECT_TRUE(sm->DynaGameObjectList.empty());
}

TEST_F(SceneTest, DelayedObjectsShowAtTheirGameTime) {
  engine::Ref<engine::GameObject> obj(engine::GameObject::Create("late"));
  obj->SetActive(false);
  sm->AddDelayShowGameObject(engine::Time::time() + 0.3f, obj.get());
  player->Step(0.125);
  EXPECT_FALSE(obj->activeSelf());
  for (int i = 0; i < 3; ++i) player->Step(0.125);
  EXPECT_TRUE(obj->activeSelf());
  EXPECT_TRUE(sm->DelayShowObjectList.empty());
}

TEST_F(SceneTest, SegmentQueriesPreferTheFirstListedOfEqualDistances) {
  Row(10);
  AddMonster(21, 10, 5, 2);   // 2 from the segment along x
  AddMonster(22, 10, 8, -2);  // 2 as well, on the other side
  AddMonster(23, 10, 9, 5);
  const Vector2 a(0, 0), b(10, 0);
  EXPECT_NEAR(sm->GetRoleToSegDis(21, a, b), 2, 1e-4f);
  EXPECT_EQ(sm->GetRoleToSegDis(99, a, b), std::numeric_limits<float>::max());
  EXPECT_EQ(sm->GetNearestRoleToSeg(std::vector<uint32_t>{99, 22, 21, 23}, a, b), sm->GetRoleObject(22));
  EXPECT_EQ(sm->GetNearestRoleToSeg(std::vector<uint32_t>{21, 22}, a, b), sm->GetRoleObject(21));
  EXPECT_EQ(sm->GetNearestRoleToSeg(std::vector<uint32_t>{98, 99}, a, b), nullptr);
  EXPECT_EQ(sm->GetNearestRoleToSeg(std::nullopt, a, b), nullptr);
}

TEST_F(SceneTest, TheNearTargetPrefersTheSelectionAndNeverAHiddenMonster) {
  Row(10);
  MainPlayerAt(Vector3(0, 0, 0));
  RoleObject* hidden = AddMonster(31, 10, 1, 0);
  AddMonster(32, 10, 3, 0);
  AddMonster(33, 10, 2, 0);
  AddMonster(34, 10, 5, 0);  // 5 units away: not near
  hidden->IsHide = true;
  EXPECT_EQ(sm->FindNearTarget(), 32u);  // the first near one in insertion order
  sm->MainPlayerSelectId = 33;
  EXPECT_EQ(sm->FindNearTarget(), 33u);
  sm->MainPlayerSelectId = 31;
  EXPECT_EQ(sm->FindNearTarget(), 32u);  // a hidden selection is not near
  sm->MainPlayerSelectId = 34;
  EXPECT_EQ(sm->FindNearTarget(), 32u);
}

TEST_F(SceneTest, TheNearTargetReportNamesEachChangeOnce) {
  Row(10);
  MainPlayerAt(Vector3(0, 0, 0));
  AddMonster(41, 10, 1, 0);
  Step();
  Step();
  EXPECT_EQ(SceneCalls(), "near:41:10");
  sm->OnRemoveMonster(41);
  for (int i = 0; i < 20; ++i) Step();
  EXPECT_EQ(SceneCalls(), "near:41:10 near:0:0");
}

TEST_F(SceneTest, ATeleportCountsTheMainPlayerInsideBelowRadiusPlusBodyPlusOne) {
  Row(7);
  RoleObject* main = MainPlayerAt(Vector3(100, 0, 100));
  RoleObject* tp = AddMonster(51, 7, 0, 0, 0, ConstDefine::NpcType::Teleport);
  ASSERT_TRUE(tp);
  ASSERT_EQ(sm->dupTeleport.size(), 1u);
  const DupTeleport& entry = *sm->dupTeleport[0];
  const float reach = entry.mRadius + main->BodyRadius();
  const Vector3 centre = entry.nTeleportPos;
  struct Case {
    float extra;
    bool inside;
  };
  for (const Case c : {Case{0.9f, true}, Case{1.1f, false}, Case{0.9f, true}}) {
    main->transform()->set_position(centre + Vector3(reach + c.extra, 0, 0));
    Seconds(1.05f);
    EXPECT_EQ(sm->dupTeleport[0]->mInside, c.inside) << c.extra;
  }
  // Only the changes reach the scripts.
  EXPECT_EQ(TeleportCalls(), "tp:true:7:51 tp:false:7:51 tp:true:7:51");
}
