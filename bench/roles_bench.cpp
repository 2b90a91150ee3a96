// Also: 30 guard pets following moving masters against the walk-map ground queries they make,
// reading part description lines against splitting them, and the role pool's hand-out
// with the pool nearly full against empty.
// The per-frame step of 200 finished roles (completion check, clip-cache sweep due every 2 s,
// each role holding one on-demand clip in use) against 200 bare behaviours with an empty Update,
// both called the same way on the same frames. "allocs_per_frame" counts heap allocations
// inside the timed loop (none are expected in the steady state).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "animation/AnimationClipEx.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "core/ConstDefine.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "roles/BaseObject.h"
#include "roles/BaseObjectTab.h"
#include "roles/ModelObject.h"
#include "roles/PetObject.h"
#include "roles/RoleModelConfig.h"
#include "roles/RoleObjectPool.h"
#include "roles/RolesModule.h"
#include "roles/RolesPending.h"
#include "BenchSupport.h"
#include "roles/RolesPorts.h"
#include "RoleBenchAssets.h"
#include "walkmap/BattleMapSupport.h"

namespace {

constexpr int kRoles = 200;
constexpr double kDt = 1.0 / 30;

using rolebench::Assets;

class Parts : public RoleModelConfig {
 public:
  std::map<std::string, std::shared_ptr<ModelObjectTab>> tabs;
  void LoadModelTab(const std::string& path, int32_t count, ModelTabCallback cb) override { cb(GetModelTab(path), count); }
  std::shared_ptr<ModelObjectTab> GetModelTab(const std::string& path) override {
    auto it = tabs.find(path);
    return it == tabs.end() ? nullptr : it->second;
  }
};

class Bare : public engine::Behaviour {
  MM_OBJECT(Bare, engine::Behaviour)
 public:
  void Update() override {}
};

CompressedClipAsset Pose() {
  CompressedClipAsset c;
  c.BoneNames = {"hips", "chest"};
  c.FrameCount = 31;
  c.Length = 1;
  for (int i = 0; i < 2; ++i) {
    PositionCurve p;
    p.FrameIndex = {0};
    p.Value = {0, 0, 0};
    c.PositionCurves.push_back(p);
    c.PositionBoneIndex.push_back(static_cast<int16_t>(i));
    c.RotationBoneIndex.push_back(-1);
    c.ScaleBoneIndex.push_back(-1);
    c.IsCrossFade.push_back(true);
  }
  return c;
}

struct World {
  engine::Engine engine;
  Assets assets;
  Parts parts;
  std::vector<engine::Behaviour*> roles;
  std::vector<engine::Behaviour*> bare;

