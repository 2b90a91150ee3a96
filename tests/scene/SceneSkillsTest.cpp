// The scene manager's skill events on the real registries and a real Lua host: timings by cast
// type, ground warnings by fire type, hits shown at once or queued, damages at once or waiting,
// links along role chains and state changes of monsters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/MonsterAnimationStateConfig.h"
#include "core/LogManager.h"
#include "roles/BuffConfig.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "roles/SkillTab.h"
#include "scene/SceneTestSupport.h"

using scenetest::SceneTest;
using engine::Vector2;
using engine::Vector3;

namespace {

// Gives each test three plain action rows, a way to register skill rows, and text forms of what
// was played, warned and damaged, so that whole sequences can be compared as strings.
class SceneSkillsTest : public SceneTest {
 protected:
  // The base set-up runs first because it provides the Lua host used next. The script's handler
  // writes each damage as target, attacker and amount, so 30:20:-10 is role 20 taking 10 from role
  // 30.
  void SetUp() override {
    SceneTest::SetUp();
    host->luaState->DoString(R"(
      damages = {}
      function OnBattleDamage(t, a, d, k) damages[#damages + 1] = t .. ':' .. a .. ':' .. d end
    )");
    for (int32_t id : {1, 2, 3}) {
      // Each id gets its own row, so the flags set below on actions 2 and 3 leave action 1 without
      // a damage event.
      auto tab = std::make_shared<RoleActionRow>();
      tab->ID = id;
      RolesPorts::SkillActions().actionTabs[id] = tab;
    }
    // Action 2 shows its damage; action 3 shows it late, at the projectile's hit.
    RolesPorts::SkillActions().actionTabs[2]->ShowDamage = true;
    RolesPorts::SkillActions().actionTabs[3]->ShowDamage = true;
    RolesPorts::SkillActions().actionTabs[3]->ShowDelayDamage = true;
  }
  // Registering an id again replaces its row, which lets a test redefine skill 5 for each case.
  std::shared_ptr<SkillTab> Skill(int32_t id, int32_t range, int32_t fire, float warning, std::vector<float> params) {
    auto row = std::make_shared<SkillTab>();
    row->Id = id;
    row->RangeType = range;
    row->FireType = fire;
    row->WarningTime = warning;
    row->WarningMat = "warn.mat";
    // With no parameters RangeParam stays as the new row has it and is not overwritten with an
    // empty list.
    if (!params.empty()) row->RangeParam = params;
    RolesPorts::SkillRows().rows[id] = row;
    return row;
  }
  std::vector<std::string>& Warnings() { return shownWarnings.warnings; }
  // Writes each play as action, time and target: 1@8>30 is action 1 at timing 8 on role 30. A play
  // without a target ends after the timing.
  static std::vector<std::string> Plays(RoleObject* ro) {
    std::vector<std::string> out;
    for (const RecordingActionPlayer::PlayedAction& a : RecordingActionPlayer::Of(ro->ActionPlayer).Played)
      out.push_back(std::to_string(a.tab->ID) + "@" + std::to_string(a.time) +
                    (a.target ? ">" + std::to_string(a.target->UserId) : std::string()));
    return out;
  }
  std::string Damages() { return Lua("table.concat(damages, ' ')"); }
};

}  // namespace

TEST_F(SceneSkillsTest, UsesPlayTheirCastTypesTimingsAndWarnOnlyForTheMatchingFireType) {
  MainPlayerAt(Vector3(50, 0, 50));
  RoleObject* caster = AddPlayer(20, 120, 0, 0);
  AddMonster(30, 7, 0, 10);
  AdvanceServer(5);
  // Each use is stamped a second behind the server clock, and its plays and warnings are read
  // straight after the call, with no step between.
  const double past = net->SeverTime() - 1;
  struct Case {
    int32_t casttype, fire;
    float warning;
    bool warns;
  };
  // Cast type 0 warns with fire type 3 and cast type 1 with fire type 1; cast type 2 warns with
  // neither. The last two cases pin the limit: a warning time of 0.01 shows nothing, 0.011 does.
  const std::vector<Case> cases = {
      {2, 1, 1, false}, {2, 3, 1, false}, {0, 3, 1, true}, {0, 1, 1, false},
      {1, 1, 1, true},  {1, 3, 1, false}, {1, 1, 0.01f, false}, {1, 1, 0.011f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("cast type " + std::to_string(c.casttype) + ", fire type " + std::to_string(c.fire));
    Skill(5, 1, c.fire, c.warning, {1, 4});
    Warnings().clear();
    sm->OnUseSkill(20, std::vector<uint32_t>{30}, {0}, {10}, 5, 1, c.casttype, true, past);
    EXPECT_EQ(Warnings().size(), c.warns ? 1u : 0u);
  }
  // The timings: cast 1 / 8, use 2 / 9, delay 11 / 12, the attacker first, then each target.
  std::vector<std::string> plays = Plays(caster);
  // Only the warnings are cleared between cases, so eight cases with two plays each leave 16, and
  // case n starts at index 2n. Indexes 0, 4 and 8 are thus the first uses of cast types 2, 0 and
  // 1.
  ASSERT_EQ(plays.size(), 16u);
  EXPECT_EQ(plays[0], "1@11>20");
  EXPECT_EQ(plays[1], "1@12>30");
  EXPECT_EQ(plays[4], "1@1>20");
  EXPECT_EQ(plays[5], "1@8>30");
  EXPECT_EQ(plays[8], "1@2>20");
  EXPECT_EQ(plays[9], "1@9>30");

  // An unregistered target still plays its index, with no target and its point.
  RecordingActionPlayer::Of(caster->ActionPlayer).Played.clear();
  sm->OnUseSkill(20, std::vector<uint32_t>{999}, {3}, {4}, 5, 1, 1, true, past);
  ASSERT_EQ(RecordingActionPlayer::Of(caster->ActionPlayer).Played.size(), 2u);
  // Index 0 is the attacker's own play, index 1 the target's. The two coordinate lists give the
  // point's x and z.
  EXPECT_EQ(RecordingActionPlayer::Of(caster->ActionPlayer).Played[1].target.get(), nullptr);
  EXPECT_FLOAT_EQ(RecordingActionPlayer::Of(caster->ActionPlayer).Played[1].position.x, 3);
  EXPECT_FLOAT_EQ(RecordingActionPlayer::Of(caster->ActionPlayer).Played[1].position.z, 4);
  // No target list: the attacker alone, no warning.
  Warnings().clear();
  sm->OnUseSkill(20, std::nullopt, {}, {}, 5, 1, 1, true, past);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(SceneSkillsTest, WarningShapesFollowTheRangeAndShortServerDataIsSkippedAndLoggedOnce) {
  MainPlayerAt(Vector3(50, 0, 50));
  AddPlayer(20, 120, 0, 0);
  const double past = net->SeverTime();
  // The parameters are length 10, width 4 and a gap of 2 before the caster. Aimed from (0, 0)
  // towards (0, 20), the centre lies at 2 + 10 / 2 = 7, hence rect 0,7 with direction 0,1.
  Skill(5, 3, 1, 2, {10, 4, 2});
  sm->OnUseSkill(20, std::vector<uint32_t>{30}, {0}, {20}, 5, 1, 1, true, past);
  // A sector starts at the caster and only takes its direction from the target's point: (20, 0)
  // becomes 1,0. The angle is 45 and the radius 8.
  Skill(6, 2, 1, 2, {45, 8});
  sm->OnUseSkill(20, std::vector<uint32_t>{30}, {20}, {0}, 6, 1, 1, true, past);
  // A ring is centred on the target's point, not on the caster, with inner radius 1 and outer
  // radius 4.
  Skill(7, 1, 1, 2, {1, 4});
  sm->OnUseSkill(20, std::vector<uint32_t>{30}, {3}, {3}, 7, 1, 1, true, past);
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"rect 0,7 0,1 4 10 warn.mat 2", "sector 0,0 1,0 8 0 45 warn.mat 2",
                                                   "ring 3,3 4 1 warn.mat 2"}));
  // A rectangle with two sizes, a target without a point: no shape, one report per skill.
  Warnings().clear();
  // Starts the error count from nothing, so the totals below belong to the calls that follow.
  LogManager::ResetForTests();
  Skill(8, 3, 1, 2, {10, 4});
  sm->OnUseSkill(20, std::vector<uint32_t>{30}, {0}, {20}, 8, 1, 1, true, past);
  sm->OnUseSkill(20, std::vector<uint32_t>{30}, {0}, {20}, 8, 1, 1, true, past);
  // Two targets share one point: the first still gets its rectangle, the second is skipped and
  // reported. With the single report for both uses of skill 8 that makes two errors.
  sm->OnUseSkill(20, std::vector<uint32_t>{30, 31}, {0}, {20}, 5, 1, 1, true, past);
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"rect 0,7 0,1 4 10 warn.mat 2"}));
  EXPECT_EQ(LogManager::ErrorData().size(), 2u);
  // The hit has the same shortage, two targets and one point; repeated, it adds one error, not
  // two.
  sm->OnSkillHit(20, 9, 1, {0}, std::vector<uint32_t>{30, 31}, {0}, {1}, {-5}, past, false);
  sm->OnSkillHit(20, 9, 1, {0}, std::vector<uint32_t>{30, 31}, {0}, {1}, {-5}, past, false);
  EXPECT_EQ(LogManager::ErrorData().size(), 3u);
}

