#include "hud/HudPending.h"

#include "core/ConstDefine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "roles/BaseObject.h"

namespace {

struct Slots {
  engine::ServiceSlot<IHudPresentation> presentation;
  engine::ServiceSlot<IGatherFlags> gatherFlags;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

void PendingGatherFlag::Awake() { BaseObject::SetLayer(transform(), ConstDefine::Layer::Monster); }

void IGatherFlags::Add(engine::GameObject& effect, uint32_t uniqueId) {
  if (auto* flag = effect.AddComponent<PendingGatherFlag>()) flag->UniqueId = uniqueId;
}

IHudPresentation& HudPending::Presentation() { return Pending().presentation.get(); }
IGatherFlags& HudPending::GatherFlags() { return Pending().gatherFlags.get(); }
void HudPending::SetPresentation(IHudPresentation* s) { Pending().presentation.set(s); }
void HudPending::SetGatherFlags(IGatherFlags* s) { Pending().gatherFlags.set(s); }
