// The scene manager's battle members on the real registries and a real Lua host: hit points,
// life states now or replayed, buff damage reported to the scripts, the main player's
// restrictions, NPC facing and the head-display position.
#include <gtest/gtest.h>

#include "walkmap/MainPlayerFindPathController.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "roles/BaseObjectTab.h"
#include "roles/RolesPending.h"
#include "scene/ScenePorts.h"
#include "scene/SceneTestSupport.h"

using engine::Quaternion;
using engine::Vector3;
using scenetest::SceneTest;

namespace {

// A main-player controller that notes what it is told.
struct FakeMainControl : ISceneControl {
  std::vector<std::string> calls;
  bool HasMainPlayerController() override { return true; }
  void SetMoveState(bool move) override { calls.push_back(move ? "move" : "nomove"); }
  void SetFear(bool fear) override { calls.push_back(fear ? "fear" : "nofear"); }
  void SetServerMove(bool server) override { calls.push_back(server ? "server" : "noserver"); }
  void LevelUp() override { calls.push_back("levelup"); }
};

class SceneBattleTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    host->luaState->DoString(R"(
      damages = {}
      function OnBattleDamage(t, a, d, k) damages[#damages + 1] = t .. ':' .. a .. ':' .. d .. ':' .. k end
    )");
    ScenePending::Calls().clear();
  }
  void TearDown() override {
    ScenePorts::SetControl(nullptr);
    SceneTest::TearDown();
  }
  std::string Damages() { return Lua("table.concat(damages, ' ')"); }
  bool Noted(const std::string& call) {
    const auto& calls = ScenePending::Calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
  // Gives the role a "Bip001" bone at height `height` and a description of body height `body`.
  static void GiveHeadBone(RoleObject& ro, float height, float body) {
    engine::GameObject* bone = engine::GameObject::Create("Bip001");
    bone->transform()->SetParent(ro.transform(), false);
    bone->transform()->set_position(ro.transform()->position() + Vector3(0, height, 0));
    ro.SaveBoneDic(ro.transform());
    auto tab = std::make_shared<BaseObjectTab>();
    tab->BodyRadius = Vector3(1, body, 1.4f);  // a body radius of half its depth: 0.7
    ro.RoleTab = tab;
    ro.HeadNameObj = nullptr;
  }
};

}  // namespace

TEST_F(SceneBattleTest, HitPointsKeepTheLastLivingValue) {
  RoleObject* ro = AddMonster(30, 0, 0, 0);
  ro->Hp = 500;
  sm->OnFighterChangeHp(30, 420);
  EXPECT_EQ(ro->LastHp, 500);
  EXPECT_EQ(ro->Hp, 420);
  ro->Hp = 0;
  sm->OnFighterChangeHp(30, 300);  // revived from 0: the last value is the new one
  EXPECT_EQ(ro->LastHp, 300);
  EXPECT_EQ(ro->Hp, 300);
  host->luaState->DoString(
      "local s = SceneManager.Instance s:OnFighterChangeShieldHp(30, 40) s:OnFighterChangeMaxHp(30, 900) "
      "s:SetShowBeHit(30, false) s:OnFighterChangeHp(999, 1)");
  EXPECT_EQ(ro->ShieldHp, 40);
  EXPECT_EQ(ro->MaxHp, 900);
  EXPECT_FALSE(ro->showBeHit);
}

