// The skill action players of 300 roles, each running 3 lasting actions of 5 started events,
// stepped once a frame, against a plain loop over the same event times that does the same tests
// (time come, started) and calls the same no-op step; both on the same frames of one engine,
// in alternating batches. "ns_per_role_frame" is each form's time per role and frame, "ratio" the
// player's over the loop's and "allocs_per_frame" the player's heap allocations per frame (none
// are expected). Also: reading 5,000 rows of the skill action table by cell position against the
// generic reader of the same text. Then the skill ranges' tracking pass over 500 shapes against the
// same squared-distance, angle and corner tests in a plain loop; the distance checker over 500
// players against a plain nearest search; the label countdown over 3 x 100 labels against a plain
// countdown loop; and the scripts' skill rows: `SkillConfig.GetTab` round trips per second through
// the sample's own "GetSkillTab" with 50 roles in the scene, against a Lua call of the same
// function that hands back a number.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchScriptSource.h"
#include "BenchSupport.h"
#include "core/CorePorts.h"
#include "core/LuaClient.h"
#include "core/LuaManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "lua/Function.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "skills/SkillConfig.h"
#include "skills/SkillDistanceCheckers.h"
#include "skills/SkillRangeManager.h"
#include "skills/UIDamageLabelMgr.h"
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

// ---- skill ranges, checkers, labels and rows ----

// The modules registered before the engine is made.
struct SkillsRegistered {
  SkillsRegistered() { engine::RegisterModules({&SkillsModule()}); }
};

// A scene manager with its main player at (1, 0, 1) and `players` other players around it.
struct RangeWorld : SkillsRegistered {
  explicit RangeWorld(int players = 0) {
    sm = engine::GameObject::Create("GameEnter")->AddComponent<SceneManager>();
    sm->MainPlayerUserId = 1;
    sm->LoadMainPlayer();
    sm->MainPlayer->transform()->set_position(engine::Vector3(1, 0, 1));
    for (int i = 0; i < players; ++i) {
      const float a = static_cast<float>(i) * 0.37f, r = 5 + static_cast<float>(i % 40);
      const engine::Vector3 at(r * std::cos(a), static_cast<float>(i % 3), r * std::sin(a));
      sm->OnAddPlayer(static_cast<uint32_t>(100 + i), static_cast<uint64_t>(1000 + i), "", 0, std::nullopt, 0, at.x,
                      at.z, at.y, 0, 5, 1, false);
      sm->GetRoleObject(static_cast<uint32_t>(100 + i))->transform()->set_position(at);
    }
  }
  engine::Engine engine;
  engine::Player player{engine};
  SceneManager* sm = nullptr;
};

// The plain forms of the three area tests over the same shapes.
struct PlainRing {
  engine::Vector3 pos;
  float r1, r2;
  bool in = false;
};
struct PlainSector {
  engine::Vector3 pos, forward;
  float r1, r2, angle;
  bool in = false;
};
struct PlainRect {
  engine::Vector3 c0, a, b;
  bool in = false;
};

