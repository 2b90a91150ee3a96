// Walk-map hot paths on a generated map of about 10,000 triangles and 5,000 collider lines, and the
// main player's auto-move: its worst flight request (every landing point searched) against the
// same number of bare sphere sweeps, and its frame step's allocations.
// Baselines in the same run: the obvious full scans for the lookups and ray casts, and Detour's
// findPath + findStraightPath on the same triangles for the path queries (its node pool holding
// every polygon, partial results counted as failures). Each path row reports, beside its time,
// the routes found, points per route, route length over the straight line and routes that leave
// the walkable triangles (which must be 0).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <unordered_map>
#include <vector>

#include "core/ConstDefine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RegisterEngineTypes.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Player.h"
#include "engine/core/Transform.h"
#include "net/NetWorkManager.h"
#include "tools/walkmap_gen/WalkMapWriter.h"
#include "walkmap/AutoMoveRole.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/MainPlayerFindPathController.h"
#include "walkmap/SceneData.h"
#include "walkmap/WalkGeometry.h"
#include "BenchSupport.h"

#ifdef MM_HAVE_DETOUR
#include "DetourTriangles.h"
#endif

using engine::Vector2;

namespace {

// 100 x 60 squares of 2 units (the wide map: 4 units, so every portal is at least 4 wide);
// pillar squares (odd column, row 1 mod 3) are holes walled by four lines; the border is walled by
// half-unit segments.
constexpr int kSquaresX = 100, kSquaresY = 60;
constexpr float kSquare = 2, kWideSquare = 4;

bool IsPillar(int i, int j) { return i % 2 == 1 && j % 3 == 1 && i < kSquaresX - 1 && j < kSquaresY - 1; }

struct MapSource {
  std::vector<std::array<Vector2, 3>> triangles;
  std::vector<std::array<Vector2, 2>> lines;
  std::vector<Vector2> wayPoints;
  std::vector<std::pair<uint16_t, uint16_t>> links;
  std::vector<uint16_t> pairLengths;
};

MapSource BuildSource(float square) {
  MapSource m;
  for (int i = 0; i < kSquaresX; ++i) {
    for (int j = 0; j < kSquaresY; ++j) {
      const float x0 = i * square, y0 = j * square, x1 = x0 + square, y1 = y0 + square;
      if (IsPillar(i, j)) {
        m.lines.push_back({Vector2(x0, y0), Vector2(x1, y0)});
        m.lines.push_back({Vector2(x1, y0), Vector2(x1, y1)});
        m.lines.push_back({Vector2(x1, y1), Vector2(x0, y1)});
        m.lines.push_back({Vector2(x0, y1), Vector2(x0, y0)});
        continue;
      }
      m.triangles.push_back({Vector2(x0, y0), Vector2(x1, y0), Vector2(x1, y1)});
      m.triangles.push_back({Vector2(x0, y0), Vector2(x1, y1), Vector2(x0, y1)});
    }
  }
  const float w = kSquaresX * square, h = kSquaresY * square;
  for (float x = 0; x < w; x += 0.5f) {
    m.lines.push_back({Vector2(x, 0), Vector2(x + 0.5f, 0)});
    m.lines.push_back({Vector2(x, h), Vector2(x + 0.5f, h)});
  }
  for (float y = 0; y < h; y += 0.5f) {
    m.lines.push_back({Vector2(0, y), Vector2(0, y + 0.5f)});
    m.lines.push_back({Vector2(w, y), Vector2(w, y + 0.5f)});
  }
  // Way points on a lattice of free squares, linked to their lattice neighbours; pair lengths by
  // shortest route over the links. Lattice columns are even square columns and lattice rows
  // avoid the pillar rows, so every link is a clear straight walk (checked in World).
  constexpr int kWx = 10, kWy = 6;
  for (int a = 0; a < kWx; ++a)
    for (int b = 0; b < kWy; ++b) {
      const int i = 4 + 10 * a, j = (3 + 10 * b) % 3 == 1 ? 4 + 10 * b : 3 + 10 * b;
      m.wayPoints.emplace_back((i + 0.5f) * square, (j + 0.5f) * square);
    }
  auto id = [](int a, int b) { return static_cast<uint16_t>(a * kWy + b); };
  for (int a = 0; a < kWx; ++a) {
    for (int b = 0; b < kWy; ++b) {
      if (a + 1 < kWx) m.links.emplace_back(id(a, b), id(a + 1, b));
      if (b + 1 < kWy) m.links.emplace_back(id(a, b), id(a, b + 1));
    }
  }
  const int n = static_cast<int>(m.wayPoints.size());
  std::vector<float> dist(static_cast<std::size_t>(n * n), std::numeric_limits<float>::infinity());
  for (int k = 0; k < n; ++k) dist[static_cast<std::size_t>(k * n + k)] = 0;
  for (const auto& [a, b] : m.links) {
    const float d = (m.wayPoints[a] - m.wayPoints[b]).magnitude();
    dist[static_cast<std::size_t>(a * n + b)] = dist[static_cast<std::size_t>(b * n + a)] = d;
  }
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const float via = dist[static_cast<std::size_t>(i * n + k)] + dist[static_cast<std::size_t>(k * n + j)];
        float& d = dist[static_cast<std::size_t>(i * n + j)];
        if (via < d) d = via;
      }
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b) m.pairLengths.push_back(static_cast<uint16_t>(dist[static_cast<std::size_t>(a * n + b)] * 10));
  return m;
}

