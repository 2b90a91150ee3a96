// The nav-mesh baker on generated outlines: a walkable square outline whose sides step in and out,
// around a grid of square rocks, on a map of 6500 x 6500.
//
// BM_Bake: a whole bake (corners, constraint lines, the advancing front, grid, links, orientation)
// of 1k, 5k and 20k corners. BM_FindDt: the third-corner search on the front edges of a 5k-corner
// bake, in the baker's window (half-side 1000) against a full scan of all points (a window that
// holds the whole map), alternating in batches; "choices differ" counts the edges where the two
// choose different corners.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "walkmap/SceneData.h"
#include "walkmap/tools/OutlineText.h"
#include "walkmap/tools/TerrainNavMesh.h"
#include "BenchSupport.h"

namespace {

constexpr float kMap = 6500, kLow = 20, kHigh = 6480;

// About `corners` corners: a walkable square outline whose sides step in and out (a fifth of the
// corners) around a grid of jittered square rocks (four corners each), or the outline alone.
std::string Outline(int corners, bool rocks) {
  std::mt19937 rng(static_cast<uint32_t>(corners));
  std::uniform_real_distribution<float> jitter(-1, 1);
  const int side = (rocks ? corners / 5 : corners) / 4;
  std::string text = "map " + std::to_string(static_cast<int>(kMap)) + " " + std::to_string(static_cast<int>(kMap)) + "\narea Move 0";
  const auto corner = [&](float x, float y) { text += " " + std::to_string(x) + " " + std::to_string(y); };
  const float step = (kHigh - kLow) / static_cast<float>(side);
  // Counter-clockwise: south, east, north, west; every other corner 3 units in.
  for (int k = 0; k < side; ++k) corner(kLow + step * k + jitter(rng) * 0.2f * step, kLow + (k % 2) * 3 + jitter(rng));
  for (int k = 0; k < side; ++k) corner(kHigh - (k % 2) * 3 + jitter(rng), kLow + step * k + jitter(rng) * 0.2f * step);
  for (int k = 0; k < side; ++k) corner(kHigh - step * k + jitter(rng) * 0.2f * step, kHigh - (k % 2) * 3 + jitter(rng));
  for (int k = 0; k < side; ++k) corner(kLow + (k % 2) * 3 + jitter(rng), kHigh - step * k + jitter(rng) * 0.2f * step);
  text += "\n";
  if (!rocks) return text;
  const int perRow = static_cast<int>(std::sqrt(static_cast<float>((corners - 4 * side) / 4)));
  const float cell = (kHigh - kLow - 100) / static_cast<float>(perRow);
  for (int i = 0; i < perRow; ++i) {
    for (int j = 0; j < perRow; ++j) {
      const float cx = kLow + 50 + cell * (static_cast<float>(i) + 0.5f) + jitter(rng) * 0.2f * cell;
      const float cy = kLow + 50 + cell * (static_cast<float>(j) + 0.5f) + jitter(rng) * 0.2f * cell;
      const float h = cell * 0.15f;
      text += "area CannotMove 0";
      for (auto [dx, dy] : {std::pair{-h, -h}, {h, -h}, {h, h}, {-h, h}})
        corner(cx + dx + jitter(rng) * 0.1f * h, cy + dy + jitter(rng) * 0.1f * h);
      text += "\n";
    }
  }
  return text;
}

SceneData Read(const std::string& text) {
  SceneData data;
  std::string error;
  if (!OutlineText::Read(text, data, error)) std::abort();
  return data;
}

void BM_Bake(benchmark::State& state) {
  SceneData data = Read(Outline(static_cast<int>(state.range(0)), true));
  std::size_t triangles = 0;
  for (auto _ : state) {
    TerrainNavMesh baker;
    if (!baker.CreateNavMesh(data)) state.SkipWithError("the bake failed");
    triangles = baker.triangles.size();
  }
  if (engine::GetLogCounts().errors > 0) state.SkipWithError("the triangulation reported errors");
  state.counters["corners"] = static_cast<double>(state.range(0));
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_Bake)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FindDt(benchmark::State& state) {
  SceneData data = Read(Outline(5000, true));
  TerrainNavMesh baker;
  baker.CreateNavMesh(data);
  // The walkable triangles' front edges, searched against all the corners of the walkable area's
  // triangulation again (the bake leaves only the last rock's).
  std::vector<TerrainNavMesh::Line> edges;
  for (std::size_t n = 0; n < baker.triangles.size(); n += 7)
    if (baker.triangles[n].AreaType == SceneData::AreaTypeEnum::Move) edges.push_back(baker.triangles[n].line[0]);
  baker.points.clear();
  for (const auto& area : data.MoveAreaData)
    for (const auto& p : area.Points) baker.AddPoint(TerrainNavMesh::Point(p));
  std::size_t differ = 0;
  for (const auto& e : edges) differ += baker.FindDt(e, true) != baker.FindDt(e, true, 2 * kMap);
  bench::Clock::duration window{}, full{};
  std::size_t next = 0;
  for (auto _ : state) {
    const auto& e = edges[next++ % edges.size()];
    bench::TimeBatch(window, 8, [&] { return baker.FindDt(e, true); });
    bench::TimeBatch(full, 8, [&] { return baker.FindDt(e, true, 2 * kMap); });
  }
  state.counters["edges"] = static_cast<double>(edges.size());
  state.counters["choices differ"] = static_cast<double>(differ);
  state.counters["window us"] = std::chrono::duration<double, std::micro>(window).count() / (8.0 * static_cast<double>(state.iterations()));
  state.counters["full us"] = std::chrono::duration<double, std::micro>(full).count() / (8.0 * static_cast<double>(state.iterations()));
  state.counters["window/full"] = bench::Ratio(window, full);
}
BENCHMARK(BM_FindDt)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