TEST_F(SceneBattleTest, HeadNamePositionAboveTheHeadBoneOrTheDescriptionHeight) {
  RoleObject* ro = AddMonster(30, 0, 4, 6);
  EXPECT_EQ(sm->GetRoleHeadNamePos(999), Vector3());
  ro->HeadNameObj = nullptr;
  ro->RoleTab = nullptr;
  EXPECT_EQ(sm->GetRoleHeadNamePos(30), Vector3(4, 0, 6));  // no bone, no description: the role's position
  GiveHeadBone(*ro, 1.0f, 2.0f);
  EXPECT_FLOAT_EQ(sm->GetRoleHeadNamePos(30).y, 2.5f);  // 1 + 2 * 0.5 + 0.5 above a living role
  ro->Dead = true;
  ASSERT_FLOAT_EQ(ro->BodyRadius(), 0.7f);
  EXPECT_FLOAT_EQ(sm->GetRoleHeadNamePos(30).y, 1.35f);  // 1 + 0.7 * 0.5, no lift for the dead
  ro->Dead = false;
  ro->SetRoleScale(2.0f);
  EXPECT_FLOAT_EQ(sm->GetRoleHeadNamePos(30).y, 3.5f);
  EXPECT_FLOAT_EQ(sm->GetRoleBonePosition(30, "Bip001").y, 1.0f);
  EXPECT_EQ(sm->GetRoleBonePosition(30, "NoSuchBone"), Vector3());
  // Without the bone, a description puts the display at its head-name height, scaled.
  RoleObject* other = AddMonster(31, 0, 1, 1);
  other->HeadNameObj = nullptr;
  other->RoleTab = std::make_shared<BaseObjectTab>();
  other->RoleTab->HeadNameHeight = 3;
  EXPECT_EQ(sm->GetRoleHeadNamePos(31), Vector3(1, 3, 1));
  EXPECT_EQ(Lua("tostring(SceneManager.Instance:GetRoleHeadNamePos(31).y)"), "3");
}

TEST_F(SceneBattleTest, BuffDamageReachesTheScriptsOnlyWhenItConcernsTheMainPlayer) {
  MainPlayerAt(Vector3(0, 0, 0), 1);  // role id 101
  AddPlayer(2, 202, 5, 5);
  AddPlayer(3, 203, 6, 6);
  RoleObject* pet = AddMonster(40, 0, 1, 1);
  pet->MasterId = 101;
  AddMonster(41, 0, 2, 2);
  sm->OnBuffDamage(41, 40, 25, 1);  // the main player's pet on a monster
  sm->OnBuffDamage(3, 2, 10, 0);    // between two other players
  sm->OnBuffDamage(1, 41, 7, 2);    // on the main player
  sm->OnBuffDamage(40, 3, 5, 0);    // on the pet
  sm->OnBuffDamage(2, 1, 9, 0);     // by the main player
  sm->OnBuffDamage(999, 1, 9, 0);   // an unknown target
  sm->OnBuffDamage(41, 999, 3, 0);  // an unknown attacker on a monster
  EXPECT_EQ(Damages(), "41:40:25:1 1:41:7:2 40:3:5:0 2:1:9:0");
}

TEST_F(SceneBattleTest, BuffDamageBetweenOthersStaysQuietBeforeAMainPlayerIsKnown) {
  // Roles without a master have master id 0, as the main player role id is before it is set.
  AddPlayer(2, 202, 5, 5);
  AddMonster(41, 0, 2, 2);
  sm->OnBuffDamage(41, 2, 10, 0);
  EXPECT_EQ(Damages(), "");
}

TEST_F(SceneBattleTest, LifeAndSpeedChangesOfOtherRolesWaitForTheirControllers) {
  RoleObject* main = MainPlayerAt(Vector3(0, 0, 0));
  RoleObject* other = AddPlayer(2, 202, 5, 5);
  RoleObject* monster = AddMonster(30, 0, 3, 3);
  sm->SetAlive(1, 2);
  EXPECT_TRUE(main->Dead);  // the main player at once
  sm->SetAlive(2, 2);
  sm->SetAlive(30, 2);
  EXPECT_FALSE(other->Dead);
  EXPECT_FALSE(monster->Dead);
  sm->OnFighterChangeMoveSpeed(1, 9);
  EXPECT_FLOAT_EQ(main->RoleSpeed, 9);
  sm->OnFighterChangeMoveSpeed(2, 8);
  EXPECT_FLOAT_EQ(other->RoleSpeed, 5);
  // Queued on the replay controllers, which character control's tests play.
  auto* players = dynamic_cast<PendingRolePart*>(other->PlayerController.get());
  auto* monsters = dynamic_cast<PendingRolePart*>(monster->MonsterController.get());
  ASSERT_TRUE(players && monsters);
  EXPECT_EQ(players->Calls, (std::vector<std::string>{"AddAliveType(2)", "AddSpeedChange"}));
  EXPECT_EQ(monsters->Calls, (std::vector<std::string>{"AddAliveType(2)"}));
}

