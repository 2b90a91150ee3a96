// Bound calls through the registry against the same work written as hand-made lua_CFunctions,
// and calls through kept handles against lua_pcall written by hand, in the same run.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/reflect/Reflect.h"
#include "lua/State.h"

namespace {

class Body {
  MM_SHARED(Body)
 public:
  double Add(double a, double b) { return a + b; }
  float mass() const { return mass_; }
  engine::Vector3 Twice(const engine::Vector3& v) { return v * 2.0f; }

 private:
  float mass_ = 2.5f;
};

const char kSupport[] = R"(
BindingSupport = {}
Vector3 = {} Vector3.__index = Vector3
Vector2 = {} Vector4 = {} Quaternion = {} Color = {} Rect = {} Bounds = {}
)";

// Hand-made binding of the same class: a userdata holding Body*, methods in a table.
Body* HandSelf(lua_State* L) {
  if (lua_type(L, 1) != LUA_TUSERDATA) luaL_typerror(L, 1, "Body");
  return *static_cast<Body**>(lua_touserdata(L, 1));
}
int HandAdd(lua_State* L) {
  Body* b = HandSelf(L);
  lua_pushnumber(L, b->Add(luaL_checknumber(L, 2), luaL_checknumber(L, 3)));
  return 1;
}
int HandTwice(lua_State* L) {
  Body* b = HandSelf(L);
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_getfield(L, 2, "x");
  lua_getfield(L, 2, "y");
  lua_getfield(L, 2, "z");
  engine::Vector3 v(static_cast<float>(lua_tonumber(L, -3)), static_cast<float>(lua_tonumber(L, -2)),
                    static_cast<float>(lua_tonumber(L, -1)));
  lua_pop(L, 3);
  engine::Vector3 r = b->Twice(v);
  lua_createtable(L, 0, 3);
  lua_pushnumber(L, r.x);
  lua_setfield(L, -2, "x");
  lua_pushnumber(L, r.y);
  lua_setfield(L, -2, "y");
  lua_pushnumber(L, r.z);
  lua_setfield(L, -2, "z");
  lua_getglobal(L, "Vector3");
  lua_setmetatable(L, -2);
  return 1;
}
int HandIndex(lua_State* L) {
  Body* b = HandSelf(L);
  size_t n = 0;
  const char* k = luaL_checklstring(L, 2, &n);
  if (n == 4 && std::string_view(k, n) == "mass") {
    lua_pushnumber(L, b->mass());
    return 1;
  }
  lua_getfield(L, lua_upvalueindex(1), k);
  return 1;
}

struct Fixture {
  Fixture() {
    static bool registered = false;
    if (!registered) {
      registered = true;
      engine::Reflect<Body>().Method("Add", &Body::Add).Method("Twice", &Body::Twice).Prop("mass", &Body::mass);
    }
    state = lua::State::Create();
    state->SetLoader([](const std::string& n) -> std::optional<std::string> {
      if (n == "BindingSupport") return std::string(kSupport);
      return std::nullopt;
    });
    state->Bind();
    state->Start();
    lua_State* L = state->L();
    // The bound object.
    auto body = std::make_shared<Body>();
    lua::detail::PushShared(L, state->core(), engine::SharedObject{body, &Body::StaticClass()});
    lua_setglobal(L, "bound");
    // The hand-made ones: methods straight from a table, a property through a C __index.
    *static_cast<Body**>(lua_newuserdata(L, sizeof(Body*))) = &hand;
    luaL_newmetatable(L, "HandBody");
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, HandAdd);
    lua_setfield(L, -2, "Add");
    lua_pushcfunction(L, HandTwice);
    lua_setfield(L, -2, "Twice");
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "hand");
    *static_cast<Body**>(lua_newuserdata(L, sizeof(Body*))) = &hand;
    lua_createtable(L, 0, 1);
    lua_newtable(L);
    lua_pushcclosure(L, HandIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "handProp");
    state->DoString(R"(
      function CallLoop(name, n) local o = _G[name] local s = 0 for i = 1, n do s = o:Add(s, 1) end return s end
      function PropLoop(name, n) local o = _G[name] local s = 0 for i = 1, n do s = s + o.mass end return s end
      function VectorLoop(name, n) local o = _G[name] local v = setmetatable({x = 1, y = 1, z = 1}, Vector3)
        for i = 1, n do v = o:Twice(v) v.x, v.y, v.z = 1, 1, 1 end return v end
      function F0() return 1 end
      function F2(a, b) return a end
      function F5(a, b, c, d, e) return e end
    )");
  }
  Body hand;
  std::unique_ptr<lua::State> state;
};

