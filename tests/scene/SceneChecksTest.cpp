/*
 * Checks what the scene manager answers about the main player, its target and the ground: target
 * distance, path requests, riding, skill reach, blinking and floors of a house. The fixture loads
 * a small walk map built in memory, so the strip a position falls in decides what is allowed
 * there, while steps in height come from meshes that single tests add. A test places the main
 * player, changes its state or position and asks the scene manager directly or through Lua. Calls
 * passed on to a controller and messages to the player are recorded as text and compared.
 */
#include <gtest/gtest.h>

#include "walkmap/MainPlayerFindPathController.h"

#include <limits>

#include "roles/RolesPending.h"
#include "scene/ScenePorts.h"
#include "scene/SceneTestSupport.h"
#include "tools/walkmap_gen/WalkMapWriter.h"
#include "walkmap/BattleMapFixture.h"
#include "walkmap/BattleMapSupport.h"

using engine::Vector2;
using engine::Vector3;
using scenetest::SceneTest;
using walkgen::WalkMapWriter;
using walktest::kBuildingLayer;
using walktest::kTerrainLayer;
using walktest::MeshObject;

namespace {

// 100 x 40: walkable [0, 60] x [0, 40] but for door 5, the box [30, 31] x [20, 40]; blocked ground
// [60, 70], a jump strip [70, 80], a multi-layer strip [80, 90] (a house in the layer bitmap) and
// fly-only ground [90, 100].
std::vector<uint8_t> ChecksWalkMap() {
  // The strips share their x borders, so a test picks a kind of ground by x alone, for instance 65
  // for blocked ground and 95 for fly-only ground. Door 5 starts at y = 20, which leaves a way
  // past it below that.
  WalkMapWriter w(100, 40);
  w.AddRect(0, 0, 60, 40);
  w.AddRect(60, 0, 70, 40, 1);
  w.AddRect(70, 0, 80, 40, 3);
  w.AddRect(80, 0, 90, 40, 4);
  w.AddRect(90, 0, 100, 40, 5);
  w.LinkNeighbours();
  w.FillCells();
  w.AddBoxArea(2, 5, 30, 20, 31, 40);
  w.SetLayerBitmap(7, 41);
  // Marks columns 80 to 89 and rows 0 to 40, both ends included, so x = 85 is multi-layer and x =
  // 5 is not.
  for (int x = 80; x < 90; ++x)
    for (int y = 0; y <= 40; ++y) w.SetLayer(x, y, 1);
  return w.Bytes();
}

// A main-player controller with a selected target, keeping what it was asked.
struct Controller : ISceneControl {
  bool HasMainPlayerController() override { return true; }
  void Select(uint32_t id, bool manual) override { calls.push_back("Select " + std::to_string(id) + (manual ? " manual" : "")); }
  RoleObject* SelectTarget() override { return target; }
  // Logs UserId rather than the id the script passed. That shows the lookup: a call for 202 must
  // arrive here as player 2.
  void ownSideFlagChange(RoleObject& p, bool state) override {
    calls.push_back("own " + std::to_string(p.UserId) + (state ? " on" : " off"));
  }
  void enemySideFlagChange(RoleObject& p, bool state) override {
    calls.push_back("enemy " + std::to_string(p.UserId) + (state ? " on" : " off"));
  }
  // Not owned. It stays null until a test sets it, which gives the case of a controller without a
  // target.
  RoleObject* target = nullptr;
  std::vector<std::string> calls;
};

class SceneChecksTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    ASSERT_TRUE(BattleMapSupport::Instance()->CurSceneData->LoadData(ChecksWalkMap()));
    // Turns a message to the player into a "msg:" entry in scene_calls, so a test can see through
    // SceneCalls() both that it was shown and how many times.
    host->luaState->DoString(
        "VerticalMsgPanel = {ShowMsg = function(m) scene_calls[#scene_calls + 1] = 'msg:' .. m end}");
  }
  void TearDown() override {
    // The controller is a member of this fixture, so the port has to let go of it before the
    // fixture is destroyed.
    ScenePorts::SetControl(nullptr);
    SceneTest::TearDown();
  }
  // A terrain strip over z in [0, 40] from x0 to x1 at height y.
  static void Ground(float x0, float x1, float y) {
    MeshObject("strip", kTerrainLayer, {{x0, 0, x1, 40, y, y}});
  }
  Controller controller;
};

}  // namespace

