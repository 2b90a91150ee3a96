/*
 * The getter and the setter reach the same slot through the current engine's services.
 */
#include "startup/StartupPending.h"

#include "engine/core/GameObject.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"


namespace {

struct Slots {
  engine::ServiceSlot<IRoleObjsTester> roleObjsTester;
};

// Looked up on each call, so a setter affects only the engine current then.
Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IRoleObjsTester& StartupPending::RoleObjsTester() { return Pending().roleObjsTester.get(); }

void StartupPending::SetRoleObjsTester(IRoleObjsTester* s) { Pending().roleObjsTester.set(s); }
