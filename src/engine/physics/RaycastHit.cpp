#include "engine/physics/RaycastHit.h"

#include "engine/physics/Collider.h"

namespace engine {

Collider* RaycastHit::collider() const { return colliderRef.get(); }

Transform* RaycastHit::transform() const {
  Collider* c = colliderRef.get();
  return c ? c->transform() : nullptr;
}

}  // namespace engine
