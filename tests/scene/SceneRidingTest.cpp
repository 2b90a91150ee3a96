// The scene manager's riding and screen members on the real registries, a real main camera and a
// real Lua host: mounts and multi-seat seats now or replayed, the camera touched only for the main
// player, screen sectors, NPC look-ups by type and animations on scene objects.
#include <gtest/gtest.h>

#include "walkmap/MainPlayerFindPathController.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "roles/CMultiplayerHorse.h"
#include "roles/RolesPending.h"
#include "scene/ScenePorts.h"
#include "scene/SceneTestSupport.h"

using engine::Vector3;
using scenetest::SceneTest;

namespace {

// A camera manager that notes the mounts' requests.
struct FakeCamera : ISceneCamera {
  std::vector<std::string> calls;
  bool Exists() override { return true; }
  void Set3DCameraAngle(bool force) override { calls.push_back(force ? "3d:on" : "3d:off"); }
  void SetCameraLockPlayerDirect(bool, float yaw, float time) override {
    calls.push_back("lock:" + std::to_string(std::lround(yaw)) + ":" + std::to_string(std::lround(time)));
  }
  void SetAutoPathRotate(bool on) override { calls.push_back(on ? "path:on" : "path:off"); }
};

struct FakeMainControl : ISceneControl {
  int32_t horseInits = 0;
  bool HasMainPlayerController() override { return true; }
  void InitHorseMoveState() override { ++horseInits; }
};

class SceneRidingTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    ScenePorts::SetCamera(&camera);
    ScenePorts::SetControl(&control);
  }
  void TearDown() override {
    ScenePorts::SetCamera(nullptr);
    ScenePorts::SetControl(nullptr);
    SceneTest::TearDown();
  }
  // The replay controller of another player.
  static PendingRolePart& Replay(RoleObject& ro) {
    return dynamic_cast<PendingRolePart&>(*ro.PlayerController);
  }
  FakeCamera camera;
  FakeMainControl control;
};

}  // namespace

TEST_F(SceneRidingTest, ScreenSectorsAroundTheCentre) {
  engine::GameObject* camObject = engine::GameObject::Create("Main Camera");
  camObject->set_tag("MainCamera");
  auto* cam = camObject->AddComponent<engine::Camera>();
  camObject->transform()->set_position(Vector3(0, 0, -20));
  AddMonster(30, 0, 0, 0);
  EXPECT_EQ(sm->GetRoleUIArea(999), -1);
  const float cx = static_cast<float>(engine::Screen::width() / 2);
  const float cy = static_cast<float>(engine::Screen::height() / 2);
  // The role put where the screen shows it at `degrees` from straight up, on the left or right.
  auto areaAt = [&](double degrees, bool left) {
    const double r = 100, rad = degrees * std::numbers::pi / 180;
    const double dx = (left ? -1 : 1) * r * std::sin(rad);
    const Vector3 screen(cx + static_cast<float>(dx), cy + static_cast<float>(r * std::cos(rad)), 20);
    sm->GetRoleObject(30)->transform()->set_position(cam->ScreenToWorldPoint(screen));
    return sm->GetRoleUIArea(30);
  };
  struct Case {
    double degrees;
    int32_t left, right;
  };
  for (const Case& c : std::vector<Case>{{10, 3, 5}, {22.5, 3, 5}, {45, 0, 5}, {67.5, 0, 5}, {100, 1, 6},
                                          {112.5, 1, 7}, {135, 2, 7}, {157.5, 2, 7}, {170, 4, 4}}) {
    EXPECT_EQ(areaAt(c.degrees, true), c.left) << c.degrees << " left";
    EXPECT_EQ(areaAt(c.degrees, false), c.right) << c.degrees << " right";
  }
  // Straight above the centre is the right half's top.
  sm->GetRoleObject(30)->transform()->set_position(cam->ScreenToWorldPoint(Vector3(cx, cy + 50, 20)));
  EXPECT_EQ(Lua("tostring(SceneManager.Instance:GetRoleUIArea(30))"), "5");
}

