// Lists and string-keyed maps of 1,000 entries across the Lua boundary through bound fields,
// both ways (read: a new table; write: the native container filled from a table), against the
// same copies written by hand with lua_rawseti / lua_setfield and lua_rawgeti / lua_next, in
// the same run. Each iteration is one Lua call that does one copy.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "lua/State.h"

namespace {

// Ties the native side to the script below: the Lua tables there are filled by a loop to a literal
// 1000, so both numbers have to change together or the size check in Run fails after a write
// benchmark.
constexpr int kEntries = 1000;

class Store {
  MM_SHARED(Store)
 public:
  std::vector<int32_t> list;
  std::map<std::string, int32_t> map;
};

const char kSupport[] = R"(
BindingSupport = {}
Vector3 = {} Vector2 = {} Vector4 = {} Quaternion = {} Color = {} Rect = {} Bounds = {}
)";

// A lua_CFunction receives just the lua_State, so the hand-written copies reach their container
// through this pointer. It is borrowed from the Fixture and null until its constructor sets it.
Store* g_hand = nullptr;

int HandGetList(lua_State* L) {
  const std::vector<int32_t>& list = g_hand->list;
  // Presizing the array part keeps the table from being rehashed as it fills, so the baseline pays
  // for the copy and not for growth.
  lua_createtable(L, static_cast<int>(list.size()), 0);
  for (std::size_t i = 0; i < list.size(); ++i) {
    lua_pushinteger(L, list[i]);
    // Lua lists start at 1: native index 0 goes to slot 1 and index 999 to slot 1000.
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
  return 1;
}
int HandGetMap(lua_State* L) {
  lua_createtable(L, 0, static_cast<int>(g_hand->map.size()));
  for (const auto& [key, value] : g_hand->map) {
    lua_pushinteger(L, value);
    lua_setfield(L, -2, key.c_str());
  }
  return 1;
}
int HandSetList(lua_State* L) {
  // The type check comes before the vector exists, so a Lua error raised here leaves no C++ object
  // behind to be destroyed.
  luaL_checktype(L, 1, LUA_TTABLE);
  std::vector<int32_t> list(lua_objlen(L, 1));
  for (std::size_t i = 0; i < list.size(); ++i) {
    lua_rawgeti(L, 1, static_cast<int>(i + 1));
    list[i] = static_cast<int32_t>(lua_tointeger(L, -1));
    lua_pop(L, 1);
  }
  // The new list is built aside and moved in whole, so the store holds the old contents until
  // every element has been read.
  g_hand->list = std::move(list);
  return 0;
}
int HandSetMap(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  std::map<std::string, int32_t> map;
  lua_pushnil(L);
  while (lua_next(L, 1)) {
    // lua_tolstring turns a number key into a string in place, which would confuse the next
    // lua_next. Testing the type first leaves such keys untouched and skips them.
    if (lua_type(L, -2) == LUA_TSTRING) {
      std::size_t n = 0;
      const char* k = lua_tolstring(L, -2, &n);
      map.emplace(std::string(k, n), static_cast<int32_t>(lua_tointeger(L, -1)));
    }
    // Pops the value alone; the key stays on top because lua_next needs it to find the following
    // entry.
    lua_pop(L, 1);
  }
  g_hand->map = std::move(map);
  return 0;
}

struct Fixture {
  Fixture() {
    engine::Reflect<Store>().Field("list", &Store::list).Field("map", &Store::map);
    for (int i = 0; i < kEntries; ++i) {
      bound->list.push_back(i * 3);
      bound->map["ui/panel_" + std::to_string(i)] = i;
    }
    // Both stores start equal: list[i] is i * 3 and "ui/panel_7" maps to 7. The Lua tables hold
    // the same values, so a write replaces the contents with equal ones and Run can compare the
    // stores after any benchmark.
    hand.list = bound->list;
    hand.map = bound->map;
    g_hand = &hand;
    state = lua::State::Create();
    state->SetLoader([](const std::string& n) -> std::optional<std::string> {
      if (n == "BindingSupport") return std::string(kSupport);
      return std::nullopt;
    });
    state->Bind();
    state->Start();
    lua_State* L = state->L();
    lua::detail::PushShared(L, state->core(), engine::SharedObject{bound, &Store::StaticClass()});
    lua_setglobal(L, "bound");
    lua_register(L, "handGetList", HandGetList);
    lua_register(L, "handGetMap", HandGetMap);
    lua_register(L, "handSetList", HandSetList);
    lua_register(L, "handSetMap", HandSetMap);
    // Each function returns a number because Run reads a double: the list reads give the length
    // 1000, the map reads give 7, and the writes return 0. The source tables are built once here,
    // outside the timed calls.
    state->DoString(R"(
      local o = bound
      BoundGetList = function() return #o.list end
      BoundGetMap = function() return o.map['ui/panel_7'] end
      HandGetList = function() return #handGetList() end
      HandGetMap = function() return handGetMap()['ui/panel_7'] end
      local list, map = {}, {}
      for i = 1, 1000 do list[i] = (i - 1) * 3 map['ui/panel_' .. (i - 1)] = i - 1 end
      BoundSetList = function() o.list = list return 0 end
      BoundSetMap = function() o.map = map return 0 end
      HandSetList = function() handSetList(list) return 0 end
      HandSetMap = function() handSetMap(map) return 0 end
    )");
  }
  std::shared_ptr<Store> bound = std::make_shared<Store>();
  Store hand;
  // Declared last and so destroyed first, while the stores its Lua side refers to are still alive.
  std::unique_ptr<lua::State> state;
};

Fixture& Fix() {
  // Constructed before the fixture and therefore destroyed after it, so the engine outlives the
  // Lua state.
  static engine::Engine engine;
  static Fixture f;
  return f;
}

void Run(benchmark::State& st, const char* fn) {
  Fixture& f = Fix();
  auto call = f.state->GetFunction(fn);
  for (auto _ : st) benchmark::DoNotOptimize(call->CallR<double>());
  // Checked once after the timed loop, so it costs the figures nothing. Sizes are tested on the
  // bound store alone, since equality then covers the hand store.
  if (f.bound->list.size() != kEntries || f.bound->map.size() != kEntries || f.hand.list != f.bound->list ||
      f.hand.map != f.bound->map)
    st.SkipWithError("the two sides hold different containers");
  st.SetItemsProcessed(st.iterations() * kEntries);
}

void BM_ListRead_Bound(benchmark::State& st) { Run(st, "BoundGetList"); }
void BM_ListRead_Hand(benchmark::State& st) { Run(st, "HandGetList"); }
void BM_MapRead_Bound(benchmark::State& st) { Run(st, "BoundGetMap"); }
void BM_MapRead_Hand(benchmark::State& st) { Run(st, "HandGetMap"); }
void BM_ListWrite_Bound(benchmark::State& st) { Run(st, "BoundSetList"); }
void BM_ListWrite_Hand(benchmark::State& st) { Run(st, "HandSetList"); }
void BM_MapWrite_Bound(benchmark::State& st) { Run(st, "BoundSetMap"); }
void BM_MapWrite_Hand(benchmark::State& st) { Run(st, "HandSetMap"); }

BENCHMARK(BM_ListRead_Bound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListRead_Hand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapRead_Bound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapRead_Hand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListWrite_Bound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListWrite_Hand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapWrite_Bound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapWrite_Hand)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
