// The scene role's frame: N roles (60, 200, 500) with their models loaded, half in front of the
// main camera and half behind it, stepped by the engine (per-frame and late steps, visibility
// ticks every 0.5 s), against N behaviours with empty per-frame and late steps stepped by an
// engine of their own the same way. The ratio of the two is the figure. Neither world has a
// renderer (the bench model is bones only) and the render step walks only the engine's renderer
// list, so the figure is the roles' own step: their per-frame and late steps and ticks.
// Also: 500 roles made in one frame, then each frame's visibility ticks timed over the next
// 0.75 s: "max_over_mean" is the costliest frame's ticks over the mean of the frames (1 for
// perfectly even ticks; all 500 in one frame of 25 would give 25).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "engine/core/Player.h"
#include "roles/BaseObjectTab.h"
#include "roles/RoleModelConfig.h"
#include "roles/RoleObject.h"
#include "roles/RoleObjectPool.h"
#include "roles/RolesModule.h"
#include "roles/RolesPorts.h"
#include "RoleBenchAssets.h"

namespace {

constexpr double kDt = 1.0 / 30;

using rolebench::Assets;

class Descriptions : public RoleModelConfig {
 public:
  std::shared_ptr<BaseObjectTab> tab;
  void LoadRoleTab(const std::string&, int32_t count, RoleTabCallback cb) override { cb(tab, count); }
};

struct Scene : RoleSceneQueries {
  bool Exists() override { return true; }
};

class Bare : public engine::Behaviour {
  MM_OBJECT(Bare, engine::Behaviour)
 public:
  void Update() override {}
  void LateUpdate() override {}
};

// An engine with a main camera at the origin looking along +z and the role pool.
struct RoleWorld {
  engine::Engine engine;
  engine::Player player{engine};
  Assets assets;
  Descriptions descriptions;
  Scene scene;
  std::vector<RoleObject*> roles;

  RoleWorld() {
    RolesPorts::SetRoleRes(&assets);
    RolesPorts::SetSceneQueries(&scene);
    RoleModelConfig::Install(&descriptions);
    engine::GameObject* bone = engine::GameObject::Create("bone");
    engine::GameObject::Create("Bip001")->transform()->SetParent(bone->transform(), false);
    assets.byPath["bone.prefab"] = bone;
    descriptions.tab = std::make_shared<BaseObjectTab>();
    descriptions.tab->ReadText("bench\tbone.prefab\tBip001\t\t\t");
    engine::GameObject* camera = engine::GameObject::Create("Main Camera");
    camera->set_tag("MainCamera");
    camera->AddComponent<engine::Camera>();
    engine::GameObject::Create("SceneManager")->AddComponent<RoleObjectPool>();
  }
  ~RoleWorld() {
    RolesPorts::SetRoleRes(nullptr);
    RolesPorts::SetSceneQueries(nullptr);
    RoleModelConfig::Install(nullptr);
  }
  // Roles shown out to 1000 units; every other one behind the camera.
  void Make(int n) {
    for (int i = 0; i < n; ++i) {
      RoleObject* ro = RoleObject::CreateMonster("bench.txt", std::nullopt, 0, nullptr, ConstDefine::NpcType::Monster, 1, 1);
      ro->SetModelShowDis(1000, 1000);
      ro->transform()->set_position(engine::Vector3(static_cast<float>(i % 20 - 10), 0, i % 2 ? -30.0f : 30.0f));
      roles.push_back(ro);
    }
  }
};

void BM_SceneRoleFrame_Roles(benchmark::State& state) {
  RoleWorld w;
  w.Make(static_cast<int>(state.range(0)));
  for (int i = 0; i < 60; ++i) w.player.Step(kDt);  // every role ticked and loaded
  for (auto _ : state) w.player.Step(kDt);
  if (w.roles.front()->IsLoading != BaseObject::LoadingType::Finish) state.SkipWithError("the roles did not load");
  int shown = 0;
  for (RoleObject* ro : w.roles) shown += ro->IsShowRole();
  state.counters["on_screen"] = shown;
}

void BM_SceneRoleFrame_EmptyBehaviours(benchmark::State& state) {
  engine::Engine engine;
  engine::Player player{engine};
  engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
  for (int64_t i = 0; i < state.range(0); ++i) engine::GameObject::Create("bare")->AddComponent<Bare>();
  for (int i = 0; i < 60; ++i) player.Step(kDt);
  for (auto _ : state) player.Step(kDt);
}

BENCHMARK(BM_SceneRoleFrame_Roles)->Arg(60)->Arg(200)->Arg(500);
BENCHMARK(BM_SceneRoleFrame_EmptyBehaviours)->Arg(60)->Arg(200)->Arg(500);

// The visibility ticks of 500 roles made in one frame, each frame's ticks timed on their own.
void BM_SceneRoleTicks_500MadeInOneFrame(benchmark::State& state) {
  double worst = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<RoleWorld>();
    w->Make(500);
    state.ResumeTiming();
    std::vector<double> frames;
    for (int f = 0; f < 23; ++f) {
      w->engine.time.time += kDt;
      const auto t0 = std::chrono::steady_clock::now();
      for (RoleObject* ro : w->roles) ro->UpdateShowType();
      frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    const double mean = std::accumulate(frames.begin(), frames.end(), 0.0) / static_cast<double>(frames.size());
    worst = std::max(worst, *std::max_element(frames.begin(), frames.end()) / mean);
    ++runs;
    int64_t ticks = 0;
    for (RoleObject* ro : w->roles) ticks += ro->VisibilityTicks();
    if (ticks < 500) state.SkipWithError("not every role ticked");
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.counters["max_over_mean"] = worst;
}
BENCHMARK(BM_SceneRoleTicks_500MadeInOneFrame)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  engine::RegisterModules({&RolesModule()});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
