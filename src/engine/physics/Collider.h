#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/TriangleMesh.h"

namespace engine {

class Mesh;
class PhysicsWorld;
class TerrainData;

// What a world query asks of one collider besides its shape.
struct ShapeQuery {
  bool hitBackfaces = false;
  std::vector<int32_t>* stack = nullptr;  // the world's walk scratch
};

// A shape on an object, posed by its transform (lossy scale included) when it is read. Every
// collider belongs to the physics world of the engine it was made in.
class Collider : public Component {
  MM_OBJECT(Collider, Component)
 public:
  ~Collider() override;
  bool enabled() const { return enabled_; }
  void set_enabled(bool on) { enabled_ = on; }
  bool isTrigger = false;
  float contactOffset = 0.01f;

  // World-space box around the shape.
  virtual Bounds bounds() const = 0;

  // This collider alone: the nearest surface the ray meets within maxDistance, whatever its layer.
  // False for a disabled collider or an inactive object.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;
  // The point of the collider nearest to `position`; the position itself when it lies inside.
  Vector3 ClosestPoint(const Vector3& position) const;

  // The queries' view of the shape (world space). Box, sphere and capsule colliders are one
  // primitive; meshes and terrains answer through their triangles.
  virtual bool RaycastShape(const Vector3& origin, const Vector3& dir, float maxT, const ShapeQuery& q,
                            RaycastHit& hit) const;
  virtual bool OverlapsShape(const geom::Shape& shape, const ShapeQuery& q) const;
  // The first contact of `shape` moved along `dir` (unit) within maxT. A shape that overlaps at
  // the start gives distance 0.
  virtual bool SweepShape(const geom::Shape& shape, const Vector3& dir, float maxT, const ShapeQuery& q,
                          RaycastHit& hit) const;
  virtual Vector3 ClosestPointOnShape(const Vector3& p, const ShapeQuery& q) const;
  // The query box of the shape; empty (false) when the collider can hit nothing.
  virtual bool QueryBounds(geom::Aabb& out) const;
  // Primitive colliders fill their world shape.
  virtual bool Primitive(geom::Shape&) const { return false; }

  // Registration with the world (index in its list; -1 outside).
  PhysicsWorld* world_ = nullptr;
  int32_t worldIndex_ = -1;

 protected:
  Collider();
  bool enabled_ = true;
};

class BoxCollider : public Collider {
  MM_OBJECT(BoxCollider, Collider)
 public:
  BoxCollider() = default;
  Bounds bounds() const override;
  bool Primitive(geom::Shape& out) const override;
  // Kept from the last call while the transform's version, center and size stay the same: the
  // world asks every box each frame, and most of a crowd's click boxes stand still.
  bool QueryBounds(geom::Aabb& out) const override;

  Vector3 center{0, 0, 0};
  Vector3 size{1, 1, 1};

 private:
  struct KeptBox {
    bool valid = false, has = false;
    uint32_t version = 0;
    Vector3 center, size;
    geom::Aabb box;
  };
  mutable KeptBox kept_;
};

class SphereCollider : public Collider {
  MM_OBJECT(SphereCollider, Collider)
 public:
  SphereCollider() = default;
  Bounds bounds() const override;
  bool Primitive(geom::Shape& out) const override;
  // The world centre and radius: the radius grows with the largest scale axis.
  Vector3 worldCenter() const;
  float worldRadius() const;

  Vector3 center{0, 0, 0};
  float radius = 0.5f;
};

class CapsuleCollider : public Collider {
  MM_OBJECT(CapsuleCollider, Collider)
 public:
  CapsuleCollider() = default;
  Bounds bounds() const override;
  bool Primitive(geom::Shape& out) const override;
  // The world centres of the two end spheres and their radius.
  void WorldSegment(Vector3& a, Vector3& b, float& worldRadius) const;

  Vector3 center{0, 0, 0};
  float radius = 0.5f;
  float height = 2;
  int direction = 1;  // 0 x, 1 y, 2 z
};

// A triangle mesh, one-sided: rays meet only the faces turned toward them. Cooked into world
// space on first use and again when the mesh or the transform changes; a mesh with indices
// outside its vertices or with non-finite vertices is refused with an error and hits nothing.
class MeshCollider : public Collider {
  MM_OBJECT(MeshCollider, Collider)
 public:
  MeshCollider() = default;
  Bounds bounds() const override;
  bool RaycastShape(const Vector3& origin, const Vector3& dir, float maxT, const ShapeQuery& q,
                    RaycastHit& hit) const override;
  bool OverlapsShape(const geom::Shape& shape, const ShapeQuery& q) const override;
  bool SweepShape(const geom::Shape& shape, const Vector3& dir, float maxT, const ShapeQuery& q,
                  RaycastHit& hit) const override;
  Vector3 ClosestPointOnShape(const Vector3& p, const ShapeQuery& q) const override;
  bool QueryBounds(geom::Aabb& out) const override;

  Ref<Mesh> sharedMesh;
  bool convex = false;

  // The cooked triangles (null when the mesh is missing or refused).
  const TriangleMesh* Cooked() const;

 private:
  mutable TriangleMesh cooked_;
  mutable Ref<Mesh> cookedMesh_;
  mutable uint32_t cookedVersion_ = 0, cookedMeshVersion_ = 0;
  mutable bool cookedOnce_ = false, cookedOk_ = false;
};

// A height field over a terrain's grid: its corner is the object's position (rotation and scale
// play no part). Rays meet the bilinear surface of each cell from above.
class TerrainCollider : public Collider {
  MM_OBJECT(TerrainCollider, Collider)
 public:
  TerrainCollider() = default;
  Bounds bounds() const override;
  bool RaycastShape(const Vector3& origin, const Vector3& dir, float maxT, const ShapeQuery& q,
                    RaycastHit& hit) const override;
  bool OverlapsShape(const geom::Shape& shape, const ShapeQuery& q) const override;
  bool SweepShape(const geom::Shape& shape, const Vector3& dir, float maxT, const ShapeQuery& q,
                  RaycastHit& hit) const override;
  Vector3 ClosestPointOnShape(const Vector3& p, const ShapeQuery& q) const override;
  bool QueryBounds(geom::Aabb& out) const override;

  Ref<TerrainData> terrainData;

 private:
  // Calls fn(triangle, index) for the two triangles of every cell under the box (in world space).
  template <class Fn>
  void ForCellTriangles(const geom::Aabb& box, Fn&& fn) const;
};

}  // namespace engine
