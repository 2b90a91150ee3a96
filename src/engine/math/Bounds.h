#pragma once

#include <string>

#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

namespace engine {

// Axis-aligned box as centre and half-size.
struct Bounds {
  Vector3 center;
  Vector3 extents;

  constexpr Bounds() = default;
  // `size` is the full size; extents are half of it.
  constexpr Bounds(Vector3 center_, Vector3 size) : center(center_), extents(size * 0.5f) {}

  constexpr Vector3 size() const { return extents * 2.0f; }
  constexpr void SetSize(Vector3 s) { extents = s * 0.5f; }
  constexpr Vector3 min() const { return center - extents; }
  constexpr Vector3 max() const { return center + extents; }
  void SetMin(Vector3 v) { SetMinMax(v, max()); }
  void SetMax(Vector3 v) { SetMinMax(min(), v); }
  constexpr void SetMinMax(Vector3 mn, Vector3 mx) {
    extents = (mx - mn) * 0.5f;
    center = mn + extents;
  }

  // Grows the box so that it holds the point / the other box.
  void Encapsulate(Vector3 point);
  void Encapsulate(const Bounds& other);
  // Grows the full size by `amount` along every axis.
  void Expand(float amount);
  void Expand(Vector3 amount);

  // Faces count as inside.
  bool Contains(Vector3 point) const;
  // Touching boxes intersect.
  bool Intersects(const Bounds& other) const;
  bool IntersectRay(const Ray& ray) const;
  // Distance along the ray to where it enters the box; negative when the
  // origin lies inside (the entry point is behind it). False when the ray
  // misses or the box lies wholly behind the origin.
  bool IntersectRay(const Ray& ray, float& distance) const;
  // 0 inside the box.
  float SqrDistance(Vector3 point) const;
  // The point itself when inside.
  Vector3 ClosestPoint(Vector3 point) const;

  // "Center: (x, y, z), Extents: (x, y, z)".
  std::string ToString() const;
};

constexpr bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
constexpr bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }

}  // namespace engine
