// Other riders of a freely driven vehicle: points replayed 0.3 s late at the spacing's speed with
// the catch-up factor, the snap of a late point, the least speed, the stop at the last point and
// the heading of speed messages.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ReplayWorld.h"
#include "control/BusConfig.h"
#include "control/CBusMove.h"

using namespace controltest;
using State = CBusMove::ESpeedState;

namespace {

// A freely driven type. The back-off ratio of 50 is what turns a speed of 10 into the reverse
// limit of -5 checked below.
constexpr const char* kBusTable =
    "ID\tcontrol_type\tis_open_operation_pattern\tback_off_speed_cut_ratio\tspeedup_time\tspeedcut_time\r\n"
    "1\t0\t1\t50\t2\t4\r\n";
// is_getonbus_soon is 1 so that boarding skips the jump and the rider already sits when GetOnBus
// returns; SetUp checks this without running a frame.
constexpr const char* kSeatTable = "ID\tseat_bone\tis_getonbus_soon\r\n1\t\t1\r\n";

// Player 2 drives vehicle 50 (speed 10) from (10, 0, 10).
class VehicleReplayTest : public ReplayTest {
 protected:
  // Both tables must be loaded before GetOnBus, which needs the vehicle and seat rows. A failed
  // ASSERT here keeps the test body from running, so the tests use `mover` without checking it for
  // null.
  void SetUp() override {
    ReplayTest::SetUp();
    NewConfigInstance<BusConfig>()->LoadConfig(kBusTable);
    NewConfigInstance<BusSeatConfig>()->LoadConfig(kSeatTable);
    rider = Player(2, Vector3(10, 0, 10));
    vehicle = Monster(50, Vector3(10, 0, 10));
    vehicle->RoleSpeed = 10;
    sm->GetOnBus(2, 50, true, 1, 1, 0, false);
    ASSERT_EQ(rider->CurBusState, RoleObject::BusState::Sit);
    mover = dynamic_cast<CBusMove*>(rider->BusMove.get());
    ASSERT_TRUE(mover);
    ASSERT_TRUE(mover->IsOpenOperationMode());
  }
  float X() const { return rider->transform()->position().x; }

  RoleObject* rider = nullptr;
  RoleObject* vehicle = nullptr;
  // Borrowed from rider->BusMove, which owns it; valid only while the rider keeps that object.
  CBusMove* mover = nullptr;
};

}  // namespace

TEST_F(VehicleReplayTest, PointsReplayAThirdOfASecondLateAtTheirSpacingsSpeedWithTheCatchUpFactor) {
  const double t = Now();
  mover->AddMove(Vector3(10, 0, 10), 1, t);
  mover->AddMove(Vector3(13, 0, 10), 1, t + 0.3);
  EXPECT_FLOAT_EQ(mover->m_ActionDatas.back().param_float, 10) << "3 units in 0.3 s";
  EXPECT_FLOAT_EQ(mover->m_fAddSpeed, 0.95f);
  while (Now() < t + 0.58) Step();
  EXPECT_FLOAT_EQ(X(), 10) << "the second point is not due before its stamp plus 0.3 s";
  while (Now() < t + 0.62) Step();
  const float from = X();
  Steps(10);
  // Ten steps are 0.2 s, so the rider covers 10 * 0.95 * 0.2 = 1.9 units. Taking the difference
  // from `from` leaves out the little it moved before, and the target at x 13 is not reached yet.
  EXPECT_NEAR(X() - from, 10 * 0.95f * 0.2f, 1e-3f);
  EXPECT_FLOAT_EQ(vehicle->transform()->position().x, X()) << "the vehicle follows its driver";

  mover->AddMove(Vector3(60, 0, 10), 1, Now());  // far behind its due time
  // No step runs in between, so AddMove itself sets the new factor.
  EXPECT_FLOAT_EQ(mover->m_fAddSpeed, 1.1f);
}

// The first two calls leave a queued point and a current target, so there is something to clear.
// The third point's stamp is 1.2 s old, and the jump happens inside AddMove, without waiting for a
// frame.
TEST_F(VehicleReplayTest, APointMoreThanASecondLateSnapsTheRiderAndClearsEverything) {
  mover->AddMove(Vector3(20, 0, 10), 1, Now());
  mover->OnMove(Vector3(15, 0, 10), 1, 5);
  mover->AddMove(Vector3(30, 0, 30), 1, Now() - 1.2);
  EXPECT_NEAR((rider->transform()->position() - Vector3(30, 0, 30)).magnitude(), 0, 1e-3f);
  EXPECT_TRUE(mover->m_ActionDatas.empty());
  EXPECT_TRUE(mover->m_MoveEndPositionList.empty() && mover->m_MoveTypeList.empty() && mover->m_ListSpeed.empty());
}

