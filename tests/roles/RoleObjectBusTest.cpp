/*
 * Runs riders through boarding, sitting in and leaving vehicles, and checks positions, visibility
 * and camera calls on the way. A rider goes from None through Jump to Sit and back through Down to
 * None, and skips Jump or Down when the seat, the screen or the caller asks for no animation.
 * Vehicles are roles too and carry their own state, list of seated riders and driver. The tests
 * board through Board, which sets up the shared state in a fixed order, and advance time with
 * Step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RoleTestWorld.h"
#include "animation/AnimationControllerBase.h"
#include "roles/BusTab.h"
#include "engine/core/Transform.h"

using engine::Vector3;
using namespace roletest;
using Camera = BusSeatTab::CameraType;

namespace {

// A main-player controller that has the test's target selected.
class SelectingControl : public IMainPlayerRole {
 public:
  RoleObject* target = nullptr;
  RoleObject* SelectTarget(engine::Component&) override { return target; }
};

// The role world with riders of body height 2 and vehicles of "hero.txt", whose seat bone
// "chest" stands 1 above the vehicle's root; seats 1 (plain, jump), 2 (bomb view on "Bip001"),
// 3 (first person) and 4 (boards at once); vehicle types 1 (ground) and 2 (queue).
class RoleObjectBusTest : public RoleWorld {
 protected:
  void SetUp() override {
    RoleWorld::SetUp();
    // Without a scene there is no visibility tick, so the ShowRole and IsInScreen values set on
    // riders stay as the tests leave them.
    scene.exists = false;
    config.roles["hero.txt"]->BodyRadius = Vector3(1, 2, 1);
    IRoleVehicles& vehicles = RolesPorts::Vehicles();
    vehicles.seats[1] = Seat(Camera::None, true);
    vehicles.seats[2] = Seat(Camera::TypeBomb, true);
    vehicles.seats[2]->CameraBone = "Bip001";
    vehicles.seats[2]->BombRadius = 3;
    vehicles.seats[2]->BombRange = 20;
    vehicles.seats[3] = Seat(Camera::FirstPerson, false);
    vehicles.seats[3]->CameraBone = "Bip001";
    vehicles.seats[3]->CameraModel = "gun.txt";
    vehicles.seats[4] = Seat(Camera::None, false);
    vehicles.types[1] = std::make_shared<BusTab>();
    vehicles.types[2] = std::make_shared<BusTab>();
    vehicles.types[2]->m_IsQueue = true;
  }
  // Each call makes a new seat, so a test can change one seat's settings without touching the
  // others.
  static std::shared_ptr<BusSeatTab> Seat(Camera view, bool jump) {
    auto seat = std::make_shared<BusSeatTab>();
    seat->ViewType = view;
    seat->SeatBone = "chest";
    seat->Anim = "ridestand";
    seat->m_IsPlayJumpAnimation = jump;
    return seat;
  }
  // The model is loaded before the flags are set. The rider starts shown and on screen because an
  // off-screen rider other than the main player would skip the jump.
  RoleObject* Rider(Vector3 at, bool mainPlayer = false) {
    RoleObject* ro = RoleObject::CreatePlayer("hero.txt", 0, nullptr, mainPlayer);
    ro->transform()->set_position(at);
    LoadNow(ro);
    ro->ShowRole = true;
    ro->IsInScreen = true;
    ro->UserId = ++ids;
    return ro;
  }
  // A vehicle is an ordinary monster role that is given a vehicle type. Its id comes from the same
  // counter as the riders' ids, so no two roles in a test share one.
  RoleObject* Vehicle(Vector3 at, int32_t type = 1) {
    RoleObject* bus = Monster(at);
    LoadNow(bus);
    bus->UserId = ++ids;
    bus->set_BusTab(RolesPorts::Vehicles().GetBusTab(type));
    return bus;
  }
  // What the scene manager's boarding entry does around the role's own step.
  void Board(RoleObject* rider, RoleObject* bus, int32_t seat, bool drive = false) {
    // The driver flag and the vehicle type are set before GetOnBus, which places a driver
    // differently from a passenger. SetBusSeaterState comes last, when the new rider is already in
    // BusSeater, so that the seated riders are judged with the newcomer included.
    rider->BusMainControll = drive;
    rider->set_BusTab(bus->BusTab());
    rider->GetOnBus(bus, seat, true);
    if (drive) bus->BusController = rider;
    bus->BusSeater.emplace_back(rider);
    scene.inBus.insert(bus->UserId);
    bus->SetBusSeaterState(true);
  }
  float Height(RoleObject* ro) { return ro->transform()->position().y; }

  uint32_t ids = 100;
};

}  // namespace

TEST_F(RoleObjectBusTest, TheJumpOnPeaksTwoAboveTheSeatAndSeatsAfterOneSecond) {
  RoleObject* bus = Vehicle(Vector3(10, 1, 0));  // the seat bone at height 2: H = 2 - 1 - 0 = 1
  RoleObject* ro = Rider(Vector3(0, 0, 0));
  Board(ro, bus, 1);
  ASSERT_EQ(ro->CurBusState, RoleObject::BusState::Jump);
  float peak = 0;
  int frames = 0;
  // The limit of 100 frames ends the loop if the jump never finishes; the checks below then fail
  // instead of the test hanging.
  while (ro->CurBusState == RoleObject::BusState::Jump && frames < 100) {
    Step();
    ++frames;
    peak = std::max(peak, Height(ro));
  }
  EXPECT_NEAR(peak, 3, 0.01f);  // J = H + 2 above the start
  // A frame lasts 0.02 s, so one second is 50 frames, and the tolerance lets 48 to 52 pass.
  EXPECT_NEAR(frames * 0.02f, 1.0f, 0.05f);
  EXPECT_EQ(ro->CurBusState, RoleObject::BusState::Sit);
  EXPECT_EQ(bus->CurBusState, RoleObject::BusState::Sit);
  EXPECT_TRUE(ro->AnimController()->isRideHorse);

  // Seated: the rider keeps the vehicle's position and its skeleton sits on the seat bone.
  bus->transform()->set_position(Vector3(20, 1, 5));
  // The rider follows a moved vehicle on the next frame, not at the moment of the move.
  Step();
  EXPECT_EQ(ro->transform()->position(), Vector3(20, 1, 5));
  // The role itself stands at the vehicle's root, while its skeleton is shifted up to the seat
  // bone, one unit higher.
  EXPECT_LT((ro->BoneRootTransform->position() - bus->FindBone("chest")->position()).magnitude(), 1e-4f);

  // The jump-off starts on the seat, rises and lands on the point after a second.
  ro->GetOffBus(Vector3(25, 0, 5), true);
  EXPECT_EQ(ro->CurBusState, RoleObject::BusState::Down);
  Step();
  // Height 1 is the vehicle's root, so anything above it after one frame shows that the jump-off
  // starts from the vehicle and not from the ground.
  EXPECT_GT(Height(ro), 1.0f);
  // 60 frames are 1.2 s, enough for the one-second jump-off to end.
  Step(60);
  EXPECT_EQ(ro->CurBusState, RoleObject::BusState::None);
  EXPECT_EQ(ro->transform()->position(), Vector3(25, 0, 5));
  EXPECT_EQ(ro->BusRole.get(), nullptr);
  // Board added the rider to the list by hand, but GetOffBus takes it out itself.
  EXPECT_TRUE(bus->BusSeater.empty());
}

TEST_F(RoleObjectBusTest, AnOffScreenRiderSitsAtOnceButTheMainPlayerAlwaysJumps) {
  RoleObject* bus = Vehicle(Vector3(10, 1, 0));
  RoleObject* away = Rider(Vector3(0, 0, 0));
  away->IsInScreen = false;
  // Seat 1 does play the jump, so being off screen is the sole reason this rider sits at once. The
  // main player below is off screen on the same seat and still jumps.
  Board(away, bus, 1);
  EXPECT_EQ(away->CurBusState, RoleObject::BusState::Sit);
  RoleObject* main = Rider(Vector3(0, 0, 0), true);
  main->IsInScreen = false;
  Board(main, bus, 1);
  EXPECT_EQ(main->CurBusState, RoleObject::BusState::Jump);
  RoleObject* soon = Rider(Vector3(0, 0, 0));
  Board(soon, bus, 4);  // a seat that boards at once
  EXPECT_EQ(soon->CurBusState, RoleObject::BusState::Sit);
  // An unknown seat or no vehicle does nothing.
  RoleObject* idle = Rider(Vector3(0, 0, 0));
  idle->GetOnBus(bus, 99, true);
  idle->GetOnBus(nullptr, 1, true);
  EXPECT_EQ(idle->CurBusState, RoleObject::BusState::None);
  EXPECT_EQ(idle->BusRole.get(), nullptr);
}

TEST_F(RoleObjectBusTest, AQueueVehicleShowsItsFirstRiderUnlessTheMainPlayerSitsFurtherBack) {
  RoleObject* bus = Vehicle(Vector3(10, 1, 0), 2);
  RoleObject* a = Rider(Vector3(0, 0, 0));
  RoleObject* b = Rider(Vector3(0, 0, 0));
  // Seat 4 has no jump, so the riders are seated without a step. The order of boarding is the
  // order in BusSeater, which makes a the first rider.
  Board(a, bus, 4);
  Board(b, bus, 4);
  EXPECT_TRUE(a->ShowHide);
  EXPECT_FALSE(b->ShowHide);
  RoleObject* main = Rider(Vector3(0, 0, 0), true);
  Board(main, bus, 4);
  EXPECT_FALSE(a->ShowHide);
  EXPECT_FALSE(b->ShowHide);
  EXPECT_TRUE(main->ShowHide);
  // When the main player leaves the first rider shows again.
  main->GetOffBus(Vector3(0, 0, 0), false);
  EXPECT_TRUE(a->ShowHide);
  EXPECT_FALSE(b->ShowHide);
}

TEST_F(RoleObjectBusTest, TheDriverLeavingStopsItsMoveAndClearsTheVehiclesDriver) {
  RoleObject* bus = Vehicle(Vector3(10, 1, 0));
  RoleObject* driver = Rider(Vector3(0, 0, 0));
  RoleObject* rider = Rider(Vector3(0, 0, 0));
  Board(driver, bus, 4, true);
  Board(rider, bus, 4);
  // The driver takes the vehicle's place, then moves it with itself.
  EXPECT_EQ(driver->transform()->position(), Vector3(10, 1, 0));
  // With a driver aboard the lead is reversed: the driver's position moves the vehicle, and one
  // step carries the vehicle and the passenger along.
  driver->transform()->set_position(Vector3(12, 1, 0));
  Step();
  EXPECT_EQ(bus->transform()->position(), Vector3(12, 1, 0));
  EXPECT_EQ(rider->transform()->position(), Vector3(12, 1, 0));

  driver->IsMove = true;
  driver->GetOffBus(Vector3(14, 0, 0), false);
  EXPECT_FALSE(driver->IsMove);
  EXPECT_FALSE(driver->BusMainControll);
  EXPECT_FALSE(bus->BusMainControll);
  EXPECT_EQ(bus->BusController.get(), nullptr);
  EXPECT_EQ(bus->CurBusState, RoleObject::BusState::Sit);  // the other rider still sits
  // The scene's set of occupied vehicles was filled by Board, so the test empties it by hand
  // before the last rider leaves. The vehicle is then expected to return to None.
  scene.inBus.clear();
  rider->GetOffBus(Vector3(14, 0, 2), false);
  EXPECT_EQ(bus->CurBusState, RoleObject::BusState::None);
}

// Both seat views hand the camera back when the main player leaves, with the jump-off or at once.
TEST_F(RoleObjectBusTest, TheMainPlayersSeatViewIsHandedBackWithOrWithoutTheJumpOff) {
  // One boarding and leaving: the seat, whether leaving plays the jump-off, and the exact camera
  // calls in order for each half.
  struct Case {
    int32_t seat;
    bool playanim;
    std::vector<std::string> boarded, left;
  };
  // Seat 2 appears twice with the same calls on leaving, since the jump-off must not change what
  // is handed back. Seat 3 saves the camera data on boarding and restores it as its last call on
  // leaving, after the model is deleted and the camera state reset.
  const std::vector<Case> cases = {
      {2, true, {"SetCameraState(3)", "SetSpecialFollowObject(Bip001)", "SetBombCircle(3,20)"},
       {"SetBombCircle(0,0)", "SetCameraState(0)"}},
      {2, false, {"SetCameraState(3)", "SetSpecialFollowObject(Bip001)", "SetBombCircle(3,20)"},
       {"SetBombCircle(0,0)", "SetCameraState(0)"}},
      {3, false, {"SaveCurrentData", "SetFirstPerson(Bip001,0,0)", "LoadFirstPersonModel(gun.txt)"},
       {"DeleteFirstPersonModel", "SetCameraState(0)", "UseSaveData"}},
      {1, false, {"SetCameraState(0)"}, {"SetCameraState(0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("seat " + std::to_string(c.seat) + (c.playanim ? " with the jump-off" : " at once"));
    RoleObject* bus = Vehicle(Vector3(10, 1, 0));
    RoleObject* main = Rider(Vector3(0, 0, 0), true);
    // The jump-on is turned off for whichever seat is used, so the boarding calls are complete
    // when Board returns. The playanim value affects the way off alone.
    RolesPorts::Vehicles().seats[c.seat]->m_IsPlayJumpAnimation = false;
    // Calls made while the roles were being created are dropped, so the comparison covers boarding
    // alone.
    presentation.cameraCalls.clear();
    Board(main, bus, c.seat);
    EXPECT_EQ(presentation.cameraCalls, c.boarded);
    EXPECT_EQ(main->HideJoystick(), c.seat == 2);
    // In first person the rider's own skeleton is switched off, and leaving has to switch it on
    // again.
    if (c.seat == 3) {
      EXPECT_FALSE(main->BoneRootTransform->gameObject()->activeSelf());
    }
    presentation.cameraCalls.clear();
    main->GetOffBus(Vector3(0, 0, 0), c.playanim);
    // The steps give a jump-off its full second; a rider that left at once is already in None.
    Step(60);
    EXPECT_EQ(presentation.cameraCalls, c.left);
    EXPECT_FALSE(main->HideJoystick());
    EXPECT_TRUE(main->BoneRootTransform->gameObject()->activeSelf());
    EXPECT_EQ(main->CurBusState, RoleObject::BusState::None);
  }
}

TEST_F(RoleObjectBusTest, TheMainPlayerBoardingItsSelectedTargetClearsTheSelection) {
  SelectingControl control;
  RolesPorts::SetMainPlayer(&control);
  RoleObject* bus = Vehicle(Vector3(10, 1, 0));
  RoleObject* main = Rider(Vector3(0, 0, 0), true);
  // The controller reports the vehicle as the selected target, so boarding it must clear the
  // selection, and exactly once.
  control.target = bus;
  Board(main, bus, 4);
  EXPECT_EQ(PartOf(main->MainPlayerController.get())->Count("Select(null)"), 1);
  // The controller is a local object, so the port has to let go of it before the test returns.
  RolesPorts::SetMainPlayer(nullptr);
}
