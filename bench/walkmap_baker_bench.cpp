// The nav-mesh baker on generated outlines: a walkable square outline whose sides step in and out,
// around a grid of square rocks, on a map of 6500 x 6500.
//
// BM_Bake: a whole bake (corners, constraint lines, the advancing front, grid, links, orientation)
// of 1k, 5k and 20k corners. BM_FindDt: the third-corner search on the front edges of a 5k-corner
// bake, in the baker's window (half-side 1000) against a full scan of all points (a window that
// holds the whole map), alternating in batches; "choices differ" counts the edges where the two
// choose different corners.
//
// BM_WayPointBake: the baker's way-point stage (CreatePath over every pair of W way points, then
// WaitPath) for W = 200 and 1,000 with 1 and 4 workers, against Detour's findPath and
// findStraightPath over the same pairs on the same map's triangles, with as many threads (one query
// each, contiguous slices, each pair's length in tenths written into the same table). The four
// forms run in turn in every iteration, timed on the wall clock; the counters give each form's
// time, ours over Detour's at 1 and at 4 threads, and each side's scaling (1 thread's time over 4
// threads'). The map: W way points at the centres of the even squares of a grid of 4-unit squares,
// linked to their lattice neighbours; the odd-odd squares are holes, so the triangles' shortest
// routes turn around them while every link stays a clear walk.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/log/Log.h"
#include "walkmap/SceneData.h"
#include "walkmap/tools/OutlineText.h"
#include "walkmap/tools/TerrainNavMesh.h"
#include "BenchSupport.h"

#ifdef MM_HAVE_DETOUR
#include "DetourTriangles.h"
#endif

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

// --- the way-point stage ---

constexpr float kSide = 4;

// nx x ny way points (see the header), their links and the triangles of the squares around them.
SceneData WayPointMap(int nx, int ny) {
  SceneData data;
  data.Width = static_cast<int32_t>(2 * nx * kSide);
  data.Height = static_cast<int32_t>(2 * ny * kSide);
  for (int i = 0; i < 2 * nx; ++i) {
    for (int j = 0; j < 2 * ny; ++j) {
      if (i % 2 == 1 && j % 2 == 1) continue;
      const float x0 = i * kSide, y0 = j * kSide, x1 = x0 + kSide, y1 = y0 + kSide;
      SceneData::Triangle a, b;
      a.Vertex[0] = {x0, y0}, a.Vertex[1] = {x1, y0}, a.Vertex[2] = {x1, y1};
      b.Vertex[0] = {x0, y0}, b.Vertex[1] = {x1, y1}, b.Vertex[2] = {x0, y1};
      data.Triangles.push_back(a);
      data.Triangles.push_back(b);
    }
  }
  auto id = [ny](int i, int j) { return static_cast<uint16_t>(i * ny + j); };
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j) data.WayPoints.emplace_back((2 * i + 0.5f) * kSide, (2 * j + 0.5f) * kSide);
  for (int i = 0; i < nx; ++i) {
    for (int j = 0; j < ny; ++j) {
      if (i + 1 < nx) data.WayLines.emplace_back(id(i, j), id(i + 1, j));
      if (j + 1 < ny) data.WayLines.emplace_back(id(i, j), id(i, j + 1));
    }
  }
  return data;
}

