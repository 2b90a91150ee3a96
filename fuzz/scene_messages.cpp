// The sample protocol's role messages as the server sends them (framed as on the wire), cut by
// the frame cutter and forwarded by a script as the sample scene forwards them to the scene
// manager of a small world: 54 adds a role ("kind|id|other|x|y", kind 0 a player, any other a
// monster of that kind), 55 removes a player ("id|roleId"), 58 removes a monster ("id"). Any
// field may be any number. After each frame the world steps, and every role the player and
// monster registries hold must be the one the registry of all roles holds under its id.
#include <memory>

#include "FuzzSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "lua/State.h"
#include "net/MessageFrame.h"
#include "roles/MonsterConfig.h"
#include "roles/MonsterTab.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

namespace {

// Monster rows 101 (a named wolf) and 7 (a nameless gate), as the sample scripts keep them, in
// the run's monster table (no Lua host runs, so its own store answers).
void AddMonsterRows() {
  auto table = NewConfigInstance<MonsterConfig>();
  for (auto [id, name] : {std::pair{101, "wolf"}, std::pair{7, ""}}) {
    auto row = std::make_shared<MonsterTab>();
    row->Id = row->TabId = id;
    row->Name = name;
    row->ShowName = *name != '\0';
    row->CanSelect = true;
    table->AddTab(row);
  }
}

constexpr const char* kForward = R"(
  local function fields(body)
    local t = {}
    for f in string.gmatch(body, "[^|]+") do t[#t + 1] = tonumber(f) end
    return t
  end
  function OnFrame(id, body)
    local s = SceneManager.Instance
    local f = fields(body)
    if id == 54 and #f == 5 then
      local kind, uid, other, x, y = f[1], f[2], f[3], f[4], f[5]
      if kind == 0 then
        pcall(s.OnAddPlayer, s, uid, other, "role/kinds/player.txt", 0, nil, 0, x, y, 0, 90, 5, 1, false)
      else
        pcall(s.OnAddMonster, s, kind, uid, other, "role/kinds/monster.txt", 0, 0, 0, x, y, 0, 180, 3, 1, true, 1, 1)
      end
    elseif id == 55 and #f == 2 then
      pcall(s.OnRemovePlayer, s, f[1], f[2])
    elseif id == 58 and #f == 1 then
      pcall(s.OnRemoveMonster, s, f[1])
    end
  end
)";

void CheckRegistries(const SceneManager& sm) {
  for (const auto* registry : {&sm.allPlayers, &sm.allMonsters})
    for (const auto& [id, ref] : *registry) {
      const engine::Ref<RoleObject>* all = sm.allRole.Find(id);
      if (ref.get() && (!all || all->get() != ref.get())) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session;
  AddMonsterRows();
  auto lua = lua::State::Create();
  lua->Bind();
  lua->DoString(kForward, "forward");
  auto* sm = engine::GameObject::Create("GameEnter")->AddComponent<SceneManager>();
  engine::Player player(session.engine());
  lua_State* L = lua->L();
  FrameCutter cutter;
  cutter.Append(data, size, [&](std::int32_t id, const std::uint8_t* body, std::size_t length) {
    lua_getglobal(L, "OnFrame");
    lua_pushinteger(L, id);
    lua_pushlstring(L, reinterpret_cast<const char*>(body), length);
    if (lua_pcall(L, 2, 0, 0) != 0) __builtin_trap();  // the forwarding itself never fails
    player.Step(1.0 / 30);
    CheckRegistries(*sm);
  });
  player.Step(1.0 / 30);
  CheckRegistries(*sm);
  return 0;
}
