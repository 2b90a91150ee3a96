#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoleTestWorld.h"
#include "animation/AnimationEx.h"
#include "animation/AnimationScriptSpider.h"
#include "animation/MonsterAnimationStateConfig.h"
#include "engine/core/Transform.h"

using engine::Vector3;
using namespace roletest;

namespace {

// The role world with the monster state rows 5 (begin, loop and end clips, action 50, script 1)
// and 7 (loop clip only, action 70), and the description "statue.txt" whose clips are
// "normalstand", "begin", "loop", "end" and "wave".
class RoleObjectStatesTest : public RoleWorld {
 protected:
  void SetUp() override {
    RoleWorld::SetUp();
    scene.exists = false;
    config.roles["statue.txt"] = Description(Columns({"statue", "hero_bone.prefab", "root",
                                                      "normalstand|begin|loop|end|wave",
                                                      "ns.clip|ns.clip|ns.clip|ns.clip|ns.clip", "body.txt"}));
    auto table = std::make_shared<MonsterAnimationStateConfig>();
    table->LoadConfig(
        "ID\tBeginAnim\tLoopAnim\tEndAnim\tClampAnim\tAction\tScript\r\n"
        "5\tbegin\tloop\tend\t1\t50\t1\r\n"
        "7\t\tloop\t\t0\t70\t0\r\n");
    MonsterAnimationStateConfig::Instance.value() = table;
  }
  RoleObject* Statue() {
    RoleObject* ro = RoleObject::CreateMonster("statue.txt", std::nullopt, 0, nullptr, ConstDefine::NpcType::Monster, 1, 1);
    ro->LoadSurface("statue.txt");
    Step();
    EXPECT_EQ(ro->IsLoading, BaseObject::LoadingType::Finish);
    return ro;
  }
  static AnimationScriptSpider* Spider(RoleObject* ro) {
    return dynamic_cast<AnimationScriptSpider*>(ro->AnimationScript.get());
  }
};

}  // namespace

TEST_F(RoleObjectStatesTest, RepeatingTheRunningStateEndsItAndBeginsItAgainWithItsBeginClip) {
  RoleObject* ro = Statue();
  ro->OnStateAnim(5, false);
  EXPECT_EQ(ro->MonsterAnimStateId, 5);
  EXPECT_EQ(ro->MonsterAnimStateAnimName, "loop");
  EXPECT_TRUE(ro->MonsterAnimClamp);
  EXPECT_EQ(RecordingActionPlayer::Of(ro->ActionPlayer).Actions, (std::vector<std::string>{"50@13"}));
  AnimationScriptSpider* spider = Spider(ro);
  ASSERT_NE(spider, nullptr);
  EXPECT_EQ(spider->state, AnimationScriptSpider::State::Begin);  // started as the state begins: the spit
  Step();
  EXPECT_TRUE(ro->IsPlaying("begin"));

  ro->OnStateAnim(5, false);
  EXPECT_EQ(ro->MonsterAnimStateId, 5);
  // The end: its action at StateEnd after the begin one stops, the script told to end; then the
  // begin again, begin clip included.
  EXPECT_EQ(RecordingActionPlayer::Of(ro->ActionPlayer).Stopped, (std::vector<std::string>{"50@13", "50@13", "50@13"}));
  EXPECT_EQ(RecordingActionPlayer::Of(ro->ActionPlayer).Actions, (std::vector<std::string>{"50@13", "50@14", "50@13"}));
  // The same spider, ended and started again: it spits anew and is no longer on its way out.
  EXPECT_EQ(Spider(ro), spider);
  EXPECT_EQ(spider->state, AnimationScriptSpider::State::Begin);
  EXPECT_FALSE(spider->IsEnd);
  Step();
  EXPECT_TRUE(ro->IsPlaying("begin"));
}

TEST_F(RoleObjectStatesTest, StateZeroOnlyEndsAndAnAppearingRoleSkipsTheBeginClip) {
  RoleObject* ro = Statue();
  ro->OnStateAnim(0, false);  // no running state: nothing
  EXPECT_TRUE(RecordingActionPlayer::Of(ro->ActionPlayer).Actions.empty());
  EXPECT_EQ(ro->AnimationScript.get(), nullptr);

  ro->OnStateAnim(5, true);  // appearing: the action, the loop clip and the script, no begin clip
  EXPECT_EQ(RecordingActionPlayer::Of(ro->ActionPlayer).Actions, (std::vector<std::string>{"50@13"}));
  EXPECT_EQ(ro->MonsterAnimStateAnimName, "paqiang_stand");  // the loop clip, then the spider's own hang
  ASSERT_NE(Spider(ro), nullptr);
  EXPECT_EQ(Spider(ro)->state, AnimationScriptSpider::State::Stand);  // made in the state: hanging
  Step();
  EXPECT_FALSE(ro->IsPlaying("begin"));

  ro->OnStateAnim(0, false);
  EXPECT_EQ(ro->MonsterAnimStateId, 0);
  EXPECT_EQ(ro->MonsterAnimStateAnimName, "");
  EXPECT_FALSE(ro->MonsterAnimClamp);
  EXPECT_EQ(RecordingActionPlayer::Of(ro->ActionPlayer).Actions, (std::vector<std::string>{"50@13", "50@14"}));
  EXPECT_TRUE(Spider(ro)->IsEnd);  // told to end: sliding down
  Step();
  EXPECT_TRUE(ro->IsPlaying("end"));

  // An unknown state begins nothing but is the current one.
  ro->OnStateAnim(99, false);
  EXPECT_EQ(ro->MonsterAnimStateId, 99);
  EXPECT_EQ(RecordingActionPlayer::Of(ro->ActionPlayer).Actions.size(), 2u);
}

