// The scene manager's per-frame step with 500 queued skill hits (none due yet), 200 timed objects
// and 20 dungeon teleports checked every step, against the same step over empty lists; and 250
// monster adds (placement, facing, registration, the pool's hand-out) with the pool holding 250
// free roles already, against the same adds on an empty pool that makes each role. Both pairs
// run on the same engine set-up in one program, so their ratio is what counts. No Lua host runs,
// so the teleport circles are walked and their reports call no script.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "engine/core/Transform.h"
#include "roles/MonsterTab.h"
#include "roles/MonsterConfig.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "scene/SceneModule.h"

namespace {

constexpr int kHits = 500, kTimed = 200, kTeleports = 20, kMonsters = 250;

struct Scene {
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  Scene() {
    engine::RegisterModules({&SceneModule()});
    engine = std::make_unique<engine::Engine>();
    // Without a Lua host the monster table answers from its own store: row 101.
    auto row = std::make_shared<MonsterTab>();
    row->Id = row->TabId = 101;
    NewConfigInstance<MonsterConfig>()->AddTab(row);
    sm = engine::GameObject::Create("GameEnter")->AddComponent<SceneManager>();
  }
  std::unique_ptr<engine::Engine> engine;
  SceneManager* sm = nullptr;
};

void Fill(SceneManager& sm) {
  RoleObject* attacker = engine::GameObject::Create("attacker")->AddComponent<RoleObject>();
  RoleObject* target = engine::GameObject::Create("target")->AddComponent<RoleObject>();
  for (int i = 0; i < kHits; ++i) sm.skillHitActionList.push_back({attacker, target, i, true, true, 1e30f});
  for (int i = 0; i < kTimed; ++i) sm.AddDynaGameObject(1e30f, engine::GameObject::Create("timed"));
  sm.MainPlayerUserId = 1;
  sm.LoadMainPlayer();
  for (int i = 0; i < kTeleports; ++i) {
    auto t = std::make_shared<DupTeleport>();
    t->nUniqueID = static_cast<uint32_t>(100 + i);
    t->nTeleportPos = engine::Vector3(static_cast<float>(i * 10), 0, 0);
    t->mRadius = 2;
    sm.dupTeleport.push_back(t);
  }
}

void Frame(benchmark::State& state, bool full) {
  Scene s;
  if (full) Fill(*s.sm);
  for (auto _ : state) {
    s.sm->lastUpdateDupTeleportTime = -1e30f;  // the once-a-second check, every step
    s.sm->Update();
    benchmark::ClobberMemory();
  }
}

void BM_SceneFrame_Full(benchmark::State& state) { Frame(state, true); }
void BM_SceneFrame_Empty(benchmark::State& state) { Frame(state, false); }

void Adds(benchmark::State& state, bool poolFull) {
  auto s = std::make_unique<Scene>();
  auto addAll = [&] {
    for (int i = 0; i < kMonsters; ++i)
      s->sm->OnAddMonster(2, static_cast<uint32_t>(1000 + i), 101, "", 0, 0, 0, static_cast<float>(i % 50),
                         static_cast<float>(i / 50), 0, 90, 5, 1, false, 1, 1);
  };
  // Removes give the roles back without the scene change's trim, so the pool keeps all 250.
  auto removeAll = [&] {
    for (int i = 0; i < kMonsters; ++i) s->sm->OnRemoveMonster(static_cast<uint32_t>(1000 + i));
  };
  if (poolFull) {
    addAll();
    removeAll();
  }
  for (auto _ : state) {
    addAll();
    state.PauseTiming();
    if (poolFull) {
      removeAll();
    } else {
      // A fresh engine with an empty pool for the next round.
      s.reset();
      s = std::make_unique<Scene>();
    }
    state.ResumeTiming();
  }
  state.counters["adds"] = benchmark::Counter(static_cast<double>(kMonsters) * static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate);
}

void BM_AddMonsters_PoolFull(benchmark::State& state) { Adds(state, true); }
void BM_AddMonsters_PoolEmpty(benchmark::State& state) { Adds(state, false); }

}  // namespace

BENCHMARK(BM_SceneFrame_Full);
BENCHMARK(BM_SceneFrame_Empty);
BENCHMARK(BM_AddMonsters_PoolFull);
BENCHMARK(BM_AddMonsters_PoolEmpty);
BENCHMARK_MAIN();
