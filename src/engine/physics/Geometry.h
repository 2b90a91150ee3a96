#pragma once

#include <algorithm>
#include <cmath>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine::geom {

// Surfaces this close to a ray's origin count as at the origin and are not reported.
inline constexpr float kSurfaceEpsilon = 1e-5f;

struct Aabb {
  Vector3 min, max;
  static Aabb Empty();
  void Grow(const Vector3& p);
  void Grow(const Aabb& b);
  Vector3 center() const { return (min + max) * 0.5f; }
  bool Overlaps(const Aabb& b) const {
    return min.x <= b.max.x && max.x >= b.min.x && min.y <= b.max.y && max.y >= b.min.y && min.z <= b.max.z &&
           max.z >= b.min.z;
  }
  // Where a ray (origin, 1/direction) is inside the box, clipped to [0, maxT]; false when nowhere.
  bool Slab(const Vector3& origin, const Vector3& invDir, float maxT, float& t0, float& t1) const;
};

// Here, so that the trees' walks, which test a box per node, inline it.
inline bool Aabb::Slab(const Vector3& o, const Vector3& inv, float maxT, float& t0, float& t1) const {
  t0 = 0;
  t1 = maxT;
  for (int i = 0; i < 3; ++i) {
    float a = (min[i] - o[i]) * inv[i], b = (max[i] - o[i]) * inv[i];
    if (std::isnan(a) || std::isnan(b)) {  // parallel to the slab and on its plane
      if (o[i] < min[i] || o[i] > max[i]) return false;
      continue;
    }
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

// Oriented box: centre, unit axes and half sizes along them.
struct Obb {
  Vector3 center;
  Vector3 axis[3];
  Vector3 half;
  static Obb From(const Vector3& center, const Quaternion& rotation, const Vector3& half);
  Aabb bounds() const;
  Vector3 ClosestPoint(const Vector3& p) const;
  bool Contains(const Vector3& p) const;
};

struct Sphere {
  Vector3 center;
  float radius;
};

// A segment swept by a sphere.
struct Capsule {
  Vector3 a, b;
  float radius;
};

struct Triangle {
  Vector3 a, b, c;
  Vector3 normal() const;  // the front face's unit normal (clockwise triangles face the viewer)
  Aabb bounds() const;
};

// The nearest surface a ray meets, its distance and outward normal.
struct RayResult {
  float distance;
  Vector3 normal;
};

// Ray tests. `dir` is unit length; a ray starting inside a solid does not report it, nor does a
// surface at or behind the origin.
bool RayObb(const Vector3& o, const Vector3& dir, float maxT, const Obb& box, RayResult& out);
bool RaySphere(const Vector3& o, const Vector3& dir, float maxT, const Sphere& s, RayResult& out);
bool RayCapsule(const Vector3& o, const Vector3& dir, float maxT, const Capsule& c, RayResult& out);
// Triangles are one-sided unless `twoSided`; u and v weigh b and c. The normal faces the ray.
bool RayTriangle(const Vector3& o, const Vector3& dir, float maxT, const Triangle& t, bool twoSided, RayResult& out,
                 float& u, float& v);

Vector3 ClosestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b);
Vector3 ClosestOnTriangle(const Vector3& p, const Triangle& t);
// Closest points of two segments.
void ClosestSegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2, Vector3& c1,
                           Vector3& c2);

// A query shape: the shape of an overlap test or of a sweep at one moment.
struct Shape {
  enum class Kind { Sphere, Capsule, Box } kind = Kind::Sphere;
  Sphere sphere{};
  Capsule capsule{};
  Obb box{};

  static Shape Of(const Sphere& s);
  static Shape Of(const Capsule& c);
  static Shape Of(const Obb& b);
  Shape Moved(const Vector3& by) const;
  Aabb bounds() const;
  // Half of the shape's thinnest size: sweeps step by less than this.
  float thickness() const;
  Vector3 center() const;
  // The point of the shape nearest to `p` (p itself when inside).
  Vector3 ClosestPoint(const Vector3& p) const;
};

// Overlap tests of a query shape against the collider shapes; touching counts.
bool Overlaps(const Shape& s, const Obb& box);
bool Overlaps(const Shape& s, const Sphere& sphere);
bool Overlaps(const Shape& s, const Capsule& capsule);
bool Overlaps(const Shape& s, const Triangle& tri);

bool IsFinite(const Vector3& v);

}  // namespace engine::geom
