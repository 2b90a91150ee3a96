#include <gtest/gtest.h>

#include "control/ClickData.h"
#include "control/MainPlayerWorld.h"
#include "roles/RolesPorts.h"
#include <functional>

namespace {

using controltest::MainPlayerTest;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;
using walktest::ExpectNear;
using Peer = MainPlayerControllerPeer;
using BusState = RoleObject::BusState;
using BusMode = RoleObject::BusMode;
using LandState = RoleObject::ELandHorseFlyState;

// --- gates ---

TEST_F(MainPlayerTest, OnlyAFreeRoleIsUnderControlButForcedMovesFollowPushedWorldDirections) {
  EXPECT_TRUE(control->CanControll());
  struct Case {
    const char* what;
    std::function<void()> set, reset;
    bool followsWorldDir;
    bool steps = true;  // a teleport moves the role by itself
  } cases[] = {
      {"fear", [&] { control->SetFear(true); }, [&] { control->SetFear(false); }, true},
      {"server move", [&] { control->SetServerMove(true); }, [&] { control->SetServerMove(false); }, true},
      {"move state off", [&] { control->SetMoveState(false); }, [&] { control->SetMoveState(true); }, false},
      {"teleport", [&] { main->teleportType = 1; }, [&] { main->teleportType = 0; }, false, false},
      {"client-flown vehicle driver",
       [&] {
         main->CurBusState = BusState::Sit;
         main->BusMainControll = true;
         main->CurBusMode = BusMode::FlyClientAuto;
       },
       [&] {
         main->CurBusState = BusState::None;
         main->BusMainControll = false;
         main->CurBusMode = BusMode::Ground;
       },
       true},
      {"vehicle passenger",
       [&] {
         main->CurBusState = BusState::Sit;
         main->CurBusMode = BusMode::Ground;
       },
       [&] { main->CurBusState = BusState::None; }, false},
  };
  for (const Case& c : cases) {
    c.set();
    EXPECT_FALSE(control->CanControll()) << c.what;
    if (!c.steps) {
      c.reset();
      continue;
    }
    const Vector3 before = At();
    Walk(Vector2(1, 0));  // the stick moves nothing
    EXPECT_NEAR(At().x, before.x, 1e-4f) << c.what;
    control->PressMoveWorldDir(Vector3(0, 0, 1));
    Step();
    EXPECT_EQ(At().z > before.z + 1, c.followsWorldDir) << c.what << " z " << At().z;
    c.reset();
    Step();
    Put(Vector3(10, 0, 10));
  }
  EXPECT_TRUE(control->CanControll());
}

TEST_F(MainPlayerTest, AStickHeldOnItsStartPointStopsAWalkingRoleWithAStopReport) {
  Walk(Vector2(1, 0));
  Walk(Vector2(1, 0));
  Walk(Vector2(1, 0));
  ASSERT_TRUE(main->IsMove);
  TakeReports();
  const Vector2 stick(300, 300);
  Touch(0, TouchPhase::Began, stick);
  Step();
  EXPECT_FALSE(main->IsMove);
  EXPECT_EQ(TakeReports(), std::vector<std::string>{Move(1, 11, At())});
  Step();  // still held there: a standing role stays
  EXPECT_FALSE(main->IsMove);
  EXPECT_TRUE(TakeReports().empty());
  Touch(0, TouchPhase::Moved, stick + Vector2(0, 40));
  Step();
  EXPECT_TRUE(main->IsMove);
  EXPECT_GT(At().z, 10.5f);  // the drag's direction, whatever its length
}

TEST_F(MainPlayerTest, InTheFirstPersonViewTheStickMovesNothingButADoubleClickStillTurnsTheCamera) {
  camera.state = controltest::FlatCamera::CameraState::FirstPerson;
  Touch(0, TouchPhase::Began, Vector2(300, 300));
  Step(0.05f);
  Touch(0, TouchPhase::Moved, Vector2(340, 300));
  Step(0.05f);
  EXPECT_NEAR(At().x, 10, 1e-4f);
  Touch(0, TouchPhase::Ended, Vector2(340, 300));
  for (int i = 0; i < 20; ++i) Step(0.05f);
  main->transform()->set_eulerAngles(Vector3(0, 90, 0));
  const Vector2 field(1000, 600);  // off the UI and the stick
  for (int f = 0; f < 8 && camera.turns.empty(); ++f) {
    if (f == 0 || f == 4) Touch(0, TouchPhase::Began, field);
    if (f == 2 || f == 6) Touch(0, TouchPhase::Ended, field);
    Step(0.05f);
  }
  ASSERT_EQ(camera.turns.size(), 1u);
  ExpectNear(camera.turns[0], Vector2(1, 0));
}

// --- the ground step ---

TEST_F(MainPlayerTest, AStepUpOfMoreThan1Point2IsRefusedAndLowerOnesAreClimbed) {
  for (float rise : {1.3f, 1.1f}) {
    Terrain({{11.5f, 0, 30, 20, rise, rise}});
    Put(Vector3(10, 0, 10));
    TakeReports();
    Walk(Vector2(1, 0), 0.2f);  // the probe one radius ahead lands on the step, the one behind it not
    if (rise > 1.2f) {
      ExpectNear(At(), Vector3(10, 0, 10), "refused");
    } else {
      ExpectNear(At(), Vector3(11, 0, 10), "accepted");
    }
    engine::Object::DestroyImmediate(engine::GameObject::Find("raised"));
  }
}

TEST_F(MainPlayerTest, ARiseOnSteepGroundIsRefusedOnlyWhenBothSamplesAreSteep) {
  // Walking 0.5 along x from x 10 samples x 11.2 ahead and x 10 behind. Steep facets (slope 2)
  // there put the ahead sample 0.5 higher than the behind one.
  for (bool flatBehind : {false, true}) {
    std::vector<walktest::Quad> quads{{11.1f, 0, 11.3f, 20, 0.5f, 0.9f}};
    if (flatBehind) quads.push_back({9.9f, 0, 10.1f, 20, 0.2f, 0.2f});
    else quads.push_back({9.9f, 0, 10.1f, 20, 0.0f, 0.4f});
    Terrain(quads);
    Put(Vector3(10, 0, 10));
    Walk(Vector2(1, 0), 0.1f);
    if (flatBehind) ExpectNear(At(), Vector3(10.5f, 0, 10), "one flat sample");
    else ExpectNear(At(), Vector3(10, 0, 10), "both steep");
    engine::Object::DestroyImmediate(engine::GameObject::Find("raised"));
  }
}

TEST_F(MainPlayerTest, WalkingIntoAWallSlidesAlongItForExactlyOneFrame) {
  Box(Vector3(15, 2.5f, 11.7f), Vector3(30, 5, 1));  // its face toward the role at z 11.2, normal (0, 0, -1)
  const Vector2 stick(0.6f, 0.8f);
  Walk(stick, 0.2f);  // refused: the ground one radius ahead is the wall's top
  ExpectNear(At(), Vector3(10, 0, 10), "refused");
  ExpectNear(main->MoveDir, Vector3(0.6f, 0, 0.8f));
  ExpectNear(control->lastWallMoveDir, Vector3(1, 0, 0), "slide");
  Walk(stick, 0.2f);  // along the wall, one step
  ExpectNear(At(), Vector3(11, 0, 10), "slid");
  EXPECT_EQ(control->lastWallMoveDir, Vector3(0, 0, 0));
  Walk(stick, 0.2f);  // the stick's own direction again: refused, a new slide
  ExpectNear(At(), Vector3(11, 0, 10), "refused again");
  Walk(stick, 0.2f);
  ExpectNear(At(), Vector3(12, 0, 10), "slid again");
}

// --- flight ---

TEST_F(MainPlayerTest, AFlyerSteersIntoItsHoverBandSetByItsBodyHeight) {
  struct Case {
    float height;
    bool landMount;
    float band;
  } cases[] = {{4, false, 3}, {8, false, 4}, {4, true, 0}};
  for (const Case& c : cases) {
    Body(c.height);
    main->isHorseFly = !c.landMount;
    main->m_eHorseLandFly = c.landMount ? LandState::TypeSkyMove : LandState::TypeNone;
    EXPECT_FLOAT_EQ(Peer::HoverBand(*control), c.band) << c.height;
    Put(Vector3(10, c.landMount ? 0.2f : 1, 10));
    Walk(Vector2(1, 0));
    // Terrain following: the band (and 0.3) above flat ground, or on it for a flying land mount.
    EXPECT_NEAR(At().y, c.landMount ? 0 : c.band + 0.3f, 1e-4f) << c.height;
    EXPECT_NEAR(At().x, 11.25f, 1e-4f) << c.height;
  }
}

TEST_F(MainPlayerTest, AFlyerNeverRisesAboveTheMapsFlyLimit) {
  EXPECT_FLOAT_EQ(control->FlyLimit, 500);  // no map row
  main->isHorseFly = true;
  Put(Vector3(10, 499.5f, 10));
  control->FlyUp(true);
  Touch(0, TouchPhase::Began, Vector2(300, 300));  // a finger on the fly button keeps it held
  for (int i = 0; i < 3; ++i) {
    Walk(Vector2(1, 0));
    EXPECT_LE(At().y, 500) << i;
  }
  EXPECT_FLOAT_EQ(At().y, 500);
  EXPECT_TRUE(control->IsFlyUpButtonPress);
  Touch(0, TouchPhase::Ended, Vector2(300, 300));
  Step();
  Walk(Vector2(1, 0));
  EXPECT_FALSE(control->IsFlyUpButtonPress);  // no finger: the buttons are let go
}

// --- jumps and drops ---

TEST_F(MainPlayerTest, AJumpOnFlatGroundRisesToItsApexAndLands) {
  control->Jump();
  Step();
  EXPECT_EQ(TakeReports(), std::vector<std::string>{Move(1, 10.25, Vector3(10, 0, 10))});
  ExpectNear(At(), Vector3(10, 0, 10), "no movement in the frame the jump starts");
  EXPECT_TRUE(main->IsJump);
  Step();
  EXPECT_NEAR(At().y, 0.8125f, 1e-5f);
  EXPECT_FLOAT_EQ(control->dropSpeed, -3.25f);
  EXPECT_TRUE(TakeReports().empty());
  Step();
  EXPECT_NEAR(At().y, 0.6875f, 1e-5f);
  EXPECT_EQ(TakeReports(), std::vector<std::string>{Move(2, 10.75, Vector3(10, 0.6875f, 10))});
  EXPECT_TRUE(main->IsDrop);
  Step();
  ExpectNear(At(), Vector3(10, 0, 10), "landed");
  EXPECT_EQ(TakeReports(), std::vector<std::string>{Move(4, 11, Vector3(10, 0, 10))});
  EXPECT_FALSE(main->IsJump || main->IsDrop);
  EXPECT_EQ(control->counts.jumps, 1);
}

// The run summary counts over the run: the controller a scene change or cutscene makes anew
// goes on from the counts of the one before.
TEST_F(MainPlayerTest, TheRunsCountsGoOnOverTheNextController) {
  control->Jump();
  for (int i = 0; i < 4; ++i) Step();
  ASSERT_EQ(control->counts.jumps, 1);
  engine::Object::DestroyImmediate(control);
  main->MainPlayerController = RolesPorts::MainPlayer().AddController(*main);
  MainPlayerController* next = MainPlayerController::Instance.get();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->counts.jumps, 1);
  next->Jump();
  for (int i = 0; i < 4; ++i) Step();
  EXPECT_EQ(MainPlayerController::RunCounts().jumps, 2);
}