// The walk map file of the source, with its cell grid and neighbours.
std::vector<uint8_t> WriteWalkMap(const MapSource& m, float square) {
  std::vector<uint8_t> out;
  auto raw = [&](const void* p, std::size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  auto u16 = [&](uint16_t v) { raw(&v, 2); };
  auto vec = [&](Vector2 v) { raw(&v.x, 4), raw(&v.y, 4); };
  const int32_t w = static_cast<int32_t>(kSquaresX * square), h = static_cast<int32_t>(kSquaresY * square);
  raw(&w, 4);
  raw(&h, 4);
  u16(static_cast<uint16_t>(m.triangles.size()));
  for (const auto& t : m.triangles) {
    for (const Vector2& p : t) vec(p);
    for (int k = 0; k < 3; ++k) vec(Vector2(0, 0));
    out.push_back(0);
  }
  // Neighbours by shared corner pairs.
  auto key = [](Vector2 p) { return static_cast<int64_t>(p.x * 2) * 100000 + static_cast<int64_t>(p.y * 2); };
  std::unordered_map<int64_t, std::vector<uint16_t>> byCorner;
  for (std::size_t k = 0; k < m.triangles.size(); ++k)
    for (const Vector2& p : m.triangles[k]) byCorner[key(p)].push_back(static_cast<uint16_t>(k));
  for (std::size_t k = 0; k < m.triangles.size(); ++k) {
    std::unordered_map<uint16_t, int> shared;
    for (const Vector2& p : m.triangles[k])
      for (uint16_t o : byCorner[key(p)])
        if (o != k) ++shared[o];
    uint16_t slots[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    int s = 0;
    std::vector<uint16_t> ids;
    for (const auto& [o, c] : shared)
      if (c >= 2) ids.push_back(o);
    std::sort(ids.begin(), ids.end());
    for (uint16_t o : ids)
      if (s < 3) slots[s++] = o;
    for (uint16_t v : slots) u16(v);
  }
  const uint8_t cell = 5;
  out.push_back(cell);
  const uint16_t rx = static_cast<uint16_t>(w / cell), ry = static_cast<uint16_t>(h / cell);
  u16(rx);
  u16(ry);
  std::vector<std::vector<uint16_t>> cells(static_cast<std::size_t>(rx) * ry);
  for (std::size_t k = 0; k < m.triangles.size(); ++k) {
    float minx = 1e9f, miny = 1e9f, maxx = -1e9f, maxy = -1e9f;
    for (const Vector2& p : m.triangles[k]) {
      minx = std::min(minx, p.x), miny = std::min(miny, p.y), maxx = std::max(maxx, p.x), maxy = std::max(maxy, p.y);
    }
    for (int i = std::max(0, static_cast<int>((minx - 0.2f) / cell)); i <= std::min(rx - 1, static_cast<int>((maxx + 0.2f) / cell)); ++i)
      for (int j = std::max(0, static_cast<int>((miny - 0.2f) / cell)); j <= std::min(ry - 1, static_cast<int>((maxy + 0.2f) / cell)); ++j)
        cells[static_cast<std::size_t>(i) * ry + static_cast<std::size_t>(j)].push_back(static_cast<uint16_t>(k));
  }
  for (const auto& c : cells) {
    out.push_back(static_cast<uint8_t>(c.size()));
    for (uint16_t id : c) u16(id);
  }
  u16(static_cast<uint16_t>(m.wayPoints.size()));
  for (const Vector2& p : m.wayPoints) vec(p);
  u16(static_cast<uint16_t>(m.links.size()));
  for (const auto& [a, b] : m.links) u16(a), u16(b);
  u16(0);
  u16(0);
  u16(static_cast<uint16_t>(m.lines.size()));
  for (const auto& l : m.lines) vec(l[0]), vec(l[1]);
  u16(0);
  for (uint16_t v : m.pairLengths) u16(v);
  return out;
}

struct Query {
  Vector2 start, end;
};

Vector2 FreePoint(std::mt19937& rng, float square) {
  std::uniform_int_distribution<int> si(0, kSquaresX - 1), sj(0, kSquaresY - 1);
  std::uniform_real_distribution<float> off(0.15f * square, 0.85f * square);
  while (true) {
    const int i = si(rng), j = sj(rng);
    if (!IsPillar(i, j)) return {i * square + off(rng), j * square + off(rng)};
  }
}

// Whether a point lies off the walkable triangles: outside the map or inside a pillar hole by
// more than a hair (a route may run along a hole's edge).
bool OffWalkable(Vector2 p, float square) {
  constexpr float kHair = 0.01f;
  const float w = kSquaresX * square, h = kSquaresY * square;
  if (p.x < -kHair || p.y < -kHair || p.x > w + kHair || p.y > h + kHair) return true;
  const int i = static_cast<int>(p.x / square), j = static_cast<int>(p.y / square);
  if (i >= kSquaresX || j >= kSquaresY || !IsPillar(i, j)) return false;
  const float fx = p.x - i * square, fy = p.y - j * square;
  return fx > kHair && fy > kHair && fx < square - kHair && fy < square - kHair;
}

// Whether the straight walk from a to b stays on the walkable triangles (sampled every 0.05).
bool ClearWalk(Vector2 a, Vector2 b, float square) {
  const float len = (b - a).magnitude();
  const int steps = std::max(1, static_cast<int>(len / 0.05f));
  for (int k = 0; k <= steps; ++k)
    if (OffWalkable(a + (b - a) * (static_cast<float>(k) / static_cast<float>(steps)), square)) return false;
  return true;
}

// What a side's routes look like over the query set: found routes, points per route, route
// length over the straight line between the ends, and routes that leave the walkable triangles.
struct RouteQuality {
  std::size_t found = 0, points = 0, leaving = 0;
  double lengthRatio = 0;
  void Add(const std::vector<Vector2>& route, Vector2 start, Vector2 end, float square) {
    ++found;
    points += route.size();
    double len = 0;
    bool clear = true;
    for (std::size_t k = 1; k < route.size(); ++k) {
      len += (route[k] - route[k - 1]).magnitude();
      clear = clear && ClearWalk(route[k - 1], route[k], square);
    }
    leaving += clear ? 0 : 1;
    lengthRatio += len / std::max(1e-3f, (end - start).magnitude());
  }
  void Report(benchmark::State& state, std::size_t queries) const {
    const double n = static_cast<double>(std::max<std::size_t>(found, 1));
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(queries);
    state.counters["points"] = static_cast<double>(points) / n;
    state.counters["length/straight"] = lengthRatio / n;
    state.counters["leaving"] = static_cast<double>(leaving);
  }
};

struct World {
  float square;
  MapSource source;
  SceneData map;
  std::vector<Vector2> points;     // free points for lookups
  std::vector<Query> segments;     // short moves and ray casts
  std::vector<Query> paths;        // half shorter than the way-point distance, half longer
  explicit World(float side) : square(side), source(BuildSource(side)) {
    if (!map.LoadData(WriteWalkMap(source, square))) std::abort();
    for (const auto& [a, b] : source.links)
      if (!ClearWalk(source.wayPoints[a], source.wayPoints[b], square)) std::abort();
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> dir(-6, 6);
    for (int k = 0; k < 1024; ++k) points.push_back(FreePoint(rng, square));
    for (int k = 0; k < 1024; ++k) {
      const Vector2 s = FreePoint(rng, square);
      segments.push_back({s, s + Vector2(dir(rng), dir(rng))});
    }
    while (paths.size() < 256) {
      const Vector2 s = FreePoint(rng, square), e = FreePoint(rng, square);
      const bool wantLong = paths.size() % 2 == 1;
      if (((s - e).sqrMagnitude() >= map.FindWayPathLengthSqrt) == wantLong) paths.push_back({s, e});
    }
  }
};

World& TheWorld() {
  static World w(kSquare);
  return w;
}

World& WideWorld() {
  static World w(kWideSquare);
  return w;
}

World& WorldOf(int square) { return square == 4 ? WideWorld() : TheWorld(); }

// ---------------------------------------------------------------- point lookup

void BM_GetTriangle_Grid(benchmark::State& state) {
  World& w = TheWorld();
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.map.GetTriangle(w.points[k++ & 1023]));
  }
}
BENCHMARK(BM_GetTriangle_Grid);

