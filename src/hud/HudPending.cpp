#include "hud/HudPending.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<IHudPresentation> presentation;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IHudPresentation& HudPending::Presentation() { return Pending().presentation.get(); }
void HudPending::SetPresentation(IHudPresentation* s) { Pending().presentation.set(s); }
