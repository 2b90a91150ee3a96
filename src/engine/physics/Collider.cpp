/*
 * Answers ray, overlap, sweep and closest-point queries for the collider types. Box, sphere and
 * capsule describe themselves as a world-space shape through Primitive, and the base class runs
 * the queries on it. MeshCollider queries triangles cooked on demand, while TerrainCollider works
 * on its height grid, solving rays cell by cell and cutting cells into triangles for the other
 * queries. The shape queries fill in the geometry of a hit; Collider::Raycast checks the
 * collider's state first and adds the collider reference.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Sweep.h"
#include "engine/physics/TerrainData.h"
#include "engine/render/BoundsTransform.h"
#include "engine/render/Mesh.h"

namespace engine {

namespace {

// A mirrored object has negative scale, while extents and radii need magnitudes.
Vector3 AbsScale(const Transform* t) {
  Vector3 s = t->lossyScale();
  return {Mathf::Abs(s.x), Mathf::Abs(s.y), Mathf::Abs(s.z)};
}

// The outward normal of a primitive at a point of its surface.
Vector3 SurfaceNormal(const geom::Shape& s, const Vector3& p, const Vector3& fallback) {
  Vector3 n = fallback;
  switch (s.kind) {
    case geom::Shape::Kind::Sphere: n = p - s.sphere.center; break;
    case geom::Shape::Kind::Capsule: n = p - geom::ClosestOnSegment(p, s.capsule.a, s.capsule.b); break;
    case geom::Shape::Kind::Box: {
      Vector3 d = p - s.box.center;
      float best = -1;
      // The face is the one whose axis uses the largest share of its half extent. With halves (1,
      // 4, 1) and an offset of (1, 2, 0) the ratios are 1, 0.5 and 0, so x wins although y is
      // farther out. The sign of the projection picks the side.
      for (int i = 0; i < 3; ++i) {
        float along = Vector3::Dot(d, s.box.axis[i]);
        float ratio = s.box.half[i] > 0 ? std::fabs(along) / s.box.half[i] : 0;
        if (ratio > best) best = ratio, n = s.box.axis[i] * (along < 0 ? -1.0f : 1.0f);
      }
      break;
    }
  }
  float len = n.magnitude();
  // A point at the sphere's center or on the capsule's segment gives no direction to normalise, so
  // the fallback is used.
  return len > 1e-6f ? n / len : fallback;
}

bool PrimitiveOverlaps(const geom::Shape& query, const geom::Shape& prim) {
  switch (prim.kind) {
    case geom::Shape::Kind::Box: return geom::Overlaps(query, prim.box);
    case geom::Shape::Kind::Sphere: return geom::Overlaps(query, prim.sphere);
    case geom::Shape::Kind::Capsule: return geom::Overlaps(query, prim.capsule);
  }
  return false;
}

// Fills a sweep hit from the moment of contact.
void ContactHit(const geom::Shape& shape, const Vector3& dir, float t, bool atStart, const Vector3& point,
                const Vector3& surfaceNormal, RaycastHit& hit) {
  hit.distance = t;
  // A shape that overlaps from the start has no moment of first contact, so the point is set to
  // zero and the normal to the reverse of the sweep.
  if (atStart) {
    hit.point = Vector3(0, 0, 0);
    hit.normal = dir * -1.0f;
    return;
  }
  hit.point = point;
  hit.normal = geom::ContactNormal(shape.Moved(dir * t), point, surfaceNormal);
}

}  // namespace

// ---- the common part ----

Collider::Collider() { PhysicsWorld::Get().Add(this); }

Collider::~Collider() {
  if (world_) world_->Remove(this);
}

// Also false when the bounds are infinite or NaN. out may have been written by then, so it counts
// only on true.
bool Collider::QueryBounds(geom::Aabb& out) const {
  geom::Shape s;
  if (!Primitive(s)) return false;
  out = s.bounds();
  return geom::IsFinite(out.min) && geom::IsFinite(out.max);
}

// Intersects the ray with the shape from Primitive. The point is o + dir * distance, so dir must
// have unit length for the distance to be in world units. The collider reference is left to the
// caller, and the triangle fields get neutral values because a primitive has no triangles.
bool Collider::RaycastShape(const Vector3& o, const Vector3& dir, float maxT, const ShapeQuery&,
                            RaycastHit& hit) const {
  geom::Shape s;
  if (!Primitive(s)) return false;
  geom::RayResult r{};
  bool met = false;
  switch (s.kind) {
    case geom::Shape::Kind::Box: met = geom::RayObb(o, dir, maxT, s.box, r); break;
    case geom::Shape::Kind::Sphere: met = geom::RaySphere(o, dir, maxT, s.sphere, r); break;
    case geom::Shape::Kind::Capsule: met = geom::RayCapsule(o, dir, maxT, s.capsule, r); break;
  }
  if (!met) return false;
  hit.distance = r.distance;
  hit.normal = r.normal;
  hit.point = o + dir * r.distance;
  hit.triangleIndex = -1;
  hit.barycentricCoordinate = Vector3(0, 0, 0);
  return true;
}

bool Collider::OverlapsShape(const geom::Shape& shape, const ShapeQuery&) const {
  geom::Shape s;
  return Primitive(s) && PrimitiveOverlaps(shape, s);
}

bool Collider::SweepShape(const geom::Shape& shape, const Vector3& dir, float maxT, const ShapeQuery&,
                          RaycastHit& hit) const {
  geom::Shape prim;
  if (!Primitive(prim)) return false;
  float t = 0;
  bool atStart = false;
  // FirstContact takes the overlap test as a callback, so the same search serves primitives here
  // and single triangles in the terrain sweep. The contact point is then worked out with the shape
  // moved to the distance found.
  auto overlaps = [&](const geom::Shape& s) { return PrimitiveOverlaps(s, prim); };
  if (!geom::FirstContact(shape, dir, maxT, prim.bounds(), overlaps, t, atStart)) return false;
  geom::Shape moved = shape.Moved(dir * t);
  Vector3 point = geom::ContactPoint(moved, [&](const Vector3& p) { return prim.ClosestPoint(p); });
  ContactHit(shape, dir, t, atStart, point, SurfaceNormal(prim, point, dir * -1.0f), hit);
  hit.triangleIndex = -1;
  return true;
}

// Without a valid shape the query point itself comes back.
Vector3 Collider::ClosestPointOnShape(const Vector3& p, const ShapeQuery&) const {
  geom::Shape s;
  return Primitive(s) ? s.ClosestPoint(p) : p;
}

// Tests this collider alone, and misses if it is disabled, marked for destruction or on an
// inactive object. The result is built in a local, so a miss leaves the caller's hit as it was.
bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  if (!enabled_ || destroyMarked() || !gameObject() || !gameObject()->activeInHierarchy()) return false;
  PhysicsWorld& world = PhysicsWorld::Get();
  Vector3 dir;
  if (!PhysicsWorld::CleanRay(ray.origin, ray.direction, maxDistance, dir)) return false;
  RaycastHit found;
  if (!RaycastShape(ray.origin, dir, maxDistance, world.shapeQuery(), found)) return false;
  found.colliderRef = const_cast<Collider*>(this);
  hit = found;
  return true;
}

Vector3 Collider::ClosestPoint(const Vector3& position) const {
  if (!geom::IsFinite(position)) return position;
  return ClosestPointOnShape(position, PhysicsWorld::Get().shapeQuery());
}

// ---- primitives ----

Bounds BoxCollider::bounds() const { return TransformBounds(transform()->localToWorldMatrix(), Bounds(center, size)); }

// Rotation goes into the box's axes and scale into its half extents: size (1, 1, 1) under scale
// (-2, 1, 1) gives halves (1, 0.5, 0.5).
bool BoxCollider::Primitive(geom::Shape& out) const {
  const Transform* t = transform();
  Vector3 half = Vector3::Scale(AbsScale(t), size) * 0.5f;
  out = geom::Shape::Of(geom::Obb::From(t->TransformPoint(center), t->rotation(), half));
  return geom::IsFinite(out.box.center) && geom::IsFinite(out.box.half);
}

// Reuses the last result while the transform's version, center and size are unchanged. center and
// size are plain fields that can be written directly, so they are compared by value. A failed
// result is kept too, in kept_.has.
bool BoxCollider::QueryBounds(geom::Aabb& out) const {
  const uint32_t version = transform()->version();
  auto same = [](const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
  if (!kept_.valid || kept_.version != version || !same(kept_.center, center) || !same(kept_.size, size)) {
    kept_.has = Collider::QueryBounds(kept_.box);
    kept_.version = version;
    kept_.center = center;
    kept_.size = size;
    kept_.valid = true;
  }
  out = kept_.box;
  return kept_.has;
}

Vector3 SphereCollider::worldCenter() const { return transform()->TransformPoint(center); }

// The largest axis scale is used, so the shape stays a sphere under uneven scale: radius 0.5 with
// scale (1, -3, 2) gives 1.5.
float SphereCollider::worldRadius() const {
  Vector3 s = AbsScale(transform());
  return Mathf::Abs(radius) * std::max({s.x, s.y, s.z});
}

Bounds SphereCollider::bounds() const {
  float r = worldRadius();
  return Bounds(worldCenter(), Vector3(r, r, r) * 2.0f);
}

bool SphereCollider::Primitive(geom::Shape& out) const {
  out = geom::Shape::Of(geom::Sphere{worldCenter(), worldRadius()});
  return geom::IsFinite(out.sphere.center) && std::isfinite(out.sphere.radius);
}

// Turns height, which includes both caps, into a segment between the cap centers. The radius takes
// the larger scale of the two axes across. With radius 0.5, height 2, direction 1 and scale (1, 3,
// 2) the world radius is 1 and half is 2 * 3 * 0.5 - 1 = 2. A capsule too short for its caps gets
// half = 0 and becomes a sphere.
void CapsuleCollider::WorldSegment(Vector3& a, Vector3& b, float& worldRadius) const {
  // direction is a plain field, so it is clamped before it indexes an axis: values below 0 act as
  // x, values above 2 as z.
  int axis = std::clamp(direction, 0, 2);
  Vector3 s = AbsScale(transform());
  float radial = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
  worldRadius = Mathf::Abs(radius) * radial;
  float half = std::max(Mathf::Abs(height) * s[axis] * 0.5f - worldRadius, 0.0f);
  Vector3 localAxis(axis == 0 ? 1.f : 0.f, axis == 1 ? 1.f : 0.f, axis == 2 ? 1.f : 0.f);
  Vector3 dir = transform()->TransformDirection(localAxis);
  Vector3 c = transform()->TransformPoint(center);
  a = c - dir * half;
  b = c + dir * half;
}

Bounds CapsuleCollider::bounds() const {
  Vector3 a, b;
  float r = 0;
  WorldSegment(a, b, r);
  Vector3 ext(r, r, r);
  Bounds out;
  out.SetMinMax(Vector3::Min(a, b) - ext, Vector3::Max(a, b) + ext);
  return out;
}

bool CapsuleCollider::Primitive(geom::Shape& out) const {
  geom::Capsule c{};
  WorldSegment(c.a, c.b, c.radius);
  out = geom::Shape::Of(c);
  return geom::IsFinite(c.a) && geom::IsFinite(c.b) && std::isfinite(c.radius);
}

// ---- meshes ----

Bounds MeshCollider::bounds() const {
  const Mesh* mesh = sharedMesh.get();
  if (!mesh) return Bounds(transform()->position(), Vector3(0, 0, 0));
  return TransformBounds(transform()->localToWorldMatrix(), mesh->bounds());
}

// Returns the cooked triangles, or null if there is no mesh or Cook refused it. The transform's
// matrix is part of the cook, so a moved object is cooked again, as is another mesh or a new
// version of the same one. A refusal is kept as well and not retried until one of these changes.
// The pointer leads to cooked_ itself, whose contents the next cook replaces.
const TriangleMesh* MeshCollider::Cooked() const {
  const Mesh* mesh = sharedMesh.get();
  if (!mesh) {
    // Clearing the state makes a mesh assigned later cook afresh and, if it is refused, be logged
    // again.
    cookedMesh_.reset();
    cooked_.Clear();
    cookedOnce_ = false;
    return nullptr;
  }
  const Transform* t = transform();
  const bool sameMesh = cookedOnce_ && cookedMesh_ == mesh;
  if (sameMesh && cookedMeshVersion_ == mesh->version() && cookedVersion_ == t->version())
    return cookedOk_ ? &cooked_ : nullptr;
  std::string error;
  // A refused mesh whose transform changed is cooked again but not logged again; otherwise a
  // moving object would repeat the message with each new position.
  const bool reported = sameMesh && !cookedOk_ && cookedMeshVersion_ == mesh->version();
  cookedOk_ = cooked_.Cook(mesh->vertices(), mesh->triangles(), t->localToWorldMatrix(), error);
  if (!cookedOk_ && !reported)
    LogError("MeshCollider '" + name() + "': mesh '" + mesh->name() + "' is refused (" + error +
             "); the collider hits nothing");
  cookedMesh_ = const_cast<Mesh*>(mesh);
  cookedMeshVersion_ = mesh->version();
  cookedVersion_ = t->version();
  cookedOnce_ = true;
  return cookedOk_ ? &cooked_ : nullptr;
}

bool MeshCollider::QueryBounds(geom::Aabb& out) const {
  const TriangleMesh* m = Cooked();
  if (!m || m->empty()) return false;
  out = m->bounds();
  return true;
}

bool MeshCollider::RaycastShape(const Vector3& o, const Vector3& dir, float maxT, const ShapeQuery& q,
                                RaycastHit& hit) const {
  const TriangleMesh* m = Cooked();
  if (!m) return false;
  int32_t tri = -1;
  geom::RayResult r{};
  Vector3 bary;
  // q.stack is dereferenced here and in the other mesh queries, so the ShapeQuery must carry one.
  if (!m->Raycast(o, dir, maxT, q.hitBackfaces, *q.stack, tri, r, bary)) return false;
  hit.distance = r.distance;
  hit.normal = r.normal;
  hit.point = o + dir * r.distance;
  hit.triangleIndex = tri;
  hit.barycentricCoordinate = bary;
  return true;
}

bool MeshCollider::OverlapsShape(const geom::Shape& shape, const ShapeQuery& q) const {
  const TriangleMesh* m = Cooked();
  return m && m->Overlaps(shape, *q.stack);
}

bool MeshCollider::SweepShape(const geom::Shape& shape, const Vector3& dir, float maxT, const ShapeQuery& q,
                              RaycastHit& hit) const {
  const TriangleMesh* m = Cooked();
  if (!m) return false;
  int32_t tri = -1;
  float t = 0;
  bool atStart = false;
  if (!m->Sweep(shape, dir, maxT, q.hitBackfaces, *q.stack, tri, t, atStart)) return false;
  // tri indexes the cooked triangles, and the hit reports it unchanged as triangleIndex.
  const geom::Triangle& face = m->triangles()[static_cast<std::size_t>(tri)];
  geom::Shape moved = shape.Moved(dir * t);
  Vector3 point = geom::ContactPoint(moved, [&](const Vector3& p) { return geom::ClosestOnTriangle(p, face); });
  Vector3 n = face.normal();
  // A face met from behind has its normal turned, so that it opposes the sweep.
  if (Vector3::Dot(n, dir) > 0) n = n * -1.0f;
  ContactHit(shape, dir, t, atStart, point, n, hit);
  hit.triangleIndex = tri;
  return true;
}

Vector3 MeshCollider::ClosestPointOnShape(const Vector3& p, const ShapeQuery& q) const {
  const TriangleMesh* m = Cooked();
  return m ? m->ClosestPoint(p, *q.stack) : p;
}

// ---- terrains ----

Bounds TerrainCollider::bounds() const {
  geom::Aabb b;
  Bounds out;
  if (!QueryBounds(b)) {
    out.center = transform()->position();
    return out;
  }
  out.SetMinMax(b.min, b.max);
  return out;
}

// Takes only the position from the transform, so rotation and scale do not affect a terrain. The
// box starts at the terrain's corner, not its center, and spans its lowest to highest height.
bool TerrainCollider::QueryBounds(geom::Aabb& out) const {
  const TerrainData* td = terrainData.get();
  if (!td) return false;
  Vector3 p = transform()->position();
  out = {p + Vector3(0, td->minHeight(), 0), p + Vector3(td->size().x, td->maxHeight(), td->size().z)};
  return geom::IsFinite(out.min) && geom::IsFinite(out.max);
}

// Calls fn(triangle, index) for the triangles of the cells under the box's x and z extent. Height
// is compared only with the box of the whole terrain, so callers must still test each triangle.
// The walk cannot be stopped early.
template <class Fn>
void TerrainCollider::ForCellTriangles(const geom::Aabb& box, Fn&& fn) const {
  const TerrainData* td = terrainData.get();
  geom::Aabb mine;
  if (!td || !QueryBounds(mine) || !mine.Overlaps(box)) return;
  const Vector3 p = transform()->position();
  // Index of the last cell: 5 samples along a side make 4 cells, 0 to 3. Clamping to it keeps x +
  // 1 and z + 1 within the samples.
  const int last = td->heightmapResolution() - 2;
  const float cw = td->cellWidth(), cl = td->cellLength();
  auto cell = [](float v, float size, int hi) {
    return std::clamp(static_cast<int>(std::floor(v / size)), 0, hi);
  };
  // With cells 2 wide, a box from 3 to 7 along the terrain's x covers cells 1 to 3.
  const int x0 = cell(box.min.x - p.x, cw, last), x1 = cell(box.max.x - p.x, cw, last);
  const int z0 = cell(box.min.z - p.z, cl, last), z1 = cell(box.max.z - p.z, cl, last);
  // Each cell as kSplit x kSplit squares of two triangles on its bilinear surface.
  constexpr int kSplit = 4;
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      const float h00 = td->GetHeight(x, z), h10 = td->GetHeight(x + 1, z), h01 = td->GetHeight(x, z + 1),
                  h11 = td->GetHeight(x + 1, z + 1);
      // Blends the cell's four heights at fractions u and v. On an edge the blend depends only on
      // the two samples there, so neighbouring cells meet without a gap.
      auto corner = [&](int i, int k) {
        const float u = static_cast<float>(i) / kSplit, v = static_cast<float>(k) / kSplit;
        const float h = h00 * (1 - u) * (1 - v) + h10 * u * (1 - v) + h01 * (1 - u) * v + h11 * u * v;
        return p + Vector3((static_cast<float>(x) + u) * cw, h, (static_cast<float>(z) + v) * cl);
      };
      // Numbers triangles by cell, 32 to a cell, so an index does not depend on the box. With 4
      // cells a row, cell x = 1, z = 2 starts at (2 * 4 + 1) * 32 = 288, and its square i = 2, k =
      // 1 has triangles 300 and 301.
      const int index = (z * (last + 1) + x) * 2 * kSplit * kSplit;
      for (int k = 0; k < kSplit; ++k)
        for (int i = 0; i < kSplit; ++i) {
          Vector3 c00 = corner(i, k), c10 = corner(i + 1, k), c01 = corner(i, k + 1), c11 = corner(i + 1, k + 1);
          const int sub = index + (k * kSplit + i) * 2;
          // Both triangles are wound so that Cross(b - a, c - a) points up, which SweepShape
          // relies on to tell front from back.
          fn(geom::Triangle{c00, c01, c11}, sub);
          fn(geom::Triangle{c00, c11, c10}, sub + 1);
        }
    }
}

// Walks the grid cells under the ray in order and solves for the crossing with each cell's
// bilinear surface, so the first accepted root is the nearest hit. It works on the exact surface
// in doubles, not on the triangles the other queries use.
bool TerrainCollider::RaycastShape(const Vector3& origin, const Vector3& dir, float maxT, const ShapeQuery& q,
                                   RaycastHit& hit) const {
  const TerrainData* td = terrainData.get();
  geom::Aabb box;
  if (!td || !QueryBounds(box)) return false;
  // A flat terrain has a box with no height; the margin gives the slab test some thickness to
  // meet.
  box.min.y -= 1e-3f;
  box.max.y += 1e-3f;
  float t0, t1;
  if (!box.Slab(origin, geom::Inverse(dir), maxT, t0, t1)) return false;
  const Vector3 p = transform()->position();
  const double ox = origin.x - p.x, oy = origin.y - p.y, oz = origin.z - p.z;
  const double cw = td->cellWidth(), cl = td->cellLength();
  const int last = td->heightmapResolution() - 2;
  auto cellOf = [](double v, double size, int hi) {
    return std::clamp(static_cast<int>(std::floor(v / size)), 0, hi);
  };
  int ix = cellOf(ox + dir.x * t0, cw, last), iz = cellOf(oz + dir.z * t0, cl, last);
  const int sx = dir.x > 0 ? 1 : -1, sz = dir.z > 0 ? 1 : -1;
  auto nextBoundary = [](double o, double d, int i, int s, double size) {
    if (d == 0) return std::numeric_limits<double>::infinity();
    // The ray distance at which the next cell border is crossed. From o = 2.5 with d = 0.5 in cell
    // 1 of size 2, the border at 4 is reached at (4 - 2.5) / 0.5 = 3. An axis the ray does not
    // move along gives infinity and so never limits the cell.
    return ((i + (s > 0 ? 1 : 0)) * size - o) / d;
  };
  double tx = nextBoundary(ox, dir.x, ix, sx, cw), tz = nextBoundary(oz, dir.z, iz, sz, cl);
  const double dtx = dir.x != 0 ? cw / std::fabs(dir.x) : 0, dtz = dir.z != 0 ? cl / std::fabs(dir.z) : 0;
  double t = t0;
  for (;;) {
    // The ray is in this cell from t to end: up to the nearer border, or to where it leaves the
    // box.
    const double end = std::min({tx, tz, static_cast<double>(t1)});
    // The cell's surface y = A + B u + C v + D u v along the ray gives a quadratic in t.
    const double h00 = td->GetHeight(ix, iz), h10 = td->GetHeight(ix + 1, iz), h01 = td->GetHeight(ix, iz + 1),
                 h11 = td->GetHeight(ix + 1, iz + 1);
    const double A = h00, B = h10 - h00, C = h01 - h00, D = h00 - h10 - h01 + h11;
    const double u0 = (ox - ix * cw) / cw, ut = dir.x / cw, v0 = (oz - iz * cl) / cl, vt = dir.z / cl;
    // The quadratic is the ray's height minus the surface's, positive above ground. On flat ground
    // at 1, a ray going straight down from 5 has a2 = 0, a1 = -1 and a0 = 4, so it hits at 4. u0
    // and v0 belong to the ray's origin, not its entry into the cell, so roots are distances along
    // the whole ray.
    const double a2 = -D * ut * vt;
    const double a1 = dir.y - B * ut - C * vt - D * (u0 * vt + v0 * ut);
    const double a0 = oy - A - B * u0 - C * v0 - D * u0 * v0;
    double roots[2];
    int n = 0;
    // With almost no curvature along the ray the equation is linear, and dividing by a2 would blow
    // up. If a1 is zero too, the ray runs parallel to the surface and has no crossing.
    if (std::fabs(a2) < 1e-12) {
      if (a1 != 0) roots[n++] = -a0 / a1;
    } else {
      const double disc = a1 * a1 - 4 * a2 * a0;
      if (disc >= 0) {
        const double s = std::sqrt(disc);
        roots[0] = (-a1 - s) / (2 * a2);
        roots[1] = (-a1 + s) / (2 * a2);
        // A negative a2 puts the larger root first, and the loop below must see the nearer one
        // first.
        if (roots[0] > roots[1]) std::swap(roots[0], roots[1]);
        n = 2;
      }
    }
    // Rounding can push a crossing on a shared border just outside both cells; the slack lets one
    // of them accept it.
    const double slack = 1e-6 * std::max(1.0, end);
    for (int k = 0; k < n; ++k) {
      const double r = roots[k];
      // Dropping roots up to kSurfaceEpsilon keeps a ray that starts on the surface from hitting
      // it at once.
      if (r < t - slack || r > end + slack || r <= geom::kSurfaceEpsilon || r > maxT) continue;
      // The derivative of the height difference at the root: negative means the ray is sinking
      // through the surface.
      const bool fromAbove = 2 * a2 * r + a1 < 0;  // the ray goes from above the surface to below
      if (!fromAbove && !q.hitBackfaces) continue;
      const double u = u0 + ut * r, v = v0 + vt * r;
      // The upward normal of a height field is (-dh/dx, 1, -dh/dz); dividing by the cell size
      // turns slopes per cell into slopes per unit of length.
      Vector3 normal(static_cast<float>(-(B + D * v) / cw), 1.0f, static_cast<float>(-(C + D * u) / cl));
      normal = normal.normalized();
      hit.distance = static_cast<float>(r);
      hit.point = origin + dir * hit.distance;
      hit.normal = fromAbove ? normal : normal * -1.0f;
      hit.triangleIndex = -1;
      hit.barycentricCoordinate = Vector3(0, 0, 0);
      return true;
    }
    if (end >= t1) return false;
    // Steps over the nearer border. At an exact corner z goes first, and x follows after a cell
    // span of zero length.
    if (tx < tz) {
      ix += sx;
      tx += dtx;
    } else {
      iz += sz;
      tz += dtz;
    }
    if (ix < 0 || iz < 0 || ix > last || iz > last) return false;
    t = end;
  }
}

bool TerrainCollider::OverlapsShape(const geom::Shape& shape, const ShapeQuery&) const {
  bool any = false;
  // The walk has no early exit, so once a triangle overlaps, the flag skips the costly test for
  // the rest.
  ForCellTriangles(shape.bounds(), [&](const geom::Triangle& tri, int) {
    if (!any) any = geom::Overlaps(shape, tri);
  });
  return any;
}

bool TerrainCollider::SweepShape(const geom::Shape& shape, const Vector3& dir, float maxT, const ShapeQuery& q,
                                 RaycastHit& hit) const {
  // Covers the start and end positions, and so the cells passed on the straight way between them.
  geom::Aabb swept = shape.bounds();
  swept.Grow(shape.Moved(dir * maxT).bounds());
  bool found = false;
  float best = maxT;
  bool bestStart = false;
  geom::Triangle face{};
  ForCellTriangles(swept, [&](const geom::Triangle& tri, int) {
    // Drops faces the sweep leaves from behind or runs along, unless back faces count.
    if (!q.hitBackfaces && Vector3::Dot(Vector3::Cross(tri.b - tri.a, tri.c - tri.a), dir) >= 0) return;
    float at = 0;
    bool start = false;
    auto overlaps = [&](const geom::Shape& s) { return geom::Overlaps(s, tri); };
    // best shrinks with each hit and limits the later searches. At equal distance the earlier
    // triangle stays, while a first contact at exactly maxT is still taken.
    if (!geom::FirstContact(shape, dir, best, tri.bounds(), overlaps, at, start) || (found && at >= best)) return;
    found = true;
    best = at;
    bestStart = start;
    face = tri;
  });
  if (!found) return false;
  geom::Shape moved = shape.Moved(dir * best);
  Vector3 point = geom::ContactPoint(moved, [&](const Vector3& p) { return geom::ClosestOnTriangle(p, face); });
  ContactHit(shape, dir, best, bestStart, point, face.normal(), hit);
  hit.triangleIndex = -1;
  return true;
}

Vector3 TerrainCollider::ClosestPointOnShape(const Vector3& p, const ShapeQuery&) const {
  const TerrainData* td = terrainData.get();
  if (!td) return p;
  const Vector3 pos = transform()->position();
  float ground = pos.y + td->GetInterpolatedHeight((p.x - pos.x) / td->size().x, (p.z - pos.z) / td->size().z);
  // Over the terrain, the ground straight above or below p is a known candidate, so nothing beyond
  // that distance can be nearer. The extra cell size leaves room for the triangles differing from
  // the interpolated height. A point 3 above ground with cells of 1 by 2 searches 5 each way.
  float reach = std::fabs(p.y - ground) + std::max(td->cellWidth(), td->cellLength());
  Vector3 best = p;
  float bestD = std::numeric_limits<float>::infinity();
  ForCellTriangles({p - Vector3(reach, reach, reach), p + Vector3(reach, reach, reach)},
                   [&](const geom::Triangle& tri, int) {
                     Vector3 c = geom::ClosestOnTriangle(p, tri);
                     float d = (c - p).sqrMagnitude();
                     if (d < bestD) bestD = d, best = c;
                   });
  return best;
}

// Makes the collider types and their members known to reflection. enabled goes through its setter,
// while fields such as center and size are bound directly and change without notice to the
// collider.
void ReflectColliders() {
  constexpr uint32_t kSer = Serialized | LuaRead | LuaWrite;
  constexpr float kInf = Physics::kInfinity;
  Reflect<Collider>()
      .Prop("enabled", &Collider::enabled, &Collider::set_enabled, kSer)
      .Field("isTrigger", &Collider::isTrigger)
      .Field("contactOffset", &Collider::contactOffset)
      .Prop("bounds", &Collider::bounds)
      .Method("ClosestPoint", &Collider::ClosestPoint)
      .Method(
          "Raycast",
          [](Collider& c, Vector3 origin, Vector3 dir, HitRecord& out, float maxDistance) {
            // Adapts the call to reflected types: the ray comes as two vectors and the hit leaves
            // as a HitRecord, which is written on a miss too. Left out, maxDistance defaults to
            // infinity.
            RaycastHit h;
            bool found = c.Raycast(Ray(origin, dir), h, maxDistance);
            out = Record(found, h);
            return found;
          },
          {Variant(kInf)});
  Reflect<BoxCollider>().Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
  Reflect<SphereCollider>().Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);
  Reflect<CapsuleCollider>()
      .Field("center", &CapsuleCollider::center)
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
  Reflect<MeshCollider>().Field("sharedMesh", &MeshCollider::sharedMesh).Field("convex", &MeshCollider::convex);
  Reflect<TerrainCollider>().Field("terrainData", &TerrainCollider::terrainData);
}

}  // namespace engine