TEST_F(MainPlayerTest, AJumpAtTheLastReportedPointDropsItsTakeOffReportButNotItsLanding) {
  Peer::SendMove(*control, At(), 1, false);
  TakeReports();
  control->Jump();
  control->Jump();  // a second request before the first started changes nothing
  for (int i = 0; i < 4; ++i) Step();
  EXPECT_EQ(TakeReports(), (std::vector<std::string>{Move(2, 10.75, Vector3(10, 0.6875f, 10)),
                                                    Move(4, 11, Vector3(10, 0, 10))}));
}

TEST_F(MainPlayerTest, AJumpIsRefusedInFlightOnAVehicleWhileDeadOrLoadingOrLocked) {
  struct Case {
    const char* what;
    std::function<void(bool)> set;
  } cases[] = {
      {"flying", [&](bool on) { main->isHorseFly = on; }},
      {"vehicle", [&](bool on) { main->CurBusState = on ? BusState::Sit : BusState::None; }},
      {"loading", [&](bool on) { sm->IsLoading = on; }},
      {"fishing lock", [&](bool on) { on ? control->LockFishing() : control->ReleaseLockFishing(); }},
  };
  for (const Case& c : cases) {
    c.set(true);
    control->Jump();
    EXPECT_FALSE(control->isJump) << c.what;
    c.set(false);
  }
}

