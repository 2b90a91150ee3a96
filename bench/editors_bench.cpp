// The obstacle editor's per-frame lines: 500 areas of 20 points and 2,000 way links, each line
// between the drawing points of its two ends (the lowest floor under each, one ray down from
// 1000 on the terrain layer: 24,000 rays a frame) and issued as a 0.1 s debug line, against the
// same rays in a plain loop over the same points in the same order. The forms run in alternating
// batches; the ratio frame / rays is what counts, with the frame's allocations (0 expected).
//
// Outline tracing: the samples of a 100k-triangle mesh (every vertex and twelve edge points a
// triangle, 1.25M points) traced by GetBound and thinned by DeleteWrongPoint, against Andrew's
// monotone-chain convex hull of the same samples (sort and two sweeps), the obvious outline of a
// point cloud. Sampling is timed apart.
//
// Camera-path direction: getCurrentDir along a winding 1,000-point path, the queries walking the
// path in small steps (the current point follows from call to call), against the linear scan for
// the nearest of the 1,000 points at the same queries, the plain way to find where on a path one
// stands.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "core/ConstDefine.h"
#include "engine/core/DebugLines.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"
#include "tools/editors/CameraFollowData.h"
#include "tools/editors/EditorGround.h"
#include "tools/editors/EditorOverlay.h"
#include "tools/editors/MeshOutline.h"
#include "tools/editors/OutlineEdit.h"
#include "tools/editors/ToolsModule.h"
#include "tools/editors/WayPointGraph.h"
#include "walkmap/BattleMapSupport.h"

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr int kAreas = 500, kAreaPoints = 20, kWayPoints = 1000, kLinks = 2000;
constexpr float kField = 1000;

// A rolling terrain mesh of 64 x 64 cells over the field on the terrain layer.
void Terrain() {
  constexpr int n = 64;
  std::vector<Vector3> v;
  std::vector<int> t;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const float x = kField * i / n, z = kField * j / n;
      v.emplace_back(x, 5 * std::sin(x * 0.01f) + 3 * std::cos(z * 0.013f), z);
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int a = i * (n + 1) + j, b = a + 1, c = a + n + 1, d = c + 1;
      t.insert(t.end(), {a, b, d, a, d, c});
    }
  auto* mesh = engine::Object::New<engine::Mesh>("terrain");
  mesh->set_vertices(v);
  mesh->set_triangles(t);
  engine::GameObject* go = engine::GameObject::Create("Terrain");
  go->set_layer(ConstDefine::Layer::Terrain);
  go->AddComponent<engine::MeshCollider>()->sharedMesh = mesh;
}

struct EditorWorld {
  EditorWorld() {
    engine::RegisterModules({&ToolsModule()});
    engine = std::make_unique<engine::Engine>();
    Terrain();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(20, kField - 20);
    for (int a = 0; a < kAreas; ++a) {
      SceneData::TerrainColliderArea area;
      const Vector2 c(at(rng), at(rng));
      for (int k = 0; k < kAreaPoints; ++k) {
        const float angle = 6.2831853f * k / kAreaPoints;
        area.Points.emplace_back(c.x + 8 * std::cos(angle), c.y + 8 * std::sin(angle));
      }
      area.SetAABB();
      data.MoveAreaData.push_back(std::move(area));
    }
    for (int w = 0; w < kWayPoints; ++w) graph.PlaceWayPoint({at(rng), at(rng)});  // a chain of 999 links
    std::uniform_int_distribution<int> id(1, kWayPoints);
    while (static_cast<int>(graph.Lines().size()) < kLinks) graph.AddWayPointLines(id(rng), id(rng));
    edit.SetTerrainData(&data);
    edit.SelectArea(0);
    // The ground points of every line end, in the order the frame asks for them.
    for (const auto& area : data.MoveAreaData)
      for (std::size_t i = 0; i < area.Points.size(); ++i) {
        ends.push_back(area.Points[i]);
        ends.push_back(area.Points[(i + 1) % area.Points.size()]);
      }
    for (const std::string& text : graph.Lines()) {
      const auto link = editors::WayPointGraph::ParseLink(text);
      ends.push_back(graph.Points().at(link->first));
      ends.push_back(graph.Points().at(link->second));
    }
  }
  std::unique_ptr<engine::Engine> engine;
  SceneData data;
  editors::OutlineEdit edit;
  editors::WayPointGraph graph;
  std::vector<Vector2> ends;
};