double Milliseconds(bench::Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

#ifdef MM_HAVE_DETOUR

// Every pair's route length in tenths (segments truncated one by one, as the baker does, kept at
// 65535), the pairs cut into one contiguous slice per thread; 0 where Detour finds no whole route.
class DetourPairTable {
 public:
  explicit DetourPairTable(const SceneData& data)
      : mesh_(data.Triangles, static_cast<float>(data.Width), static_cast<float>(data.Height)) {
    const float extents[3] = {1, 1, 1};
    for (const engine::Vector2& p : data.WayPoints) {
      const float at[3] = {p.x, 0, p.y};
      Spot s;
      mesh_.query->findNearestPoly(at, extents, &mesh_.filter, &s.ref, s.pos);
      if (!s.ref) std::abort();
      spots_.push_back(s);
    }
    const auto w = static_cast<uint16_t>(spots_.size());
    for (uint16_t a = 0; a < w; ++a)
      for (uint16_t b = a + 1; b < w; ++b) pairs_.emplace_back(a, b);
    lengths.assign(pairs_.size(), 0);
  }

  // Returns the pairs without a route.
  std::size_t Run(int threads) {
    std::vector<std::thread> pool;
    std::vector<std::size_t> missing(static_cast<std::size_t>(threads), 0);
    const std::size_t n = pairs_.size();
    for (int t = 0; t < threads; ++t) {
      const std::size_t begin = n * static_cast<std::size_t>(t) / static_cast<std::size_t>(threads);
      const std::size_t end = n * static_cast<std::size_t>(t + 1) / static_cast<std::size_t>(threads);
      pool.emplace_back([this, begin, end, &missing, t] { missing[static_cast<std::size_t>(t)] = Slice(begin, end); });
    }
    std::size_t total = 0;
    for (int t = 0; t < threads; ++t) pool[static_cast<std::size_t>(t)].join(), total += missing[static_cast<std::size_t>(t)];
    return total;
  }

  std::vector<uint16_t> lengths;  // by pair, a < b in the baker's order

 private:
  struct Spot {
    dtPolyRef ref = 0;
    float pos[3] = {};
  };
  static constexpr int kMaxPolys = 4096, kMaxStraight = 512;

  std::size_t Slice(std::size_t begin, std::size_t end) {
    dtNavMeshQuery* query = mesh_.NewQuery();
    std::vector<dtPolyRef> polys(kMaxPolys);
    std::vector<float> straight(kMaxStraight * 3);
    std::size_t missing = 0;
    for (std::size_t k = begin; k < end; ++k) {
      const Spot& a = spots_[pairs_[k].first];
      const Spot& b = spots_[pairs_[k].second];
      int n = 0, ns = 0;
      const dtStatus found = query->findPath(a.ref, b.ref, a.pos, b.pos, &mesh_.filter, polys.data(), &n, kMaxPolys);
      if (dtStatusFailed(found) || dtStatusDetail(found, DT_PARTIAL_RESULT) || n == 0 ||
          dtStatusFailed(query->findStraightPath(a.pos, b.pos, polys.data(), n, straight.data(), nullptr, nullptr, &ns, kMaxStraight))) {
        lengths[k] = 0;
        ++missing;
        continue;
      }
      uint32_t tenths = 0;
      for (int i = 1; i < ns; ++i) {
        const float dx = straight[static_cast<std::size_t>(i * 3)] - straight[static_cast<std::size_t>(i * 3 - 3)];
        const float dz = straight[static_cast<std::size_t>(i * 3 + 2)] - straight[static_cast<std::size_t>(i * 3 - 1)];
        tenths += static_cast<uint32_t>(10 * std::sqrt(dx * dx + dz * dz));
      }
      lengths[k] = static_cast<uint16_t>(std::min<uint32_t>(tenths, 0xFFFF));
    }
    dtFreeNavMeshQuery(query);
    return missing;
  }

  bench::DetourTriangles mesh_;
  std::vector<Spot> spots_;
  std::vector<std::pair<uint16_t, uint16_t>> pairs_;
};

#endif

// state.range(0), range(1): the way-point lattice.
void BM_WayPointBake(benchmark::State& state) {
  SceneData data = WayPointMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const double pairs = static_cast<double>(data.WayPoints.size() * (data.WayPoints.size() - 1) / 2);
  bench::Clock::duration ours[2]{}, theirs[2]{};
  const int threads[2] = {1, 4};
  std::size_t failures = 0;
  engine::ResetLogCounts();
#ifdef MM_HAVE_DETOUR
  DetourPairTable detour(data);
  std::size_t detourMissing = 0;
#endif
  for (auto _ : state) {
    for (int f = 0; f < 2; ++f) {
      auto start = bench::Clock::now();
      TerrainNavMesh baker;
      baker.CreatePath(data, threads[f]);
      baker.WaitPath();
      ours[f] += bench::Clock::now() - start;
#ifdef MM_HAVE_DETOUR
      start = bench::Clock::now();
      detourMissing += detour.Run(threads[f]);
      theirs[f] += bench::Clock::now() - start;
#endif
    }
  }
  failures = static_cast<std::size_t>(engine::GetLogCounts().errors);
  if (failures > 0) state.SkipWithError("the bake logged errors");
  const double n = static_cast<double>(state.iterations());
  state.counters["way points"] = static_cast<double>(data.WayPoints.size());
  state.counters["pairs"] = pairs;
  state.counters["ours 1 ms"] = Milliseconds(ours[0]) / n;
  state.counters["ours 4 ms"] = Milliseconds(ours[1]) / n;
  state.counters["ours us/pair"] = 1000 * Milliseconds(ours[0]) / n / pairs;
  state.counters["ours 1/4"] = bench::Ratio(ours[0], ours[1]);
#ifdef MM_HAVE_DETOUR
  state.counters["detour 1 ms"] = Milliseconds(theirs[0]) / n;
  state.counters["detour 4 ms"] = Milliseconds(theirs[1]) / n;
  state.counters["detour 1/4"] = bench::Ratio(theirs[0], theirs[1]);
  state.counters["ours/detour 1"] = bench::Ratio(ours[0], theirs[0]);
  state.counters["ours/detour 4"] = bench::Ratio(ours[1], theirs[1]);
  state.counters["detour missing"] = static_cast<double>(detourMissing);
  // How much longer the lattice routes are than the triangles' shortest ones.
  double ourSum = 0, theirSum = 0;
  for (std::size_t k = 0; k < detour.lengths.size(); ++k) ourSum += data.WayPointPathLength[k], theirSum += detour.lengths[k];
  state.counters["length ours/detour"] = ourSum / theirSum;
#endif
}
BENCHMARK(BM_WayPointBake)->Args({20, 10})->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WayPointBake)->Args({40, 25})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
