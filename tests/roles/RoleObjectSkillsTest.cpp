#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/text/NumberFormat.h"
#include "RoleTestWorld.h"
#include "core/CorePorts.h"
#include "core/HostTestSupport.h"
#include "core/LuaClient.h"
#include "core/LuaManager.h"
#include "engine/core/ArgTraits.h"
#include "engine/core/Transform.h"
#include "engine/sys/DateTime.h"
#include "net/NetWorkManager.h"
#include "roles/BuffConfig.h"
#include "roles/RolesPorts.h"
#include "roles/SkillTab.h"

using engine::Vector2;
using engine::Vector3;
using namespace roletest;

namespace {

constexpr int32_t kSkillCastTarget = 8, kSkillHit = 4, kBuffBegin = 6, kBuffBeginEx = 26, kBuffLink = 10,
                  kSkillChain = 27, kSkillLink = 22;

// The role world on a server clock the test moves, with a Lua host whose "OnBattleDamage" the
// tests read, skill rows the tests set, action rows 1 (plain), 2 (shows damage at its hit),
// 3 (a chain with fire-ball speed 30) and 9 (the buff action), and the buffs 500 (warning ring
// and link actions 7 and 8) and 600 (no warning).
// The role rings asked for: "<user id>:<radius>:<mat>:<seconds>".
struct RecordedRings : IRoleSkillWarnings {
  void ShowRoleRing(RoleObject& role, float radius, float, const std::string& mat, float time) override {
    rings.push_back(std::to_string(role.UserId) + ":" + engine::FormatGeneral(radius) + ":" + mat + ":" +
                    engine::FormatGeneral(time));
  }
  std::vector<std::string> rings;
};

class RoleObjectSkillsTest : public RoleWorld {
 protected:
  void SetUp() override {
    RoleWorld::SetUp();
    RolesPorts::SetSkillWarnings(&shownRings);
    scene.exists = false;
    net = std::make_shared<NetWorkManager>(
        NetWorkManager::Clocks{[this] { return ticks.load(); }, [] { return 1.0f / 50; }});
    NetWorkManager::set_Instance(net);
    lua.texts["ulua/lua/Main.bytes"] = R"(
      damages = {}
      function OnBattleDamage(target, attacker, damage, destype)
        damages[#damages + 1] = target .. ':' .. attacker .. ':' .. damage .. ':' .. destype
      end
      function SetRole(r) role = r end
      function Main() end)";
    CorePorts::SetTextSource(&lua);
    CorePorts::SetFolderList(&lua);
    hostObject = engine::GameObject::Create("GameStart");
    host = hostObject->AddComponent<LuaManager>();
    IRoleSkillActions& skills = RolesPorts::SkillActions();
    for (int32_t id : {1, 3, 7, 8, 9}) skills.actionTabs[id] = Action(id);
    skills.actionTabs[2] = Action(2);
    skills.actionTabs[2]->ShowDamage = true;
    skills.actionTabs[2]->DamageTimings = {kSkillHit};
    auto buffs = std::make_shared<BuffConfig>();
    buffs->LoadConfig(
        "ID\tActionId\tSpecActionId\tWarning\tWarningRadius\tWarningMat\r\n"
        "500\t9\t7|8\t1\t2.5\tring.mat\r\n"
        "600\t9\t\t0\t0\t\r\n");
    BuffConfig::Instance.value() = buffs;
  }
  void TearDown() override {
    RolesPorts::SetSkillWarnings(nullptr);
    NetWorkManager::set_Instance(nullptr);
    RoleWorld::TearDown();
  }
  static std::shared_ptr<RoleActionRow> Action(int32_t id) {
    auto tab = std::make_shared<RoleActionRow>();
    tab->ID = id;
    return tab;
  }
  RoleObject* Player(Vector3 at, uint32_t id, bool main = false) {
    RoleObject* ro = RoleObject::CreatePlayer("hero.txt", 0, nullptr, main);
    ro->transform()->set_position(at);
    ro->UserId = id;
    return ro;
  }
  RoleObject* Mob(Vector3 at, uint32_t id) {
    RoleObject* ro = Monster(at);
    ro->UserId = id;
    return ro;
  }
  double ServerNow() const { return net->SeverTime(); }
  void AdvanceServer(double seconds) {
    ticks += static_cast<std::int64_t>(seconds * static_cast<double>(engine::TimeSpan::TicksPerSecond));
  }
  std::string Lua(const std::string& expression) {
    lua::Results r = host->luaState->DoString("return " + expression);
    return r.empty() ? std::string() : r[0].ToString();
  }
  std::string Damages() { return Lua("table.concat(damages, ' ')"); }
  // The skill rows the scripts answer with.
  void SkillRow(int32_t id, int32_t targetType, bool turn) {
    auto row = std::make_shared<SkillTab>();
    row->Id = id;
    row->TargetType = targetType;
    row->RotationToTarget = turn;
    RolesPorts::SkillRows().rows[id] = row;
  }
  static std::vector<std::string> Plays(RoleObject* ro) {
    std::vector<std::string> out;
    for (const RecordingActionPlayer::PlayedAction& a : RecordingActionPlayer::Of(ro->ActionPlayer).Played)
      out.push_back(std::to_string(a.tab->ID) + "@" + std::to_string(a.time) +
                    (a.target ? ">" + std::to_string(a.target->UserId) : std::string()));
    return out;
  }

