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
// Then the ground warnings: building and draping a rectangle, a ring and a sector against the same
// ground queries alone, and 50 role rings over 300 frames of jumping roles against the same
// height checks and queries in a plain loop; 100 line effects redrawn each frame against writing
// the same points directly; 20 client area skills (with a fan of 30 bouncing bullets) for one
// frame against the same rectangle, circle and walk-map tests in a plain loop; and one flame-cone
// tick over 500 players against the same overlap and cone test, with the tick's allocations.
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
#include "core/ConstDefine.h"
#include "core/MyMath.h"
#include "engine/math/Vector2.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/text/NumberFormat.h"
#include "presentation/LineEffect.h"
#include "skills/ClientAoeSkillConfig.h"
#include "skills/ClientAoeSkillManager.h"
#include "skills/ClientAoeSkillShapes.h"
#include "skills/ClientSkillConfig.h"
#include "skills/ClientSkillKinds.h"
#include "skills/ClientSkillManager.h"
#include "skills/SkillWarningManager.h"
#include "tools/walkmap_gen/WalkMapWriter.h"
#include "walkmap/BattleMapSupport.h"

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

// ---- ground warnings and lines ----

using engine::Vector2;
using engine::Vector3;

// A terrain of 4-unit quads over [-64, 96] x [-64, 96], rolling up and down by up to 2.5, on the
// terrain layer: the ground the warnings drape over and the area skills stand on.
void RollingTerrain() {
  constexpr int kQuads = 40;
  constexpr float kSize = 4, kOrigin = -64;
  auto height = [](float x, float z) { return 2.5f * std::sin(x * 0.15f) * std::cos(z * 0.11f); };
  std::vector<Vector3> v;
  std::vector<int> t;
  for (int i = 0; i <= kQuads; ++i)
    for (int j = 0; j <= kQuads; ++j) {
      const float x = kOrigin + kSize * static_cast<float>(i), z = kOrigin + kSize * static_cast<float>(j);
      v.emplace_back(x, height(x, z), z);
    }
  for (int i = 0; i < kQuads; ++i)
    for (int j = 0; j < kQuads; ++j) {
      const int a = i * (kQuads + 1) + j, b = a + kQuads + 1;  // (x0, z0) and (x1, z0)
      t.insert(t.end(), {a, a + 1, b + 1, a, b + 1, b});
    }
  auto* mesh = engine::Object::New<engine::Mesh>("terrain");
  mesh->set_vertices(v);
  mesh->set_triangles(t);
  engine::GameObject* go = engine::GameObject::Create("terrain");
  go->set_layer(ConstDefine::Layer::Terrain);
  go->AddComponent<engine::MeshCollider>()->sharedMesh = mesh;
}

// The ground points under a warning's vertices, as its draping asks for them.
std::vector<Vector2> DrapePoints(const SkillWarningManager::MeshBase& w) {
  std::vector<Vector2> points;
  const engine::Transform* t = w.gameObject->transform();
  for (const Vector3& v : w.mesh->vertices()) {
    const Vector3 p = t->TransformPoint(v);
    points.emplace_back(p.x, p.z);
  }
  return points;
}

