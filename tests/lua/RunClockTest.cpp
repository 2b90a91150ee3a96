// The scripts' clocks and random numbers come from the engine: the run's wall clock and real
// time (virtual on a fixed clock) and the run's seed.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "lua/State.h"

namespace {

constexpr std::int64_t kStart = 1735689600000;  // 2025-01-01 00:00:00 UTC

struct ScriptRun {
  explicit ScriptRun(std::int32_t seed) : engine(Config(seed)), player(engine), state(lua::State::Create()) {}
  static engine::EngineConfig Config(std::int32_t seed) {
    engine::EngineConfig c;
    c.virtualClockStartMs = kStart;
    c.profile.randomSeed = seed;
    return c;
  }
  std::string Text(const std::string& expr) { return state->DoString("return " + expr)[0].ToString(); }
  double Number(const std::string& expr) { return state->DoString("return " + expr)[0].ToDouble(); }

  engine::Engine engine;
  engine::Player player;
  std::unique_ptr<lua::State> state;
};

TEST(RunClockTest, OsTimeDateAndClockFollowTheFixedClock) {
  ScriptRun run(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_DOUBLE_EQ(run.Number("os.time()"), kStart / 1000.0);
  EXPECT_EQ(run.Text("os.date('!%Y-%m-%d %H:%M:%S')"), "2025-01-01 00:00:00");
  EXPECT_DOUBLE_EQ(run.Number("os.clock()"), 0);
  run.player.RunFrames(300, 0.25);  // 75 s
  EXPECT_DOUBLE_EQ(run.Number("os.time()"), kStart / 1000.0 + 75);
  EXPECT_EQ(run.Text("os.date('!%H:%M:%S')"), "00:01:15");
  EXPECT_DOUBLE_EQ(run.Number("os.clock()"), 75);
  // An explicit time and a date table still convert as the library does.
  EXPECT_EQ(run.Text("os.date('!%Y', 0)"), "1970");
  EXPECT_DOUBLE_EQ(run.Number("os.time({year = 2025, month = 1, day = 2, hour = 12})"),
                   run.Number("os.time({year = 2025, month = 1, day = 1, hour = 12})") + 86400);
}

TEST(RunClockTest, MathRandomStartsFromTheRunsSeed) {
  auto draws = [](std::int32_t seed) {
    ScriptRun run(seed);
    return run.Text("tostring(math.random(1, 1000000)) .. ' ' .. tostring(math.random(1, 1000000))");
  };
  EXPECT_EQ(draws(5), draws(5));
  EXPECT_NE(draws(5), draws(6));
}

}  // namespace