void BM_GetTriangle_FullScan(benchmark::State& state) {
  World& w = TheWorld();
  std::size_t k = 0;
  for (auto _ : state) {
    const Vector2 p = w.points[k++ & 1023];
    uint16_t found = SceneData::NoTriangle;
    for (const auto& t : w.map.Triangles) {
      if (t.IsPointIn(p)) {
        found = t.Id;
        break;
      }
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_GetTriangle_FullScan);

// ---------------------------------------------------------------- ray casts and moves

void BM_RayCastAll_Tree(benchmark::State& state) {
  World& w = TheWorld();
  std::size_t k = 0;
  const uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    const Query& q = w.segments[k++ & 1023];
    SceneData::ColliderHit hit;
    benchmark::DoNotOptimize(w.map.RayCastAll(q.start, q.end, hit, nullptr, true, true));
  }
  state.counters["allocs"] = static_cast<double>(bench::AllocationCount() - before);
}
BENCHMARK(BM_RayCastAll_Tree);

void BM_RayCastAll_FullScan(benchmark::State& state) {
  World& w = TheWorld();
  std::size_t k = 0;
  for (auto _ : state) {
    const Query& q = w.segments[k++ & 1023];
    float best = std::numeric_limits<float>::max();
    bool any = false;
    for (const auto& [id, line] : w.map.LineData) {
      SceneData::ColliderHit hit;
      if (line.RayCast(q.start, q.end, &hit, nullptr, true, true)) {
        any = true;
        best = std::min(best, (hit.Point - q.start).sqrMagnitude());
      }
    }
    benchmark::DoNotOptimize(any);
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_RayCastAll_FullScan);

void BM_MovePositionClient(benchmark::State& state) {
  World& w = TheWorld();
  std::size_t k = 0;
  const uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    const Query& q = w.segments[k++ & 1023];
    benchmark::DoNotOptimize(w.map.MovePositionClient(q.start, q.end, 0.5f, nullptr));
  }
  state.counters["allocs"] = static_cast<double>(bench::AllocationCount() - before);
}
BENCHMARK(BM_MovePositionClient);

// The same move tested against every line.
void BM_MovePositionClient_FullScan(benchmark::State& state) {
  World& w = TheWorld();
  std::size_t k = 0;
  for (auto _ : state) {
    const Query& q = w.segments[k++ & 1023];
    Vector2 result = q.start;
    if (w.map.GetTriangle(q.start) != SceneData::NoTriangle) {
      const Vector2 e = WalkGeometry::Unit(q.end - q.start) * 0.5f;
      float best = std::numeric_limits<float>::max();
      result = q.end;
      for (const auto& [id, line] : w.map.LineData) {
        SceneData::ColliderHit hit;
        if (line.RayCast(q.start, q.end + e, &hit, nullptr, false, true)) {
          const float d = (hit.Point - q.start).sqrMagnitude();
          if (d < best) best = d, result = hit.Point - e;
        }
      }
    }
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_MovePositionClient_FullScan);

// ---------------------------------------------------------------- ground heights

// An engine whose physics world holds a terrain at 0 over 40 x 40 and `floors` building slabs
// above it, each its own mesh collider with a top and an underside 0.2 below it, 3 apart.
struct StackWorld {
  std::unique_ptr<engine::Engine> engine;
  BattleMapSupport facade;

  static engine::MeshCollider* Slab(const char* name, int layer, float top, bool underside) {
    std::vector<engine::Vector3> v;
    std::vector<int> t;
    auto quad = [&](float y, bool up) {
      const int b = static_cast<int>(v.size());
      v.insert(v.end(), {{0, y, 0}, {40, y, 0}, {40, y, 40}, {0, y, 40}});
      if (up) t.insert(t.end(), {b, b + 3, b + 2, b, b + 2, b + 1});
      else t.insert(t.end(), {b, b + 2, b + 3, b, b + 1, b + 2});
    };
    quad(top, true);
    if (underside) quad(top - 0.2f, false);
    auto* mesh = engine::Object::New<engine::Mesh>(name);
    mesh->set_vertices(v);
    mesh->set_triangles(t);
    engine::GameObject* go = engine::GameObject::Create(name);
    go->set_layer(layer);
    auto* c = go->AddComponent<engine::MeshCollider>();
    c->sharedMesh = mesh;
    return c;
  }

  explicit StackWorld(int floors) {
    engine::RegisterEngineTypes();
    engine = std::make_unique<engine::Engine>();
    Slab("terrain", ConstDefine::Layer::Terrain, 0, false);
    for (int k = 1; k <= floors; ++k) Slab("floor", ConstDefine::Layer::TerrainBuilding, 3.0f * k, true);
  }
};

const engine::Vector3 kProbe(20.5f, 0, 20.5f);

// GetHeight with no height given: one ray down from 1002.4 over the terrain and building layers.
void BM_Height_GetHeight(benchmark::State& state) {
  StackWorld world(static_cast<int>(state.range(0)));
  const uint64_t before = world.facade.CastCount();
  for (auto _ : state) benchmark::DoNotOptimize(world.facade.GetHeight(kProbe));
  state.counters["casts"] = benchmark::Counter(static_cast<double>(world.facade.CastCount() - before) /
                                               static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Height_GetHeight)->DenseRange(1, 8);

// The multilayer search for a body of 2 on the ground under every floor.
void BM_Height_MultiLayer(benchmark::State& state) {
  StackWorld world(static_cast<int>(state.range(0)));
  const uint64_t before = world.facade.CastCount();
  for (auto _ : state) {
    float h = 0;
    engine::Vector3 normal;
    world.facade.GetHeightAndNormalMultiLayer(kProbe, 2, h, normal, false);
    benchmark::DoNotOptimize(h);
  }
  state.counters["casts"] = benchmark::Counter(static_cast<double>(world.facade.CastCount() - before) /
                                               static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Height_MultiLayer)->DenseRange(1, 8);

// The baseline: one RaycastNonAlloc of GetHeight's ray into a 32-hit buffer.
void BM_Height_Raycast(benchmark::State& state) {
  StackWorld world(static_cast<int>(state.range(0)));
  std::array<engine::RaycastHit, 32> hits;
  const int mask = ConstDefine::LayerMask::Terrain | ConstDefine::LayerMask::TerrainBuilding;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine::Physics::RaycastNonAlloc(engine::Vector3(kProbe.x, 1002.4f, kProbe.z),
                                                              engine::Vector3(0, -1, 0), hits, 2000, mask));
  }
}
BENCHMARK(BM_Height_Raycast)->DenseRange(1, 8);

// ---------------------------------------------------------------- path queries

// The facade's path request (area types of the ends, the search, the walkable check of the inner
// points). state.range(0): the square size of the map, 2 or 4.
void BM_FindPath_Facade(benchmark::State& state) {
  World& w = WorldOf(static_cast<int>(state.range(0)));
  BattleMapSupport facade;
  facade.CurSceneData = std::shared_ptr<SceneData>(&w.map, [](SceneData*) {});
  RouteQuality quality;
  for (const Query& q : w.paths)
    if (auto route = facade.FindPath(q.start, q.end)) quality.Add(*route, q.start, q.end, w.square);
  std::size_t k = 0;
  for (auto _ : state) {
    const Query& q = w.paths[k++ & 255];
    benchmark::DoNotOptimize(facade.FindPath(q.start, q.end));
  }
  quality.Report(state, w.paths.size());
}
BENCHMARK(BM_FindPath_Facade)->Arg(2)->Arg(4);

// The walk map's search: state.range(0) the square size, state.range(1) 1 for the full nav-mesh
// search on every query, 0 for the search with way points for the long ones.
void BM_FindPath_WalkMap(benchmark::State& state) {
  World& w = WorldOf(static_cast<int>(state.range(0)));
  const bool navMesh = state.range(1) == 1;
  auto find = [&](const Query& q, std::vector<Vector2>& path) {
    return navMesh ? w.map.FindPathNavMesh(q.start, q.end, path) : w.map.FindPath(q.start, q.end, path);
  };
  std::vector<Vector2> path;
  // Warm the reusable storage once (and take the routes' figures), then count what the queries
  // allocate.
  RouteQuality quality;
  for (const Query& q : w.paths)
    if (find(q, path)) quality.Add(path, q.start, q.end, w.square);
  std::size_t k = 0;
  const uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    const Query& q = w.paths[k++ & 255];
    benchmark::DoNotOptimize(find(q, path));
  }
  state.counters["allocs"] = static_cast<double>(bench::AllocationCount() - before);
  quality.Report(state, w.paths.size());
}
BENCHMARK(BM_FindPath_WalkMap)->Args({2, 0})->Args({2, 1})->Args({4, 0})->Args({4, 1});

#ifdef MM_HAVE_DETOUR

struct DetourWorld : bench::DetourTriangles {
  DetourWorld(const SceneData& map, float square)
      : DetourTriangles(map.Triangles, kSquaresX * square, kSquaresY * square) {
    // Guards the corner order: along the open bottom row the straight path has no corners.
    if (StraightPointCount(Vector2(1, 1), Vector2(kSquaresX * square - 10, 1)) != 2) std::abort();
  }

  int StraightPointCount(Vector2 a, Vector2 b) {
    const float s[3] = {a.x, 0, a.y}, e[3] = {b.x, 0, b.y}, extents[3] = {1, 1, 1};
    dtPolyRef sr = 0, er = 0, path[4096];
    float sp[3], ep[3], straight[64 * 3];
    int n = 0, ns = 0;
    query->findNearestPoly(s, extents, &filter, &sr, sp);
    query->findNearestPoly(e, extents, &filter, &er, ep);
    query->findPath(sr, er, sp, ep, &filter, path, &n, 4096);
    query->findStraightPath(sp, ep, path, n, straight, nullptr, nullptr, &ns, 64);
    return ns;
  }
};

// state.range(0): the square size of the map, 2 or 4.
void BM_FindPath_Detour(benchmark::State& state) {
  World& w = WorldOf(static_cast<int>(state.range(0)));
  static DetourWorld narrow(TheWorld().map, kSquare), wide(WideWorld().map, kWideSquare);
  DetourWorld& dw = state.range(0) == 4 ? wide : narrow;
  constexpr int kMaxPolys = 4096, kMaxStraight = 512;
  static dtPolyRef polys[kMaxPolys];
  static float straight[kMaxStraight * 3];
  const float extents[3] = {1, 1, 1};
  // A route is found only when both searches end at the goal: a partial result (the pool or a
  // buffer ran out, or the end is unreachable) counts as a failure.
  std::size_t partial = 0;
  auto find = [&](const Query& q) -> int {
    const float s[3] = {q.start.x, 0, q.start.y}, e[3] = {q.end.x, 0, q.end.y};
    dtPolyRef sr = 0, er = 0;
    float sp[3], ep[3];
    dw.query->findNearestPoly(s, extents, &dw.filter, &sr, sp);
    dw.query->findNearestPoly(e, extents, &dw.filter, &er, ep);
    int n = 0, ns = 0;
    if (!sr || !er) return 0;
    const dtStatus found = dw.query->findPath(sr, er, sp, ep, &dw.filter, polys, &n, kMaxPolys);
    if (dtStatusFailed(found) || n == 0) return 0;
    const dtStatus walked = dw.query->findStraightPath(sp, ep, polys, n, straight, nullptr, nullptr, &ns, kMaxStraight);
    if (dtStatusFailed(walked) || dtStatusDetail(found, DT_PARTIAL_RESULT) || dtStatusDetail(found, DT_BUFFER_TOO_SMALL) ||
        dtStatusDetail(walked, DT_BUFFER_TOO_SMALL) || polys[n - 1] != er) {
      ++partial;
      return 0;
    }
    return ns;
  };
  RouteQuality quality;
  std::vector<Vector2> route;
  for (const Query& q : w.paths) {
    const int ns = find(q);
    if (ns == 0) continue;
    route.clear();
    for (int i = 0; i < ns; ++i) route.emplace_back(straight[i * 3], straight[i * 3 + 2]);
    quality.Add(route, q.start, q.end, w.square);
  }
  const std::size_t partialInSet = partial;
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(find(w.paths[k++ & 255]));
    benchmark::DoNotOptimize(straight);
  }
  quality.Report(state, w.paths.size());
  state.counters["partial"] = static_cast<double>(partialInSet);
}
BENCHMARK(BM_FindPath_Detour)->Arg(2)->Arg(4);

