// Skill ranges, ground warnings, buff rings, vehicle weapon stages, client area skills and the
// path arrow strip, from the scripts' arguments to the skill managers' calls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/render/MeshFilter.h"
#include "engine/text/NumberFormat.h"
#include "roles/BuffConfig.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "roles/SkillTab.h"
#include "scene/ScenePorts.h"
#include "scene/SceneTestSupport.h"

using engine::Vector2;
using engine::Vector3;
using scenetest::SceneTest;

namespace {

// Ring checkers as the gameplay keeps them: "start <id> <outer> <param>" and "stop".
struct Rings : ISceneRingCheckers {
  // Both radii are cut to whole numbers and joined by a dash, so role 30 with radii 0 and 6 and
  // parameter 4 is noted as "start 30 0-6 4".
  void Start(engine::GameObject&, float inner, float outer, uint32_t id, int32_t param) override {
    calls.push_back("start " + std::to_string(id) + " " + std::to_string(static_cast<int>(inner)) + "-" +
                    std::to_string(static_cast<int>(outer)) + " " + std::to_string(param));
  }
  void Stop(engine::GameObject&) override { calls.push_back("stop"); }
  std::vector<std::string> calls;
};

// Tests place roles and skill rows by hand, call the scene manager and compare whole lists of
// noted text, so an extra, missing or reordered call fails as well as a wrong number.
class SceneRangesTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    ScenePorts::SetRingCheckers(&rings);
    host->luaState->DoString(R"(
    )");
  }
  void TearDown() override {
    // The port holds a pointer to a member of this fixture, so it must let go before the fixture
    // is destroyed.
    ScenePorts::SetRingCheckers(nullptr);
    SceneTest::TearDown();
  }
  // Writes a skill row straight into the table, replacing a row with the same id. The order of
  // `params` depends on the range type: 1 is a ring (inner, outer), 2 a sector (angle, outer) and
  // 3 a rectangle (length, width, gap in front). The fixed warning time of 2 is the last number in
  // the expected ring and sector texts.
  void Skill(int32_t id, int32_t range, int32_t fireTarget, std::vector<float> params) {
    auto row = std::make_shared<SkillTab>();
    row->Id = id;
    row->RangeType = range;
    row->FireTargetType = fireTarget;
    row->WarningTime = 2;
    row->RangeParam = params;
    RolesPorts::SkillRows().rows[id] = row;
  }

  Rings rings;
};

TEST_F(SceneRangesTest, EachTargetGetsItsOwnShapeAimedFromTheCaster) {
  AddPlayer(20, 120, 0, 0);
  AddMonster(30, 7, 10, 10)->transform()->set_position(Vector3(10, 2, 10));  // on a ledge
  Skill(5, 3, 0, {8, 2, 1});  // rectangle 8 long, 2 wide, 1 in front
  // The id list and the two coordinate lists pair up by index: 30 takes (10, 0), 31 takes (0, 10)
  // and 32 takes (-3, 0). Only the direction counts for a rectangle: its centre lies 8 / 2 + 1 = 5
  // along the unit direction, so (-3, 0) gives -5,0,0. With fire target type 0 the monster's own
  // position and height play no part.
  sm->AddSkillRange(20, std::vector<uint32_t>{30, 31, 32}, {10, 0, -3}, {0, 10, 0}, 5, 99);
  EXPECT_EQ(ScenePorts::SkillRanges().ranges, (std::vector<std::string>{"rect 5 5,0,0 1,0,0 2 8 2", "rect 5 0,0,5 0,0,1 2 8 2",
                                                         "rect 5 -5,0,0 -1,0,0 2 8 2"}));

  // A ring placed by its target: the registered one's position (height included) is added, an
  // unregistered one's is the zero vector; a sector keeps its forward as given.
  ScenePorts::SkillRanges().ranges.clear();
  Skill(6, 1, 3, {1, 4});
  // Fire target type 3 adds the role's position to the offset: 30 stands at (10, 2, 10), so (1, 1)
  // becomes 11,2,11, while 99 keeps 3,0,4.
  sm->AddSkillRange(20, std::vector<uint32_t>{30, 99}, {1, 3}, {1, 4}, 6, 0);
  Skill(7, 2, 0, {90, 6});
  sm->AddSkillRange(20, std::vector<uint32_t>{30}, {0}, {3}, 7, 0);
  EXPECT_EQ(ScenePorts::SkillRanges().ranges, (std::vector<std::string>{"ring 6 11,2,11 1 4 2", "ring 6 3,0,4 1 4 2",
                                                         "sector 7 0,0,0 0,0,3 0 6 90 2"}));
  // Unknown casters and skills add nothing.
  sm->AddSkillRange(77, std::vector<uint32_t>{30}, {0}, {3}, 7, 0);
  sm->AddSkillRange(20, std::vector<uint32_t>{30}, {0}, {3}, 8, 0);
  EXPECT_EQ(ScenePorts::SkillRanges().ranges.size(), 3u);
}