  std::shared_ptr<NetWorkManager> net;
  // A server clock counted from the epoch, as the game's is: its stamps need doubles.
  std::atomic<std::int64_t> ticks{engine::TimeSpan::TicksPerSecond * 1798442077LL};
  coretest::FakeResources lua;
  engine::GameObject* hostObject = nullptr;
  LuaManager* host = nullptr;
  RecordedRings shownRings;
};

}  // namespace

TEST_F(RoleObjectSkillsTest, ServerTimedUsesPlayAtOnceWhenLateEnoughAndElseWaitForTheReplay) {
  SkillRow(10, 0, false);
  RoleObject* monster = Mob(Vector3(0, 0, 0), 7);
  RoleObject* main = Player(Vector3(5, 0, 0), 1, true);
  const double now = ServerNow();
  monster->OnUseSkill(10, 1, 2, nullptr, Vector2(0, 0), true, now - 0.2);  // within the replay delay: queued
  EXPECT_TRUE(Plays(monster).empty());
  EXPECT_EQ(PartOf(monster->MonsterController.get())->Count("AddUseSkill"), 1);
  monster->OnUseSkill(10, 1, 2, nullptr, Vector2(0, 0), true, now - 0.4);  // past it: at once
  EXPECT_EQ(Plays(monster), (std::vector<std::string>{"1@2"}));
  main->OnUseSkill(10, 1, 2, nullptr, Vector2(0, 0), true, now + 10);  // the main player: always at once
  EXPECT_EQ(Plays(main), (std::vector<std::string>{"1@2"}));
  // The queued use is the replay controller's to play (character control's tests time it).
  AdvanceServer(0.2);
  Step();
  EXPECT_EQ(Plays(monster).size(), 1u);
  // Without a skill row nothing plays.
  main->UseSkill(99, 1, 2, nullptr, Vector2(0, 0), true);
  EXPECT_EQ(Plays(main).size(), 1u);
}

