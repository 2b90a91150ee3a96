// Frame-loop cost: one Update phase over many behaviours, against a plain loop of virtual calls
// over the same objects (the least any engine can do).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"

namespace {

class Counter : public engine::Behaviour {
 public:
  void Update() override { ++n; }
  int n = 0;
};

void BM_UpdatePhase(benchmark::State& state) {
  engine::Engine e;
  engine::Player p(e);
  for (int i = 0; i < state.range(0); ++i) engine::GameObject::Create("o")->AddComponent<Counter>();
  p.Step(0.01);
  for (auto _ : state) {
    e.lifecycle.RunPhase(engine::Lifecycle::kUpdate);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdatePhase)->Arg(1000);

void BM_BaselineVirtualCalls(benchmark::State& state) {
  engine::Engine e;
  std::vector<engine::Behaviour*> list;
  for (int i = 0; i < state.range(0); ++i) list.push_back(engine::GameObject::Create("o")->AddComponent<Counter>());
  for (auto _ : state) {
    for (engine::Behaviour* b : list) b->Update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BaselineVirtualCalls)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
