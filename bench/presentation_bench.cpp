// The follow camera's late step (automatic motions, limits, the look point, one sphere cast and
// one ray on the wall layers, the role's show/hide, the glide and the aim) with 100 and 1,000 box
// colliders around the followed role, against one SphereCast plus one Raycast of the same rays in
// the same run. Both forms run in alternating batches; the ratio step / casts is what counts, and
// the step's allocations per frame are reported (0 expected). The physics world checks the
// colliders' boxes again after any transform moved, which the step's pivot move sets off every
// frame; a third form, the casts after one moved transform, shows that share apart
// (step / moved casts).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "control/MainPlayerController.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "presentation/CameraManager.h"
#include "presentation/PresentationModule.h"
#include "presentation/PresentationPending.h"
#include "roles/RoleObject.h"
#include "core/ConstDefine.h"

namespace {

using engine::Vector3;

constexpr int kYaws = 360;

// No finger on the screen.
struct Idle : IPresentationInput {
  SceneTouch SceneData() override { return {}; }
  float DeltaScale() override { return 0; }
};

struct World {
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  explicit World(int colliders) {
    engine::RegisterModules({&PresentationModule()});
    engine = std::make_unique<engine::Engine>();
    engine->time.deltaTime = 1.0 / 30;
    PresentationPending::SetInput(&idle);
    role = engine::GameObject::Create("role")->AddComponent<RoleObject>();
    role->gameObject()->AddComponent<MainPlayerController>();
    engine::GameObject* camObject = engine::GameObject::Create("Main Camera");
    camObject->set_tag("MainCamera");
    camObject->AddComponent<engine::Camera>();
    CameraManager::InitCamera();
    cam = CameraManager::Instance.get();
    // Boxes of 1 to 4 units in a ring of 2 to 30 units around the role: some rays meet one.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> angle(0, 6.2831853f), radius(2, 30), size(1, 4), height(0, 8);
    for (int i = 0; i < colliders; ++i) {
      engine::GameObject* go = engine::GameObject::Create("wall");
      go->set_layer(ConstDefine::Layer::Collider);
      const float a = angle(rng), r = radius(rng);
      go->transform()->set_position(Vector3(r * std::cos(a), height(rng), r * std::sin(a)));
      go->AddComponent<engine::BoxCollider>()->size = Vector3(size(rng), size(rng), size(rng));
    }
  }
  ~World() {
    PresentationPending::SetInput(nullptr);
  }
  std::unique_ptr<engine::Engine> engine;
  RoleObject* role = nullptr;
  Idle idle;
  CameraManager* cam = nullptr;
};

void LateStepAgainstCasts(benchmark::State& state) {
  World w(static_cast<int>(state.range(0)));
  CameraManager& cam = *w.cam;
  const RoleObject& role = *w.role;
  const int32_t mask =
      ConstDefine::LayerMask::Collider | ConstDefine::LayerMask::Terrain | ConstDefine::LayerMask::TerrainBuilding;
  float min = CameraManager::DistanceMin, max = CameraManager::DistanceMax;
  CameraManager::DistanceLimits(role, min, max);
  const Vector3 look = role.transform()->position() + Vector3(0, cam.LookPointLift(role, min, max), 0);
  const float distance = CameraManager::Shared.value().CameraDistance;

  int stepYaw = 0, castYaw = 0;
  auto step = [&] {
    cam.CameraAngleY = static_cast<float>(stepYaw++ % kYaws);
    cam.LateUpdate();
    return cam.CameraColliderDistance;
  };
  // The casts of the step: the view direction of the pivot turned to (-pitch, yaw, 0).
  auto casts = [&] {
    const float yaw = static_cast<float>(castYaw++ % kYaws);
    const Vector3 f = engine::Quaternion::Euler(-cam.CameraAngleX, yaw, 0) * Vector3::forward();
    engine::RaycastHit hit;
    const bool sphere = engine::Physics::SphereCast(look, CameraManager::kCastRadius, f, hit, distance, mask);
    const bool ray = engine::Physics::Raycast(look, f, hit, distance, mask);
    return sphere || ray;
  };
  engine::Transform* mover = engine::GameObject::Create("mover")->transform();
  auto movedCasts = [&] {
    mover->set_position(Vector3(static_cast<float>(castYaw % 7), 0, 0));
    return casts();
  };
  for (int i = 0; i < kYaws; ++i) step(), casts();  // the collider tree is built

  bench::Clock::duration stepTime{}, castTime{}, movedTime{};
  constexpr int kBatch = 64;
  int64_t allocs = 0;
  for (auto _ : state) {
    const int64_t before = bench::AllocationCount();
    bench::TimeBatch(stepTime, kBatch, step);
    allocs += bench::AllocationCount() - before;
    bench::TimeBatch(castTime, kBatch, casts);
    bench::TimeBatch(movedTime, kBatch, movedCasts);
  }
  const double frames = static_cast<double>(state.iterations()) * kBatch;
  state.counters["step/casts"] = bench::Ratio(stepTime, castTime);
  state.counters["step/moved_casts"] = bench::Ratio(stepTime, movedTime);
  state.counters["allocs/frame"] = static_cast<double>(allocs) / frames;
  state.counters["step_ns"] = std::chrono::duration<double, std::nano>(stepTime).count() / frames;
  state.counters["casts_ns"] = std::chrono::duration<double, std::nano>(castTime).count() / frames;
}

}  // namespace

BENCHMARK(LateStepAgainstCasts)->Arg(100)->Arg(1000);
BENCHMARK_MAIN();
