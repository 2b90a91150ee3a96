/*
 * Drives the scene manager through boarding and leaving vehicles, dungeon teleports, role
 * look-ups, manual movement, walkability, automatic flight and material switching. The fixture
 * adds a recording camera and two vehicle table rows to the shared scene fixture, and each test
 * then builds its own roles. Calls go either straight to the scene manager or through Lua, where
 * the script binding and its nil or error results are checked as well. Results are read from role
 * state, the camera's recorded calls or the calls noted in Lua. Ports and tables reached through
 * static accessors outlive a test, so what is plugged into the camera, vehicle, input and
 * image-effect ports is taken out again at the end.
 */
#include <gtest/gtest.h>

#include "walkmap/MainPlayerFindPathController.h"
#include "roles/BusTab.h"
#include "walkmap/BusWayClientTab.h"
#include "walkmap/WalkMapPorts.h"

#include <algorithm>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "roles/ModelObject.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "scene/ScenePorts.h"
#include "scene/SceneTestSupport.h"
#include "tools/walkmap_gen/WalkMapWriter.h"
#include "ui/UiInputPorts.h"
#include "walkmap/BattleMapSupport.h"

using engine::Vector2;
using engine::Vector3;
using scenetest::SceneTest;
using walkgen::WalkMapWriter;

namespace {

// 60 x 40: walkable [0, 40] x [0, 40], blocked ground [40, 50] x [0, 40], fly-only ground
// [50, 60] x [0, 40].
std::vector<uint8_t> TravelWalkMap() {
  WalkMapWriter w(60, 40);
  w.AddRect(0, 0, 40, 40);
  // The strips meet at x = 40 and x = 50, so the walkability cases probe x = 45 and x = 55, well
  // inside a strip and clear of the shared edges.
  w.AddRect(40, 0, 50, 40, 1);
  w.AddRect(50, 0, 60, 40, 5);
  w.LinkNeighbours();
  w.FillCells();
  return w.Bytes();
}

// A follow camera that keeps what it was asked.
struct RecordingCamera : ISceneCamera {
  bool Exists() override { return true; }
  void Set3DCameraAngle(bool force) override { calls.push_back(force ? "3D(true)" : "3D(false)"); }
  // The first flag is not recorded, and angle and speed are cut to whole numbers: 90.0 and 10.0
  // read "Lock(90,10)", while an angle of 89.9 would read 89.
  void SetCameraLockPlayerDirect(bool, float angle, float speed) override {
    calls.push_back("Lock(" + std::to_string(static_cast<int>(angle)) + "," + std::to_string(static_cast<int>(speed)) +
                    ")");
  }
  std::vector<std::string> calls;
};

// Seat row 1 and type row 7 are the ones the boarding calls name. Type 99 has no row on purpose.
class SceneTravelTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    ScenePorts::SetCamera(&camera);
    auto seat = std::make_shared<BusSeatTab>();
    seat->SeatBone = "seat";
    RolesPorts::Vehicles().seats[1] = seat;
    auto flying = std::make_shared<BusTab>();
    // Boarding a vehicle of this type is expected to put both rider and vehicle into BusMode::Fly.
    flying->m_iBusMode = 1;
    RolesPorts::Vehicles().types[7] = flying;
  }
  void TearDown() override {
    // The port was given the address of a fixture member, so it is cleared before the fixture is
    // destroyed.
    ScenePorts::SetCamera(nullptr);
    RolesPorts::Vehicles().seats.clear();
    RolesPorts::Vehicles().types.clear();
    SceneTest::TearDown();
  }
  // Asks through the script binding, with a plain Lua table standing for the vector, and returns
  // the answer as the text "true" or "false".
  std::string CanMoveTo(float x, float y) {
    return Lua("tostring(SceneManager.Instance:CanMoveTo({x = " + std::to_string(x) + ", y = " + std::to_string(y) +
               "}))");
  }
  // Counts the rider's entries instead of testing for presence, so a rider seated twice shows as
  // 2.
  int Seats(RoleObject* bus, RoleObject* rider) {
    return static_cast<int>(std::count_if(bus->BusSeater.begin(), bus->BusSeater.end(),
                                          [rider](const engine::Ref<RoleObject>& r) { return r.get() == rider; }));
  }
  // Adds the entry directly, without a teleport monster behind it. The unique id is 900 plus the
  // row id, so row 8 appears as 908 in the script reports.
  void Teleport(Vector3 at, float radius, int32_t tab) {
    auto tp = std::make_shared<DupTeleport>();
    tp->nTeleportPos = at;
    tp->mRadius = radius;
    tp->nTabID = tab;
    tp->nUniqueID = 900 + static_cast<uint32_t>(tab);
    sm->dupTeleport.push_back(tp);
  }
  RecordingCamera camera;
};

}  // namespace

