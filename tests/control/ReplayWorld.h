#pragma once

// The replay controllers in the control tests' world: a 100 x 100 open walk map on flat ground,
// the server clock stepped with each frame, fire-ball speeds and weapon stages faked, and the
// scripts counting each landing ("PlayerEndDrop").

#include <memory>
#include <string>

#include "control/ControlPorts.h"
#include "control/ControlTestWorld.h"
#include "control/MonsterController.h"
#include "control/PlayerController.h"
#include "engine/core/Transform.h"
#include "roles/RoleObject.h"
#include "roles/RolesPorts.h"
#include "tools/walkmap_gen/WalkMapWriter.h"
#include "walkmap/BattleMapSupport.h"

namespace controltest {

class ReplayTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    walkgen::WalkMapWriter w(100, 100);
    w.AddRect(0, 0, 100, 100);
    w.LinkNeighbours();
    w.FillCells();
    ASSERT_TRUE(BattleMapSupport::Instance()->CurSceneData->LoadData(w.Bytes()));
    ControlPorts::SetSkillActions(&fireBalls);
    ControlPorts::SetWeaponStages(&stages);
    host->luaState->DoString("landings = 0 function PlayerEndDrop(id, fromHorse) landings = landings + 1 end");
  }
  void TearDown() override {
    ControlPorts::SetSkillActions(nullptr);
    ControlPorts::SetWeaponStages(nullptr);
    ControlTest::TearDown();
  }

  // Another player standing at `at` with move speed 5, and its controller.
  RoleObject* Player(uint32_t id, Vector3 at) {
    RoleObject* ro = AddPlayer(id, 200 + id, at.x, at.z);
    ro->RoleSpeed = 5;
    ro->transform()->set_position(at);
    return ro;
  }
  RoleObject* Monster(uint32_t id, Vector3 at) {
    RoleObject* ro = AddMonster(id, 0, at.x, at.z);
    ro->RoleSpeed = 5;
    ro->transform()->set_position(at);
    return ro;
  }
  static PlayerController& P(RoleObject* ro) { return *dynamic_cast<PlayerController*>(ro->PlayerController.get()); }
  static MonsterController& M(RoleObject* ro) { return *dynamic_cast<MonsterController*>(ro->MonsterController.get()); }

  double Now() const { return net->SeverTime(); }
  // One frame of `dt` seconds on the engine's and on the server clock.
  void Step(float dt = 0.02f) {
    AdvanceServer(dt);
    player->Step(dt);
  }
  void Steps(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) Step(dt);
  }
  int Landings() { return std::stoi(Lua("landings")); }

  IControlSkillActions fireBalls;
  IWeaponStageReplay stages;
};

}  // namespace controltest
