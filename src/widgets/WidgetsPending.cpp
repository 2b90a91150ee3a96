#include "widgets/WidgetsPending.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "roles/RoleObject.h"

namespace {
struct PendingSlots {
  engine::ServiceSlot<IPreviewSkills> skills;
};
PendingSlots& Slots() { return engine::Services::Current().Get<PendingSlots>(); }
}  // namespace

IPreviewSkills& WidgetsPending::Skills() { return Slots().skills.get(); }
void WidgetsPending::SetSkills(IPreviewSkills* s) { Slots().skills.set(s); }