#endif

// ---------------------------------------------------------------- the main player's auto-move

// A main player as the auto-move sees it: it rides (no riding hints) at speed 6.
class BenchRole : public engine::Behaviour, public AutoMoveRole {
  MM_OBJECT(BenchRole, engine::Behaviour)
 public:
  engine::Component& RoleComponent() override { return *this; }
  bool IsDeadRole() const override { return false; }
  bool IsMainPlayerRole() const override { return true; }
  bool RidesHorse() const override { return true; }
  void SetFastSpeed(bool) override {}
  float MoveSpeed() const override { return 6; }
  float BodyRadius() const override { return 0.5f; }
  float BodyHeight() const override { return 2; }
  uint32_t ServerId() const override { return 1; }
  int32_t TableId() const override { return 0; }
  SeatState CurrentSeatState() const override { return SeatState::None; }
  bool IsMountPassenger() const override { return false; }
  bool OwnMountJumping() const override { return false; }
  LandFlyState LandFly() const override { return LandFlyState::TypeNone; }
  void SetLandFly(LandFlyState) override {}
  bool BoardedWithAnimation() const override { return false; }
  AutoMoveRole* Vehicle() override { return nullptr; }
  std::optional<bool> SeatPlaysJumpAnimation() const override { return std::nullopt; }
  void set_TargetRotation(const engine::Quaternion&) override {}
  bool HasSkillRow(int32_t) override { return false; }
};

