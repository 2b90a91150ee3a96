/*
 * Looks the gather-flag port up on the current engine at each call, so engines do not share an
 * installed object.
 */
#include "hud/HudPorts.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<IGatherFlags> gatherFlags;
};

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IGatherFlags& HudPorts::GatherFlags() { return Ports().gatherFlags.get(); }
void HudPorts::SetGatherFlags(IGatherFlags* s) { Ports().gatherFlags.set(s); }