TEST_F(SceneChecksTest, TargetLengthNeedsTheControllerAndATarget) {
  RoleObject* main = MainPlayerAt(Vector3(1, 0, 1));
  RoleObject* target = AddMonster(9, 0, 4, 5, 7);
  ASSERT_TRUE(main && target);
  // Without a controller the length is the largest float, which puts the target out of reach of an
  // ordinary range check. With a controller but no target it is 0 instead.
  EXPECT_EQ(sm->TargetLength(), 3.4028235e38f);
  // Lua numbers are doubles, so the literal is the exact double value of the largest float; a
  // rounded one would not compare equal.
  EXPECT_EQ(Lua("tostring(SceneManager.Instance:TargetLength() == 3.4028234663852886e38)"), "true");
  ScenePorts::SetControl(&controller);
  EXPECT_EQ(sm->TargetLength(), 0);
  controller.target = target;
  // From (1, 1) to (4, 5) on the ground is 3 and 4 units, hence 5, although the target hangs 30
  // units up.
  target->transform()->set_position(Vector3(4, 30, 5));
  EXPECT_FLOAT_EQ(sm->TargetLength(), 5) << "the height does not count";
}

TEST_F(SceneChecksTest, SelectionAndSideFlagsGoToTheController) {
  MainPlayerAt(Vector3(1, 0, 1));
  AddPlayer(2, 202, 5, 5);
  Lua("SceneManager.Instance:Select(9, true)");
  EXPECT_EQ(sm->MainPlayerSelectId, 9u) << "kept without the controller too";
  ScenePorts::SetControl(&controller);
  Lua("SceneManager.Instance:Select(2, false)");
  Lua("SceneManager.Instance:ownSideFlagChange(202, true)");
  Lua("SceneManager.Instance:enemySideFlagChange(202, false)");
  // No player has the id 999, so the controller must not be called and the list below has no entry
  // for it.
  Lua("SceneManager.Instance:enemySideFlagChange(999, true)");
  EXPECT_EQ(sm->MainPlayerSelectId, 2u);
  EXPECT_EQ(controller.calls, (std::vector<std::string>{"Select 2", "own 2 on", "enemy 2 off"}));
}

TEST_F(SceneChecksTest, PathRequestsTellThePlayerOnceWhenNoPathIsFound) {
  RoleObject* main = MainPlayerAt(Vector3(5, 0, 5));
  // Makes 1001 the current map, so the request that names it below is a path within the map, while
  // 1002 needs a transfer.
  sm->MapId = 1001;
  MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get();
  ASSERT_NE(paths, nullptr);
  Lua("SceneManager.Instance:FindPath({x = 20, y = 10})");
  EXPECT_EQ(paths->state(), MainPlayerFindPathController::FindPathType::FindPath);
  Lua("SceneManager.Instance:FindPath({x = 20, y = 10}, 1001)");
  EXPECT_EQ(SceneCalls(), "") << "reachable: nothing to tell";
  // x = 95 lies on the fly-only strip, which cannot be walked to. The exact comparison below also
  // fails if the message is sent twice.
  Lua("SceneManager.Instance:FindPath({x = 95, y = 10})");
  EXPECT_EQ(SceneCalls(), "msg:NoAutoFindPath");
  ClearSceneCalls();
  sm->ChangeMapFindPath(Vector2(20, 10), 1002);  // no route: waits for a transfer
  EXPECT_EQ(MainPlayerFindPathController::Route().mapIndex, -1);
  EXPECT_EQ(SceneCalls(), "msg:NoAutoFindPath");
  ClearSceneCalls();
  sm->JumpMapFindPath(Vector2(3, 4), 1002, 2);
  EXPECT_TRUE(paths->IsTransMap());
  EXPECT_FLOAT_EQ(MainPlayerFindPathController::Route().findPathRadius, 2);
  // The last argument is the id of the role to approach. Here 1 is the main player itself, so the
  // stored target is main.
  sm->SkillFindPath(11, 3, 1);
  EXPECT_EQ(paths->state(), MainPlayerFindPathController::FindPathType::Skill);
  EXPECT_EQ(paths->skillFindPathTarget.get(), main);
  // An unknown role must leave the running request alone, so the skill id stays 11 from the call
  // before.
  sm->SkillFindPath(12, 3, 77);  // no such role: nothing
  EXPECT_EQ(paths->skillFindPathId, 11);
  EXPECT_EQ(SceneCalls(), "");
  // The route is reached without an object and would outlive this test, so it is reset for the
  // next one.
  MainPlayerFindPathController::Route() = {};
}

TEST_F(SceneChecksTest, TheFlyingFlagComesFromMountsAndFlyingSeats) {
  RoleObject* main = MainPlayerAt(Vector3(5, 0, 5));
  using Bus = RoleObject::BusMode;
  EXPECT_FALSE(sm->MainPlayerFlies());
  main->m_eHorseLandFly = RoleObject::ELandHorseFlyState::TypeSkyMove;
  EXPECT_TRUE(sm->MainPlayerFlies());
  main->m_eHorseLandFly = RoleObject::ELandHorseFlyState::TypeGroundMove;
  // A flying seat needs two things at once, a flying bus mode and the Sit state; the steps below
  // take away one at a time.
  main->CurBusMode = Bus::FlyClientAuto;
  EXPECT_FALSE(sm->MainPlayerFlies()) << "not seated yet";
  main->CurBusState = RoleObject::BusState::Sit;
  EXPECT_TRUE(sm->MainPlayerFlies());
  main->CurBusMode = Bus::Server;
  EXPECT_FALSE(sm->MainPlayerFlies());
}

