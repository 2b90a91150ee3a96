// SceneManager.CanUseSkill on a target 50 units away over a gently rolling terrain (100 height
// samples and one door ray through the walk map) against the same samples and ray issued straight
// to the walk-map facade, in alternating batches in one run: the ratio is what the scene
// manager's look-ups and checks add to the ground work.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/ConstDefine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "roles/MonsterConfig.h"
#include "roles/MonsterTab.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "scene/SceneModule.h"
#include "tools/walkmap_gen/WalkMapWriter.h"
#include "walkmap/BattleMapSupport.h"
#include "BenchSupport.h"

namespace {

using engine::Vector2;
using engine::Vector3;

const Vector3 kFrom(5, 0, 20), kTo(55, 0, 20);

struct World {
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  World() {
    engine::RegisterModules({&SceneModule()});
    engine = std::make_unique<engine::Engine>();
    // Strips 1 unit wide along x, alternately at 0 and 0.3: every sample meets a surface.
    std::vector<Vector3> v;
    std::vector<int> t;
    for (int x = 0; x < 60; ++x) {
      const float y = 0.3f * static_cast<float>(x % 2);
      const int b = static_cast<int>(v.size());
      const float x0 = static_cast<float>(x), x1 = x0 + 1;
      v.insert(v.end(), {{x0, y, 0}, {x1, y, 0}, {x1, y, 40}, {x0, y, 40}});
      t.insert(t.end(), {b, b + 3, b + 2, b, b + 2, b + 1});
    }
    auto* mesh = engine::Object::New<engine::Mesh>("terrain");
    mesh->set_vertices(v);
    mesh->set_triangles(t);
    engine::GameObject* ground = engine::GameObject::Create("terrain");
    ground->set_layer(ConstDefine::Layer::Terrain);
    ground->AddComponent<engine::MeshCollider>()->sharedMesh = mesh;

    walkgen::WalkMapWriter w(60, 40);
    w.AddRect(0, 0, 60, 40);
    w.LinkNeighbours();
    w.FillCells();
    BattleMapSupport::Instance()->CurSceneData->LoadData(w.Bytes());

    auto row = std::make_shared<MonsterTab>();
    row->Id = row->TabId = 101;
    NewConfigInstance<MonsterConfig>()->AddTab(row);
    sm = engine::GameObject::Create("GameEnter")->AddComponent<SceneManager>();
    sm->MainPlayerUserId = 1;
    sm->LoadMainPlayer();
    sm->MainPlayer->transform()->set_position(kFrom);
    sm->OnAddMonster(2, 9, 101, "", 0, 0, 0, kTo.x, kTo.z, 0, 0, 5, 1, false, 1, 1);
    sm->GetRoleObject(9)->transform()->set_position(kTo);
  }
  std::unique_ptr<engine::Engine> engine;
  SceneManager* sm = nullptr;
};

// The same ground samples and ray, written straight against the facade.
bool Direct(BattleMapSupport& walk) {
  const Vector3 s = walk.GetHeightLowest(kFrom);
  const Vector3 e = walk.GetHeightLowest(kTo);
  Vector3 d = e - s;
  d.y = 0;
  const float length = d.magnitude();
  d = d / length;
  float previous = s.y;
  for (float t = 0; t < length; t += 0.5f) {
    const float h = walk.GetHeightLowest(s + d * t).y;
    if (h - previous > 1.2f || previous - h > 5.0f) return false;
    previous = h;
  }
  return !walk.IsRayCastWithDoor(s, e);
}

void BM_CanUseSkill_AgainstFacade(benchmark::State& state) {
  World world;
  BattleMapSupport& walk = *BattleMapSupport::Instance();
  if (!world.sm->CanUseSkill(9) || !Direct(walk)) {
    state.SkipWithError("the target is not reachable over the bench ground");
    return;
  }
  constexpr int kBatch = 20;
  bench::Clock::duration checks{}, facade{};
  int64_t batches = 0;
  for (auto _ : state) {
    bench::TimeBatch(checks, kBatch, [&] { return world.sm->CanUseSkill(9); });
    bench::TimeBatch(facade, kBatch, [&] { return Direct(walk); });
    ++batches;
  }
  const double calls = static_cast<double>(batches) * kBatch;
  state.counters["CanUseSkill/s"] = calls / std::chrono::duration<double>(checks).count();
  state.counters["facade/s"] = calls / std::chrono::duration<double>(facade).count();
  state.counters["ratio"] = bench::Ratio(checks, facade);
}

}  // namespace

BENCHMARK(BM_CanUseSkill_AgainstFacade)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
