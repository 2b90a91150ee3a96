#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Matrix4x4.h"
#include "engine/physics/Bvh.h"
#include "engine/physics/Geometry.h"

namespace engine {

// Triangles in world space with their own tree: what mesh colliders query.
class TriangleMesh {
 public:
  // Copies the triangles through `toWorld`. False (with `error`) for indices outside the
  // vertices or non-finite vertices; degenerate triangles are kept but never hit.
  bool Cook(const std::vector<Vector3>& vertices, const std::vector<int>& indices, const Matrix4x4& toWorld,
            std::string& error);
  void Clear();

  const std::vector<geom::Triangle>& triangles() const { return triangles_; }
  const geom::Aabb& bounds() const { return bounds_; }
  bool empty() const { return triangles_.empty(); }

  // The nearest triangle the ray meets (one-sided unless twoSided): index, distance, normal and
  // the weights of its corners.
  bool Raycast(const Vector3& origin, const Vector3& dir, float maxT, bool twoSided, std::vector<int32_t>& stack,
               int32_t& triangle, geom::RayResult& hit, Vector3& barycentric) const;
  bool Overlaps(const geom::Shape& shape, std::vector<int32_t>& stack) const;
  // The first contact of a moving shape with a triangle facing against the move (any, twoSided).
  bool Sweep(const geom::Shape& shape, const Vector3& dir, float maxT, bool twoSided, std::vector<int32_t>& stack,
             int32_t& triangle, float& t, bool& atStart) const;
  Vector3 ClosestPoint(const Vector3& p, std::vector<int32_t>& stack) const;

  // Triangle tests run by the last queries (for tests and benchmarks).
  mutable uint64_t triangleTests = 0;

 private:
  std::vector<geom::Triangle> triangles_;
  geom::Aabb bounds_ = geom::Aabb::Empty();
  Bvh tree_;
};

}  // namespace engine
