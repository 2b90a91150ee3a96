// The sound manager's per-frame step with 100 running limit timers and 200 one-shot entries
// still playing, with and without its 10 s sweep of the entries, against plain loops doing the
// same work over the same structs in the same run (the timers counted down and the finished ones
// dropped; each entry's object, source, clip and play state read). Forms run in alternating
// batches; the ratios step / loop are what count, with the step's allocations per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "presentation/PresentationModule.h"
#include "presentation/SoundManager.h"

namespace {

constexpr int kTimers = 100, kOneShots = 200, kBatch = 64;

struct World {
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  World() {
    engine::RegisterModules({&PresentationModule()});
    engine = std::make_unique<engine::Engine>();
    engine->time.deltaTime = 1.0 / 30;
    sound = SoundManager::Instance().get();
    sound->Init();
    for (int i = 0; i < kTimers; ++i)
      sound->mSoundLimitTimer[static_cast<std::size_t>(i % SoundManager::kCategories)].push_back({i + 1, 1e30f});
    engine::AudioHeader h;
    h.channels = 1;
    h.frequency = 1000;
    h.samples = 1000 * 3600;
    clip = engine::Object::New<engine::AudioClip>(h);
    for (int i = 0; i < kOneShots; ++i) {
      engine::GameObject* go = engine::GameObject::Create("");
      engine::AudioSource* source = go->AddComponent<engine::AudioSource>();
      source->set_clip(clip.get());
      source->Play();
      sound->soundList.push_back({"sound/hit.wav", go, false});
    }
  }
  std::unique_ptr<engine::Engine> engine;
  SoundManager* sound = nullptr;
  engine::Ref<engine::AudioClip> clip;
};

// What the step does, written out over the same structs.
float PlainTimers(std::vector<std::vector<SoundManager::SoundTimer>>& lists, float dt) {
  float left = 0;
  for (auto& timers : lists) {
    for (auto& t : timers) t.fTimer -= dt;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [](const auto& t) { return t.fTimer <= 0; }), timers.end());
    if (!timers.empty()) left += timers.back().fTimer;
  }
  return left;
}

int PlainSweep(const std::vector<SoundManager::SoundEntry>& entries) {
  int finished = 0;
  for (std::size_t i = entries.size(); i-- > 0;) {
    engine::GameObject* obj = entries[i].obj.get();
    engine::AudioSource* source = obj ? obj->GetComponent<engine::AudioSource>() : nullptr;
    if ((source && source->clip() && !source->isPlaying()) || entries[i].loadFailed) ++finished;
  }
  return finished;
}

void Step(benchmark::State& state, bool sweep) {
  World w;
  SoundManager& s = *w.sound;
  const float dt = 1.0f / 30;
  auto step = [&] {
    s.updateSoundTime = sweep ? std::numeric_limits<float>::lowest() : std::numeric_limits<float>::max();
    s.Update();
    return s.soundList.size();
  };
  auto plain = [&] {
    float left = PlainTimers(s.mSoundLimitTimer, dt);
    if (sweep) left += static_cast<float>(PlainSweep(s.soundList));
    return left;
  };
  for (int i = 0; i < kBatch; ++i) step(), plain();
  bench::Clock::duration stepTime{}, plainTime{};
  int64_t allocs = 0;
  for (auto _ : state) {
    const int64_t before = bench::AllocationCount();
    bench::TimeBatch(stepTime, kBatch, step);
    allocs += bench::AllocationCount() - before;
    bench::TimeBatch(plainTime, kBatch, plain);
  }
  const double frames = static_cast<double>(state.iterations()) * kBatch;
  state.counters["step/plain"] = bench::Ratio(stepTime, plainTime);
  state.counters["allocs/frame"] = static_cast<double>(allocs) / frames;
  state.counters["step_ns"] = std::chrono::duration<double, std::nano>(stepTime).count() / frames;
  state.counters["plain_ns"] = std::chrono::duration<double, std::nano>(plainTime).count() / frames;
  if (s.soundList.size() != static_cast<std::size_t>(kOneShots)) state.SkipWithError("entries were swept");
}

void BM_SoundStep(benchmark::State& state) { Step(state, false); }
void BM_SoundStepWithSweep(benchmark::State& state) { Step(state, true); }

}  // namespace

BENCHMARK(BM_SoundStep);
BENCHMARK(BM_SoundStepWithSweep);
BENCHMARK_MAIN();