void EditorFrameAgainstRays(benchmark::State& state) {
  EditorWorld w;
  editors::BattleMapGround ground(*BattleMapSupport::Instance());
  auto frame = [&] {
    engine::DebugLines::Current().Clear();  // the lines of the frame before have expired
    editors::DrawEditorLines(w.edit, w.graph, {}, ground);
    return engine::DebugLines::Current().size();
  };
  auto rays = [&] {
    engine::RaycastHit hit;
    float sum = 0;
    for (const Vector2& p : w.ends)
      if (engine::Physics::Raycast(Vector3(p.x, 1000, p.y), Vector3(0, -1, 0), hit, 2000,
                                   ConstDefine::LayerMask::Terrain))
        sum += hit.point.y;
    return sum;
  };
  frame(), rays();  // the collider tree is built

  bench::Clock::duration frameTime{}, rayTime{};
  constexpr int kBatch = 2;
  int64_t allocs = 0;
  for (auto _ : state) {
    const int64_t before = bench::AllocationCount();
    bench::TimeBatch(frameTime, kBatch, frame);
    allocs += bench::AllocationCount() - before;
    bench::TimeBatch(rayTime, kBatch, rays);
  }
  const double frames = static_cast<double>(state.iterations()) * kBatch;
  state.counters["rays/frame"] = static_cast<double>(w.ends.size());
  state.counters["frame/rays"] = bench::Ratio(frameTime, rayTime);
  state.counters["allocs/frame"] = static_cast<double>(allocs) / frames;
  state.counters["frame_ms"] = std::chrono::duration<double, std::milli>(frameTime).count() / frames;
  state.counters["rays_ms"] = std::chrono::duration<double, std::milli>(rayTime).count() / frames;
}

// A 224 x 224 grid (99,458 triangles) of a low mound, wholly inside the height band.
editors::MeshSource Mound() {
  constexpr int n = 224;
  editors::MeshSource m;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const float x = (i - n / 2) * 0.1f, z = (j - n / 2) * 0.1f;
      m.vertices.emplace_back(x, 1.5f * std::exp(-(x * x + z * z) / 50), z);
    }
  for (int i = 0; i + 1 < n; ++i)
    for (int j = 0; j + 1 < n; ++j) {
      const int a = i * n + j, b = a + 1, c = a + n, d = c + 1;
      m.triangles.insert(m.triangles.end(), {a, b, d, a, d, c});
    }
  return m;
}

float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Andrew's monotone chain over the ground plane of the samples.
std::vector<Vector2> ConvexHull(const std::vector<Vector3>& samples) {
  std::vector<Vector2> p;
  p.reserve(samples.size());
  for (const Vector3& s : samples) p.emplace_back(s.x, s.z);
  std::sort(p.begin(), p.end(), [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Vector2> hull(2 * p.size());
  std::size_t k = 0;
  for (const Vector2& q : p) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], q) <= 0) --k;
    hull[k++] = q;
  }
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross(hull[k - 2], hull[k - 1], p[i - 1]) <= 0) --k;
    hull[k++] = p[i - 1];
  }
  hull.resize(k > 0 ? k - 1 : 0);
  return hull;
}

