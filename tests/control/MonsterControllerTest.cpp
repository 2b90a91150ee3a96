// A monster's replay on the real walk map: facing, task moves with their vanish, the walk's stop
// rule, the riders of a server-driven vehicle and the late flush.
#include <gtest/gtest.h>

#include "control/ReplayWorld.h"
#include "engine/math/Quaternion.h"

using controltest::ReplayTest;
using engine::Vector2;
using engine::Vector3;

namespace {

bool Near(Vector3 a, Vector3 b) { return (a - b).magnitude() < 1e-3f; }

class MonsterControllerTest : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    ro = Monster(30, Vector3(10, 0, 10));
    c = &M(ro);
  }
  Vector3 At() const { return ro->transform()->position(); }
  double DueStamp() const { return Now() - 0.3; }
  RoleObject* ro = nullptr;
  MonsterController* c = nullptr;
};

}  // namespace

TEST_F(MonsterControllerTest, AFacingOfNinetyDegreesFacesPlusX) {
  c->AddSetDir(90, DueStamp());
  Step();
  EXPECT_PRED2(Near, ro->TargetRotation() * Vector3(0, 0, 1), Vector3(1, 0, 0));
}

TEST_F(MonsterControllerTest, ATaskMoveWithHideEndsHiddenAndTheQueueRunsOnWhileHidden) {
  c->AddTaskMove(14, 10, true);
  Steps(16);  // the record is due after the replay delay
  EXPECT_TRUE(c->IsTaskMove);
  EXPECT_TRUE(ro->IsMove);
  Steps(60);
  EXPECT_PRED2(Near, At(), Vector3(14, 0, 10));
  EXPECT_FALSE(c->IsTaskMove);
  EXPECT_FALSE(ro->IsMove);
  EXPECT_TRUE(ro->HideStop);
  c->AddSetDir(90, DueStamp());
  Step();
  EXPECT_PRED2(Near, ro->TargetRotation() * Vector3(0, 0, 1), Vector3(1, 0, 0));
}

TEST_F(MonsterControllerTest, TheWalkGoesOnWhileAMoveRecordWaitsAndStopsForASkillRecord) {
  c->AddMove(Vector2(10.5f, 10), DueStamp());
  c->AddMove(Vector2(11, 10), Now() + 1);
  Steps(10);
  EXPECT_PRED2(Near, At(), Vector3(10.5f, 0, 10));
  EXPECT_TRUE(ro->IsMove);
  c->ActionDatas.clear();
  c->AddMove(Vector2(11, 10), DueStamp());
  c->AddSkillStop(1, Now() + 1);
  Steps(10);
  EXPECT_PRED2(Near, At(), Vector3(11, 0, 10));
  EXPECT_FALSE(ro->IsMove);
}

TEST_F(MonsterControllerTest, TheRidersOfAServerDrivenVehicleStandWhereItStoodBeforeEachStep) {
  RoleObject* rider = Player(40, Vector3(0, 0, 0));
  rider->CurBusState = RoleObject::BusState::Sit;
  ro->CurBusMode = RoleObject::BusMode::Server;
  ro->BusSeater = {engine::Ref<RoleObject>(rider)};
  c->AddMove(Vector2(30, 10), DueStamp());
  Step();
  for (int i = 0; i < 5; ++i) {
    const Vector3 before = At();
    Step();
    EXPECT_GT(At().x, before.x);
    EXPECT_PRED2(Near, rider->transform()->position(), before);
  }
  // A late move carries the rider too, and plays the queued records at once.
  const Vector3 before = At();
  c->AddSpeedChange(8, Now() + 5);
  c->AddMove(Vector2(50, 50), Now() - 1.5);
  EXPECT_PRED2(Near, At(), Vector3(50, 0, 50));
  EXPECT_PRED2(Near, rider->transform()->position(), before);
  EXPECT_FLOAT_EQ(ro->RoleSpeed, 8);
  EXPECT_TRUE(c->ActionDatas.empty() && c->MoveEndPositionList.empty());
  EXPECT_EQ(c->counts.LateFlushes, 1);
}

// The scene manager's life and speed changes and a role's server-timed skill use reach the real
// controllers and play on their stamps.
TEST_F(ReplayTest, SceneEventsOfOtherRolesPlayOnTheirControllersOnTheServerClock) {
  RoleObject* main = MainPlayerAt(Vector3(0, 0, 0));
  RoleObject* other = Player(2, Vector3(5, 0, 5));
  RoleObject* monster = Monster(30, Vector3(3, 0, 3));
  sm->SetAlive(1, 2);
  EXPECT_TRUE(main->Dead);  // the main player at once
  sm->SetAlive(2, 2);
  sm->SetAlive(30, 2);
  EXPECT_FALSE(other->Dead);
  EXPECT_FALSE(monster->Dead);
  sm->OnFighterChangeMoveSpeed(2, 8);
  EXPECT_FLOAT_EQ(other->RoleSpeed, 5);
  Step();
  EXPECT_TRUE(other->Dead);  // no stamp: played at the controller's next step
  EXPECT_TRUE(monster->Dead);
  EXPECT_FLOAT_EQ(other->RoleSpeed, 5);  // the speed waits for the replay delay
  Steps(16);
  EXPECT_FLOAT_EQ(other->RoleSpeed, 8);

  // A skill stop within the replay delay is queued, one past it plays at once.
  monster->OnSkillStop(4, Now() - 0.2);
  EXPECT_EQ(M(monster).ActionDatas.size(), 1u);
  monster->OnSkillStop(4, Now() - 0.4);
  EXPECT_EQ(M(monster).ActionDatas.size(), 1u);
  Steps(8);
  EXPECT_TRUE(M(monster).ActionDatas.empty());
}
