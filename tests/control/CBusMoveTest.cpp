// Driving a freely operated vehicle: the stick's zones, speed-up, braking and reverse, turning in
// place, walls, the speed reports and the faults of the speed step, the cast and the effects.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "MainPlayerWorld.h"
#include "control/BusConfig.h"
#include "control/CBusMove.h"
#include "control/Joystick.h"
#include "engine/core/Time.h"

using namespace controltest;
using Zone = CBusMove::EMoveDirection;
using State = CBusMove::ESpeedState;

namespace {

// The follow camera of the tests with the angles and distance a vehicle pulls and swings.
class VehicleCamera : public FlatCamera {
 public:
  float CameraAngleX() override { return pitch; }
  void set_CameraAngleX(float v) override { pitch = v; }
  float CameraAngleY() override { return yaw; }
  void set_CameraAngleY(float v) override { yaw = v; }
  float CameraDistance() override { return distance; }
  void set_CameraDistance(float v) override { distance = v; }
  // The tests measure against these start values: the braking test expects a pitch of 10 - 1, the
  // type 4 test an unchanged pitch and distance of 10.
  float pitch = 10, yaw = 0, distance = 10;
};

// Vehicle types: 1 free (turns 90°/s, turns in place, reverse 50 %, up 2 s, down 4 s, a start-up
// effect of six values and cooldown 5, a braking effect of six), 2 like 1 but turning only from
// speed 2, 3 without a speed-up time, 4 with a five-value start-up effect and stick arguments
// 12|30|3. Seat 1 boards at once. The vehicle (50) moves at 10.
constexpr const char* kBusTable =
    "ID\tcontrol_type\tis_open_operation_pattern\trotate_max_speed\topen_rotate_min_move_speed\t"
    "back_off_speed_cut_ratio\tspeedup_time\tspeedcut_time\tspeedup_camera_argument\tspeedcut_camera_argument\t"
    "argu\tspeedup_effect\r\n"
    "1\t0\t1\t90\t0\t50\t2\t4\t2|3|6|0.2|0.2|0.2|5\t2|3|6|0.2|0.2|0.2\t10|40\tfx/dust.prefab\r\n"
    "2\t0\t1\t90\t2\t50\t2\t4\r\n"
    "3\t0\t1\t90\t0\t50\t\t4\r\n"
    "4\t0\t1\t90\t0\t50\t2\t4\t2|3|6|0.2|0.2\t\t12|30|3\r\n";
constexpr const char* kSeatTable = "ID\tseat_bone\tis_getonbus_soon\r\n1\t\t1\r\n";
const Vector2 kPress{200, 200};

// Seats the main player on vehicle 50 and drives it through fed touches. A test calls Board first,
// then Hold, which presses the stick on first use, then steps frames and reads the speed, state
// and zone straight from `mover`. The reports sent on the way collect in the Lua table
// bus_reports.
class VehicleTest : public MainPlayerTest {
 protected:
  void SetUp() override {
    MainPlayerTest::SetUp();
    // The camera is a member of the fixture, so TearDown has to take the pointer back before the
    // fixture is destroyed.
    ControlPorts::SetCamera(&vehicleCamera);
    // Seconds between two speed reports; the report test checks that neighbouring times lie
    // further apart than this.
    sm->SendMoveDataSpaceTime = 0.3f;
    NewConfigInstance<BusConfig>()->LoadConfig(kBusTable);
    NewConfigInstance<BusSeatConfig>()->LoadConfig(kSeatTable);
    // Stands in for the script that receives the reports and keeps their order. Lua counts from 1,
    // so Report(1, ...) is the first one sent.
    host->luaState->DoString(R"(
      bus_reports = {}
      function GameData.BusMoveReq(time, speed, word, max)
        bus_reports[#bus_reports + 1] = {time = time, speed = speed, word = word, max = max}
      end
    )");
    Body(2);
    vehicle = AddMonster(50, 0, 10, 10);
    ASSERT_TRUE(vehicle);
    // The full forward speed M. The reverse limit follows from it: 10 x 50 / 100 = 5.
    vehicle->RoleSpeed = 10;
    mover = dynamic_cast<CBusMove*>(main->BusMove.get());
    ASSERT_TRUE(mover);
    // The scripts define the report after the player was made.
    mover->m_MoveReqFunction = host->GetFunction("GameData.BusMoveReq");
    AddStick();
  }
  void TearDown() override {
    // The time scale is global, and the pause test leaves it at 0; without this line the following
    // tests would stand still.
    engine::Time::set_timeScale(1);
    ControlPorts::SetCamera(nullptr);
    MainPlayerTest::TearDown();
  }
  void AddStick() {
    engine::GameObject* root = engine::GameObject::Create("joystick");
    // Inactive while it is put together, so that the Joystick wakes only when its knob, base and
    // root are set.
    root->SetActive(false);
    root->transform()->SetParent(uiRoot->transform(), false);
    knob = engine::GameObject::Create("knob");
    base = engine::GameObject::Create("base");
    knob->transform()->SetParent(root->transform(), false);
    base->transform()->SetParent(root->transform(), false);
    auto* stick = root->AddComponent<Joystick>();
    stick->mTop = knob;
    stick->mBottom = base;
    stick->mRoot = root;
    root->SetActive(true);
  }
  void Board(int32_t type) {
    sm->GetOnBus(1, 50, true, type, 1, 0, false);
    // Seat 1 boards at once, so the state is Sit without a frame in between. A failed ASSERT
    // leaves only this helper, and the calling test runs on.
    ASSERT_EQ(main->CurBusState, RoleObject::BusState::Sit);
  }
  // The stick held at `offset` design units from where it was pressed (1.5 pixels a unit).
  void Hold(Vector2 offset) {
    // The press gets a frame of its own before the first move. Later calls only move the same
    // finger, so every offset counts from kPress: {0, 35} puts it at pixel (200, 252.5).
    if (!held) {
      Touch(0, TouchPhase::Began, kPress);
      Step(0.1f);
      held = true;
    }
    Touch(0, TouchPhase::Moved, kPress + offset * 1.5f);
    Step(0.1f);
  }
  void Release() {
    // Only queues the end of the touch; the next stepped frame delivers it. Clearing `held` makes
    // the next Hold press anew.
    Touch(0, TouchPhase::Ended, kPress);
    held = false;
  }
  // Frames of 0.1 s until `done` holds, at most `limit`; the seconds it took, or -1.
  template <class F>
  float Until(F done, int limit = 200) {
    // Steps before it asks, so a condition that already holds still costs one frame. With a
    // predicate that is always false this is a plain wait: a limit of 10 runs one second.
    for (int i = 1; i <= limit; ++i) {
      Step(0.1f);
      if (done()) return 0.1f * static_cast<float>(i);
    }
    return -1;
  }
  float Yaw() const { return main->transform()->eulerAngles().y; }
  int Reports() { return std::stoi(Lua("#bus_reports")); }
  std::string Report(int i, const char* field) { return Lua("bus_reports[" + std::to_string(i) + "]." + field); }

  VehicleCamera vehicleCamera;
  RoleObject* vehicle = nullptr;
  CBusMove* mover = nullptr;
  engine::GameObject* knob = nullptr;
  engine::GameObject* base = nullptr;
  bool held = false;
};

}  // namespace

TEST_F(VehicleTest, TheKnobsOffsetFallsInTheZonesWithItsSpeedRatio) {
  engine::GameObject* b = engine::GameObject::Create("b");
  engine::GameObject* k = engine::GameObject::Create("k");
  // With the flag set and no press, the call would answer TypeSpeedcut whatever the offset, as the
  // end of this test shows.
  mover->m_bForceSpeedcut = false;
  struct Case {
    Vector2 v;
    Zone zone;
    float ratio;
    float angle;  // for the diagonal zones
  };
  // The ratios fit (|y| - 5) / 40 backward and (y + 5) / 40 forward, limited to 1: y = 15 gives 20
  // / 40 = 0.5, y = 0 gives 0.125, y = -40 gives -35 / 40 = -0.875. Angles run clockwise from
  // straight up. {5, 20} wants 0 rather than its plain 14 degrees, which fits an angle taken from
  // the centre zone's corner at (5, 5).
  const Case cases[] = {
      {{0, 35}, Zone::TypeMoveForward, 1, 0},
      {{0, 15}, Zone::TypeMoveForward, 0.5f, 0},
      {{0, -45}, Zone::TypeMoveBack, -1, 0},
      {{0, 0}, Zone::TypeCenterZone, 0.125f, 0},
      {{0, 70}, Zone::TypeCenterZone, 1, 0},  // the outer edge is no zone
      {{40, 0}, Zone::TypeRotateRight, 0.125f, 0},
      {{-40, 0}, Zone::TypeRotateLeft, 0.125f, 0},
      {{5, 20}, Zone::TypeMoveForwardAndRotateRight, 0.625f, 0},  // left edges belong to their zone
      {{40, 40}, Zone::TypeMoveForwardAndRotateRight, 1, 45},
      {{40, -40}, Zone::TypeMoveBackAndRotateRight, -0.875f, 135},
      {{-40, -40}, Zone::TypeMoveBackAndRotateLeft, -0.875f, 225},
      {{-40, 40}, Zone::TypeMoveForwardAndRotateLeft, 1, 315},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.v.x) + "," + std::to_string(c.v.y));
    // The base stands off the origin, so a zone taken from the knob's own position instead of the
    // difference would come out wrong.
    b->transform()->set_localPosition(Vector3(3, 4, 0));
    k->transform()->set_localPosition(Vector3(3 + c.v.x, 4 + c.v.y, 0));
    // -1 is none of the expected angles, so it shows whether the call wrote to `euler`.
    Vector3 euler(0, -1, 0);
    EXPECT_EQ(mover->GetMoveDirection(b, k, euler), c.zone);
    EXPECT_FLOAT_EQ(mover->m_fCurrentSpeedRatio, c.ratio);
    // Zones 5 to 8 are the diagonals, the ones that hand back an angle; for the others `euler`
    // must stay as it was passed in.
    const int z = static_cast<int>(c.zone);
    if (z >= 5 && z <= 8) EXPECT_NEAR(euler.y, c.angle, 1e-3f);
    else EXPECT_EQ(euler.y, -1);
  }
  Vector3 euler(0, 0, 0);
  EXPECT_EQ(mover->GetMoveDirection(nullptr, k, euler), Zone::TypeNone);
  mover->m_bForceSpeedcut = true;  // released, and the move record is not pressed
  EXPECT_EQ(mover->GetMoveDirection(b, k, euler), Zone::TypeSpeedcut);
}

