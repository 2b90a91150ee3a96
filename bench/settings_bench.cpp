// SystemSetting.GetCurPlayerCount reads the preference store on every call (the role resource
// scheduler asks it each tick) against reading the cached count, in the same run; and a
// PlaneToTerrain refresh of 100 and 1,000 vertices over a sloped ground against the same number
// of BattleMapSupport.GetHeight queries alone. The ratios are what count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/ConstDefine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "engine/core/Prefs.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "presentation/PresentationModule.h"
#include "presentation/SceneVisuals.h"
#include "presentation/SystemSetting.h"
#include "walkmap/BattleMapSupport.h"

namespace {

using engine::Vector3;

std::unique_ptr<engine::Engine> NewEngine() {
  engine::RegisterModules({&PresentationModule()});
  return std::make_unique<engine::Engine>();
}

void PlayerCountAgainstCache(benchmark::State& state) {
  auto engine = NewEngine();
  engine::Prefs::SetInt("PlayerCount", 21);
  for (int i = 0; i < 16; ++i) engine::Prefs::SetInt("Key" + std::to_string(i), i);  // a store with neighbours
  SystemSetting::GetCurPlayerCount();
  int32_t sink = 0;
  auto stored = [&] { return sink += SystemSetting::GetCurPlayerCount(); };
  auto cached = [&] { return sink += SystemSetting::S().playerCount; };
  bench::Clock::duration storeTime{}, cacheTime{};
  constexpr int kBatch = 256;
  for (auto _ : state) {
    bench::TimeBatch(storeTime, kBatch, stored);
    bench::TimeBatch(cacheTime, kBatch, cached);
  }
  benchmark::DoNotOptimize(sink);
  const double calls = static_cast<double>(state.iterations()) * kBatch;
  state.counters["store/cache"] = bench::Ratio(storeTime, cacheTime);
  state.counters["store_ns"] = std::chrono::duration<double, std::nano>(storeTime).count() / calls;
}

// A ramp of ground rising along x, and a plane of n vertices on a grid over it.
void RefreshAgainstQueries(benchmark::State& state) {
  auto engine = NewEngine();
  const int n = static_cast<int>(state.range(0));
  auto* ground = engine::Object::New<engine::Mesh>("ramp");
  ground->set_vertices(std::vector<Vector3>{{-50, 0, -50}, {50, 8, -50}, {50, 8, 50}, {-50, 0, 50}});
  ground->set_triangles(std::vector<int>{0, 3, 2, 0, 2, 1});
  engine::GameObject* groundObject = engine::GameObject::Create("ground");
  groundObject->set_layer(ConstDefine::Layer::Terrain);
  groundObject->AddComponent<engine::MeshCollider>()->sharedMesh = ground;
  std::vector<Vector3> grid;
  const int side = 1 + static_cast<int>(std::sqrt(static_cast<double>(n)));
  for (int i = 0; i < n; ++i) grid.emplace_back(static_cast<float>(i % side) * 0.2f, static_cast<float>(i / side) * 0.2f, 0);
  auto* mesh = engine::Object::New<engine::Mesh>("decal");
  mesh->set_vertices(grid);
  engine::GameObject* decal = engine::GameObject::Create("decal");
  decal->AddComponent<engine::MeshFilter>()->set_sharedMesh(mesh);
  PlaneToTerrain* plane = decal->AddComponent<PlaneToTerrain>();
  BattleMapSupport& map = *BattleMapSupport::Instance();
  float sink = 0;
  auto refresh = [&] {
    plane->Refresh();
    return plane->Refreshes;
  };
  // The same ground queries: one under the origin and one per vertex.
  auto queries = [&] {
    sink += map.GetHeight(Vector3(0, 0, 0)).y;
    for (const Vector3& v : grid) sink += map.GetHeight(Vector3(v.x, v.y, 0)).y;
    return sink;
  };
  refresh(), queries();
  bench::Clock::duration refreshTime{}, queryTime{};
  constexpr int kBatch = 8;
  int64_t allocs = 0;
  for (auto _ : state) {
    const int64_t before = bench::AllocationCount();
    bench::TimeBatch(refreshTime, kBatch, refresh);
    allocs += bench::AllocationCount() - before;
    bench::TimeBatch(queryTime, kBatch, queries);
  }
  benchmark::DoNotOptimize(sink);
  const double refreshes = static_cast<double>(state.iterations()) * kBatch;
  state.counters["refresh/queries"] = bench::Ratio(refreshTime, queryTime);
  state.counters["allocs/refresh"] = static_cast<double>(allocs) / refreshes;
  state.counters["refresh_us"] = std::chrono::duration<double, std::micro>(refreshTime).count() / refreshes;
}

}  // namespace

BENCHMARK(PlayerCountAgainstCache);
BENCHMARK(RefreshAgainstQueries)->Arg(100)->Arg(1000);
BENCHMARK_MAIN();
