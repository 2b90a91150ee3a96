// The client area skills against the scene manager's main player: the table, the manager's time
// window, damage interval and repeated announcements, the nine shapes' tests, script changes made
// from inside a report, and the effect's give-back, with the scripts' reports recorded by a real
// Lua host and the effect pool loading from real bundles.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "animation/AnimationControllerBase.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/assets/Template.h"
#include "engine/sys/Random.h"
#include "presentation/EffectManager.h"
#include "resource/ResourcePath.h"
#include "scene/SceneTestSupport.h"
#include "skills/ClientAoeSkillConfig.h"
#include "skills/ClientAoeSkillManager.h"
#include "skills/ClientAoeSkillShapes.h"
#include "tools/walkmap_gen/WalkMapWriter.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using Skill = ClientAoeSkillManager::ClientAoeSkillBase;

// The order of these titles is the order in which AoeRow writes its cells; change both together.
constexpr const char* kHeader =
    "ID\tskill_type\thit_skill\teffect_path\tpre_time\ttime\tdamage_time\targu1\targu2\targu3\targu4\tcount\tspeed\r\n";

// One row: hit skill 500 + id; then pre_time, time, damage_time, argu1 to argu4, count, speed.
std::string AoeRow(int id, int type, std::vector<float> cols, const std::string& effect = "") {
  // Deriving the hit skill from the id lets a report name its row: "hit:501:20" is row 1 with
  // attacker 20.
  std::string line = std::to_string(id) + "\t" + std::to_string(type) + "\t" + std::to_string(500 + id) + "\t" + effect;
  // A short list leaves the last columns out, and they read as zero: {0, 10} sets pre_time and
  // time and nothing after them.
  for (float c : cols) line += "\t" + engine::FormatGeneral(c);
  return line + "\r\n";
}

// Runs the area-skill manager inside a full scene with one main player at the origin. Tests load
// rows, start skills, step frames and then read what the scripts were told, either as text through
// Reports or as a running total through Hits.
class ClientAoeSkillTest : public scenetest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // These replace the functions the game calls to report, so each report becomes one string in
    // aoe_calls.
    host->luaState->DoString(R"(
      aoe_calls = {}
      local function note(s) aoe_calls[#aoe_calls + 1] = s end
      GameData.SendClientAoeSkillHit = function(skill, att) note('hit:' .. skill .. ':' .. att) end
      GameData.SendClientAoeSkillInOut = function(uid, inside) note('inout:' .. uid .. ':' .. tostring(inside)) end
    )");
    manager = ClientAoeSkillManager::Instance.get();
    ASSERT_NE(manager, nullptr) << "the scene manager adds the area-skill manager to its object";
    Row(7);
    main = MainPlayerAt(Vector3(0, 0, 0));
  }
  void Rows(const std::vector<std::string>& rows) {
    std::string text = kHeader;
    for (const std::string& r : rows) text += r;
    NewConfigInstance<ClientAoeSkillConfig>()->LoadConfig(text);
  }
  // Reading also empties the list, so a test sees just what was reported since its last call.
  std::string Reports() {
    std::string out = Lua("table.concat(aoe_calls, ' ')");
    // The recorder looks aoe_calls up as a global on each report, so it goes on writing into the
    // new table.
    host->luaState->DoString("aoe_calls = {}");
    return out;
  }
  // A skill starting now.
  void Start(uint32_t uid, int32_t id, Vector2 pos = {}, Vector2 target = {0, 10}, uint32_t att = 20,
             uint32_t role1 = 0, uint32_t role2 = 0, uint32_t param = 0) {
    // The start is the present local time, so a row with pre_time 0 is inside its window from the
    // next frame. The default target (0, 10) aims a skill at the origin along +z.
    manager->AddSkill(uid, id, att, engine::Time::time(), 0, pos, target, role1, role2, param);
  }
  // The manager owns the skill; the pointer is good only until that skill is removed or finishes.
  Skill* Running(uint32_t uid) {
    std::unique_ptr<Skill>* s = manager->EffectDic.Find(uid);
    return s ? s->get() : nullptr;
  }
  // A total that goes on growing, so callers compare it before and after a step.
  int64_t Hits() const { return ClientAoeSkillManager::Record.value().hits; }
  void Stand(Vector3 at) { main->transform()->set_position(at); }
  // The main player stands at `at` for one frame of a new skill `id`: hit or not.
  bool HitsOnce(int32_t id, Vector3 at, Vector2 target = {0, 10}) {
    Stand(at);
    const int64_t before = Hits();
    // A fresh uid each time, because announcing a uid that is still running does not start a
    // second skill.
    Start(++uid, id, Vector2(0, 0), target);
    player->Step(0.1);
    // Removed so that the next case is tested against its own skill alone.
    manager->RemoveSkill(uid);
    return Hits() > before;
  }

  ClientAoeSkillManager* manager = nullptr;
  RoleObject* main = nullptr;
  // Above the uids the tests choose by hand, so the two cannot collide.
  uint32_t uid = 100;
};

