// The voice SDK's notifications reach the main thread through polling objects that poll it once
// per frame. One frame of an otherwise empty engine: with the voice manager initialised (its one
// polling object, its level-tracking timer due every frame), against the same frame with the
// fake SDK's Poll() called directly, and with five polling objects, as many as repeated
// initialisations used to leave behind.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/sdk/VoiceSdk.h"
#include "platform/MurMexManager.h"
#include "platform/PlatformModule.h"
#include "platform/UserConfig.h"

namespace {

constexpr double kFrame = 1.0 / 30;

engine::EngineConfig Config() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "mm_bench_voice";
  engine::EngineConfig cfg;
  cfg.profile.persistentDataPath = dir.string();
  cfg.profile.temporaryCachePath = (dir / "cache").string();
  return cfg;
}

// The SDK initialised for a user, as the manager leaves it.
void InitSdk() {
  UserConfig::SetSettings(VoiceSettings{"4000000001", 4000000001u, "benchKey12345678"});
  engine::voice::VoiceEngine& sdk = engine::voice::VoiceSdk::Get();
  sdk.Init("4000000001", "r1");
  sdk.StartTimer(MurMexManager::s_TIMERID_TRACKLEVEL, MurMexManager::kTrackLevelPeriod, [] {});
}

void BM_VoicePolling_Manager(benchmark::State& state) {
  engine::RegisterModules({&PlatformModule()});
  engine::Engine engine(Config());
  engine::Player player(engine);
  UserConfig::SetSettings(VoiceSettings{"4000000001", 4000000001u, "benchKey12345678"});
  auto* m = engine::GameObject::Create("GameEnter")->AddComponent<MurMexManager>();
  m->InitMurMex("r1");
  if (!m->bInitEngine || m->pollingObjects() != 1) state.SkipWithError("setup");
  for (auto _ : state) player.Step(kFrame);
}
BENCHMARK(BM_VoicePolling_Manager);

void BM_VoicePolling_DirectPoll(benchmark::State& state) {
  engine::Engine engine(Config());
  engine::Player player(engine);
  InitSdk();
  engine::voice::VoiceEngine& sdk = engine::voice::VoiceSdk::Get();
  for (auto _ : state) {
    player.Step(kFrame);
    benchmark::DoNotOptimize(sdk.Poll());
  }
}
BENCHMARK(BM_VoicePolling_DirectPoll);

void BM_VoicePolling_FivePollingObjects(benchmark::State& state) {
  engine::Engine engine(Config());
  engine::Player player(engine);
  InitSdk();
  for (int i = 0; i < 5; ++i) engine::voice::VoiceSdk::CreatePollingObject();
  for (auto _ : state) player.Step(kFrame);
}
BENCHMARK(BM_VoicePolling_FivePollingObjects);

}  // namespace

BENCHMARK_MAIN();
