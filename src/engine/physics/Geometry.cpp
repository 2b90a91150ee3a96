/*
 * Answers geometric questions about rays, boxes, spheres, capsules and triangles: where a ray
 * first enters a solid or meets a triangle, which point of a shape lies nearest, and whether two
 * shapes overlap. Sphere and capsule overlaps mostly come down to a nearest-point distance
 * compared with a radius, so they rest on the closest-point functions, while box against box or
 * triangle looks for a separating axis. Touching counts as overlap. The sphere and capsule ray
 * tests take a unit direction, and a ray that starts inside a solid reports no hit. Nothing is
 * kept between calls.
 */
#include "engine/physics/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::geom {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// Radius of a box's projection on an axis.
float ProjectedRadius(const Obb& b, const Vector3& axis) {
  // The result scales with the length of the axis, so callers may pass an axis that is not unit as
  // long as everything they compare is projected on that same axis.
  return b.half.x * std::fabs(Vector3::Dot(b.axis[0], axis)) + b.half.y * std::fabs(Vector3::Dot(b.axis[1], axis)) +
         b.half.z * std::fabs(Vector3::Dot(b.axis[2], axis));
}

// The least distance from a segment to a convex set, found by a golden-section search over the
// segment (the distance to a convex set is convex along a line).
template <class Closest>
float SegmentDistance(const Vector3& a, const Vector3& b, Closest&& closest) {
  auto f = [&](float t) {
    Vector3 p = a + (b - a) * t;
    return (p - closest(p)).magnitude();
  };
  // The inverse golden ratio lets one of the two probes serve again in the next round, so each
  // round costs a single new closest-point call. The interval shrinks to 0.618 of its length each
  // time and falls below 1e-6 after about 29 rounds; the cap of 40 only bounds the loop.
  constexpr float kRatio = 0.618034f;
  float lo = 0, hi = 1;
  float x1 = hi - kRatio * (hi - lo), x2 = lo + kRatio * (hi - lo);
  float f1 = f(x1), f2 = f(x2);
  for (int i = 0; i < 40 && hi - lo > 1e-6f; ++i) {
    if (f1 < f2) {
      // The minimum lies left of x2. The order of assignments matters: x2 must be handed to hi
      // before it takes x1. From 0..1 with probes 0.382 and 0.618, the interval becomes 0..0.618,
      // the old 0.382 becomes x2, and only x1 = 0.236 is evaluated.
      hi = x2, x2 = x1, f2 = f1;
      x1 = hi - kRatio * (hi - lo);
      f1 = f(x1);
    } else {
      lo = x1, x1 = x2, f1 = f2;
      x2 = lo + kRatio * (hi - lo);
      f2 = f(x2);
    }
  }
  // The probes approach the ends but never land on them, so both ends are measured too; a minimum
  // at an end is then exact.
  return std::min({f1, f2, f(0), f(1)});
}

bool SegmentCrossesTriangle(const Vector3& a, const Vector3& b, const Triangle& t) {
  Vector3 d = b - a;
  float len = d.magnitude();
  // A segment without length has no direction to cast along. The capsule test that calls this
  // checks both end points itself afterwards.
  if (len <= 0) return false;
  RayResult r{};
  float u = 0, v = 0;
  Vector3 dir = d / len;
  // The ray test skips a surface at the origin; a segment starting on the triangle touches it.
  if ((ClosestOnTriangle(a, t) - a).sqrMagnitude() < 1e-12f) return true;
  // With a unit direction, the segment's length is the ray's limit. The test is two-sided because
  // a segment may pierce the triangle from either side.
  return RayTriangle(a, dir, len, t, true, r, u, v);
}

bool SeparatedOn(const Vector3& axis, const Obb& box, const Vector3* pts, int n) {
  // The cross product of nearly parallel edges is almost zero and carries no usable direction.
  // Answering false only means this axis proves nothing; the remaining axes decide.
  if (axis.sqrMagnitude() < 1e-10f) return false;
  float c = Vector3::Dot(box.center, axis);
  float r = ProjectedRadius(box, axis);
  float mn = kInf, mx = -kInf;
  for (int i = 0; i < n; ++i) {
    float p = Vector3::Dot(pts[i], axis);
    mn = std::min(mn, p);
    mx = std::max(mx, p);
  }
  return mn > c + r || mx < c - r;
}

}  // namespace

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The bounds are inverted so that the first Grow sets both corners to the added point, and growing
// another box by an empty one leaves it unchanged.
Aabb Aabb::Empty() { return {Vector3(kInf, kInf, kInf), Vector3(-kInf, -kInf, -kInf)}; }

