// LuaClient.CallFunction by dotted name (the host's name cache) against a call through a handle
// kept from GetFunction, with 0, 2 and 5 arguments, in the same run. The ratio of the two times
// per argument count is the figure: the cached lookup should add little to the call itself.
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "BenchScriptSource.h"
#include "core/CoreModule.h"
#include "core/CorePorts.h"
#include "core/LuaManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {

// One engine with a started host for the whole program.
struct Fixture {
  Fixture() {
    engine::RegisterModules({&CoreModule()});
    res.texts["ulua/lua/Main.bytes"] = R"(
      EventListener = {}
      local count = 0
      function EventListener.FireEvent(...) count = count + 1 return count end
      function Main() end)";
    CorePorts::SetTextSource(&res);
    engine::GameObject* go = engine::GameObject::Create("GameStart");
    host = go->AddComponent<LuaManager>();
    held = host->GetFunction("EventListener.FireEvent");
  }
  BenchResources res;
  engine::Engine engine;
  LuaManager* host = nullptr;
  std::shared_ptr<lua::Function> held;
};

Fixture& F() {
  static Fixture f;
  return f;
}

template <class... A>
void Held(benchmark::State& state, const A&... args) {
  auto& fn = *F().held;
  for (auto _ : state) benchmark::DoNotOptimize(fn.Call(args...));
}

template <class... A>
void ByName(benchmark::State& state, const A&... args) {
  LuaManager& host = *F().host;
  for (auto _ : state) benchmark::DoNotOptimize(host.CallFunction("EventListener.FireEvent", args...));
}

void BM_HeldHandle_0(benchmark::State& s) { Held(s); }
void BM_ByName_0(benchmark::State& s) { ByName(s); }
void BM_HeldHandle_2(benchmark::State& s) { Held(s, "AreaChange", 7); }
void BM_ByName_2(benchmark::State& s) { ByName(s, "AreaChange", 7); }
void BM_HeldHandle_5(benchmark::State& s) { Held(s, "AreaChange", 7, 2.5, true, "extra"); }
void BM_ByName_5(benchmark::State& s) { ByName(s, "AreaChange", 7, 2.5, true, "extra"); }

// The name lookup alone, for reading the difference above.
void BM_GetFunctionOnly(benchmark::State& s) {
  LuaManager& host = *F().host;
  for (auto _ : s) benchmark::DoNotOptimize(host.GetFunction("EventListener.FireEvent"));
}

BENCHMARK(BM_GetFunctionOnly);
BENCHMARK(BM_HeldHandle_0);
BENCHMARK(BM_ByName_0);
BENCHMARK(BM_HeldHandle_2);
BENCHMARK(BM_ByName_2);
BENCHMARK(BM_HeldHandle_5);
BENCHMARK(BM_ByName_5);

}  // namespace

BENCHMARK_MAIN();
