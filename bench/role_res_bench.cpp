// One scheduling tick of the role resource scheduler with 200 count-limited roles of 30 queued
// requests each (sort after one distance changed, admission, serve from the cache, memory sums
// that do not fit, so nothing starts) and 5,000 free paths waiting for their cache time, against
// the same work on plain containers: an ordered set of roles updated as distances change, string
// sets for the sums, the resource manager's path-based lookups and a multimap by free time for
// the expiry. "allocs/iter" counts heap allocations inside the timed loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "resource/ResourcePorts.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "resource/ResourceConfig.h"
#include "resource/ResourceManager.h"
#include "resource/RoleResManager.h"
#include "BenchSupport.h"

namespace {

constexpr int kRoles = 200;
constexpr int kRequests = 30;
constexpr int kFreePaths = 5000;
constexpr float kBudget = 100;

std::string PartPath(int role, int part) {
  return "prefab/role/crowd" + std::to_string(role) + "/part_" + std::to_string(part) + ".prefab";
}
std::string FreePath(int i) { return "prefab/role/gone/left_" + std::to_string(i) + ".prefab"; }

// The budget is spent: every role's sum is worked out and does not fit.
struct SpentBudget : IRoleLoadSettings {
  RolePlatformBudget GetCurPlatformSetting() override { return {kBudget, 1e6f}; }
  int32_t GetCurPlayerCount() override { return 1000; }
};

// An engine with a resource manager and the index rows of every path (MemSize 1).
struct World {
  engine::Engine engine;
  ResourceManager* rm = nullptr;
  SpentBudget settings;
  World() {
    std::string text = "ID\tPath\tAssetBundlePath\tMemSize\r\n";
    int id = 0;
    for (int r = 0; r < kRoles; ++r)
      for (int p = 0; p < kRequests; ++p) text += std::to_string(++id) + "\t" + PartPath(r, p) + "\t\t1\r\n";
    ResourceConfig::New()->LoadConfig(text);
    ResourcePorts::SetRoleSettings(&settings);
    rm = engine::GameObject::Create("Game")->AddComponent<ResourceManager>();
  }
  ~World() { ResourcePorts::SetRoleSettings(nullptr); }
};

float Distance(int role) { return static_cast<float>((role * 7919) % 997); }

void BM_Tick_RoleResManager(benchmark::State& state) {
  World world;
  RoleResManager* rrm = world.rm->gameObject()->AddComponent<RoleResManager>();
  for (int r = 0; r < kRoles; ++r)
    for (int p = 0; p < kRequests; ++p)
      rrm->LoadRoleRes(r, PartPath(r, p), false, true, false, Distance(r), false, LoadRequestType::Res,
                       engine::Variant(), AsyncLoadCallBack());
  // A role that goes away with its clips queued leaves them free.
  for (int i = 0; i < kFreePaths; ++i)
    rrm->LoadRoleRes(kRoles + 1, FreePath(i), false, true, false, 0, false, LoadRequestType::NormalAnimAudio,
                     engine::Variant(), AsyncLoadCallBack());
  rrm->DestroyRole(kRoles + 1, false);
  rrm->curMem = kBudget;
  rrm->lastUpdateTime = -1;
  rrm->Update();  // the first tick admits every role

  if (rrm->roleIdList.size() != kRoles || rrm->DeleteRes.size() != kFreePaths)
    state.SkipWithError(("setup: " + std::to_string(rrm->roleIdList.size()) + " roles, " +
                         std::to_string(rrm->DeleteRes.size()) + " free").c_str());
  int turn = 0;
  long before = bench::AllocationCount();
  for (auto _ : state) {
    rrm->SetRoleLoadSortDistance(turn, Distance(turn + 1) / 2);  // one role moved
    turn = (turn + 1) % kRoles;
    rrm->lastUpdateTime = -1;
    rrm->Update();
    benchmark::DoNotOptimize(rrm->curMem);
  }
  bench::ReportAllocsPerIteration(state, before);
  if (rrm->roleRequstList.size() != kRoles) state.SkipWithError("a role started");
}
BENCHMARK(BM_Tick_RoleResManager)->Unit(benchmark::kMicrosecond);

// The same tick on plain containers, kept as a competent hand would: the roles in an ordered set
// by (distance, id), updated when a distance changes; the free paths in a multimap by the time
// they were freed, so a tick looks only at those whose cache time is over.
struct PlainScheduler {
  struct Request {
    std::string path;
  };
  ResourceManager* rm = nullptr;
  std::set<std::pair<float, int>> order;
  std::unordered_map<int, float> distances;
  std::unordered_map<int, std::vector<Request>> queues;
  std::unordered_map<int, bool> admitted;
  std::multimap<float, std::string> freeSince;
  std::unordered_map<std::string, float> curResMem;
  float curMem = kBudget;
  int players = 1000;

  void SetDistance(int role, float distance) {
    auto at = distances.find(role);
    if (at == distances.end()) return;
    order.erase({at->second, role});
    at->second = distance;
    order.insert({distance, role});
  }

  void Tick(float now, float cacheTime) {
    const ResourceConfig* index = ResourceConfig::Instance.get();
    for (const auto& [distance, id] : order) {
      auto q = queues.find(id);
      if (q == queues.end()) continue;
      if (!admitted.count(id)) {
        if (static_cast<int>(admitted.size()) >= players) continue;
        admitted[id] = true;
      }
      for (const Request& r : q->second) benchmark::DoNotOptimize(rm->LoadFromCache(r.path));
    }
    for (const auto& [distance, id] : order) {
      auto q = queues.find(id);
      if (q == queues.end()) continue;
      std::unordered_set<std::string> counted;
      float sum = 0;
      for (const Request& r : q->second) {
        const ResourceTab* row = index->FindTab(r.path);
        if (!row || curResMem.count(r.path) || counted.count(r.path)) continue;
        if (rm->IsResInCache(r.path) || rm->IsResLoading(r.path)) continue;
        counted.insert(r.path);
        sum += row->MemSize;
      }
      if (curMem + sum > kBudget) continue;
    }
    while (!freeSince.empty() && now - freeSince.begin()->first > cacheTime) {
      rm->ReleaseRes(freeSince.begin()->second);
      freeSince.erase(freeSince.begin());
    }
  }
};

void BM_Tick_PlainContainers(benchmark::State& state) {
  World world;
  PlainScheduler plain;
  plain.rm = world.rm;
  for (int r = 0; r < kRoles; ++r) {
    plain.order.insert({Distance(r), r});
    plain.distances[r] = Distance(r);
    auto& q = plain.queues[r];
    for (int p = 0; p < kRequests; ++p) q.push_back({PartPath(r, p)});
  }
  for (int i = 0; i < kFreePaths; ++i) plain.freeSince.emplace(0.0f, FreePath(i));
  plain.Tick(0, 1e6f);
  int turn = 0;
  long before = bench::AllocationCount();
  for (auto _ : state) {
    plain.SetDistance(turn, Distance(turn + 1) / 2);  // one role moved
    turn = (turn + 1) % kRoles;
    plain.Tick(0, 1e6f);
    benchmark::DoNotOptimize(plain.curMem);
  }
  bench::ReportAllocsPerIteration(state, before);
}
BENCHMARK(BM_Tick_PlainContainers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