void Aabb::Grow(const Vector3& p) {
  min = Vector3::Min(min, p);
  max = Vector3::Max(max, p);
}

void Aabb::Grow(const Aabb& b) {
  min = Vector3::Min(min, b.min);
  max = Vector3::Max(max, b.max);
}

Obb Obb::From(const Vector3& center, const Quaternion& rotation, const Vector3& half) {
  Obb b;
  b.center = center;
  b.axis[0] = rotation * Vector3(1, 0, 0);
  b.axis[1] = rotation * Vector3(0, 1, 0);
  b.axis[2] = rotation * Vector3(0, 0, 1);
  // Half sizes are kept non-negative, since a negative one would turn the ranges in ClosestPoint
  // and Contains inside out.
  b.half = Vector3(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z));
  return b;
}

Aabb Obb::bounds() const {
  Vector3 e;
  // Each world axis collects the reach of all three box axes. A cube of half size 1 turned 45
  // degrees about y reaches 0.707 + 0 + 0.707 = 1.414 along x.
  for (int i = 0; i < 3; ++i)
    e[i] = half.x * std::fabs(axis[0][i]) + half.y * std::fabs(axis[1][i]) + half.z * std::fabs(axis[2][i]);
  return {center - e, center + e};
}

Vector3 Obb::ClosestPoint(const Vector3& p) const {
  Vector3 d = p - center, q = center;
  // The axes must be unit and perpendicular, so each can be clamped on its own. Offsets already
  // within the half sizes pass through, which gives back a point inside the box.
  for (int i = 0; i < 3; ++i) q = q + axis[i] * std::clamp(Vector3::Dot(d, axis[i]), -half[i], half[i]);
  return q;
}

bool Obb::Contains(const Vector3& p) const {
  Vector3 d = p - center;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(Vector3::Dot(d, axis[i])) > half[i]) return false;
  return true;
}

Vector3 Triangle::normal() const { return Vector3::Cross(b - a, c - a).normalized(); }

Aabb Triangle::bounds() const {
  return {Vector3::Min(Vector3::Min(a, b), c), Vector3::Max(Vector3::Max(a, b), c)};
}

bool RayObb(const Vector3& o, const Vector3& dir, float maxT, const Obb& box, RayResult& out) {
  Vector3 d = o - box.center;
  // The ray is inside the box while it is between all three pairs of faces: from the latest entry
  // to the earliest exit.
  float tEnter = -kInf, tExit = kInf;
  int enterAxis = -1;
  float enterSign = 0;
  for (int i = 0; i < 3; ++i) {
    float po = Vector3::Dot(d, box.axis[i]), pd = Vector3::Dot(dir, box.axis[i]);
    // A ray parallel to this pair of faces never crosses them, so it either misses at once or the
    // pair sets no limit. This also keeps the division below away from zero.
    if (std::fabs(pd) < 1e-12f) {
      if (po < -box.half[i] || po > box.half[i]) return false;
      continue;
    }
    float a = (-box.half[i] - po) / pd, b = (box.half[i] - po) / pd;
    float sign = -1;  // entering through the negative face
    // A ray running against the axis meets the positive face first. For an origin at -5 and half
    // size 1 with pd = 1, a = 4 and b = 6, so no swap happens and the normal points to the
    // negative side.
    if (a > b) std::swap(a, b), sign = 1;
    if (a > tEnter) tEnter = a, enterAxis = i, enterSign = sign;
    tExit = std::min(tExit, b);
    if (tEnter > tExit) return false;
  }
  // Inside (or on the surface, leaving): nothing to report.
  if (enterAxis < 0 || tEnter <= kSurfaceEpsilon || tEnter > maxT) return false;
  out.distance = tEnter;
  out.normal = box.axis[enterAxis] * enterSign;
  return true;
}

bool RaySphere(const Vector3& o, const Vector3& dir, float maxT, const Sphere& s, RayResult& out) {
  Vector3 m = o - s.center;
  float b = Vector3::Dot(m, dir);
  float c = m.sqrMagnitude() - s.radius * s.radius;
  // The origin is inside or on the sphere, or the ray is heading away from its centre.
  if (c <= 0 || b > 0) return false;
  float disc = b * b - c;
  if (disc < 0) return false;
  // The smaller root is the entry point. For a unit sphere at the origin and a ray from x = -5
  // along +x, b = -5, c = 24 and disc = 1, so t = 5 - 1 = 4.
  float t = -b - std::sqrt(disc);
  if (t <= kSurfaceEpsilon || t > maxT) return false;
  out.distance = t;
  out.normal = (o + dir * t - s.center).normalized();
  return true;
}

