// The audio mixer's frame work: one step of every voice and the voices snapshot with effective
// volumes, for 500 sources (200 of them 3D) and 100 one-shots. Baseline in the same run: a
// plain loop that advances and attenuates the same numbers in a vector of structs. The ratio
// is mixer time ÷ baseline time; "allocs" counts allocations per frame (none are expected).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "BenchSupport.h"

namespace {

constexpr int kSources = 500, k3D = 200, kOneShots = 100;
constexpr double kFrame = 1.0 / 60;

engine::Vector3 PlaceOf(int i) { return {static_cast<float>(i % 50), 0, static_cast<float>(i / 50) * 3}; }

void BM_MixerStepAndVoices(benchmark::State& state) {
  engine::Engine e;
  engine::AudioHeader h;
  h.channels = 1;
  h.frequency = 44100;
  h.samples = 44100LL * 3600;  // an hour: nothing ends during the run
  auto* clip = engine::Object::New<engine::AudioClip>(h);
  engine::GameObject::Create("ear")->AddComponent<engine::AudioListener>();
  std::vector<engine::AudioSource*> sources;
  for (int i = 0; i < kSources; ++i) {
    engine::GameObject* go = engine::GameObject::Create("s");
    go->transform()->set_position(PlaceOf(i));
    auto* s = go->AddComponent<engine::AudioSource>();
    s->set_clip(clip);
    s->loop = true;
    s->volume = 0.8f;
    s->pitch = 1 + (i % 5) * 0.1f;
    if (i < k3D) {
      s->spatialBlend = 1;
      s->rolloffMode = i % 2 ? engine::AudioRolloffMode::Linear : engine::AudioRolloffMode::Logarithmic;
      s->maxDistance = 100;
    }
    s->Play();
    if (i < kOneShots) s->PlayOneShot(clip, 0.5f);
    sources.push_back(s);
  }
  engine::AudioMixer& mixer = engine::AudioMixer::Get();
  mixer.Step(kFrame);
  benchmark::DoNotOptimize(mixer.Voices().data());  // the snapshot buffer reaches its size
  const uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    mixer.Step(kFrame);
    const auto& voices = mixer.Voices();
    benchmark::DoNotOptimize(voices.data());
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                benchmark::Counter::kAvgIterations);
  state.counters["voices"] = static_cast<double>(mixer.Voices().size());
}
BENCHMARK(BM_MixerStepAndVoices);

// The same numbers in a vector of structs: advance, wrap, attenuate, scale.
struct PlainVoice {
  double position, length;
  float pitch, volume, blend, minD, maxD, x, y, z, out;
  bool linear;
};

void BM_PlainLoopBaseline(benchmark::State& state) {
  std::vector<PlainVoice> voices;
  for (int i = 0; i < kSources + kOneShots; ++i) {
    const int s = i < kSources ? i : i - kSources;
    const engine::Vector3 p = PlaceOf(s);
    voices.push_back({0, 3600, 1 + (s % 5) * 0.1f, i < kSources ? 0.8f : 0.4f, s < k3D ? 1.0f : 0.0f, 1,
                      s < k3D ? 100.0f : 500.0f, p.x, p.y, p.z, 0, s % 2 == 1});
  }
  for (auto _ : state) {
    for (PlainVoice& v : voices) {
      v.position += kFrame * v.pitch;
      if (v.position >= v.length) v.position = std::fmod(v.position, v.length);
      const float d = std::min(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), v.maxD);
      const float a = v.linear ? std::clamp(1 - (d - v.minD) / (v.maxD - v.minD), 0.0f, 1.0f)
                               : v.minD / std::max(d, v.minD);
      v.out = v.volume * ((1 - v.blend) + v.blend * a);
    }
    benchmark::DoNotOptimize(voices.data());
  }
}
BENCHMARK(BM_PlainLoopBaseline);

}  // namespace

BENCHMARK_MAIN();
