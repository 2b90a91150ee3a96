// The vehicle weapon skills and their stages against the scene manager's roles: bullets over a
// real physics world, the flame cone's ticks, the bombs' landing, the stage sent to the scripts
// with its time, and the stages shown on roles with their bullet effects, with the scripts'
// reports recorded by a real Lua host.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "scene/SceneTestSupport.h"
#include "skills/ClientSkillActionManager.h"
#include "skills/ClientSkillConfig.h"
#include "skills/ClientSkillFlights.h"
#include "skills/ClientSkillKinds.h"
#include "skills/ClientSkillManager.h"
#include "skills/SkillActionConfig.h"

namespace {

using engine::Vector3;
using Stage = ClientSkillActionManager::ActionType;

// The twelve columns match what WeaponRow writes, cell by cell and in the same order; a column
// added or moved here has to be added or moved there too.
constexpr const char* kHeader =
    "ID\tskill_type\tis_bus_skill\thit_skill\taction\tanim_time\trange\targu1\targu2\targu3\tbus_fire_bone\ttarget_"
    "type\r\n";

// One row: hit skill 600 + id, action 0; anim_time, range, argu1 to argu3; the bone; the target type.
std::string WeaponRow(int id, int kind, std::vector<float> cols, const std::string& target = "0",
                      const std::string& bone = "gun") {
  // The fixed cells give is_bus_skill 1, so id 4 yields hit skill 604, the number the use reports
  // show.
  std::string line = std::to_string(id) + "\t" + std::to_string(kind) + "\t1\t" + std::to_string(600 + id) + "\t0";
  // `cols` must hold exactly five values. With fewer or more, the bone and the target type land
  // under the wrong headers.
  for (float c : cols) line += "\t" + engine::FormatGeneral(c);
  return line + "\t" + bone + "\t" + target + "\r\n";
}

// Each test loads its own weapon rows, fires through `weapons` or shows stages through `stages`,
// steps frames and then reads back what reached Lua. The base SetUp has to run first, as it makes
// the Lua host, the GameData table and the scene manager used here.
class ClientSkillTest : public scenetest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // These functions replace the senders in GameData and note their arguments as text in a list
    // separate from scene_calls. A use report has only x and z, to one decimal, so heights must be
    // checked another way.
    host->luaState->DoString(R"(
      weapon_calls = {}
      local function note(s) weapon_calls[#weapon_calls + 1] = s end
      GameData.SendUseSkill = function(skill, target, x, z)
        note(string.format('use:%d:%d:%.1f:%.1f', skill, target, x, z))
      end
      GameData.SendClientSkill = function(skill, type, att, target, time, x, y, z, x2, y2, z2)
        note(string.format('stage:%d:%d:%d:%d:%d:%.1f,%.1f,%.1f:%.1f,%.1f,%.1f', skill, type, att, target, time,
                           x, y, z, x2, y2, z2))
      end
    )");
    // A missing manager is a fatal failure, which keeps the test body from running on null
    // pointers.
    weapons = ClientSkillManager::Instance.get();
    stages = ClientSkillActionManager::Instance.get();
    ASSERT_TRUE(weapons && stages) << "the scene manager adds both managers to its object";
    // Standing adds its monsters with type id 7, so this row has to be there before any of them.
    Row(7);
    // The camera and the player 5 above the ground, both looking along +z.
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->set_tag("MainCamera");
    camera = cam->AddComponent<engine::Camera>();
    cam->transform()->set_position(Vector3(0, 5, 0));
    main = MainPlayerAt(Vector3(0, 5, 0));
  }
  void Rows(const std::vector<std::string>& rows) {
    std::string text = kHeader;
    for (const std::string& r : rows) text += r;
    NewConfigInstance<ClientSkillConfig>()->LoadConfig(text);
  }
  // Returns the reports that start with `prefix`, joined by spaces; the empty prefix takes all of
  // them. The whole list is then cleared, including reports that did not match, so the next call
  // sees only newer ones and one stretch of frames cannot be read twice with different prefixes.
  std::string Reports(const char* prefix = "") {
    std::string out = Lua("(function() local t = {} for _, c in ipairs(weapon_calls) do if c:find('" +
                          std::string(prefix) + "', 1, true) == 1 then t[#t + 1] = c end end return "
                          "table.concat(t, ' ') end)()");
    host->luaState->DoString("weapon_calls = {}");
    return out;
  }
  // A monster standing at `at` with a unit click box, of that relation to the main player.
  RoleObject* Standing(uint32_t id, Vector3 at, RoleObject::Relation relation = RoleObject::Relation::Enemy) {
    // AddMonster takes the ground plane first and the height last, hence x, z, y. The position is
    // then set outright so that the role stands exactly at `at`, in the air too.
    RoleObject* ro = AddMonster(id, 7, at.x, at.z, at.y);
    ro->transform()->set_position(at);
    ro->RelationVal = relation;
    if (!ro->BoxCollider) ro->CreateBoxCollider();
    ro->BoxCollider->set_enabled(true);
    return ro;
  }
  // The frame counts in the tests rest on the default step of 0.1 s: a bullet of speed 50 moves 5
  // units a frame.
  void Frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) player->Step(dt);
  }

  ClientSkillManager* weapons = nullptr;
  ClientSkillActionManager* stages = nullptr;
  engine::Camera* camera = nullptr;
  RoleObject* main = nullptr;
};

