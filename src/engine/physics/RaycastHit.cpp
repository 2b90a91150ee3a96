/*
 * Resolves a hit's collider and transform through its stored reference, and copies hits into
 * shared records for scripts. A record keeps its own values when the caller's hit is overwritten.
 */
#include "engine/physics/RaycastHit.h"

#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

Collider* RaycastHit::collider() const { return colliderRef.get(); }

Transform* RaycastHit::transform() const {
  Collider* c = colliderRef.get();
  // The reference may yield null; the transform is then null too, so both can be read on such a
  // hit.
  return c ? c->transform() : nullptr;
}

HitRecord Record(bool found, const RaycastHit& h) { return found ? std::make_shared<RaycastHitRecord>(h) : nullptr; }

// One record for each hit, in the order given; an empty list gives an empty list.
std::vector<HitRecord> Records(const std::vector<RaycastHit>& hits) {
  std::vector<HitRecord> out;
  out.reserve(hits.size());
  for (const RaycastHit& h : hits) out.push_back(std::make_shared<RaycastHitRecord>(h));
  return out;
}

void ReflectRaycastHit() {
  Reflect<RaycastHitRecord>()
      .Prop("point", [](RaycastHitRecord& h) { return h.point; })
      .Prop("normal", [](RaycastHitRecord& h) { return h.normal; })
      .Prop("distance", [](RaycastHitRecord& h) { return h.distance; })
      .Prop("collider", [](RaycastHitRecord& h) { return h.collider(); })
      .Prop("transform", [](RaycastHitRecord& h) { return h.transform(); })
      .Prop("triangleIndex", [](RaycastHitRecord& h) { return h.triangleIndex; })
      .Prop("barycentricCoordinate", [](RaycastHitRecord& h) { return h.barycentricCoordinate; });
}

}  // namespace engine