void BM_RangePass(benchmark::State& state) {
  RangeWorld w;
  SkillRangeManager& ranges = *SkillRangeManager::GetInstance();
  std::vector<PlainRing> rings;
  std::vector<PlainSector> sectors;
  std::vector<PlainRect> rects;
  for (int i = 0; i < 500; ++i) {
    const engine::Vector3 at(static_cast<float>(i % 25) * 2, 0, static_cast<float>(i / 25) * 2);
    const engine::Vector3 forward(std::cos(static_cast<float>(i)), 0, std::sin(static_cast<float>(i)));
    switch (i % 3) {
      case 0:
        ranges.AddSkillRing(1, 4, i, at, 1e9f);
        rings.push_back({at, 1, 4});
        break;
      case 1:
        ranges.AddSkillSector(0, 6, 40, forward, i, at, 1e9f);
        sectors.push_back({at, forward, 0, 6, 40});
        break;
      default: {
        ranges.AddSkillRect(i, at, forward, 3, 5, 1e9f);
        const SkillRect& r = ranges.mRectDic.Find(i)->front();
        rects.push_back({r.mRectPos[0], r.mRectPos[1] - r.mRectPos[0], r.mRectPos[2] - r.mRectPos[0]});
      }
    }
  }
  const engine::Vector3 p = w.sm->MainPlayer->transform()->position();
  // Every shape tested once before timing, so the flags settle and no pass reports.
  ranges.UpdateSkillRang();
  bench::Clock::duration passTime{}, plainTime{};
  int64_t allocs = 0, passes = 0;
  const int batch = 20;
  for (auto _ : state) {
    const int64_t before = bench::AllocationCount();
    bench::TimeBatch(passTime, batch, [&] {
      ranges.mLastUpdateTime = -1;
      ranges.UpdateSkillRang();
      return ranges.mTimeRange.Count();
    });
    allocs += bench::AllocationCount() - before;
    bench::TimeBatch(plainTime, batch, [&] {
      int changes = 0;
      for (PlainRing& r : rings) {
        const float dx = p.x - r.pos.x, dz = p.z - r.pos.z, d2 = dx * dx + dz * dz;
        const bool in = r.r1 * r.r1 <= d2 && d2 <= r.r2 * r.r2;
        changes += in != r.in;
        r.in = in;
      }
      for (PlainSector& s : sectors) {
        const engine::Vector3 d(p.x - s.pos.x, 0, p.z - s.pos.z);
        const float d2 = d.sqrMagnitude();
        const bool in = s.r1 * s.r1 <= d2 && d2 <= s.r2 * s.r2 && engine::Vector3::Angle(s.forward, d) <= s.angle;
        changes += in != s.in;
        s.in = in;
      }
      for (PlainRect& r : rects) {
        const engine::Vector3 v = p - r.c0;
        const float va = engine::Vector3::Dot(v, r.a), vb = engine::Vector3::Dot(v, r.b);
        const bool in = 0 < va && va < engine::Vector3::Dot(r.a, r.a) && 0 < vb && vb < engine::Vector3::Dot(r.b, r.b);
        changes += in != r.in;
        r.in = in;
      }
      return changes;
    });
    passes += batch;
  }
  state.counters["us_per_pass"] = std::chrono::duration<double>(passTime).count() * 1e6 / static_cast<double>(passes);
  state.counters["ratio"] = bench::Ratio(passTime, plainTime);
  state.counters["allocs_per_pass"] = static_cast<double>(allocs) / static_cast<double>(passes);
}
BENCHMARK(BM_RangePass)->Unit(benchmark::kMillisecond);

void BM_DistanceChecker(benchmark::State& state) {
  RangeWorld w(500);
  engine::GameObject* safe = engine::GameObject::Create("safe");
  engine::GameObject* danger = engine::GameObject::Create("danger");
  auto* checker = engine::GameObject::Create("checker")->AddComponent<SkillDisChecker>();
  checker->Init(safe, danger, 1, 6);
  std::vector<std::pair<uint32_t, engine::Vector3>> players;
  for (const auto& [id, ref] : w.sm->allPlayers) players.emplace_back(id, ref->transform()->position());
  const engine::Vector3 from = w.sm->MainPlayer->transform()->position();
  const uint32_t mainId = w.sm->MainPlayerUserId;
  bench::Clock::duration checkerTime{}, plainTime{};
  const int batch = 20;
  for (auto _ : state) {
    bench::TimeBatch(checkerTime, batch, [&] {
      checker->Update();
      return danger->activeSelf();
    });
    bench::TimeBatch(plainTime, batch, [&] {
      float best = 3.4028235e38f;
      const engine::Vector3* nearest = nullptr;
      for (const auto& [id, at] : players) {
        if (id == mainId) continue;
        const float d2 = (at - from).sqrMagnitude();
        if (d2 < best) best = d2, nearest = &at;
      }
      return nearest;
    });
  }
  state.counters["ratio"] = bench::Ratio(checkerTime, plainTime);
}
BENCHMARK(BM_DistanceChecker)->Unit(benchmark::kMillisecond);

