#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ClassInfo.h"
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

// A hit as the scripts hold it: a copy.
struct RaycastHitRecord : RaycastHit {
  static ClassInfo& StaticClass() {
    static ClassInfo& c = Registry::Get().Declare("RaycastHit", nullptr, ClassKind::Shared);
    return c;
  }
  RaycastHitRecord() = default;
  explicit RaycastHitRecord(const RaycastHit& h) : RaycastHit(h) {}
};
using HitRecord = std::shared_ptr<RaycastHitRecord>;

// The scripts' copy of a hit: null when nothing was met.
HitRecord Record(bool found, const RaycastHit& h);
std::vector<HitRecord> Records(const std::vector<RaycastHit>& hits);

}  // namespace engine
