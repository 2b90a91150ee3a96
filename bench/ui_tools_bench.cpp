// UITools.SetEnabled over a panel of 500 widgets (50 buttons, each a sprite with a box collider
// and nine sprite or texture children; every fifth button inactive, so its colliders stay as they
// are) against a direct loop that greys the same widgets and switches the same colliders, kept in
// vectors made beforehand. Both alternate between disabling and enabling. The ratio of the two
// times is the figure: the facade's walk of the tree should cost little more than the work itself.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UISprite.h"
#include "toolkit/UITexture.h"
#include "ui/UITools.h"
#include "ui/UiModule.h"

namespace {

constexpr int kButtons = 50;
constexpr int kChildren = 9;

engine::GameObject* Under(engine::GameObject* parent, const char* name) {
  auto* go = engine::GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  return go;
}

struct Fixture {
  Fixture() {
    engine::RegisterModules({&UiModule()});
    engine = std::make_unique<engine::Engine>();
    root = engine::GameObject::Create("panel");
    root->AddComponent<toolkit::UIPanel>();
    for (int b = 0; b < kButtons; ++b) {
      engine::GameObject* button = Under(root, "button");
      sprites.push_back(button->AddComponent<toolkit::UISprite>());
      auto* box = button->AddComponent<engine::BoxCollider>();
      const bool active = b % 5 != 0;
      if (active) colliders.push_back(box);
      for (int c = 0; c < kChildren; ++c) {
        engine::GameObject* child = Under(button, "part");
        if (c % 3 == 0)
          textures.push_back(child->AddComponent<toolkit::UITexture>());
        else
          sprites.push_back(child->AddComponent<toolkit::UISprite>());
        if (c == 0) {
          auto* inner = child->AddComponent<engine::BoxCollider>();
          if (active) colliders.push_back(inner);
        }
      }
      if (!active) button->SetActive(false);
    }
  }
  std::size_t widgets() const { return sprites.size() + textures.size(); }

  std::unique_ptr<engine::Engine> engine;
  engine::GameObject* root = nullptr;
  std::vector<toolkit::UISprite*> sprites;
  std::vector<toolkit::UITexture*> textures;
  std::vector<engine::BoxCollider*> colliders;
};

Fixture& F() {
  static Fixture f;
  return f;
}

void BM_SetEnabled_UITools(benchmark::State& state) {
  Fixture& f = F();
  if (f.widgets() != 500) {
    state.SkipWithError("setup");
    return;
  }
  bool on = false;
  for (auto _ : state) {
    UITools::SetEnabled(f.root, on);
    on = !on;
  }
  benchmark::DoNotOptimize(f.colliders.front()->enabled());
}
BENCHMARK(BM_SetEnabled_UITools);

void BM_SetEnabled_DirectLoop(benchmark::State& state) {
  Fixture& f = F();
  bool on = false;
  for (auto _ : state) {
    for (toolkit::UISprite* s : f.sprites) s->SetGrey(!on);
    for (toolkit::UITexture* t : f.textures) t->SetGrey(!on);
    for (engine::BoxCollider* b : f.colliders) b->set_enabled(on);
    on = !on;
  }
  benchmark::DoNotOptimize(f.colliders.front()->enabled());
}
BENCHMARK(BM_SetEnabled_DirectLoop);

}  // namespace

BENCHMARK_MAIN();