TEST_F(ClientSkillTest, TheTableReadsTheKindsAndRefusesATargetTypeItDoesNotKnow) {
  // The target type is given once by name, once by number and once by an unknown word, which logs
  // an error and falls back to TypeAll without losing the row.
  Rows({WeaponRow(1, 1, {0.5f, 100, 50, 0.3f, 0}, "TypeEnemy"), WeaponRow(2, 2, {0, 10, 60, 1, 0.2f}, "2"),
        WeaponRow(3, 3, {0, 5, 0, 0, 0}, "enemies")});
  const ClientSkillConfig& table = *ClientSkillConfig::Instance.value();
  EXPECT_EQ(table.GetTab(1)->SkillType, FirstPersonSkillType::Bullet);
  EXPECT_EQ(table.GetTab(1)->eCurrentTargetType, TargetType::TypeEnemy);
  EXPECT_FLOAT_EQ(table.GetTab(1)->Argu2, 0.3f);
  EXPECT_EQ(table.GetTab(1)->BusFireBone, "gun");
  EXPECT_EQ(table.GetTab(2)->eCurrentTargetType, TargetType::TypeFriend);
  EXPECT_EQ(table.GetTab(3)->eCurrentTargetType, TargetType::TypeAll);
  EXPECT_TRUE(HasError("ERROR:::ClientSkillTab::target_type:::enemies"));
  NewConfigInstance<RandomEventConstConfig>()->LoadConfig("ID\tclient_skill_id\r\n1\t4\r\n");
  EXPECT_EQ(RandomEventConstConfig::Instance.value()->GetTab(1)->ClientSkillID, 4);
}

TEST_F(ClientSkillTest, ABulletThatMeetsNothingEndsSilentlyJustPastItsRange) {
  // With range 100 and speed 50, twenty frames fly exactly 100, which still counts as within
  // range; the 21st brings it to 105 and ends the shot.
  Rows({WeaponRow(1, 1, {0, 100, 50, 0.5f, 0})});
  weapons->ClickClientSkill(1);
  weapons->ClickClientSkill(99);  // no row
  ASSERT_EQ(weapons->skillList.size(), 1u);
  Frames(20);
  EXPECT_EQ(weapons->skillList.size(), 1u) << "100 flown at 2 s is not past the range";
  Frames(1);
  EXPECT_TRUE(weapons->skillList.empty()) << "over in the first frame past 100";
  EXPECT_EQ(Reports("use:"), "");
}

TEST_F(ClientSkillTest, AnEnemyBulletPassesAFriendAndHitsTheEnemyBehindButNeverThePlayer) {
  Rows({WeaponRow(1, 1, {0, 100, 50, 0.5f, 0}, "1")});
  Standing(30, Vector3(0, 5, 10), RoleObject::Relation::Friend);
  Standing(31, Vector3(0, 5, 20));
  weapons->ClickClientSkill(1);
  // Ten frames cover only 50 of the range of 100, so the empty list below shows that the hit ended
  // the shot, not its range. The enemy's unit box around z 20 begins at 19.5.
  Frames(10);
  EXPECT_EQ(Reports("use:"), "use:601:31:0.0:19.5") << "at the near face of the enemy's box";
  EXPECT_TRUE(weapons->skillList.empty());
  EXPECT_FALSE(ClientSkillManager::CanAttack(main, ClientSkillConfig::Instance.value()->GetTab(1).get()));
}

TEST_F(ClientSkillTest, ABulletThatStartsInsideAnEnemyHitsItWhereTheBulletIsNotAtTheOrigin) {
  Rows({WeaponRow(1, 1, {0, 100, 50, 0.5f, 0}, "1")});
  // Player and camera move to x 4 together so that a hit reported at the world origin would read
  // 0.0 and fail. The enemy's box spans z -0.3 to 0.7, so the bullet starts inside it.
  main->transform()->set_position(Vector3(4, 5, 0));
  camera->transform()->set_position(Vector3(4, 5, 0));
  Standing(32, Vector3(4, 5, 0.2f));
  weapons->ClickClientSkill(1);
  Frames(2);
  EXPECT_EQ(Reports("use:"), "use:601:32:4.0:0.0");
}

