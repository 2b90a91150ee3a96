// A movie of 1,000 timed commands in shuffled file order, due over 600 frames of 1/30 s, played
// by the movie player's frame step, against a baseline on the same data in the same run: the
// commands sorted by time once, walked by a cursor each frame and run through the same command
// runner; both read the same script lines. The commands do nothing ("addmonster"), so what is timed is the scheduling. The ratio
// movie / sorted walk is what counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "presentation/MovieClip.h"
#include "presentation/MovieScript.h"
#include "presentation/PresentationModule.h"

namespace {

constexpr int kCommands = 1000;
constexpr int kFrames = 600;
constexpr double kFrame = 1.0 / 30;

struct Script {
  std::vector<std::string> lines;  // "<time>:addmonster <i>", file order
};

Script MakeScript() {
  Script s;
  std::mt19937 rng(94);
  std::uniform_real_distribution<float> when(0, static_cast<float>(kFrames * kFrame));
  for (int i = 0; i < kCommands; ++i) {
    const float t = when(rng);
    s.lines.push_back(std::to_string(t) + ":addmonster " + std::to_string(i));
  }
  return s;
}

void MovieAgainstSortedWalk(benchmark::State& state) {
  engine::RegisterModules({&PresentationModule()});
  auto engine = std::make_unique<engine::Engine>();
  const Script script = MakeScript();
  engine::GameObject* holder = engine::GameObject::Create("movies");
  MovieClip* runner = holder->AddComponent<MovieClip>();  // runs the baseline's commands

  auto movie = [&] {
    engine->time.time = 0;
    MovieClip* clip = holder->AddComponent<MovieClip>();
    for (const std::string& line : script.lines) clip->AddCommand(line);
    clip->Play();
    for (int f = 0; f < kFrames; ++f) {
      engine->time.time += kFrame;
      clip->Update();
    }
    const bool left = !clip->PendingCommands().empty();
    engine::Object::DestroyImmediate(clip);
    return left;
  };
  auto sorted = [&] {
    std::vector<SCommand> commands;
    commands.reserve(script.lines.size());
    for (const std::string& line : script.lines)
      if (std::optional<MovieScript::Line> parsed = MovieScript::ParseLine(line)) commands.push_back(std::move(parsed->command));
    std::stable_sort(commands.begin(), commands.end(), [](const SCommand& a, const SCommand& b) { return a.fTime < b.fTime; });
    std::size_t next = 0;
    double now = 0;
    for (int f = 0; f < kFrames; ++f) {
      now += kFrame;
      while (next < commands.size() && commands[next].fTime <= now) runner->DoCommand(commands[next++].Cmd);
    }
    return next < commands.size();
  };

  bench::Clock::duration movieTime{}, sortedTime{};
  for (auto _ : state) {
    bench::TimeBatch(movieTime, 1, movie);
    bench::TimeBatch(sortedTime, 1, sorted);
  }
  state.counters["movie/sorted_walk"] = bench::Ratio(movieTime, sortedTime);
  state.counters["movie_us"] = std::chrono::duration<double, std::micro>(movieTime).count() / state.iterations();
  state.counters["sorted_us"] = std::chrono::duration<double, std::micro>(sortedTime).count() / state.iterations();
}

}  // namespace

BENCHMARK(MovieAgainstSortedWalk);
BENCHMARK_MAIN();
