// Legacy clip playback: 1,000 Animation components, each playing a looping 1 s clip with two
// curves and one event, stepped per frame by the animation system, against calling
// SampleAnimation on the same clips at the same times in the same run. Counters report heap
// allocations per frame (operator new calls inside the timed loop).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "BenchSupport.h"

namespace {

using namespace engine;

constexpr int kAnimations = 1000;
constexpr float kFrame = 1.0f / 30;

class Bobber : public Behaviour {
  MM_OBJECT(Bobber, Behaviour)
 public:
  void OnBob() { ++bobs; }
  int bobs = 0;
};

struct World {
  Engine engine;
  std::vector<Animation*> animations;
  std::vector<AnimationClip*> clips;

  World() {
    RegisterAnimTypes();
    static bool declared = (Reflect<Bobber>().Method("OnBob", &Bobber::OnBob), true);
    (void)declared;
    for (int i = 0; i < kAnimations; ++i) {
      auto* clip = Object::New<AnimationClip>();
      clip->set_name("bob");
      clip->wrapMode = WrapMode::Loop;
      float phase = static_cast<float>(i % 7);
      clip->SetCurve("", "localPosition.y",
                     AnimationCurve({Keyframe(0, phase), Keyframe(0.5f, phase + 1), Keyframe(1, phase)}));
      clip->SetCurve("", "localEulerAngles.y", AnimationCurve({Keyframe(0, 0, 360, 360), Keyframe(1, 360, 360, 360)}));
      AnimationEvent e;
      e.time = 0.5f;
      e.functionName = "OnBob";
      clip->AddEvent(e);
      GameObject* go = GameObject::Create("rock");
      go->AddComponent<Bobber>();
      auto* a = go->AddComponent<Animation>();
      a->set_clip(clip);  // plays automatically
      a->Play();
      animations.push_back(a);
      clips.push_back(clip);
    }
  }
};

// The frame step: advance, wrap, sample the states into the transforms, fire the crossed events.
void BM_FrameStep(benchmark::State& state) {
  World w;
  AnimationSystem& system = AnimationSystem::Get();
  for (int i = 0; i < 60; ++i) system.Step(kFrame);  // the scratch buffers and trace reach their size
  long allocs = 0;
  for (auto _ : state) {
    long before = bench::AllocationCount();
    system.Step(kFrame);
    allocs += bench::AllocationCount() - before;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kAnimations);
}
BENCHMARK(BM_FrameStep);

// The baseline: the same clips sampled at the same wrapped times by SampleAnimation, no events.
void BM_SampleAnimation(benchmark::State& state) {
  World w;
  double t = 0;
  long allocs = 0;
  for (auto _ : state) {
    long before = bench::AllocationCount();
    t += kFrame;
    const float wrapped = static_cast<float>(t - static_cast<long>(t));
    for (int i = 0; i < kAnimations; ++i) w.clips[i]->SampleAnimation(w.animations[i]->gameObject(), wrapped);
    allocs += bench::AllocationCount() - before;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kAnimations);
}
BENCHMARK(BM_SampleAnimation);

}  // namespace

BENCHMARK_MAIN();