// A rectangle 40 x 40 (484 vertices), a ring of radius 30 (323) and a sector opening 60 degrees to
// each side with radius 30 (291), built and draped ten at a time, against the same ground queries
// alone: for each warning the ground under its point, the reference under its object and one query
// per vertex. The warnings are destroyed outside the timing. "casts_per_build" counts the physics
// casts of one build of the three, "plain_casts_per_build" the baseline's (the two agree).
void BM_WarningBuildAndDrape(benchmark::State& state) {
  RangeWorld w;
  RollingTerrain();
  SkillWarningManager* warnings = SkillWarningManager::Instance.get();
  BattleMapSupport& map = *BattleMapSupport::Instance();
  if (!warnings) return state.SkipWithError("the scene manager added no warning manager");
  const Vector2 pos(3, -2), forward(0.6f, 0.8f);
  auto build = [&] {
    warnings->ShowRect(pos, forward, 40, 40, "Materials/warning.mat", 10);
    warnings->ShowRing(pos, 30, 0, "Materials/warning.mat", 10);
    warnings->ShowSector(pos, forward, 30, 0, 60, "Materials/warning.mat", 10);
  };
  build();
  std::vector<std::vector<Vector2>> points;
  for (const auto& m : warnings->meshList) points.push_back(DrapePoints(*m));
  const Vector3 centre = warnings->meshList.front()->gameObject->transform()->position();
  state.counters["vertices"] = static_cast<double>(points[0].size() + points[1].size() + points[2].size());
  warnings->meshList.clear();
  auto queries = [&] {
    float sum = 0;
    for (const std::vector<Vector2>& shape : points) {
      sum += map.GetHeight(Vector3(pos.x, 0, pos.y)).y;
      sum += map.GetHeight(Vector2(centre.x, centre.z)).y;
      for (const Vector2& p : shape) sum += map.GetHeight(p).y;
    }
    return sum;
  };
  constexpr int kPerBatch = 10;
  bench::Clock::duration buildTime{}, queryTime{};
  uint64_t casts = 0, plainCasts = 0;
  int64_t allocs = 0, builds = 0;
  for (auto _ : state) {
    uint64_t before = map.CastCount();
    const int64_t allocsBefore = bench::AllocationCount();
    bench::TimeBatch(buildTime, kPerBatch, [&] {
      build();
      return warnings->meshList.size();
    });
    allocs += bench::AllocationCount() - allocsBefore;
    casts += map.CastCount() - before;
    state.PauseTiming();
    warnings->meshList.clear();
    w.player.Step(1.0 / 30);  // the destroyed objects go
    state.ResumeTiming();
    before = map.CastCount();
    bench::TimeBatch(queryTime, kPerBatch, queries);
    plainCasts += map.CastCount() - before;
    builds += kPerBatch;
  }
  const double perBuild = 1.0 / static_cast<double>(builds);
  state.counters["us_per_build"] = std::chrono::duration<double>(buildTime).count() * 1e6 * perBuild;
  state.counters["ratio"] = bench::Ratio(buildTime, queryTime);
  state.counters["casts_per_build"] = static_cast<double>(casts) * perBuild;
  state.counters["plain_casts_per_build"] = static_cast<double>(plainCasts) * perBuild;
  state.counters["allocs_per_build"] = static_cast<double>(allocs) * perBuild;
}
BENCHMARK(BM_WarningBuildAndDrape)->Unit(benchmark::kMillisecond);

