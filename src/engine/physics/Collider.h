#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"

namespace engine {

class Mesh;

// A shape on an object, posed by its transform (lossy scale included) when it is read.
class Collider : public Component {
  MM_OBJECT(Collider, Component)
 public:
  bool enabled() const { return enabled_; }
  void set_enabled(bool on) { enabled_ = on; }
  bool isTrigger = false;
  float contactOffset = 0.01f;

  // World-space box around the shape.
  virtual Bounds bounds() const = 0;

 protected:
  Collider() = default;
  bool enabled_ = true;
};

class BoxCollider : public Collider {
  MM_OBJECT(BoxCollider, Collider)
 public:
  BoxCollider() = default;
  Bounds bounds() const override;

  Vector3 center{0, 0, 0};
  Vector3 size{1, 1, 1};
};

class SphereCollider : public Collider {
  MM_OBJECT(SphereCollider, Collider)
 public:
  SphereCollider() = default;
  Bounds bounds() const override;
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
  // The world centres of the two end spheres and their radius.
  void WorldSegment(Vector3& a, Vector3& b, float& worldRadius) const;

  Vector3 center{0, 0, 0};
  float radius = 0.5f;
  float height = 2;
  int direction = 1;  // 0 x, 1 y, 2 z
};

class MeshCollider : public Collider {
  MM_OBJECT(MeshCollider, Collider)
 public:
  MeshCollider() = default;
  Bounds bounds() const override;

  Ref<Mesh> sharedMesh;
  bool convex = false;
};

}  // namespace engine