// 200 x 200 of open walk map on terrain at 0, and a building wall across the middle higher than
// any cruise level, so that no flight gets past it while walking does.
struct AutoMoveWorld {
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::Player> player;
  BenchRole* role = nullptr;
  MainPlayerFindPathController* paths = nullptr;
  BattleMapSupport* facade = nullptr;

  explicit AutoMoveWorld(bool wall) {
    engine::RegisterEngineTypes();
    engine = std::make_unique<engine::Engine>();
    player = std::make_unique<engine::Player>(*engine);
    facade = BattleMapSupport::Instance().get();
    walkgen::WalkMapWriter w(200, 200);
    w.AddRect(0, 0, 200, 200);
    w.LinkNeighbours();
    w.FillCells();
    facade->CurSceneData->LoadData(w.Bytes());
    engine::GameObject* ground = engine::GameObject::Create("terrain");
    ground->set_layer(ConstDefine::Layer::Terrain);
    auto* box = ground->AddComponent<engine::BoxCollider>();
    box->center = engine::Vector3(100, -0.5f, 100);
    box->size = engine::Vector3(200, 1, 200);
    if (wall) {
      engine::GameObject* go = engine::GameObject::Create("wall");
      go->set_layer(ConstDefine::Layer::TerrainBuilding);
      auto* b = go->AddComponent<engine::BoxCollider>();
      b->center = engine::Vector3(100, 200, 100);
      b->size = engine::Vector3(4, 400, 200);
    }
    engine::GameObject* main = engine::GameObject::Create("main");
    role = main->AddComponent<BenchRole>();
    paths = main->AddComponent<MainPlayerFindPathController>();
    paths->set_enabled(false);  // stepped by hand
    NetWorkManager::Instance()->ServerDeltaTimeLimit = 1.0f / 30;
  }
};

