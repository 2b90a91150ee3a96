// Bound calls through the registry against the same work written as hand-made lua_CFunctions,
// and calls through kept handles against lua_pcall written by hand, in the same run. The
// BM_*OverHand rows give the figures as ratios of batches run alternately; the single rows show
// the absolute times.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <chrono>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "lua/State.h"
#include "BenchSupport.h"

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
    // The loops are compiled once per object, so that each side has traces of its own.
    for (const char* side : {"bound", "hand", "handProp"}) {
      std::string loops = R"(
        local o = OBJECT
        CallLoop_OBJECT = function(n) local s = 0 for i = 1, n do s = o:Add(s, 1) end return s end
        PropLoop_OBJECT = function(n) local s = 0 for i = 1, n do s = s + o.mass end return s end
        VectorLoop_OBJECT = function(n) local v = setmetatable({x = 1, y = 1, z = 1}, Vector3)
          for i = 1, n do v = o:Twice(v) v.x, v.y, v.z = 1, 1, 1 end return v.x end)";
      for (std::size_t at; (at = loops.find("OBJECT")) != std::string::npos;) loops.replace(at, 6, side);
      state->DoString(loops);
    }
    state->DoString(R"(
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

std::shared_ptr<lua::Function> Loop(const char* loop, const char* obj) {
  return Fix().state->GetFunction(std::string(loop) + "_" + obj);
}

void RunLoop(benchmark::State& st, const char* loop, const char* obj) {
  auto f = Loop(loop, obj);
  for (auto _ : st) benchmark::DoNotOptimize(f->CallR<double>(kLoop));
  st.SetItemsProcessed(st.iterations() * kLoop);
}

void BM_MethodBound(benchmark::State& st) { RunLoop(st, "CallLoop", "bound"); }
void BM_MethodHand(benchmark::State& st) { RunLoop(st, "CallLoop", "hand"); }
void BM_PropertyBound(benchmark::State& st) { RunLoop(st, "PropLoop", "bound"); }
void BM_PropertyHand(benchmark::State& st) { RunLoop(st, "PropLoop", "handProp"); }
void BM_Vector3Bound(benchmark::State& st) { RunLoop(st, "VectorLoop", "bound"); }
void BM_Vector3Hand(benchmark::State& st) { RunLoop(st, "VectorLoop", "hand"); }

// The figures themselves: the forms compared run in alternating batches inside one benchmark
// and the counters give each form's time over the baseline's.
using bench::Clock;
using bench::Ratio;
using bench::TimeBatch;

// Arg 0: method calls, 1: property reads, 2: Vector3 crossings; bound against hand-made.
void BM_BoundOverHand(benchmark::State& st) {
  static const char* const kLoops[][3] = {
      {"CallLoop", "bound", "hand"}, {"PropLoop", "bound", "handProp"}, {"VectorLoop", "bound", "hand"}};
  const auto& loop = kLoops[st.range(0)];
  auto boundLoop = Loop(loop[0], loop[1]);
  auto handLoop = Loop(loop[0], loop[2]);
  Clock::duration bound{}, hand{};
  for (auto _ : st) {
    TimeBatch(hand, 1, [&] { return handLoop->CallR<double>(kLoop); });
    TimeBatch(bound, 1, [&] { return boundLoop->CallR<double>(kLoop); });
  }
  st.counters["bound/hand"] = Ratio(bound, hand);
  st.SetLabel(st.range(0) == 0 ? "method" : st.range(0) == 1 ? "property" : "Vector3");
}

// The handle calls. The Lua side returns a number, which every form reads.
const char* HandleTarget(int args) { return args == 0 ? "F0" : args == 2 ? "F2" : "F5"; }

// The general form: every result collected as a variant.
struct GeneralCall {
  double operator()(const lua::Function& f, int args) const {
    lua::Results r = args == 0 ? f.Call() : args == 2 ? f.Call(1.0, 2.0) : f.Call(1.0, 2.0, 3.0, 4.0, 5.0);
    return r[0].ToDouble();
  }
};

// The typed form: one number read straight from the stack.
struct TypedCall {
  double operator()(const lua::Function& f, int args) const {
    return args == 0 ? f.CallR<double>() : args == 2 ? f.CallR<double>(1.0, 2.0) : f.CallR<double>(1.0, 2.0, 3.0, 4.0, 5.0);
  }
};

// The hand-written call doing the same work: the function from its registry reference, the
// arguments, lua_pcall under a traceback handler kept in the registry, the number read, the
// stack restored.
int HandTraceback(lua_State* L) {
  luaL_traceback(L, L, lua_tostring(L, 1), 1);
  return 1;
}

struct HandCall {
  HandCall(lua_State* l, int args) : L(l) {
    lua_pushcfunction(L, HandTraceback);
    handlerRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_getglobal(L, HandleTarget(args));
    fnRef = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  ~HandCall() {
    luaL_unref(L, LUA_REGISTRYINDEX, fnRef);
    luaL_unref(L, LUA_REGISTRYINDEX, handlerRef);
  }
  double operator()(int args) const {
    lua_rawgeti(L, LUA_REGISTRYINDEX, handlerRef);
    lua_rawgeti(L, LUA_REGISTRYINDEX, fnRef);
    for (int i = 1; i <= args; ++i) lua_pushnumber(L, i);
    double r = 0;
    if (lua_pcall(L, args, 1, -(args + 2)) == 0) r = lua_tonumber(L, -1);
    lua_pop(L, 2);
    return r;
  }
  lua_State* L;
  int handlerRef, fnRef;
};

// Every form must give the value the function returns, or the figures compare nothing.
bool ReturnsExpected(benchmark::State& st, double got, int args) {
  double expected = args == 0 ? 1.0 : args == 2 ? 1.0 : 5.0;
  if (got == expected) return true;
  st.SkipWithError("the call returned the wrong value");
  return false;
}

template <class Form>
void RunHandle(benchmark::State& st) {
  int args = static_cast<int>(st.range(0));
  auto f = Fix().state->GetFunction(HandleTarget(args));
  Form call;
  if (!ReturnsExpected(st, call(*f, args), args)) return;
  for (auto _ : st) benchmark::DoNotOptimize(call(*f, args));
}

void BM_HandleCall(benchmark::State& st) { RunHandle<GeneralCall>(st); }
void BM_HandleCallR(benchmark::State& st) { RunHandle<TypedCall>(st); }

void BM_HandPcall(benchmark::State& st) {
  int args = static_cast<int>(st.range(0));
  HandCall call(Fix().state->L(), args);
  if (!ReturnsExpected(st, call(args), args)) return;
  for (auto _ : st) benchmark::DoNotOptimize(call(args));
}

// Handle calls in alternating batches, as above: each form's time over the hand-written call's.
void BM_HandleOverHand(benchmark::State& st) {
  constexpr int kBatch = 200;
  int args = static_cast<int>(st.range(0));
  auto f = Fix().state->GetFunction(HandleTarget(args));
  HandCall hand(Fix().state->L(), args);
  GeneralCall general;
  TypedCall typed;
  Clock::duration tHand{}, tGeneral{}, tTyped{};
  for (auto _ : st) {
    TimeBatch(tHand, kBatch, [&] { return hand(args); });
    TimeBatch(tGeneral, kBatch, [&] { return general(*f, args); });
    TimeBatch(tTyped, kBatch, [&] { return typed(*f, args); });
  }
  st.counters["Call/hand"] = Ratio(tGeneral, tHand);
  st.counters["CallR/hand"] = Ratio(tTyped, tHand);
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
BENCHMARK(BM_BoundOverHand)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_HandleOverHand)->Arg(0)->Arg(2)->Arg(5);

}  // namespace

BENCHMARK_MAIN();