TEST_F(SceneTravelTest, TheMainPlayerBoardsAtOnceWithTheCameraAndOnlyOnce) {
  RoleObject* main = MainPlayerAt(Vector3(5, 0, 5));
  RoleObject* bus = AddMonster(50, 0, 6, 6);
  ASSERT_TRUE(main && bus);
  // The vehicle's heading differs from the player's, so the recorded angle of 90 shows that
  // boarding aligns the camera with the vehicle.
  bus->transform()->set_eulerAngles(Vector3(0, 90, 0));

  sm->GetOnBus(1, 50, true, 7, 1, 123000, true);
  EXPECT_EQ(main->BusRole.get(), bus);
  EXPECT_EQ(main->BusTab(), RolesPorts::Vehicles().types[7]);
  EXPECT_EQ(bus->BusTab(), RolesPorts::Vehicles().types[7]);
  EXPECT_EQ(main->CurBusMode, RoleObject::BusMode::Fly);
  EXPECT_EQ(bus->CurBusMode, RoleObject::BusMode::Fly);
  EXPECT_TRUE(main->BusMainControll);
  EXPECT_EQ(bus->BusController.get(), main);
  EXPECT_EQ(camera.calls, (std::vector<std::string>{"3D(true)", "Lock(90,10)"}));

  // The server repeats the frame: still one seat, and a type without a row keeps the mode.
  sm->GetOnBus(1, 50, false, 99, 1, 124000, true);
  EXPECT_EQ(Seats(bus, main), 1);
  EXPECT_EQ(bus->BusTab(), nullptr);
  EXPECT_EQ(main->CurBusMode, RoleObject::BusMode::Fly);

  camera.calls.clear();
  main->transform()->set_eulerAngles(Vector3(0, 45, 0));
  // Getting off turns the camera to the player's own heading, 45, not to the vehicle's 90.
  sm->GetOffBus(1, 1, 20, 30, 125000, false);
  EXPECT_EQ(camera.calls, (std::vector<std::string>{"3D(false)", "Lock(45,10)"}));
}