TEST_F(ClientAoeSkillTest, TheTableReadsItsColumnsByTitleAndMissingOrUnreadableCellsAsZero) {
  // The titles stand in another order than kHeader and several are left out, so a reader that went
  // by position would fill the wrong fields.
  NewConfigInstance<ClientAoeSkillConfig>()->LoadConfig(
      "ID\tspeed\tskill_type\teffect_path\targu3\tcount\r\n"
      "4\t2.5\t8\tFx/wall.prefab\t2\tten\r\n");
  std::shared_ptr<ClientAoeSkillTab> row = ClientAoeSkillConfig::Instance.value()->GetTab(4);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->SkillType, 8);
  EXPECT_FLOAT_EQ(row->Speed, 2.5f);
  EXPECT_EQ(row->EffectPath, "Fx/wall.prefab");
  EXPECT_FLOAT_EQ(row->Argu3, 2);
  EXPECT_EQ(row->Count, 0) << "unreadable";
  EXPECT_EQ(row->HitSkill, 0) << "missing";
  EXPECT_FLOAT_EQ(row->Time, 0);
  EXPECT_FALSE(ClientAoeSkillConfig::Instance.value()->GetTab(5));
}

TEST_F(ClientAoeSkillTest, AnAnnouncedSkillRunsFromItsLocalStartPlusPreTimeAndHitsOncePerInterval) {
  // Blades that stand still over the player: every test inside the window can hit.
  Rows({AoeRow(1, 1, {0.2f, 1, 0.5f, 6, 1, 1, 0, 1, 0})});
  // A clock well away from zero makes a mix-up between server time and local time visible in the
  // start time.
  Seconds(50);
  ASSERT_FLOAT_EQ(engine::Time::time(), 50);
  Stand(Vector3(0, 0, 3));
  // The announcement gives a server time 0.5 s ahead. In local time that is 50 + 0.5, and the
  // row's pre_time of 0.2 brings the start to 50.7.
  sm->OnClientAoeSkill(7, 1, net->SeverTime() + 0.5, 0, 20, 0, 0, 0, 10, 0, 0, 0);
  ASSERT_NE(Running(7), nullptr);
  EXPECT_NEAR(Running(7)->StartTime, 50.7f, 1e-4f);

  std::vector<float> hits;
  // Zero stands for still running; the loop also stops at 52, so a skill that never ends fails the
  // check instead of hanging.
  float gone = 0;
  while (engine::Time::time() < 52 && !gone) {
    const int64_t before = Hits();
    // Steps of 0.125 are exact in binary, so the frame times carry no rounding: 50.625 is still
    // before the start and 50.75 is the first frame inside.
    player->Step(0.125);
    if (Hits() > before) hits.push_back(engine::Time::time());
    if (!Running(7)) gone = engine::Time::time();
  }
  // The first frame inside the window, then the first more than 0.5 s later (51.25 is exactly 0.5).
  EXPECT_EQ(hits, (std::vector<float>{50.75f, 51.375f}));
  EXPECT_FLOAT_EQ(gone, 51.75f) << "finished in the first frame past 50.7 + 1";
  // A third hit would need a frame later than 51.875, and the window closes at 51.7.
  EXPECT_EQ(Reports(), "hit:501:20 hit:501:20");

  // A start long past: one frame runs it, the next finishes it.
  Start(8, 1);
  manager->AddSkill(9, 1, 20, engine::Time::time() - 30, 0, {}, {0, 10}, 0, 0, 0);
  player->Step(0.125);
  EXPECT_EQ(Running(9), nullptr);
  EXPECT_NE(Running(8), nullptr);
}