TEST_F(SceneRangesTest, ShortListsAndShortSizesSkipTheirShapeAndAreLoggedOncePerSkill) {
  AddPlayer(20, 120, 0, 0);
  Skill(5, 3, 0, {8, 2});  // a rectangle needs three sizes
  sm->AddSkillRange(20, std::vector<uint32_t>{30}, {1}, {1}, 5, 0);
  sm->AddSkillRange(20, std::vector<uint32_t>{30}, {1}, {1}, 5, 0);
  Skill(6, 1, 0, {1, 4});
  // Only index 0 has both coordinates. Target 31 lacks the second one and 32 lacks both, so one
  // ring is drawn and the two skipped targets still share a single log entry.
  sm->AddSkillRange(20, std::vector<uint32_t>{30, 31, 32}, {1, 2}, {1}, 6, 0);
  EXPECT_EQ(ScenePorts::SkillRanges().ranges, (std::vector<std::string>{"ring 6 1,0,1 1 4 2"}));
  int logged5 = 0, logged6 = 0;
  for (const std::string& e : errors) {
    if (e.find("skill 5") != std::string::npos) ++logged5;
    if (e.find("skill 6") != std::string::npos) ++logged6;
  }
  EXPECT_EQ(logged5, 1);
  EXPECT_EQ(logged6, 1);

  // Emptied so that the check below can only match an error from the warning call.
  errors.clear();
  sm->ShowSkillWarning(20, std::vector<uint32_t>{30, 31}, {1}, {}, 3, 1, 10, 4, "w.mat");
  EXPECT_TRUE(shownWarnings.warnings.empty());
  EXPECT_TRUE(HasError("ShowSkillWarning"));
}

TEST_F(SceneRangesTest, WarningsCentreRectanglesHalfAUnitPastTheirWidthAndRingOnlyRegisteredRoles) {
  AddPlayer(20, 120, 0, 0);
  AddMonster(30, 7, 5, 5);
  // The offset (0, 20) is reduced to the direction 0,1, and its length does not move the centre.
  // The centre is the width 4 plus 0.5, not the 5 that half the length would give.
  sm->ShowSkillWarning(20, std::vector<uint32_t>{30}, {0}, {20}, 3, 1.5f, 10, 4, "w.mat");
  // Centre 4.5 ahead and 10 long: from 0.5 behind the caster to 9.5 in front.
  EXPECT_EQ(shownWarnings.warnings, (std::vector<std::string>{"rect 0,4.5 0,1 4 10 w.mat 1.5"}));

  shownWarnings.warnings.clear();
  // Here the sector's direction is normalised, (0, -2) to 0,-1, unlike the sector of
  // AddSkillRange, which passes its forward on at full length.
  sm->ShowSkillWarning(20, std::vector<uint32_t>{30}, {0}, {-2}, 2, 1, 60, 7, "s.mat");
  EXPECT_EQ(shownWarnings.warnings, (std::vector<std::string>{"sector 0,0 0,-1 7 0 60 s.mat 1"}));
  shownWarnings.rings.clear();
  // A ring is tied to a role rather than to a point, so the unregistered 99 is passed over and the
  // loop still reaches 30. The radius is the last size, 5.
  sm->ShowSkillWarning(20, std::vector<uint32_t>{99, 30}, {0, 0}, {0, 0}, 1, 3, 1, 5, "r.mat");
  EXPECT_EQ(shownWarnings.rings, (std::vector<std::string>{"30:5:r.mat:3"}));
}