bool RayCapsule(const Vector3& o, const Vector3& dir, float maxT, const Capsule& cap, RayResult& out) {
  float r2 = cap.radius * cap.radius;
  // This must cover the whole capsule before the parts are tried, or a ray starting inside the
  // cylinder could report the inner side of an end sphere.
  if ((o - ClosestOnSegment(o, cap.a, cap.b)).sqrMagnitude() <= r2) return false;
  bool hit = false;
  RayResult best{maxT, {}};
  RayResult r{};
  // Each hit shortens best.distance, so the later tests can only replace it with one at least as
  // near.
  for (const Vector3& end : {cap.a, cap.b})
    if (RaySphere(o, dir, best.distance, {end, cap.radius}, r)) best = r, hit = true;
  Vector3 d = cap.b - cap.a, m = o - cap.a;
  float dd = d.sqrMagnitude(), md = Vector3::Dot(m, d), nd = Vector3::Dot(dir, d), mn = Vector3::Dot(m, dir);
  // Zero when the ray runs along the capsule's axis; only the end spheres can be met then, and the
  // division by a is skipped.
  float a = dd - nd * nd;
  if (dd > 0 && a > 1e-12f * dd) {
    // The side equation is multiplied through by dd, which spares normalizing the axis. For an
    // axis from (0,0,0) to (0,2,0), radius 0.5 and a ray from (-3,1,0) along +x: a = 4, b = -12, c
    // = 35, disc = 4, so t = 2.5.
    float k = m.sqrMagnitude() - r2;
    float c = dd * k - md * md;
    float b = dd * mn - nd * md;
    float disc = b * b - a * c;
    if (disc >= 0) {
      float t = (-b - std::sqrt(disc)) / a;
      // The hit's position along the axis, also scaled by dd: 0 is cap.a and dd is cap.b. Outside
      // that range the infinite cylinder was hit, not the capsule.
      float s = md + t * nd;
      if (t > kSurfaceEpsilon && t <= best.distance && s >= 0 && s <= dd) {
        Vector3 p = o + dir * t;
        best = {t, (p - (cap.a + d * (s / dd))).normalized()};
        hit = true;
      }
    }
  }
  if (hit) out = best;
  return hit;
}

bool RayTriangle(const Vector3& o, const Vector3& dir, float maxT, const Triangle& tri, bool twoSided, RayResult& out,
                 float& u, float& v) {
  Vector3 e1 = tri.b - tri.a, e2 = tri.c - tri.a;
  Vector3 p = Vector3::Cross(dir, e2);
  float det = Vector3::Dot(e1, p);  // positive when the ray meets the front face
  // A one-sided test drops the negative det of back faces as well as values near zero, where the
  // division would blow up.
  if (twoSided ? std::fabs(det) < 1e-12f : det < 1e-12f) return false;
  float inv = 1.0f / det;
  Vector3 s = o - tri.a;
  // u and v are the weights of tri.b and tri.c at the hit, which is a + e1 * u + e2 * v. They may
  // be overwritten even when the result is false, unlike out.
  u = Vector3::Dot(s, p) * inv;
  if (u < 0 || u > 1) return false;
  Vector3 q = Vector3::Cross(s, e1);
  v = Vector3::Dot(dir, q) * inv;
  if (v < 0 || u + v > 1) return false;
  float t = Vector3::Dot(e2, q) * inv;
  if (t <= kSurfaceEpsilon || t > maxT) return false;
  Vector3 n = Vector3::Cross(e1, e2).normalized();
  out.distance = t;
  // The normal is turned to face the side the ray comes from.
  out.normal = det > 0 ? n : n * -1.0f;
  return true;
}

Vector3 ClosestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
  Vector3 d = b - a;
  float dd = d.sqrMagnitude();
  if (dd <= 0) return a;
  return a + d * Clamp01(Vector3::Dot(p - a, d) / dd);
}

Vector3 ClosestOnTriangle(const Vector3& p, const Triangle& t) {
  const Vector3 &a = t.a, &b = t.b, &c = t.c;
  Vector3 ab = b - a, ac = c - a, ap = p - a;
  float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
  // The plane is split into regions by corner, edge and face, tried in turn. Here the point lies
  // behind corner a along both of its edges.
  if (d1 <= 0 && d2 <= 0) return a;
  Vector3 bp = p - b;
  float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  float vc = d1 * d4 - d3 * d2;
  // vc is the unscaled weight of c; at or below zero the point lies on or beyond edge ab. For a =
  // (0,0,0), b = (2,0,0), c = (0,2,0) and p = (1,-1,0), d1 = 2, d3 = -2 and vc = -8, giving a + ab
  // * 0.5 = (1,0,0).
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  Vector3 cp = p - c;
  float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  float denom = va + vb + vc;
  if (denom == 0) return a;  // a degenerate triangle
  // The projection falls inside the triangle, and the three weights are scaled to sum to 1.
  float inv = 1.0f / denom;
  return a + ab * (vb * inv) + ac * (vc * inv);
}

void ClosestSegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2, Vector3& c1,
                           Vector3& c2) {
  Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = d1.sqrMagnitude(), e = d2.sqrMagnitude(), f = Vector3::Dot(d2, r);
  float s = 0, t = 0;
  if (a <= 1e-12f && e <= 1e-12f) {
    c1 = p1, c2 = p2;
    return;
  }
  if (a <= 1e-12f) {
    t = Clamp01(f / e);
  } else {
    float c = Vector3::Dot(d1, r);
    if (e <= 1e-12f) {
      s = Clamp01(-c / a);
    } else {
      float b = Vector3::Dot(d1, d2), denom = a * e - b * b;
      // A zero denom means parallel segments, where s can start at 0; t and the clamps below then
      // settle the pair.
      s = denom != 0 ? Clamp01((b * f - c * e) / denom) : 0;
      t = (b * s + f) / e;
      // Once t is clamped to an end of the second segment, the earlier s no longer fits and is
      // solved again for that end.
      if (t < 0) t = 0, s = Clamp01(-c / a);
      else if (t > 1) t = 1, s = Clamp01((b - c) / a);
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
}

Shape Shape::Of(const Sphere& s) {
  Shape out;
  out.kind = Kind::Sphere;
  out.sphere = s;
  return out;
}

Shape Shape::Of(const Capsule& c) {
  Shape out;
  out.kind = Kind::Capsule;
  out.capsule = c;
  return out;
}

Shape Shape::Of(const Obb& b) {
  Shape out;
  out.kind = Kind::Box;
  out.box = b;
  return out;
}

Shape Shape::Moved(const Vector3& by) const {
  Shape s = *this;
  // Every member is shifted whatever the kind, so no switch is needed; radii, half sizes and axes
  // stay as they are.
  s.sphere.center = s.sphere.center + by;
  s.capsule.a = s.capsule.a + by;
  s.capsule.b = s.capsule.b + by;
  s.box.center = s.box.center + by;
  return s;
}

Aabb Shape::bounds() const {
  switch (kind) {
    case Kind::Sphere: {
      Vector3 r(sphere.radius, sphere.radius, sphere.radius);
      return {sphere.center - r, sphere.center + r};
    }
    case Kind::Capsule: {
      Vector3 r(capsule.radius, capsule.radius, capsule.radius);
      return {Vector3::Min(capsule.a, capsule.b) - r, Vector3::Max(capsule.a, capsule.b) + r};
    }
    case Kind::Box: return box.bounds();
  }
  return {};
}

float Shape::thickness() const {
  switch (kind) {
    case Kind::Sphere: return sphere.radius;
    case Kind::Capsule: return capsule.radius;
    case Kind::Box: return std::min({box.half.x, box.half.y, box.half.z});
  }
  return 0;
}

Vector3 Shape::center() const {
  switch (kind) {
    case Kind::Sphere: return sphere.center;
    case Kind::Capsule: return (capsule.a + capsule.b) * 0.5f;
    case Kind::Box: return box.center;
  }
  return {};
}

Vector3 Shape::ClosestPoint(const Vector3& p) const {
  auto ball = [&](const Vector3& c, float r) {
    Vector3 d = p - c;
    float len = d.magnitude();
    // Returning p for an inside point also avoids dividing by zero when p is the centre.
    return len <= r ? p : c + d * (r / len);
  };
  switch (kind) {
    case Kind::Sphere: return ball(sphere.center, sphere.radius);
    case Kind::Capsule: return ball(ClosestOnSegment(p, capsule.a, capsule.b), capsule.radius);
    case Kind::Box: return box.ClosestPoint(p);
  }
  return p;
}

bool Overlaps(const Shape& s, const Obb& box) {
  switch (s.kind) {
    case Shape::Kind::Sphere:
      return (box.ClosestPoint(s.sphere.center) - s.sphere.center).sqrMagnitude() <= s.sphere.radius * s.sphere.radius;
    // A capsule is every point within its radius of its axis segment, so the axis's least distance
    // to the box decides.
    case Shape::Kind::Capsule:
      return SegmentDistance(s.capsule.a, s.capsule.b, [&](const Vector3& p) { return box.ClosestPoint(p); }) <=
             s.capsule.radius;
    case Shape::Kind::Box: {
      const Obb& a = s.box;
      Vector3 d = box.center - a.center;
      auto separated = [&](const Vector3& axis) {
        if (axis.sqrMagnitude() < 1e-10f) return false;
        return std::fabs(Vector3::Dot(d, axis)) > ProjectedRadius(a, axis) + ProjectedRadius(box, axis);
      };
      // Two boxes are apart exactly when one of 15 axes separates them: three face directions of
      // each, then the nine edge cross products, which catch boxes that pass edge to edge.
      for (int i = 0; i < 3; ++i)
        if (separated(a.axis[i]) || separated(box.axis[i])) return false;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          if (separated(Vector3::Cross(a.axis[i], box.axis[j]))) return false;
      return true;
    }
  }
  return false;
}

bool Overlaps(const Shape& s, const Sphere& sphere) {
  float r = sphere.radius;
  switch (s.kind) {
    case Shape::Kind::Sphere:
      // Growing one sphere by the other's radius leaves a distance between centres: radii 1 and 2
      // with centres 3 apart give 9 <= 9, a touch.
      r += s.sphere.radius;
      return (s.sphere.center - sphere.center).sqrMagnitude() <= r * r;
    case Shape::Kind::Capsule:
      r += s.capsule.radius;
      return (ClosestOnSegment(sphere.center, s.capsule.a, s.capsule.b) - sphere.center).sqrMagnitude() <= r * r;
    case Shape::Kind::Box: return (s.box.ClosestPoint(sphere.center) - sphere.center).sqrMagnitude() <= r * r;
  }
  return false;
}

bool Overlaps(const Shape& s, const Capsule& capsule) {
  float r = capsule.radius;
  switch (s.kind) {
    case Shape::Kind::Sphere:
      r += s.sphere.radius;
      return (ClosestOnSegment(s.sphere.center, capsule.a, capsule.b) - s.sphere.center).sqrMagnitude() <= r * r;
    case Shape::Kind::Capsule: {
      Vector3 c1, c2;
      ClosestSegmentSegment(s.capsule.a, s.capsule.b, capsule.a, capsule.b, c1, c2);
      r += s.capsule.radius;
      return (c1 - c2).sqrMagnitude() <= r * r;
    }
    case Shape::Kind::Box:
      return SegmentDistance(capsule.a, capsule.b, [&](const Vector3& p) { return s.box.ClosestPoint(p); }) <= r;
  }
  return false;
}

bool Overlaps(const Shape& s, const Triangle& tri) {
  switch (s.kind) {
    case Shape::Kind::Sphere:
      return (ClosestOnTriangle(s.sphere.center, tri) - s.sphere.center).sqrMagnitude() <=
             s.sphere.radius * s.sphere.radius;
    case Shape::Kind::Capsule: {
      const Capsule& c = s.capsule;
      // An axis that pierces the middle of a large triangle can be far from its edges with both
      // ends far away, so the distance tests below would miss it.
      if (SegmentCrossesTriangle(c.a, c.b, tri)) return true;
      float r2 = c.radius * c.radius;
      // When the axis does not cross the triangle, the nearest pair involves an end of the axis or
      // an edge of the triangle, so these tests and the edge loop cover the rest.
      if ((ClosestOnTriangle(c.a, tri) - c.a).sqrMagnitude() <= r2) return true;
      if ((ClosestOnTriangle(c.b, tri) - c.b).sqrMagnitude() <= r2) return true;
      const Vector3* v[3] = {&tri.a, &tri.b, &tri.c};
      for (int i = 0; i < 3; ++i) {
        Vector3 c1, c2;
        ClosestSegmentSegment(c.a, c.b, *v[i], *v[(i + 1) % 3], c1, c2);
        if ((c1 - c2).sqrMagnitude() <= r2) return true;
      }
      return false;
    }
    case Shape::Kind::Box: {
      const Obb& b = s.box;
      Vector3 pts[3] = {tri.a, tri.b, tri.c};
      Vector3 edges[3] = {tri.b - tri.a, tri.c - tri.b, tri.a - tri.c};
      for (int i = 0; i < 3; ++i)
        if (SeparatedOn(b.axis[i], b, pts, 3)) return false;
      // The cross product of two edges is the triangle's normal. With the three box axes before it
      // and the nine edge pairs after it, 13 axes are tried.
      if (SeparatedOn(Vector3::Cross(edges[0], edges[1]), b, pts, 3)) return false;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          if (SeparatedOn(Vector3::Cross(b.axis[i], edges[j]), b, pts, 3)) return false;
      return true;
    }
  }
  return false;
}

}  // namespace engine::geom