TEST_F(VehicleTest, StickAnglesMapToZonesAndRatios) {
  mover->m_bForceSpeedcut = false;
  // This overload knows just the steps 0, 0.5 and 1 with a sign: a side zone gives 0 here, where
  // the knob's offset gave 0.125. Straight ahead reaches 7.5 degrees to the right, edge included,
  // so 7.6 is already a diagonal.
  const std::pair<float, std::pair<Zone, float>> cases[] = {
      {0, {Zone::TypeMoveForward, 1}},         {7.5f, {Zone::TypeMoveForward, 1}},
      {7.6f, {Zone::TypeMoveForwardAndRotateRight, 0.5f}}, {90, {Zone::TypeRotateRight, 0}},
      {120, {Zone::TypeMoveBackAndRotateRight, -0.5f}},    {180, {Zone::TypeMoveBack, -1}},
      {200, {Zone::TypeMoveBackAndRotateLeft, -0.5f}},     {270, {Zone::TypeRotateLeft, 0}},
      {300, {Zone::TypeMoveForwardAndRotateLeft, 0.5f}},   {352.6f, {Zone::TypeMoveForward, 1}},
  };
  for (const auto& [angle, want] : cases) {
    SCOPED_TRACE(angle);
    EXPECT_EQ(mover->GetMoveDirection(Vector3(0, angle, 0)), want.first);
    EXPECT_FLOAT_EQ(mover->m_fCurrentSpeedRatio, want.second);
  }
  // An angle past 360 is not wrapped round to 40; it falls in no zone.
  EXPECT_EQ(mover->GetMoveDirection(Vector3(0, 400, 0)), Zone::TypeNone);
  mover->m_bForceSpeedcut = true;
  EXPECT_EQ(mover->GetMoveDirection(Vector3(0, 90, 0)), Zone::TypeSpeedcut);
}

