// Two per-frame steps of the map dressing, each against the same properties set directly in the
// same run, in alternating batches:
// - the scene particle culling's frame (`SceneParticle.Update`: the view test of one group of 10
//   systems) with 10 and with 2,000 systems: the ratio stays flat, since a frame checks 10;
//   the baseline sets the active state of the same 10 systems, known beforehand;
// - a frame of the area blend with 50 recoloured objects (`AreaMapManager.Update` 2.5 s into a
//   blend: ambient, fog, two lights and every object's colour found by name); the baseline sets
//   the same render settings, lights and material colours through pointers held beforehand.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/ConfigBase.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "scene/AreaMapConfig.h"
#include "scene/AreaMapManager.h"
#include "scene/SceneModule.h"
#include "scene/SceneParticle.h"
#include "BenchSupport.h"

namespace {

using engine::Color;
using engine::Vector3;

struct World {
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  World() {
    engine::RegisterModules({&SceneModule()});
    engine = std::make_unique<engine::Engine>(engine::EngineConfig{});
    engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->set_tag("MainCamera");
    camera = cameraObject->AddComponent<engine::Camera>();
  }
  std::unique_ptr<engine::Engine> engine;
  engine::Camera* camera = nullptr;
};

// `count` systems, every third far behind the camera, the rest in view.
SceneParticle* Systems(int count, std::vector<engine::ParticleSystem*>& out) {
  engine::GameObject* group = engine::GameObject::Create("NearEffects");
  for (int i = 0; i < count; ++i) {
    engine::GameObject* go = engine::GameObject::Create("ps");
    go->transform()->SetParent(group->transform(), false);
    go->transform()->set_position(i % 3 == 0 ? Vector3(0, 0, -300) : Vector3(static_cast<float>(i % 7), 0, 30));
    out.push_back(go->AddComponent<engine::ParticleSystem>());
  }
  return group->AddComponent<SceneParticle>();
}

void BM_ParticleCullingFrame_AgainstSettingTheStatesDirectly(benchmark::State& state) {
  World world;
  std::vector<engine::ParticleSystem*> systems;
  SceneParticle* culling = Systems(static_cast<int>(state.range(0)), systems);
  // The states the culling gives each system, for the baseline to set.
  std::vector<bool> kept(systems.size());
  for (std::size_t i = 0; i < systems.size(); ++i) kept[i] = i % 3 != 0;
  constexpr int kBatch = 200;
  bench::Clock::duration frames{}, direct{};
  std::size_t group = 0;
  int64_t batches = 0;
  for (auto _ : state) {
    bench::TimeBatch(frames, kBatch, [&] {
      culling->Update();
      return culling->FrameCount;
    });
    bench::TimeBatch(direct, kBatch, [&] {
      const std::size_t from = (group++ % (systems.size() / 10 + 1)) * 10;
      for (std::size_t k = from; k < from + 10 && k < systems.size(); ++k) {
        engine::GameObject* go = systems[k]->gameObject();
        if (go->activeSelf() != kept[k]) go->SetActive(kept[k]);
      }
      return from;
    });
    ++batches;
  }
  const double calls = static_cast<double>(batches) * kBatch;
  state.counters["frame/s"] = calls / std::chrono::duration<double>(frames).count();
  state.counters["direct/s"] = calls / std::chrono::duration<double>(direct).count();
  state.counters["ratio"] = bench::Ratio(frames, direct);
}

void BM_AreaBlendFrame50Objects_AgainstSettingThemDirectly(benchmark::State& state) {
  World world;
  constexpr int kObjects = 50;
  std::string names, colours;
  std::vector<engine::MeshRenderer*> renderers;
  engine::Shader* shader = engine::Shader::Find("Standard");
  for (int i = 0; i < kObjects; ++i) {
    const std::string name = "prop" + std::to_string(i);
    engine::GameObject* go = engine::GameObject::Create(name);
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->set_sharedMaterial(engine::Object::New<engine::Material>(shader));
    renderers.push_back(r);
    names += (i ? "|" : "") + name;
    colours += (i ? "|" : "") + std::string("FF8040");
  }
  NewConfigInstance<AreaMapConfig>()->LoadConfig(
      "ID\tAreaColor\tFog_Begin\tFog_End\tMaterialChangeColorObj\tMaterialChangeColor\r\n"
      "1\t404040\t10\t100\t\t\r\n"
      "2\t9A8080\t20\t200\t" + names + "\t" + colours + "\r\n");
  auto* light = engine::GameObject::Create("MainLight")->AddComponent<engine::Light>();
  std::shared_ptr<AreaMapManager> areas = AreaMapManager::Instance();
  areas->mAreaList = {1, 2};
  areas->OnSceneLoaded();
  areas->AreaChange(Color(0.25f, 0.25f, 0.25f, 1));
  areas->AreaChange(Color(0.6f, 0.5f, 0.5f, 1));
  if (!areas->mAreaDataDirty || areas->MaterialChangeStartColor.size() != kObjects) {
    state.SkipWithError("no blend over the 50 objects");
    return;
  }
  std::vector<engine::Material*> materials;
  for (engine::MeshRenderer* r : renderers) materials.push_back(r->materialAt(0));
  constexpr int kBatch = 100;
  bench::Clock::duration frames{}, direct{};
  int64_t batches = 0;
  float t = 0.5f;
  for (auto _ : state) {
    bench::TimeBatch(frames, kBatch, [&] {
      areas->mUpdateTime = 2.5f;
      areas->Update();
      return areas->mAreaDataDirty;
    });
    bench::TimeBatch(direct, kBatch, [&] {
      engine::RenderSettingsState& rs = engine::RenderSettings::state();
      rs.ambientGroundColor = rs.ambientSkyColor = rs.ambientEquatorColor = Color(t, t, t, 1);
      rs.fogStartDistance = 15;
      rs.fogEndDistance = 150;
      rs.fogColor = Color(t, t, t, 1);
      light->color = Color(t, t, t, 1);
      light->intensity = t;
      for (engine::Material* m : materials) m->SetColor("_Color", Color(1, t, t, 1));
      return t;
    });
    ++batches;
  }
  const double calls = static_cast<double>(batches) * kBatch;
  state.counters["frame/s"] = calls / std::chrono::duration<double>(frames).count();
  state.counters["direct/s"] = calls / std::chrono::duration<double>(direct).count();
  state.counters["ratio"] = bench::Ratio(frames, direct);
}

}  // namespace

BENCHMARK(BM_ParticleCullingFrame_AgainstSettingTheStatesDirectly)->Arg(10)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AreaBlendFrame50Objects_AgainstSettingThemDirectly)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
