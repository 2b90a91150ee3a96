// The image-effect controller's post-processing hook at 1920 x 1080 with god rays, depth of field,
// HDR, the bit plane, the quest blur, the masked blur and the ink eraser (erasing) on, against the
// same 26 blits (the same sources, sizes and materials) called directly with targets made
// beforehand, in the same run. Both forms run in alternating batches; the ratio hook / blits is
// what counts. The hook's temporaries out before and after each frame are compared (they must
// balance), and its blits, its temporary gets and releases and the allocations of each form per
// frame are reported.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "control/MainPlayerController.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderLog.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "presentation/FullScreenEffects.h"
#include "presentation/ImageEffectController.h"
#include "presentation/InkEraser.h"
#include "presentation/PresentationModule.h"
#include "roles/RoleObject.h"

namespace {

using engine::Graphics;
using engine::Material;
using engine::RenderTexture;

constexpr int kW = 1920, kH = 1080;
const char* const kShaders[] = {"Hidden/Blur",        "Hidden/Dof",         "Hidden/DownSampler", "Hidden/HdrTone",
                                "Hidden/HdrMask",     "Hidden/HdrLumave",   "Hidden/BitPlane",    "Hidden/QuestBlur",
                                "Hidden/MaskBlur",    "Hidden/GodRayShadow", "Hidden/GodRay",     "Hidden/GodRayFilter",
                                "Hidden/GodRayShadowDepth", "Hidden/InkAdd", "Hidden/InkEraser",  "Hidden/EffectBloom"};

struct World {
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  World() {
    engine::RegisterModules({&PresentationModule()});
    engine = std::make_unique<engine::Engine>();
    engine->time.deltaTime = 1.0 / 30;
    engine::Screen::SetResolution(kW, kH, true);
    for (const char* name : kShaders) engine::Object::New<engine::Shader>(name);
    engine::GameObject::Create("role")->AddComponent<RoleObject>()->gameObject()->AddComponent<MainPlayerController>();
    engine::GameObject* sun = engine::GameObject::Create("Sun");
    sun->transform()->set_rotation(engine::Quaternion::LookRotation(engine::Vector3(-1, -1, -1)));
    engine::GameObject* camObject = engine::GameObject::Create("Main Camera");
    camObject->set_tag("MainCamera");
    camObject->AddComponent<engine::Camera>();
    c = ImageEffectController::Renew(*camObject);
    c->set_GodRayActive(true);
    c->set_DofActive(true);
    c->set_HdrActive(true);
    c->BeginQuestBlur(1);
    c->BeginMaskBlur("");
    c->BeginEndInkEraser(true);
    for (auto& tex : c->inkEraser->InkTexs) tex = engine::Object::New<engine::Texture2D>(64, 64);
    source = engine::Object::New<RenderTexture>(kW, kH, 0);
    destination = engine::Object::New<RenderTexture>(kW, kH, 0);
    // Through loading and the six blots to erasing; the bit plane starts at each frame.
    for (int i = 0; i < 40 && c->inkEraser->State != InkEraser::Erasing; ++i) Hook();
  }
  void Hook() {
    engine->time.time += 1.0 / 30;
    ++engine->time.frameCount;
    c->BeginChangeBitPlane();
    engine::CurrentRenderLog().Reset(engine->time.frameCount);
    c->OnRenderImage(source, destination);
  }

