/*
 * Tests steer the auto-move by setting the role's fields, moving the role, stepping frames and
 * then reading which script functions were called. The role's setters write to the same public
 * fields, so a test reads the auto-move's decisions back from where it set its own answers. The
 * fixture owns the fakes and lends them to global ports, so set-up installs them before the host
 * and the player are made, and teardown takes them out again before the members go.
 */
#pragma once

// The main player's auto-move in a test-built world: the walk-map facade over a 60 x 40 walk map
// on terrain at height 0, a main player of the test's own (a component implementing the
// auto-move's role interface) carrying the auto-move, the scene's map id, and the real Lua host
// whose scripts note every call the auto-move makes. Frames are stepped at 1/30 s.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/CorePorts.h"
#include "core/HostTestSupport.h"
#include "core/LuaClient.h"
#include "core/LuaManager.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "net/NetWorkManager.h"
#include "tools/walkmap_gen/WalkMapWriter.h"
#include "walkmap/AutoMoveRole.h"
#include "walkmap/BattleMapFixture.h"
#include "walkmap/MainPlayerFindPathController.h"
#include "walkmap/BusWayClientTab.h"
#include "walkmap/WalkMapPorts.h"

namespace walktest {

// A role as the auto-move sees it, with every answer settable.
class TestRole : public engine::Behaviour, public AutoMoveRole {
  MM_OBJECT(TestRole, engine::Behaviour)
 public:
  // Some fields are both answer and result: `fastSpeed` and `landFly` are overwritten through the
  // interface, so a test should set them again before relying on their values.
  bool dead = false, main = true, riding = false, fastSpeed = true, passenger = false, mountJumping = false;
  bool boardedWithAnimation = false;
  float speed = 6, radius = 0.5f, height = 2;
  uint32_t serverId = 7;
  int32_t tableId = 0;
  SeatState seat = SeatState::None;
  LandFlyState landFly = LandFlyState::TypeNone;
  // Three states: no value is the default and differs from an explicit false.
  std::optional<bool> seatJumps;
  engine::Ref<engine::Component> vehicle;
  // Only written through the interface; tests read it to see which way the role was told to face.
  engine::Quaternion targetRotation = engine::Quaternion::identity();
  // Skill ids that count as having a row. It starts empty, so every skill is unknown until a test
  // adds it.
  std::set<int32_t> skillRows;

  engine::Component& RoleComponent() override { return *this; }
  bool IsDeadRole() const override { return dead; }
  bool IsMainPlayerRole() const override { return main; }
  bool RidesHorse() const override { return riding; }
  void SetFastSpeed(bool fast) override { fastSpeed = fast; }
  float MoveSpeed() const override { return speed; }
  float BodyRadius() const override { return radius; }
  float BodyHeight() const override { return height; }
  uint32_t ServerId() const override { return serverId; }
  int32_t TableId() const override { return tableId; }
  SeatState CurrentSeatState() const override { return seat; }
  bool IsMountPassenger() const override { return passenger; }
  bool OwnMountJumping() const override { return mountJumping; }
  LandFlyState LandFly() const override { return landFly; }
  void SetLandFly(LandFlyState s) override { landFly = s; }
  bool BoardedWithAnimation() const override { return boardedWithAnimation; }
  // Casts across from the component to its role interface. The result is null when no vehicle is
  // set or when the component is not a role.
  AutoMoveRole* Vehicle() override { return dynamic_cast<AutoMoveRole*>(vehicle.get()); }
  std::optional<bool> SeatPlaysJumpAnimation() const override { return seatJumps; }
  void set_TargetRotation(const engine::Quaternion& q) override { targetRotation = q; }
  bool HasSkillRow(int32_t skill) override { return skillRows.count(skill) > 0; }

