#pragma once

#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"

namespace engine {

// The world-space box that holds a local box carried through `m` (rotation and scale included).
inline Bounds TransformBounds(const Matrix4x4& m, const Bounds& local) {
  Vector3 c = m.MultiplyPoint3x4(local.center);
  Vector3 e = local.extents;
  Vector3 out;
  for (int row = 0; row < 3; ++row)
    out[row] = Mathf::Abs(m(row, 0)) * e.x + Mathf::Abs(m(row, 1)) * e.y + Mathf::Abs(m(row, 2)) * e.z;
  Bounds b;
  b.center = c;
  b.extents = out;
  return b;
}

}  // namespace engine