TEST_F(SceneBattleTest, MainPlayerRestrictionsGoToItsControllerWhenThereIsOne) {
  RoleObject* main = MainPlayerAt(Vector3(0, 0, 0), 1);
  AddPlayer(2, 202, 5, 5);
  using Paths = MainPlayerFindPathController;
  sm->OnMainPlayerFear(true);  // the stand-in has no controller
  EXPECT_EQ(Paths::Instance->state(), Paths::FindPathType::None);
  FakeMainControl control;
  ScenePorts::SetControl(&control);
  sm->OnMainPlayerMoveStateChange(false);
  sm->OnMainPlayerFear(true);
  sm->OnMainPlayerFear(false);
  sm->OnMainPlayerServerMove(true);
  sm->OnPlayerLevelup(2);  // another player's level-up
  sm->OnPlayerLevelup(main->UserId);
  EXPECT_EQ(control.calls, (std::vector<std::string>{"nomove", "fear", "nofear", "server", "levelup"}));
  EXPECT_EQ(Paths::Instance->state(), Paths::FindPathType::Fear) << "the fear run starts once, when it is switched on";
}

TEST_F(SceneBattleTest, NpcTurnsToTheMainPlayerOnceAndBackOnce) {
  MainPlayerAt(Vector3(10, 0, 0));
  RoleObject* npc = AddMonster(50, 0, 0, 0, 0, ConstDefine::NpcType::Npc);
  const Quaternion start = Quaternion::Euler(0, 30, 0);
  npc->transform()->set_rotation(start);
  sm->SetNpcFaceTarget(50);
  EXPECT_TRUE(npc->IsNpcRotation);
  EXPECT_NEAR(npc->TargetRotation().eulerAngles().y, 90, 0.01);
  npc->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
  sm->SetNpcFaceTarget(50);  // already turned: the first rotation stays remembered
  sm->OnCloseNpcPanel(50);
  EXPECT_FALSE(npc->IsNpcRotation);
  EXPECT_LT(Quaternion::Angle(npc->TargetRotation(), start), 0.01f);
  npc->set_TargetRotation(Quaternion::Euler(0, 200, 0));
  sm->OnCloseNpcPanel(50);  // a second close does nothing
  EXPECT_NEAR(npc->TargetRotation().eulerAngles().y, 200, 0.01);
  sm->SetNpcFaceDir(50, 45);
  EXPECT_NEAR(npc->TargetRotation().eulerAngles().y, 45, 0.01);
  sm->SetNpcFaceDir(1, 45);  // the main player is no NPC
  EXPECT_NEAR(sm->MainPlayer->TargetRotation().eulerAngles().y, 0, 0.01);
  sm->SetRoleFaceToTarget(50);  // the main player turns toward the NPC, level
  EXPECT_NEAR(sm->MainPlayer->TargetRotation().eulerAngles().y, 270, 0.01);
}

TEST_F(SceneBattleTest, ComboCounterFollowsBattleOnlyForAComboClass) {
  RoleObject* main = MainPlayerAt(Vector3(0, 0, 0));
  if (!main->HeadNameObj) {
    engine::GameObject* holder = engine::GameObject::Create("HeadName");
    holder->transform()->SetParent(main->transform(), false);
    main->HeadNameObj = holder->AddComponent<PendingRolePart>();
  }
  sm->ShowMainPlayerCombo = true;
  sm->OnEnterBattle(1, true);  // combo type 0: the counter is never touched
  EXPECT_FALSE(Noted("HeadName.SetShowCombo true"));
  EXPECT_TRUE(main->InBattle);
  sm->MainPlayerComboType = 2;
  sm->OnEnterBattle(1, true);
  EXPECT_TRUE(Noted("HeadName.SetShowCombo true"));
  sm->OnEnterBattle(1, false);  // leaving battle hides it though the combo is shown
  EXPECT_TRUE(Noted("HeadName.SetShowCombo false"));
  EXPECT_FALSE(main->InBattle);
}

TEST_F(SceneBattleTest, BuffsAndScaleReachTheRole) {
  RoleObject* ro = AddMonster(30, 0, 0, 0);
  ASSERT_TRUE(ro->ActionPlayer);
  sm->ClearBuffs(30);
  EXPECT_EQ(RecordingActionPlayer::Of(ro->ActionPlayer).StopCastBuff, 1);
  ro->IsLoading = BaseObject::LoadingType::Finish;  // scales blend on loaded models
  sm->SetRoleScale(30, 2, 0);
  Seconds(0.25f);
  EXPECT_FLOAT_EQ(ro->RoleScale(), 2);
}
