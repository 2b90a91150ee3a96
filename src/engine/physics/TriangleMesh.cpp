/*
 * Turns an indexed mesh into world-space triangles under a box tree and answers ray, overlap,
 * sweep and closest-point queries on them. Cook adds triangles and boxes in the same order, so the
 * index a tree walk hands back also selects the triangle. Queries let the tree pick candidates and
 * run the exact test in a callback. The caller lends the walk's stack, so its memory can be
 * reused.
 */
#include "engine/physics/TriangleMesh.h"

#include <cmath>
#include <limits>

#include "engine/physics/Sweep.h"

namespace engine {

void TriangleMesh::Clear() {
  triangles_.clear();
  bounds_ = geom::Aabb::Empty();
  tree_.Build({});
}

bool TriangleMesh::Cook(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                        const Matrix4x4& toWorld, std::string& error) {
  // Clearing comes before the checks, so a failed cook leaves an empty mesh, not the previous one.
  Clear();
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    if (!geom::IsFinite(vertices[i])) {
      error = "vertex " + std::to_string(i) + " is not a finite point";
      return false;
    }
  }
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] < 0 || static_cast<std::size_t>(indices[i]) >= vertices.size()) {
      error = "index " + std::to_string(indices[i]) + " at " + std::to_string(i) + " is outside the " +
              std::to_string(vertices.size()) + " vertices";
      return false;
    }
  }
  std::vector<Vector3> world(vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) world[i] = toWorld.MultiplyPoint3x4(vertices[i]);
  triangles_.reserve(indices.size() / 3);
  std::vector<geom::Aabb> boxes;
  boxes.reserve(indices.size() / 3);
  // Leftover indices that do not fill a triangle are dropped: 7 indices give 2 triangles. Triangle
  // k comes from indices 3k to 3k + 2, so reported triangle numbers match the source mesh.
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    geom::Triangle t{world[static_cast<std::size_t>(indices[i])], world[static_cast<std::size_t>(indices[i + 1])],
                     world[static_cast<std::size_t>(indices[i + 2])]};
    triangles_.push_back(t);
    boxes.push_back(t.bounds());
    bounds_.Grow(boxes.back());
  }
  tree_.Build(boxes);
  return true;
}

bool TriangleMesh::Raycast(const Vector3& origin, const Vector3& dir, float maxT, bool twoSided,
                           std::vector<int32_t>& stack, int32_t& triangle, geom::RayResult& hit,
                           Vector3& barycentric) const {
  bool found = false;
  tree_.WalkRay(origin, geom::Inverse(dir), maxT, Vector3(0, 0, 0), stack, [&](int32_t i, float& limit) {
    ++triangleTests;
    geom::RayResult r{};
    float u = 0, v = 0;
    if (!geom::RayTriangle(origin, dir, limit, triangles_[static_cast<std::size_t>(i)], twoSided, r, u, v)) return;
    // Two triangles sharing the edge the ray passes through give one hit: the first, lowest index.
    if (found && r.distance == hit.distance && i > triangle) return;
    found = true;
    // The limit belongs to the walk, so lowering it shortens the ray for the triangles still to
    // come.
    limit = r.distance;
    hit = r;
    triangle = i;
    // Weights of corners a, b and c in that order: u = 0.2 and v = 0.3 give (0.5, 0.2, 0.3).
    barycentric = Vector3(1 - u - v, u, v);
  });
  return found;
}

bool TriangleMesh::Overlaps(const geom::Shape& shape, std::vector<int32_t>& stack) const {
  bool any = false;
  tree_.WalkBox(shape.bounds(), stack, [&](int32_t i) {
    // The callback returns nothing that could end the walk, so after the first overlap the
    // remaining candidates skip the exact test.
    if (any) return;
    ++triangleTests;
    any = geom::Overlaps(shape, triangles_[static_cast<std::size_t>(i)]);
  });
  return any;
}

bool TriangleMesh::Sweep(const geom::Shape& shape, const Vector3& dir, float maxT, bool twoSided,
                         std::vector<int32_t>& stack, int32_t& triangle, float& t, bool& atStart) const {
  geom::Aabb swept = shape.bounds();
  // The move is straight, so the box around its start and end holds all of it. maxT must be
  // finite: infinity times a zero component of dir is NaN.
  swept.Grow(shape.Moved(dir * maxT).bounds());
  bool found = false;
  float best = maxT;
  tree_.WalkBox(swept, stack, [&](int32_t i) {
    const geom::Triangle& tri = triangles_[static_cast<std::size_t>(i)];
    // One-sided sweeps keep only triangles whose winding normal points against the move; those
    // parallel to it or without area give 0 and are skipped too.
    if (!twoSided && Vector3::Dot(Vector3::Cross(tri.b - tri.a, tri.c - tri.a), dir) >= 0) return;
    ++triangleTests;
    float at = 0;
    bool start = false;
    auto overlaps = [&](const geom::Shape& s) { return geom::Overlaps(s, tri); };
    // Passing best as the range means a later triangle is searched only up to the nearest contact
    // so far.
    if (!geom::FirstContact(shape, dir, best, tri.bounds(), overlaps, at, start)) return;
    // The result does not depend on walk order: at equal distances triangle 3 replaces 7, but 7
    // does not replace 3.
    if (found && (at > best || (at == best && i > triangle))) return;
    found = true;
    best = at;
    triangle = i;
    atStart = start;
  });
  // Without a contact this is maxT, and triangle and atStart keep the caller's values.
  t = best;
  return found;
}

Vector3 TriangleMesh::ClosestPoint(const Vector3& p, std::vector<int32_t>& stack) const {
  // An empty mesh returns the point itself, which also protects the read of triangle 0 below.
  if (triangles_.empty()) return p;
  // Any triangle gives a bound; only triangles within it can be nearer.
  Vector3 first = geom::ClosestOnTriangle(p, triangles_[0]);
  float bestD = (first - p).sqrMagnitude();
  Vector3 best = first;
  // The box needs the plain distance, not the squared one: a squared distance of 25 reaches 5
  // along each axis.
  float reach = std::sqrt(bestD);
  geom::Aabb box{p - Vector3(reach, reach, reach), p + Vector3(reach, reach, reach)};
  tree_.WalkBox(box, stack, [&](int32_t i) {
    Vector3 c = geom::ClosestOnTriangle(p, triangles_[static_cast<std::size_t>(i)]);
    float d = (c - p).sqrMagnitude();
    if (d < bestD) bestD = d, best = c;
  });
  return best;
}

}  // namespace engine