TEST_F(VehicleTest, ForwardReachesTheMoveSpeedAfterTheSpeedUpTimeAndAReleaseBrakesToAStop) {
  Board(1);
  const Vector3 start = At();
  Hold({0, 35});
  // 10 in 2 s is 0.5 a frame, so about 20 frames; the tolerance allows for one frame more or less.
  const float up = Until([&] { return mover->m_fCurrentSpeed >= 10; });
  EXPECT_NEAR(up, 2.0f, 0.15f);
  // The last step must land on the limit exactly and not run past it.
  EXPECT_FLOAT_EQ(mover->m_fCurrentSpeed, 10);
  Step(0.1f);
  EXPECT_EQ(mover->m_ESpeedState, State::TypeConstSpeedForword);
  EXPECT_GT(At().z, start.z + 5) << "the vehicle drives along its forward";

  Release();
  // From full speed the braking time is 4 x 10 / 10 = 4 s; from half speed it would be 2 s.
  const float down = Until([&] { return mover->m_fCurrentSpeed == 0; });
  EXPECT_NEAR(down, 4.0f, 0.15f) << "speedcut_time x v / M";
  EXPECT_EQ(mover->m_ESpeedState, State::TypeSpeedStop);
  EXPECT_FALSE(main->IsMove);
}

