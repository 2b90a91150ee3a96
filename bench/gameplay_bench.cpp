// The gameplay's hot paths against plain forms of the same work on the same data, in the same
// run, forms alternating in batches (the ratio is what counts):
// - a quest pass over 1,000 circles and 1,000 rectangles on the current map, the main player
//   standing inside some of them (steady state: no flag changes), against the same circle and
//   rectangle tests with the same flag logic in a plain loop over two vectors of structs;
// - GetPosFishing over a 512 x 512 cell map at 4,096 points against a std::vector<bool> of the
//   same cells;
// - LoadData of a 512 x 16,384-word map (32 MiB) against copying the same words into a vector.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "core/MyMath.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "engine/core/Transform.h"
#include "gameplay/FishingData.h"
#include "gameplay/GameplayModule.h"
#include "gameplay/TaskAreaManager.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Sixteen calls make one timed batch. With 1,000 areas of each shape over 100 tasks, a task owns
// ten circles and ten rectangles.
constexpr int kAreas = 1000, kTasks = 100, kBatch = 16, kMap = 1001;

// Builds every area twice from the same numbers, once in the manager and once in the plain
// vectors, so that both forms of the pass test equal data. The index i serves as the condition and
// i % kTasks as the task: area 250 is condition 250 of task 50.
struct QuestWorld {
  QuestWorld(const QuestWorld&) = delete;
  QuestWorld& operator=(const QuestWorld&) = delete;
  QuestWorld() {
    engine::RegisterModules({&GameplayModule()});
    engine = std::make_unique<engine::Engine>();
    sm = engine::GameObject::Create("GameEnter")->AddComponent<SceneManager>();
    sm->MapId = kMap;
    sm->MainPlayerUserId = 1;
    sm->LoadMainPlayer();
    sm->MainPlayer->transform()->set_position(Vector3(100, 0, 100));
    // The seed is fixed so that repeated runs of one build time the same layout.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(0, 200), size(1, 8);
    for (int i = 0; i < kAreas; ++i) {
      const int32_t task = i % kTasks;
      const Vector3 c(at(random), 0, at(random));
      const float r = size(random);
      areas.AddCircleTaskArea(r, kMap, c, task, i);
      circles.push_back({r, c, kMap, task, i, false});
      // The two points hold ground x in x and ground z in y, so the plain loop tests the player's
      // (x, z) against (a.x, a.y).
      const Vector3 a(at(random), at(random), 0), b(a.x + size(random) * 3, a.y + size(random), 0);
      const float w = size(random);
      areas.AddRectTaskArea(a, b, w, kMap, task, i);
      rects.push_back({w, a, b, kMap, task, i, false});
    }
  }
  // Declared before `areas`, so it is destroyed after it, but it is filled in the constructor
  // body, when `areas` already exists.
  std::unique_ptr<engine::Engine> engine;
  SceneManager* sm = nullptr;
  TaskAreaManager areas;

  struct Circle {
    float radius;
    Vector3 pos;
    int32_t map, task, condition;
    bool inside;
  };
  struct Rect {
    float width;
    Vector3 a, b;
    int32_t map, task, condition;
    bool inside;
  };
  std::vector<Circle> circles;
  std::vector<Rect> rects;
};

void BM_QuestPass(benchmark::State& state) {
  QuestWorld w;
  int changes = 0;
  auto ours = [&] {
    w.areas.mLastUpdateTime = -1e9f;  // every call is a pass
    w.areas.UpdateTaskArea();
    return w.areas.mLastUpdateTime;
  };
  auto plain = [&] {
    const Vector3 p = w.sm->MainPlayer->RootTransform->position();
    const int32_t map = w.sm->MapId;
    for (auto& c : w.circles) {
      if (c.map != map) continue;
      const float dx = p.x - c.pos.x, dz = p.z - c.pos.z;
      // Comparing squares saves a root, and the edge counts as inside: at radius 5 an offset of
      // (3, 4) gives 25 <= 25.
      const bool in = dx * dx + dz * dz <= c.radius * c.radius;
      // The flag and the count change only when the answer flips. The player stands still, so
      // flips happen in the first pass and not afterwards.
      if (in != c.inside) c.inside = in, ++changes;
    }
    for (auto& r : w.rects) {
      if (r.map != map) continue;
      const bool in = MyMath::IsPointIntersectRect(Vector2(p.x, p.z), Vector2(r.a.x, r.a.y), Vector2(r.b.x, r.b.y), r.width);
      if (in != r.inside) r.inside = in, ++changes;
    }
    return changes;
  };
  // The first passes raise the flags of the areas around (100, 100). They run outside the timers,
  // which leaves the timed loop in its steady state.
  for (int i = 0; i < kBatch; ++i) ours(), plain();
  bench::Clock::duration oursTime{}, plainTime{};
  int64_t allocs = 0;
  for (auto _ : state) {
    // The count is read around the manager's batch alone, so the plain form cannot add to it.
    const int64_t before = bench::AllocationCount();
    bench::TimeBatch(oursTime, kBatch, ours);
    allocs += bench::AllocationCount() - before;
    bench::TimeBatch(plainTime, kBatch, plain);
  }
  const double passes = static_cast<double>(state.iterations()) * kBatch;
  state.counters["pass/plain"] = bench::Ratio(oursTime, plainTime);
  state.counters["allocs/pass"] = static_cast<double>(allocs) / passes;
  state.counters["pass_us"] = std::chrono::duration<double, std::micro>(oursTime).count() / passes;
  state.counters["plain_us"] = std::chrono::duration<double, std::micro>(plainTime).count() / passes;
}

