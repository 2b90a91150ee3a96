// The skill rows as the scripts answer them through "GetSkillTab" and as a table line reads, and the
// two distance checkers over the scene manager's players, with a real Lua host.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/sys/Random.h"
#include "roles/RolesPorts.h"
#include "scene/SceneTestSupport.h"
#include "skills/SkillConfig.h"
#include "skills/SkillDistanceCheckers.h"

namespace {

using engine::Vector3;

// The thirteen columns of a row, in the order the scripts' title table gives them.
constexpr const char* kTitleTable =
    "{ID = 0, use_target_type = 1, apply_range_type = 2, fire_type = 3, move_type = 4, apply_range_params = 5, "
    "is_turn_target = 6, early_warning_time = 7, WarningMat = 8, profession_limit = 9, IsShowSkill = 10, "
    "IsShowHurt = 11, fire_target_range_type = 12}";

// Holds a SkillConfig whose rows come from Lua. Tests choose the script's reply with Answer and
// then read it through the table or through the roles port; the two Lua functions log what the
// tether checker reports.
class SkillRowsTest : public scenetest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    table = NewConfigInstance<SkillConfig>();
    host->luaState->DoString(std::string("skill_titles = ") + kTitleTable + R"(
      skill_calls = {}
      function LineBuffTooNear(b) skill_calls[#skill_calls + 1] = 'near:' .. b end
      function LineBuffTooFar(b) skill_calls[#skill_calls + 1] = 'far:' .. b end
    )");
  }
  // The log is not emptied by reading, so later expectations repeat the earlier calls.
  std::string SkillCalls() { return Lua("table.concat(skill_calls, ' ')"); }
  // The scripts' answer: the host keeps the handle of "GetSkillTab" once found, so the function
  // stays and what it answers changes.
  void Answer(const std::string& body) {
    // GetSkillTab only forwards to the global skill_answer, which Lua looks up again on every
    // call. A handle kept from an earlier Answer therefore still reaches the newest body.
    host->luaState->DoString("function skill_answer(id) " + body +
                             " end\nfunction GetSkillTab(id) return skill_answer(id) end");
  }

  std::shared_ptr<SkillConfig> table;
};

TEST_F(SkillRowsTest, AScriptRowBuiltFromATableLineReadsEveryColumn) {
  // The line has thirteen cells in the order of the titles. The sixth is left empty to test the
  // missing list, and the id passed in becomes the first cell, which ties the answer to the
  // request.
  Answer(R"(
    local t = SkillTab.New()
    t:LoadFromText(id .. '\t2\t1\t3\t4\t\t1\t1500\twarn.mat\t7\t1\t1\t5', skill_titles)
    return t)");
  const std::shared_ptr<SkillTab> row = table->GetTab(42);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->Id, 42);
  EXPECT_EQ(row->TargetType, 2);
  EXPECT_EQ(row->RangeType, 1);
  EXPECT_EQ(row->FireType, 3);
  EXPECT_EQ(row->MoveType, 4);
  EXPECT_FALSE(row->RangeParam.has_value()) << "an empty size cell gives no list";
  EXPECT_TRUE(row->RotationToTarget);
  EXPECT_FLOAT_EQ(row->WarningTime, 1.5f) << "milliseconds in the table, seconds in the row";
  EXPECT_EQ(row->WarningMat, "warn.mat");
  EXPECT_EQ(row->Profession, 7);
  EXPECT_TRUE(row->IsShowSkill);
  EXPECT_TRUE(row->IsShowHurt);
  EXPECT_EQ(row->FireTargetType, 5);
  // The first row is still held here, so its address cannot be reused and differing pointers do
  // mean two rows.
  EXPECT_NE(table->GetTab(42), row) << "every call asks the scripts again";
}

TEST_F(SkillRowsTest, TheScriptsMaySetTheFieldsOfANewRowInstead) {
  // Fields set directly skip the conversion that reading a table line makes: 0.5 is already in
  // seconds and stays 0.5.
  Answer("local t = SkillTab.New() t.Id = id t.RangeParam = {2, 4.5} t.WarningTime = 0.5 "
         "t.Profession = 3 t.IsShowSkill = true return t");
  const std::shared_ptr<SkillTab> row = table->GetTab(9);
  ASSERT_TRUE(row && row->RangeParam);
  EXPECT_EQ(*row->RangeParam, (std::vector<float>{2, 4.5f}));
  EXPECT_FLOAT_EQ(row->WarningTime, 0.5f);
  EXPECT_EQ(row->Profession, 3);
  EXPECT_TRUE(row->IsShowSkill);
  // Reads the field back inside Lua, so the binding is tested in both directions.
  EXPECT_EQ(Lua("(function() local t = SkillTab.New() t.IsShowHurt = true return tostring(t.IsShowHurt) end)()"),
            "true");
}

