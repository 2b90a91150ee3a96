// 10,000 live timers and tweens stepped for one frame, against a plain vector loop doing the same
// per-entry work: the game-time timers (DelayTimeMgr) and the real-time script timers
// (ScheduleMgr) with none due this frame, against a loop over their due times; 10,000 position
// tweens on as many objects, stepped by the engine's frame, against a loop that advances the same
// factors and writes the same positions into as many objects' transforms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/DelayTimeMgr.h"
#include "core/ScheduleMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "toolkit/Tweens.h"

namespace {

constexpr int kLive = 10000;

void BM_TimersFrame_DelayTimeMgr(benchmark::State& state) {
  engine::Engine engine;
  auto* timers = engine::GameObject::Create("Timers")->AddComponent<DelayTimeMgr>();
  for (int i = 0; i < kLive; ++i) timers->AddDelayEvent(1000.0f + static_cast<float>(i), "t" + std::to_string(i));
  if (timers->delayList.size() != kLive) state.SkipWithError("setup");
  for (auto _ : state) {
    timers->Update();
    benchmark::DoNotOptimize(timers->delayList.data());
  }
  if (timers->delayList.size() != kLive) state.SkipWithError("a timer ended");
}
BENCHMARK(BM_TimersFrame_DelayTimeMgr);

void BM_TimersFrame_ScheduleMgr(benchmark::State& state) {
  engine::Engine engine;
  ScheduleMgr schedules;
  for (int i = 0; i < kLive; ++i)
    schedules.RegisterScriptSchedule("t" + std::to_string(i), 1000.0f + static_cast<float>(i), -1, 1.0f);
  if (schedules.scriptList.Count() != kLive) state.SkipWithError("setup");
  for (auto _ : state) {
    schedules.Update();
    benchmark::DoNotOptimize(&schedules);
  }
  if (!schedules.scriptCallBackList.empty()) state.SkipWithError("a timer ended");
}
BENCHMARK(BM_TimersFrame_ScheduleMgr);

// The same check over plain entries: the due time against the clock read once.
void BM_TimersFrame_VectorLoop(benchmark::State& state) {
  engine::Engine engine;
  struct Timer {
    float endTime;
    bool isFinish;
    std::string key;
  };
  std::vector<Timer> timers;
  for (int i = 0; i < kLive; ++i) timers.push_back({1000.0f + static_cast<float>(i), false, "t" + std::to_string(i)});
  std::vector<const std::string*> due;
  for (auto _ : state) {
    const float now = engine::Time::realtimeSinceStartup();
    for (const Timer& t : timers)
      if (!t.isFinish && t.endTime <= now) due.push_back(&t.key);
    benchmark::DoNotOptimize(due.data());
    due.clear();
  }
}
BENCHMARK(BM_TimersFrame_VectorLoop);

void BM_TweensFrame_UITween(benchmark::State& state) {
  engine::Engine engine;
  engine::Player player(engine);
  for (int i = 0; i < kLive; ++i) {
    engine::GameObject* go = engine::GameObject::Create("Tw" + std::to_string(i));
    toolkit::TweenPosition::Begin(go, 1.0e6f, engine::Vector3(static_cast<float>(i), 1, 0));
  }
  player.Step(1.0 / 30);  // the tweens' first frame notes their start
  for (auto _ : state) player.Step(1.0 / 30);
}
BENCHMARK(BM_TweensFrame_UITween);

// The same per-tween work in a plain loop: advance the factor, clamp, interpolate, and write the
// position into the same kind of object's transform.
void BM_TweensFrame_VectorLoop(benchmark::State& state) {
  engine::Engine engine;
  struct Tween {
    float factor, amountPerDelta;
    engine::Vector3 from, to;
    engine::Transform* transform;
  };
  std::vector<Tween> tweens;
  for (int i = 0; i < kLive; ++i)
    tweens.push_back({0, 1.0f / 1.0e6f, engine::Vector3(0, 0, 0), engine::Vector3(static_cast<float>(i), 1, 0),
                      engine::GameObject::Create("Tw" + std::to_string(i))->transform()});
  const float delta = 1.0f / 30;
  for (auto _ : state) {
    for (Tween& t : tweens) {
      t.factor += t.amountPerDelta * delta;
      const float f = t.factor < 0 ? 0 : (t.factor > 1 ? 1 : t.factor);
      t.transform->set_localPosition(t.from * (1 - f) + t.to * f);
    }
    benchmark::ClobberMemory();
  }
  if (tweens.back().transform->localPosition().x <= 0) state.SkipWithError("no position was written");
}
BENCHMARK(BM_TweensFrame_VectorLoop);

}  // namespace

BENCHMARK_MAIN();