TEST_F(SceneSkillsTest, TheMainPlayersHitsPlayAtOnceOthersWaitAndHarmfulShownHitsMarkTheFight) {
  RoleObject* main = MainPlayerAt(Vector3(0, 0, 0), 1);
  RoleObject* other = AddPlayer(20, 120, 5, 0);
  RoleObject* monster = AddMonster(30, 7, 0, 5);
  const double now = net->SeverTime();
  // A negative amount is harm. The last argument says whether the hit is shown; the main player's
  // own hit marks the monster even with it false.
  sm->OnSkillHit(1, 9, 1, {0}, std::vector<uint32_t>{30}, {0}, {1}, {-120}, now, false);
  EXPECT_EQ(Plays(main), (std::vector<std::string>{"1@4>30"}));
  EXPECT_TRUE(monster->InBattleWithMainPlayer);
  EXPECT_FALSE(main->InBattleWithMainPlayer);  // never the main player itself
  sm->OnSkillHit(20, 9, 1, {0}, std::vector<uint32_t>{30}, {0}, {1}, {50}, now, true);  // a heal, shown
  EXPECT_FALSE(other->InBattleWithMainPlayer);
  EXPECT_TRUE(Plays(other).empty());
  ASSERT_EQ(sm->skillHitActionList.size(), 1u);
  // A queued hit needs both: the server clock moved on past its wait, and a step that plays the
  // queue.
  AdvanceServer(0.35);
  Step();
  EXPECT_EQ(Plays(other), (std::vector<std::string>{"1@4>30"}));
  // Another player's harmful hit that is not shown marks nobody.
  monster->InBattleWithMainPlayer = false;
  // The mark left by the main player's hit was cleared by hand first, so a mark found now could
  // only come from this hit.
  sm->OnSkillHit(20, 9, 1, {0}, std::vector<uint32_t>{30}, {0}, {1}, {-120}, now, false);
  EXPECT_FALSE(monster->InBattleWithMainPlayer);
  EXPECT_FALSE(other->InBattleWithMainPlayer);
}