TEST_F(SceneTravelTest, AnotherPlayersBoardingWaitsForItsStampUnlessItHasNoAnimation) {
  MainPlayerAt(Vector3(5, 0, 5));
  RoleObject* bus = AddMonster(50, 0, 6, 6);
  RoleObject* rider = AddPlayer(2, 202, 8, 8);
  RoleObject* quick = AddPlayer(3, 203, 9, 9);
  ASSERT_TRUE(bus && rider && quick);
  // Stamps in server milliseconds, one second ahead of the server clock.
  const auto stamp = static_cast<uint32_t>((net->SeverTime() + 1) * 1000);

  sm->GetOnBus(3, 50, false, 7, 1, stamp, false);
  EXPECT_EQ(quick->BusRole.get(), bus) << "without its animation another player sits at once";
  EXPECT_TRUE(camera.calls.empty()) << "and the main player's camera is left alone";

  // Only BusRole waits for the animation; the seat entry and the bus mode are set within the call.
  sm->GetOnBus(2, 50, false, 7, 1, stamp, true);
  EXPECT_EQ(rider->BusRole.get(), nullptr);
  EXPECT_EQ(Seats(bus, rider), 1) << "the seat list is filled at once";
  EXPECT_EQ(rider->CurBusMode, RoleObject::BusMode::Fly);
  // The animated boarding is the replay controller's to play on the server clock.
  Step();
  EXPECT_EQ(rider->BusRole.get(), nullptr);
  auto* replay = dynamic_cast<PendingRolePart*>(rider->PlayerController.get());
  ASSERT_NE(replay, nullptr);
  // The controller here is a recording part, so the test can show that the boarding was handed
  // over exactly once but not that it is played.
  EXPECT_EQ(replay->Count("AddGetOnBus"), 1);
  EXPECT_TRUE(camera.calls.empty());

  sm->GetOnBus(2, 51, false, 7, 1, stamp, false);  // no such vehicle: dropped
  sm->GetOnBus(77, 50, false, 7, 1, stamp, false); // no such player
  // The two entries are the quick player and the waiting rider; neither dropped call added one.
  EXPECT_EQ(bus->BusSeater.size(), 2u);
}

TEST_F(SceneTravelTest, DungeonTeleportsMatchStrictlyWithinBodyRadiusPlusRadiusPlusOne) {
  EXPECT_EQ(sm->GetInDupTeleportIndex(), -1);
  EXPECT_EQ(sm->GetPosDupTeleportIndex(Vector3(0, 0, 0)), -1);
  RoleObject* main = MainPlayerAt(Vector3(0, 0, 0));
  // The 2 is the radius given to both teleports below. With a body radius of 0.5, say, reach is
  // 3.5: the first covers x below 3.5 and the second, centred at x = 1, x below 4.5. So x = 3.5
  // matches only the second, and x = 5 matches neither.
  const float reach = main->BodyRadius() + 2.0f + 1.0f;
  Teleport(Vector3(0, 0, 0), 2, 7);
  Teleport(Vector3(1, 0, 0), 2, 8);  // overlaps the first
  const struct {
    const char* what;
    Vector3 at;
    int32_t in, pos;
  } cases[] = {
      {"inside both: the lower index", Vector3(0.5f, 0, 0), 0, 0},
      {"exactly at the first's reach, inside the second", Vector3(reach, 0, 0), 1, 1},
      {"beyond both", Vector3(reach + 1.5f, 0, 0), -1, -1},
      {"high above the first", Vector3(0, 10, 0), -1, 0},
  };
  for (const auto& c : cases) {
    main->transform()->set_position(c.at);
    EXPECT_EQ(sm->GetInDupTeleportIndex(), c.in) << c.what;
    EXPECT_EQ(sm->GetPosDupTeleportIndex(c.at), c.pos) << c.what;
  }

  ClearSceneCalls();
  // Marking the entry as inside sends the first report. The first reset sends the second, and the
  // repeated reset is silent because the state no longer changes.
  sm->dupTeleport[1]->SetInOrOut(true);
  Lua("SceneManager.Instance:ResetDupTeleportState(1)");
  Lua("SceneManager.Instance:ResetDupTeleportState(1)");
  EXPECT_EQ(TeleportCalls(), "tp:true:8:908 tp:false:8:908");
  // With two entries the valid indices are 0 and 1. Others raise an error that a script can catch
  // with pcall.
  for (const char* bad : {"2", "-1"})
    EXPECT_EQ(Lua(std::string("tostring(pcall(function() SceneManager.Instance:ResetDupTeleportState(") + bad +
                  ") end))"),
              "false")
        << bad;
}

