// The skill action players of 300 roles, each running 3 lasting actions of 5 started events,
// stepped once a frame, against a plain loop over the same event times that does the same tests
// (time come, started) and calls the same no-op step; both on the same frames of one engine,
// in alternating batches. "ns_per_role_frame" is each form's time per role and frame, "ratio" the
// player's over the loop's and "allocs_per_frame" the player's heap allocations per frame (none
// are expected). Also: reading 5,000 rows of the skill action table by cell position against the
// generic reader of the same text.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/GenericConfig.h"
#include "engine/core/Engine.h"
#include "engine/core/Module.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "skills/SkillActionConfig.h"
#include "skills/SkillActionPlayer.h"
#include "skills/SkillsModule.h"

namespace {

constexpr int kRoles = 300, kActions = 3, kEvents = 5;

// A row of five blink events (no behaviour of their own) at a buff's timing, 0.1 s apart.
std::string Row(int id) {
  std::string row = std::to_string(id) + "\t1\t" + std::to_string(kEvents);
  for (int e = 0; e < kEvents; ++e) row += "\t8\t6\t\t" + std::to_string(e * 0.1) + "\tspeed\t\t30";
  return row;
}

// The same work written out: one started flag per event and its time, tested each frame.
struct PlainEvent {
  float time = 0;
  bool started = false;
  virtual ~PlainEvent() = default;
  virtual void Step() {}
};

void BM_PlayerUpdate(benchmark::State& state) {
  engine::RegisterModules({&SkillsModule()});
  engine::Engine engine;
  engine::Player player{engine};
  auto table = NewConfigInstance<SkillActionConfig>();
  table->LoadConfig("ID\tEndTime\tEventCount\r\n" + Row(1) + "\r\n");
  std::shared_ptr<SkillActionTab> row = table->GetTab(1);
  std::vector<std::unique_ptr<SkillActionPlayer>> players;
  for (int r = 0; r < kRoles; ++r) {
    players.push_back(std::make_unique<SkillActionPlayer>(nullptr));
    for (int a = 0; a < kActions; ++a) players.back()->PlayAction(row, SkillActionEventTime::BuffBegin, nullptr);
  }
  std::vector<std::unique_ptr<PlainEvent>> plain;
  std::vector<float> plainStart;
  for (int i = 0; i < kRoles * kActions; ++i) {
    plainStart.push_back(engine::Time::time());
    for (int e = 0; e < kEvents; ++e) {
      plain.push_back(std::make_unique<PlainEvent>());
      plain.back()->time = static_cast<float>(e) * 0.1f;
    }
  }
  for (int f = 0; f < 40; ++f) {  // every event started
    player.Step(1.0 / 30);
    for (auto& p : players) p->Update();
  }
  bench::Clock::duration playerTime{}, plainTime{};
  int64_t allocs = 0, frames = 0;
  const int batch = 20;
  for (auto _ : state) {
    const int64_t before = bench::AllocationCount();
    bench::TimeBatch(playerTime, batch, [&] {
      for (auto& p : players) p->Update();
      return players.size();
    });
    allocs += bench::AllocationCount() - before;
    bench::TimeBatch(plainTime, batch, [&] {
      const float now = engine::Time::time();
      for (std::size_t a = 0; a < plainStart.size(); ++a)
        for (std::size_t e = kEvents; e-- > 0;) {
          PlainEvent& ev = *plain[a * kEvents + e];
          if (!(now > plainStart[a] + ev.time - 0.01f)) continue;
          if (ev.started) ev.Step();
          else ev.started = true;
        }
      return plain.size();
    });
    frames += batch;
  }
  const double perRoleFrame = 1e9 / static_cast<double>(frames) / kRoles;
  state.counters["ns_per_role_frame"] = std::chrono::duration<double>(playerTime).count() * perRoleFrame;
  state.counters["plain_ns_per_role_frame"] = std::chrono::duration<double>(plainTime).count() * perRoleFrame;
  state.counters["ratio"] = bench::Ratio(playerTime, plainTime);
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_PlayerUpdate)->Unit(benchmark::kMillisecond);

// 5,000 rows of three events each, read by the table and by the generic reader.
void BM_ReadRows(benchmark::State& state) {
  std::string text = "ID\tEndTime\tEventCount\r\n";
  for (int id = 1; id <= 5000; ++id) {
    text += std::to_string(id) + "\t1.5\t3";
    text += "\t1\t2\tattack\t0\tloop|speed\t|\t|1.5";
    text += "\t3\t2\tsound/skill.wav\t0.1\trandom\t2/3\t";
    text += "\t6\t4\t\t0.2\t\t\t\r\n";
  }
  bench::Clock::duration tableTime{}, genericTime{};
  for (auto _ : state) {
    bench::TimeBatch(tableTime, 1, [&] {
      SkillActionConfig table;
      table.LoadConfig(text);
      return table.allTabs.size();
    });
    bench::TimeBatch(genericTime, 1, [&] {
      GenericConfig generic("SkillActionConfig");
      generic.LoadConfig(text);
      return generic.allTabs.size();
    });
  }
  state.counters["ratio"] = bench::Ratio(tableTime, genericTime);
}
BENCHMARK(BM_ReadRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
