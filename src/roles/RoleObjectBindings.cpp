// What scripts see of the scene role: every public field and member under its own name.

#include "engine/core/Reflect.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"

using engine::Reflect;

void ReflectRoleObject() {
  Reflect<RoleObject>();
  Reflect<PendingPetObject>();
  Reflect<PendingRolePart>();
}