// No distance in 0.3 s would give speed 0 and a rider that never arrives, so 0.5 is the floor.
// With equal stamps the division would be 0 / 0, and the speed is infinite instead.
TEST_F(VehicleReplayTest, ARepeatedPointGivesTheLeastSpeedAndAnEqualStampArrivesAtOnce) {
  const double t = Now();
  mover->AddMove(Vector3(14, 0, 10), 1, t);
  mover->AddMove(Vector3(14, 0, 10), 1, t + 0.3);
  EXPECT_FLOAT_EQ(mover->m_ActionDatas.back().param_float, 0.5f);
  mover->AddMove(Vector3(14, 0, 10), 1, t + 0.3);  // the same stamp at the same point
  EXPECT_TRUE(std::isinf(mover->m_ActionDatas.back().param_float));
  while (Now() < t + 0.7) Step();
  const Vector3 at = rider->transform()->position();
  // An infinite speed times a zero distance is NaN, which would spoil the position for good; this
  // checks that it never gets there.
  EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.z));
  EXPECT_NEAR(at.x, 14, 1e-3f);
}

// A queued action of type 1 keeps the rider moving after its last target, while type 5 lets it
// stop. The action starts 10 s ahead so that it is still waiting, and the infinite speed makes one
// UpdateMove reach the target.
TEST_F(VehicleReplayTest, TheLastTargetStopsTheRiderUnlessAWalkWaitsInTheQueue) {
  for (const int32_t waiting : {1, 5}) {
    SCOPED_TRACE(waiting);
    rider->Move(Vector3(1, 0, 0));
    ASSERT_TRUE(rider->IsMove);
    PlayerController::ActionData later;
    later.StartTime = Now() + 10;
    later.Type = waiting;
    mover->m_ActionDatas = {later};
    mover->OnMove(rider->transform()->position() + Vector3(0.01f, 0, 0), 1, std::numeric_limits<float>::infinity());
    mover->UpdateMove();
    EXPECT_TRUE(mover->m_MoveEndPositionList.empty());
    EXPECT_EQ(rider->IsMove, waiting < 5);
    mover->m_ActionDatas.clear();
  }
}

TEST_F(VehicleReplayTest, ASpeedMessageSetsTheStateAndTheHeadingTheRiderTurnsTowardATenthAFrame) {
  rider->transform()->set_rotation(engine::Quaternion::identity());
  // The heading travels in the upper 16 bits in tenths of a degree: 900 is 90 degrees, and 1800
  // below is 180.
  mover->DealWithMoveSpeed(3, 0, (900 << 16) | 1, 10);
  EXPECT_EQ(mover->m_ESpeedState, State::TypeSpeedup);
  EXPECT_FLOAT_EQ(mover->m_vecTargetEuler.y, 90);
  EXPECT_FLOAT_EQ(mover->m_fMinMoveSpeedBack, -5);
  mover->UpdateRotate();
  const float first = rider->transform()->eulerAngles().y;
  // The turn blends quaternions a tenth of the way and normalizes, using the half angle of 45
  // degrees (0.785398 rad). That gives about 8.33 degrees, not the 9 of an even split.
  EXPECT_NEAR(first, 2 * std::atan2(0.1f * std::sin(0.785398f), 0.9f + 0.1f * std::cos(0.785398f)) * 57.29578f, 0.05f);
  mover->DealWithMoveSpeed(0, 0, (1800 << 16) | 1, 10);
  EXPECT_FLOAT_EQ(mover->m_vecTargetEuler.y, 180);
  // The target is 80 units away and 80 steps cover about 16, so the rider is still travelling
  // toward +x while it turns to the message's heading.
  mover->OnMove(Vector3(90, 0, 10), 1, 10);
  Steps(80);
  EXPECT_NEAR(rider->transform()->eulerAngles().y, 180, 1);
}

TEST_F(VehicleReplayTest, BoardingForgetsTheLastPointAndTheMainPlayersOwnDrivingIsNeverReplayed) {
  mover->AddMove(Vector3(14, 0, 10), 1, Now());
  EXPECT_GE(mover->m_fLastPositonServerTime, 0);
  sm->GetOffBus(2, 1, 10, 10, 0, false);
  sm->GetOnBus(2, 50, true, 1, 1, 0, false);
  // -1 means no last point, so the first point after boarding is not measured against one from the
  // earlier ride.
  EXPECT_EQ(mover->m_fLastPositonServerTime, -1);
  EXPECT_TRUE(mover->m_ActionDatas.empty());

  RoleObject* main = MainPlayerAt(Vector3(50, 0, 50));
  RoleObject* bus = Monster(51, Vector3(50, 0, 50));
  sm->GetOnBus(1, 51, true, 1, 1, 0, false);
  auto* own = dynamic_cast<CBusMove*>(main->BusMove.get());
  ASSERT_TRUE(own);
  // At speed 10 a replayed target would carry the rider about 2 units in these ten steps; the main
  // player must stay at 50.
  own->OnMove(Vector3(60, 0, 50), 1, 10);
  Steps(10);
  EXPECT_NEAR(main->transform()->position().x, 50, 1e-3f);
  (void)bus;
}