TEST_F(ClientAoeSkillTest, ARepeatedAnnouncementOnlyRetargetsABeamAndUnknownRowsAreDropped) {
  Rows({AoeRow(1, 1, {0, 10, 0, 6, 1, 1, 0, 1, 90}), AoeRow(4, 4, {0, 10, 0, 0, 2, 0, 0, 0, 0}), AoeRow(5, 12, {0, 10})});
  Start(1, 1);
  player->Step(0.5);
  Skill* blades = Running(1);
  const float start = blades->StartTime;
  // The uid alone decides that this is a repeat. Although it names row 4 with another place and
  // target, the running blades of row 1 stay as they are.
  manager->AddSkill(1, 4, 20, engine::Time::time(), 0, {5, 5}, {9, 9}, 0, 0, 33);
  EXPECT_EQ(Running(1), blades);
  EXPECT_FLOAT_EQ(blades->StartTime, start) << "keeps its angle";

  // None of these roles is in the scene; the beam is still created and keeps their ids.
  Start(2, 4, {}, {}, 20, 30, 31, 32);
  auto* beam = dynamic_cast<ClientAoeSkillManager::ClientAoeSkillColliderLine*>(Running(2));
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->AttackerUserID, 30u) << "the beam's attacker is its first role";
  // Another repeat under a different row: for a beam, the last argument becomes the current role.
  Start(2, 1, {}, {}, 20, 0, 0, 35);
  EXPECT_EQ(beam->CurRoleId, 35u);
  // Sets the same field straight by uid, without an announcement.
  manager->ChangeSkillData(2, 36);
  EXPECT_EQ(beam->CurRoleId, 36u);

  Start(3, 5);   // a row of no shape
  Start(4, 99);  // no row
  // The two left are the blades and the beam; neither refused start left an entry behind.
  EXPECT_EQ(manager->EffectDic.Count(), 2u);
  manager->RemoveSkill(77);
  EXPECT_EQ(manager->EffectDic.Count(), 2u);
}