TEST_F(SceneRidingTest, ScreenAndFacingQueries) {
  RoleObject* ro = AddMonster(30, 0, 0, 0);
  ro->transform()->set_rotation(engine::Quaternion::Euler(0, -90, 0));
  EXPECT_NEAR(sm->GetRoleDirect(30), 270, 0.01);
  EXPECT_EQ(sm->GetRoleDirect(999), 0);
  ro->IsInScreen = true;
  EXPECT_TRUE(sm->IsRoleInScreen(30));
  ro->IsInScreen = false;
  EXPECT_FALSE(sm->IsRoleInScreen(30));
  EXPECT_FALSE(sm->IsRoleInScreen(999));
  EXPECT_EQ(sm->GetRoleUIArea(30), -1);  // no main camera
}

TEST_F(SceneRidingTest, NpcsByMonsterType) {
  Row(7);
  Row(-3);
  AddMonster(30, 7, 0, 0);
  AddMonster(31, 99, 0, 0);  // no monster row: type 0
  AddMonster(32, -3, 0, 0);
  AddMonster(33, 7, 0, 0);
  EXPECT_EQ(sm->GetNpcByTabId(7), 30u);
  EXPECT_EQ(sm->GetNpcByTabId(0), 31u);
  EXPECT_EQ(sm->GetNpcByTabId(static_cast<uint32_t>(-3)), 0u);  // a negative type never matches
  EXPECT_EQ(Lua("tostring(SceneManager.Instance:GetNpcByTabId(5))"), "0");
}

TEST_F(SceneRidingTest, RideHorseStatesAndDismountClearsTheSeat) {
  RoleObject* main = MainPlayerAt(Vector3(0, 0, 0), 1);
  main->set_LandFlyState(true);
  sm->RideHorse(1, true, false, true, "fx/land.prefab", true, false);
  EXPECT_EQ(main->GetLandHorseState(), RoleObject::ELandHorseFlyState::TypeSkyMove);
  EXPECT_EQ(main->m_strLandHorseEffectPath, "fx/land.prefab");
  EXPECT_TRUE(main->MultiplayerHorseComponent());
  EXPECT_EQ(control.horseInits, 1);
  sm->RideHorse(1, true, false, false, "fx/land.prefab", false, false);  // no land-fly load: no effect
  EXPECT_EQ(main->GetLandHorseState(), RoleObject::ELandHorseFlyState::TypeNone);
  EXPECT_EQ(main->m_strLandHorseEffectPath, "");
  // A dismount walks on to the end of a flight that landed beside it.
  MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get();
  ASSERT_NE(paths, nullptr);
  paths->m_bFlyJoinFindPathState = true;
  paths->m_vecFlyJoinFindPathTargetPosition = Vector3(3, 4, 0);
  sm->RideHorse(1, false, false, false, "", false, false);
  EXPECT_FALSE(main->MultiplayerHorse());
  EXPECT_EQ(control.horseInits, 3);
  EXPECT_FALSE(paths->m_bFlyJoinFindPathState);
  EXPECT_EQ(paths->GetTargetPos(), engine::Vector2(3, 4));
  // On the ground, a land-fly ride starts on the ground.
  RoleObject* other = AddPlayer(2, 202, 5, 5);
  sm->RideHorse(2, true, false, true, "fx", false, false);
  EXPECT_EQ(other->GetLandHorseState(), RoleObject::ELandHorseFlyState::TypeGroundMove);
  EXPECT_EQ(control.horseInits, 3);
}