Fixture& Fix() {
  static engine::Engine engine;
  static Fixture f;
  return f;
}

constexpr int kLoop = 1000;

void RunLoop(benchmark::State& st, const char* fn, const char* obj) {
  auto f = Fix().state->GetFunction(fn);
  for (auto _ : st) benchmark::DoNotOptimize(f->Call(obj, kLoop));
  st.SetItemsProcessed(st.iterations() * kLoop);
}

void BM_MethodBound(benchmark::State& st) { RunLoop(st, "CallLoop", "bound"); }
void BM_MethodHand(benchmark::State& st) { RunLoop(st, "CallLoop", "hand"); }
void BM_PropertyBound(benchmark::State& st) { RunLoop(st, "PropLoop", "bound"); }
void BM_PropertyHand(benchmark::State& st) { RunLoop(st, "PropLoop", "handProp"); }
void BM_Vector3Bound(benchmark::State& st) { RunLoop(st, "VectorLoop", "bound"); }
void BM_Vector3Hand(benchmark::State& st) { RunLoop(st, "VectorLoop", "hand"); }

void BM_HandleCall(benchmark::State& st) {
  int args = static_cast<int>(st.range(0));
  auto f = Fix().state->GetFunction(args == 0 ? "F0" : args == 2 ? "F2" : "F5");
  for (auto _ : st) {
    if (args == 0) benchmark::DoNotOptimize(f->Call());
    else if (args == 2) benchmark::DoNotOptimize(f->Call(1.0, 2.0));
    else benchmark::DoNotOptimize(f->Call(1.0, 2.0, 3.0, 4.0, 5.0));
  }
}

// The typed single-result form of the same calls.
void BM_HandleCallR(benchmark::State& st) {
  int args = static_cast<int>(st.range(0));
  auto f = Fix().state->GetFunction(args == 0 ? "F0" : args == 2 ? "F2" : "F5");
  for (auto _ : st) {
    if (args == 0) benchmark::DoNotOptimize(f->CallR<double>());
    else if (args == 2) benchmark::DoNotOptimize(f->CallR<double>(1.0, 2.0));
    else benchmark::DoNotOptimize(f->CallR<double>(1.0, 2.0, 3.0, 4.0, 5.0));
  }
}

void BM_HandPcall(benchmark::State& st) {
  int args = static_cast<int>(st.range(0));
  lua_State* L = Fix().state->L();
  lua_getglobal(L, args == 0 ? "F0" : args == 2 ? "F2" : "F5");
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : st) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    for (int i = 1; i <= args; ++i) lua_pushnumber(L, i);
    if (lua_pcall(L, args, 1, 0) != 0) st.SkipWithError("pcall failed");
    benchmark::DoNotOptimize(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

BENCHMARK(BM_MethodBound);
BENCHMARK(BM_MethodHand);
BENCHMARK(BM_PropertyBound);
BENCHMARK(BM_PropertyHand);
BENCHMARK(BM_Vector3Bound);
BENCHMARK(BM_Vector3Hand);
BENCHMARK(BM_HandleCall)->Arg(0)->Arg(2)->Arg(5);
BENCHMARK(BM_HandleCallR)->Arg(0)->Arg(2)->Arg(5);
BENCHMARK(BM_HandPcall)->Arg(0)->Arg(2)->Arg(5);

}  // namespace

BENCHMARK_MAIN();