TEST_F(VehicleTest, APartBackSettlesBelowTheReverseLimitAndFullBackAtIt) {
  Board(1);
  Hold({0, -25});  // ratio -0.5
  // The target is the ratio times the reverse limit: -0.5 x 5 = -2.5.
  EXPECT_GT(Until([&] { return mover->m_fCurrentSpeed <= -2.5f; }), 0);
  // Three more frames show that the speed has settled and was not just passing through -2.5. The
  // state stays TypeSpeedcut because the reverse limit itself is not reached.
  Until([] { return false; }, 3);
  EXPECT_FLOAT_EQ(mover->m_fCurrentSpeed, -2.5f);
  EXPECT_EQ(mover->m_ESpeedState, State::TypeSpeedcut);
  Hold({0, -50});  // past -45: the knob's design units come from pixels, a hair short of exact
  EXPECT_GT(Until([&] { return mover->m_ESpeedState == State::TypeConstSpeedBack; }), 0);
  EXPECT_FLOAT_EQ(mover->m_fCurrentSpeed, -5) << "-M x back_off_speed_cut_ratio / 100";
}

TEST_F(VehicleTest, APureSideZoneTurnsAStandingVehicleInPlaceOnlyWithoutALeastSpeed) {
  for (const int32_t type : {1, 2}) {
    SCOPED_TRACE(type);
    Board(type);
    // The first round leaves the rider turned. Both the rotation and its target go back, or a
    // leftover target could turn the vehicle again.
    main->transform()->set_rotation(engine::Quaternion::identity());
    main->set_TargetRotation(engine::Quaternion::identity());
    const Vector3 start = At();
    Hold({40, 0});
    // One second at 90 degrees a second is 90; the frames inside Hold may add a little, hence the
    // tolerance of 12.
    Until([] { return false; }, 10);
    EXPECT_FLOAT_EQ(mover->m_fCurrentSpeed, 0) << "a side zone never starts the vehicle";
    EXPECT_NEAR((At() - start).magnitude(), 0, 1e-4f);
    if (type == 1) EXPECT_NEAR(Yaw(), 90, 12) << "90 degrees a second, full rate straight to the side";
    else EXPECT_NEAR(Yaw(), 0, 1e-3f);
    Release();
    Step(0.1f);
    // Leaves the seat so that the next round boards afresh with the other type's settings.
    sm->GetOffBus(1, 1, 10, 10, 0, false);
  }
}