TEST_F(SkillRowsTest, NoFunctionNoAnswerOrNilGiveNoRow) {
  struct Case {
    const char* script;
    const char* what;
  };
  // Has to come before the first Answer, which defines GetSkillTab for the rest of the test.
  EXPECT_EQ(table->GetTab(1), nullptr) << "no GetSkillTab";
  // Returning nothing and returning nil are different in Lua, and both must give no row. The extra
  // 5 shows that a second result is not taken in place of the first.
  for (const Case& c : {Case{"", "nothing"}, Case{"return nil, 5", "nil"}}) {
    Answer(c.script);
    EXPECT_EQ(table->GetTab(1), nullptr) << c.what;
    EXPECT_EQ(RolesPorts::SkillRows().GetSkillTab(1), nullptr) << c.what;
  }
}

// A string is not a row. The table lets the failure out as an exception, while the roles port
// catches it, returns null and notes it in errors, so callers of the port must be ready for a
// null.
TEST_F(SkillRowsTest, AForeignAnswerFailsToTheCallerAndTheRolesPortReportsItOnce) {
  Answer("return 'row'");
  EXPECT_THROW(table->GetTab(3), std::runtime_error);
  EXPECT_EQ(RolesPorts::SkillRows().GetSkillTab(3), nullptr);
  EXPECT_EQ(RolesPorts::SkillRows().GetSkillTab(3), nullptr);
  int reports = 0;
  // Adds one for each message that names the call. The two port calls with id 3 must leave a
  // single message between them, or a broken row asked for often would flood the log.
  for (const std::string& e : errors) reports += e.find("GetSkillTab(3)") != std::string::npos;
  EXPECT_EQ(reports, 1);
  Answer("error('broken')");
  EXPECT_EQ(RolesPorts::SkillRows().GetSkillTab(4), nullptr) << "a failing script gives no row";
}

TEST_F(SkillRowsTest, IsNeedTtileIsTrueExactlyForTheThirteenColumns) {
  const SkillTab row;
  const std::vector<std::string> titles = {"ID",
                                           "use_target_type",
                                           "apply_range_type",
                                           "fire_type",
                                           "move_type",
                                           "apply_range_params",
                                           "is_turn_target",
                                           "early_warning_time",
                                           "WarningMat",
                                           "profession_limit",
                                           "IsShowSkill",
                                           "IsShowHurt",
                                           "fire_target_range_type"};
  for (const std::string& t : titles) EXPECT_TRUE(row.IsNeedTtile(t)) << t;
  // The near misses show that a title has to match in full and in case: the field names Id and
  // WarningTime, a trailing space and a shortened title are all refused.
  for (const char* t : {"", "id", "Id", "warningmat", "WarningTime", "Profession", "ID ", "fire_target_range"})
    EXPECT_FALSE(row.IsNeedTtile(t)) << t;
  EXPECT_EQ(Lua("tostring(SkillTab.New():IsNeedTtile('IsShowHurt'))"), "true");
}