  engine::Vector3 at() const { return transform()->position(); }
};

// Supplies the scene's map id; changing `map` in mid-test makes the player appear to be on another
// map.
struct SceneMap : IMainPlayerLookup {
  int32_t map = 1001;
  int32_t MapId() override { return map; }
};

// The scripts' side: every call the auto-move makes is noted as one line of text.
inline const char* kNotingScripts = R"(
calls = {}
local function note(...)
  local t = {}
  for i = 1, select('#', ...) do t[#t + 1] = tostring((select(i, ...))) end
  calls[#calls + 1] = table.concat(t, " ")
end
FindPathData = {}
function FindPathData.OnFindPathMove(path) note("OnFindPathMove", #path) end
function FindPathData.OnFindPathEndMove(reached) note("OnFindPathEndMove", reached) end
function FindPathData.ClearWayPoint() note("ClearWayPoint") end
function FindPathData.EnterNewMapFindPath(length) note("EnterNewMapFindPath", length) end
GameData = {}
function GameData.SendUseSkill(id, uid, x, z) note("SendUseSkill", id, uid) end
function OnAutoFlyEnd() note("OnAutoFlyEnd") end
function OnPlayerFlyDown(landed) note("OnPlayerFlyDown", landed) end
function OnClickNpc(id) note("OnClickNpc", id) end
function OnClickObject(id, uid) note("OnClickObject", id, uid) end
function OnMapRideMsgChange(on, length) note("OnMapRideMsgChange") end
function TakeCalls() local c = calls calls = {} return table.concat(c, "\n") end
function Main() end
)";

// One rectangle covers the whole 60 x 40 map, so it holds no obstacle. The areas are added first
// because the linking and the cell filling work on what has been added.
inline std::vector<uint8_t> OpenField() {
  walkgen::WalkMapWriter w(60, 40);
  w.AddRect(0, 0, 60, 40);
  w.LinkNeighbours();
  w.FillCells();
  return w.Bytes();
}

class AutoMoveTest : public BattleMapTest {
 protected:
  void SetUp() override {
    BattleMapTest::SetUp();
    MeshObject("terrain", kTerrainLayer, {Flat(0)});
    // A fatal failure during set-up makes GoogleTest skip the test body, so no test runs on an
    // empty map.
    ASSERT_TRUE(map->CurSceneData->LoadData(OpenField()));
    WalkMapPorts::SetMainPlayer(&scene);
    lua.texts["ulua/lua/Main.bytes"] = kNotingScripts;
    CorePorts::SetTextSource(&lua);
    CorePorts::SetFolderList(&lua);
    // The host is added after the sources are in place, so the noting scripts can be found when it
    // starts.
    engine::GameObject::Create("GameStart")->AddComponent<LuaManager>();
    engine::GameObject* go = engine::GameObject::Create("main");
    role = go->AddComponent<TestRole>();
    // The role is already on the object when the auto-move joins it.
    paths = go->AddComponent<MainPlayerFindPathController>();
    // Five units in from the low x edge and halfway across the map's 40 units of z, which leaves
    // up to 55 units of open ground along x.
    Place(engine::Vector3(5, 0, 20));
    // Drops what set-up logged, so a test sees only its own errors.
    errors.clear();
  }
  void TearDown() override {
    WalkMapPorts::SetMainPlayer(nullptr);
    CorePorts::SetTextSource(nullptr);
    CorePorts::SetFolderList(nullptr);
    // The route is reached through the class and not through this test's controller, so it is
    // emptied by hand to keep it from the next test.
    MainPlayerFindPathController::Route() = {};
    BattleMapTest::TearDown();
  }

  void Place(engine::Vector3 p) { role->transform()->set_position(p); }
  // One frame; the server step follows the frame.
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // Set again before every step, so a value changed during one frame does not carry into the
      // next.
      NetWorkManager::Instance()->ServerDeltaTimeLimit = 1.0f / 30;
      Step();
    }
  }
  // The calls made to the scripts since the last look.
  std::vector<std::string> Calls() {
    // `TakeCalls` empties the list as it returns it, so a second look without a frame in between
    // gives nothing. Each line is the function's name and its noted arguments, such as
    // "OnFindPathEndMove true".
    std::optional<lua::Results> r = LuaClient::Instance.get()->CallFunction("TakeCalls");
    std::vector<std::string> lines;
    if (!r || r->empty()) return lines;
    // Splits the joined text back into one entry per call. An empty text yields no lines, so no
    // calls means an empty vector rather than one empty string.
    std::istringstream text((*r)[0].ToString());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
  IAutoMoveControl& Control() { return WalkMapPorts::Control(); }

  using T = MainPlayerFindPathController::FindPathType;
  SceneMap scene;
  coretest::FakeResources lua;
  TestRole* role = nullptr;
  MainPlayerFindPathController* paths = nullptr;
};

}  // namespace walktest