TEST_F(VehicleTest, AWallAheadKeepsThePositionWhileTheHeadingTurns) {
  Board(1);
  Hold({0, 35});
  Until([&] { return mover->m_fCurrentSpeed >= 3; });
  const Vector3 at = At();
  // The box is 0.5 deep and centred 1.5 ahead, so its near face stands 1.25 in front of the rider.
  Box(at + Vector3(0, 2, 1.5f), Vector3(20, 10, 0.5f));
  Hold({40, 40});
  // Read after Hold has stepped its frame, so only the turning of the next half second counts.
  const float yaw = Yaw();
  Until([] { return false; }, 5);
  EXPECT_NEAR((At() - at).magnitude(), 0, 0.05f);
  EXPECT_GT(Yaw(), yaw + 5);
}

TEST_F(VehicleTest, AReversingVehicleCastsBackwardOverItsTravelAndAHalfUnit) {
  Board(1);
  main->transform()->set_rotation(engine::Quaternion::identity());
  main->set_TargetRotation(engine::Quaternion::identity());
  // Fixes the travel part of the cast: 20 x 0.1 + 0.5 = 2.5 reaches the wall 2.3 behind the body,
  // 10 x 0.1 + 0.5 = 1.5 does not.
  net->ServerDeltaTimeLimit = 0.1f;
  mover->m_fCurrentSpeed = -20;  // casts 2.5 backward
  // The body is 1.4 deep: its back face stands 0.7 behind the rider.
  Box(At() + Vector3(0, 3, -0.7f - 2.3f - 0.25f), Vector3(20, 10, 0.5f));
  // The sign of the current speed picks the direction of the cast, so this one call serves driving
  // forward and reversing.
  EXPECT_TRUE(mover->CheckMoveForword());
  mover->m_fCurrentSpeed = -10;  // casts 1.5: the wall lies beyond
  EXPECT_FALSE(mover->CheckMoveForword());
  mover->m_fCurrentSpeed = 20;  // forward: nothing ahead
  EXPECT_FALSE(mover->CheckMoveForword());
}

TEST_F(VehicleTest, ReportsGoAtOnceThenMoreThanTheSpacingApartWithStateAndYawInOneWord) {
  Board(1);
  Hold({0, 35});
  // Frames are 0.1 s and the gap must exceed 0.3 s, so a report goes out every third or fourth
  // frame: at least five in two seconds.
  Until([] { return false; }, 20);
  ASSERT_GE(Reports(), 5);
  EXPECT_EQ(BusSpeedWord::State(std::stoi(Report(1, "word"))), static_cast<int32_t>(State::TypeSpeedup));
  for (int i = 2; i <= Reports(); ++i)
    EXPECT_GT(std::stod(Report(i, "time")) - std::stod(Report(i - 1, "time")), 0.3 - 1e-9) << i;
  EXPECT_EQ(Report(Reports(), "max"), "10");

  // The word carries the yaw in tenths of a degree above bit 16: 359.95 gives 3599.5, which must
  // be cut to 3599, since 3600 would be a full turn.
  main->transform()->set_rotation(engine::Quaternion::Euler(0, 359.95f, 0));
  // Puts the last report far into the past, so the spacing cannot hold back the one sent by hand
  // below.
  mover->m_fLastSendTime = -1e30;
  mover->m_fCurrentSpeed = 12;  // above the move speed: limited
  mover->SendMoveSpeed();
  const int32_t word = std::stoi(Report(Reports(), "word"));
  EXPECT_EQ(word >> 16, 3599);
  EXPECT_EQ(BusSpeedWord::State(word), static_cast<int32_t>(mover->m_ESpeedState));
  EXPECT_EQ(Report(Reports(), "speed"), "10");
  EXPECT_EQ(BusSpeedWord::State((1800 << 16) | 1), 1);
  EXPECT_FLOAT_EQ(BusSpeedWord::Yaw((1800 << 16) | 1), 180);
}