TEST_F(SceneRidingTest, OnlyTheMainPlayersSeatTouchesTheCamera) {
  RoleObject* main = MainPlayerAt(Vector3(0, 0, 0), 1);
  RoleObject* master = AddPlayer(2, 202, 5, 5);
  RoleObject* other = AddPlayer(3, 203, 6, 6);
  sm->GetOnMultiplayerHorse(3, 2, "seat1", 0, false, "ride", false);  // another player, no animation
  ASSERT_TRUE(other->MultiplayerHorseComponent());
  EXPECT_TRUE(master->MultiplayerHorseComponent()->HasSeater(other));
  EXPECT_TRUE(camera.calls.empty());
  sm->GetOnMultiplayerHorse(1, 2, "seat2", 0, true, "ride", false);
  EXPECT_TRUE(master->MultiplayerHorseComponent()->HasSeater(main));
  EXPECT_EQ(camera.calls, (std::vector<std::string>{"3d:on", "path:on"}));
  sm->GetOnMultiplayerHorse(1, 999, "seat2", 0, true, "ride", false);  // an unknown master
  EXPECT_EQ(camera.calls.size(), 2u);
  camera.calls.clear();
  main->transform()->set_rotation(engine::Quaternion::Euler(0, 30, 0));
  sm->GetOffMutliplayerHorse(1, 4, 5, 65000, true);
  EXPECT_FALSE(master->MultiplayerHorseComponent()->HasSeater(main));
  EXPECT_EQ(camera.calls, (std::vector<std::string>{"3d:off", "lock:30:10"}));
}

TEST_F(SceneRidingTest, AnotherPlayersAnimatedSeatWaitsForTheServerClock) {
  ticks = engine::TimeSpan::TicksPerSecond * 60;  // server time 60 s
  RoleObject* master = AddPlayer(2, 202, 5, 5);
  RoleObject* other = AddPlayer(3, 203, 6, 6);
  sm->GetOnMultiplayerHorse(3, 2, "seat1", 61, true, "ride", false);
  EXPECT_FALSE(master->MultiplayerHorseComponent()->HasSeater(other));
  // The seat and the leave at 65000 thousandths go to the replay controller, which character
  // control's tests play on the server clock.
  sm->GetOffMutliplayerHorse(3, 1, 1, 65000, true);
  Seconds(0.25f);
  EXPECT_FALSE(master->MultiplayerHorseComponent()->HasSeater(other));
  EXPECT_EQ(Replay(*other).Count("AddGetOnRide"), 1);
  EXPECT_EQ(Replay(*other).Count("AddGetOffRide"), 1);
  EXPECT_TRUE(camera.calls.empty());
}

TEST_F(SceneRidingTest, AnimationsOnSceneObjectsNeedAModelAndAController) {
  RoleObject* ro = AddMonster(30, 0, 0, 0);
  engine::GameObject* holder = engine::GameObject::Create("holder");
  ro->transform()->SetParent(holder->transform(), false);
  EXPECT_FALSE(sm->CanPlayAnimation(holder));  // the model has no animation player before it loads
  EXPECT_FALSE(sm->CanPlayAnimation(nullptr));
  engine::GameObject* bare = engine::GameObject::Create("bare");
  sm->SetLayer(bare, 5);
  EXPECT_EQ(bare->layer(), 5);
  sm->SetRoleObjLayer(bare, 6);  // no model: nothing
  EXPECT_EQ(bare->layer(), 5);
  sm->SetRoleObjLayer(holder, 7);
  EXPECT_EQ(holder->layer(), 7);
  EXPECT_EQ(ro->gameObject()->layer(), 7);
  sm->SetObjRot(bare, Vector3(0, 45, 0));
  EXPECT_NEAR(bare->transform()->localEulerAngles().y, 45, 0.01);
  // Scripts reach every form; objects without a controller or model play nothing.
  EXPECT_EQ(Lua("(function() local s = SceneManager.Instance local g = GameObject.Find('bare') "
                "s:PlayAnimation(g, 'attack') s:PlayAnimation(g, 'attack', 1) s:PlayAnimation(30, 'attack') "
                "s:PlayAnimation(30, 'attack', 2) s:PlayAnimation(30, 4) s:PlayAction(30, 2) "
                "return tostring(s:CanPlayAnimation(g)) end)()"),
            "false");
}
