/*
 * Looks up the skill-action slot in the current engine's services on every call, so no reference
 * is cached here.
 */
#include "ui/UiSkillPorts.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

ISkillActions& UiSkillPorts::SkillActions() {
  return engine::Services::Current().Get<engine::ServiceSlot<ISkillActions>>().get();
}
void UiSkillPorts::SetSkillActions(ISkillActions* s) {
  engine::Services::Current().Get<engine::ServiceSlot<ISkillActions>>().set(s);
}
