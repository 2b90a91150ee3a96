#pragma once

// The main player with its real controller in a test-built world: the control tests' scene (flat
// terrain at height 0), a 100 x 100 open walk map, platforms, ramps and walls the test adds, a
// camera that turns the stick's screen direction straight onto the world's x and z, and scripts
// that note every move report. Frames step the server frame clock with the engine's frame; the
// scene manager's report spacing is 0.25 s so that throttled times are exact.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "control/ControlPorts.h"
#include "control/ControlTestWorld.h"
#include "control/MainPlayerController.h"
#include "control/MoveForceConfig.h"
#include "control/MoveForceManager.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "net/NetWorkManager.h"
#include "roles/BaseObjectTab.h"
#include "tools/walkmap_gen/WalkMapWriter.h"
#include "walkmap/BattleMapFixture.h"
#include "walkmap/BattleMapSupport.h"

// What the tests reach of the controller's private steps.
struct MainPlayerControllerPeer {
  static void SendMove(MainPlayerController& c, engine::Vector3 pos, int32_t type, bool time) {
    c.SendMove(pos, type, time);
  }
  static float HoverBand(MainPlayerController& c) { return c.HoverBand(); }
};

namespace controltest {

// The camera of the tests: screen x is world x, screen y is world z.
class FlatCamera : public IControlCamera {
 public:
  bool Exists() override { return true; }
  Vector3 GetDirection(Vector3 press, bool isOnGround) override {
    (void)isOnGround;
    return Vector3(press.x, 0, press.y).normalized();
  }
  CameraState GetCameraState() override { return state; }
  void SetDirectionExp(Vector2 dir, float speed) override {
    turns.push_back(dir);
    (void)speed;
  }
  CameraState state = CameraState::Follow;
  std::vector<Vector2> turns;
};

// Force rows: 1 wind of speed 1.5, 2 wind of speed 4, 3 black hole of radius 5.
constexpr const char* kForceTable =
    "ID\tForceType\tRangeParam1\tRangeParam2\tSpeed\r\n"
    "1\t1\t0\t0\t1.5\r\n"
    "2\t1\t0\t0\t4\r\n"
    "3\t2\t5\t0\t2\r\n";

class MainPlayerTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    ControlPorts::SetCamera(&camera);
    walkgen::WalkMapWriter w(100, 100);
    w.AddRect(0, 0, 100, 100);
    w.LinkNeighbours();
    w.FillCells();
    ASSERT_TRUE(BattleMapSupport::Instance()->CurSceneData->LoadData(w.Bytes()));
    NewConfigInstance<MoveForceConfig>()->LoadConfig(kForceTable);
    sm->SendMoveDataSpaceTime = 0.25f;
    host->luaState->DoString(R"(
      reports = {}
      speeddowns = {}
      local function add(s) reports[#reports + 1] = s end
      GameData = GameData or {}
      function GameData.MoveReq(t, time, x, y, z) add(string.format('move %d %.2f %.4f %.4f %.4f', t, time, x, y, z)) end
      function GameData.ForceMoveReq(t, time, speed, x, y, z, dir, ismove)
        add(string.format('force %d %.2f %.4f %.4f %.4f %.4f %s', t, time, speed, x, y, z, tostring(ismove)))
      end
      function GameData.SpeedDown(moving) speeddowns[#speeddowns + 1] = tostring(moving) end
      function OnMapRideMsgChange(ride) end
    )");
    net->ServerFrameTime = 10;
    main = MainPlayerAt(Vector3(10, 0, 10));
    main->RoleSpeed = 5;
    control = MainPlayerController::Instance.get();
    ASSERT_TRUE(control);
    ASSERT_EQ(main->MainPlayerController.get(), control);
    TakeReports();
  }
  void TearDown() override {
    ControlPorts::SetCamera(nullptr);
    ControlTest::TearDown();
  }

  // One frame of `dt` seconds on the engine's and on the server frame clock.
  void Step(float dt = 0.25f) {
    net->ServerFrameTime += dt;
    net->ServerDeltaTimeLimit = dt;
    player->Step(dt);
  }
  // A frame with the stick pushed along the screen direction (x, y).
  void Walk(Vector2 stick, float dt = 0.25f) {
    control->PressMove(Vector3(stick.x, stick.y, 0));
    Step(dt);
  }
  std::vector<std::string> TakeReports() {
    std::vector<std::string> out;
    const int n = std::stoi(Lua("#reports"));
    for (int i = 1; i <= n; ++i) out.push_back(Lua("reports[" + std::to_string(i) + "]"));
    host->luaState->DoString("reports = {}");
    return out;
  }
  Vector3 At() const { return main->transform()->position(); }
  void Put(Vector3 p) { main->transform()->set_position(p); }
  // A description with this body: radius is half of z, height is y.
  void Body(float height, float radius = 0.7f) {
    auto tab = std::make_shared<BaseObjectTab>();
    tab->BodyRadius = Vector3(1, height, radius * 2);
    main->RoleTab = tab;
  }
  static std::string Move(int type, double time, Vector3 p) {
    char text[128];
    std::snprintf(text, sizeof text, "move %d %.2f %.4f %.4f %.4f", type, time, p.x, p.y, p.z);
    return text;
  }
  // A box on the building layer.
  static void Box(Vector3 center, Vector3 size) {
    engine::GameObject* go = engine::GameObject::Create("wall");
    go->set_layer(walktest::kBuildingLayer);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->center = center;
    box->size = size;
  }
  static void Terrain(const std::vector<walktest::Quad>& quads) {
    walktest::MeshObject("raised", walktest::kTerrainLayer, quads);
  }

  FlatCamera camera;
  RoleObject* main = nullptr;
  MainPlayerController* control = nullptr;
};

}  // namespace controltest