TEST_F(SceneSkillsTest, DamagesWaitForTheirHitOnlyWhenTheRowShowsThem) {
  AddPlayer(20, 120, 5, 0);
  RoleObject* monster = AddMonster(30, 7, 0, 5);
  sm->OnDamage(20, 30, 0, 1, -10, 0, 1, true);  // no damage event: at once
  // Action 3 is used twice and only the sixth argument differs: with 2 the damage shows at once,
  // with 0 it waits.
  sm->OnDamage(20, 30, 0, 3, -20, 2, 1, true);  // late damage from another source: at once
  sm->OnDamage(20, 30, 0, 3, -30, 0, 1, true);  // waits for the hit
  sm->OnDamage(20, 30, 0, 2, -40, 0, 1, true);  // waits for the hit
  sm->OnDamage(20, 999, 0, 1, -50, 0, 1, true);  // no such role
  EXPECT_EQ(Damages(), "30:20:-10 30:20:-20");
  // The waiting damages are -30 and -40; the one for the unknown role 999 is neither queued here
  // nor passed to the script.
  EXPECT_EQ(monster->DamageList.size(), 2u);
  // Releases only what matches both the action and the attacker: action 2 from role 20 shows -40,
  // while the -30 of action 3 keeps waiting.
  monster->ShowDamage(2, 20);
  EXPECT_EQ(Damages(), "30:20:-10 30:20:-20 30:20:-40");
}