// 50 roles, each with a ring of radius 5 (76 vertices), over 300 frames in which each role jumps
// 3 high for 24 frames of every 60 (phases spread), against a plain loop that checks the same
// heights every third frame with the same phases and makes the same ground queries for each
// re-drape. Both forms move the roles the same way. "queries_per_frame" counts the plain form's
// ground queries, "casts_per_frame" the manager's physics casts.
void BM_RoleRings(benchmark::State& state) {
  constexpr int kRings = 50, kFrames = 300;
  RangeWorld w(kRings);
  RollingTerrain();
  SkillWarningManager* warnings = SkillWarningManager::Instance.get();
  BattleMapSupport& map = *BattleMapSupport::Instance();
  if (!warnings) return state.SkipWithError("the scene manager added no warning manager");
  struct PlainRing {
    engine::Transform* role;
    Vector3 ground;  // where the role stands between jumps
    int frameCount;
    float lastPosY = 0;
    std::vector<Vector2> points;
  };
  std::vector<PlainRing> plain;
  for (const auto& [id, ref] : w.sm->allPlayers) {
    if (id == w.sm->MainPlayerUserId) continue;
    RoleObject* role = ref.get();
    const Vector3 at = role->transform()->position();
    const Vector3 ground = map.GetHeight(Vector2(at.x, at.z));
    role->transform()->set_position(ground);
    warnings->ShowRoleRing(role, 5, 0, "Materials/warning.mat", 1e9f);
    const SkillWarningManager::MeshBase& ring = *warnings->meshList.back();
    plain.push_back({role->transform(), ground, ring.UpdateFrameCount, 0, DrapePoints(ring)});
  }
  auto place = [&](int frame) {
    for (std::size_t k = 0; k < plain.size(); ++k) {
      const int phase = (frame + 7 * static_cast<int>(k)) % 60;
      const float jump = phase < 24 ? 3 * std::sin(3.14159265f * static_cast<float>(phase) / 24) : 0;
      plain[k].role->set_position(plain[k].ground + Vector3(0, jump, 0));
    }
  };
  int64_t plainQueries = 0;
  auto plainFrame = [&] {
    for (PlainRing& r : plain) {
      if (++r.frameCount < 3) continue;
      r.frameCount = 0;
      const Vector3 at = r.role->position();
      if (std::fabs(at.y - r.lastPosY) <= 1e-4f) continue;
      r.lastPosY = at.y;
      const Vector3 under = map.GetHeight(at);
      float sum = map.GetHeight(Vector2(under.x, under.z)).y;
      for (const Vector2& p : r.points) sum += map.GetHeight(p).y;
      plainQueries += 2 + static_cast<int64_t>(r.points.size());
      benchmark::DoNotOptimize(sum);
    }
  };
  // One untimed run of each: every ring has draped once and the two forms stand alike.
  for (int f = 0; f < kFrames; ++f) place(f), warnings->Update();
  for (int f = 0; f < kFrames; ++f) place(f), plainFrame();
  plainQueries = 0;
  bench::Clock::duration ringTime{}, plainTime{};
  uint64_t casts = 0;
  int64_t allocs = 0, frames = 0;
  for (auto _ : state) {
    const uint64_t before = map.CastCount();
    const int64_t allocsBefore = bench::AllocationCount();
    bench::TimeBatch(ringTime, 1, [&] {
      for (int f = 0; f < kFrames; ++f) place(f), warnings->Update();
      return warnings->meshList.size();
    });
    allocs += bench::AllocationCount() - allocsBefore;
    casts += map.CastCount() - before;
    bench::TimeBatch(plainTime, 1, [&] {
      for (int f = 0; f < kFrames; ++f) place(f), plainFrame();
      return plainQueries;
    });
    frames += kFrames;
  }
  const double perFrame = 1.0 / static_cast<double>(frames);
  state.counters["us_per_frame"] = std::chrono::duration<double>(ringTime).count() * 1e6 * perFrame;
  state.counters["ratio"] = bench::Ratio(ringTime, plainTime);
  state.counters["queries_per_frame"] = static_cast<double>(plainQueries) * perFrame;
  state.counters["casts_per_frame"] = static_cast<double>(casts) * perFrame;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) * perFrame;
}
BENCHMARK(BM_RoleRings)->Unit(benchmark::kMillisecond);

// 100 lines from a bone of one role to a bone of another 100 units away, redrawn by their
// `LineEffect` once a frame, against writing the same points (10 apart, the last at the end bone)
// into line renderers of the same length directly. "allocs_per_frame" is the effects' heap
// allocations per frame.
void BM_LineEffects(benchmark::State& state) {
  constexpr int kLines = 100;
  RangeWorld w(2 * kLines);
  struct PlainLine {
    engine::Transform* from;
    engine::Transform* to;
    engine::LineRenderer* line;
  };
  std::vector<LineEffect*> effects;
  std::vector<PlainLine> plain;
  auto bone = [](RoleObject& role, const char* name) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->SetParent(role.transform(), false);
    go->transform()->set_localPosition(Vector3(0, 1.5f, 0));
    role.SaveBoneDic();
    return go->transform();
  };
  for (int k = 0; k < kLines; ++k) {
    RoleObject* attacker = w.sm->GetRoleObject(static_cast<uint32_t>(100 + 2 * k));
    RoleObject* target = w.sm->GetRoleObject(static_cast<uint32_t>(101 + 2 * k));
    attacker->transform()->set_position(Vector3(2.0f * static_cast<float>(k), 0, 0));
    target->transform()->set_position(Vector3(2.0f * static_cast<float>(k), 0, 100));
    engine::Transform* hand = bone(*attacker, "hand");
    engine::Transform* chest = bone(*target, "chest");
    if (attacker->FindBone("hand") != hand || target->FindBone("chest") != chest)
      return state.SkipWithError("the roles did not keep their bones");
    engine::GameObject* go = engine::GameObject::Create("line");
    engine::LineRenderer* line = go->AddComponent<engine::LineRenderer>();
    LineEffect* effect = go->AddComponent<LineEffect>();
    effect->InitTranform(line, "hand", Vector3::zero(), "chest", Vector3::zero(), 10, attacker, target);
    effects.push_back(effect);
    engine::LineRenderer* plainLine = engine::GameObject::Create("plain")->AddComponent<engine::LineRenderer>();
    plain.push_back({hand, chest, plainLine});
  }
  auto plainFrame = [&] {
    constexpr float kLength = 10;
    for (const PlainLine& l : plain) {
      const Vector3 start = l.from->position(), end = l.to->position();
      const Vector3 d = end - start;
      const float distance = d.magnitude();
      const Vector3 dir = d / distance;
      const int count = static_cast<int>(distance / kLength) + 2;
      if (l.line->positionCount() != count) l.line->set_positionCount(count);
      for (int i = 0; i + 1 < count; ++i) l.line->SetPosition(i, start + dir * (static_cast<float>(i) * kLength));
      l.line->SetPosition(count - 1, end);
    }
    return plain.front().line->positionCount();
  };
  plainFrame();
  state.counters["points_per_line"] = static_cast<double>(effects.front()->m_Line->positionCount());
  bench::Clock::duration effectTime{}, plainTime{};
  int64_t allocs = 0, frames = 0;
  const int batch = 20;
  for (auto _ : state) {
    const int64_t before = bench::AllocationCount();
    bench::TimeBatch(effectTime, batch, [&] {
      for (LineEffect* e : effects) e->Update();
      return effects.front()->m_Line->positionCount();
    });
    allocs += bench::AllocationCount() - before;
    bench::TimeBatch(plainTime, batch, plainFrame);
    frames += batch;
  }
  state.counters["us_per_frame"] =
      std::chrono::duration<double>(effectTime).count() * 1e6 / static_cast<double>(frames);
  state.counters["ratio"] = bench::Ratio(effectTime, plainTime);
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_LineEffects)->Unit(benchmark::kMillisecond);