void OutlineAgainstConvexHull(benchmark::State& state) {
  const editors::MeshSource mesh = Mound();
  std::vector<Vector3> samples;
  bench::Clock::duration sampleTime{}, traceTime{}, hullTime{};
  std::size_t outline = 0, hull = 0;
  for (auto _ : state) {
    bench::TimeBatch(sampleTime, 1, [&] {
      samples.clear();
      editors::AppendRetainedSamples(mesh, samples);
      return samples.size();
    });
    bench::TimeBatch(traceTime, 1, [&] {
      auto o = editors::GetBound(samples);
      editors::DeleteWrongPoint(o);
      outline = o.size();
      return outline;
    });
    bench::TimeBatch(hullTime, 1, [&] {
      hull = ConvexHull(samples).size();
      return hull;
    });
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["triangles"] = static_cast<double>(mesh.triangles.size() / 3);
  state.counters["samples"] = static_cast<double>(samples.size());
  state.counters["outline_points"] = static_cast<double>(outline);
  state.counters["hull_points"] = static_cast<double>(hull);
  state.counters["trace/hull"] = bench::Ratio(traceTime, hullTime);
  state.counters["sample_ms"] = std::chrono::duration<double, std::milli>(sampleTime).count() / n;
  state.counters["trace_ms"] = std::chrono::duration<double, std::milli>(traceTime).count() / n;
  state.counters["hull_ms"] = std::chrono::duration<double, std::milli>(hullTime).count() / n;
}

}  // namespace

void CameraPathDirectionAgainstNearestScan(benchmark::State& state) {
  constexpr int kPoints = 1000, kStepsPerLink = 8;
  editors::CameraFollowData graph;
  for (int i = 0; i < kPoints; ++i) {
    const float t = static_cast<float>(i) * 0.05f;
    graph.AddPoint({t * 40.0f, std::sin(t) * 30.0f + std::sin(t * 3.1f) * 5.0f}, 0);
  }
  for (uint16_t i = 1; i < kPoints; ++i) graph.AddLine(i, static_cast<uint16_t>(i + 1));
  std::vector<Vector2> points;
  for (const auto& p : graph.mPointList()) points.push_back(p->Position);
  std::vector<Vector2> queries;
  for (int i = 0; i + 1 < kPoints; ++i)
    for (int k = 0; k < kStepsPerLink; ++k)
      queries.push_back(Vector2::Lerp(points[i], points[i + 1], (k + 0.5f) / kStepsPerLink) + Vector2{0.3f, -0.2f});

  auto directions = [&] {
    float sum = 0;
    for (const Vector2& q : queries) sum += graph.getCurrentDir(q).x;
    return sum;
  };
  auto nearest = [&] {
    std::size_t sum = 0;
    for (const Vector2& q : queries) {
      std::size_t best = 0;
      float bestDistance = std::numeric_limits<float>::max();
      for (std::size_t k = 0; k < points.size(); ++k) {
        const float d = (points[k] - q).sqrMagnitude();
        if (d < bestDistance) bestDistance = d, best = k;
      }
      sum += best;
    }
    return sum;
  };
  directions();  // the current point is chosen once

  bench::Clock::duration dirTime{}, scanTime{};
  constexpr int kBatch = 2;
  for (auto _ : state) {
    bench::TimeBatch(dirTime, kBatch, directions);
    bench::TimeBatch(scanTime, kBatch, nearest);
  }
  const double calls = static_cast<double>(state.iterations()) * kBatch * static_cast<double>(queries.size());
  state.counters["queries"] = static_cast<double>(queries.size());
  state.counters["dir/scan"] = bench::Ratio(dirTime, scanTime);
  state.counters["dir_ns"] = std::chrono::duration<double, std::nano>(dirTime).count() / calls;
  state.counters["scan_ns"] = std::chrono::duration<double, std::nano>(scanTime).count() / calls;
}

BENCHMARK(EditorFrameAgainstRays)->Unit(benchmark::kMillisecond);
BENCHMARK(OutlineAgainstConvexHull)->Unit(benchmark::kMillisecond);
BENCHMARK(CameraPathDirectionAgainstNearestScan)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
