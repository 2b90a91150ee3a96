/*
 * Checks two things a player role does as it ticks: telling the Lua side when its PvP zone
 * changes, and showing or removing its pet. The fixture swaps in a scene with one settable zone
 * value and a small script that collects the reports in a table, which `Reports` reads back as one
 * string. Zone and pet are only looked at while the role ticks, so a test changes a value, runs
 * frames and then compares.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoleTestWorld.h"
#include "core/CorePorts.h"
#include "core/HostTestSupport.h"
#include "core/LuaManager.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "roles/PetObject.h"
#include "walkmap/BattleMapSupport.h"

using engine::Vector3;
using namespace roletest;

namespace {

// A scene whose PvP grid answers `pvp` everywhere.
class PvpScene : public FakeScene {
 public:
  int32_t pvp = 0;
  // Ignores the position, so a test changes zones by setting `pvp` and need not move the role.
  int32_t GetPosPvpState(float, float) override { return pvp; }
};

// Flat terrain at height 0.
void FlatGround() {
  auto* mesh = engine::Object::New<engine::Mesh>("ground");
  mesh->set_vertices({Vector3(-200, 0, -200), Vector3(200, 0, -200), Vector3(200, 0, 200), Vector3(-200, 0, 200)});
  mesh->set_triangles({0, 3, 2, 0, 2, 1});
  engine::GameObject* go = engine::GameObject::Create("ground");
  go->set_layer(ConstDefine::Layer::Terrain);
  go->AddComponent<engine::MeshCollider>()->sharedMesh = mesh;
}

class RoleObjectPetsTest : public RoleWorld {
 protected:
  void SetUp() override {
    RoleWorld::SetUp();
    // Replaces the base's scene in the port; this has to come after the base's own set-up.
    RolesPorts::SetSceneQueries(&pvpScene);
    FlatGround();
    // Each report is kept as "id:state", so repeated reports show up and not just the latest
    // state.
    lua.texts["ulua/lua/Main.bytes"] =
        "reports = {} function OnScenePkModeChange(id, s) reports[#reports + 1] = id .. ':' .. s end function Main() end";
    CorePorts::SetTextSource(&lua);
    CorePorts::SetFolderList(&lua);
    host = engine::GameObject::Create("GameStart")->AddComponent<LuaManager>();
  }
  void TearDown() override {
    // Puts the base's scene back before its teardown, so the port no longer refers to this
    // fixture's scene.
    RolesPorts::SetSceneQueries(&scene);
    RoleWorld::TearDown();
  }
  std::string Reports() {
    return host->luaState->DoString("return table.concat(reports, ' ')")[0].ToString();
  }
  // A loaded player in front of the camera.
  RoleObject* Player() {
    RoleObject* ro = Monster(Vector3(0, 0, 6));
    // The helper makes a monster, so kind and id are set before loading; 42 is the id seen in the
    // reports.
    ro->IsPlayer = true;
    ro->UserId = 42;
    presentation.target = ro;  // the camera follows it: it stays in range
    ro->SetModelShowDis(30, 30);
    LoadNow(ro);
    Tick();
    return ro;
  }

  PvpScene pvpScene;
  coretest::FakeResources lua;
  LuaManager* host = nullptr;
};

TEST_F(RoleObjectPetsTest, APlayersFirstStepReportsItsZoneEvenWhenNeutralAndLaterOnlyChanges) {
  RoleObject* ro = Player();
  Step(3);
  // Three frames give one report, and the value 0 is sent as well.
  EXPECT_EQ(Reports(), "42:0");
  pvpScene.pvp = 2;
  // The change adds a single entry, although the zone is asked about over several frames.
  Step(3);
  EXPECT_EQ(Reports(), "42:0 42:2");
  EXPECT_EQ(ro->ScenePkMode, 2);
}

TEST_F(RoleObjectPetsTest, AWalkingPetOfAHighFlyingMasterGoesAtTheNextTickAndComesBackAtTenOrLess) {
  RoleObject* ro = Player();
  // 0 asks for a walking pet and 1, further down, for a flying one. The pet itself appears with
  // the next tick.
  ro->SubmitGuardB("hero.txt", 0, 1.3f, nullptr);
  Tick();
  ASSERT_NE(ro->GetPetObj(), nullptr);
  EXPECT_TRUE(ro->petInfo->bShow);

  ro->isHorseFly = true;
  // 12 is above the limit of 10. The pet goes, but `petInfo` stays, which lets it return without a
  // new request.
  ro->transform()->set_position(Vector3(0, 12, 6));
  Tick();
  EXPECT_EQ(ro->GetPetObj(), nullptr);
  EXPECT_FALSE(ro->petInfo->bShow);

  // Exactly 10 still counts as low enough.
  ro->transform()->set_position(Vector3(0, 10, 6));
  Tick();
  ASSERT_NE(ro->GetPetObj(), nullptr);
  EXPECT_FALSE(ro->GetPetObj()->bFly);

  // A flying pet stays with its master at any height; a new surface replaces the pet at once.
  ro->SubmitGuardB("hero.txt", 1, 1.3f, nullptr);
  // The old pet is gone as soon as the call returns; the new one comes with the tick below.
  EXPECT_EQ(ro->GetPetObj(), nullptr);
  ro->transform()->set_position(Vector3(0, 30, 6));
  Tick();
  ASSERT_NE(ro->GetPetObj(), nullptr);
  EXPECT_TRUE(ro->GetPetObj()->bFly);

  // Low quality removes even the flying pet that the master's height does not affect.
  presentation.lowQuality = true;
  Tick();
  EXPECT_EQ(ro->GetPetObj(), nullptr);
}

}  // namespace