// ---- client area skills and weapon skills ----

constexpr const char* kAoeHeader =
    "ID\tskill_type\thit_skill\teffect_path\tpre_time\ttime\tdamage_time\targu1\targu2\targu3\targu4\tcount\tspeed\r\n";

// One row without an effect: pre_time, time, damage_time, argu1 to argu4, count, speed.
std::string AoeRow(int id, int type, std::vector<float> cols) {
  std::string line = std::to_string(id) + "\t" + std::to_string(type) + "\t" + std::to_string(500 + id) + "\t";
  for (float c : cols) line += "\t" + engine::FormatGeneral(c);
  return line + "\r\n";
}

// An 80 x 80 walk map with a walled field of [10, 70] x [10, 70] in it (walls on the walk map's
// own edge let a grazing bullet through) and one more wall across x = 40 from z = 20 to 60.
std::vector<uint8_t> WalledField() {
  walkgen::WalkMapWriter w(80, 80);
  w.AddRect(0, 0, 80, 80);
  w.LinkNeighbours();
  w.FillCells();
  w.AddLine(Vector2(10, 10), Vector2(70, 10));
  w.AddLine(Vector2(70, 10), Vector2(70, 70));
  w.AddLine(Vector2(70, 70), Vector2(10, 70));
  w.AddLine(Vector2(10, 70), Vector2(10, 10));
  w.AddLine(Vector2(40, 20), Vector2(40, 60));
  return w.Bytes();
}

// The plain forms of the four shapes run, on the same rows and starts.
struct PlainBlades {
  Vector2 start;
  Vector3 dir;
  float startTime, lastDamage;
};
struct PlainWall {
  Vector2 start, dir, right;
  float startTime, lastDamage;
};
struct PlainRingWave {
  Vector2 start;
  float high, startTime, lastDamage;
};
struct PlainFan {
  std::vector<Vector2> pos, dir;
  std::vector<bool> active;
  std::vector<float> lastDamage;
};

