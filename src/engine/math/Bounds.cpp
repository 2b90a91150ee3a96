/*
 * Grows and queries an axis-aligned box through its two corners, which are worked out from centre
 * and half-size on demand. Growing by a point goes through SetMinMax, which turns corners back
 * into centre and extents; the queries leave the box unchanged. SqrDistance builds on
 * ClosestPoint.
 */
#include "engine/math/Bounds.h"

#include <cmath>

namespace engine {

void Bounds::Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }

void Bounds::Encapsulate(const Bounds& other) {
  Encapsulate(other.center - other.extents);
  Encapsulate(other.center + other.extents);
}

void Bounds::Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }

void Bounds::Expand(Vector3 amount) { extents += amount * 0.5f; }

bool Bounds::Contains(Vector3 p) const {
  const Vector3 mn = min(), mx = max();
  return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}

bool Bounds::Intersects(const Bounds& o) const {
  const Vector3 amn = min(), amx = max(), bmn = o.min(), bmx = o.max();
  return amn.x <= bmx.x && amx.x >= bmn.x && amn.y <= bmx.y && amx.y >= bmn.y && amn.z <= bmx.z && amx.z >= bmn.z;
}

bool Bounds::IntersectRay(const Ray& ray) const {
  float unused = 0;
  return IntersectRay(ray, unused);
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
  // Slab test.
  const Vector3 mn = min(), mx = max();
  // The axes narrow [tMin, tMax], the stretch of ray inside the slabs so far. With x faces at -1
  // and 1, a ray from x = -5 along +x gives 4 to 6.
  float tMin = -Mathf::Infinity;
  float tMax = Mathf::Infinity;
  for (int axis = 0; axis < 3; ++axis) {
    const float o = ray.origin[axis];
    const float d = ray.direction[axis];
    // Parallel to this pair of faces: dividing could give 0 / 0, so the origin's position alone
    // decides.
    if (std::fabs(d) < 1e-12f) {
      if (o < mn[axis] || o > mx[axis]) {
        distance = 0;
        return false;
      }
      continue;
    }
    float t1 = (mn[axis] - o) / d;
    float t2 = (mx[axis] - o) / d;
    // A negative direction meets the max face first.
    if (t1 > t2) std::swap(t1, t2);
    tMin = Mathf::Max(tMin, t1);
    tMax = Mathf::Min(tMax, t2);
    if (tMin > tMax) {
      distance = 0;
      return false;
    }
  }
  if (tMax < 0) {
    distance = 0;
    return false;
  }
  distance = tMin;
  return true;
}

Vector3 Bounds::ClosestPoint(Vector3 p) const { return Vector3::Max(min(), Vector3::Min(max(), p)); }

float Bounds::SqrDistance(Vector3 p) const { return (ClosestPoint(p) - p).sqrMagnitude(); }

std::string Bounds::ToString() const { return "Center: " + center.ToString() + ", Extents: " + extents.ToString(); }

}  // namespace engine