TEST_F(SceneSkillsTest, LinksFollowTheRoleChainAndStateChangesReachMonstersOnly) {
  Row(7);
  RoleObject* a = AddMonster(30, 7, 0, 5);
  RoleObject* b = AddMonster(31, 7, 0, 6);
  RoleObject* c = AddMonster(32, 7, 0, 7);
  RolesPorts::SkillActions().actionTabs[4] = std::make_shared<RoleActionRow>();
  RolesPorts::SkillActions().actionTabs[4]->ID = 4;
  auto buffs = std::make_shared<BuffConfig>();
  // Buff 500 leaves ActionId empty and names action 4 as SpecActionId. The fixture registers only
  // actions 1 to 3, so action 4 is added above.
  buffs->LoadConfig("ID\tActionId\tSpecActionId\tWarning\tWarningRadius\tWarningMat\r\n500\t\t4\t0\t0\t\r\n");
  BuffConfig::Instance.value() = buffs;
  // Links run between neighbours in the list. 30 to 31 plays; 31 to 999 and 999 to 32 are dropped,
  // and the gap is not bridged from 31 to 32.
  sm->OnBuffLink({30, 31, 999, 32}, 500, 0, true);
  EXPECT_EQ(Plays(a), (std::vector<std::string>{"4@10>31"}));
  EXPECT_TRUE(Plays(b).empty());  // its partner is not registered
  // A chain of one role has no neighbour to link to.
  sm->OnBuffLink({32}, 500, 0, true);
  EXPECT_TRUE(Plays(c).empty());
  // The repeated 31 is dropped, leaving the chain 30, 31, 32, so role 31 links once to 32 and
  // never to itself.
  sm->OnSkillLink(30, {31, 31, 32}, 1, net->SeverTime() - 1);  // each role once
  EXPECT_EQ(Plays(b), (std::vector<std::string>{"1@22>32"}));

  auto states = std::make_shared<MonsterAnimationStateConfig>();
  states->LoadConfig("ID\tLoopAnim\tAction\r\n5\tloop\t0\r\n");
  MonsterAnimationStateConfig::Instance.value() = states;
  RoleObject* player = AddPlayer(20, 120, 5, 0);
  sm->OnStateAnimChange(30, 5, false);
  // The player is registered and gets the same call as the monster, so only its kind keeps the
  // state from it.
  sm->OnStateAnimChange(20, 5, false);
  EXPECT_EQ(a->MonsterAnimStateId, 5);
  EXPECT_EQ(a->MonsterAnimStateAnimName, "loop");
  EXPECT_NE(player->MonsterAnimStateId, 5);
}