TEST_F(MainPlayerTest, WalkingOffALedgeDropsAndALandMountTakesOffAfterAQuarterSecond) {
  Terrain({{0, 0, 10.5f, 20, 10, 10}});
  Put(Vector3(10, 10, 10));
  main->m_eHorseLandFly = LandState::TypeGroundMove;
  Walk(Vector2(1, 0));  // off the edge: a drop begins at the current height
  EXPECT_TRUE(main->IsDrop);
  ExpectNear(At(), Vector3(11.25f, 10, 10), "drop start");
  EXPECT_EQ(TakeReports(), std::vector<std::string>{Move(1, 10.25, At())});
  Walk(Vector2(1, 0));  // 0.25 s of drop: not yet
  EXPECT_EQ(main->GetLandHorseState(), LandState::TypeGroundMove);
  TakeReports();
  const float x = At().x;
  Walk(Vector2(1, 0));
  EXPECT_EQ(main->GetLandHorseState(), LandState::TypeSkyMove);
  EXPECT_FALSE(main->IsDrop);
  const std::vector<std::string> got = TakeReports();
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0].rfind("move 4 10.75 ", 0), 0u) << got[0];
  EXPECT_EQ(got[1].rfind("move 17 10.75 ", 0), 0u) << got[1];
  // The drop's own sideways part and the move step of the same frame, 1.25 each.
  EXPECT_NEAR(At().x - x, 2.5f, 1e-3f);
}