TEST_F(ClientAoeSkillTest, BladesHitInsideABladeWithinTheHeightTolerance) {
  // Four blades 6 long and 1 wide along +z, -x, -z and +x, tolerance 1; no blades; one blade turning
  // 90 degrees a second (toward +x from +z).
  Rows({AoeRow(1, 1, {0, 10, 0, 6, 1, 1, 0, 4, 0}), AoeRow(2, 1, {0, 10, 0, 6, 1, 1, 0, 0, 0}),
        AoeRow(3, 1, {0, 10, 0, 6, 1, 1, 0, 1, 900})});
  struct Case {
    const char* what;
    int32_t id;
    Vector3 at;
    bool hit;
  };
  // A blade 1 wide reaches 0.5 to either side of its middle line, so (-3, 0.4) is on the -x blade,
  // while (2, 2) is 2 away from both of its neighbours. The height may differ from the skill's by
  // up to 1, so 0.9 hits and 1.2 does not.
  const Case cases[] = {
      {"along +z", 1, {0, 0, 3}, true},
      {"along -x", 1, {-3, 0, 0.4f}, true},
      {"along -z near the tip", 1, {0, 0, -5.9f}, true},
      {"between two blades", 1, {2, 0, 2}, false},
      {"past the tip", 1, {0, 0, 6.5f}, false},
      {"jumping above the tolerance", 1, {0, 1.2f, 3}, false},
      {"within the tolerance", 1, {0, 0.9f, 3}, true},
      {"no blades", 2, {0, 0, 3}, false},
      // 0.1 s at 900 degrees a second: the blade has turned to +x.
      {"turned blade, along +x", 3, {3, 0, 0}, true},
      {"turned blade, along +z", 3, {0, 0, 3}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(HitsOnce(c.id, c.at), c.hit) << c.what;
}

TEST_F(ClientAoeSkillTest, ALineBetweenTwoRolesNeedsThemApart) {
  Rows({AoeRow(2, 2, {0, 10, 0, 0, 2, 1, 0, 0, 0})});
  AddMonster(30, 7, 0, 0);
  RoleObject* b = AddMonster(31, 7, 0, 10);
  // Role 30 is at (0, 0) and role 31 at (0, 10), so the player stands 0.5 beside the middle of the
  // line.
  Stand(Vector3(0.5f, 0, 5));
  Start(1, 2, {}, {}, 20, 30, 31);
  player->Step(0.1);
  EXPECT_EQ(Reports(), "hit:502:20");
  // With a damage interval of 0 this skill could report again on the next frame and spoil the
  // empty check below.
  manager->RemoveSkill(1);

  // Both ends now share one point and the line has no direction. The player stands right on it, so
  // a missing hit can only come from that rule.
  b->transform()->set_position(Vector3(0, 0, 0));
  Stand(Vector3(0, 0, 0));
  Start(2, 2, {}, {}, 20, 30, 31);
  player->Step(0.1);
  Start(3, 2, {}, {}, 20, 30, 99);  // a role that is not there
  player->Step(0.1);
  EXPECT_EQ(Reports(), "");
}

TEST_F(ClientAoeSkillTest, TheLookAwayTestHoldsTheTurnUnlockUntilEveryEnd) {
  Rows({AoeRow(3, 3, {0, 0.5f, 0, 0, 0, 0, 0, 0, 0})});
  // A reference to a shared counter: a running skill of this kind adds one when it starts and must
  // take it back however it ends.
  int32_t& unlock = AnimationControllerBase::UnLockAoeSkill();
  AddMonster(30, 7, 0, 10);
  main->transform()->set_rotation(engine::Quaternion::identity());  // facing +z, toward the attacker

  Start(1, 3, {}, {}, 30);
  EXPECT_EQ(unlock, 1);
  // Half of the 0.5 s duration; the player already faces the attacker, so an early test would have
  // reported.
  Seconds(0.25);
  EXPECT_EQ(Reports(), "") << "no test before the end";
  Seconds(0.5);
  EXPECT_EQ(Reports(), "hit:503:30") << "the attacker lies ahead";
  EXPECT_EQ(unlock, 0);

  // Turned away; then the other end paths, and an end with no main player.
  main->transform()->set_rotation(engine::Quaternion::Euler(0, 180, 0));
  // Runs to its natural end with the player's back to the attacker; that it gave its count back
  // shows in the 2 expected after the next two starts.
  Start(2, 3, {}, {}, 30);
  Seconds(0.75);
  Start(3, 3, {}, {}, 30);
  Start(4, 3, {}, {}, 30);
  EXPECT_EQ(unlock, 2);
  manager->RemoveSkill(3);
  EXPECT_EQ(unlock, 1);
  // Removing a skill that is already gone must not lower the counter again, or the final value
  // would be -1 instead of 0.
  manager->RemoveSkill(3);
  manager->RemoveAllSkill();
  EXPECT_EQ(unlock, 0);
  // With nobody to test, the ending skill still has to release its count.
  sm->MainPlayer = nullptr;
  Start(5, 3, {}, {}, 30);
  Seconds(0.75);
  EXPECT_EQ(Running(5), nullptr);
  EXPECT_EQ(unlock, 0);
  // One check for all the endings since the turn: facing away, removed one by one, removed
  // together, and without a main player.
  EXPECT_EQ(Reports(), "");
}

TEST_F(ClientAoeSkillTest, TheBeamReportsEntryFirstAndThenEachChange) {
  Rows({AoeRow(4, 4, {0, 10, 0, 0, 2, 0, 0, 0, 0})});
  AddMonster(30, 7, 0, 0);
  AddMonster(31, 7, 0, 10);
  // Stands on the beam at z = 4 but does not matter until it is made the current role.
  RoleObject* blocker = AddMonster(32, 7, 0, 4);
  Stand(Vector3(5, 0, 5));
  Start(9, 4, {}, {}, 20, 30, 31, 0);
  player->Step(0.1);
  EXPECT_EQ(Reports(), "") << "starting outside reports nothing";
  Stand(Vector3(0.5f, 0, 5));
  player->Step(0.1);
  // The second frame inside adds no report, since only a change is announced.
  player->Step(0.1);
  Stand(Vector3(3, 0, 5));
  player->Step(0.1);
  EXPECT_EQ(Reports(), "inout:9:true inout:9:false");

  // Blocked at 4 the beam no longer reaches 6; a blocker that dies gives the beam back its target.
  Stand(Vector3(0, 0, 6));
  // The player counts as outside since the step to x = 3, so standing beyond the shortened beam
  // changes nothing and stays silent.
  manager->ChangeSkillData(9, 32);
  player->Step(0.1);
  EXPECT_EQ(Reports(), "");
  blocker->Dead = true;
  player->Step(0.1);
  EXPECT_EQ(Reports(), "inout:9:true");
  // The player as the current role: the test runs to the target.
  manager->ChangeSkillData(9, 1);
  // The player has been inside since the blocker died. A beam cut short at the player would still
  // hold them, so again nothing changes.
  Stand(Vector3(0, 0, 9));
  player->Step(0.1);
  EXPECT_EQ(Reports(), "");
  sm->MainPlayer = nullptr;
  player->Step(0.1);
  EXPECT_EQ(Reports(), "") << "no main player, no test";
}

// A 40 x 40 walk map with a wall along x = 20.
std::vector<uint8_t> WalledField() {
  walkgen::WalkMapWriter w(40, 40);
  w.AddRect(0, 0, 40, 40);
  w.LinkNeighbours();
  w.FillCells();
  w.AddLine(Vector2(20, 0), Vector2(20, 40));
  return w.Bytes();
}

TEST_F(ClientAoeSkillTest, BulletsBounceOffWallsOnlyAboveOneHalfAndEachHitsOnItsOwnInterval) {
  // The bullets look for walls in the current scene's map, so it has to be loaded before they fly.
  ASSERT_TRUE(BattleMapSupport::Instance()->CurSceneData->LoadData(WalledField()));
  // One bullet of radius 0.5 at 10 units a second, bouncing or not; and a fan of three over 90 degrees.
  Rows({AoeRow(6, 6, {0, 10, 0, 45, 0.5f, 1, 0, 1, 10}), AoeRow(7, 6, {0, 10, 0, 45, 0.5f, 0.5f, 0, 1, 10}),
        AoeRow(8, 6, {0, 10, 5, 90, 0.5f, 0, 0, 3, 0})});
  // Far from the bullets' path along z = 5, so no hits mix into the flight checks.
  Stand(Vector3(0, 0, 35));
  Start(1, 6, {10, 5}, {30, 5});
  Start(2, 7, {10, 5}, {30, 5});
  auto* bounce = dynamic_cast<ClientAoeSkillManager::ClientAoeSkillBulletBarrage*>(Running(1));
  auto* stop = dynamic_cast<ClientAoeSkillManager::ClientAoeSkillBulletBarrage*>(Running(2));
  ASSERT_TRUE(bounce && stop);
  walktest::ExpectNear(bounce->EffectDir[0], Vector2(1, 0), "one bullet flies along the aim");
  // 15 frames of 0.1 s at speed 10 make 15 units. A bullet of radius 0.5 touches the wall at x =
  // 19.5 after 9.5 of them and spends the other 5.5 flying back, to about x = 14.
  for (int i = 0; i < 15; ++i) player->Step(0.1);
  ASSERT_TRUE(bounce->EffectActive[0]);
  walktest::ExpectNear(bounce->EffectDir[0], Vector2(-1, 0), "mirrored off the wall of normal (-1, 0)");
  EXPECT_LT(bounce->EffectPos[0].x, 19.5f);
  EXPECT_FALSE(stop->EffectActive[0]) << "argu3 0.5 does not bounce";
  // A bullet that has gone inactive must keep its place in later frames.
  const Vector2 stopped = stop->EffectPos[0];
  player->Step(0.1);
  EXPECT_EQ(stop->EffectPos[0], stopped);

  // Three bullets at -45, 0 and 45 degrees from +x standing still; the player on two of them.
  manager->RemoveAllSkill();
  // Three bullets over 90 degrees are 90 / 2 = 45 degrees apart, centred on the aim along +x.
  Start(3, 8, {10, 10}, {20, 10});
  auto* fan = dynamic_cast<ClientAoeSkillManager::ClientAoeSkillBulletBarrage*>(Running(3));
  ASSERT_EQ(fan->EffectDir.size(), 3u);
  walktest::ExpectNear(fan->EffectDir[0], Vector2(0.7071f, -0.7071f), "-45 degrees");
  walktest::ExpectNear(fan->EffectDir[2], Vector2(0.7071f, 0.7071f), "45 degrees");
  // Placed by hand: the first bullet is 5 away from the player, the third 0.3, and the middle one
  // still sits at the start point under the player.
  fan->EffectPos[0] = Vector2(15, 10);
  fan->EffectPos[2] = Vector2(10.3f, 10);
  Stand(Vector3(10, 0, 10));
  player->Step(0.1);
  EXPECT_EQ(Reports(), "hit:508:20 hit:508:20") << "each bullet under the player hits in the same frame";
  // Each bullet that hit must now wait out the row's damage interval of 5 s.
  player->Step(0.1);
  EXPECT_EQ(Reports(), "");
}

TEST_F(ClientAoeSkillTest, TheWallDrawsItsGapFromAGeneratorOfItsOwnAndSparesThePlayerInIt) {
  Rows({AoeRow(8, 8, {0, 10, 0, 1, 2, 2, 1, 10, 0}), AoeRow(9, 8, {0, 10, 0, 1, 2, 2, 1, 2, 0}),
        AoeRow(10, 8, {0, 10, 0, 1, 2, 0, 0, 10, 0})});
  const ClientAoeSkillTab& tab = *ClientAoeSkillConfig::Instance.value()->GetTab(8);
  // A copy of the shared generator's state, compared after the draws to show that they took
  // nothing from it.
  const engine::RandomState shared = engine::Random::state();
  std::set<int32_t> drawn;
  // The gap is two cells wide and keeps one cell of wall at either end, so among ten cells it can
  // start from 1 up to 10 - 2 - 1 = 7.
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    const int32_t start = ClientAoeSkillManager::ClientAoeSkillSpaceRect::DrawSpaceStart(seed, tab);
    ASSERT_GE(start, 1) << seed;
    ASSERT_LT(start, 8) << seed;
    drawn.insert(start);
  }
  EXPECT_EQ(drawn.size(), 7u) << "every first cell from 1 to 7 comes up";
  // This seed is above 2147483647, the largest signed 32-bit value, so the upper half of the
  // unsigned range is covered too.
  EXPECT_EQ(ClientAoeSkillManager::ClientAoeSkillSpaceRect::DrawSpaceStart(4000000000u, tab),
            ClientAoeSkillManager::ClientAoeSkillSpaceRect::DrawSpaceStart(4000000000u, tab))
      << "one seed, one gap";
  EXPECT_EQ(engine::Random::state(), shared) << "the shared stream is left alone";
  EXPECT_EQ(ClientAoeSkillManager::ClientAoeSkillSpaceRect::DrawSpaceStart(7, *ClientAoeSkillConfig::Instance.value()->GetTab(9)), 1)
      << "no room for the gap: its lowest cell";

  // Ten cells from x = -5 to 5, two deep, moving along +z; the gap over cells 3 and 4 (x -2 to 0).
  Start(1, 8, {0, 0}, {0, 10});
  auto* wall = dynamic_cast<ClientAoeSkillManager::ClientAoeSkillSpaceRect*>(Running(1));
  ASSERT_NE(wall, nullptr);
  // Overrides the drawn start, so that the cases below do not depend on the uid.
  wall->SpaceStart = 3;
  struct Case {
    const char* what;
    Vector2 at;
    bool hit;
  };
  // Cell n runs from x = -5 + n to -4 + n, and the wall reaches 1 to either side in z. Borders
  // belong to what they close: a point on the gap's edge is spared, and one on the wall's end or
  // face is hit.
  const Case cases[] = {
      {"in the gap", {-1, 0}, false},       {"on the gap's border", {-2, 0.5f}, false},
      {"beside the gap", {-2.5f, 0}, true}, {"on the wall's end", {5, 0}, true},
      {"on the wall's face", {3, 1}, true}, {"past the wall's end", {5.01f, 0}, false},
      {"behind the wall", {3, 1.2f}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(wall->HitsWall(c.at, Vector2(0, 0)), c.hit) << c.what;
  Start(2, 10, {0, 0}, {0, 10});
  EXPECT_TRUE(dynamic_cast<ClientAoeSkillManager::ClientAoeSkillSpaceRect*>(Running(2))->HitsWall({-1, 0}, {0, 0}))
      << "no gap cells, no gap";
}

TEST_F(ClientAoeSkillTest, TheRingHitsBetweenItsEdgesWhileTheBodyOverlapsItsBand) {
  Rows({AoeRow(9, 9, {0, 10, 0, 2, 3, 0, 0, 0, 5})});
  Start(1, 9, {0, 0});
  auto* ring = dynamic_cast<ClientAoeSkillManager::ClientAoeSkillHighRing*>(Running(1));
  ASSERT_NE(ring, nullptr);
  EXPECT_NEAR(ring->High, 0, 1e-4f);
  // At t = 2 the ring spans radii 8 to 10 and heights 0 to 3; the body is 1.5 tall.
  struct Case {
    const char* what;
    Vector2 at;
    float y;
    bool hit;
  };
  // At speed 5 the outer edge is at 5 * 2 = 10 and the inner one 2 less. A body covers y to y +
  // 1.5 and has to overlap the band from 0 to 3, not just touch it: feet at 2.9 are hit, feet at 3
  // or a head at 0 are not.
  const Case cases[] = {
      {"between the edges", {9, 0}, 0, true},        {"inside the inner edge", {7, 0}, 0, false},
      {"outside the outer edge", {0, 11}, 0, false}, {"feet just under the top", {9, 0}, 2.9f, true},
      {"feet on the top", {9, 0}, 3, false},         {"head on the base", {9, 0}, -1.5f, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ring->Hits(c.at, c.y, 1.5f, 2), c.hit) << c.what;
}

TEST_F(ClientAoeSkillTest, ScriptsThatChangeTheSkillsFromAReportTakeEffectWithoutDisturbingTheWalk) {
  Rows({AoeRow(1, 1, {0, 10, 0, 6, 1, 1, 0, 1, 0})});
  // Wraps the fixture's recorder, so a report is noted first and then acts. A hit from attacker 21
  // removes skill 2 and announces skill 9; a hit from attacker 23, which is skill 9, removes that
  // skill while it is reporting.
  host->luaState->DoString(R"(
    local hit = GameData.SendClientAoeSkillHit
    GameData.SendClientAoeSkillHit = function(skill, att)
      hit(skill, att)
      local s = SceneManager.Instance
      if att == 21 then s:RemoveClientAoeSkill(2) s:OnClientAoeSkill(9, 1, server_now, 0, 23, 0, 0, 0, 10, 0, 0, 0) end
      if att == 23 then s:RemoveClientAoeSkill(9) end
    end
  )");
  // The script needs a server time to announce with; the present one makes skill 9 start without
  // delay.
  host->luaState->DoString("server_now = " + std::to_string(net->SeverTime()));
  Stand(Vector3(0, 0, 3));
  Start(1, 1, {}, {0, 10}, 21);
  Start(2, 1, {}, {0, 10}, 22);
  player->Step(0.1);
  EXPECT_EQ(Reports(), "hit:501:21") << "the skill removed by the report is not tested after it";
  EXPECT_EQ(Running(2), nullptr);
  ASSERT_NE(Running(9), nullptr) << "the skill added by the report runs from the next frame";
  // Skill 1 reports again and announces 9 once more, which is a repeat since 9 still runs; then 9
  // is tested, reports and removes itself.
  player->Step(0.1);
  EXPECT_EQ(Reports(), "hit:501:21 hit:501:23");
  EXPECT_EQ(Running(9), nullptr) << "a skill that removes itself from its own report";
  EXPECT_NE(Running(1), nullptr);
}

TEST_F(ClientAoeSkillTest, AnEffectThatArrivesAfterItsSkillEndedIsHiddenAndGivenBack) {
  EffectManager* pool = EffectManager::Instance.get();
  ASSERT_NE(pool, nullptr);
  // The pool files its effects under the lower-case path, so the counts and lists below are looked
  // up by key, not by path.
  const std::string path = "Fx/Blade.prefab", key = "fx/blade.prefab";
  engine::TemplateBuilder b("Blade");
  b.Child("Mesh").Component("MeshRenderer");
  Single(path, b.ToText());
  Index({"1\t" + path + "\t" + resource_path::WithBytesExtension(key)});
  Rows({AoeRow(1, 1, {0, 10, 0, 6, 1, 1, 0, 1, 0}, path)});

  // Ended while loading: the instance that comes goes back, and the path's users settle at none.
  Start(1, 1);
  // The first frame asks for the effect; the instance itself comes later, which leaves time to end
  // the skill in between.
  player->Step(0.1);
  Skill* skill = Running(1);
  ASSERT_TRUE(skill->IsLoad);
  ASSERT_FALSE(skill->Effect) << "loading from a bundle takes a frame or more";
  manager->RemoveSkill(1);
  ASSERT_TRUE(player->StepUntil([&] { return pool->LoadingCount == 0; }, 30));
  ASSERT_EQ(pool->EffectPool[key].size(), 1u);
  engine::Ref<engine::GameObject> late = pool->EffectPool[key][0];
  ASSERT_TRUE(late);
  EXPECT_FALSE(late->activeSelf());
  EXPECT_EQ(pool->EffectCloseList.size(), 1u);
  // Seven seconds of frames give the pool time to close the effect it got back. The use count is
  // then looked up with count, because indexing would create the entry that must be absent.
  for (int i = 0; i < 70; ++i) player->Step(0.1);
  EXPECT_EQ(pool->EffectCountDic.count(key), 0u) << "no use left over, none counted twice";

  // Ended after it arrived: given back once, on the effect layer while it showed.
  Start(2, 1);
  ASSERT_TRUE(player->StepUntil([&] { return Running(2)->Effect.get() != nullptr; }, 30));
  engine::GameObject* shown = Running(2)->Effect.get();
  EXPECT_EQ(shown->layer(), ConstDefine::Layer::EffectBlend);
  EXPECT_EQ(pool->EffectCountDic[key], 1);
  // The object goes back to the pool instead of being destroyed, so the pointer can still be asked
  // whether it is hidden.
  manager->RemoveSkill(2);
  EXPECT_FALSE(shown->activeSelf());
  for (int i = 0; i < 70; ++i) player->Step(0.1);
  EXPECT_EQ(pool->EffectCountDic.count(key), 0u);
}

}  // namespace