// The worst flight request: the end's own flight and the flight to each of the twelve landing
// points (all under open sky) fail at every cruise level, and the request falls back to walking.
// The baseline issues the same number of sphere sweeps (radius 6, as long as the way to the end)
// alone, in alternating batches.
void BM_AutoMove_FlightFallback(benchmark::State& state) {
  AutoMoveWorld w(true);
  const engine::Vector3 start(20, 30, 100);
  const Vector2 end(180, 100);
  w.role->transform()->set_position(start);
  const uint64_t before = w.facade->CastCount();
  w.paths->FindPath(end, true);
  const uint64_t sweeps = w.facade->CastCount() - before + 12;  // and the twelve upward casts
  std::array<engine::RaycastHit, 32> hits;
  const int mask = ConstDefine::LayerMask::Terrain | ConstDefine::LayerMask::TerrainBuilding;
  const engine::Vector3 dir = (engine::Vector3(end.x, 7, end.y) - start).normalized();
  const float length = (engine::Vector3(end.x, 7, end.y) - start).magnitude();
  bench::Clock::duration search{}, baseline{};
  int64_t searches = 0;
  for (auto _ : state) {
    bench::TimeBatch(search, 1, [&] {
      w.role->transform()->set_position(start);
      return w.paths->FindPath(end, true);
    });
    bench::TimeBatch(baseline, 1, [&] {
      int n = 0;
      for (uint64_t k = 0; k < sweeps; ++k)
        n += engine::Physics::SphereCastNonAlloc(start, 6, dir, hits, length, mask);
      return n;
    });
    ++searches;
  }
  state.counters["search_ms"] = std::chrono::duration<double, std::milli>(search).count() / static_cast<double>(searches);
  state.counters["sweeps_ms"] = std::chrono::duration<double, std::milli>(baseline).count() / static_cast<double>(searches);
  state.counters["ratio"] = bench::Ratio(search, baseline);
  state.counters["casts"] = static_cast<double>(sweeps);
  state.counters["walks"] = w.paths->state() == MainPlayerFindPathController::FindPathType::FindPath ? 1 : 0;
}
BENCHMARK(BM_AutoMove_FlightFallback)->Unit(benchmark::kMillisecond);

// The frame step along a walk path across the map: the allocations of each step, outside calls
// to the scripts (there is no Lua host here) and re-searches (the role never stands still).
void BM_AutoMove_WalkStep(benchmark::State& state) {
  AutoMoveWorld w(false);
  const auto restart = [&] {
    w.role->transform()->set_position(engine::Vector3(5, 0, 100));
    w.paths->FindPath(Vector2(195, 100), false);
  };
  restart();
  int64_t allocs = 0, steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.player->Step(1.0 / 30);
    if (w.paths->state() != MainPlayerFindPathController::FindPathType::FindPath) restart();
    state.ResumeTiming();
    const int64_t at = bench::AllocationCount();
    w.paths->OnUpdate();
    allocs += bench::AllocationCount() - at;
    ++steps;
  }
  state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(steps);
}
BENCHMARK(BM_AutoMove_WalkStep);

}  // namespace

BENCHMARK_MAIN();