TEST_F(SceneChecksTest, RideDismountAndPathChecksFollowTheStateAndTheGround) {
  // With no main player yet, each of these checks has to answer false instead of reaching for a
  // missing role.
  EXPECT_FALSE(sm->CanRideHorse());
  EXPECT_FALSE(sm->CanDownHorse());
  EXPECT_FALSE(sm->CanFindPath());
  EXPECT_FALSE(sm->PlayerStateCanFindPath());
  RoleObject* main = MainPlayerAt(Vector3(5, 0, 5));
  EXPECT_TRUE(sm->CanRideHorse());
  EXPECT_TRUE(sm->CanFindPath());
  EXPECT_TRUE(sm->PlayerStateCanFindPath());
  main->IsDrop = true;
  EXPECT_FALSE(sm->CanRideHorse());
  EXPECT_FALSE(sm->CanFindPath());
  EXPECT_FALSE(sm->PlayerStateCanFindPath());
  main->IsDrop = false;
  main->IsJump = true;
  EXPECT_FALSE(sm->PlayerStateCanFindPath());
  main->IsJump = false;
  // Dismounting is refused only over the fly-only strip. Blocked ground, the jump and multi-layer
  // strips and even the inside of door 5 at x = 30.5 allow it.
  const struct {
    float x;
    bool down;
  } areas[] = {{5, true}, {65, true}, {75, true}, {85, true}, {95, false}, {30.5f, true}};
  for (const auto& a : areas) {
    main->transform()->set_position(Vector3(a.x, 0, 25));
    EXPECT_EQ(sm->CanDownHorse(), a.down) << a.x;
  }
}

TEST_F(SceneChecksTest, CanUseSkillReachesFiftyUnitsOverGroundWithoutStepsOrDoors) {
  RoleObject* main = MainPlayerAt(Vector3(5, 0, 5));
  RoleObject* near = AddMonster(9, 0, 55, 5);
  RoleObject* beyond = AddMonster(10, 0, 55.01f, 5);
  RoleObject* above = AddMonster(11, 0, 5, 55, 100);
  ASSERT_TRUE(main && near && beyond && above);
  // The limit is 50 units and includes its end: 55 - 5 = 50 passes, 55.01 - 5 = 50.01 does not.
  // These two lie at z = 5, clear of door 5, which starts at z = 20.
  near->transform()->set_position(Vector3(55, 0, 5));
  beyond->transform()->set_position(Vector3(55.01f, 0, 5));
  // 50 units away on the ground and 100 up is about 112 in a straight line, so this passes only if
  // the height is left out of the range.
  above->transform()->set_position(Vector3(5, 100, 5 + 50));
  EXPECT_EQ(Lua("tostring(SceneManager.Instance:CanUseSkill(9))"), "true");
  EXPECT_FALSE(sm->CanUseSkill(10));
  EXPECT_TRUE(sm->CanUseSkill(11)) << "a height difference alone is in range";
  EXPECT_FALSE(sm->CanUseSkill(99));

  // Door 5 stands between (25, 30) and (35, 30); a monster row may ignore it.
  main->transform()->set_position(Vector3(25, 0, 30));
  near->transform()->set_position(Vector3(35, 0, 30));
  EXPECT_FALSE(sm->CanUseSkill(9));
  auto row = Row(40);
  row->IgnoreCollider = true;
  near->monsterTab = row;
  EXPECT_TRUE(sm->CanUseSkill(9));
  // The player stands where the monster stood and gets the same row, so the only difference left
  // is the kind of role.
  AddPlayer(2, 202, 35, 30);
  sm->GetRoleObject(2)->monsterTab = row;
  EXPECT_FALSE(sm->CanUseSkill(2)) << "a player never ignores the door";
}

