// Role movement on the walk-map ground.
// - Ground tilt: a moving mounted role's `UpdateHorseOnGound(1)` over a square mount (four height
//   queries) and a long one (two), against the same height queries alone on the walk-map facade.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "RoleBenchAssets.h"
#include "core/ConstDefine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "engine/core/Player.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Mesh.h"
#include "roles/BaseObjectTab.h"
#include "roles/RoleModelConfig.h"
#include "roles/RoleObject.h"
#include "roles/RoleObjectPool.h"
#include "roles/RolesModule.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "walkmap/BattleMapSupport.h"

namespace {

using engine::Vector3;
constexpr double kDt = 1.0 / 30;

// Every name gets the same tab, and the callback runs inside the call itself, so a role asking for
// "bench.txt" has its description before the request returns.
class Descriptions : public RoleModelConfig {
 public:
  std::shared_ptr<BaseObjectTab> tab;
  void LoadRoleTab(const std::string&, int32_t count, RoleTabCallback cb) override { cb(tab, count); }
};

// An engine with a wide gentle slope on the terrain layer (y = 0.1 x) and roles of a bones-only
// description.
struct MoveWorld {
  // The engine is declared first because the player is built from it; members are destroyed in
  // reverse, so it also outlives everything below it.
  engine::Engine engine;
  engine::Player player{engine};
  rolebench::Assets assets;
  Descriptions descriptions;

  MoveWorld() {
    RolesPorts::SetRoleRes(&assets);
    RoleModelConfig::Install(&descriptions);
    engine::GameObject* bone = engine::GameObject::Create("bone");
    engine::GameObject::Create("Bip001")->transform()->SetParent(bone->transform(), false);
    assets.byPath["bone.prefab"] = bone;
    descriptions.tab = std::make_shared<BaseObjectTab>();
    // The second column has to match the key in assets.byPath and the third the child bone's name;
    // the clip and part columns after them stay empty.
    descriptions.tab->ReadText("bench\tbone.prefab\tBip001\t\t\t");
    constexpr float kHalf = 100000;
    auto* mesh = engine::Object::New<engine::Mesh>("ground");
    // The corners lie on y = 0.1 x, so x = 100000 gives y = 10000. Both triangles are wound so
    // that the cross product of their edges points up.
    mesh->set_vertices({{-kHalf, -0.1f * kHalf, -kHalf}, {kHalf, 0.1f * kHalf, -kHalf}, {kHalf, 0.1f * kHalf, kHalf},
                        {-kHalf, -0.1f * kHalf, kHalf}});
    mesh->set_triangles({0, 3, 2, 0, 2, 1});
    engine::GameObject* ground = engine::GameObject::Create("ground");
    ground->set_layer(ConstDefine::Layer::Terrain);
    ground->AddComponent<engine::MeshCollider>()->sharedMesh = mesh;
    engine::GameObject::Create("SceneManager")->AddComponent<RoleObjectPool>();
  }
  // The ports hold bare pointers to members of this object. This body runs before any member is
  // destroyed, so they are cleared while their targets still exist.
  ~MoveWorld() {
    RolesPorts::SetRoleRes(nullptr);
    RoleModelConfig::Install(nullptr);
  }
  RoleObject* Role(Vector3 at) {
    RoleObject* ro = RoleObject::CreateMonster("bench.txt", std::nullopt, 0, nullptr, ConstDefine::NpcType::Monster, 1, 1);
    ro->transform()->set_position(at);
    return ro;
  }
};

// The mount of `arg` height queries: a square body (4) or one three times as long as wide (2).
std::shared_ptr<BaseObjectTab> MountOf(int64_t queries) {
  auto tab = std::make_shared<BaseObjectTab>();
  // Any count other than 4 gets the long body.
  tab->BodyRadius = queries == 4 ? Vector3(2, 2, 2) : Vector3(1, 2, 3);
  return tab;
}

// The riding state is written straight into the fields, and the horse gets nothing but its
// description. MoveDir has length 1 (0.36 + 0.64), so offsets along it keep their intended length.
RoleObject* MountedRider(MoveWorld& w, int64_t queries) {
  RoleObject* ro = w.Role(Vector3(0, 0, 0));
  auto* horse = engine::GameObject::Create("horse")->AddComponent<BaseObject>();
  horse->RoleTab = MountOf(queries);
  ro->Horse = horse;
  ro->IsRideHorse = true;
  ro->IsMove = true;
  ro->MoveDir = Vector3(0.6f, 0, 0.8f);
  return ro;
}

void BM_GroundTilt_MountedRole(benchmark::State& state) {
  MoveWorld w;
  RoleObject* ro = MountedRider(w, state.range(0));
  // One step runs before timing; the loop then calls the tilt directly, without stepping the
  // player again.
  w.player.Step(kDt);
  for (auto _ : state) {
    ro->UpdateHorseOnGound(1);
    benchmark::DoNotOptimize(ro->TargetRotation());
  }
}

void BM_GroundTilt_HeightQueriesAlone(benchmark::State& state) {
  MoveWorld w;
  RoleObject* ro = MountedRider(w, state.range(0));
  w.player.Step(kDt);
  BattleMapSupport& map = *BattleMapSupport::Instance();
  // Read after the step, so the queries start from wherever the step left the role.
  const Vector3 p = ro->transform()->position();
  const Vector3 body = ro->Horse->RoleTab->BodyRadius;
  // For the square mount side is (-0.8, 0, 0.6) and front (0.6, 0, 0.8), which puts the first
  // corner at p + (-0.2, 0, 1.4). The long mount uses front alone, (0.9, 0, 1.2).
  const Vector3 side = Vector3::Cross(ro->MoveDir, Vector3(0, 1, 0)) * (body.x * 0.5f);
  const Vector3 front = ro->MoveDir * (body.z * 0.5f);
  for (auto _ : state) {
    if (state.range(0) == 4) {
      benchmark::DoNotOptimize(map.GetHeight(p + side + front));
      benchmark::DoNotOptimize(map.GetHeight(p - side + front));
      benchmark::DoNotOptimize(map.GetHeight(p - side - front));
      benchmark::DoNotOptimize(map.GetHeight(p + side - front));
    } else {
      benchmark::DoNotOptimize(map.GetHeight(p + front));
      benchmark::DoNotOptimize(map.GetHeight(p - front));
    }
  }
}

// Both benchmarks take the same arguments, so rows with equal numbers can be compared.
BENCHMARK(BM_GroundTilt_MountedRole)->Arg(4)->Arg(2);
BENCHMARK(BM_GroundTilt_HeightQueriesAlone)->Arg(4)->Arg(2);


}  // namespace

int main(int argc, char** argv) {
  // Modules are registered before the benchmarks run, since each benchmark builds its own engine.
  engine::RegisterModules({&RolesModule()});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