TEST_F(RoleObjectStatesTest, TheScriptIsKeptOnTheObjectUntilRemovedAndTheRoleThenStands) {
  RoleObject* ro = Statue();
  ro->OnStateAnim(5, false);
  engine::Component* script = ro->AnimationScript.get();
  ASSERT_NE(script, nullptr);
  ro->OnStateAnim(7, false);  // state 7 has no script: the old one ends and stays on the object
  ro->AddAnimationScript(1, true);
  EXPECT_EQ(ro->AnimationScript.get(), script);  // the object's spider is reused
  ro->DestroyAnimationScript();
  EXPECT_TRUE(Spider(ro)->isDestroy);
  ro->RemoveAnimationScript();
  EXPECT_EQ(ro->AnimationScript.get(), nullptr);
  EXPECT_EQ(ro->gameObject()->GetComponent<AnimationScriptSpider>(), nullptr);
  ro->AddAnimationScript(2, false);  // no such script
  EXPECT_EQ(ro->AnimationScript.get(), nullptr);
}

TEST_F(RoleObjectStatesTest, BattleSwitchesTheBoneMaskOnlyForOtherPlayersAndEveryRoleLeavesTheMainPlayersFight) {
  RoleObject* monster = Statue();
  RoleObject* other = RoleObject::CreatePlayer("hero.txt", 0, nullptr, false);
  LoadNow(other);
  RoleObject* main = RoleObject::CreatePlayer("hero.txt", 0, nullptr, true);
  LoadNow(main);
  for (RoleObject* ro : {monster, other, main}) {
    ASSERT_NE(ro->AnimationPlayer(), nullptr);
    ro->ChangeBattle(true);
    EXPECT_TRUE(ro->InBattle);
  }
  EXPECT_FALSE(monster->AnimationPlayer()->IsBoneMaskActive);
  EXPECT_TRUE(other->AnimationPlayer()->IsBoneMaskActive);
  EXPECT_FALSE(main->AnimationPlayer()->IsBoneMaskActive);
  for (RoleObject* ro : {monster, other, main}) {
    ro->InBattleWithMainPlayer = true;
    ro->ChangeBattle(false);
    EXPECT_FALSE(ro->InBattle);
    EXPECT_FALSE(ro->InBattleWithMainPlayer);
  }
  EXPECT_FALSE(other->AnimationPlayer()->IsBoneMaskActive);

  other->ChangeWalkAnim(false);
  EXPECT_TRUE(other->IsWalkAnim);
  other->ChangeWalkAnim(true);
  EXPECT_FALSE(other->IsWalkAnim);
}

TEST_F(RoleObjectStatesTest, ExtraModelsHangOnTheirBoneAndOnlyTheirOwnDescriptionRemovesThem) {
  RoleObject* ro = Statue();
  auto wing = Description(Columns({"wing", "hero_bone.prefab", "root", "normalstand", "ns.clip", "body.txt"}));
  auto sameWing = Description(Columns({"wing", "hero_bone.prefab", "root", "normalstand", "ns.clip", "body.txt"}));
  ro->ShowRole = true;
  ro->AddExRole(wing, "chest");
  ASSERT_EQ(ro->ExRoleList.size(), 1u);
  BaseObject* model = ro->ExRoleList[0].get();
  EXPECT_EQ(model->gameObject()->name(), "exrole_wing");
  EXPECT_EQ(model->transform()->parent(), ro->FindBone("chest"));
  EXPECT_EQ(model->transform()->localPosition(), Vector3(0, 0, 0));
  EXPECT_TRUE(model->gameObject()->activeSelf());
  EXPECT_TRUE(model->IsLoadNow);
  EXPECT_FALSE(model->IsCountLimitResObj);

  ro->ShowRole = false;
  ro->AddExRole(wing, "nosuchbone");  // a hidden role's model starts inactive, on the bone root
  ASSERT_EQ(ro->ExRoleList.size(), 2u);
  EXPECT_FALSE(ro->ExRoleList[1]->gameObject()->activeSelf());
  EXPECT_EQ(ro->ExRoleList[1]->transform()->parent(), ro->FindBone("nosuchbone"));

  ro->RemoveExRole(sameWing);  // equal, but not the one used
  EXPECT_EQ(ro->ExRoleList.size(), 2u);
  ro->RemoveExRole(wing);  // the first of the two goes
  ASSERT_EQ(ro->ExRoleList.size(), 1u);
  EXPECT_FALSE(ro->ExRoleList[0]->gameObject()->activeSelf());
}

TEST_F(RoleObjectStatesTest, AClipAskedByNameIsLoadedThenPlayedOnce) {
  RoleObject* ro = Statue();
  ro->PlayAnim("wave");
  Step();
  EXPECT_TRUE(ro->IsPlaying("wave"));
  ro->PlayAnim("nosuchclip");  // not in the description: nothing
  Step();
  EXPECT_TRUE(ro->IsPlaying("wave"));
}