TEST_F(RoleObjectSkillsTest, ATargetedCastTurnsToTheTargetLocksItAndCountsAsCast) {
  SkillRow(10, 1, true);
  RoleObject* caster = Player(Vector3(0, 0, 0), 1, true);
  LoadNow(caster);
  RoleObject* target = Mob(Vector3(0, 0, 10), 2);
  caster->transform()->set_rotation(engine::Quaternion::LookRotation(Vector3(1, 0, 0)));
  caster->UseSkill(10, 1, 1, nullptr, Vector2(0, 0), true);  // SkillCast
  EXPECT_TRUE(caster->IsCast);
  caster->UseSkill(10, 1, kSkillCastTarget, target, Vector2(0, 10), true);
  EXPECT_EQ(caster->CastLockTarget.get(), target);
  EXPECT_LT((caster->transform()->forward() - Vector3(0, 0, 1)).magnitude(), 1e-4f);
  EXPECT_GT(caster->UseSkillLockTime, 0);
  caster->SkillStop(1);
  EXPECT_FALSE(caster->IsCast);
  EXPECT_EQ(caster->CastLockTarget.get(), nullptr);
  EXPECT_EQ(RecordingActionPlayer::Of(caster->ActionPlayer).Stopped, (std::vector<std::string>{"1@1", "1@8"}));
}

TEST_F(RoleObjectSkillsTest, LinksPlayBetweenConsecutiveTargetsAndChannelTicksCountWithoutARow) {
  RoleObject* caster = Player(Vector3(0, 0, 0), 1, true);
  RoleObject* a = Mob(Vector3(1, 0, 0), 2);
  RoleObject* b = Mob(Vector3(2, 0, 0), 3);
  RoleObject* c = Mob(Vector3(3, 0, 0), 4);
  caster->OnUseLinkSkill(1, {a, b, c}, 0);
  EXPECT_TRUE(Plays(caster).empty());  // not in the list: plays nothing itself
  EXPECT_EQ(Plays(a), (std::vector<std::string>{"1@22>3"}));
  EXPECT_EQ(Plays(b), (std::vector<std::string>{"1@22>4"}));
  EXPECT_TRUE(Plays(c).empty());
  (void)kSkillLink;

  caster->OnSkillChannel(a, 1, Vector3(0, 0, 0));
  caster->OnSkillChannel(a, 404, Vector3(0, 0, 0));  // no row: still a tick
  EXPECT_EQ(caster->ChannelIndex, 2);
  ASSERT_EQ(Plays(caster).size(), 2u);
  EXPECT_EQ(RecordingActionPlayer::Of(caster->ActionPlayer).Played[0].time, 20);
  EXPECT_EQ(RecordingActionPlayer::Of(caster->ActionPlayer).Played[1].time, 3);
}

TEST_F(RoleObjectSkillsTest, AChainWaitsEachFlightAndANewChainCancelsTheRestWithoutChangingTheRow) {
  RoleObject* caster = Player(Vector3(0, 0, 0), 1, true);
  RoleObject* first = Mob(Vector3(15, 0, 0), 2);
  RoleObject* second = Mob(Vector3(15, 0, 30), 3);
  RoleObject* third = Mob(Vector3(15, 0, 60), 4);
  RoleObject* fourth = Mob(Vector3(15, 0, 90), 5);
  caster->OnUseChainSkill(3, {first, second, third, fourth}, 0);
  ASSERT_EQ(RecordingActionPlayer::Of(caster->ActionPlayer).Played.size(), 1u);
  EXPECT_EQ(RecordingActionPlayer::Of(caster->ActionPlayer).Played[0].time, kSkillChain);
  EXPECT_FLOAT_EQ(*RecordingActionPlayer::Of(caster->ActionPlayer).Played[0].damageTime, 0.5f);  // 15 at speed 30
  EXPECT_EQ(first->ChainSkillAttackUserID(), 1u);
  Step(24);  // 0.48 s
  EXPECT_TRUE(RecordingActionPlayer::Of(first->ActionPlayer).Played.empty());
  Step(2);
  ASSERT_EQ(RecordingActionPlayer::Of(first->ActionPlayer).Played.size(), 1u);
  EXPECT_EQ(RecordingActionPlayer::Of(first->ActionPlayer).Played[0].target.get(), second);
  EXPECT_FLOAT_EQ(*RecordingActionPlayer::Of(first->ActionPlayer).Played[0].damageTime, 1.0f);  // 30 at speed 30
  EXPECT_EQ(second->ChainSkillAttackUserID(), 1u);
  Step(47);  // 1.46 s: the 1 s flight is not over
  EXPECT_TRUE(RecordingActionPlayer::Of(second->ActionPlayer).Played.empty());
  Step(3);
  ASSERT_EQ(RecordingActionPlayer::Of(second->ActionPlayer).Played.size(), 1u);
  // The row keeps its own timing for every other play.
  EXPECT_FLOAT_EQ(RolesPorts::SkillActions().GetActionTab(3)->GetFireBallMoveSpeed(), 30);
  caster->UseChainSkill(3, first);
  EXPECT_FALSE(RecordingActionPlayer::Of(caster->ActionPlayer).Played.back().damageTime.has_value());

  // A new chain (here an empty one, which plays nothing) stops the rest of the running one.
  caster->OnUseChainSkill(3, {}, 0);
  Step(200);
  EXPECT_TRUE(RecordingActionPlayer::Of(third->ActionPlayer).Played.empty());
  EXPECT_EQ(RecordingActionPlayer::Of(caster->ActionPlayer).Played.size(), 2u);
}