TEST_F(ClientSkillTest, TheFlameConeHitsWithinHalfItsAngleOnEachTickPastArgu3) {
  // Cone 60, a tick once more than 0.25 s has gathered, burning 1 s.
  Rows({WeaponRow(2, 2, {0, 10, 60, 1, 0.25f})});
  // Degrees to radians. Half the cone is 30 degrees, so the role at 29 is inside and the one at 31
  // on the other side is outside. Both stand 5 away, well within the range of 10; the first is at
  // x 2.4, z 4.4, as the reports say.
  const float rad = 0.017453292f;
  Standing(30, Vector3(5 * std::sin(29 * rad), 5, 5 * std::cos(29 * rad)));
  Standing(31, Vector3(-5 * std::sin(31 * rad), 5, 5 * std::cos(31 * rad)));
  weapons->ClickClientSkill(2);
  Frames(2);
  EXPECT_EQ(Reports("use:"), "") << "0.2 s gathered";
  Frames(1);
  EXPECT_EQ(Reports("use:"), "use:602:30:2.4:4.4");
  Frames(2);
  EXPECT_EQ(Reports("use:"), "") << "the overshoot is dropped: 0.2 s gathered again";
  Frames(1);
  EXPECT_EQ(Reports("use:"), "use:602:30:2.4:4.4");
  // These bring the total to eleven frames, 1.1 s, past the burning time of 1 s.
  Frames(5);
  EXPECT_TRUE(weapons->skillList.empty());
}

TEST_F(ClientSkillTest, ARandomEventBombReportsOneGroundHitAndABombWithoutItsVehicleEndsAtOnce) {
  // The two rows differ only in their id. The table loaded next names skill 4, which alone makes
  // it the random-event bomb.
  Rows({WeaponRow(4, 4, {0, 0, 20, 3, 0}), WeaponRow(5, 4, {0, 0, 20, 3, 0})});
  NewConfigInstance<RandomEventConstConfig>()->LoadConfig("ID\tclient_skill_id\r\n1\t4\r\n");
  camera->transform()->set_rotation(engine::Quaternion::Euler(60, 0, 0));  // the screen centre on the ground
  // Not in a vehicle: the Begin stage goes out, then the shot ends.
  weapons->ClickClientSkill(4);
  Frames(1);
  EXPECT_TRUE(weapons->skillList.empty());
  // Reading the reports also discards the Begin stage noted by the first shot, so the check at the
  // end starts from an empty list.
  EXPECT_EQ(Reports("use:"), "");

  RoleObject* vehicle = Standing(40, Vector3(0, 5, 0), RoleObject::Relation::Neutral);
  engine::GameObject* gun = engine::GameObject::Create("gun");
  gun->transform()->SetParent(vehicle->transform(), false);
  gun->transform()->set_localPosition(Vector3(0, 2, 0));
  // The gun must already hang on the vehicle when the bones are saved, since the rows name it as
  // the bone to fire from.
  vehicle->SaveBoneDic();
  main->BusRole = vehicle;
  // An enemy on the ground gives a bomb that did test roles something to find; the expected report
  // still has target 0.
  Standing(31, Vector3(0, 0, 0));
  weapons->ClickClientSkill(4);
  weapons->ClickClientSkill(5);
  Frames(20);
  EXPECT_TRUE(weapons->skillList.empty());
  EXPECT_EQ(Reports("use:"), "use:604:0:0.0:0.0") << "the random-event bomb tests no roles; the other has no seat";
}

TEST_F(ClientSkillTest, AStageGoesOutWithItsElevenArgumentsAndTheServerTimeInWrappedMilliseconds) {
  // The fraction of a millisecond is cut off, not rounded: 1234567.8 gives 1234567. For 2200000 s,
  // 2200000000 exceeds the 32-bit range and wraps by 4294967296 to -2094967296.
  EXPECT_EQ(ClientSkillManager::StageTime(1234.5678), 1234567);
  EXPECT_EQ(ClientSkillManager::StageTime(2200000), -2094967296) << "past 24.8 days the time wraps";
  EXPECT_EQ(ClientSkillManager::StageTime(-1.5), -1500);
  Rows({WeaponRow(1, 1, {0, 100, 50, 0.5f, 0})});
  weapons->PlayAction(1, 2, 40, 41, Vector3(1, 2, 3), Vector3(4, 5, 6));
  // No frame runs and the injected clock stands still between the call and this line, so both work
  // out the same milliseconds.
  const std::string want = "stage:1:2:40:41:" + std::to_string(ClientSkillManager::StageTime(net->SeverTime())) +
                           ":1.0,2.0,3.0:4.0,5.0,6.0";
  EXPECT_EQ(Reports("stage:"), want);
}

