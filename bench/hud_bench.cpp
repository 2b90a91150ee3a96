// The late step of 100, 300 and 1,000 head displays (every one on screen or every second one off
// screen; crowd mode on or off) against a plain loop doing the same visibility test and placement
// maths over an array of structs. Pair each BM_LateStep/<args> with BM_PlainLoop/<args>.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "hud/HeadName.h"
#include "hud/HudModule.h"
#include "hud/HudPending.h"
#include "roles/RoleObject.h"

namespace {

using engine::Vector3;

struct Crowd : IHudPresentation {
  bool low = false;
  bool IsLowQuality() override { return low; }
};

// Role i stands on a ring 6 to 26 units from the camera; every second one is off screen when asked.
Vector3 Spot(int i) {
  const float a = static_cast<float>(i) * 0.37f;
  const float r = 6.0f + static_cast<float>(i % 20);
  return Vector3(r * std::cos(a), 0, r * std::sin(a));
}

struct World {
  explicit World(int n, bool halfOff, bool crowdMode) {
    crowd.low = crowdMode;
    HudPending::SetPresentation(&crowd);
    camera = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    camera->transform()->set_position(Vector3(0, 3, 0));
    for (int i = 0; i < n; ++i) {
      auto* role = engine::GameObject::Create("role")->AddComponent<RoleObject>();
      role->IsPlayer = true;
      role->IsInScreen = !(halfOff && i % 2 == 1);
      role->transform()->set_position(Spot(i));
      auto* holder = engine::GameObject::Create("HeadName");
      holder->transform()->SetParent(role->transform(), false);
      auto* d = holder->AddComponent<HeadName>();
      d->Create(role);
      d->set_ShowCamera(camera);
      d->SetRangeVisible(true);
      d->IsDirty = false;
      displays.push_back(d);
    }
  }
  ~World() { HudPending::SetPresentation(nullptr); }

  engine::Engine engine;
  Crowd crowd;
  engine::Camera* camera = nullptr;
  std::vector<HeadName*> displays;
};

// The same state a display reads, as plain data.
struct PlainDisplay {
  Vector3 anchor;
  float bodyRadius = 0.7f;
  bool inScreen = true, lastInScreen = true, visible = true, player = true, mainPlayer = false;
  int layer = 0;
  float lastPlaced = -1e30f;
  Vector3 forward, root, bubble;
  float rootScale = 1, bubbleScale = 1;
};

float Factor(float m, float nearDistance, float farDistance) {
  if (m > farDistance) return m / farDistance;
  if (m < nearDistance) return m / nearDistance;
  return 1;
}

void BM_LateStep(benchmark::State& state) {
  engine::RegisterModules({&HudModule()});
  World world(static_cast<int>(state.range(0)), state.range(1) != 0, state.range(2) != 0);
  for (auto _ : state) {
    HeadName::CreateCountThisFrame() = 0;
    for (HeadName* d : world.displays) d->LateUpdate();
    benchmark::DoNotOptimize(world.displays.back()->Root->localScale());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlainLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool halfOff = state.range(1) != 0, crowd = state.range(2) != 0;
  std::vector<PlainDisplay> displays(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    displays[static_cast<std::size_t>(i)].anchor = Spot(i) + Vector3(0, 2, 0);
    displays[static_cast<std::size_t>(i)].inScreen = !(halfOff && i % 2 == 1);
  }
  const Vector3 cam(0, 3, 0), camForward(0, 0, 1);
  float now = 0;
  for (auto _ : state) {
    now += 0.02f;
    for (PlainDisplay& d : displays) {
      if (!d.visible) continue;
      if (d.player && !d.mainPlayer && crowd && now < d.lastPlaced + 2) {
        d.forward = camForward;
        continue;
      }
      d.lastPlaced = now;
      if (d.inScreen != d.lastInScreen) {
        d.layer = d.inScreen ? 14 : 0;
        d.lastInScreen = d.inScreen;
      }
      if (!d.inScreen) continue;
      d.forward = camForward;
      const Vector3 dv = cam - d.anchor;
      const float r = d.bodyRadius + 0.1f;
      const float m = std::max(dv.magnitude() - r, 0.01f);
      const float t = Factor(m, 7, 15), o = Factor(m, 7, 10);
      const Vector3 p = d.anchor + dv * (r / (r + m));
      d.root = p;
      d.bubble = p + Vector3(0, 0.4f, 0);
      d.rootScale = t;
      d.bubbleScale = o * 1.5f;
    }
    benchmark::DoNotOptimize(displays.back().rootScale);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void Args(benchmark::internal::Benchmark* b) {
  for (int n : {100, 300, 1000})
    for (int off : {0, 1})
      for (int crowd : {0, 1}) b->Args({n, off, crowd});
}

BENCHMARK(BM_LateStep)->Apply(Args);
BENCHMARK(BM_PlainLoop)->Apply(Args);

}  // namespace

BENCHMARK_MAIN();