  World() {
    RolesPorts::SetRoleRes(&assets);
    RoleModelConfig::Install(&parts);
    engine::GameObject* bone = engine::GameObject::Create("bone");
    engine::GameObject::Create("hips")->transform()->SetParent(bone->transform(), false);
    assets.byPath["bone.prefab"] = bone;
    for (const char* clip : {"stand.clip", "relax.clip", "skill.clip"}) {
      AnimationClipEx* c = AnimationClipEx::Create(Pose(), clip);
      c->InitDataAll();
      assets.byPath[clip] = c;
    }
    for (const char* name : {"body", "head"}) {
      auto tab = std::make_shared<ModelObjectTab>();
      tab->Name = name;
      tab->MatResPath = "part.mat";
      tab->Skine = name[0] == 'b';
      tab->ModelPosition = name[0] == 'b' ? 1 : 2;
      parts.tabs[std::string(name) + ".txt"] = tab;
    }
    auto description = std::make_shared<BaseObjectTab>();
    description->ReadText(
        "bench\tbone.prefab\thips\tnormalstand|relax|skill\tstand.clip|relax.clip|skill.clip\tbody.txt|head.txt\t\t1|1|1"
        "\t\t\t\t\t\t0|0|2");
    for (int i = 0; i < kRoles; ++i) {
      auto* role = engine::GameObject::Create("role")->AddComponent<BaseObject>();
      role->LoadSurface(description);
      role->Update();
      role->PlayAnim("skill", 1, 3, engine::WrapMode::Loop);  // an on-demand clip, cached and in use
      roles.push_back(role);
      bare.push_back(engine::GameObject::Create("bare")->AddComponent<Bare>());
    }
  }
  ~World() {
    RolesPorts::SetRoleRes(nullptr);
    RoleModelConfig::Install(nullptr);
  }
};

void Frames(benchmark::State& state, bool roles) {
  World w;
  std::vector<engine::Behaviour*>& list = roles ? w.roles : w.bare;
  long allocs = 0;
  for (auto _ : state) {
    w.engine.time.time += kDt;
    const long before = bench::AllocationCount();
    for (engine::Behaviour* b : list) b->Update();
    allocs += bench::AllocationCount() - before;
    benchmark::ClobberMemory();
  }
  if (roles && static_cast<BaseObject*>(w.roles[0])->IsLoading != BaseObject::LoadingType::Finish)
    state.SkipWithError("the roles did not finish loading");
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

void BM_RoleFrame_BaseObject(benchmark::State& state) { Frames(state, true); }
void BM_RoleFrame_BareBehaviour(benchmark::State& state) { Frames(state, false); }
BENCHMARK(BM_RoleFrame_BaseObject);
BENCHMARK(BM_RoleFrame_BareBehaviour);

// 10,000 part description lines of every column, each read into a record, against the same
// lines only cut at tabs and at '|' into string views (the least any reader must do).
std::vector<std::string> DescriptionLines() {
  std::vector<std::string> lines;
  lines.reserve(10000);
  for (int i = 0; i < 10000; ++i) {
    const std::string n = std::to_string(i);
    lines.push_back("part" + n + "\tRole/p" + n + ".mesh\tRole/p" + n + "_fx.prefab\tRole/p" + n +
                    ".mat\t_MainTex|_Mask\tRole/p" + n + ".png|Role/p" + n + "_m.png\tchest\tfalse\t0|0.5|-1\t" +
                    std::to_string(1 << (i % 20)) + "\t" + std::to_string(i % 7) +
                    "\tFalse\tRole/p_low.mesh\tFalse\tBrasko/Body\t\t\t\t1|1.2\t0|90|0\tTrue\tFalse\tswing|idle"
                    "\tRole/swing.clip|Role/idle.clip\t\tFalse\t");
  }
  return lines;
}

void BM_PartDescription_ReadText(benchmark::State& state) {
  engine::Engine engine;
  const std::vector<std::string> lines = DescriptionLines();
  for (auto _ : state) {
    for (const std::string& line : lines) {
      ModelObjectTab tab;
      if (!tab.ReadText(line)) state.SkipWithError("a line was refused");
      benchmark::DoNotOptimize(tab.Weight);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}

void BM_PartDescription_SplitViews(benchmark::State& state) {
  const std::vector<std::string> lines = DescriptionLines();
  std::vector<std::string_view> cells;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      cells.clear();
      std::string_view rest = line;
      for (std::size_t at; (at = rest.find_first_of("\t|")) != std::string_view::npos; rest.remove_prefix(at + 1))
        cells.push_back(rest.substr(0, at));
      cells.push_back(rest);
      benchmark::DoNotOptimize(cells.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_PartDescription_ReadText);
BENCHMARK(BM_PartDescription_SplitViews);

// GetRole and DeleteRole of one role, with the first 59 of the 60 entries in use (the scan
// walks the whole list) against an empty pool (the first entry answers).
void PoolGet(benchmark::State& state, std::size_t inUse) {
  engine::Engine engine;
  auto* pool = engine::GameObject::Create("SceneManager")->AddComponent<RoleObjectPool>();
  for (std::size_t i = 0; i < inUse; ++i) pool->GetRole();
  for (auto _ : state) {
    PooledRole* role = pool->GetRole();
    pool->DeleteRole(role);
  }
  if (pool->RolePool.size() != RoleObjectPool::kRoleCount) state.SkipWithError("the pool grew");
}
void BM_RolePool_GetRoleFull(benchmark::State& state) { PoolGet(state, RoleObjectPool::kRoleCount - 1); }
void BM_RolePool_GetRoleEmpty(benchmark::State& state) { PoolGet(state, 0); }
BENCHMARK(BM_RolePool_GetRoleFull);
BENCHMARK(BM_RolePool_GetRoleEmpty);

// 30 pets following masters that run in circles, one frame each (follow decision, the chase with
// its walk-map ground point, wander and talk checks) against the same number of walk-map facade
// `GetHeight` calls alone on the same ground, in alternating batches of one run.
// "allocs_per_frame" counts heap allocations inside the pets' frames, "getheight_allocs_per_frame"
// those of the ground queries alone.
struct PetWorld {
  static constexpr int kPets = 30;
  engine::Engine engine;
  Assets assets;
  Parts parts;
  std::vector<RoleObject*> masters;
  std::vector<PetObject*> pets;

  PetWorld() {
    RolesPorts::SetRoleRes(&assets);
    GroundMesh();
    engine::GameObject* bone = engine::GameObject::Create("bone");
    engine::GameObject::Create("hips")->transform()->SetParent(bone->transform(), false);
    assets.byPath["bone.prefab"] = bone;
    AnimationClipEx* clip = AnimationClipEx::Create(Pose(), "stand.clip");
    clip->InitDataAll();
    assets.byPath["stand.clip"] = clip;
    RoleModelConfig::Install(&parts);
    for (const char* name : {"body", "head"}) {
      auto tab = std::make_shared<ModelObjectTab>();
      tab->Name = name;
      tab->MatResPath = "part.mat";
      tab->Skine = name[0] == 'b';
      tab->ModelPosition = name[0] == 'b' ? 1 : 2;
      parts.tabs[std::string(name) + ".txt"] = tab;
    }
    // A skeleton with its rest and run clips and the two parts.
    auto description = std::make_shared<BaseObjectTab>();
    description->ReadText(
        "pet\tbone.prefab\thips\tnormalstand|normalrun\tstand.clip|stand.clip\tbody.txt|head.txt\t\t1|1|1\t\t\t\t\t\t0|0|2");
    engine::GameObject::Create("SceneManager")->AddComponent<RoleObjectPool>();
    for (int i = 0; i < kPets; ++i) {
      auto* master = engine::GameObject::Create("master")->AddComponent<RoleObject>();
      master->RoleSpeed = 5;
      master->transform()->set_position(Circle(i, 0));
      PetObject* pet = PetObject::CreatePet(master, "master_pet", "", 1, false, nullptr);
      pet->IsModelCeate = true;
      pet->IsLoadNow = true;
      pet->LoadSurface(description);
      pet->BaseObject::Update();
      masters.push_back(master);
      pets.push_back(pet);
    }
  }
  ~PetWorld() {
    RolesPorts::SetRoleRes(nullptr);
    RoleModelConfig::Install(nullptr);
  }

  // Master i's place at frame f: on a circle of radius 10 around its own centre, half a unit a frame.
  static engine::Vector3 Circle(int i, long f) {
    const float a = 0.05f * static_cast<float>(f) + static_cast<float>(i);
    return engine::Vector3(40.0f * static_cast<float>(i % 6) + 10 * std::cos(a), 0,
                           40.0f * static_cast<float>(i / 6) + 10 * std::sin(a));
  }
  static void GroundMesh() {
    auto* mesh = engine::Object::New<engine::Mesh>("ground");
    mesh->set_vertices({engine::Vector3(-100, 0, -100), engine::Vector3(400, 50, -100), engine::Vector3(400, 50, 400),
                        engine::Vector3(-100, 0, 400)});
    mesh->set_triangles({0, 3, 2, 0, 2, 1});
    engine::GameObject* go = engine::GameObject::Create("ground");
    go->set_layer(ConstDefine::Layer::Terrain);
    go->AddComponent<engine::MeshCollider>()->sharedMesh = mesh;
  }
  void PetFrame(long f) {
    engine.time.time += kDt;
    engine.time.deltaTime = kDt;
    for (int i = 0; i < kPets; ++i) masters[i]->transform()->set_position(Circle(i, f));
    for (PetObject* pet : pets) pet->Update();
  }
  float HeightFrame(long f) {
    float sum = 0;
    for (int i = 0; i < kPets; ++i) sum += BattleMapSupport::Instance()->GetHeight(Circle(i, f)).y;
    return sum;
  }
};

void BM_PetFollowFrame_VsGetHeight(benchmark::State& state) {
  PetWorld w;
  bench::Clock::duration pets{}, heights{};
  long frame = 0, allocs = 0, heightAllocs = 0, frames = 0;
  constexpr int kBatch = 20;
  for (auto _ : state) {
    const int64_t before = bench::AllocationCount();
    bench::TimeBatch(pets, kBatch, [&] {
      w.PetFrame(++frame);
      return frame;
    });
    allocs += bench::AllocationCount() - before;
    frames += kBatch;
    long f = frame;
    const int64_t beforeHeights = bench::AllocationCount();
    bench::TimeBatch(heights, kBatch, [&] { return w.HeightFrame(++f); });
    heightAllocs += bench::AllocationCount() - beforeHeights;
  }
  int64_t followed = 0;
  for (PetObject* pet : w.pets) followed += pet->FollowCount;
  if (followed == 0) state.SkipWithError("no pet followed its master");
  if (w.pets[0]->IsLoading != BaseObject::LoadingType::Finish) state.SkipWithError("the pets did not load");
  state.counters["ratio_pets_over_getheight"] = bench::Ratio(pets, heights);
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  state.counters["getheight_allocs_per_frame"] = static_cast<double>(heightAllocs) / static_cast<double>(frames);
}
BENCHMARK(BM_PetFollowFrame_VsGetHeight);

}  // namespace

int main(int argc, char** argv) {
  engine::RegisterModules({&RolesModule()});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