TEST_F(RoleObjectSkillsTest, EachDamageIsSentOnceWhicheverOfItAndItsHitComesFirst) {
  RoleObject* target = Mob(Vector3(0, 0, 0), 7);
  // The hit first: the damage is sent on arrival and takes the mark.
  target->ShowDamage(2, 1);
  ASSERT_EQ(target->DeleteDamageList.size(), 1u);
  target->AddDamage(1, 0, 2, -120, 0, 1, true);
  EXPECT_EQ(Damages(), "7:1:-120:1");
  EXPECT_TRUE(target->DeleteDamageList.empty());
  // The damage first: it waits until the hit of that action and attacker.
  target->AddDamage(1, 5, 2, -30, 0, 1, true);
  target->AddDamage(1, 0, 2, -40, 3, 1, true);  // another source type waits in the other list
  ASSERT_EQ(target->DamageList.size(), 1u);
  ASSERT_EQ(target->ExDamageList.size(), 1u);
  target->ShowDamage(2, 9);  // another attacker: a mark of its own
  EXPECT_EQ(Damages(), "7:1:-120:1");
  target->ShowDamage(2, 1);
  target->ShowDamage(2, 1);
  EXPECT_EQ(Damages(), "7:1:-120:1 7:5:-30:1 7:1:-40:1");  // the source's id when it has one
  // Two marks of one hit send one damage once and keep the other mark.
  target->DeleteDamageList.clear();
  target->ShowDamage(2, 1);
  target->ShowDamage(2, 1);
  target->AddDamage(1, 0, 2, -50, 0, 1, true);
  EXPECT_EQ(Damages(), "7:1:-120:1 7:5:-30:1 7:1:-40:1 7:1:-50:1");
  EXPECT_EQ(target->DeleteDamageList.size(), 1u);
  // A zero damage reaches no script; a hidden one neither.
  target->SendDamage(1, 0, 0, 0, 7, true);
  target->SendDamage(1, 0, -10, 0, 1, false);
  EXPECT_EQ(Damages(), "7:1:-120:1 7:5:-30:1 7:1:-40:1 7:1:-50:1");
}

TEST_F(RoleObjectSkillsTest, AHitShowsItsRowsDamageAtOnceThroughTheStandIn) {
  RoleObject* attacker = Player(Vector3(0, 0, 0), 1, true);
  RoleObject* target = Mob(Vector3(0, 0, 3), 7);
  target->AddDamage(1, 0, 2, -75, 0, 1, true);
  attacker->OnSkillHit(target, 2, true, true);
  EXPECT_EQ(Plays(attacker), (std::vector<std::string>{"2@4>7"}));
  EXPECT_EQ(Damages(), "7:1:-75:1");
  EXPECT_TRUE(target->DamageList.empty());
  // A delayed-damage row plays its hit only for normal damage.
  RolesPorts::SkillActions().actionTabs[2]->ShowDelayDamage = true;
  attacker->OnSkillHit(target, 2, true, false);
  EXPECT_EQ(Plays(attacker).size(), 1u);
}