TEST_F(SceneRangesTest, BuffRingsWatchOtherRolesOnlyAndStopKeepsTheChecker) {
  auto buffs = NewConfigInstance<BuffConfig>();
  buffs->LoadConfig("ID\tWarningRadius\r\n9\t6\r\n");
  MainPlayerAt(Vector3(0, 0, 0));
  AddMonster(30, 7, 5, 5);
  sm->StartBuffRingChecker(1, 9, 4);   // the main player's own id
  sm->StartBuffRingChecker(30, 8, 4);  // no such buff
  sm->StartBuffRingChecker(31, 9, 4);  // not registered
  sm->StartBuffRingChecker(30, 9, 4);
  sm->StopBuffRingChecker(30);
  // The first three starts leave no trace. The outer radius 6 comes from the WarningRadius of buff
  // 9, and the inner one is 0.
  EXPECT_EQ(rings.calls, (std::vector<std::string>{"start 30 0-6 4", "stop"}));
}

TEST_F(SceneRangesTest, AreaSkillsStartOnTheLocalClockAndPathPointsHeadToTheirNext) {
  struct AoeSkills : ISceneAoeSkills {
    void AddSkill(uint32_t uid, int32_t id, uint32_t att, float start, uint32_t seed, Vector2 pos, Vector2 target,
                  uint32_t role1, uint32_t role2, uint32_t param) override {
      added.push_back(std::to_string(uid) + " " + std::to_string(id) + " " + std::to_string(att) + " " +
                      std::to_string(seed) + " " + P(pos) + " " + P(target) + " " + std::to_string(role1) + " " +
                      std::to_string(role2) + " " + std::to_string(param));
      // Kept apart from the text because the start is a computed float and needs a tolerance.
      starts.push_back(start);
    }
    void RemoveSkill(uint32_t uid) override { removed.push_back(uid); }
    static std::string P(Vector2 p) { return engine::FormatGeneral(p.x) + "," + engine::FormatGeneral(p.y); }
    std::vector<std::string> added;
    std::vector<float> starts;
    std::vector<uint32_t> removed;
  } aoe;
  ScenePorts::SetAoeSkills(&aoe);
  Seconds(3);
  // A server clock of some 97 days: a float of it is a whole second coarse.
  net->set_SeverTime(8400000250.0);
  // The clock is set in milliseconds and read in seconds, about 8400000.25. Above 2^23 = 8388608
  // neighbouring floats are 1 apart, so the half second added below survives only if the
  // difference to the server clock is taken in double.
  const double server = net->SeverTime();
  // The seed 77 comes before the attacker 20 here, but the port takes the attacker first, hence
  // "20 77" in the expected text.
  sm->OnClientAoeSkill(11, 3, server + 0.5, 77, 20, 1, 2, 3, 4, 0, 0, 5);
  ASSERT_EQ(aoe.added, std::vector<std::string>{"11 3 20 77 1,2 3,4 0 0 5"});
  EXPECT_NEAR(aoe.starts[0], engine::Time::time() + 0.5f, 1e-4f) << "half a second after now";
  sm->RemoveClientAoeSkill(11);
  EXPECT_EQ(aoe.removed, std::vector<uint32_t>{11});
  ScenePorts::SetAoeSkills(nullptr);

  // The guide arrows through the presentation's path-mesh port: one component on its own object.
  struct Paths : IScenePathMesh {
    struct Point {
      Vector2 pos;
      float heading, index;
    };
    engine::Component* Create() override { return engine::GameObject::Create("pathpoint")->AddComponent<engine::MeshFilter>(); }
    void AddPoint(engine::Component&, Vector2 p, float heading, float index) override { points.push_back({p, heading, index}); }
    void Build(engine::Component&) override { ++builds; }
    std::vector<Point> points;
    int builds = 0;
  } paths;
  ScenePorts::SetPathMesh(&paths);
  sm->ShowPathMesh({Vector2(0, 0), Vector2(0, 5)});
  ASSERT_NE(sm->mPathMesh.get(), nullptr);
  ASSERT_EQ(paths.points.size(), 2u);
  // A step straight along the second axis has heading -90. The last point has no next one and
  // repeats the heading before it.
  EXPECT_FLOAT_EQ(paths.points[0].heading, -90);
  EXPECT_FLOAT_EQ(paths.points[1].heading, -90);
  EXPECT_FLOAT_EQ(paths.points[1].index, 1);
  EXPECT_EQ(paths.builds, 1);
  // This reference turns empty once the object is destroyed, which shows below that a second call
  // replaces the old strip instead of adding to it.
  engine::Ref<engine::GameObject> strip = sm->mPathMesh->gameObject();
  paths.points.clear();
  sm->ShowPathMesh({Vector2(1, 1)});
  EXPECT_FALSE(strip);
  ASSERT_NE(sm->mPathMesh.get(), nullptr);
  ASSERT_EQ(paths.points.size(), 1u);
  // A single point has no neighbour to take a direction from, so its heading is 0.
  EXPECT_FLOAT_EQ(paths.points[0].heading, 0);
  sm->DestroyPathMesh();
  EXPECT_EQ(sm->mPathMesh.get(), nullptr);
  ScenePorts::SetPathMesh(nullptr);
}