TEST_F(VehicleTest, APausedGameKeepsTheSpeedAndEveryFigureFinite) {
  Board(1);
  Hold({0, 35});
  Until([&] { return mover->m_fCurrentSpeed >= 4; });
  const float speed = mover->m_fCurrentSpeed;
  // Frames now take no game time, so any figure divided by the frame time would turn infinite or
  // NaN.
  engine::Time::set_timeScale(0);
  Until([] { return false; }, 8);
  EXPECT_FLOAT_EQ(mover->m_fCurrentSpeed, speed);
  EXPECT_TRUE(std::isfinite(At().x) && std::isfinite(At().z));
  // Without a report the Lua lookup below would fail instead of testing a speed.
  ASSERT_GT(Reports(), 0);
  EXPECT_TRUE(std::isfinite(std::stod(Report(Reports(), "speed"))));
}

TEST_F(VehicleTest, ATypeWithoutASpeedUpTimeReachesItsTargetAtOnce) {
  Board(3);
  Hold({0, 35});
  // Stops in the first frame with any speed. A ramp like type 1's would show about 0.5 there, not
  // 10.
  Until([&] { return mover->m_fCurrentSpeed > 0; }, 5);
  EXPECT_FLOAT_EQ(mover->m_fCurrentSpeed, 10);
}

TEST_F(VehicleTest, ABrakingEffectIsScaledOnceByTheSpeedItStartedAt) {
  Board(1);
  Step(0.05f);  // the effect steps by this frame's time
  mover->m_fCurrentSpeed = 5;  // half the move speed
  // Captures the ratio of the present speed to the move speed, 5 / 10; the effect started next is
  // scaled by it.
  mover->ClearSpeedChangeData(Zone::TypeCenterZone, false);
  EXPECT_FLOAT_EQ(mover->m_fRotateRatio, 0.5f);
  const std::vector<float> args{2, 3, 6, 1, 1, 1};
  mover->UpdateRotate(&args, false);
  // Scaling in every call would shrink the 6 to almost nothing after nine calls; a single scaling
  // leaves 3.
  for (int i = 0; i < 9; ++i) mover->SetRotateChange(Zone::TypeCenterZone);
  ASSERT_EQ(mover->m_fRotateArgument.size(), 6u);
  EXPECT_FLOAT_EQ(mover->m_fRotateArgument[2], 3) << "6 x 0.5, not decaying frame by frame";
  EXPECT_NEAR(vehicleCamera.pitch, 10 - 1, 1e-4f) << "the full pitch change, scaled, while held";
}

TEST_F(VehicleTest, TheTypesStickArgumentsAndEffectsApplyOnlyWhenComplete) {
  Board(1);  // "argu" of two values: the defaults stay
  EXPECT_FLOAT_EQ(mover->m_fDirectionSize, 10);
  EXPECT_FLOAT_EQ(mover->m_fSpeedOffsetMaxDistance, 40);
  EXPECT_FLOAT_EQ(mover->m_fCameraRotateRotio, 2);
  EXPECT_TRUE(mover->m_ListAllSpeedupEffect.empty()) << "a path without a bone loads nothing";
  sm->GetOffBus(1, 1, 10, 10, 0, false);

  Board(4);
  EXPECT_FLOAT_EQ(mover->m_fDirectionSize, 12);
  EXPECT_FLOAT_EQ(mover->m_fSpeedOffsetMaxDistance, 30);
  EXPECT_FLOAT_EQ(mover->m_fCameraRotateRotio, 3);
  // Five camera values: the start-up sound plays, the camera and the body stay.
  Hold({0, 30});
  Until([&] { return mover->m_fCurrentSpeed > 2; });
  // The sound state changes although the camera effect is dropped: five values are one short of
  // the six it needs.
  EXPECT_EQ(mover->m_EAudioSpeedState, State::TypeSpeedup);
  EXPECT_FLOAT_EQ(vehicleCamera.pitch, 10);
  EXPECT_FLOAT_EQ(vehicleCamera.distance, 10);
}
