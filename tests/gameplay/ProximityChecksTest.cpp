// Rings around roles, the dungeon-teleport report, gather flags and gears under the main player's
// scene taps.
#include <gtest/gtest.h>

#include "core/ConstDefine.h"
#include "engine/camera/Camera.h"
#include "engine/input/InputFeed.h"
#include "engine/physics/Collider.h"
#include "gameplay/GameplayTestSupport.h"
#include "gameplay/ProximityChecks.h"
#include "hud/HudPorts.h"

namespace {

using engine::Vector3;

// The tests move the main player, or tap the screen, and compare the reports the checks send to
// the scripts. A ring compares the player's distance from its carrier with two bounds on each step
// and reports only when the answer changes, so its remembered state matters as much as the
// position. Teleport records also report only changes, while gather flags and gears report clicks.
// TakeCalls empties the list, so each expectation covers just the reports since the one before.
class ProximityChecksTest : public gameplaytest::GameplayTest {
 protected:
  void SetUp() override {
    GameplayTest::SetUp();
    main = MainPlayerAt(Vector3(0, 0, 0));
    carrier = engine::GameObject::Create("carrier");
    carrier->transform()->set_position(Vector3(10, 3, 10));
    ring = carrier->AddComponent<RingChecker>();
  }
  void StandAt(float x, float z, float height = 0) { main->transform()->set_position(Vector3(x, height, z)); }

