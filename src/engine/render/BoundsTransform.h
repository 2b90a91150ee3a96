#pragma once

#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"

namespace engine {

// The world-space box that holds a local box carried through `m` (rotation and scale included).
inline Bounds TransformBounds(const Matrix4x4& m, const Bounds& local) {
  const Vector3 e = local.extents;
  Bounds b;
  b.center = m.MultiplyPoint3x4(local.center);
  // Each world extent is a row of the absolute upper 3x3 times the local extents; the cells are
  // read directly, as every visible renderer's box passes here each frame.
  b.extents = Vector3(Mathf::Abs(m.m00) * e.x + Mathf::Abs(m.m01) * e.y + Mathf::Abs(m.m02) * e.z,
                      Mathf::Abs(m.m10) * e.x + Mathf::Abs(m.m11) * e.y + Mathf::Abs(m.m12) * e.z,
                      Mathf::Abs(m.m20) * e.x + Mathf::Abs(m.m21) * e.y + Mathf::Abs(m.m22) * e.z);
  return b;
}

}  // namespace engine
