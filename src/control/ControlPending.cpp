/*
 * Reaches the weapon-stage replay through a slot kept by the engine's services, resolved afresh on
 * each call against whichever engine is current.
 */
#include "control/ControlPending.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<IWeaponStageReplay> weaponStages;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IWeaponStageReplay& ControlPending::WeaponStages() { return Pending().weaponStages.get(); }
void ControlPending::SetWeaponStages(IWeaponStageReplay* s) { Pending().weaponStages.set(s); }
