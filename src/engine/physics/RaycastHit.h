#pragma once

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class Transform;

// One surface a cast met.
struct RaycastHit {
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};
  Vector3 barycentricCoordinate{0, 0, 0};  // of the mesh triangle's corners
  float distance = 0;
  int32_t triangleIndex = -1;  // mesh hits only
  Ref<Collider> colliderRef;

  Collider* collider() const;
  Transform* transform() const;
};

}  // namespace engine