TEST_F(SkillRowsTest, WithoutALuaHostTheTableReadsItsOwnRowsAndPicksShownSkillsOfAProfession) {
  // Only five of the columns are given, so cells are found by their title and not by a fixed
  // position. The sizes are split at the bar, and lines end in a carriage return and a newline.
  table->LoadConfig(
      "ID\tprofession_limit\tIsShowSkill\tapply_range_params\tearly_warning_time\r\n"
      "10\t1\t1\t1|2.5\t250\r\n"
      "11\t1\t0\t\t0\r\n"
      "12\t1\t1\t\t0\r\n"
      "20\t2\t0\t\t0\r\n");
  // Profession 2 does have a row, but it is not shown; having no candidates gives -1, just as an
  // unknown profession does below.
  EXPECT_EQ(table->RandomSkillByPro(2), -1) << "profession 2 has no shown skill";
  EXPECT_EQ(table->RandomSkillByPro(3), -1);
  std::set<int32_t> picked;
  // Skill 11 has the right profession but is hidden, so it must not turn up. Forty draws make it
  // very unlikely that one of the two valid skills is missed by chance.
  for (int i = 0; i < 40; ++i) picked.insert(table->RandomSkillByPro(1));
  EXPECT_EQ(picked, (std::set<int32_t>{10, 12}));

  // While a host exists the table asks the scripts; destroying it clears LuaClient::Instance, and
  // GetTab then falls back to the rows loaded above.
  engine::Object::DestroyImmediate(host);
  ASSERT_EQ(LuaClient::Instance.get(), nullptr);
  const std::shared_ptr<SkillTab> row = table->GetTab(10);
  ASSERT_TRUE(row && row->RangeParam);
  EXPECT_EQ(*row->RangeParam, (std::vector<float>{1, 2.5f}));
  EXPECT_FLOAT_EQ(row->WarningTime, 0.25f);
  EXPECT_EQ(table->GetTab(99), nullptr);
}

// ---- distance checkers ----

class SkillCheckersTest : public SkillRowsTest {
 protected:
  // Puts the main player at the origin, so the position of any other player is also its offset
  // from him. The two plain objects stand in for the effects that the checkers switch and turn.
  void SetUp() override {
    SkillRowsTest::SetUp();
    main = MainPlayerAt(Vector3(0, 0, 0));
    safe = engine::GameObject::Create("safe");
    danger = engine::GameObject::Create("danger");
  }
  RoleObject* PlayerAt(uint32_t id, Vector3 at) {
    RoleObject* ro = AddPlayer(id, 500 + id, at.x, at.z);
    // AddPlayer takes only x and z, so the position is set again to give the player its height.
    ro->transform()->set_position(at);
    return ro;
  }
  // Shows both active flags in one string, so a wrong effect left on fails the check as well as a
  // missing one.
  std::string Shown() {
    return std::string(safe->activeSelf() ? "safe" : "-") + "/" + (danger->activeSelf() ? "danger" : "-");
  }

  RoleObject* main = nullptr;
  engine::GameObject* safe = nullptr;
  engine::GameObject* danger = nullptr;
};

TEST_F(SkillCheckersTest, WithNoOtherPlayerTheSafeEffectShows) {
  auto* checker = engine::GameObject::Create("checker")->AddComponent<SkillDisChecker>();
  checker->Init(safe, danger, 1, 5);
  EXPECT_EQ(checker->GetNearestTarget(), nullptr) << "the main player is never its own target";
  checker->Update();
  EXPECT_EQ(Shown(), "safe/-");
}

TEST_F(SkillCheckersTest, TheNearestPlayerIsChosenIn3DAndTestedOnTheGround) {
  auto* checker = engine::GameObject::Create("checker")->AddComponent<SkillDisChecker>();
  // Nearer on the ground but farther in space: the other one is the nearest.
  PlayerAt(2, Vector3(3, 10, 0));
  RoleObject* level = PlayerAt(3, Vector3(0, 0, 7));
  checker->Init(safe, danger, 1, 6);
  // The first player is 3 away on the ground but about 10.4 in space, so the level one at 7 wins.
  // Choosing by ground distance would pick the other and, with 3 under the limit of 6, show
  // danger.
  EXPECT_EQ(checker->GetNearestTarget(), level);
  checker->Update();
  EXPECT_EQ(Shown(), "safe/-") << "7 on the ground is beyond 6";
  EXPECT_NEAR(safe->transform()->forward().z, 1, 1e-5) << "turned toward the nearest player";

  // Only the limit changes, from 6 to 7. The target is exactly 7 away, so the comparison has to
  // include the limit.
  checker->Init(safe, danger, 2, 7);
  checker->Update();
  EXPECT_EQ(Shown(), "-/danger") << "exactly at the danger distance is danger";
  EXPECT_NEAR(danger->transform()->forward().z, -1, 1e-5) << "turned away from it";
}

