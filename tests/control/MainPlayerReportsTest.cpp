#include <gtest/gtest.h>

#include <cmath>

#include "control/MainPlayerWorld.h"

namespace {

using controltest::MainPlayerTest;
using engine::Vector2;
using engine::Vector3;
using Peer = MainPlayerControllerPeer;

TEST_F(MainPlayerTest, AfterAStopTheFirstDueWalkReportOnlyArmsAndTheNextFrameSends) {
  Walk(Vector2(1, 0));  // 10.25: due, but only arms
  EXPECT_TRUE(TakeReports().empty());
  EXPECT_TRUE(control->isSendMove);
  Walk(Vector2(1, 0));  // 10.5: sent
  EXPECT_EQ(TakeReports(), std::vector<std::string>{Move(1, 10.5, At())});
  EXPECT_NEAR(At().x, 12.5f, 1e-4f);  // 5 units/s, two frames of 0.25 s

  Walk(Vector2(1, 0));  // 10.75: exactly the spacing after the last report, not yet due
  EXPECT_TRUE(TakeReports().empty());

  Step();  // released: the stop report, then the speed-down call
  EXPECT_EQ(TakeReports(), std::vector<std::string>{Move(1, 11, Vector3(13.75f, 0, 10))});
  EXPECT_FALSE(main->IsMove);
  EXPECT_FALSE(control->isSendMove);
  EXPECT_EQ(Lua("table.concat(speeddowns, ' ')"), "true nil false");

  Walk(Vector2(0, 1), 0.3f);  // 11.3: due after the stop, only arms
  EXPECT_TRUE(TakeReports().empty());
  Walk(Vector2(0, 1), 0.3f);
  EXPECT_EQ(TakeReports(), std::vector<std::string>{Move(1, 11.6, At())});
  Step();
  Step();  // standing still: the stop was reported, nothing more
  TakeReports();
  Step();
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(MainPlayerTest, ThrottledReportsAreDueOnlyStrictlyAfterTheSpacing) {
  Peer::SendMove(*control, Vector3(1, 0, 1), 5, true);
  EXPECT_EQ(TakeReports(), std::vector<std::string>{Move(5, 10, Vector3(1, 0, 1))});
  net->ServerFrameTime = 10.25;
  Peer::SendMove(*control, Vector3(2, 0, 1), 5, true);
  EXPECT_TRUE(TakeReports().empty());
  net->ServerFrameTime = 10.5;
  Peer::SendMove(*control, Vector3(2, 0, 1), 5, true);
  EXPECT_EQ(TakeReports(), std::vector<std::string>{Move(5, 10.5, Vector3(2, 0, 1))});
}

TEST_F(MainPlayerTest, OnlyLandingAndTheLandMountStatesAreReportedAtTheLastPosition) {
  const Vector3 p(3, 0, 4);
  Peer::SendMove(*control, p, 1, false);
  ASSERT_EQ(TakeReports().size(), 1u);
  struct Case {
    int type;
    bool sent;
  } cases[] = {{1, false}, {5, false}, {4, true}, {17, true}, {18, true}, {3, false}};
  for (const Case& c : cases) {
    Peer::SendMove(*control, p, c.type, false);
    EXPECT_EQ(TakeReports().size(), c.sent ? 1u : 0u) << "type " << c.type;
  }
}

TEST_F(MainPlayerTest, ReportsDuringATeleportOrASceneLoadAreDropped) {
  main->teleportType = 1;
  Peer::SendMove(*control, Vector3(5, 0, 5), 4, false);
  main->teleportType = 0;
  sm->IsLoading = true;
  Peer::SendMove(*control, Vector3(6, 0, 5), 4, false);
  sm->IsLoading = false;
  EXPECT_TRUE(TakeReports().empty());
  control->StopTeleport();  // the teleport's end: an immediate walk report
  EXPECT_EQ(TakeReports(), std::vector<std::string>{Move(1, 10, At())});
}

TEST_F(MainPlayerTest, EnteringAForceSendsTheOwnSpeedAndThrottledStepsTheirAverageSpeed) {
  MoveForceManager::Instance->AddForce(1, 1, Vector2(0, 0), Vector2(1, 0));  // wind of 1.5 along x
  Step(0.5f);  // the force is found at the end of this frame
  EXPECT_TRUE(control->HasMoveForce);
  EXPECT_TRUE(TakeReports().empty());
  Step(0.5f);  // entry at 11 from (10, 0, 10), then a step not yet due
  EXPECT_EQ(TakeReports(), std::vector<std::string>{"force 5 11.00 5.0000 10.0000 0.0000 10.0000 false"});
  EXPECT_NEAR(At().x, 10.75f, 1e-4f);  // a standing role is pushed too
  Step(0.5f);  // 1.5 units in 0.5 s
  EXPECT_EQ(TakeReports(), std::vector<std::string>{"force 1 11.50 3.0000 11.5000 0.0000 10.0000 false"});
  MoveForceManager::Instance->RemoveAllForce();
  Step(0.5f);  // still pushed by the forces found last frame; then none
  TakeReports();
  Walk(Vector2(0, 1), 0.5f);  // the first move step without forces reports leaving
  const std::vector<std::string> left = TakeReports();
  ASSERT_FALSE(left.empty());
  EXPECT_EQ(left[0].rfind("force 6 12.50 ", 0), 0u) << left[0];
}

// Two force reports in one frame (the entry and a drop start) have no interval between them.
TEST_F(MainPlayerTest, TwoForceReportsInOneFrameCarryTheOwnSpeedNotAnInfiniteOne) {
  Terrain({{0, 0, 10.5f, 20, 2, 2}});  // a platform 2 high ending at x 10.5
  Put(Vector3(10, 2, 10));
  MoveForceManager::Instance->AddForce(2, 1, Vector2(0, 0), Vector2(1, 0));  // wind of 4 along x
  Step();
  TakeReports();
  Step();  // entry, and the push off the edge starts a drop
  const std::vector<std::string> got = TakeReports();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "force 5 10.50 5.0000 10.0000 2.0000 10.0000 false");
  EXPECT_EQ(got[1], "force 1 10.50 5.0000 11.0000 2.0000 10.0000 false");
  EXPECT_TRUE(main->IsDrop);
}

// A clock set back gives a negative frame time: the step holds still and no report goes out with
// a negative speed.
TEST_F(MainPlayerTest, AClockSetBackMovesNothingAndReportsNoNegativeSpeed) {
  MoveForceManager::Instance->AddForce(2, 1, Vector2(0, 0), Vector2(1, 0));
  Step(0.5f);
  Step(0.5f);  // entry at 11 and the first push
  TakeReports();
  const Vector3 before = At();
  net->ServerFrameTime -= 1;
  net->ServerDeltaTimeLimit = -1;
  player->Step(0.25f);
  EXPECT_EQ(At(), before);
  MoveForceManager::Instance->RemoveAllForce();
  Step(0.05f);  // the forces found before the removal still act, with the clock behind the last report
  Walk(Vector2(0, 1), 0.05f);  // leaving the force area
  for (const std::string& report : TakeReports()) {
    if (report.rfind("force", 0) != 0) continue;
    float speed = -1;
    ASSERT_EQ(std::sscanf(report.c_str(), "force %*d %*f %f", &speed), 1) << report;
    EXPECT_TRUE(std::isfinite(speed) && speed >= 0) << report;
  }
  EXPECT_GE(At().x, before.x);
}

}  // namespace