TEST_F(SceneTravelTest, LookUpsAnswerForRegisteredRolesOnly) {
  Row(31, "wolf");
  RoleObject* player = AddPlayer(2, 202, 8, 8);
  RoleObject* wolf = AddMonster(9, 31, 3, 3);
  RoleObject* far = AddMonster(10, 31, 900, 900);
  RoleObject* dead = AddMonster(11, 31, 4, 4);
  RoleObject* friendly = AddMonster(12, 31, 5, 5);
  ASSERT_TRUE(player && wolf && far && dead && friendly);
  player->Name = "Aria";
  player->Qmode = 2;
  wolf->Name = "Grey";
  for (RoleObject* m : {wolf, far, dead}) m->RelationVal = RoleObject::Relation::Enemy;
  dead->Dead = true;
  friendly->RelationVal = RoleObject::Relation::Friend;

  // The answer is the role's own name, not the "wolf" of its table row.
  EXPECT_EQ(Lua("SceneManager.Instance:GetEntryName(9)"), "Grey");
  EXPECT_EQ(Lua("tostring(SceneManager.Instance:GetEntryName(99))"), "nil");
  EXPECT_EQ(sm->GetEntryTabId(9), 31);
  // A player and an unknown id both give 0, so this result cannot tell them apart.
  EXPECT_EQ(sm->GetEntryTabId(2), 0);
  EXPECT_EQ(sm->GetEntryTabId(99), 0);
  EXPECT_EQ(Lua("SceneManager.Instance:GetRoleName(202)"), "Aria");
  EXPECT_EQ(Lua("tostring(SceneManager.Instance:GetRoleName(203))"), "nil");
  EXPECT_TRUE(sm->IsQMode(2));
  EXPECT_FALSE(sm->IsQMode(9));
  EXPECT_FALSE(sm->IsQMode(99));
  EXPECT_EQ(Lua("SceneManager.Instance:GetAroundMonsterCount(2)"), "2") << "every living enemy, near or far";
  // The argument caps the count: two enemies qualify, but a limit of 1 gives 1.
  EXPECT_EQ(sm->GetAroundMonsterCount(1), 1);
  EXPECT_EQ(sm->GetAroundMonsterCount(0), 0);
}

TEST_F(SceneTravelTest, ManualMovesComeFromMoveKeysOnAKeyboardOrTheJoystickOnFirmGround) {
  struct Keys : IKeyboardMsg {
    bool IsQwKeyboad() override { return attached; }
    bool CheckPlayerKey(int32_t key) override { return key == held; }
    bool attached = false;
    int32_t held = -1;
  } keys;
  struct Stick : IUiInput {
    bool JoystickPressed() override { return pressed; }
    bool pressed = false;
  } stick;
  UiInputPorts::SetKeyboard(&keys);
  UiInputPorts::SetInput(&stick);
  EXPECT_FALSE(sm->IsManualMove()) << "no main player";
  RoleObject* main = MainPlayerAt(Vector3(5, 0, 5));

  keys.held = IKeyboardMsg::MoveLeft;
  EXPECT_FALSE(sm->IsManualMove()) << "a key without a PC keyboard";
  keys.attached = true;
  EXPECT_TRUE(sm->IsManualMove());
  keys.held = IKeyboardMsg::Jump;
  EXPECT_FALSE(sm->IsManualMove());
  EXPECT_TRUE(sm->IsStopFollowTarget()) << "the Jump key stops the follow while standing";
  // From here on no key is held, so the joystick alone decides the answers below.
  keys.held = -1;
  EXPECT_FALSE(sm->IsStopFollowTarget());

  stick.pressed = true;
  EXPECT_TRUE(sm->IsManualMove());
  main->IsJump = true;
  EXPECT_FALSE(sm->IsManualMove());
  main->IsJump = false;
  main->Dead = true;
  EXPECT_FALSE(sm->IsManualMove());
  // Both ports point at locals of this test and must be cleared before it returns. The checks
  // above are EXPECTs, which carry on after a failure; an ASSERT would skip this.
  UiInputPorts::SetKeyboard(nullptr);
  UiInputPorts::SetInput(nullptr);
}