  std::unique_ptr<engine::Engine> engine;
  ImageEffectController* c = nullptr;
  RenderTexture* source = nullptr;
  RenderTexture* destination = nullptr;
};

// The hook's blits, with pre-made targets of the same sizes and the same materials.
struct PlainBlits {
  explicit PlainBlits(World& w) : s(w.source), d(w.destination) {
    auto rt = [](int width, int height) { return engine::Object::New<RenderTexture>(width, height, 0); };
    half1 = rt(kW / 2, kH / 2), half2 = rt(kW / 2, kH / 2), lightTerm = rt(kW / 2, kH / 2);
    r256 = rt(256, 256), r64 = rt(64, 64), r16 = rt(16, 16), r4 = rt(4, 4), l1 = rt(1, 1), l2 = rt(1, 1), lum = rt(1, 1);
    screen = rt(kW, kH), ink = rt(kW, kH), q1 = rt(kW / 4, kH / 4), q2 = rt(kW / 4, kH / 4);
    for (const char* name : kShaders) mats.push_back(engine::Object::New<Material>(engine::Shader::Find(name)));
  }
  Material* M(int i) const { return mats[static_cast<std::size_t>(i)]; }
  void Frame() const {
    engine::CurrentRenderLog().Reset(0);
    // God rays.
    Graphics::Blit(s, lightTerm, M(9), -1);
    Graphics::Blit(lightTerm, half1, M(11), -1);
    Graphics::Blit(lightTerm, s, M(10), -1);
    // Depth of field.
    Graphics::Blit(s, half2, M(0), 0);
    Graphics::Blit(half2, half1, M(0), 1);
    Graphics::Blit(half1, s, M(1), -1);
    // HDR.
    Graphics::Blit(s, r256, M(2), 0);
    Graphics::Blit(r256, r64, M(2), 1);
    Graphics::Blit(r64, r16, M(2), 1);
    Graphics::Blit(r16, r4, M(2), 1);
    Graphics::Blit(r4, l1, M(2), 1);
    Graphics::Blit(lum, l2);
    Graphics::Blit(l2, lum, M(5), -1);
    Graphics::Blit(s, screen, M(3), -1);
    Graphics::Blit(screen, q1, M(4), -1);
    Graphics::Blit(q1, q2, M(0), 0);
    Graphics::Blit(q2, screen, M(0), 3);
    Graphics::Blit(screen, s);
    // Bit plane, quest blur, masked blur, ink, the final copy.
    Graphics::Blit(s, screen);
    Graphics::Blit(screen, s, M(6), -1);
    Graphics::Blit(s, q1, M(7), 2);
    Graphics::Blit(q1, s, M(7), 3);
    Graphics::Blit(s, q1, M(8), 0);
    Graphics::Blit(q1, s, M(8), 1);
    Graphics::Blit(ink, s, M(13), 2);
    Graphics::Blit(s, d);
  }
  RenderTexture *s, *d, *half1, *half2, *lightTerm, *r256, *r64, *r16, *r4, *l1, *l2, *lum, *screen, *ink, *q1, *q2;
  std::vector<Material*> mats;
};

void HookAgainstPlainBlits(benchmark::State& state) {
  World w;
  PlainBlits plain(w);
  plain.Frame();
  w.Hook();
  const std::size_t hookBlits = engine::CurrentRenderLog().blits.size();
  int64_t unbalanced = 0;
  bench::Clock::duration hookTime{}, plainTime{};
  int64_t hookAllocs = 0, plainAllocs = 0, frames = 0;
  const engine::RenderState& pool = engine::RenderState::Get();
  int64_t taken = 0, givenBack = 0;
  constexpr int kBatch = 4;
  for (auto _ : state) {
    int64_t before = bench::AllocationCount();
    const int64_t takenBefore = pool.temporariesTaken, givenBackBefore = pool.temporariesGivenBack;
    bench::TimeBatch(hookTime, kBatch, [&] {
      const int out = RenderTexture::temporariesOut();
      w.Hook();
      if (RenderTexture::temporariesOut() != out) ++unbalanced;
      return out;
    });
    taken += pool.temporariesTaken - takenBefore;
    givenBack += pool.temporariesGivenBack - givenBackBefore;
    hookAllocs += bench::AllocationCount() - before;
    before = bench::AllocationCount();
    bench::TimeBatch(plainTime, kBatch, [&] {
      plain.Frame();
      return 0;
    });
    plainAllocs += bench::AllocationCount() - before;
    frames += kBatch;
  }
  state.counters["hook/blits"] = bench::Ratio(hookTime, plainTime);
  state.counters["hook blits"] = static_cast<double>(hookBlits);
  state.counters["unbalanced frames"] = static_cast<double>(unbalanced);
  state.counters["temporary gets/frame"] = static_cast<double>(taken) / static_cast<double>(frames);
  state.counters["temporary releases/frame"] = static_cast<double>(givenBack) / static_cast<double>(frames);
  state.counters["hook allocs/frame"] = static_cast<double>(hookAllocs) / static_cast<double>(frames);
  state.counters["blits allocs/frame"] = static_cast<double>(plainAllocs) / static_cast<double>(frames);
}
BENCHMARK(HookAgainstPlainBlits)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