TEST_F(RoleObjectSkillsTest, ANewWarningBuffRingsForItsRemainingTimeAndARestackOnlyPassesTheCount) {
  RoleObject* ro = Player(Vector3(0, 0, 0), 7);
  RoleObject* att = Mob(Vector3(0, 0, 5), 8);
  const double end = ServerNow() + 6;
  ro->OnBuffChange(11, 500, att, 0, 1, end);
  EXPECT_EQ(shownRings.rings, (std::vector<std::string>{"7:2.5:ring.mat:6"}));
  EXPECT_EQ(Plays(ro), (std::vector<std::string>{"9@6>7", "9@26>8"}));
  ro->OnBuffChange(11, 500, att, 1, 2, end);
  EXPECT_EQ(shownRings.rings.size(), 1u);
  EXPECT_EQ(Plays(ro).size(), 2u);
  EXPECT_EQ(RecordingActionPlayer::Of(ro->ActionPlayer).Counts, (std::vector<std::string>{"9:1", "9:2"}));
  ro->OnBuffChange(11, 500, att, 2, 0, end);  // ended: the begin timings stop and the end plays
  EXPECT_EQ(Plays(ro).back(), "9@7>7");
  EXPECT_EQ(RecordingActionPlayer::Of(ro->ActionPlayer).Stopped, (std::vector<std::string>{"9@6", "9@26"}));
  EXPECT_TRUE(RecordingActionPlayer::Of(ro->ActionPlayer).BuffPairs.empty());
  (void)kBuffBegin;
  (void)kBuffBeginEx;

  // Buff 2000 without a row changes nothing; a buff without a row plays nothing.
  ro->FastSpeedMode = false;
  ro->OnBuffChange(12, 2000, att, 0, 1, end);
  EXPECT_FALSE(ro->FastSpeedMode);
}

TEST_F(RoleObjectSkillsTest, ABuffLinkPlaysItsIndexedActionAndIgnoresAnIndexPastTheList) {
  RoleObject* ro = Player(Vector3(0, 0, 0), 7);
  RoleObject* to = Mob(Vector3(0, 0, 5), 8);
  ro->BuffLink(to, 500, 1, true);
  EXPECT_EQ(Plays(ro), (std::vector<std::string>{"8@10>8"}));
  ro->BuffLink(to, 500, 3, true);  // two entries: nothing
  ro->BuffLink(to, 600, 0, true);  // no list: nothing
  EXPECT_EQ(Plays(ro).size(), 1u);
  ro->BuffLink(to, 500, 1, false);
  EXPECT_EQ(RecordingActionPlayer::Of(ro->ActionPlayer).Stopped, (std::vector<std::string>{"8@10"}));
  (void)kBuffLink;
}

TEST_F(RoleObjectSkillsTest, ScriptsSeeTheHitMarksAsPairs) {
  RoleObject* ro = Mob(Vector3(0, 0, 0), 7);
  ro->ShowDamage(2, 9);
  LuaClient::Instance.get()->CallFunction("SetRole", engine::ToVariantResult(ro));
  EXPECT_EQ(Lua("(function() local m = role.DeleteDamageList[1] return m[1] .. ':' .. m[2] end)()"), "2:9");
  host->luaState->DoString("role.DeleteDamageList = {{3, 4}, {5, 6}}");
  EXPECT_EQ(ro->DeleteDamageList, (std::vector<std::pair<int32_t, uint32_t>>{{3, 4}, {5, 6}}));
}
