// The effect pool. Lending: 10,000 LoadEffect/DeleteEffect pairs over 50 pooled paths (each
// instance lent again from the close list and re-armed) against Instantiate plus DestroyImmediate
// of the same 50 templates, the work a caller without a pool does. The release tick: 500 paths,
// each with 4 instances given back (2,000 close-list entries); a tick that finds nothing due, and
// a tick that counts every entry off and schedules every path's release, against the same ticks
// written plainly (every key copied into a fresh list, every entry's path lower-cased again).
// "allocs/iter" counts heap allocations inside the timed loop.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchSupport.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/text/StringUtil.h"
#include "presentation/EffectManager.h"
#include "presentation/PresentationModule.h"

namespace {

constexpr int kPaths = 50;
constexpr int kPairs = 10000;
constexpr int kTickPaths = 500;
constexpr int kPerPath = 4;

std::string EffectPath(int i) { return "Prefab/Effect/Skill/Bench_Effect_" + std::to_string(i) + ".prefab"; }

// An effect as the skills use them: a root, a particle part with its renderer, a mesh part and a
// trail part moved by a part mover.
std::string EffectTemplate(int i) {
  engine::TemplateBuilder b("Effect_" + std::to_string(i));
  b.Child("Glow").Component("ParticleSystem").Component("ParticleSystemRenderer");
  b.Child("Ring").Component("MeshFilter").Component("MeshRenderer");
  b.Child("Trail").Component("DorvinTransform").Field("moveSpeed", engine::Json::array({0, 0, 1}));
  return b.ToText();
}

struct World {
  World() {
    engine::RegisterModules({&PresentationModule()});
    engine = std::make_unique<engine::Engine>();
    player = std::make_unique<engine::Player>(*engine);
    player->Step(0.02);
    pool = engine::GameObject::Create("SceneManager")->AddComponent<EffectManager>();
    for (int i = 0; i < kPaths; ++i) templates.emplace_back(engine::LoadTemplateText(EffectTemplate(i), EffectPath(i)));
  }
  // The state a completed load of each path leaves: one idle instance in its list.
  void Pool() {
    for (int i = 0; i < kPaths; ++i) {
      engine::GameObject* instance = engine::Instantiate(templates[static_cast<std::size_t>(i)].get());
      instance->SetActive(false);
      pool->EffectPool[engine::ToLowerInvariant(EffectPath(i))].emplace_back(instance);
    }
  }
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::Player> player;
  EffectManager* pool = nullptr;
  std::vector<engine::Ref<engine::GameObject>> templates;
};

void BM_Pairs_EffectPool(benchmark::State& state) {
  World world;
  world.Pool();
  std::vector<std::string> paths;
  for (int i = 0; i < kPaths; ++i) paths.push_back(EffectPath(i));
  engine::GameObject* lent = nullptr;
  AsyncLoadCallBack keep([&lent](engine::Variant, engine::Object* o) { lent = static_cast<engine::GameObject*>(o); });
  const int64_t before = bench::AllocationCount();
  for (auto _ : state) {
    for (int i = 0; i < kPairs; ++i) {
      const std::string& path = paths[static_cast<std::size_t>(i % kPaths)];
      world.pool->LoadEffect(path, engine::Variant(), keep);
      world.pool->DeleteEffect(path, lent);
    }
    benchmark::DoNotOptimize(lent);
  }
  bench::ReportAllocsPerIteration(state, before);
  if (world.pool->EffectPool.size() != kPaths || world.pool->EffectPool.begin()->second.size() != 1)
    state.SkipWithError("the pool grew: an instance was not lent again");
}
BENCHMARK(BM_Pairs_EffectPool)->Unit(benchmark::kMillisecond);

void BM_Pairs_InstantiateDestroy(benchmark::State& state) {
  World world;
  const int64_t before = bench::AllocationCount();
  for (auto _ : state) {
    for (int i = 0; i < kPairs; ++i) {
      engine::GameObject* copy = engine::Instantiate(world.templates[static_cast<std::size_t>(i % kPaths)].get());
      engine::Object::DestroyImmediate(copy);
    }
  }
  bench::ReportAllocsPerIteration(state, before);
}
BENCHMARK(BM_Pairs_InstantiateDestroy)->Unit(benchmark::kMillisecond);

// 500 paths with 4 instances each, all given back: 2,000 close-list entries due at `due`, and the
// paths' users at 4.
void FillCloseList(World& world, std::vector<engine::Ref<engine::GameObject>>& made, float due) {
  EffectManager& pool = *world.pool;
  for (int p = 0; p < kTickPaths; ++p) {
    const std::string path = EffectPath(p);
    const std::string key = engine::ToLowerInvariant(path);
    auto& list = pool.EffectPool[key];
    for (int k = 0; k < kPerPath; ++k) {
      engine::GameObject* go = made.size() < static_cast<std::size_t>(kTickPaths * kPerPath)
                                   ? engine::GameObject::Create("fx")
                                   : made[static_cast<std::size_t>(p * kPerPath + k)].get();
      if (made.size() < static_cast<std::size_t>(kTickPaths * kPerPath)) made.emplace_back(go);
      go->SetActive(false);
      list.emplace_back(go);
      EffectManager::EffectReleaseData& entry = pool.EffectCloseList[go->GetInstanceID()];
      entry.go = go;
      entry.time = due;
      entry.path = path;
      entry.key = key;
    }
    pool.EffectCountDic[key] = kPerPath;
  }
}

// The same tick over the same maps, written the obvious way.
void PlainTick(EffectManager& pool, float now) {
  std::vector<std::string> due;
  for (const auto& [key, time] : pool.EffectReleaseTime)
    if (now > time) due.push_back(key);
  for (const std::string& key : due) pool.EffectReleaseTime.erase(key);
  std::vector<int32_t> ids;
  for (const auto& [id, entry] : pool.EffectCloseList)
    if (now > entry.time) ids.push_back(id);
  for (int32_t id : ids) {
    const std::string key = engine::ToLowerInvariant(pool.EffectCloseList[id].path);
    if (--pool.EffectCountDic[key] == 0 && pool.LoadingCount == 0) {
      pool.EffectCountDic.erase(key);
      pool.EffectReleaseTime[key] = now + 5;
    }
    pool.EffectCloseList.erase(id);
  }
}

template <bool kPool, bool kDue>
void BM_Tick(benchmark::State& state) {
  World world;
  std::vector<engine::Ref<engine::GameObject>> made;
  FillCloseList(world, made, kDue ? 0 : 1e9f);
  // Every path also has a release pending that is not due (a tick must look at it).
  if (!kDue)
    for (int p = kTickPaths; p < 2 * kTickPaths; ++p) world.pool->EffectReleaseTime[engine::ToLowerInvariant(EffectPath(p))] = 1e9f;
  int64_t allocs = 0;
  for (auto _ : state) {
    if (kDue) {
      state.PauseTiming();
      world.pool->EffectReleaseTime.clear();
      world.pool->EffectPool.clear();
      world.pool->EffectCloseList.clear();
      FillCloseList(world, made, 0);
      state.ResumeTiming();
    }
    const int64_t before = bench::AllocationCount();
    if (kPool) world.pool->ReleaseTick(1);
    else PlainTick(*world.pool, 1);
    allocs += bench::AllocationCount() - before;
  }
  state.counters["allocs/tick"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
  if (kDue && world.pool->EffectReleaseTime.size() != kTickPaths) state.SkipWithError("not every path was scheduled");
}
void BM_Tick_Steady_EffectPool(benchmark::State& s) { BM_Tick<true, false>(s); }
void BM_Tick_Steady_Plain(benchmark::State& s) { BM_Tick<false, false>(s); }
void BM_Tick_Due_EffectPool(benchmark::State& s) { BM_Tick<true, true>(s); }
void BM_Tick_Due_Plain(benchmark::State& s) { BM_Tick<false, true>(s); }
BENCHMARK(BM_Tick_Steady_EffectPool)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tick_Steady_Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tick_Due_EffectPool)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tick_Due_Plain)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