TEST_F(MainPlayerTest, ALandMountJumpReportsTheAirborneStateAndWaitsForTheUpButton) {
  main->m_eHorseLandFly = LandState::TypeGroundMove;
  control->Jump();
  EXPECT_FALSE(control->isJump);
  EXPECT_TRUE(control->m_bLandHosreJump);
  EXPECT_EQ(TakeReports(), std::vector<std::string>{Move(17, 10, At())});
  control->InitHorseMoveState();
  EXPECT_EQ(TakeReports(), std::vector<std::string>{Move(18, 10, At())});
  control->OnLandHorseJump(true);  // the up button: reported again, then the take-off next frame
  EXPECT_TRUE(control->IsFlyUpButtonPress);
  TakeReports();
  Step();
  EXPECT_FALSE(control->m_bLandHosreJump);
  EXPECT_EQ(main->GetLandHorseState(), LandState::TypeSkyMove);
  EXPECT_TRUE(main->IsMove);
}

TEST_F(MainPlayerTest, AStandingJumpIsSteeredOnceInTheAir) {
  control->Jump();
  Step();
  Walk(Vector2(0, 1));  // steered after this frame's rise
  EXPECT_TRUE(control->IsMoveDrop);
  ExpectNear(main->MoveDir, Vector3(0, 0, 1));
  EXPECT_NEAR(At().z, 10, 1e-4f);
  Step();
  EXPECT_NEAR(At().z, 11.25f, 1e-4f);
  Walk(Vector2(1, 0));  // later stick changes do nothing; this frame lands
  ExpectNear(main->MoveDir, Vector3(0, 0, 1));
  EXPECT_NEAR(At().x, 10, 1e-4f);
  EXPECT_NEAR(At().z, 12.5f, 1e-4f);
  EXPECT_FALSE(main->IsJump || main->IsDrop);
}

TEST_F(MainPlayerTest, AMissingReportFunctionIsLoggedAndTheNextFrameGoesOn) {
  control->MoveReqFunction.reset();
  errors.clear();
  Walk(Vector2(1, 0));
  Walk(Vector2(1, 0));  // the due walk report fails: logged, and that frame's step ends there
  EXPECT_NEAR(At().x, 11.25f, 1e-4f);
  Walk(Vector2(1, 0));  // the next frame goes on
  EXPECT_NEAR(At().x, 12.5f, 1e-4f);
  bool logged = false;
  for (const std::string& e : errors) logged = logged || e.find("GameData.MoveReq") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