// A cell map of `blocks` x `rows` random words, as its file.
std::vector<uint8_t> RandomCellMap(uint16_t blocks, uint16_t rows, uint32_t seed) {
  // The layout is two 16-bit sizes and then one 32-bit word per block and row: 16 x 512 gives 4 +
  // 4 * 8,192 = 32,772 bytes.
  std::vector<uint8_t> bytes(4 + 4u * blocks * rows);
  std::memcpy(bytes.data(), &blocks, 2);
  std::memcpy(bytes.data() + 2, &rows, 2);
  std::mt19937 random(seed);
  for (std::size_t at = 4; at < bytes.size(); at += 4) {
    const uint32_t word = random();
    std::memcpy(bytes.data() + at, &word, 4);
  }
  return bytes;
}

void BM_GetPosFishing(benchmark::State& state) {
  constexpr uint16_t kBlocks = 16, kRows = 512;
  const std::vector<uint8_t> file = RandomCellMap(kBlocks, kRows, 11);
  FishingData data;
  data.LoadData(file);
  // The same cells as one bool a cell, x outer.
  std::vector<bool> cells(std::size_t{kBlocks} * 32 * kRows);
  for (int i = 0; i < kBlocks; ++i)
    for (int j = 0; j < kRows; ++j) {
      // Words are stored block by block, and the lowest bit is the lowest x. Block 1, row 2, bit 5
      // is word 514 of the file and cell x = 37, kept at index 37 * 512 + 2 = 18,946.
      uint32_t word;
      std::memcpy(&word, file.data() + 4 + 4 * (i * kRows + j), 4);
      for (int k = 0; k < 32; ++k) cells[static_cast<std::size_t>(i * 32 + k) * kRows + j] = (word >> k & 1u) != 0;
    }
  std::mt19937 random(5);
  // Both axes run from -8 to 520 over a map of 512 cells, so some points miss the map on each side
  // and the range tests are timed too.
  std::uniform_real_distribution<float> x(-8, kBlocks * 32 + 8), z(-8, kRows + 8);
  std::vector<Vector2> points(4096);
  for (Vector2& p : points) p = Vector2(x(random), z(random));
  auto ours = [&] {
    int hits = 0;
    for (const Vector2& p : points) hits += data.GetPosFishing(p);
    return hits;
  };
  auto plain = [&] {
    int hits = 0;
    for (const Vector2& p : points) {
      // The sign test must come before the casts, because converting a negative float to an
      // unsigned type is undefined. Written as a negation, it also turns NaN away.
      if (!(p.x >= 0 && p.y >= 0)) continue;
      const auto cx = static_cast<std::size_t>(p.x), cz = static_cast<std::size_t>(p.y);
      if (cx < std::size_t{kBlocks} * 32 && cz < kRows) hits += cells[cx * kRows + cz];
    }
    return hits;
  };
  // Compares the total number of hits, not each point, before anything is timed.
  if (ours() != plain()) state.SkipWithError("the two forms disagree");
  bench::Clock::duration oursTime{}, plainTime{};
  for (auto _ : state) {
    bench::TimeBatch(oursTime, kBatch, ours);
    bench::TimeBatch(plainTime, kBatch, plain);
  }
  const double queries = static_cast<double>(state.iterations()) * kBatch * points.size();
  state.counters["lookup/vector_bool"] = bench::Ratio(oursTime, plainTime);
  state.counters["lookup_ns"] = std::chrono::duration<double, std::nano>(oursTime).count() / queries;
}

void BM_LoadData(benchmark::State& state) {
  const std::vector<uint8_t> file = RandomCellMap(512, 16384, 3);
  // The object is made anew in each call, so its set-up and release are timed, as are those of the
  // plain vector. One load of 8,388,608 words is long enough to be a batch by itself.
  auto ours = [&] {
    FishingData data;
    data.LoadData(file);
    return data.BlockCount();
  };
  auto plain = [&] {
    std::vector<uint32_t> words((file.size() - 4) / 4);
    std::memcpy(words.data(), file.data() + 4, words.size() * 4);
    return words.back();
  };
  bench::Clock::duration oursTime{}, plainTime{};
  for (auto _ : state) {
    bench::TimeBatch(oursTime, 1, ours);
    bench::TimeBatch(plainTime, 1, plain);
  }
  state.counters["load/memcpy"] = bench::Ratio(oursTime, plainTime);
  state.counters["load_ms"] = std::chrono::duration<double, std::milli>(oursTime).count() /
                              static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_QuestPass);
BENCHMARK(BM_GetPosFishing);
BENCHMARK(BM_LoadData);
BENCHMARK_MAIN();