TEST_F(SceneChecksTest, CanUseSkillRefusesAStepUpAbove1Point2OrADropBelow5) {
  // Samples from x = 5 lie at 5, 5.5, ...: a ground change at x = 10.25 falls between 10 and 10.5.
  const struct {
    const char* what;
    float before, after;
    bool pass;
  } cases[] = {
      {"rise of 1.2", 0, 1.2f, true},
      {"rise of 1.21", 0, 1.21f, false},
      {"fall of 5.0", 5.0f, 0, true},
      {"fall of 5.01", 5.01f, 0, false},
  };
  RoleObject* main = MainPlayerAt(Vector3(5, 0, 5));
  RoleObject* target = AddMonster(9, 0, 15, 5);
  ASSERT_TRUE(main && target);
  for (const auto& c : cases) {
    // Two strips meet at x = 10.25, and both roles stand on their own strip's height, so the one
    // step on the line is the change under test. Both limits themselves still pass.
    auto* low = MeshObject("before", kTerrainLayer, {{0, 0, 10.25f, 40, c.before, c.before}});
    auto* high = MeshObject("after", kTerrainLayer, {{10.25f, 0, 20, 40, c.after, c.after}});
    main->transform()->set_position(Vector3(5, c.before, 5));
    target->transform()->set_position(Vector3(15, c.after, 5));
    EXPECT_EQ(sm->CanUseSkill(9), c.pass) << c.what;
    // Removed at once, so that the next case does not sample this case's ground.
    engine::Object::DestroyImmediate(low->gameObject());
    engine::Object::DestroyImmediate(high->gameObject());
  }
}

TEST_F(SceneChecksTest, BlinkEndsAtTheMoveOrOneUnitBeforeAStepUp) {
  EXPECT_EQ(sm->BlinkEnd(6), Vector2(0, 0));
  RoleObject* main = MainPlayerAt(Vector3(10, 0, 5));
  // A turn of 90 degrees about y makes +x the facing, so a blink of 6 from x = 10 ends at 16.
  main->transform()->set_eulerAngles(Vector3(0, 90, 0));  // facing +x
  walktest::ExpectNear(sm->BlinkEnd(6), Vector2(16, 5), "flat ground: the whole blink");
  walktest::ExpectNear(sm->BlinkEnd(0.4f), Vector2(10.4f, 5), "shorter than the body radius");

  // A kerb of 0.8 from x = 10.25 to 12: the first sample (t = 0.5) is already on it.
  auto* kerb = MeshObject("kerb", kTerrainLayer, {{10.25f, 0, 12, 40, 0.8f, 0.8f}});
  // The sample at x = 10.5 is refused and the end is taken one unit before it, 9.5. The result is
  // not held at the starting point, so it can lie behind the player.
  walktest::ExpectNear(sm->BlinkEnd(6), Vector2(9.5f, 5), "half a unit behind the start");
  engine::Object::DestroyImmediate(kerb->gameObject());
  // A lower step is climbed.
  kerb = MeshObject("kerb", kTerrainLayer, {{10.25f, 0, 12, 40, 0.69f, 0.69f}});
  walktest::ExpectNear(sm->BlinkEnd(6), Vector2(16, 5), "a step of 0.69");
  engine::Object::DestroyImmediate(kerb->gameObject());

  // Moving, the move direction counts, not the facing.
  main->IsMove = true;
  main->MoveDir = Vector3(0, 0, 1);
  walktest::ExpectNear(sm->BlinkEnd(6), Vector2(10, 11), "along the move");
  walktest::ExpectNear(sm->SkillDirctionPosition(), Vector2(11, 5), "one unit ahead of the facing");
  // The y of these two-part positions carries the world z, here 5.
  EXPECT_EQ(Lua("SceneManager.Instance:SkillDirctionPosition().y"), "5");
}

TEST_F(SceneChecksTest, OnAMultiLayerHouseMovingSkillsAndMountsKeepToTheFloors) {
  EXPECT_FALSE(sm->CanUseMoveSkill());
  // The house's floor slab: underside 3, top 3.2, over the terrain at 0.
  MeshObject("slab", kBuildingLayer, {{80, 0, 90, 40, 3.2f, 3.2f}, {80, 0, 90, 40, 3.0f, 3.0f, false}});
  RoleObject* main = MainPlayerAt(Vector3(5, 0, 5));
  EXPECT_TRUE(sm->CanUseMoveSkill()) << "not in a multi-layer zone";
  EXPECT_FALSE(sm->GetIsMultiLayer(Vector2(5, 5)));
  EXPECT_EQ(Lua("tostring(SceneManager.Instance:GetIsMultiLayer({x = 85, y = 5}))"), "true");
  const struct {
    float height;
    bool moveSkill, ride;
  } cases[] = {{0, true, false}, {2.39f, true, true}, {3.2f, false, true}};
  // On the ground under the slab a moving skill is allowed and mounting is not; on top, at 3.2, it
  // is the other way round. At 2.39, still below the underside at 3, both are allowed.
  for (const auto& c : cases) {
    main->transform()->set_position(Vector3(85, c.height, 5));
    EXPECT_EQ(sm->CanUseMoveSkill(), c.moveSkill) << c.height;
    EXPECT_EQ(sm->CanRideHorse(), c.ride) << c.height;
  }
}
