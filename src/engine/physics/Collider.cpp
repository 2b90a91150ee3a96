#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/BoundsTransform.h"
#include "engine/render/Mesh.h"

namespace engine {

namespace {
Vector3 AbsScale(const Transform* t) {
  Vector3 s = t->lossyScale();
  return {Mathf::Abs(s.x), Mathf::Abs(s.y), Mathf::Abs(s.z)};
}
}  // namespace

Bounds BoxCollider::bounds() const { return TransformBounds(transform()->localToWorldMatrix(), Bounds(center, size)); }

Vector3 SphereCollider::worldCenter() const { return transform()->TransformPoint(center); }

float SphereCollider::worldRadius() const {
  Vector3 s = AbsScale(transform());
  return Mathf::Abs(radius) * std::max({s.x, s.y, s.z});
}

Bounds SphereCollider::bounds() const {
  float r = worldRadius();
  return Bounds(worldCenter(), Vector3(r, r, r) * 2.0f);
}

void CapsuleCollider::WorldSegment(Vector3& a, Vector3& b, float& worldRadius) const {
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

Bounds MeshCollider::bounds() const {
  const Mesh* mesh = sharedMesh.get();
  if (!mesh) return Bounds(transform()->position(), Vector3(0, 0, 0));
  return TransformBounds(transform()->localToWorldMatrix(), mesh->bounds());
}

}  // namespace engine