void BM_LabelCountdown(benchmark::State& state) {
  engine::RegisterModules({&SkillsModule()});
  engine::Engine engine;
  engine::Player player{engine};
  player.Step(1.0 / 30);
  UIDamageLabelMgr labels;
  std::vector<float> plainDelay, plainVisible;
  std::vector<engine::GameObject*> plainObjects;
  for (UIDamageLabelMgr::LabelList* list :
       {&labels.mSingleDamageLabelList, &labels.mDoubleDamageLabelList, &labels.mExpLabelList}) {
    list->emplace();
    for (int i = 0; i < 100; ++i) {
      engine::GameObject* go = engine::GameObject::Create("label");
      (*list)->push_back(UIDamageLabel{go, 0, 0});
      plainObjects.push_back(go);
      plainDelay.push_back(0);
      plainVisible.push_back(0);
    }
  }
  // Every label busy for far longer than the run, half of them still waiting.
  auto refill = [&] {
    int k = 0;
    for (UIDamageLabelMgr::LabelList* list :
         {&labels.mSingleDamageLabelList, &labels.mDoubleDamageLabelList, &labels.mExpLabelList})
      for (UIDamageLabel& l : **list) {
        l.delayShowTime = plainDelay[k] = (k % 2 && list != &labels.mExpLabelList) ? 1e9f : 0;
        l.visableTime = plainVisible[k] = 1e9f;
        ++k;
      }
  };
  refill();
  const float dt = engine::Time::deltaTime();
  bench::Clock::duration mgrTime{}, plainTime{};
  int64_t allocs = 0, frames = 0;
  const int batch = 50;
  for (auto _ : state) {
    const int64_t before = bench::AllocationCount();
    bench::TimeBatch(mgrTime, batch, [&] {
      labels.OnUpdate();
      return labels.mSingleDamageLabelList->front().visableTime;
    });
    allocs += bench::AllocationCount() - before;
    bench::TimeBatch(plainTime, batch, [&] {
      for (std::size_t k = 0; k < plainObjects.size(); ++k) {
        if (plainDelay[k] > 0) {
          plainDelay[k] -= dt;
          if (plainDelay[k] <= 0 && !plainObjects[k]->activeSelf()) plainObjects[k]->SetActive(true);
        } else if (plainVisible[k] > 0) {
          plainVisible[k] -= dt;
          if (plainVisible[k] <= 0) plainObjects[k]->SetActive(false);
        }
      }
      return plainVisible[0];
    });
    frames += batch;
  }
  state.counters["ratio"] = bench::Ratio(mgrTime, plainTime);
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_LabelCountdown)->Unit(benchmark::kMillisecond);

std::string SampleScript(const std::string& name) {
  std::ifstream in(std::string(MM_SOURCE_DIR) + "/sample/ulua/lua/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void BM_SkillRowRoundTrips(benchmark::State& state) {
  RangeWorld w(49);
  BenchResources res;
  // The sample's skill rows and its "GetSkillTab", without the rest of its combat script.
  std::string combat = SampleScript("SampleCombat.bytes");
  combat = combat.substr(0, combat.find("function OnBattleDamage"));
  res.texts["ulua/lua/Main.bytes"] = "SampleLog = {Say = function() end}\n" + combat +
                                     "\nfunction SkillNumber(id) return id end\nfunction Main() end";
  CorePorts::SetTextSource(&res);
  engine::GameObject::Create("GameStart")->AddComponent<LuaManager>();
  auto table = NewConfigInstance<SkillConfig>();
  std::shared_ptr<lua::Function> number = LuaClient::Instance.get()->GetFunction("SkillNumber");
  constexpr int kIds[] = {301, 302, 303, 304};
  bench::Clock::duration rowTime{}, callTime{};
  int64_t trips = 0;
  const int batch = 200;
  for (auto _ : state) {
    bench::TimeBatch(rowTime, batch, [&] {
      int found = 0;
      for (int id : kIds) found += table->GetTab(id) != nullptr;
      return found;
    });
    bench::TimeBatch(callTime, batch, [&] {
      int found = 0;
      for (int id : kIds) found += number->Call(id).size() > 0;
      return found;
    });
    trips += batch * static_cast<int64_t>(std::size(kIds));
  }
  state.counters["round_trips_per_s"] =
      static_cast<double>(trips) / std::chrono::duration<double>(rowTime).count();
  state.counters["ratio"] = bench::Ratio(rowTime, callTime);
  CorePorts::SetTextSource(nullptr);
}
BENCHMARK(BM_SkillRowRoundTrips)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