// 20 running area skills, one frame each: 7 rotating four-blade rectangles, 6 moving walls of 10
// cells with a gap of 2, 6 growing rings and one fan of 30 bouncing bullets in a walled field,
// tested against a main player standing near the blades; against a plain loop making the same
// rectangle, circle and `MoveNormal` tests (and the same ground query for a hit's height check)
// on copies of the same starts. The game clock moves 1/30 s a frame for both. No effect loads.
void BM_AreaSkillFrame(benchmark::State& state) {
  RangeWorld w;
  RollingTerrain();
  BattleMapSupport& map = *BattleMapSupport::Instance();
  if (!map.CurSceneData->LoadData(WalledField())) return state.SkipWithError("the walk map did not load");
  ClientAoeSkillManager* manager = ClientAoeSkillManager::Instance.get();
  if (!manager) return state.SkipWithError("the scene manager added no area-skill manager");
  // pre_time, time, damage_time, argu1 .. argu4, count, speed
  NewConfigInstance<ClientAoeSkillConfig>()->LoadConfig(
      std::string(kAoeHeader) + AoeRow(1, 1, {0, 1e6f, 0.5f, 8, 1.5f, 1, 0, 4, 90}) +
      AoeRow(8, 8, {0, 1e6f, 0.5f, 2, 1, 2, 1, 10, 3}) + AoeRow(9, 9, {0, 1e6f, 0.5f, 2, 3, 0, 0, 0, 4}) +
      AoeRow(6, 6, {0, 1e6f, 0.5f, 120, 0.5f, 1, 0, 30, 10}));
  const ClientAoeSkillTab& blades = *ClientAoeSkillConfig::Instance.value()->GetTab(1);
  const ClientAoeSkillTab& wall = *ClientAoeSkillConfig::Instance.value()->GetTab(8);
  const ClientAoeSkillTab& ring = *ClientAoeSkillConfig::Instance.value()->GetTab(9);
  const ClientAoeSkillTab& fan = *ClientAoeSkillConfig::Instance.value()->GetTab(6);
  RoleObject* main = w.sm->MainPlayer.get();
  main->transform()->set_position(map.GetHeight(Vector2(22, 30)));
  double& clock = w.engine.time.time;
  w.player.Step(1.0 / 30);  // a frame time for the bullets' steps
  const float dt = engine::Time::deltaTime();
  const double t0 = clock;
  std::vector<PlainBlades> plainBlades;
  std::vector<PlainWall> plainWalls;
  std::vector<PlainRingWave> plainRings;
  PlainFan plainFan;
  uint32_t uid = 1;
  const float now0 = engine::Time::time();
  for (int i = 0; i < 7; ++i) {
    const Vector2 at(16 + 8.0f * static_cast<float>(i), 24), to = at + Vector2(0, 10);
    manager->AddSkill(uid++, 1, 20, now0, 0, at, to, 0, 0, 0);
    plainBlades.push_back({at, Vector3(0, 0, 1), now0, now0 - blades.DamageTime});
  }
  for (int i = 0; i < 6; ++i) {
    const Vector2 at(20 + 7.0f * static_cast<float>(i), 14), to = at + Vector2(0.3f, 10);
    manager->AddSkill(uid++, 8, 20, now0, 1234, at, to, 0, 0, 0);
    const Vector2 dir = (to - at).normalized();
    plainWalls.push_back({at, dir, MyMath::Right(dir).normalized(), now0, now0 - wall.DamageTime});
  }
  for (int i = 0; i < 6; ++i) {
    const Vector2 at(18 + 9.0f * static_cast<float>(i), 50);
    manager->AddSkill(uid++, 9, 20, now0, 0, at, at, 0, 0, 0);
    plainRings.push_back({at, map.GetHeightLowest(at).y, now0, now0 - ring.DamageTime});
  }
  manager->AddSkill(uid, 6, 20, now0, 0, Vector2(30, 40), Vector2(50, 40), 0, 0, 0);
  const auto* barrage =
      dynamic_cast<const ClientAoeSkillManager::ClientAoeSkillBulletBarrage*>(manager->EffectDic.Find(uid)->get());
  plainFan = {barrage->EffectPos, barrage->EffectDir, barrage->EffectActive, barrage->LastDamageTimeList};

  int64_t plainHits = 0;
  auto plainFrame = [&](float now) {
    const Vector3 at = main->transform()->position();
    const Vector2 p(at.x, at.z);
    auto heightValid = [&](const ClientAoeSkillTab& tab) { return std::fabs(at.y - map.GetHeight(at).y) <= tab.Argu3; };
    for (PlainBlades& b : plainBlades) {
      if (!(blades.DamageTime < now - b.lastDamage)) continue;
      const float a = (now - b.startTime) * blades.Speed * 0.017453292f;
      const Vector2 v = Vector2(b.dir.x * std::cos(a) + b.dir.z * std::sin(a), b.dir.z * std::cos(a) - b.dir.x * std::sin(a))
                            .normalized();
      for (int32_t i = 0; i < blades.Count; ++i) {
        const Vector2 d = MyMath::Rotation(v, static_cast<float>(i) * (360.0f / static_cast<float>(blades.Count)));
        if (MyMath::IsPointIntersectRect(p, b.start + d * (blades.Argu1 * 0.5f), d, blades.Argu1, blades.Argu2) &&
            heightValid(blades)) {
          b.lastDamage = now, ++plainHits;
          break;
        }
      }
    }
    for (PlainWall& wl : plainWalls) {
      if (!(wall.DamageTime < now - wl.lastDamage)) continue;
      const Vector2 c = wl.start + wl.dir * ((now - wl.startTime) * wall.Speed);
      const float width = wall.Argu1 * static_cast<float>(wall.Count);
      if (!MyMath::IsPointIntersectRect(p, c, wl.dir, wall.Argu2, width)) continue;
      const Vector2 g = c - wl.right * (width * 0.5f) + wl.right * (wall.Argu1 * wall.Argu3 * 0.5f);
      if (!MyMath::IsPointIntersectRect(p, g, wl.dir, wall.Argu2, wall.Argu1 * wall.Argu3))
        wl.lastDamage = now, ++plainHits;
    }
    for (PlainRingWave& r : plainRings) {
      if (!(ring.DamageTime < now - r.lastDamage)) continue;
      const float t = now - r.startTime, h = main->BodyHeight();
      const float outer = std::max(0.0f, t * ring.Speed), inner = std::max(0.0f, t * ring.Speed - ring.Argu1);
      if (MyMath::IsPointIntersectRound(p, r.start, outer) && !MyMath::IsPointIntersectRound(p, r.start, inner) &&
          std::fabs((at.y + h * 0.5f) - (r.high + ring.Argu2 * 0.5f)) < (h + ring.Argu2) * 0.5f)
        r.lastDamage = now, ++plainHits;
    }
    const float step = dt * fan.Speed;
    for (std::size_t i = 0; i < plainFan.pos.size(); ++i) {
      if (!plainFan.active[i]) continue;
      const Vector2 end = plainFan.pos[i] + plainFan.dir[i] * step;
      Vector2 contact, normal;
      if (!map.MoveNormal(plainFan.pos[i], end, fan.Argu2, contact, normal)) {
        plainFan.pos[i] = end;
      } else {
        plainFan.pos[i] = contact;
        plainFan.dir[i] = (plainFan.dir[i] + normal * (2 * Vector2::Dot(normal, plainFan.dir[i] * -1.0f))).normalized();
      }
    }
    for (std::size_t i = 0; i < plainFan.pos.size(); ++i) {
      if (!(now > plainFan.lastDamage[i]) || !plainFan.active[i]) continue;
      if (!MyMath::IsPointIntersectRound(p, plainFan.pos[i], fan.Argu2)) continue;
      plainFan.lastDamage[i] = now + fan.DamageTime, ++plainHits;
    }
    return plainHits;
  };

  bench::Clock::duration skillTime{}, plainTime{};
  int64_t allocs = 0, frames = 0, skillFrame = 0, plainFrameCount = 0;
  // One untimed frame of each: the shapes that ask for their effect in their first frame have asked.
  clock = t0 + 1.0 / 30;
  manager->Update();
  plainFrame(static_cast<float>(clock));
  skillFrame = plainFrameCount = 1;
  const int64_t hitsBefore = ClientAoeSkillManager::Record.value().hits;
  plainHits = 0;
  const int batch = 30;
  for (auto _ : state) {
    const int64_t before = bench::AllocationCount();
    bench::TimeBatch(skillTime, batch, [&] {
      clock = t0 + static_cast<double>(++skillFrame) / 30;
      manager->Update();
      return manager->EffectDic.Count();
    });
    allocs += bench::AllocationCount() - before;
    bench::TimeBatch(plainTime, batch, [&] {
      const double t = t0 + static_cast<double>(++plainFrameCount) / 30;
      return plainFrame(static_cast<float>(t));
    });
    frames += batch;
  }
  clock = t0 + static_cast<double>(skillFrame) / 30;
  state.counters["us_per_frame"] = std::chrono::duration<double>(skillTime).count() * 1e6 / static_cast<double>(frames);
  state.counters["ratio"] = bench::Ratio(skillTime, plainTime);
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  state.counters["hits"] = static_cast<double>(ClientAoeSkillManager::Record.value().hits - hitsBefore);
  state.counters["plain_hits"] = static_cast<double>(plainHits);
  int inField = 0;
  for (const Vector2& b : barrage->EffectPos) inField += b.x > 10 && b.x < 70 && b.y > 10 && b.y < 70;
  state.counters["bullets_in_field"] = inField;
}
BENCHMARK(BM_AreaSkillFrame)->Unit(benchmark::kMillisecond);