  RoleObject* main = nullptr;
  engine::GameObject* carrier = nullptr;
  RingChecker* ring = nullptr;
};

TEST_F(ProximityChecksTest, ARingHoldsItsBoundsOnTheGroundPlaneWhateverTheHeight) {
  // The offsets are from the carrier. (3, 4) lies exactly 5 away and counts as inside, as does 2
  // with an inner bound of 2, while 1.99 falls into the hole.
  struct Case {
    float inner, outer, dx, dz, height;
    bool inside;
  } cases[] = {
      {0, 5, 5, 0, 0, true},       {0, 5, 3, 4, 0, true},     {0, 5, 5.01f, 0, 0, false},
      {0, 5, 0, 5, 40, true},      {2, 5, 0, 0, 0, false},    {2, 5, 2, 0, 0, true},
      {2, 5, 1.99f, 0, -20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.inner << "-" << c.outer << " at (" << c.dx << ", " << c.dz << ")");
    ring->Init(c.inner, c.outer, 61, 9);
    // The carrier stands at (10, 3, 10), so only x and z are offset; the heights 40 and -20 must
    // not change the answer.
    StandAt(10 + c.dx, 10 + c.dz, c.height);
    EXPECT_EQ(ring->InRingArea(), c.inside);
  }
  sm->MainPlayer = nullptr;
  // The role still exists and is put on the ring's centre, so only the cleared MainPlayer can make
  // the answer false.
  StandAt(10, 10);
  ring->Init(0, 5, 61, 9);
  EXPECT_FALSE(ring->InRingArea()) << "no main player";
  Step();
  EXPECT_EQ(TakeCalls(), "") << "the step waits for a main player";
}

TEST_F(ProximityChecksTest, ARingReportsEdgesAndADisabledRingFreezesUntilConfiguredAgain) {
  ring->Init(0, 5, 61, 9);
  StandAt(40, 40);
  Step();
  // The ring starts with nobody inside, so a first step with the player about 42 units away is no
  // change.
  EXPECT_EQ(TakeCalls(), "");
  StandAt(12, 12);
  // (12, 12) is about 2.83 from the carrier, within 5; three steps inside give a single entry.
  Step(3);
  EXPECT_EQ(TakeCalls(), "OnPlayerEnterRingChecker:61:9");
  StandAt(40, 40);
  Step(2);
  EXPECT_EQ(TakeCalls(), "OnPlayerLeaveRingChecker:61:9");

  StandAt(12, 12);
  Step();
  TakeCalls();
  ring->set_enabled(false);
  StandAt(40, 40);
  Step(2);
  EXPECT_EQ(TakeCalls(), "") << "a disabled ring sends no leave call";
  EXPECT_TRUE(ring->inArea);
  StandAt(12, 12);
  // Init forgets that the player was inside. Without that the next step would see no change, as
  // the player is inside again, and no entry with the new number 10 would be sent.
  ring->Init(0, 5, 61, 10);
  ring->set_enabled(true);
  Step();
  EXPECT_EQ(TakeCalls(), "OnPlayerEnterRingChecker:61:10") << "configured again: a new entry";
}

TEST_F(ProximityChecksTest, ATeleportRecordReportsEachChangeOnce) {
  DupTeleport teleport;
  teleport.nUniqueID = 62;
  teleport.nTabID = 7;
  ClearSceneCalls();
  teleport.SetInOrOut(true);
  teleport.SetInOrOut(true);
  teleport.SetInOrOut(false);
  teleport.SetInOrOut(false);
  // Each report gives the state, then nTabID, then nUniqueID; the repeated calls add nothing.
  EXPECT_EQ(TeleportCalls(), "tp:true:7:62 tp:false:7:62");
}

TEST_F(ProximityChecksTest, AGatherFlagReportsItsRolesIdFromTheMonsterLayer) {
  auto* flag = engine::GameObject::Create("flag")->AddComponent<GatherFlag>();
  EXPECT_EQ(flag->gameObject()->layer(), ConstDefine::Layer::Monster);
  // This id is above 2147483647, the largest signed 32-bit number, so it reaches the script intact
  // only if it is passed as unsigned.
  flag->UniqueId = 4000000001u;
  flag->Click();
  EXPECT_EQ(TakeCalls(), "OnClickGatherFlag:4000000001");
  // The head display's gather-flag effect gets its flag from the gameplay.
  engine::GameObject* effect = engine::GameObject::Create("gather effect");
  HudPorts::GatherFlags().Add(*effect, 77);
  ASSERT_TRUE(effect->GetComponent<GatherFlag>());
  EXPECT_EQ(effect->GetComponent<GatherFlag>()->UniqueId, 77u);
}

// A gear box in front of the main camera, far from the main player's own click box.
class GearClickTest : public ProximityChecksTest {
 protected:
  void SetUp() override {
    ProximityChecksTest::SetUp();
    engine::GameObject* camObject = engine::GameObject::Create("Main Camera");
    camObject->set_tag("MainCamera");
    camObject->transform()->set_position(Vector3(50, 1, 30));
    camera = camObject->AddComponent<engine::Camera>();
    engine::GameObject* gearObject = engine::GameObject::Create("gear");
    gearObject->transform()->set_position(Vector3(50, 1, 50));
    // The box goes on before GearObject, which has switched it off by the time the test body reads
    // it, with no frame run in between.
    box = gearObject->AddComponent<engine::BoxCollider>();
    box->size = Vector3(2, 2, 2);
    gear = gearObject->AddComponent<GearObject>();
    gear->GearId = 5;
  }
  engine::Vector2 OnScreen() const {
    const Vector3 p = camera->WorldToScreenPoint(gear->transform()->position());
    return engine::Vector2(p.x, p.y);
  }
  // The touch lasts `framesHeld` steps, which decides whether it counts as a click; the two steps
  // after the release let the click be handled before calls are read.
  void Tap(engine::Vector2 at, int framesHeld) {
    engine->inputFeed().Touch(0, engine::TouchPhase::Began, at.x, at.y);
    Step(framesHeld);
    engine->inputFeed().Touch(0, engine::TouchPhase::Ended, at.x, at.y);
    Step(2);
  }

  engine::Camera* camera = nullptr;
  engine::BoxCollider* box = nullptr;
  GearObject* gear = nullptr;
};

TEST_F(GearClickTest, AGearIsClickableOnlyWhileItsColliderIsOn) {
  EXPECT_EQ(gear->gameObject()->layer(), ConstDefine::Layer::Monster);
  EXPECT_FALSE(box->enabled()) << "a gear starts in a state other than 1";
  Tap(OnScreen(), 1);
  EXPECT_EQ(TakeCalls(), "") << "state 0 or 2: the ray passes through";

  // Switching the collider on by hand takes the place of the state change; from here the ray can
  // hit the gear.
  box->set_enabled(true);  // the gear's state is 1
  Tap(OnScreen(), 1);
  EXPECT_EQ(TakeCalls(), "ClickGear:5");
  Tap(OnScreen(), 12);
  EXPECT_EQ(TakeCalls(), "") << "held 0.4 s: no click";
  Tap(engine::Vector2(2, 2), 1);
  EXPECT_EQ(TakeCalls(), "") << "a tap beside the gear";
}

}  // namespace
