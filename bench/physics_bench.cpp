// Physics casts over 5,000 boxes and one 20,000-triangle ground mesh, with 32-hit buffers: the
// world's tree against a brute-force loop over every collider and every triangle, on the same
// casts in the same run. The brute force's results are checked against the tree's first.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Sweep.h"
#include "engine/render/Mesh.h"
#include "BenchSupport.h"

using namespace engine;

namespace {

// Times ray and sphere casts against one shared scene, through Physics and by plain loops over the
// same colliders. World builds the engine, the colliders and the lists of casts on first use and
// keeps them for the whole process, so it comes before any use of the physics world. BruteRay and
// BruteSweep gather hits through Keep, which orders them with Before, and CheckOnce compares those
// lists with the world's through Same. The benchmarks call World and CheckOnce ahead of their
// timed loops.
constexpr int kBoxes = 5000, kGrid = 100;  // 100 x 100 squares: 20,000 triangles
// The length lets a straight-down cast reach the ground: origins lie at most 25 up and
// GroundHeight stays between -4 and 4, so the drop is at most 29, well under 60.
constexpr float kSide = 1000, kCastLength = 60, kRadius = 0.5f;
constexpr int kRays = 100000, kSweeps = 10000, kBuffer = 32;

struct Cast {
  Vector3 origin, dir;
};

struct Scene {
  std::unique_ptr<Engine> engine;
  std::vector<Collider*> colliders;
  MeshCollider* ground = nullptr;
  std::vector<Cast> rays, sweeps;
};

float GroundHeight(float x, float z) { return 2 * std::sin(x * 0.02f) + 2 * std::cos(z * 0.03f); }

Scene& World() {
  static Scene s = [] {
    Scene w;
    w.engine = std::make_unique<Engine>();
    RegisterPhysicsTypes();
    // The fixed seed repeats the scene from run to run. Boxes and casts draw from this one
    // generator, so an extra draw changes what follows it.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> along(0, kSide), size(1, 5), height(0, 20), unit(-1, 1);
    for (int i = 0; i < kBoxes; ++i) {
      GameObject* go = GameObject::Create("box");
      go->transform()->set_position({along(rng), height(rng), along(rng)});
      go->transform()->set_eulerAngles({0, unit(rng) * 180, 0});
      auto* b = go->AddComponent<BoxCollider>();
      b->size = {size(rng), size(rng), size(rng)};
      w.colliders.push_back(b);
    }
    std::vector<Vector3> v;
    std::vector<int> t;
    const float cell = kSide / kGrid;
    for (int z = 0; z <= kGrid; ++z)
      for (int x = 0; x <= kGrid; ++x) v.emplace_back(x * cell, GroundHeight(x * cell, z * cell), z * cell);
    for (int z = 0; z < kGrid; ++z)
      for (int x = 0; x < kGrid; ++x) {
        // Corners of one square in a row-major grid of 101 vertices a side. For x = z = 0 they are
        // 0, 1, 101 and 102, giving triangles 0, 101, 102 and 0, 102, 1. This winding makes the
        // edge cross product point up, which the facing test in BruteSweep relies on.
        int a = z * (kGrid + 1) + x, b = a + 1, c = a + kGrid + 1, d = c + 1;
        t.insert(t.end(), {a, c, d, a, d, b});
      }
    auto* mesh = Object::New<Mesh>("ground");
    mesh->set_indexFormat(IndexFormat::UInt32);
    mesh->set_vertices(v);
    mesh->set_triangles(t);
    w.ground = GameObject::Create("ground")->AddComponent<MeshCollider>();
    w.ground->sharedMesh = mesh;
    w.colliders.push_back(w.ground);
    // Casts in every direction from points over the whole field, a third of them straight down.
    auto make = [&](int n, std::vector<Cast>& out) {
      for (int i = 0; i < n; ++i) {
        Vector3 o(along(rng), height(rng) + 5, along(rng));
        // The 0.3 tilts the random directions downwards, with y between -1.3 and 0.7 before
        // normalising. Unit length makes distances along the cast world units.
        Vector3 d = i % 3 == 0 ? Vector3(0, -1, 0) : Vector3(unit(rng), unit(rng) - 0.3f, unit(rng)).normalized();
        out.push_back({o, d});
      }
    };
    make(kRays, w.rays);
    make(kSweeps, w.sweeps);
    return w;
  }();
  Engine* current = Engine::Current();
  (void)current;
  return s;
}

// Equal distances fall back to the instance ID, so the order of hits does not depend on the order
// in which colliders were visited.
bool Before(const RaycastHit& a, const RaycastHit& b) {
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.collider()->GetInstanceID() < b.collider()->GetInstanceID();
}

// Keeps the nearest kBuffer hits, as the world does.
int Keep(RaycastHit* out, int count, const RaycastHit& h) {
  // The first count entries must already be sorted. With distances 1, 4, 9 and a new 5, count
  // becomes 4, the 9 moves up one slot and the 5 lands at index 2. In a full buffer the new hit
  // must come before the last one, which it then pushes out.
  int n = count;
  if (n == kBuffer) {
    if (!Before(h, out[n - 1])) return count;
    --n;
  } else {
    ++count;
  }
  while (n > 0 && Before(h, out[n - 1])) out[n] = out[n - 1], --n;
  out[n] = h;
  return count;
}

// Every collider, every triangle.
int BruteRay(Scene& w, const Cast& c, RaycastHit* out) {
  ShapeQuery q = PhysicsWorld::Get().shapeQuery();
  int count = 0;
  for (Collider* col : w.colliders) {
    RaycastHit h;
    bool found = false;
    if (col == w.ground) {
      const TriangleMesh* m = w.ground->Cooked();
      // Shrinks with each nearer triangle and is passed on as the maximum distance, so the mesh
      // yields one hit, its nearest, like a box does.
      float best = kCastLength;
      for (std::size_t i = 0; i < m->triangles().size(); ++i) {
        geom::RayResult r{};
        float u, v;
        if (geom::RayTriangle(c.origin, c.dir, best, m->triangles()[i], false, r, u, v) && r.distance < best) {
          best = r.distance;
          h.distance = r.distance;
          found = true;
        }
      }
    } else {
      found = col->RaycastShape(c.origin, c.dir, kCastLength, q, h);
    }
    if (!found) continue;
    // Set before Keep, because Before asks a hit for its collider when distances tie.
    h.colliderRef = col;
    count = Keep(out, count, h);
  }
  return count;
}

int BruteSweep(Scene& w, const Cast& c, RaycastHit* out) {
  ShapeQuery q = PhysicsWorld::Get().shapeQuery();
  geom::Shape ball = geom::Shape::Of(geom::Sphere{c.origin, kRadius});
  int count = 0;
  for (Collider* col : w.colliders) {
    RaycastHit h;
    bool found = false;
    if (col == w.ground) {
      const TriangleMesh* m = w.ground->Cooked();
      float best = kCastLength;
      for (const geom::Triangle& tri : m->triangles()) {
        // Skips triangles that face along the cast or lie edge-on to it. An upward normal and a
        // downward cast give a negative dot product, so the ground is kept when swept from above.
        if (Vector3::Dot(Vector3::Cross(tri.b - tri.a, tri.c - tri.a), c.dir) >= 0) continue;
        float at;
        bool start;
        auto overlaps = [&](const geom::Shape& s) { return geom::Overlaps(s, tri); };
        if (geom::FirstContact(ball, c.dir, best, tri.bounds(), overlaps, at, start) && at <= best) {
          best = at;
          h.distance = at;
          found = true;
        }
      }
    } else {
      found = col->SweepShape(ball, c.dir, kCastLength, q, h);
    }
    if (!found) continue;
    h.colliderRef = col;
    count = Keep(out, count, h);
  }
  return count;
}

bool Same(const RaycastHit* a, int na, const RaycastHit* b, int nb) {
  if (na != nb) return false;
  // Compares position by position, so both lists have to be in the same order. The distance may
  // differ by 0.001, as the two sides can round differently.
  for (int i = 0; i < na; ++i)
    if (a[i].collider() != b[i].collider() || std::fabs(a[i].distance - b[i].distance) > 1e-3f) return false;
  return true;
}

void CheckOnce() {
  // The static initialiser runs once per process, so the benchmarks share one check and the later
  // ones pay nothing for it.
  static bool checked = [] {
    Scene& w = World();
    RaycastHit a[kBuffer], b[kBuffer];
    int mismatches = 0, hits = 0;
    for (int i = 0; i < 2000; ++i) {
      const Cast& c = w.rays[static_cast<std::size_t>(i)];
      int na = Physics::RaycastNonAlloc(c.origin, c.dir, a, kCastLength);
      int nb = BruteRay(w, c, b);
      hits += na;
      if (!Same(a, na, b, nb)) ++mismatches;
    }
    for (int i = 0; i < 300; ++i) {
      const Cast& c = w.sweeps[static_cast<std::size_t>(i)];
      int na = Physics::SphereCastNonAlloc(c.origin, kRadius, c.dir, a, kCastLength);
      int nb = BruteSweep(w, c, b);
      if (!Same(a, na, b, nb)) ++mismatches;
    }
    std::fprintf(stderr, "physics bench: %d hits in 2000 rays; %d casts differ between tree and brute force\n", hits,
                 mismatches);
    // Stops the process before any timing is reported for sides that disagree.
    if (mismatches) std::abort();
    return true;
  }();
  (void)checked;
}

void BM_Raycast_Tree(benchmark::State& state) {
  Scene& w = World();
  CheckOnce();
  RaycastHit hits[kBuffer];
  std::size_t i = 0;
  uint64_t found = 0;
  // Read after the scene and the check are done, so their allocations stay out. The counter is the
  // total for the run, not per cast.
  const uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    const Cast& c = w.rays[i++ % w.rays.size()];
    // The sum feeds the hits counter below, which also keeps the compiler from dropping the cast.
    found += static_cast<uint64_t>(Physics::RaycastNonAlloc(c.origin, c.dir, hits, kCastLength));
  }
  state.counters["allocs"] = static_cast<double>(bench::AllocationCount() - before);
  // kIsRate divides by the elapsed seconds, so dividing the count by 1000 gives casts per
  // millisecond: 100,000 casts in 0.05 s is 100 / 0.05 = 2,000.
  state.counters["casts_per_ms"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1000.0,
                                                      benchmark::Counter::kIsRate);
  state.counters["hits"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast_Tree)->Iterations(kRays);

void BM_Raycast_BruteForce(benchmark::State& state) {
  Scene& w = World();
  CheckOnce();
  RaycastHit hits[kBuffer];
  std::size_t i = 0;
  for (auto _ : state) {
    const Cast& c = w.rays[i++ % w.rays.size()];
    benchmark::DoNotOptimize(BruteRay(w, c, hits));
  }
  state.counters["casts_per_ms"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1000.0,
                                                      benchmark::Counter::kIsRate);
}
// 2,000 rays, the same ones CheckOnce compared. A ray here visits 5,000 boxes and 20,000
// triangles, so the full list would take 50 times as many tests.
BENCHMARK(BM_Raycast_BruteForce)->Iterations(kRays / 50);

void BM_SphereCast_Tree(benchmark::State& state) {
  Scene& w = World();
  CheckOnce();
  RaycastHit hits[kBuffer];
  std::size_t i = 0;
  const uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    const Cast& c = w.sweeps[i++ % w.sweeps.size()];
    benchmark::DoNotOptimize(Physics::SphereCastNonAlloc(c.origin, kRadius, c.dir, hits, kCastLength));
  }
  state.counters["allocs"] = static_cast<double>(bench::AllocationCount() - before);
  state.counters["casts_per_ms"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1000.0,
                                                      benchmark::Counter::kIsRate);
}
// As many iterations as stored sweeps, so each is cast once and the index does not wrap.
BENCHMARK(BM_SphereCast_Tree)->Iterations(kSweeps);

void BM_SphereCast_BruteForce(benchmark::State& state) {
  Scene& w = World();
  CheckOnce();
  RaycastHit hits[kBuffer];
  std::size_t i = 0;
  for (auto _ : state) {
    const Cast& c = w.sweeps[i++ % w.sweeps.size()];
    benchmark::DoNotOptimize(BruteSweep(w, c, hits));
  }
  state.counters["casts_per_ms"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1000.0,
                                                      benchmark::Counter::kIsRate);
}
// 200 sweeps from the start of the list, all among the 300 that CheckOnce compared.
BENCHMARK(BM_SphereCast_BruteForce)->Iterations(kSweeps / 50);

}  // namespace

BENCHMARK_MAIN();