// An action with two projectile events and the stage timings.
std::string StageAction() {
  // Both events share type, target and time and differ only in their path, so the path a bullet
  // effect takes shows which event was used. The three empty cells after each time are its Keys,
  // Texts and Values.
  return "ID\tEndTime\tEventCount\tEventType1\tEventTarget1\tResPath1\tEventTime1\tKeys1\tTexts1\tValues1\t"
         "EventType2\tEventTarget2\tResPath2\tEventTime2\tKeys2\tTexts2\tValues2\r\n"
         "50\t1\t2\t3\t17\tFx/first.prefab\t0\t\t\t\t3\t17\tFx/last.prefab\t0\t\t\t\r\n";
}

TEST_F(ClientSkillTest, AHitStageEndsEveryBulletEffectOfItsVehicleAndOtherPlayersShotsFlyHere) {
  NewConfigInstance<SkillActionConfig>()->LoadConfig(StageAction());
  std::string rows = kHeader;
  for (int kind : {1, 4}) {
    std::string r = WeaponRow(kind, kind, {0, 30, 10, 0.5f, 0});
    // The first lone 0 cell in the row is the action column, as the cells before it are never 0;
    // anim_time, also 0, comes after it and stays as it is.
    r.replace(r.find("\t0\t"), 3, "\t50\t");  // action 50
    rows += r;
  }
  NewConfigInstance<ClientSkillConfig>()->LoadConfig(rows);
  Standing(40, Vector3(0, 0, 0), RoleObject::Relation::Neutral);
  Standing(41, Vector3(10, 0, 0), RoleObject::Relation::Neutral);
  // For a bullet the two vectors are the start and the direction. Vehicle 40 fires twice and 41
  // once, so that the hit stage can be seen to pick by vehicle.
  stages->PlayAction(1, static_cast<int32_t>(Stage::Bullet), 40, 40, Vector3(0, 1, 0), Vector3(0, 0, 1));
  stages->PlayAction(1, static_cast<int32_t>(Stage::Bullet), 40, 40, Vector3(0, 1, 0), Vector3(1, 0, 0));
  stages->PlayAction(1, static_cast<int32_t>(Stage::Bullet), 41, 41, Vector3(0, 1, 0), Vector3(1, 0, 0));
  ASSERT_EQ(stages->BulletEffectList.size(), 3u);
  EXPECT_EQ(stages->BulletEffectList[0]->EffectPath, "Fx/last.prefab") << "the last projectile event's path";
  EXPECT_TRUE(stages->BulletEffectList[0]->NeedUpdate);
  // Five frames at speed 10 carry the shot 5 units along z from its start.
  Frames(5);
  walktest::ExpectNear(stages->BulletEffectList[0]->Bullet->Position, Vector3(0, 1, 5), "another's shot flies here");

  // Vehicle 40 is the shooter and 41 the one struck; the effects that end are the shooter's, so 41
  // keeps its own shot.
  stages->PlayAction(1, static_cast<int32_t>(Stage::Hit), 40, 41, Vector3(0, 1, 5), Vector3(0, 0, 0));
  ASSERT_EQ(stages->BulletEffectList.size(), 1u) << "both of vehicle 40's shots end";
  EXPECT_EQ(stages->BulletEffectList[0]->Ro.get()->UserId, 41u);
  // With the five frames before, the remaining shot has flown 31 units, one past its range.
  Frames(26);
  EXPECT_TRUE(stages->BulletEffectList.empty()) << "a shot past its range of 30 ends by itself";

  // Another's bomb falls from its start to its end point: linear on the ground, the height by the square.
  stages->PlayAction(4, static_cast<int32_t>(Stage::Bullet), 41, 41, Vector3(0, 20, 0), Vector3(10, 0, 0));
  auto bomb = std::dynamic_pointer_cast<ClientSkillLogicGroundBomb>(stages->BulletEffectList[0]->Bullet);
  ASSERT_TRUE(bomb);
  const float drop = bomb->DropTime;
  while (engine::Time::time() - bomb->StartTime < drop * 0.5f) player->Step(0.01);
  // The fraction is taken from the actual time, as the loop may stop a little past the half. At
  // exactly 0.5 the bomb would be at x 5 and height 15.
  const float t = (engine::Time::time() - bomb->StartTime) / drop;
  walktest::ExpectNear(bomb->Position, Vector3(10 * t, 20 - 20 * t * t, 0), "half way down", 0.05f);
  stages->PlayAction(1, static_cast<int32_t>(Stage::Begin), 41, 0, Vector3(0, 0, 0), Vector3(0, 0, 0));
  // Three bullets, the hit and the bomb make five; the Begin stage just sent leaves the count
  // alone.
  EXPECT_EQ(ClientSkillActionManager::Record.value().stages, 5) << "a stage with target 0 is not shown";
}

}  // namespace