TEST_F(SkillCheckersTest, OfEqualCandidatesTheFirstInRegistryOrderWins) {
  auto* checker = engine::GameObject::Create("checker")->AddComponent<SkillDisChecker>();
  // Both players are 4 away, so the order in which they were added decides; a later one must be
  // strictly nearer to replace the first.
  RoleObject* first = PlayerAt(5, Vector3(4, 0, 0));
  PlayerAt(6, Vector3(-4, 0, 0));
  checker->Init(safe, danger, 0, 1);
  EXPECT_EQ(checker->GetNearestTarget(), first);
}

TEST_F(SkillCheckersTest, ADestroyedDistanceCheckerLetsItsEffectsGo) {
  engine::GameObject* holder = engine::GameObject::Create("checker");
  auto* checker = holder->AddComponent<SkillDisChecker>();
  // As children of the holder, both effects would be destroyed along with it. The checker has to
  // detach them as it goes, which is why they can still be asked for a parent afterwards.
  safe->transform()->SetParent(holder->transform());
  danger->transform()->SetParent(holder->transform());
  checker->Init(safe, danger, 0, 1);
  engine::Object::DestroyImmediate(holder);
  EXPECT_EQ(safe->transform()->parent(), nullptr);
  EXPECT_EQ(danger->transform()->parent(), nullptr);
}

TEST_F(SkillCheckersTest, ATetherOnEitherLimitIsInsideTheBand) {
  auto* checker = engine::GameObject::Create("tether")->AddComponent<LineBuffChecker>();
  RoleObject* other = PlayerAt(2, Vector3(0, 3, 2));
  // The 77 comes back as the argument of the scripts' reports, and 2 and 6 are the near and far
  // limits.
  checker->Init(other, safe, danger, 77, 2, 6);
  for (float z : {2.0f, 6.0f}) {
    // The flags and effects start in the wrong state on purpose, so the checks prove that Update
    // clears them and does not merely leave them alone.
    checker->tooNear = checker->tooFar = true;
    safe->SetActive(true);
    danger->SetActive(true);
    // The height of 3 must not count: at z = 6 the distance in space is about 6.7, which would be
    // too far.
    other->transform()->set_position(Vector3(0, 3, z));
    checker->Update();
    EXPECT_EQ(Shown(), "-/-") << z;
    EXPECT_FALSE(checker->tooNear || checker->tooFar) << z;
  }
  EXPECT_EQ(SkillCalls(), "") << "nothing is reported on the way back";
}

TEST_F(SkillCheckersTest, EachExcursionBeyondALimitIsReportedOnce) {
  auto* checker = engine::GameObject::Create("tether")->AddComponent<LineBuffChecker>();
  RoleObject* other = PlayerAt(2, Vector3(1, 0, 0));
  checker->Init(other, safe, danger, 77, 2, 6);
  // The target is 1 away, under the near limit, in all fifty updates. The first sets tooNear and
  // reports, and the set flag keeps the others silent.
  for (int i = 0; i < 50; ++i) checker->Update();
  EXPECT_EQ(SkillCalls(), "near:77");
  EXPECT_EQ(Shown(), "-/danger");
  EXPECT_NEAR(danger->transform()->forward().x, -1, 1e-5) << "pointing away from the target";
  // At 4 the target is within the band, which clears the flag and lets the next approach report
  // anew.
  other->transform()->set_position(Vector3(4, 0, 0));
  checker->Update();
  other->transform()->set_position(Vector3(1, 0, 0));
  checker->Update();
  EXPECT_EQ(SkillCalls(), "near:77 near:77") << "a visit to the band and back reports again";
  // Jumps from too near to too far without an update inside the band. The far side has its own
  // flag and reports, but tooNear is not cleared, so going back to 1 adds nothing.
  other->transform()->set_position(Vector3(9, 0, 0));
  for (int i = 0; i < 5; ++i) checker->Update();
  other->transform()->set_position(Vector3(1, 0, 0));
  checker->Update();
  EXPECT_EQ(SkillCalls(), "near:77 near:77 far:77") << "the near flag stays set until the band is visited";
  EXPECT_NEAR(danger->transform()->forward().x, -1, 1e-5);

  // Without a target the checker hides the effects and stops there. The flags keep their last
  // state, so only an update inside the band resets them.
  checker->targetRole = nullptr;
  checker->Update();
  EXPECT_EQ(Shown(), "-/-") << "a released tether hides both effects";
  EXPECT_TRUE(checker->tooNear) << "and keeps its flags";
}

}  // namespace
