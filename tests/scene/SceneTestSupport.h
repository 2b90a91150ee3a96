#pragma once

// The UI tests' engine (resource manager, panel manager, Lua host) with a server connection on an
// injected clock, the scene manager on the start-up object, a map table, the monster table with
// rows the test hands to the scripts' "GetMonsterTab", and scripts that record every call the scene manager makes into Lua in `scene_calls`.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ConfigBase.h"
#include "core/MapConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/sys/DateTime.h"
#include "net/NetWorkManager.h"
#include "engine/core/ArgTraits.h"
#include "roles/MonsterConfig.h"
#include "roles/RoleObject.h"
#include "roles/RolesPorts.h"
#include "scene/SceneManager.h"
#include "engine/text/NumberFormat.h"
#include "scene/ScenePending.h"
#include "scene/ScenePorts.h"
#include "ui/UITools.h"
#include "ui/UiTestSupport.h"
#include "walkmap/BattleMapFixture.h"

namespace scenetest {

using engine::Vector2;
using engine::Vector3;

// The ground warnings and role rings the scene manager and the roles ask for, as text:
// "ring <x>,<z> <radius> <empty> <mat> <seconds>", "sector ...", "rect ..." and
// "<user id>:<radius>:<mat>:<seconds>".
struct RecordedWarnings : ISceneSkillWarnings, IRoleSkillWarnings {
  static std::string N(float v) { return engine::FormatGeneral(v); }
  static std::string P(Vector2 p) { return N(p.x) + "," + N(p.y); }
  void ShowRing(Vector2 pos, float radius, float empty, const std::string& mat, float time) override {
    warnings.push_back("ring " + P(pos) + " " + N(radius) + " " + N(empty) + " " + mat + " " + N(time));
  }
  void ShowSector(Vector2 pos, Vector2 forward, float radius, float empty, float angle, const std::string& mat,
                  float time) override {
    warnings.push_back("sector " + P(pos) + " " + P(forward) + " " + N(radius) + " " + N(empty) + " " + N(angle) + " " +
                       mat + " " + N(time));
  }
  void ShowRect(Vector2 pos, Vector2 forward, float width, float height, const std::string& mat, float time) override {
    warnings.push_back("rect " + P(pos) + " " + P(forward) + " " + N(width) + " " + N(height) + " " + mat + " " + N(time));
  }
  void ShowRoleRing(RoleObject& role, float radius, float, const std::string& mat, float time) override {
    rings.push_back(std::to_string(role.UserId) + ":" + N(radius) + ":" + mat + ":" + N(time));
  }
  std::vector<std::string> warnings;
  std::vector<std::string> rings;
};

class SceneTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    uitest::UiTest::SetUp();
    net = std::make_shared<NetWorkManager>(
        NetWorkManager::Clocks{[this] { return ticks.load(); }, [] { return 1.0f / 30; }});
    NetWorkManager::set_Instance(net);
    ScenePorts::SetSkillWarnings(&shownWarnings);
    RolesPorts::SetSkillWarnings(&shownWarnings);
    NewConfigInstance<MonsterConfig>();
    host->luaState->DoString(R"(
      scene_calls = {}
      monster_rows = {}
      function GetMonsterTab(id) return monster_rows[id] end
      function SetMonsterRow(id, row) monster_rows[id] = row end
      local function note(s) scene_calls[#scene_calls + 1] = s end
      function SystemTick(s) note(string.format('tick:%.4f', s)) end
      function SystemMinsTick(s) note(string.format('mins:%.4f', s)) end
      function OnApproachFunObj(id, tab) note('near:' .. id .. ':' .. tab) end
      function OnRunIntoDupTeleport(inside, tab, id) note('tp:' .. tostring(inside) .. ':' .. tab .. ':' .. id) end
      EventListener = {FireEvent = function(name, t) note(name .. ':' .. tostring(t)) end}
      GameData = {OnChangeSceneFinish = function() note('finish') end}
    )");
    // Flat ground at height 0 wherever the tests put roles.
    ground = walktest::MeshObject("ground", walktest::kTerrainLayer, {{-1000, -1000, 1000, 1000, 0, 0}});
    engine::Object::DontDestroyOnLoad(ground->gameObject());
    sceneObject = engine::GameObject::Create("GameEnter");
    engine::Object::DontDestroyOnLoad(sceneObject);
    sm = sceneObject->AddComponent<SceneManager>();
  }
  void TearDown() override {
    ScenePorts::SetSkillWarnings(nullptr);
    RolesPorts::SetSkillWarnings(nullptr);
    NetWorkManager::set_Instance(nullptr);
    net.reset();
    uitest::UiTest::TearDown();
  }

  std::string SceneCalls() { return Lua("table.concat(scene_calls, ' ')"); }
  // The dungeon-teleport reports among them.
  std::string TeleportCalls() {
    return Lua("(function() local t = {} for _, c in ipairs(scene_calls) do if c:sub(1, 3) == 'tp:' then "
               "t[#t + 1] = c end end return table.concat(t, ' ') end)()");
  }
  void ClearSceneCalls() { host->luaState->DoString("scene_calls = {}"); }

  // The server clock moved on by `seconds`.
  void AdvanceServer(double seconds) {
    ticks += static_cast<std::int64_t>(seconds * static_cast<double>(engine::TimeSpan::TicksPerSecond));
  }

  // Frames of at most 0.25 s until `seconds` of game time have passed.
  void Seconds(float seconds) {
    for (; seconds > 0; seconds -= 0.25f) player->Step(seconds < 0.25f ? seconds : 0.25f);
  }

  // A monster row of that type id.
  std::shared_ptr<MonsterTab> Row(int32_t tabId, const std::string& name = "") {
    auto row = std::make_shared<MonsterTab>();
    row->TabId = tabId;
    row->Name = name;
    row->CanSelect = true;
    host->CallFunction("SetMonsterRow", tabId, engine::ToVariantResult(row));
    return row;
  }

  RoleObject* AddMonster(uint32_t id, int32_t tabId, float x, float y, float h = 0,
                         ConstDefine::NpcType type = ConstDefine::NpcType::Monster) {
    sm->OnAddMonster(static_cast<int32_t>(type), id, tabId, "", 0, 0, 0, x, y, h, 0, 5, 1, false, 1, 1);
    return sm->GetRoleObject(id);
  }
  RoleObject* AddPlayer(uint32_t id, uint64_t roleid, float x, float y, float h = 0, bool fly = false) {
    sm->OnAddPlayer(id, roleid, "", 0, std::nullopt, 0, x, y, h, 0, 5, 1, fly);
    return sm->GetRoleObject(id);
  }

  // A main player standing at `at`, registered as the scripts' map entry does it.
  RoleObject* MainPlayerAt(Vector3 at, uint32_t id = 1) {
    sm->MainPlayerUserId = id;
    sm->MainPlayerRoleId = 100 + id;
    sm->LoadMainPlayer();
    RoleObject* main = sm->MainPlayer.get();
    main->transform()->set_position(at);
    return main;
  }

  std::shared_ptr<NetWorkManager> net;
  std::atomic<std::int64_t> ticks{engine::TimeSpan::TicksPerSecond * 1000};
  engine::MeshCollider* ground = nullptr;
  engine::GameObject* sceneObject = nullptr;
  SceneManager* sm = nullptr;
  RecordedWarnings shownWarnings;
};

}  // namespace scenetest
