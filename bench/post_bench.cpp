// The post-processing chain: a camera with 7 hooks, each making one quarter-size blit of its
// source, rendered at 1920 x 1080, against the same clear and the same 7 blits called in a plain
// loop with targets made beforehand. And the debug lines: 20,000 lines issued per frame, half for
// the frame and half for 0.05 s, expired as the frames go, against appending the same records to
// a vector and erasing the expired ones. Each pair runs in the same program on the same data; the
// allocations per frame are counted (the chain and the lines allocate nothing once warm).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "BenchSupport.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraTypes.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/DebugLines.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderLog.h"
#include "engine/render/RenderTexture.h"

using namespace engine;

namespace {

constexpr int kW = 1920, kH = 1080, kHooks = 7;

// One quarter-size blit of its source into a pool temporary.
class QuarterBlit : public Behaviour {
  MM_OBJECT(QuarterBlit, Behaviour)
 public:
  void OnRenderImage(RenderTexture* src, RenderTexture*) override {
    RenderTexture* q = RenderTexture::GetTemporary(src->width() / 4, src->height() / 4);
    Graphics::Blit(src, q);
    RenderTexture::ReleaseTemporary(q);
  }
};

struct ChainScene {
  Engine engine;
  Player player{engine};
  Camera* camera = nullptr;

  ChainScene() {
    RegisterCameraTypes();
    Screen::SetResolution(kW, kH, true);
    camera = GameObject::Create("Main")->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    for (int i = 0; i < kHooks; ++i) camera->gameObject()->AddComponent<QuarterBlit>();
    player.Step(1.0 / 30);
  }
};

void BM_PostChain7QuarterBlits(benchmark::State& state) {
  ChainScene scene;
  Camera::RenderFrame();  // warm: the pool holds its temporaries
  const int64_t before = bench::AllocationCount();
  for (auto _ : state) {
    CurrentRenderLog().Reset(0);
    Camera::RenderFrame();
  }
  bench::ReportAllocsPerIteration(state, before);
  state.counters["blits"] = static_cast<double>(CurrentRenderLog().blits.size());
}
BENCHMARK(BM_PostChain7QuarterBlits)->Unit(benchmark::kMillisecond);

// The same clear of a screen-size image and the same 7 blits into targets made beforehand.
void BM_Plain7QuarterBlits(benchmark::State& state) {
  ChainScene scene;
  auto* source = Object::New<RenderTexture>(kW, kH, 24);
  std::vector<RenderTexture*> quarters;
  for (int i = 0; i < kHooks; ++i) quarters.push_back(Object::New<RenderTexture>(kW / 4, kH / 4, 0));
  const Color32 clear(scene.camera->backgroundColor);
  const int64_t before = bench::AllocationCount();
  for (auto _ : state) {
    CurrentRenderLog().Reset(0);
    source->Fill(0, 0, kW, kH, clear);
    for (RenderTexture* q : quarters) Graphics::Blit(source, q);
  }
  bench::ReportAllocsPerIteration(state, before);
}
BENCHMARK(BM_Plain7QuarterBlits)->Unit(benchmark::kMillisecond);

// ---- Debug lines

constexpr int kLines = 20000;
constexpr double kFrame = 1.0 / 30;

// The next frame's clock, without the rest of a frame.
void NextFrame(Engine& e) {
  e.time.time += kFrame;
  ++e.time.frameCount;
}

Vector3 End(int i) { return Vector3(static_cast<float>(i % 100), 0, static_cast<float>(i / 100)); }

void BM_DebugLines20000PerFrame(benchmark::State& state) {
  Engine engine;
  DebugLines& lines = DebugLines::Current();
  auto frame = [&] {
    NextFrame(engine);
    for (int i = 0; i < kLines; ++i)
      Debug::DrawLine(Vector3(0, 0, 0), End(i), Color::white(), i % 2 ? 0.05f : 0.0f, true);
    return lines.size();
  };
  for (int i = 0; i < 8; ++i) frame();  // warm: the ring has grown
  const int64_t before = bench::AllocationCount();
  std::size_t live = 0;
  for (auto _ : state) benchmark::DoNotOptimize(live = frame());
  bench::ReportAllocsPerIteration(state, before);
  state.counters["live"] = static_cast<double>(live);
}
BENCHMARK(BM_DebugLines20000PerFrame)->Unit(benchmark::kMicrosecond);

// The same records appended to a vector, the expired ones erased at each new frame.
void BM_VectorOfLines20000PerFrame(benchmark::State& state) {
  Engine engine;
  std::vector<DebugLine> lines;
  auto frame = [&] {
    NextFrame(engine);
    const TimeState& t = engine.time;
    std::erase_if(lines, [&](const DebugLine& l) { return l.frame != t.frameCount && t.time > l.expiresAt; });
    for (int i = 0; i < kLines; ++i) {
      const float duration = i % 2 ? 0.05f : 0.0f;
      lines.push_back({Vector3(0, 0, 0), End(i), Color::white(), duration, true, t.time + duration, t.frameCount});
    }
    return lines.size();
  };
  for (int i = 0; i < 8; ++i) frame();
  const int64_t before = bench::AllocationCount();
  std::size_t live = 0;
  for (auto _ : state) benchmark::DoNotOptimize(live = frame());
  bench::ReportAllocsPerIteration(state, before);
  state.counters["live"] = static_cast<double>(live);
}
BENCHMARK(BM_VectorOfLines20000PerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
