// The main player's fishing-area check (`CheckFishing` and `LockFinshingRotation`: the fishable
// cell, the water ray 2.5 ahead and the ground under that point) against one Physics.Raycast of the
// same water ray, in alternating batches in one run: the ratio is what the check adds to its ray.
// A treasure picture rendered and saved as JPEG and a screen capture saved as PNG are timed once
// each: they run on a script's request, not per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/ConstDefine.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "scene/SceneModule.h"
#include "walkmap/BattleMapSupport.h"
#include "BenchSupport.h"

namespace {

using engine::Vector3;

engine::GameObject* Plane(const char* name, int layer, float height) {
  auto* mesh = engine::Object::New<engine::Mesh>(name);
  mesh->set_vertices({Vector3(-50, height, -50), Vector3(50, height, -50), Vector3(50, height, 50), Vector3(-50, height, 50)});
  mesh->set_triangles({0, 3, 2, 0, 2, 1});
  engine::GameObject* go = engine::GameObject::Create(name);
  go->set_layer(layer);
  go->AddComponent<engine::MeshCollider>()->sharedMesh = mesh;
  return go;
}

struct World {
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  World() {
    engine::RegisterModules({&SceneModule()});
    engine::EngineConfig cfg;
    data = std::filesystem::temp_directory_path() / "mm_bench_scene_treasure";
    std::filesystem::create_directories(data);
    cfg.profile.persistentDataPath = data.string();
    engine = std::make_unique<engine::Engine>(cfg);
    Plane("terrain", ConstDefine::Layer::Terrain, 0);
    Plane("pond", ConstDefine::Layer::Water, 0.4f);
    engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->set_tag("MainCamera");
    camera = cameraObject->AddComponent<engine::Camera>();
    sm = engine::GameObject::Create("GameEnter")->AddComponent<SceneManager>();
    sm->MainPlayerUserId = 1;
    sm->LoadMainPlayer();
    sm->MainPlayer->transform()->set_position(Vector3(0, 0, 0));
  }
  ~World() {
    engine.reset();
    std::filesystem::remove_all(data);
  }
  std::filesystem::path data;
  std::unique_ptr<engine::Engine> engine;
  engine::Camera* camera = nullptr;
  SceneManager* sm = nullptr;
};

// The ray the check casts, written straight against the physics.
bool WaterRay() {
  engine::RaycastHit hit;
  return engine::Physics::Raycast(Vector3(0, 1.5f, 2.5f), Vector3(0, -1, 0), hit, 200, ConstDefine::LayerMask::Water);
}

bool FishingAreaCheck(SceneManager& sm) {
  sm.CheckFishing();  // no fishable-cell data in the bench map: the cell test answers at once
  return sm.LockFinshingRotation();
}

void BM_FishingAreaCheck_AgainstOneRay(benchmark::State& state) {
  World world;
  if (!FishingAreaCheck(*world.sm) || !WaterRay()) {
    state.SkipWithError("no water ahead of the bench's main player");
    return;
  }
  constexpr int kBatch = 200;
  bench::Clock::duration checks{}, rays{};
  int64_t batches = 0;
  for (auto _ : state) {
    bench::TimeBatch(checks, kBatch, [&] { return FishingAreaCheck(*world.sm); });
    bench::TimeBatch(rays, kBatch, [&] { return WaterRay(); });
    ++batches;
  }
  const double calls = static_cast<double>(batches) * kBatch;
  state.counters["check/s"] = calls / std::chrono::duration<double>(checks).count();
  state.counters["ray/s"] = calls / std::chrono::duration<double>(rays).count();
  state.counters["ratio"] = bench::Ratio(checks, rays);
}

// One-off timings, in milliseconds, of a 480 x 270 treasure picture with its JPEG file and of a
// screen-sized PNG capture.
void BM_TreasureAndCapture_OneOff(benchmark::State& state) {
  World world;
  const std::vector<float> pose{0, 5, -10, 0, 0, 0, 1};
  double treasureMs = 0, captureMs = 0;
  for (auto _ : state) {
    auto t0 = bench::Clock::now();
    const bool saved = world.sm->SaveMulTreasure("bench.jpg", {0, 0}, pose);
    auto t1 = bench::Clock::now();
    const std::string shot = world.sm->CaptureScreen(world.camera);
    auto t2 = bench::Clock::now();
    if (!saved || shot.empty()) {
      state.SkipWithError("a picture was not written");
      return;
    }
    treasureMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    captureMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  state.counters["treasure_ms"] = treasureMs;
  state.counters["capture_ms"] = captureMs;
}

}  // namespace

BENCHMARK(BM_FishingAreaCheck_AgainstOneRay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreasureAndCapture_OneOff)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