// One tick of a flame cone (range 60, cone 90 degrees) at the main player over 500 players with
// click boxes, against the same sphere overlap into a buffer made once, the role of each collider
// and the same cone test in a plain loop. "bytes_per_tick" and "allocs_per_tick" are the tick's
// heap allocations (none: its collider buffer is kept).
void BM_FireTick(benchmark::State& state) {
  constexpr int kRoles = 500;
  RangeWorld w(kRoles);
  for (const auto& [id, ref] : w.sm->allPlayers) {
    RoleObject* role = ref.get();
    if (id == w.sm->MainPlayerUserId) continue;
    if (!role->BoxCollider) role->CreateBoxCollider();
    role->BoxCollider->set_enabled(true);
  }
  NewConfigInstance<ClientSkillConfig>()->LoadConfig(
      "ID\tskill_type\tis_bus_skill\thit_skill\taction\tanim_time\trange\targu1\targu2\targu3\tbus_fire_bone\ttarget_"
      "type\r\n2\t2\t1\t602\t0\t0\t60\t90\t1000000\t0\tgun\t0\r\n");
  ClientSkillManager::ClientSkillFire fire(ClientSkillConfig::Instance.value()->GetTab(2));
  engine::Transform* muzzle = fire.fireBone.get();
  if (!muzzle) return state.SkipWithError("no muzzle");
  const int64_t hitsBefore = ClientSkillManager::Record.value().hits;
  fire.Tick();  // the buffer grows to the registry once
  const int64_t hitsPerTick = ClientSkillManager::Record.value().hits - hitsBefore;
  const int mask = ConstDefine::LayerMask::Player | ConstDefine::LayerMask::Monster;
  std::vector<engine::Collider*> buffer(w.sm->allRole.Count());
  auto plainTick = [&] {
    const Vector3 at = muzzle->position(), forward = muzzle->forward();
    const float cone = std::cos(90 * 0.017453292f * 0.5f);
    const int n = engine::Physics::OverlapSphereNonAlloc(at, 60, buffer, mask);
    int hits = 0;
    for (int i = 0; i < n; ++i) {
      engine::Transform* parent = buffer[static_cast<std::size_t>(i)]->transform()->parent();
      RoleObject* role = parent ? parent->gameObject()->GetComponent<RoleObject>() : nullptr;
      if (!role || role->IsMainPlayer) continue;
      hits += Vector3::Dot((role->transform()->position() - at).normalized(), forward) > cone;
    }
    return hits;
  };
  bench::Clock::duration tickTime{}, plainTime{};
  int64_t allocs = 0, bytes = 0, ticks = 0;
  const int batch = 20;
  for (auto _ : state) {
    const int64_t before = bench::AllocationCount(), bytesBefore = bench::AllocatedBytes();
    bench::TimeBatch(tickTime, batch, [&] {
      fire.Tick();
      return fire.lastTime;
    });
    allocs += bench::AllocationCount() - before;
    bytes += bench::AllocatedBytes() - bytesBefore;
    bench::TimeBatch(plainTime, batch, plainTick);
    ticks += batch;
  }
  state.counters["us_per_tick"] = std::chrono::duration<double>(tickTime).count() * 1e6 / static_cast<double>(ticks);
  state.counters["ratio"] = bench::Ratio(tickTime, plainTime);
  state.counters["hits_per_tick"] = static_cast<double>(hitsPerTick);
  state.counters["plain_hits_per_tick"] = static_cast<double>(plainTick());
  state.counters["allocs_per_tick"] = static_cast<double>(allocs) / static_cast<double>(ticks);
  state.counters["bytes_per_tick"] = static_cast<double>(bytes) / static_cast<double>(ticks);
}
BENCHMARK(BM_FireTick)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