TEST_F(SceneRangesTest, TheTurretTurnsEvenWithTheMainPlayerAboardAndOtherStagesPlayOrQueue) {
  RoleObject* main = MainPlayerAt(Vector3(0, 0, 0));
  RoleObject* bus = AddMonster(40, 7, 3, 3);
  ASSERT_NE(bus, nullptr);
  main->BusRole = bus;
  // The pitch of 10 is there to show that turning the turret replaces only the yaw.
  bus->set_TargetRotation(engine::Quaternion::Euler(10, 0, 0));
  // With 10000 as the second argument the call sets the vehicle's target yaw to 45 and hands no
  // stage to the weapon skills, though the main player is aboard.
  sm->PlayClientSkillAction(1, 10000, 40, 0, 0, 45, 0, 0, 0, 0, 0);
  const Vector3 euler = bus->TargetRotation().eulerAngles();
  EXPECT_NEAR(euler.x, 10, 1e-3f);
  EXPECT_NEAR(euler.y, 45, 1e-3f);
  EXPECT_TRUE(ScenePorts::WeaponSkills().stages.empty());

  sm->PlayClientSkillAction(2, 1, 40, 0, 0, 1, 2, 3, 4, 5, 6);  // the main player aboard: at once
  EXPECT_EQ(ScenePorts::WeaponSkills().stages, (std::vector<std::string>{"2 1 40 none"}));

  // Another player drives: its replay controller takes the stage.
  main->BusRole = nullptr;
  RoleObject* driver = AddPlayer(50, 150, 3, 3);
  ASSERT_TRUE(driver && driver->PlayerController);
  bus->BusController = driver;
  sm->PlayClientSkillAction(3, 2, 40, 0, 9, 0, 0, 0, 0, 0, 0);
  // The one entry is still the stage played earlier; this call went to the driver's controller
  // instead.
  EXPECT_EQ(ScenePorts::WeaponSkills().stages.size(), 1u);
  auto* part = dynamic_cast<PendingRolePart*>(driver->PlayerController.get());
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Count("AddClientSkill(3,2)"), 1);

  // The queued stage keeps its server stamp whole: today's clock does not fit a float.
  struct StampRecorder : IRoleReplay {
    double time = 0;
    void AddClientSkill(engine::Component&, Vector3, Vector3, int32_t, int32_t, RoleObject*, double t) override {
      time = t;
    }
  } stamps;
  RolesPorts::SetReplay(&stamps);
  // Near this value floats are 128 apart, so a stamp passed through one would arrive as
  // 1735689600, more than half a minute early.
  sm->PlayClientSkillAction(3, 2, 40, 0, 1735689634.25, 0, 0, 0, 0, 0, 0);
  // Detached right after the call, while the local recorder still exists.
  RolesPorts::SetReplay(nullptr);
  EXPECT_DOUBLE_EQ(stamps.time, 1735689634.25);
}

}  // namespace