TEST_F(SceneTravelTest, CanMoveToAsksTheCurrentWalkMap) {
  EXPECT_EQ(CanMoveTo(10, 10), "false") << "no walk map loaded yet";
  ASSERT_TRUE(BattleMapSupport::Instance()->CurSceneData->LoadData(TravelWalkMap()));
  const struct {
    float x, y;
    const char* want;
  } cases[] = {{10, 10, "true"}, {45, 10, "false"}, {55, 10, "false"}, {-5, 10, "false"}, {10, 45, "false"}};
  for (const auto& c : cases) EXPECT_EQ(CanMoveTo(c.x, c.y), c.want) << c.x << "," << c.y;
  EXPECT_FLOAT_EQ(sm->GetMapHeight(Vector2(10, 10)), 0);
  // Dropping the instance also drops the map loaded above, so a point that was walkable a moment
  // ago is refused.
  BattleMapSupport::SetInstance(nullptr);
  EXPECT_FALSE(sm->CanMoveTo(Vector2(10, 10))) << "a fresh facade has no walk map";
}

TEST_F(SceneTravelTest, AutoFlightGoesToThePathController) {
  Lua("SceneManager.Instance:BeginBusAutoFly(12)");  // no main player, no auto-move: nothing
  RoleObject* main = MainPlayerAt(Vector3(5, 0, 5));
  auto line = std::make_shared<BusWayClientTab>();
  line->Id = 12;
  line->Points = {Vector3(5, 10, 5), Vector3(20, 10, 5)};
  WalkMapPorts::BusWays().rows[12] = line;
  Lua("SceneManager.Instance:BeginBusAutoFly(12)");
  // No frame is stepped between the calls and the checks, so starting and ending the flight must
  // both change the state at once.
  MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get();
  ASSERT_NE(paths, nullptr);
  EXPECT_EQ(paths->roleObject.get(), main);
  EXPECT_EQ(paths->state(), MainPlayerFindPathController::FindPathType::AutoFly);
  Lua("SceneManager.Instance:EndBusAutoFly()");
  EXPECT_EQ(paths->state(), MainPlayerFindPathController::FindPathType::None);
}

TEST_F(SceneTravelTest, ChangeRoleMaterialReachesTheLoadedPartsOfEveryRegisteredRole) {
  auto* body = engine::Object::New<engine::Shader>("Role/Body");
  // Needed only by name: with HDR active, a material on "Role/Body" is expected to move to this
  // shader.
  engine::Object::New<engine::Shader>("Role/BodyHdr");
  struct HdrOn : IRoleImageEffects {
    bool HdrActive() override { return true; }
  } hdr;
  RolesPorts::SetImageEffects(&hdr);
  auto partOf = [&](RoleObject* ro) {
    auto part = std::make_shared<ModelObject>();
    part->baseObject = ro;
    part->ShaderName = "Role/Body";
    // Each part gets a material of its own, so a switch on one role cannot show up on the other.
    part->mat = engine::Object::New<engine::Material>(body);
    ro->AllMeshRender.push_back(part);
    return part;
  };
  RoleObject* loaded = AddPlayer(2, 202, 5, 5);
  RoleObject* loading = AddMonster(9, 0, 3, 3);
  ASSERT_TRUE(loaded && loading);
  // The two parts are set up alike, so the loading state is what separates the switched one from
  // the untouched one.
  loaded->IsLoading = BaseObject::LoadingType::Finish;
  loading->IsLoading = BaseObject::LoadingType::None;
  auto shown = partOf(loaded), waiting = partOf(loading);

  Lua("SceneManager.Instance:ChangeRoleMaterial()");
  EXPECT_EQ(shown->mat->shader()->name(), "Role/BodyHdr");
  EXPECT_EQ(waiting->mat->shader()->name(), "Role/Body") << "a role still loading applies its materials when done";
  RolesPorts::SetImageEffects(nullptr);
}
