// A role's damage numbers waiting for their hits: 1,000 damages pending on one role (from 1,000
// attackers), then each iteration a new damage arrives (`AddDamage`, which looks through the
// hit marks first) and its hit shows (`ShowDamage`, which finds it behind the 1,000 and sends
// it). The baseline does the same searches and removals on a plain vector of the same entries.
// Both run in alternating batches inside one benchmark; the counter "ratio" is ours over the
// baseline's time. No Lua host runs, so sending reaches no script.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "BenchSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "roles/RoleObject.h"
#include "roles/RolesModule.h"

namespace {

constexpr int kPending = 1000;
constexpr int kBatch = 200;
constexpr int32_t kAction = 3011;

struct PlainDamage {
  uint32_t att;
  int32_t action, damage;
};

struct DamageWorld {
  engine::Engine engine;
  RoleObject* role = nullptr;
  std::vector<PlainDamage> plain;
  std::vector<std::pair<int32_t, uint32_t>> plainMarks;
  uint32_t next = 0;

  DamageWorld() {
    role = engine::GameObject::Create("target")->AddComponent<RoleObject>();
    role->UserId = 1;
    for (uint32_t att = 1; att <= kPending; ++att) {
      role->AddDamage(att, 0, kAction, -10, 0, 1, false);
      plain.push_back({att, kAction, -10});
    }
    next = kPending + 1;
  }
  // A damage arrives and its hit shows: it is found behind the pending ones and sent.
  int Ours() {
    const uint32_t att = next++;
    role->AddDamage(att, 0, kAction, -10, 0, 1, false);
    role->ShowDamage(kAction, att);
    return static_cast<int>(role->DamageList.size());
  }
  int Baseline() {
    const uint32_t att = next++;
    const auto mark = std::find_if(plainMarks.rbegin(), plainMarks.rend(),
                                   [&](const auto& m) { return m.first == kAction && m.second == att; });
    if (mark == plainMarks.rend()) plain.push_back({att, kAction, -10});
    const auto it = std::find_if(plain.begin(), plain.end(), [&](const PlainDamage& d) { return d.action == kAction && d.att == att; });
    if (it != plain.end()) plain.erase(it);
    return static_cast<int>(plain.size());
  }
};

void BM_DamageLists_ShowAndAdd_vs_VectorSearch(benchmark::State& state) {
  DamageWorld w;
  bench::Clock::duration ours{}, baseline{};
  const int64_t allocsBefore = bench::AllocationCount();
  for (auto _ : state) {
    bench::TimeBatch(ours, kBatch, [&] { return w.Ours(); });
    bench::TimeBatch(baseline, kBatch, [&] { return w.Baseline(); });
  }
  if (w.role->DamageList.size() != static_cast<std::size_t>(kPending) || !w.role->DeleteDamageList.empty())
    state.SkipWithError("the pending damages changed");
  state.counters["ratio"] = bench::Ratio(ours, baseline);
  bench::ReportAllocsPerIteration(state, allocsBefore);
}
BENCHMARK(BM_DamageLists_ShowAndAdd_vs_VectorSearch);

}  // namespace

int main(int argc, char** argv) {
  engine::RegisterModules({&RolesModule()});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
