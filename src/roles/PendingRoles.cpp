/*
 * Passes the engine's wake and destroy calls on to the role steps, cleaning up before the base is
 * torn down.
 */
#include "roles/PendingRoles.h"

void PendingRoleObject::Awake() {
  BaseObject::Awake();
  RoleCreate();
}

void PendingRoleObject::OnDestroy() {
  RoleCleanUp();
  BaseObject::OnDestroy();
}

void PendingRoleObject::ReInit() {
  ++ReInits;
  BaseObject::ReInit();
}

void PendingRoleObject::RoleCleanUp() {
  ++CleanUpSteps;
  MainPlayer = false;
  DestroyRes();
}
