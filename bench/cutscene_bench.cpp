// A cutscene's per-frame following, on the same objects in the same run: 200 passengers whose
// bone roots follow their seat bones on 50 mounts (staticRoleObject's late step: the seat bone
// looked up by name on its mount) and 50 line items whose two-point line renderers follow two
// bones (PlayLineRenderEvent's late step), against a baseline loop over the same transform pairs
// and renderers found once. The mounts move a little every frame so that every pose is new. The
// ratio cutscene / found_once is what counts.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "presentation/CutsceneActions.h"
#include "presentation/CutsceneModels.h"
#include "presentation/PresentationModule.h"

namespace {

constexpr int kMounts = 50;
constexpr int kSeats = 4;
constexpr int kLines = 50;

struct World {
  std::vector<staticHorseObject*> mounts;
  std::vector<staticRoleObject*> riders;
  std::vector<PlayLineRenderEvent*> lines;
  // The baseline's pairs: (seat bone, bone root) and (line renderer, from, to).
  std::vector<std::pair<engine::Transform*, engine::Transform*>> seats;
  struct Line {
    engine::LineRenderer* line;
    engine::Transform* from;
    engine::Transform* to;
  };
  std::vector<Line> found;
};

engine::GameObject* Under(engine::GameObject* parent, const std::string& name) {
  engine::GameObject* go = engine::GameObject::Create(name);
  if (parent) go->transform()->SetParent(parent->transform(), false);
  return go;
}

World Build() {
  World w;
  for (int m = 0; m < kMounts; ++m) {
    auto* mount = Under(nullptr, "mount" + std::to_string(m))->AddComponent<staticHorseObject>();
    mount->transform()->set_position(engine::Vector3(static_cast<float>(m), 0, 0));
    for (int s = 1; s <= kSeats; ++s) Under(mount->gameObject(), staticRoleObject::SeatBoneName(s))->transform()->set_localPosition(engine::Vector3(0, 1, static_cast<float>(s)));
    mount->SaveBoneDic(mount->transform());
    w.mounts.push_back(mount);
    for (int s = 1; s <= kSeats; ++s) {
      auto* rider = Under(nullptr, "rider")->AddComponent<staticRoleObject>();
      rider->BoneRootTransform = Under(rider->gameObject(), "bones")->transform();
      rider->RideViceHorse(mount, s);
      w.riders.push_back(rider);
      w.seats.emplace_back(mount->FindBone(staticRoleObject::SeatBoneName(s)), rider->BoneRootTransform.get());
    }
  }
  for (int l = 0; l < kLines; ++l) {
    auto* item = Under(nullptr, "line")->AddComponent<PlayLineRenderEvent>();
    auto* renderer = Under(item->gameObject(), "renderer")->AddComponent<engine::LineRenderer>();
    renderer->set_positionCount(2);
    item->renderBinderes.emplace_back(renderer);
    item->fromTrans = w.mounts[l % kMounts]->transform()->Find("ride01");
    item->toTrans = w.mounts[(l + 1) % kMounts]->transform()->Find("ride02");
    w.lines.push_back(item);
    w.found.push_back({renderer, item->fromTrans.get(), item->toTrans.get()});
  }
  return w;
}

void Move(World& w, int frame) {
  const float dx = (frame % 2 == 0) ? 0.01f : -0.01f;
  for (staticHorseObject* m : w.mounts) m->transform()->set_position(m->transform()->position() + engine::Vector3(dx, 0, 0));
}

void CutsceneAgainstFoundOnce(benchmark::State& state) {
  engine::RegisterModules({&PresentationModule()});
  auto engine = std::make_unique<engine::Engine>();
  World w = Build();
  int frame = 0;
  auto cutscene = [&] {
    Move(w, ++frame);
    for (staticRoleObject* r : w.riders) r->LateUpdate();
    for (PlayLineRenderEvent* l : w.lines) l->LateUpdate();
    return frame;
  };
  auto foundOnce = [&] {
    Move(w, ++frame);
    for (const auto& [seat, bones] : w.seats) {
      bones->set_position(seat->position());
      bones->set_rotation(seat->rotation());
    }
    for (const World::Line& l : w.found) {
      l.line->SetPosition(0, l.from->position());
      l.line->SetPosition(1, l.to->position());
    }
    return frame;
  };
  bench::Clock::duration cutsceneTime{}, foundTime{};
  for (auto _ : state) {
    bench::TimeBatch(cutsceneTime, 20, cutscene);
    bench::TimeBatch(foundTime, 20, foundOnce);
  }
  state.counters["cutscene/found_once"] = bench::Ratio(cutsceneTime, foundTime);
  state.counters["cutscene_us"] = std::chrono::duration<double, std::micro>(cutsceneTime).count() / (20.0 * state.iterations());
  state.counters["found_us"] = std::chrono::duration<double, std::micro>(foundTime).count() / (20.0 * state.iterations());
}

}  // namespace

BENCHMARK(CutsceneAgainstFoundOnce);
BENCHMARK_MAIN();
